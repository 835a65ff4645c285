#include "chartlib/NavItemLists.h"

namespace Orvane {

NavItemLists::NavItemLists(NavChartDataSet* dataSet, const NavView* view) : dataSet_(dataSet), view_(view) {}

NavItemLists::~NavItemLists() = default;

void NavItemLists::Empty() {}

void NavItemLists::SetAll(uint8_t on) { enabled_ = on ? 0x7F : 0; }

bool NavItemLists::AnyEnabled() const { return enabled_ != 0; }

bool NavItemLists::Collect() { return false; }

bool NavItemLists::Draw(NavDrawContext& /*draw*/, const NavRotationRecord& /*rotation*/) {
  return AnyEnabled() && Collect();
}

int32_t NavItemLists::AreaSearch(int32_t /*x*/, int32_t /*y*/, int32_t /*radius*/,
                                 NavFeatureInfoList& /*results*/, int32_t /*limit*/) {
  return 0;
}

}  // namespace Orvane
