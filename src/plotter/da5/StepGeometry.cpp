/*
 * Decodes the header of a line or area record and its steps one at a time; the header's flags tell
 * ReadStep which form to read.
 */
#include "plotter/da5/StepGeometry.h"

#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

// 0..7 stay and 8..15 become -8..-1, so 0xF gives -1.
int32_t Nibble(uint8_t v) { return v >= 8 ? int32_t(v) - 16 : int32_t(v); }

}  // namespace

bool ReadStepHeader(tFileRead& stream, int64_t end, tStepHeader& header) {
  header = {};
  int32_t east = 0, north = 0, count = 0;
  stream.ReadUInt8(header.Flags).ReadInt32(east).ReadInt32(north).ReadCompactInt32(count);
  // The stream holds the easting first, the point takes the northing first.
  header.First = {north, east};
  // Every step is at least one byte.
  const int64_t left = end - stream.GetPosition();
  if (count <= 0 || count > left) return false;
  header.Count = count;
  return true;
}

void ReadStep(tSerialize& stream, bool wide, int32_t& dx, int32_t& dy) {
  if (wide) {
    int16_t x = 0, y = 0;
    stream.ReadCompactInt16(x).ReadCompactInt16(y);
    dx = x, dy = y;
    return;
  }
  uint8_t b = 0;
  stream.ReadUInt8(b);
  // As nibbles this byte would mean (-8, -8), so that step needs the long form.
  if (b == kLongStep) {
    int16_t x = 0, y = 0;
    stream.ReadInt16(x).ReadInt16(y);
    dx = x, dy = y;
    return;
  }
  dx = Nibble(b & 0x0F);
  dy = Nibble(b >> 4);
}
