#pragma once
// The seven item lists of a chart view: ports, tide and current stations and
// four further point records of the chart sets' station components that lie
// in the view. Each kind-1 drawing collects them and draws their symbols;
// the point query and the area query search them.
//
// Items of one list are keyed by their cleaned name and exact position; a
// station whose name an item already has within 64 m in x and in y is the
// same item (the first one found stays), so repeated collections and
// charts that overlap add no duplicates.
//
// Thread ownership: its drawing's (NavDraw.h), whose host runs one call at a
// time under its drawing lock.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chartlib/NavFeatureInfo.h"

namespace Orvane {

class NavChartDataSet;
class NavView;
class NavStationComponent;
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
  struct tKey {
    std::string Name;
    int32_t X = 0, Y = 0;
    bool operator<(const tKey& o) const;
  };
  struct tLabel {
    int32_t X = 0, Y = 0;  // where the symbol stands
    std::string Name;
  };
  struct tItem {
    int32_t Code = 0;
    int32_t X = 0, Y = 0;  // the record's true position
    uint32_t StationId = 0;
    int32_t Slot = -1;
    int32_t Kind = 0;
    std::vector<tLabel> Labels;
  };
  using tList = std::map<tKey, tItem>;

  int32_t ListLevel(int32_t list) const;
  void CollectFrom(int32_t list, int32_t kind, int32_t chartIndex, const NavStationComponent& component);
  // Adds the item unless its list holds the name within 64 m.
  void Insert(int32_t list, tKey key, tItem item);
  bool FillInfo(const tItem& item, NavFeatureInfo& info) const;

  NavChartDataSet* dataSet_;
  const NavView* view_;
  uint8_t enabled_ = 0x7F;
  std::array<int32_t, kNavItemListCount> levelModes_ = {};
  std::array<tList, kNavItemListCount> lists_;
};

}  // namespace Orvane
