#include "kernel/ErrorNames.h"

#include <ostream>

const char* GetCommonErrorName(int32_t code) {
  // The codes run 0..31 in table order, so the code is its own index.
  constexpr int32_t count = static_cast<int32_t>(sizeof kCommonErrorNames / sizeof kCommonErrorNames[0]);
  if (code < 0 || code >= count) return kUnknownErrorName;
  return kCommonErrorNames[code].name;
}

std::ostream& PrintCommonErrorName(std::ostream& stream, int32_t code) {
  return stream << GetCommonErrorName(code);
}

static_assert([] {
  for (int32_t i = 0; i < static_cast<int32_t>(sizeof kCommonErrorNames / sizeof kCommonErrorNames[0]); ++i)
    if (kCommonErrorNames[i].code != i) return false;
  return true;
}());
