// Settings record 84 as a store holds it, through the box reader: whatever
// the bytes say, at most 99 boxes are taken, each whole, and what is
// written back reads back to the same boxes and the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Serialize.h"
#include "plotter/overlays/DataBoxOptions.h"

namespace {

// Compares the device identity, the data identity and the box's size, style, flags and rectangle,
// so a mismatch points to a field lost between writing and reading.
bool SameBox(const tDataBoxOptions& a, const tDataBoxOptions& b) {
  const tDeviceIdent& da = a.Ident.Device;
  const tDeviceIdent& db = b.Ident.Device;
  return da.Name == db.Name && da.SourceAddress == db.SourceAddress && da.DeviceFlags == db.DeviceFlags &&
         da.DeviceClass == db.DeviceClass && da.DeviceType == db.DeviceType &&
         a.Ident.Data.DataType == b.Ident.Data.DataType && a.Ident.Data.Instance == b.Ident.Data.Instance &&
         a.Ident.Data.Modifier == b.Ident.Data.Modifier && a.Ident.Data.Flags == b.Ident.Data.Flags &&
         a.Size == b.Size && a.Style == b.Style && a.Flags == b.Flags && a.X == b.X && a.Y == b.Y &&
         a.Width == b.Width && a.Height == b.Height;
}

}  // namespace

// Follows the boxes through read, write, read and write again. The first read may meet damaged
// bytes, but everything after it works on the program's own output, where any difference is a
// trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return 0;
  tDataBoxOptionsArray array;
  const eDataBoxRead read = ReadDataBoxOptionsArray(stored, array);
  if (array.Count < 0 || array.Count > kMaxDataBoxes) __builtin_trap();
  // A complete read must be backed by the input: two bytes plus one full record per box. Other
  // results are not held to this.
  if (read == kDataBoxesRead && size_t(2 + kDataBoxRecordSize * array.Count) > size) __builtin_trap();
  tPackedOptions written;
  WriteDataBoxOptionsArray(written, array);
  // The written size depends on the count alone, so an empty array still gives two bytes.
  if (written.Size() != 2 + kDataBoxRecordSize * array.Count) __builtin_trap();
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  tDataBoxOptionsArray back;
  const eDataBoxRead reread = ReadDataBoxOptionsArray(again, back);
  if (back.Count != array.Count) __builtin_trap();
  // An empty array may reread with another result; with one box or more the reread must be
  // complete.
  if (array.Count > 0 && reread != kDataBoxesRead) __builtin_trap();
  for (int32_t i = 0; i < array.Count; ++i)
    if (!SameBox(array[i], back[i])) __builtin_trap();
  tPackedOptions rewritten;
  WriteDataBoxOptionsArray(rewritten, back);
  // Sizes are compared first, which keeps memcmp within both buffers. The bytes also cover
  // anything SameBox leaves out.
  if (rewritten.Size() != written.Size() ||
      std::memcmp(rewritten.Bytes(), written.Bytes(), size_t(written.Size())) != 0)
    __builtin_trap();
  return 0;
}
