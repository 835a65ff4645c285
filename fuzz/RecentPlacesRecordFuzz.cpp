// Settings record 102 (recent places) read from whatever bytes a store
// holds: at most 20 whole places are taken, and what is then written reads
// back to the same places and the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Serialize.h"
#include "search/RecentPlaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return 0;
  tRecentPlaceList list;
  ReadRecentPlaces(stored, list);
  if (list.Count() > kMaxRecentPlaces) __builtin_trap();
  tPackedOptions written;
  WriteRecentPlaces(written, list);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  tRecentPlaceList back;
  ReadRecentPlaces(again, back);
  if (back.Count() > list.Count()) __builtin_trap();
  for (int32_t i = 0; i < back.Count(); ++i)
    if (!back.At(i).Position.Equals(list.At(i).Position)) __builtin_trap();
  tPackedOptions rewritten;
  WriteRecentPlaces(rewritten, back);
  if (rewritten.Size() != written.Size() ||
      std::memcmp(rewritten.Bytes(), written.Bytes(), size_t(written.Size())) != 0)
    __builtin_trap();
  return 0;
}
