// Settings object 87 of the flasher page read from whatever bytes a store
// holds: the record reads back unchanged once written, and its values (the
// layout, and the float standing in for any depth or limit a record can
// carry) never make the ring buffer read outside the column.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Serialize.h"
#include "sonarpages/FlasherDial.h"
#include "sonarpages/FlasherOptions.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return 0;
  tFlasherOptions options;
  UnpackFlasherOptions(stored, options);
  tPackedOptions written;
  PackFlasherOptions(written, options);
  Check(written.Size() == 6);
  tPackedOptions again;
  Check(again.SetContents(written.Bytes(), written.Size()));
  tFlasherOptions back;
  UnpackFlasherOptions(again, back);
  Check(!again.ReadPastEnd && back.RingLayout == options.RingLayout &&
        std::memcmp(&back.Spare, &options.Spare, sizeof(float)) == 0);

  static uint8_t cells[kFlasherColumnCells];
  for (int32_t n = 0; n < kFlasherColumnCells; ++n) cells[n] = uint8_t(n);
  tFlasherColumnInput input;
  input.Cells = cells;
  input.Layout = options.RingLayout;
  input.DepthFeet = options.Spare;
  input.StoredUpper = size > 6 ? float(int8_t(data[6])) : 0.0f;
  input.StoredLower = size > 7 ? input.StoredUpper + float(data[7]) / 4.0f : options.Spare;
  input.WeakenSurface = size % 2 == 0;
  uint8_t ring[kFlasherRingEntries + 1];
  MakeFlasherRingBuffer(input, ring);
  const int32_t step = FlasherMarkerStep(options.Spare, input.StoredUpper,
                                         input.StoredLower - input.StoredUpper, options.RingLayout);
  Check(step >= -1 && step < kFlasherSteps);
  return 0;
}
