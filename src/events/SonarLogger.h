#pragma once
// The sonar log recorder: the sonar columns go into ".sl2" files on the
// card (Sl2Format.h) so that the sonar replay can play them back. Frames
// collect in an 8192-byte buffer so that the card receives whole 8192-byte
// writes; a column larger than the buffer goes straight through in
// multiples of 8192 bytes.
//
// States: off (no file); logging (file open, frames appended); stop pending
// (file open; the next column's frame carries the date-and-time stamp,
// then the file closes). A file that would grow past the size limit closes
// before the frame that would cross it, and logging goes on in the next
// free name of its stem, so every file reads frame by frame. A closed file
// is reported to its card device, which lists it at its size from then on.
//
// Logging never claims to record what does not reach the card: it does not
// start on a card that is not ready, and it stops (settings record 11 stored
// off, the pages told) when a write fails or its card is taken out.
//
// One recorder, a member of the sonar data sub-object; every operation
// takes the event generator's lock (recursive) itself.

#include <cstdint>
#include <vector>

#include "events/Sl2Format.h"
#include "events/SonarLogSettings.h"
#include "kernel/LatLon.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"

struct tRangeCellColumn;

inline constexpr int32_t kSonarLogBufferSize = 8192;
inline constexpr int64_t kSonarLogSizeLimit = 2147483647;
inline constexpr int32_t kUnlimitedTimeLeft = 2147483647;
// The most bytes a second the time left counts a log to take: a ping
// interval too short for the frames to keep up is counted at this rate.
inline constexpr int32_t kSonarLogRateCap = 60000;

// How fast the sonar hands the recorder its columns.
struct tSonarLogPace {
  int32_t PingInterval = 0;  // milliseconds, the current channel's (tSonarChannelState)
  int32_t ChartSpeed = 8;    // 1..8: a column is kept at every (9 - speed)th ping
  bool DualChannel = false;  // two channels take turns, each pinging half as often
};

// The sonar's pace now: its channel state, the current set-up's chart speed
// and the dual-channel mode.
tSonarLogPace CurrentSonarLogPace();
// Seconds of recording that freeBytes hold, in frames of frameSize bytes
// (the nominal 1970 when the record holds none) at the pace's byte rate:
// frameSize x 1000 / (ping interval x channels x (9 - speed)), held to
// 1..kSonarLogRateCap (a pace of 0 counts at the cap). Never below 0.
int64_t SonarLogSecondsLeft(int64_t freeBytes, int32_t frameSize, const tSonarLogPace& pace);

// Where the recorder reads its clocks; tests give their own.
struct tSonarLogClock {
  uint32_t (*Milliseconds)() = nullptr;
  // Seconds since 1970-01-01 of the unit's date and time of day; false when
  // either is not valid.
  bool (*SecondsSince1970)(uint32_t& seconds) = nullptr;
};

class tSonarLogger {
public:
  tSonarLogger();
  ~tSonarLogger();
  tSonarLogger(const tSonarLogger&) = delete;
  tSonarLogger& operator=(const tSonarLogger&) = delete;

  // Applies the settings; opens (and truncates) the file when logging is on.
  void Start(const tSonarLogSettings& settings);
  // With a file open the first call only marks the stop pending; the next
  // column (or a second call) completes it. With flush the buffered bytes
  // are written first.
  void StopLogging(bool flush);
  // Completes a stop at once, pending or not (shutdown, a new file).
  void StopNow(bool flush);
  void LogPing(const tRangeCellColumn& column);
  // A storage device went away: a log on it stops at once.
  void OnDeviceRemoved(int32_t deviceIndex);
  // Writes the file through to the card when something was written.
  void CommitFile();
  // Seconds of recording the card still has room for beside what this log
  // wrote (SonarLogSecondsLeft at the sonar's pace); kUnlimitedTimeLeft when
  // logging is off.
  int32_t GetTimeLeft();

  // Latest values for the next frame.
  void SetDepth(float depth, bool valid);
  void SetTemperature(float temperature, bool valid);
  void SetPosition(const tMercatorPoint& position, float speed, float course, bool altitudeValid,
                   float altitude);

  // The write path: bytes into the 8192-byte buffer, whole buffers to the
  // file.
  void Buffer(const uint8_t* bytes, int32_t count);
  void WriteChunk(const uint8_t* bytes, int32_t count);

  // Read under the event generator's lock (pages, tests).
  bool IsLogging() const { return settings_.LoggingOn; }
  bool IsStopPending() const { return stopPending_; }
  bool IsFileOpen() const { return file_ >= 0; }
  int64_t BytesWritten() const { return bytesWritten_; }
  int32_t BytesBuffered() const { return bytesBuffered_; }
  const tSonarLogSettings& Settings() const { return settings_; }

  static void SetClock(const tSonarLogClock& clock);
  // The size at which a file rolls over to the next name.
  void SetSizeLimit(int64_t bytes) { sizeLimit_ = bytes; }

private:
  void OpenFile();
  // Flushes (when asked) and closes the file; with store, logging off is
  // stored as settings record 11 and the group manager told.
  void Finish(bool flush, bool store);
  // Closes the file and goes on in the next free name of its stem; false
  // when the card is full (logging then ends).
  bool RollOver();
  void FillHeader(const tRangeCellColumn& column, uint32_t now);

  tSonarLogSettings settings_;
  tRef<uint8_t> buffer_;
  int32_t bytesBuffered_ = 0;
  int64_t bytesWritten_ = 0;
  int32_t file_ = -1;
  bool stopPending_ = false;
  bool firstFrame_ = false;
  int64_t sizeLimit_ = kSonarLogSizeLimit;

  tSl2FrameHeader header_;
  uint32_t frameCounters_[kSl2ChannelSlots] = {};
  int32_t lastChannel_ = 0;

  float depth_ = 0.0f;
  bool depthValid_ = false;
  // The logging state of the current column.
  uint32_t flags_ = 0;
  float speed_ = 0.0f;
  float temperature_ = 0.0f;
  float course_ = 0.0f;
  float altitude_ = 0.0f;
  tMercatorPoint position_;
  tLatLon positionLatLon_;
  std::vector<uint8_t> frame_;
};

// A free name on the card for a new log: "Chart ", the date and time when
// known, "[n].sl2" with the first n free; an empty name when the card is
// not ready, not writable or full.
void MakeSonarLogFileName(tSonarLogSettings& settings);
