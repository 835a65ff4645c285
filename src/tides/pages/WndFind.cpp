/*
 * Lists the tide and current stations nearest to the chart cursor or the boat, and leads from a
 * listed station to its tide or current page or to the chart. Opening the page sends a query to
 * the event generator's reply cache. The answer arrives later as an event, upon which the results
 * are copied, measured, sorted and put in the list; Enter and the context menu act on the selected
 * station. Centre is held in Mercator coordinates and converted to latitude and longitude for
 * queries and distances.
 */
#include "tides/pages/WndFind.h"

#include <algorithm>

#include "events/DataSearchReplyCache.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/CriticalSection.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "plotter/MapSettings.h"
#include "plotter/PlotterOptions.h"
#include "tides/pages/TidePages.h"
#include "windows/DropDown.h"
#include "windows/ListView.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kNearestEvent = 26;
constexpr int32_t kStationsEvent = 27;
constexpr int32_t kNavigationEvent = 12;
// The constructor sets InterestCount to 3 by hand, so a change in the length of this array has to
// be made there too.
constexpr int32_t kFindInterest[] = {26, 27, 12};
constexpr int16_t kMaximumResults = 200;
// A result's Category carries one of these image numbers, so it both picks the symbol in the list
// and tells a tide station from a current one. kCurrentImage and kNearestEvent are both 26 but are
// unrelated: one is compared with categories, the other with events.
constexpr int32_t kTideImage = 25;
constexpr int32_t kCurrentImage = 26;
constexpr int32_t kStationImageGroup = 2;
constexpr int32_t kListFont = 15;
constexpr int32_t kDistanceUnitClass = 0;
constexpr int32_t kOkPhrase = 683;

enum eFindAction : int32_t { kFindOpen = 0, kFindShowOnChart = 1, kFindCategory = 2, kFindLeave = 3 };

tString FindPhrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

// Reads the options on each call, so a changed distance unit takes effect at the next sort.
double DistanceFactor() {
  tUnitOptions options;
  LoadUnitOptions(options);
  return GetUnitFactor(kDistanceUnitClass, options.S[kDistanceSelector]);
}

}  // namespace

// Static, so the choice outlives the page and the next one opened searches the same category: 0
// for tides, 1 for currents, 2 for both. OnMenuCommand lets no other value in.
int32_t tWndFind::Category = 0;

// Overwrites each item's Distance with nautical miles times unitFactor, so the list can show it
// without converting again. Both positions must be latitude and longitude, not Mercator. Equal
// distances are ordered by name, and items equal in both keep their incoming order.
void SortStationsByDistance(std::vector<tNearestListItem>& items, const tLatLon& centre, double unitFactor) {
  for (tNearestListItem& item : items)
    item.Distance = float(GreatCircleDistanceNm(centre.latitude, centre.longitude, item.Position.latitude,
                                                item.Position.longitude) *
                          unitFactor);
  std::stable_sort(items.begin(), items.end(), [](const tNearestListItem& a, const tNearestListItem& b) {
    if (a.Distance != b.Distance) return a.Distance < b.Distance;
    return CompareNameTexts(a.Name, b.Name, false, tString::kMaxLength) < 0;
  });
}

// Tides and currents together are asked for by leaving the subcategory empty and its flag 0;
// categories 0 and 1 name one subcategory and set the flag to 1.
tNearestQuery StationCategoryQuery(int32_t category, const tLatLon& centre) {
  tNearestQuery query;
  query.Category = tString("Tides and Currents");
  query.Subcategory = category == 0 ? tString("Tides") : category == 1 ? tString("Currents") : tString();
  query.SubcategoryFlag = query.Subcategory.IsEmpty() ? 0 : 1;
  query.Position = centre;
  query.MaximumCount = kMaximumResults;
  return query;
}

// The same choice as two flags: category 0 gives Tides 1 and Currents 0, category 1 the reverse,
// and category 2 sets both.
tTidesCurrentsQuery StationKindsQuery(int32_t category, const tLatLon& centre) {
  tTidesCurrentsQuery query;
  query.Tides = category == 0 || category == 2 ? 1 : 0;
  query.Currents = category == 1 || category == 2 ? 1 : 0;
  query.Position = centre;
  query.MaximumCount = kMaximumResults;
  return query;
}

tWndFind::tWndFind(tWindow* parent, uint8_t cursorActive)
    : tWindow(parent, kFindWindow, 0, 0, 800, 480, false, true), CursorActive(cursorActive) {
  InterestList = kFindInterest;
  InterestCount = 3;
  Focusable = 1;
  UpdateCoversScreen();
  Title = FindPhrase(cursorActive ? 1175 : 1176, Language);
  if (cursorActive) {
    Centre = tPackageEventGenerator::GetChartCursor().Position;
  } else {
    // The navigation record is shared, so position and validity are read under one lock and belong
    // to the same fix. VesselUnknown needs both validity flags to be 0; OnOpen turns it into a
    // message.
    tLockScope lock(EventGenerator().Lock);
    const tNavRecord& nav = EventGenerator().Navigation.Current;
    Centre = LatLonToMercator(nav.Position());
    VesselUnknown = nav.Fix.Valid == 0 && nav.Fix.PositionValid == 0;
  }
}

