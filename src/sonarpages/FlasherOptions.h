#pragma once
// The flasher page's options, settings object 87 (slot 0): a spare float
// that nothing uses but is kept, then the ring layout. Stored little-endian
// as float32 and int16 (6 bytes).

#include <cstdint>

class tSerialize;

inline constexpr int32_t kFlasherOptionsObject = 87;

enum eFlasherLayout : int16_t {
  kFlasherWholeTurn = 0,  // the whole turn shows the range
  kFlasherSplitTurn = 1,  // the right half the range, the left half a zoom of the bottom
};

struct tFlasherOptions {
  float Spare = 60.0f;
  int16_t RingLayout = kFlasherWholeTurn;
  bool operator==(const tFlasherOptions&) const = default;
};

tSerialize& PackFlasherOptions(tSerialize& stream, const tFlasherOptions& record);
// Reads over the record's values; fields past the stream's end keep theirs.
tSerialize& UnpackFlasherOptions(tSerialize& stream, tFlasherOptions& record);
// The stored options over the defaults. A missing object, or one too short
// for its fields, is completed with the defaults, written back and
// committed. A layout other than 0 and 1 counts as 0, since only those two
// are drawn.
tFlasherOptions ReadFlasherOptions();
