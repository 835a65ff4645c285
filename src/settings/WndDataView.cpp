#include "settings/WndDataView.h"

#include <atomic>

namespace {
std::atomic<int32_t> Openings{0};
}  // namespace

void tWndDataView::tWndDataViewWithOptions(tWindow*, const tDataViewCallbacks&, const tDataBoxOptionsArray&,
                                           const tDataBoxOptions&) {
  ++Openings;
}

int32_t tWndDataView::OpenCount() { return Openings.load(); }