tWndFind::~tWndFind() {
  Results.clear();
  CategoryList = nullptr;
  List = nullptr;
  controls_[0] = nullptr;
  // Controls points into controls_, a member that is already gone when the base class destructor
  // runs, so pointer and count are reset here.
  Controls = nullptr;
  ControlCount = 0;
}

void tWndFind::CreateControls() {
  List =
      tRef<tListView>::New(PackPoint(X + 5, Y + 35), PackPoint(Width - 10, Height - 40), Graphics, false, 0);
  if (!List) return;
  tUnitOptions options;
  LoadUnitOptions(options);
  const tString distanceTitle =
      FindPhrase(650, Language) + tString("(") +
      FindPhrase(GetUnitNamePhrase(kDistanceUnitClass, options.S[kDistanceSelector], true), Language) +
      tString(")");
  // The symbol column takes the wider station symbol, the distance column
  // its title or a two-decimal number, whichever is wider.
  tShortPair tide, current;
  if (Graphics) {
    Graphics->GetImageSize(kStationImageGroup, kTideImage, tide);
    Graphics->GetImageSize(kStationImageGroup, kCurrentImage, current);
  }
  // At least one pixel, so the symbol column keeps a valid width when there is no graphics object
  // or both images measure 0.
  const int32_t wI = std::max<int32_t>({tide.first, current.first, 1});
  const tString widths[2] = {distanceTitle, tString("0.00")};
  int32_t widest = 0;
  const int32_t wD = MeasureWidestText(widths, 2, kListFont, widest);
  const int32_t w = List->Width - 19;
  // The name column gets what the other two leave, with gaps of five pixels. For w = 771, wI = 20
  // and wD = 80, g is 661: names take 0 to 660, symbols 666 to 685 and distances 691 to 770, the
  // last pixel of w.
  const int32_t g = w - wI - wD - 10;
  List->AddColumn(0, 0, int16_t(g - 1), kListFont);
  List->AddColumn(1, int16_t(g + 5), int16_t(g + 4 + wI), kListFont);
  List->AddColumn(0, int16_t(g + wI + 10), int16_t(g + wI + wD + 9), kListFont);
  List->SetColumnTitle(0, FindPhrase(992, Language));
  List->SetColumnTitle(2, distanceTitle);
  controls_[0] = tRef<tControl>(List);
  Controls = controls_;
  ControlCount = 1;
  Navigation = navigation_;
  Focus = 0;
}

void tWndFind::OnOpen() {
  Search();
  // Told once, over the page: a box made before the page is shown would lie
  // under it and turn up only when the page is left.
  if (!VesselUnknown) return;
  VesselUnknown = false;
  const tString buttons[kPopupButtonSlots] = {FindPhrase(kOkPhrase, Language), tString(), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, Title, FindPhrase(1181, Language), 72, 0, true, int16_t(1), buttons,
                               false, true, helps);
}

// Only sends the query; the rows on show stay until TakeResults handles the answer. The chart
// option chooses between two searches with separate results, and the pending search of the chosen
// kind is cancelled before the new one starts.
void tWndFind::Search() {
  ++SearchCount;
  tPlotterOptions32 chart;
  ReadPlotterOptions32(int16_t(tPackageEventGenerator::GetChartCursor().Instance), chart);
  const tLatLon centre = MercatorToLatLon(Centre);
  tDataSearchReplyCache& cache = EventGenerator().ReplyCache;
  if (chart.chartOption3 != 0) {
    cache.CancelNearestTidesCurrentsSearch();
    cache.NearestTidesCurrentsSearch(StationKindsQuery(Category, centre));
    return;
  }
  cache.CancelNearestSearch();
  cache.NearestSearch(StationCategoryQuery(Category, centre));
}

void tWndFind::OnEvent(int32_t event) {
  if (event == kNearestEvent || event == kStationsEvent) {
    TakeResults(event);
    return;
  }
  if (event == kNavigationEvent && !CursorActive) {
    {
      tLockScope lock(EventGenerator().Lock);
      Centre = LatLonToMercator(EventGenerator().Navigation.Current.Position());
    }
    SortStationsByDistance(Results, MercatorToLatLon(Centre), DistanceFactor());
  }
}

