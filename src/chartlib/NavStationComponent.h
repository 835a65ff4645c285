#pragma once
// A chart set's station component (kinds 3, 4 and 5): its summary by station
// class and the window its stations are read through. The summary itself is
// not read yet: Summarise answers false, so a station component never loads
// and a chart set opens with its cell components alone.
//
// Thread ownership: a NavChartRecord's, written under the chart cache mutex.

#include <cstdint>
#include <memory>
#include <vector>

#include "chartlib/core/NavRect.h"
#include "chartlib/core/NavStationContext.h"

namespace Orvane {

class NavStationComponent {
public:
  NavStationComponent() { Extent = EmptyExtent(); }

  // Stores the index value and window; the window's bytes are copied when
  // size is not 0.
  void SetIndexWindow(uint32_t firstIndexValue, int32_t windowFirst, int32_t windowLast,
                      const uint8_t* buffer, int32_t size);
  // Drops the window and its copy; the summary stays.
  void Reset();
  // Summarises the stations opened in context; false while no station
  // reader exists.
  bool Summarise(NavStationContext* context);
  bool HasStations() const { return StationCount != 0; }

  static NavRect EmptyExtent() { return NavRect{20038300, 20038300, -20038300, -20038300}; }

  uint16_t StationCount = 0;
  int16_t Level = 0;
  NavRect Extent;
  uint32_t FirstIndexValue = 0;
  int32_t WindowFirst = -1;
  int32_t WindowLast = -1;
  std::vector<uint8_t> Window;  // the copy of the resident window
};

}  // namespace Orvane
