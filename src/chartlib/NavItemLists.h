#pragma once
// The seven item lists of a chart view: ports, tide and current stations and
// four further point records of the chart sets' station components that lie
// in the view. Each kind-1 drawing collects them and draws their symbols;
// the point query and the area query search them.
//
// LEAST VERSION until the station lists are read: the lists stay empty, so
// collecting, drawing and searching find nothing.
//
// Thread ownership: its drawing's (NavDraw.h), whose host runs one call at a
// time under its drawing lock.

#include <cstdint>

#include "chartlib/NavFeatureInfo.h"

namespace Orvane {

class NavChartDataSet;
class NavView;
struct NavDrawContext;
struct NavRotationRecord;

inline constexpr int32_t kNavItemListCount = 7;

class NavItemLists {
public:
  // Over the data set and the view (neither owned); every list enabled.
  NavItemLists(NavChartDataSet* dataSet, const NavView* view);
  NavItemLists(const NavItemLists&) = delete;
  NavItemLists& operator=(const NavItemLists&) = delete;
  ~NavItemLists();

  // Drops every item (each new view).
  void Empty();
  // Switches all seven lists on or off.
  void SetAll(uint8_t on);
  bool AnyEnabled() const;
  // Fills the enabled lists for the view: true when a list holds an item,
  // false when collecting threw.
  bool Collect();
  // Collects, then draws each item's symbol (ports with a line to their
  // true position) into the drawing context turned by rotation.
  bool Draw(NavDrawContext& draw, const NavRotationRecord& rotation);
  // Appends an information object for each item whose symbol lies in the
  // square of half side radius about (x, y), at most limit in all: 1 when
  // one was appended, else 0.
  int32_t AreaSearch(int32_t x, int32_t y, int32_t radius, NavFeatureInfoList& results, int32_t limit);

private:
  [[maybe_unused]] NavChartDataSet* dataSet_;
  [[maybe_unused]] const NavView* view_;
  uint8_t enabled_ = 0x7F;
};

}  // namespace Orvane