// The event tells which of the two cached results to read. An unanswered result, or one without an
// item array, leaves the list empty and ResultsValid false, so CurrentResult then returns null.
void tWndFind::TakeResults(int32_t event) {
  Results.clear();
  {
    tLockScope lock(EventGenerator().Lock);
    const tNearestResult& result = event == kNearestEvent ? EventGenerator().ReplyCache.Nearest
                                                          : EventGenerator().ReplyCache.NearestTidesCurrents;
    ResultsValid = result.Answered && result.List.Items;
    // The list is the search's own array: the page sorts a copy.
    for (int32_t i = 0; ResultsValid && i < result.List.Count; ++i) Results.push_back(result.List.Items[i]);
  }
  if (List) List->ClearRows();
  if (!ResultsValid) return;
  // The boat may have moved since the query went out, so distances are measured from its present
  // position. With the cursor as centre, the position taken in the constructor stays.
  if (!CursorActive) {
    tLockScope lock(EventGenerator().Lock);
    Centre = LatLonToMercator(EventGenerator().Navigation.Current.Position());
  }
  SortStationsByDistance(Results, MercatorToLatLon(Centre), DistanceFactor());
  if (!List) return;
  for (const tNearestListItem& item : Results) {
    List->AddCell(0, item.Name, true, 0);
    List->AddValueCell(1, kStationImageGroup, item.Category);
    List->AddCell(2, FormatNumberAutoDecimals(item.Distance, false), true, 0);
  }
}

// Returns a pointer into Results, or null without a valid selection. Clearing or sorting Results
// makes it stale, so callers fetch it anew for each action and don't keep it.
const tNearestListItem* tWndFind::CurrentResult() const {
  if (!List || !ResultsValid) return nullptr;
  const int32_t row = List->GetSelectedIndex();
  return row >= 0 && size_t(row) < Results.size() ? &Results[size_t(row)] : nullptr;
}

// The first two entries appear only with a station selected, so an entry's index varies: the
// category entry is at 2 with a station and at 0 without. Handlers must therefore go by the
// entry's Value, not its index.
void tWndFind::ShowContextMenu() {
  MenuEntryCount = 0;
  if (const tNearestListItem* item = CurrentResult()) {
    MenuEntries[MenuEntryCount++] = {1171, 535, 0, 0, kFindOpen, 0};
    MenuEntries[MenuEntryCount++] = {731, item->Category == kTideImage ? 1173 : 1174, 1, 0, kFindShowOnChart,
                                     0};
  }
  MenuEntries[MenuEntryCount++] = {1172, 1182, 5, 0, kFindCategory, 0};
  MenuEntries[MenuEntryCount++] = {550, 1490, 1, 0, kFindLeave, 0};
  ShowMenu(MenuEntries, MenuEntryCount, 0);
}

void tWndFind::OnDropDownSelected(tRef<tControl> control, int32_t index) {
  if (index < 0 || index >= MenuEntryCount || MenuEntries[index].Value != kFindCategory) return;
  auto* box = dynamic_cast<tDropDownBox*>(control.Get());
  if (!box) return;
  box->Clear();
  // The order of the phrases must match the Category numbers, because the box index is used
  // directly as the category, here and in OnMenuCommand.
  for (int32_t phrase : {1177, 1178, 1179}) box->AddItem(FindPhrase(phrase, Language), tString());
  box->SelectItem(int16_t(Category));
  box->SetVisible(true);
  // Kept so that OnMenuCommand can read the choice when the command arrives.
  CategoryList = tRef<tDropDownBox>(box);
}

void tWndFind::OnMenuCommand(int32_t item, int32_t) {
  if (item < 0 || item >= MenuEntryCount) return;
  switch (MenuEntries[item].Value) {
    case kFindOpen:
      // OnEnterKey acts on the release only, so a full key stroke is played to open the station.
      OnEnterKey(true);
      OnEnterKey(false);
      break;
    case kFindShowOnChart: {
      const tNearestListItem* result = CurrentResult();
      if (!result) break;
      tMapSettings settings;
      // The settings are read, changed in part and written back, so the fields not set here keep
      // their values. The range is only ever lowered: 5000 becomes 2000, while 50 stays 50.
      GetMapSettings(0, settings);
      settings.cursorPosition = settings.viewCentre = LatLonToMercator(result->Position);
      settings.cursorActive = true;
      settings.mode = result->Category == kTideImage ? kChartModeShowFoundArea : kChartModeShowFound;
      settings.range = std::min(settings.range, 2000.0);
      PutMapSettings(0, settings);
      tInterfaceGroupManager().OpenGroup(2, 0);
      tInterfaceGroupManager().SetAllWindowsVisible(0);
      break;
    }
    case kFindCategory: {
      if (!CategoryList) break;
      const int32_t chosen = CategoryList->GetSelectedIndex();
      // The box is let go before the checks, so no path keeps it. An index outside 0 to 2 or the
      // category already in use starts no search.
      CategoryList = nullptr;
      if (chosen < 0 || chosen > 2 || chosen == Category) break;
      Category = chosen;
      Search();
      break;
    }
    case kFindLeave: Close(); break;
    default: break;
  }
}

// Reports the key as handled in every case, even with nothing selected. The station's Category
// decides which page opens; a value that is neither image number opens none.
bool tWndFind::OnEnterKey(bool pressed) {
  if (pressed) return true;
  const tNearestListItem* item = CurrentResult();
  if (!item) return true;
  if (item->Category == kTideImage) tWndGPSTides::Open(this, item->Feature);
  if (item->Category == kCurrentImage) tWndGPSCurrents::Open(this, item->Feature);
  return true;
}
