// The chart set a card file's path names, from whatever text a card holds:
// a set is found only where its extension follows at least one character of
// the name after the last separator, and upper case counts as lower.

#include <cstddef>
#include <cstdint>
#include <string>

#include "groups/ChartSources.h"
#include "kernel/String.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tString path(reinterpret_cast<const char*>(data), int32_t(size));
  const tChartSetName set = ChartSetOfPath(path);
  std::string name(path.ToUtf8().Get());
  const size_t separator = name.find_last_of("\\/:");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  // A name of fewer than five characters cannot hold a character and an
  // extension.
  if (name.size() < 5) Check(!set.Nv2 && !set.Nv3);
  // The path's own upper-case form names the same sets.
  std::string upper(path.ToUtf8().Get());
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  const tChartSetName same = ChartSetOfPath(tString(upper.c_str(), int32_t(upper.size())));
  Check(same.Nv2 == set.Nv2 && same.Nv3 == set.Nv3);
  return 0;
}
