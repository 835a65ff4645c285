// The sonar settings records read from whatever bytes a store holds: each
// record reads what is there and keeps its defaults for the rest; what it
// then writes reads back complete and writes the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Serialize.h"
#include "sonar/SonarRecordStreams.h"

namespace {

template <class T>
void RoundTrip(const uint8_t* data, size_t size, void (*read)(tSerialize&, T&),
               void (*write)(tSerialize&, const T&)) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  T record{};
  read(stored, record);
  tPackedOptions written;
  write(written, record);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  T back{};
  read(again, back);
  if (again.ReadPastEnd) __builtin_trap();
  tPackedOptions rewritten;
  write(rewritten, back);
  if (rewritten.Size() != written.Size() ||
      std::memcmp(rewritten.Bytes(), written.Bytes(), size_t(written.Size())) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  RoundTrip<tSonarPaletteScale>(data, size, ReadSonarPaletteScale, WriteSonarPaletteScale);
  RoundTrip<tSonarPaletteChoice>(data, size, ReadSonarPaletteChoice, WriteSonarPaletteChoice);
  RoundTrip<tSonarTestOptions>(data, size, ReadSonarTestOptions, WriteSonarTestOptions);
  RoundTrip<int32_t>(data, size, ReadSonarTransducer, WriteSonarTransducer);
  RoundTrip<tSonarColourTable>(data, size, ReadSonarColourTable, WriteSonarColourTable);
  RoundTrip<tSonarUserColourTables>(data, size, ReadSonarUserColourTables, WriteSonarUserColourTables);
  return 0;
}
