/*
 * Shows one place as a scrolling text beside a column of buttons. StoredWaypoint decides where the
 * place comes from: the record of a slot in the data storage, or the details of a chart feature
 * from the database. CreateControls lays out the text box and the buttons, OnOpen loads the data
 * and decides which buttons show, and OnOptionsChanged writes the whole text anew, with the range
 * and bearing from the vessel. Navigation updates and user data changes lead back to
 * OnOptionsChanged. Deleting starts in OnControlSelected and waits for the answer in
 * OnDialogResult, with DeleteAsked carrying the question between them.
 */
#include "userdata/pages/WndGPSWaypointData.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "chartpages/GPSPageValues.h"
#include "database/DatabaseMessages.h"
#include "database/PackageDatabase.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "gps/CourseLine.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "plotter/PackagePlotter.h"
#include "plotter/Plotter.h"
#include "search/PackageDataSearch.h"
#include "search/RecentPlaces.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/PlaceName.h"
#include "userdata/ResourceEvent.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "windows/AngleFormat.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"
#include "windows/ViewBox.h"

using namespace waypointpages;

namespace {

constexpr int32_t kDataEvents[] = {12, 49};
constexpr int32_t kNavigationUpdate = 12;
constexpr int32_t kTitlePhrase = 1223;
// "Confirm": the title of the delete question.
constexpr int32_t kConfirmTitle = 1414;
constexpr int32_t kDeleteQuestionIcon = 74;
// Indexed by control number, as are the help tables and kButtonRows below; the loops start at
// kGoto, so entry 0 is only a filler.
constexpr int32_t kButtonPhrases[6] = {0, 1415, 731, 658, 640, 1397};
constexpr int32_t kWaypointHelps[6] = {0, 748, 1076, 956, 645, 1021};
constexpr int32_t kFeatureHelps[6] = {0, 29, 28, 956, 645, 1021};
// Rows of the button column, top down.
constexpr int32_t kButtonRows[6] = {0, 0, 3, 1, 2, 0};
constexpr int32_t kRangePhrase = 651, kBearingPhrase = 629;
constexpr int32_t kElevationPhrase = 613, kDepthPhrase = 647, kChartFeaturePointPhrase = 1413;
constexpr int32_t kHeightMetresPhrase = 148, kHeightFeetPhrase = 1324;
constexpr int32_t kBearingPhrases[4] = {42, 41, 43, 1292};
constexpr int32_t kInstantSymbol = 10019;
// What a button keeps beside its caption: its face's edges and the caption's
// offset from the centre.
constexpr int16_t kButtonTextRoom = 12;

// The chart feature kinds the window describes.
constexpr int32_t kPointKind = 1, kExitKind = 8, kAddressKind = 9;
constexpr int32_t kFeatureFont = 15;
constexpr int32_t kTypeFlag = 0x1;

// An index outside the range becomes 0, not the nearest end: with a count of 6, 5 stays 5, while 6
// and -1 give 0. This keeps a stored option from indexing past the phrase tables.
int32_t Clamp(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

tString OneLine(tString text) {
  text.ReplaceUnit('\r', ' ');
  text.ReplaceUnit('\n', ' ');
  return text;
}

}  // namespace

// Gives names to the numbered texts of the database record, so the code below need not know their
// positions. The type flag decides whether AddFeatureLines prints the type in brackets after the
// name or as a paragraph at the end.
tFeatureDetails FeatureDetailsOf(const tMapFeatureInfo& info) {
  tFeatureDetails address;
  address.Name = info.Name;
  address.TypeText = info.MoreTexts[0];
  address.TypeParagraph = (info.Flags & kTypeFlag) != 0;
  address.FurtherText = info.MoreTexts[1];
  address.Street = info.MoreTexts[2];
  address.Trailing = info.Texts[0];
  address.City = info.Texts[1];
  address.County = info.Texts[2];
  address.State = info.Texts[3];
  address.Country = info.Texts[4];
  address.Elevation = info.Value;
  address.Closing[0] = info.Source1;
  address.Closing[1] = info.Source2;
  address.Position = info.Position;
  return address;
}

void FormatAddressLines(tString& out, const tFeatureDetails& address, bool withStreet) {
  if (withStreet) out = address.Street;
  // Without a street the place is named by its county, with one by its city.
  if (address.Street.IsEmpty())
    FormatPlaceName(out, tString(), address.County, address.State, address.Country);
  else
    FormatPlaceName(out, address.City, tString(), address.State, address.Country);
  if (address.Trailing.IsEmpty()) return;
  if (!out.IsEmpty()) out.AppendChar(' ');
  out.Append(address.Trailing);
}

tWndGPSWaypointData::tWndGPSWaypointData(tWindow* parent, bool storedWaypoint, int32_t slot,
                                         const tResourceID& feature, bool recentPlace,
                                         const tWaypointPickRequest& request, bool showOnChart, bool showGoto)
    : tWindow(parent, tInt32Pair{kGroupDialogs, 2024}, 0, 0, 800, 480, false, true),
      StoredWaypoint(storedWaypoint),
      Slot(int16_t(slot)),
      Feature(feature),
      RecentPlace(recentPlace),
      Request(request),
      ShowOnChartShown(showOnChart),
      GotoShown(showGoto) {
  Focusable = 1;
  InterestList = kDataEvents;
  InterestCount = int16_t(std::size(kDataEvents));
  Controls = controls_;
  Navigation = navigation_;
  for (auto& row : navigation_)
    for (int16_t& n : row) n = -1;
}

// controls_ is destroyed before the base window's destructor runs, so the controls are released
// here and the base is left with no array and a count of 0.
tWndGPSWaypointData::~tWndGPSWaypointData() {
  for (auto& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tViewBox* tWndGPSWaypointData::Text() const { return dynamic_cast<tViewBox*>(controls_[kText].Get()); }

bool tWndGPSWaypointData::ButtonShown(int32_t control) const {
  return control > 0 && control < kControlCount && controls_[control] && controls_[control]->IsVisible();
}

void tWndGPSWaypointData::CreateControls() {
  int16_t w = 100, h = 32;
  GetStandardSize(2, w, h);
  // The button column widens when a caption needs more than the standard
  // width to show whole; the text takes what is left.
  for (int32_t i = kGoto; i < kControlCount; ++i) {
    tShortPair size{};
    // A caption 150 wide asks for 162. All buttons share the widest result, so this must be done
    // before left is worked out.
    tInterfaceGraphics().GetTextWidth(StandardControlFont(), Phrase(kButtonPhrases[i], Language), false,
                                      size);
    w = std::max<int16_t>(w, int16_t(size.first + kButtonTextRoom));
  }
  // With a w of 100 the buttons run from Right - 104 to Right - 5. The text box begins at X + 5
  // and its width stops 10 short of left.
  const int16_t left = int16_t(Right - 5 - w + 1);
  auto text =
      tRef<tViewBox>::New(PackPoint(int16_t(X + 5), int16_t(Y + 35)),
                          PackPoint(int16_t(left - 10 - (X + 5)), int16_t(Height - 40)), Graphics, false);
  controls_[kText] = tRef<tControl>(text);
  for (int32_t i = kGoto; i < kControlCount; ++i) {
    // Close is measured up from the bottom edge, the others down from the top in steps of 52: row
    // 3 starts at Y + 191.
    const int16_t top = i == kClose ? int16_t(Bottom - 5 - h + 1) : int16_t(Y + 35 + 52 * kButtonRows[i]);
    controls_[i] = tRef<tControl>(tRef<tButton>::New(PackPoint(left, top), PackPoint(w, h), Graphics));
  }
  ControlCount = kControlCount;
  // The neighbours follow the rows on the screen and close into a ring: Goto, Edit, Delete, Show
  // on chart, Close, Goto. A change to kButtonRows needs the same change here.
  SetControlNeighbours(kGoto, kClose, kEdit, kText, -1);
  SetControlNeighbours(kEdit, kGoto, kDelete, kText, -1);
  SetControlNeighbours(kDelete, kEdit, kShowOnChart, kText, -1);
  SetControlNeighbours(kShowOnChart, kDelete, kClose, kText, -1);
  SetControlNeighbours(kClose, kShowOnChart, kGoto, kText, -1);
  SetControlNeighbours(kText, -1, -1, -1, kGoto);
  // OnOpen can hide the four other buttons but leaves Close alone, so the first focus is on a
  // button that shows.
  Focus = kClose;
}

void tWndGPSWaypointData::OnOpen() {
  if (!StoredWaypoint) {
    tMapFeatureInfo info;
    tPackageDatabase database;
    database.GetFeatureInfo(Feature, info);
    database.GetObjectKind(Feature, FeatureKind);
    if (FeatureKind != kAddressKind && FeatureKind != kPointKind && FeatureKind != kExitKind) {
      tWindow::Close();
      return;
    }
    Details = FeatureDetailsOf(info);
    tString title = OneLine(info.Name);
    if (!title.IsEmpty()) title.AppendChar(' ');
    Title = title + Phrase(kTitlePhrase, Language);
  } else {
    Title = Phrase(kTitlePhrase, Language);
    tInterfaceDataStorage().GetWaypoint(Slot, Record);
  }
  // Needs the record loaded above. It is false for chart features, for waypoints of another kind
  // and for those with kInstantSymbol; it hides Edit and Delete, and OnControlSelected tests it
  // again.
  Editable = StoredWaypoint && Record.Kind == 0 && Record.Symbol != kInstantSymbol;
  for (int32_t i = kGoto; i < kControlCount; ++i) {
    auto* button = dynamic_cast<tSelectableControl*>(controls_[i].Get());
    if (!button) continue;
    button->SetCaption(Phrase(kButtonPhrases[i], Language), false);
    button->SetHelpText(Phrase((StoredWaypoint ? kWaypointHelps : kFeatureHelps)[i], Language));
  }
  if (controls_[kShowOnChart]) controls_[kShowOnChart]->SetVisible(ShowOnChartShown);
  if (controls_[kGoto]) controls_[kGoto]->SetVisible(GotoShown);
  if (controls_[kEdit]) controls_[kEdit]->SetVisible(Editable);
  if (controls_[kDelete]) controls_[kDelete]->SetVisible(Editable);
}

void tWndGPSWaypointData::AddLine(const tString& line) {
  // An address runs over lines of its own.
  int32_t start = 0;
  // The loop runs one step past the last character, so that the end of the text closes the last
  // part as a line break would. "A\nB" gives "A" from 0 to 0 and "B" from 2 to 2, and an empty
  // text still adds one blank line.
  for (int32_t i = 0; i <= line.Length(); ++i) {
    if (i < line.Length() && line.CodeAt(i) != '\n') continue;
    const tString part = i > start ? line.SubString(start, i - 1) : tString();
    if (tViewBox* box = Text()) box->AddText(part, true, 0);
    lines_.Append(part);
    lines_.AppendChar('\n');
    start = i + 1;
  }
}

tString tWndGPSWaypointData::ElevationText(double value, bool featureStyle) const {
  tUnitOptions units;
  LoadUnitOptions(units);
  // Elevations are kept in feet.
  const bool metres = units.S[kHeightSelector] == 1;
  // A chart point's height reads "Elevation 12 ft", a waypoint's
  // "Elevation: 12 ft"; both name it in the window's language.
  tString text = Phrase(kElevationPhrase, Language) + tString(featureStyle ? " " : ": ");
  // The cast drops the fraction: 100 ft is 30.48 m and reads 30.
  text.AppendNumber(int32_t(value * (metres ? kDepthUnitsPerFoot[2] : 1.0)));
  return text + tString(" ") + Phrase(metres ? kHeightMetresPhrase : kHeightFeetPhrase, Language);
}

void tWndGPSWaypointData::AddFeatureLines() {
  const tFeatureDetails& a = Details;
  const tString name = FeatureKind == kAddressKind ? a.Name : OneLine(a.Name);
  if (!name.IsEmpty()) AddLine(name);
  // The other kinds stop after the name; OnOptionsChanged puts their address further down, after
  // the range and bearing.
  if (FeatureKind != kPointKind) return;
  if (tViewBox* box = Text()) box->BoxFont = kFeatureFont;
  if (!a.TypeText.IsEmpty() && !a.TypeParagraph) AddLine(tString("(") + a.TypeText + tString(")"));
  if (!a.Description.IsEmpty()) AddLine(a.Description);
  if (a.Elevation != 0) AddLine(ElevationText(a.Elevation, true));
  tString address;
  FormatAddressLines(address, a, false);
  if (!address.IsEmpty()) AddLine(address);
  if (!a.FurtherText.IsEmpty()) AddLine(a.FurtherText);
  if (!a.TypeText.IsEmpty() && a.TypeParagraph) {
    if (!name.IsEmpty()) AddLine(tString());
    AddLine(a.TypeText);
  }
}

void tWndGPSWaypointData::RangeAndBearing(const tMercatorPoint& place) {
  tUnitOptions units;
  LoadUnitOptions(units);
  tPackageEventGenerator events;
  tLatLon vessel{};
  int32_t seconds = 0;
  events.GetFixAndDate(vessel, seconds);
  tCourseLine line;
  line.Position = vessel;
  line.Set(MercatorToLatLon(place).latitude, MercatorToLatLon(place).longitude);
  line.Prepare();
  line.ComputeDistance();
  line.ComputeBearing();
  const double distance = line.DistanceToGo;
  double bearing = line.BearingToDestination;
  const int32_t unit = Clamp(units.S[kDistanceSelector], 6);
  DistanceText = FormatDoubleClamped(distance * GetUnitFactor(0, unit), 4, 2) + tString(" ") +
                 Phrase(kDistanceUnitPhrases[unit], Language);
  const int32_t reference = Clamp(units.S[kHeadingReferenceSelector], 4);
  if (reference == 1) {
    // The bearing is in radians, so a variation entered in degrees is converted first; the
    // automatic one is used as it comes. A bearing of 2 degrees with a variation of 5 gives -3,
    // which fmod leaves negative, and the added turn makes it 357.
    bearing -= units.VariationAutomatic ? events.GetMagneticVariation() : units.Variation * kRadiansPerDegree;
    bearing = std::fmod(bearing, kTwoPi);
    if (bearing < 0) bearing += kTwoPi;
  }
  BearingText =
      FormatDegrees(bearing, 0, tString()) + tString(" ") + Phrase(kBearingPhrases[reference], Language);
}

void tWndGPSWaypointData::OnOptionsChanged() {
  LastRefresh = GetMilliseconds();
  tViewBox* box = Text();
  // Read before Clear and set again when all lines are in, so that a rebuild during navigation
  // does not move the reader's place.
  const int16_t scroll = box ? box->GetScrollPosition() : 0;
  if (box) box->Clear();
  lines_.Clear();
  const tPositionFormat format = MakePositionFormat(Language);
  tString line1, line2;
  if (StoredWaypoint) {
    tInterfaceDataStorage().GetWaypoint(Slot, Record);
    tUnitOptions units;
    LoadUnitOptions(units);
    AddLine(Record.Name);
    tString field;
    Record.GetCommentField1(field);
    // A first comment that only repeats the name is left out.
    if (!field.IsEmpty() && !field.Equals(Record.Name)) AddLine(field);
    Record.GetCommentField2(field);
    if (!field.IsEmpty()) AddLine(field);
    Record.GetCommentField3(field);
    if (!field.IsEmpty()) AddLine(field);
    AddLine(tString());
    FormatPositionTwoLines(format, MercatorToLatLon(Record.Position), line1, line2);
    AddLine(line1);
    AddLine(line2);
    if (Record.Kind == 2) {
      AddLine(tString());
      AddLine(Phrase(kChartFeaturePointPhrase, Language));
      AddLine(tString());
    } else {
      AddLine(tString());
      if (Record.Elevation != 0) AddLine(ElevationText(Record.Elevation, false));
      // Depth has its own value for none, so a depth of 0 is printed, whereas an elevation of 0
      // counts as not set.
      if (Record.Depth != kNoDepthValue) {
        const int32_t depthUnit = Clamp(units.S[kDepthSelector], 3);
        const int32_t phrases[3] = {1324, 176, 148};
        AddLine(Phrase(kDepthPhrase, Language) + tString(": ") +
                FormatDoubleClamped(Record.Depth * DepthUnitsPerFoot(depthUnit), 6, 2) + tString(" ") +
                Phrase(phrases[depthUnit], Language));
      }
      AddLine(tString());
      tDateTime created;
      created.FromSeconds(Record.CreationTime);
      int32_t style = 0, order = 0;
      LoadDateTimeOptions(style, order);
      AddLine(created.FormatTimeOfDay(style, tUnit(' '), false) + tString(" ") +
              created.FormatDate(order, true));
      AddLine(tString());
    }
  } else {
    AddFeatureLines();
    AddLine(tString());
    FormatPositionTwoLines(format, MercatorToLatLon(Details.Position), line1, line2);
    AddLine(line1);
    AddLine(line2);
  }
  // Fills DistanceText and BearingText, which the lines below print, so it must run first.
  RangeAndBearing(Place());
  AddLine(Phrase(kRangePhrase, Language) + tString(":"));
  AddLine(DistanceText);
  AddLine(Phrase(kBearingPhrase, Language) + tString(":"));
  AddLine(BearingText);
  if (!StoredWaypoint) {
    if (FeatureKind != kPointKind) {
      tString address;
      FormatAddressLines(address, Details, true);
      AddLine(tString());
      AddLine(address);
    }
    AddLine(tString());
    AddLine(Details.Closing[0]);
    AddLine(Details.Closing[1]);
  }
  if (box) box->SetScrollPosition(scroll);
  RequestRedraw();
}

void tWndGPSWaypointData::OnEvent(int32_t event) {
  // Navigation updates are held to about one rebuild a second: after a rebuild at 5000, one at
  // 6000 is passed over and one at 6001 rebuilds. A change of user data does not wait.
  if (event == kUserDataChanged || (event == kNavigationUpdate && GetMilliseconds() - LastRefresh > 1000u))
    OnOptionsChanged();
}

void tWndGPSWaypointData::OnUpKey(bool pressed) {
  if (Focus == kText) {
    if (tViewBox* box = Text()) {
      // The box reports whether it took the key; a refused key flutters, and only a press that was
      // taken redraws.
      if (!box->OnUpKey(pressed))
        FlutterKeyOnce();
      else if (pressed)
        RequestRedraw();
    }
    return;
  }
  tWindow::OnUpKey(pressed);
}

void tWndGPSWaypointData::OnDownKey(bool pressed) {
  if (Focus == kText) {
    if (tViewBox* box = Text()) {
      if (!box->OnDownKey(pressed))
        FlutterKeyOnce();
      else if (pressed)
        RequestRedraw();
    }
    return;
  }
  tWindow::OnDownKey(pressed);
}

void tWndGPSWaypointData::OnControlSelected(int32_t index) {
  switch (index) {
    case kText:
      if (tViewBox* box = Text()) box->BeginEdit(true);
      break;
    case kGoto:
      // A stored waypoint goes where it is; only a feature goes through
      // the cursor selection.
      if (StoredWaypoint)
        tPackageEventGenerator().GotoWaypoint(Slot);
      else
        PostResourceEvent(Feature);
      tWindow::Close();
      break;
    case kShowOnChart: {
      ShowPlaceOnChart(Place(), StoredWaypoint ? 4 : 9);
      // The chart marks one kind at a time: for a waypoint the selected features are left empty
      // and its slot is highlighted, for a feature it is the other way round. Both calls are made
      // in either case, so that no mark from an earlier place remains.
      tRef<tResourceID> features;
      if (!StoredWaypoint && features.Create(1)) features[0] = Feature;
      tPackageDatabase().SetSelectedFeatures(StoredWaypoint ? 0 : 1, features);
      tHighlightedWaypoints highlighted;
      if (StoredWaypoint && highlighted.slots.Create(1)) {
        highlighted.slots[0] = Slot;
        highlighted.count = 1;
      }
      tPackagePlotter().SetHighlightedWaypoints(highlighted);
      break;
    }
    case kEdit:
      if (Editable) LastChild = NewChildWindow<tWndGPSEditWaypoint>(this, Slot, Request, false);
      break;
    case kDelete:
      if (!Editable) break;
      // Set before the question opens; OnDialogResult takes an answer for a delete only if it
      // finds this.
      DeleteAsked = true;
      LastChild = Ask(this, kConfirmTitle, WithName(Phrase(kDeleteWaypointMessage, Language), Record.Name),
                      kDeleteQuestionIcon, kDeletePhrase, 0, kCancelPhrase, 0, 1);
      break;
    case kClose: tWindow::Close(); break;
    default: break;
  }
}

void tWndGPSWaypointData::OnDialogResult(int32_t result) {
  const bool asked = DeleteAsked;
  // Cleared whatever the answer, so that the result of a later dialog, such as the editor's,
  // cannot delete.
  DeleteAsked = false;
  if (!asked || result != 1) return;
  tWindow::Close();
  if (RecentPlace) {
    tPackageDataSearch search;
    tRecentPlaceList list;
    search.LoadRecentPlaces(list);
    // A recent place only leaves the list of recent places, found by its position and name;
    // DeleteWaypoint is not called for it.
    search.RemoveRecentPlace(list, Place(), StoredWaypoint ? Record.Name : Details.Name);
    search.SaveRecentPlaces(list);
    tPackageEventGenerator().PostRedrawEvent(kUserDataChanged);
  } else {
    DeleteWaypoint(Slot, true);
  }
}
