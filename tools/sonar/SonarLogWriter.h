#pragma once
// Our writer of sonar logs for the tests, the fuzz seeds and the unit's
// demo log: the oldest kind and formats 0 and 1 with flag-coded frame
// headers (cells as bytes or wavelet coded by the firmware's encoder), and
// format 2 with the recorder's 144-byte frame header. The flag-coded layout
// is laid out here byte by byte from its bit table, apart from the reader.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/Sl2Format.h"
#include "kernel/MercatorPoint.h"

// One frame of a flag-coded log; each optional value sets its flag bit.
struct tFlagCodedFrame {
  float Lower = 0.0f;
  float Depth = 0.0f;
  std::optional<float> Upper;
  std::optional<float> Temperatures[3];
  std::optional<float> WaterSpeed;
  std::optional<tMercatorPoint> Position;  // written northing first
  bool DepthNotValid = false;
  std::optional<float> KeptA, KeptB;           // bits 10 and 11
  bool KeptFlag = false;                       // bit 12
  int32_t Further = 0;                         // further floats (bits 0..2 less bits 13, 14)
  std::optional<uint32_t> KeptWord;            // bit 13
  std::optional<std::array<float, 3>> Course;  // bit 14: A, course (radians), B
  // The flags word as given, in place of the one the fields make.
  std::optional<uint16_t> RawFlags;
  std::vector<uint8_t> Cells;
};

enum class eFlagCodedForm { kOldest, kFormat0, kFormat1 };

// The flags word a frame's fields make.
uint16_t FlagCodedFlags(const tFlagCodedFrame& frame);
// A whole log: its file header, then each frame padded to the block size.
// waveletCells 0 stores cells as bytes (a count, then the cells); otherwise
// each column is wavelet coded into the rest of its block.
std::vector<uint8_t> WriteFlagCodedLog(eFlagCodedForm form, uint16_t blockSize, uint32_t waveletCells,
                                       const std::vector<tFlagCodedFrame>& frames);

struct tSl2Frame {
  tSl2FrameHeader Header;  // FrameLength and CellCount of 0 are filled in
  std::vector<uint8_t> Cells;
};
std::vector<uint8_t> WriteSl2Log(const std::vector<tSl2Frame>& frames, uint16_t blockSize);
// A log of at least `bytes` bytes (up to a frame more) written to a file
// chunk by chunk: the frames over and over, each header with its own offset
// and the length before it. False when the file could not be written.
bool WriteLargeSl2Log(const std::string& path, const std::vector<tSl2Frame>& frames, uint16_t blockSize,
                      int64_t bytes);

// The unit's demo log "DemoChart.sl2": the synthetic demo's 585 steps
// recorded on slot 0 at 200 kHz, beside the same water seen at 455 kHz by
// the down-looking imaging channel (slot 2) and at 83 kHz by the second
// conventional channel (slot 1, every other step), with depth, temperature
// and positions round a loop near the simulated boat's start.
inline constexpr const char* kDemoSonarLogName = "DemoChart.sl2";
// The step of the round the log begins at.
inline constexpr int32_t kDemoLogFirstStep = 120;
// The automatic range takes the unit's own demo log's chart to 60 ft. A
// bottom that crossed the range's steps (the synthetic round runs from 15
// to 55 ft) changed the range on every round, and the columns stored at
// the other range showed water below their limit: white blocks in the
// bottom. The log's bottom keeps to depths the 60 ft range holds
// (36 to 55.2 ft), with a margin: the synthetic profile pressed into them.
inline constexpr float kDemoLogRangeFeet = 60.0f;
inline constexpr float kDemoLogShallowestFeet = 38.5f;
inline constexpr float kDemoLogDeepestFeet = 53.5f;
struct tSyntheticDemo;
void PressDemoLogBottom(tSyntheticDemo& demo);
std::vector<uint8_t> WriteDemoSonarLog();
// Its frames.
std::vector<tSl2Frame> DemoSonarFrames();
