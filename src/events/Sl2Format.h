#pragma once
// The ".sl2" sonar log: an 8-byte file header, then one frame per logged
// column, each a 144-byte frame header, the range cells (a byte each) and
// padding bytes of value 1 up to a multiple of 4 of the frame length.
// Frames follow each other without gaps. Every value is little-endian.
// The sonar log recorder writes it and the sonar replay reads it.
//
// Plain values; any thread.

#include <cstdint>

inline constexpr int32_t kSl2FileHeaderSize = 8;
inline constexpr int32_t kSl2FrameHeaderSize = 144;
inline constexpr uint16_t kSl2Format = 2;
inline constexpr uint16_t kSl2Version = 1;
inline constexpr int32_t kSl2ChannelSlots = 6;
// The time field of a frame whose date or time of day was not known.
inline constexpr uint32_t kSl2NoDateTime = 0xFFFFFFFFu;
inline constexpr uint8_t kSl2PaddingByte = 1;

// Bits of tSl2FrameHeader::Flags.
enum : uint32_t {
  kSl2CourseSpeedUpdated = 0x2,
  kSl2TemperatureValid = 0x4,
  kSl2DepthValid = 0x8,
  kSl2PositionValid = 0x10,
  kSl2AltitudeValid = 0x200,
};

struct tSl2FileHeader {
  uint16_t Format = kSl2Format;
  uint16_t Version = kSl2Version;
  uint16_t FrameSize = 0;  // nominal, from the logging settings
  uint16_t Reserved = 0;

  void Store(uint8_t (&bytes)[kSl2FileHeaderSize]) const;
  // False when the format or version is not the one this system writes.
  bool Load(const uint8_t (&bytes)[kSl2FileHeaderSize]);
};

struct tSl2FrameHeader {
  uint32_t FrameOffset = 0;                        // 0: file offset of this frame
  uint32_t ChannelOffsets[kSl2ChannelSlots] = {};  // 4: latest frame of each channel
  uint16_t FrameLength = 0;                        // 28
  uint16_t PreviousLength = 0;                     // 30
  uint16_t Channel = 0;                            // 32
  uint16_t CellCount = 0;                          // 34
  uint32_t FrameNumber = 0;                        // 36: within its channel
  float UpperLimit = 0.0f;                         // 40: feet
  float LowerLimit = 0.0f;                         // 44: feet
  uint8_t Reserved48[5] = {};                      // 48..52
  uint8_t FrequencySlot = 0;                       // 53
  uint8_t Reserved54[6] = {};                      // 54..59
  uint32_t Time = 0;           // 60: milliseconds, or seconds since 1970 in a stamped frame
  float Depth = 0.0f;          // 64: feet
  float KeelOffset = 0.0f;     // 68: feet
  uint8_t Level = 0;           // 72: low byte of the channel's level
  uint8_t Reserved73[7] = {};  // 73..79
  float Unused80[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // 80
  uint8_t Reserved96[4] = {};                        // 96
  float Speed = 0.0f;                                // 100: knots over ground
  float WaterTemperature = 0.0f;                     // 104
  int32_t Easting = 0;                               // 108: Mercator metres
  int32_t Northing = 0;                              // 112: Mercator metres
  float SpeedAgain = 0.0f;                           // 116
  float Course = 0.0f;                               // 120: radians
  float Altitude = 0.0f;                             // 124: feet
  float Reserved128 = 0.0f;                          // 128
  uint32_t Flags = 0;                                // 132: kSl2* bits
  uint8_t SetupKind = 1;                             // 136
  uint8_t ModuleState = 0;                           // 137
  uint8_t Setting7Step = 0;                          // 138
  uint8_t Setting6First = 0;                         // 139
  uint32_t ColumnTime = 0;                           // 140: milliseconds when the column was taken

  // Every field back to zero (the unused floats to -1.0).
  void Clear() { *this = tSl2FrameHeader(); }
  void Store(uint8_t (&bytes)[kSl2FrameHeaderSize]) const;
  void Load(const uint8_t (&bytes)[kSl2FrameHeaderSize]);
};

// (144 + cells + 3) rounded down to a multiple of 4.
constexpr int32_t Sl2FrameLength(int32_t cells) { return (kSl2FrameHeaderSize + cells + 3) & ~3; }
