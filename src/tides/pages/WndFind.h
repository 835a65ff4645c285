#pragma once
// The find page {1, 2122}: the tide and current stations nearest the chart
// cursor (when the chart page's cursor is active) or the boat, listed by
// distance. ENTER opens the station's tide or current page; the menu shows
// it on the chart or changes the kind of station looked for, which is
// remembered for the rest of the run.
//
// The searches run in the data search task; their lists come back through
// the event generator's reply cache with events 26 (the charts' own
// stations) and 27 (stations of the other chart format), read under the
// event generator's lock. The group manager's task.

#include <cstdint>
#include <vector>

#include "kernel/MercatorPoint.h"
#include "search/SearchRecords.h"
#include "windows/Window.h"

class tDropDownBox;
class tListView;

inline constexpr tInt32Pair kFindWindow{kGroupDialogs, 2122};

// Distances from centre in the distance unit, then nearest first, equal
// distances by name.
void SortStationsByDistance(std::vector<tNearestListItem>& items, const tLatLon& centre, double unitFactor);

struct tNearestQuery;
struct tTidesCurrentsQuery;
// The two searches of a category (0 tides, 1 currents, 2 both) around a
// centre: over the charts' own "Tides and Currents" category, and over the
// stations of the other chart format, both kinds in one request.
tNearestQuery StationCategoryQuery(int32_t category, const tLatLon& centre);
tTidesCurrentsQuery StationKindsQuery(int32_t category, const tLatLon& centre);

class tWndFind : public tWindow {
public:
  tWndFind(tWindow* parent, uint8_t cursorActive);
  ~tWndFind() override;

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnDropDownSelected(tRef<tControl> control, int32_t index) override;
  bool OnEnterKey(bool pressed) override;
  void ShowContextMenu() override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  void Search();
  void TakeResults(int32_t event);

  // The kind looked for: 0 tides, 1 currents, 2 both; kept for the run.
  static int32_t Category;
  uint8_t CursorActive = 0;
  // Centred on the vessel without a fix: said once the page shows.
  bool VesselUnknown = false;
  tMercatorPoint Centre;
  std::vector<tNearestListItem> Results;
  bool ResultsValid = false;
  tRef<tListView> List;
  tRef<tDropDownBox> CategoryList;
  tPopupMenuItem MenuEntries[4] = {};
  int32_t MenuEntryCount = 0;
  // How many searches this page started (for the tests).
  int32_t SearchCount = 0;

private:
  const tNearestListItem* CurrentResult() const;
  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};
};
