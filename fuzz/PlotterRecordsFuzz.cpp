// The plotter's settings records 31 and 32 read from whatever bytes a store
// holds: every flag reads as 0 or 1, and what is then written reads back
// complete and unchanged. A view read from the same bytes (its stream form)
// maps, clips and tilts points without overflowing anything.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Serialize.h"
#include "plotter/PlotterOptions.h"
#include "plotter/Viewport.h"

namespace {

// The reference for the comparison is the first read's result, not the input bytes, as those may
// hold values outside a flag's range.
void Records(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  uint8_t flags[kOptions31Size] = {1, 1, 1, 0, 1, 0, 1, 1, 0};
  ReadOptions31Fields(stored, flags);
  for (uint8_t flag : flags)
    if (flag > 1) __builtin_trap();
  tPackedOptions written;
  WriteOptions31Fields(written, flags);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  // Starts at zero, unlike the mixed start values of flags, so a flag the second read leaves
  // untouched shows up as a mismatch wherever flags holds 1.
  uint8_t back[kOptions31Size] = {};
  ReadOptions31Fields(again, back);
  if (again.ReadPastEnd || std::memcmp(back, flags, sizeof flags) != 0) __builtin_trap();

  // Record 32 is tried on the same input from its start, not on what the flags left over.
  if (!stored.SetContents(data, int32_t(size))) return;
  tPlotterOptions32 options;
  ReadOptions32Fields(stored, options);
  tPackedOptions written32;
  WriteOptions32Fields(written32, options);
  // The written record has one fixed length, whatever values the options took from the input.
  if (written32.Size() != 12) __builtin_trap();
  tPackedOptions again32;
  if (!again32.SetContents(written32.Bytes(), written32.Size())) __builtin_trap();
  tPlotterOptions32 back32;
  ReadOptions32Fields(again32, back32);
  if (again32.ReadPastEnd || !(back32 == options)) __builtin_trap();
}

// The view takes the front of the bytes and the numbers for the calls follow it. Results go
// unchecked here, so only a trap or a sanitizer report inside a call fails the run.
void View(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  tViewport view;
  view.Read(stored);
  int32_t numbers[8] = {};
  for (int32_t& n : numbers) stored.ReadInt32(n);
  // One number serves twice: 0x01400001 turns perspective on by its lowest bit and gives 320 as
  // the first size from its upper half.
  view.perspective = uint8_t(numbers[0] & 1);
  view.perspectiveSize = {int16_t(numbers[0] >> 16), int16_t(numbers[1])};
  const tMercatorPoint a{numbers[2], numbers[3]}, b{numbers[4], numbers[5]};
  tScreenPoint screen, other;
  view.ContainsPoint(a, screen);
  view.WorldToScreen(b);
  view.ScreenToWorld(uint32_t(numbers[6]));
  view.ClipWorldSegment(a, b, screen, other);
  bool first = false, second = false;
  tScreenPoint one[2], two[2];
  view.ClipWorldSegmentWrapped(a, b, first, one, second, two);
  tScreenPoint32 p{numbers[6], numbers[7]}, q{numbers[2], numbers[5]};
  view.ClipScreenSegmentExtended(p, q);
  tScreenPoint32 tilted{numbers[6], numbers[7]};
  view.FlatToPerspective(tilted);
  view.PerspectiveToFlat(tilted);
  int32_t distance = 0;
  view.SquaredScreenDistance(a, {}, {}, distance);
  // The four numbers are passed unsorted, so opposite edges may come in either order.
  view.IntersectsRectWrapped({numbers[2], numbers[3], numbers[4], numbers[5]});
  view.ContainsRotationCentre({numbers[2], numbers[3], numbers[4], numbers[5]});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bounding the size first also keeps the casts to int32_t in both helpers from changing it.
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  Records(data, size);
  View(data, size);
  return 0;
}
