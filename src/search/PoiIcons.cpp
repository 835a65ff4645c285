#include "search/PoiIcons.h"

#include "kernel/String.h"

namespace {
constexpr int32_t kNoIcon = 20000;
}  // namespace

int32_t IconForTypeText(const tString&) { return kNoIcon; }
