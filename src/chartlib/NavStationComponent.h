#pragma once
// A chart set's station component (kinds 3, 4 and 5): its summary by station
// class and the window its stations are read through. The chart core's
// station context reads the component through its file slot's page cache,
// so the component keeps nothing in proportion to the file's size. The
// summary tells which charts have stations of a class in a rectangle at a
// level without opening anything.
//
// Thread ownership: a NavChartRecord's, written under the chart cache mutex
// while the set loads and only read afterwards.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "chartlib/core/NavRect.h"
#include "chartlib/core/NavStationContext.h"

namespace Orvane {

// Station ids are listed in batches of this many.
inline constexpr uint32_t kNavStationBatch = 512;
// Station class 9 is listed up to level 8, every other class up to 5.
inline constexpr int32_t kNavWideStationClass = 9;
inline constexpr uint16_t kNavWideStationLevel = 8;
inline constexpr uint16_t kNavStationLevel = 5;

struct NavStationClassEntry {
  uint16_t Count = 0;
  uint16_t Level = kNavStationLevel;
  NavRect Extent{20038300, 20038300, -20038300, -20038300};
};

class NavStationComponent {
public:
  NavStationComponent() { Extent = EmptyExtent(); }

  // Stores the index value and window; the window's bytes are copied when
  // size is not 0.
  void SetIndexWindow(uint32_t firstIndexValue, int32_t windowFirst, int32_t windowLast,
                      const uint8_t* buffer, int32_t size);
  // Empties the class map and drops the window; the station count, level
  // and extent stay.
  void Reset();
  // Summarises the stations opened in context, per class. False for a null
  // context, a failed listing, no stations, more stations than the count
  // field holds, or a listing that ends before the counted total.
  bool Summarise(NavStationContext* context);
  bool HasStations() const { return StationCount != 0; }

  static NavRect EmptyExtent() { return NavRect{20038300, 20038300, -20038300, -20038300}; }

  std::map<int32_t, NavStationClassEntry> Classes;
  uint16_t StationCount = 0;
  int16_t Level = 0;
  NavRect Extent;
  uint32_t FirstIndexValue = 0;
  int32_t WindowFirst = -1;
  int32_t WindowLast = -1;
  std::vector<uint8_t> Window;  // the copy of the resident window
};

// Widens extent to contain the point.
void NavWidenExtent(NavRect& extent, int32_t x, int32_t y);
// Widens extent to contain other (an empty other changes nothing).
void NavWidenExtent(NavRect& extent, const NavRect& other);

}  // namespace Orvane
