// What lies under the chart page's cursor on a card chart, as text and as a
// map feature, and the tide and current stations near the boat for Find.
//
// Both ask the chart library's draw context, which the frames use too: they
// claim it for a point query first. The cursor gives up when a frame holds
// it (the next stop of the cursor asks again); Find waits for the frame.
// The information lines of ordinary objects (the library's description of
// the object in the unit's language, then its attributes) are built at the
// query and travel with the kind-6 feature they describe, so a window reads
// the lines of its own object whatever later queries find.

#include "database/OrvaneObjectTexts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "chartlib/NavDateTime.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvaneTideInfo.h"
#include "gps/GPSState.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/SearchRecords.h"

namespace {

// Phrase numbers rather than texts: Phrase looks each one up in the current language whenever a
// text is built, so a finished text keeps the language it was built in.
enum : int32_t {
  kNoDataPhrase = 1404,
  kFeetPhrase = 1324,
  kFathomsPhrase = 176,
  kMetresPhrase = 148,
  kMilesPerHourPhrase = 109,
  kKnotsPhrase = 1293,
  kKilometresPerHourPhrase = 110,
  kDegreesPhrase = 1141,
};
constexpr int32_t kLabelCode = 152;
constexpr int32_t kLabelTableSize = 261;
// Caps how many stations FindNearestOrvaneStations keeps from the answer; the query itself is not
// told of it.
constexpr int32_t kAreaQueryLimit = 400;
constexpr double kFindRadiusMiles = 20.0;
// The stations' tide heights are shown in fathoms of 1.828804 m (six survey
// feet), as this text always has been; not the 1.8288 m of the depth pages.
constexpr double kTideMetresPerFathom = 1.828804;

// The attribute codes whose lines show the value alone, as ranges.
struct tCodeRange {
  // Both ends belong to the range, so a single code is written with First equal to Last.
  int16_t First, Last;
};
// The search tries the ranges one after another, so their order does not matter. Code 152 falls in
// 151 to 154 and shows its value alone; code 5 lies between the first two ranges and keeps its
// name. An entry at or above kLabelTableSize would have no effect, since OrvaneLabelShowsValueOnly
// refuses such codes first.
constexpr tCodeRange kValueOnlyCodes[] = {
    {0, 4},     {6, 71},    {86, 88},   {101, 105}, {107, 109}, {117, 117}, {119, 119}, {121, 121},
    {130, 130}, {134, 135}, {138, 138}, {140, 140}, {143, 143}, {151, 154}, {156, 164}, {178, 178},
    {188, 188}, {192, 192}, {198, 199}, {201, 201}, {203, 205}, {210, 210}, {212, 216}, {220, 226},
    {230, 234}, {239, 240}, {248, 248}, {251, 254}, {256, 256}, {260, 260},
};

tString Phrase(int32_t id) { return tString(GetPhrase(id, CurrentLanguageIndex())); }

tString NoDataText(const tString& name) { return name + tString(" ") + Phrase(kNoDataPhrase); }

// The unit's clock as UTC seconds since 2000.
int32_t UtcNow() {
  // The offset is taken away from the clock: a clock of 10000 s with an offset of 3600 s gives
  // 6400 s.
  tGPSState& gps = GetGPSState();
  return gps.GetTimeSeconds() - gps.GetUtcOffset();
}

tMercatorPoint MercatorOf(const Orvane::NavFeatureInfo& info) {
  tMercatorPoint point;
  OrvaneToMercator(Orvane::NavGeoPoint{info.GetX(), info.GetY()}, point);
  return point;
}

template <class tInfo>
std::unique_ptr<tInfo> DetailsAs(const Orvane::NavFeatureInfo& info) {
  // The library chooses the concrete type from the URL, so the object is held by its base type
  // until the cast has shown what it is. A null answer and an object of another type both end as a
  // null result, and the latter is destroyed here.
  std::unique_ptr<Orvane::NavFeatureDetailedInfo> details(Orvane::NavCreateDetailedInfo(info.GetURL()));
  auto* typed = dynamic_cast<tInfo*>(details.get());
  if (!typed) return nullptr;
  // Ownership moves from the base pointer to the typed one. Without the release both would delete
  // the same object.
  details.release();
  return std::unique_ptr<tInfo>(typed);
}

// The text of an object with details (the chart library's description of
// it, in the library's language: one line each) and its name and value
// pairs; empty otherwise.
void ReadDetails(const Orvane::NavFeatureInfo& info, std::vector<tString>& description,
                 std::vector<std::string>& pairs, std::vector<uint16_t>& codes) {
  description.clear();
  pairs.clear();
  codes.clear();
  if (!info.HasDetails()) return;
  std::unique_ptr<Orvane::NavXF2Object> object = DetailsAs<Orvane::NavXF2Object>(info);
  if (!object) return;
  std::string text;
  // Splits the text at line feeds and drops empty lines. "A\n\nB" gives "A" from 0 to 1, nothing
  // at 2, and "B" from 3 to the end. The last line needs no line feed, because a failed search
  // sets the end to the text's size; from then moves past the size and the loop stops.
  if (object->GetText(text)) {
    size_t from = 0;
    for (size_t end = text.find('\n'); from < text.size(); end = text.find('\n', from)) {
      if (end == std::string::npos) end = text.size();
      if (end > from) description.push_back(OrvaneLibraryText(text.substr(from, end - from)));
      from = end + 1;
    }
  }
  // The pairs and their codes are only of use together, so a failed call empties both. Description
  // lines already read stay.
  if (!object->GetServices(pairs, codes)) pairs.clear(), codes.clear();
}

// The tide now and the day's extremes, as the station answered them.
void ReadTideValues(Orvane::NavTideInfo& tide, const Orvane::NavDateTime& moment, double height, bool rising,
                    tStationValues& values) {
  // State and height are stored before the events are asked for, so a station whose events cannot
  // be had still shows its present tide.
  values.State = int32_t(rising ? eStationState::kRising : eStationState::kFalling);
  values.Height = height;
  std::vector<Orvane::NavTideEntry> lows, highs;
  if (!tide.GetEvents(moment, lows, highs)) return;
  const auto byHeight = [](const Orvane::NavTideEntry& a, const Orvane::NavTideEntry& b) {
    return a.Height < b.Height;
  };
  // A day can have several low waters, and the lowest counts: lows of 0.7 and 0.4 give 0.4. The
  // mark is set only together with the value, so an empty list leaves both as they were. The highs
  // below work the same way with the largest height.
  if (!lows.empty()) {
    values.Low = std::min_element(lows.begin(), lows.end(), byHeight)->Height;
    values.LowMark = kStationLowPresent;
  }
  if (!highs.empty()) {
    values.High = std::max_element(highs.begin(), highs.end(), byHeight)->Height;
    values.HighMark = kStationHighPresent;
  }
}

tRef<tDBTideFeature> MakeTideFeature(const Orvane::NavFeatureInfo& info,
                                     std::unique_ptr<Orvane::NavTideInfo> tide, tString& text) {
  const tString name = OrvaneLibraryText(info.GetName());
  // One moment serves both the height and the day's events, so the two cannot fall on different
  // days around midnight.
  const Orvane::NavDateTime moment = OrvaneLibraryMoment(UtcNow());
  double height = 0;
  uint8_t rising = 0;
  const bool answered = tide->HeightAt(moment, height, rising);
  // The text is made before the feature, so the caller has it even when the feature cannot be
  // created.
  text = OrvaneTideText(name, answered, height, rising != 0, GetUnitOptions());
  tRef<tDBTideFeature> feature = tRef<tDBTideFeature>::New();
  if (!feature) return feature;
  feature->Name = name;
  feature->Station.Position = MercatorOf(info);
  if (answered) ReadTideValues(*tide, moment, height, rising != 0, feature->Station);
  // Ownership passes to the feature last: ReadTideValues above still works through the pointer,
  // which is null after the release. On the earlier return the station object is destroyed with
  // its unique_ptr.
  feature->TideInfo = tide.release();
  return feature;
}

tRef<tDBCurrentFeature> MakeCurrentFeature(const Orvane::NavFeatureInfo& info,
                                           std::unique_ptr<Orvane::NavCurrentInfo> current, tString& text) {
  const tString name = OrvaneLibraryText(info.GetName());
  const int32_t now = UtcNow();
  // The first value is the speed in knots and the second the direction in degrees, the order in
  // which OrvaneCurrentText and the station's fields take them.
  double value[2] = {0, 0};
  const bool answered = current->ValueAt(OrvaneLibraryMoment(now), value);
  text = OrvaneCurrentText(name, answered, value[0], value[1], GetUnitOptions());
  tRef<tDBCurrentFeature> feature = tRef<tDBCurrentFeature>::New(0);
  if (!feature) return feature;
  feature->Name = name;
  feature->Station.Position = MercatorOf(info);
  if (answered) {
    feature->Station.State = int32_t(eStationState::kCurrent);
    // Keeps the same second the values were computed for, not a second reading of the clock.
    feature->Station.Time = now;
    feature->Station.Speed = value[0];
    feature->Station.Direction = value[1];
  }
  feature->CurrentInfo = current.release();
  return feature;
}

int32_t Attach(tResourceID& id, tRef<tDBMapFeature> feature) {
  // The id is cleared first, so a missing feature cannot leave the id of an earlier one behind.
  // The result is -1 without a feature, otherwise whatever AttachMapFeature answers.
  id = tResourceID();
  return feature ? AttachMapFeature(id, feature) : -1;
}

// Port, tide or current text and feature; false when its details cannot be
// made (the object is then passed over).
bool StationOrPort(const Orvane::NavFeatureInfo& info, tString& text, tResourceID& id) {
  // Text and id stay untouched when this returns false, so the caller can go on to the next
  // object. Once the details exist the answer is true even if the feature could not be made or
  // attached: the text alone is worth showing.
  const int32_t category = info.GetCategory();
  if (IsOrvanePortCategory(category)) {
    std::unique_ptr<Orvane::NavPortInfo> port = DetailsAs<Orvane::NavPortInfo>(info);
    if (!port) return false;
    tRef<tDBOrvanePortFeature> feature = tRef<tDBOrvanePortFeature>::New();
    const tString name = OrvaneLibraryText(info.GetName());
    text = name + tString("...");
    // The port details are released only to a feature that exists; otherwise the unique_ptr
    // destroys them.
    if (feature) feature->Name = name, feature->PortInfo = port.release();
    Attach(id, tRef<tDBMapFeature>(feature.Get()));
    return true;
  }
  if (category == Orvane::kNavTideCategory) {
    std::unique_ptr<Orvane::NavTideInfo> tide = DetailsAs<Orvane::NavTideInfo>(info);
    if (!tide) return false;
    Attach(id, tRef<tDBMapFeature>(MakeTideFeature(info, std::move(tide), text).Get()));
    return true;
  }
  // Whatever is neither port nor tide is taken for a current station. The caller lets only these
  // three kinds in.
  std::unique_ptr<Orvane::NavCurrentInfo> current = DetailsAs<Orvane::NavCurrentInfo>(info);
  if (!current) return false;
  Attach(id, tRef<tDBMapFeature>(MakeCurrentFeature(info, std::move(current), text).Get()));
  return true;
}

// The ordinary objects of the list: one entry each, kept by the feature.
bool PointTexts(const Orvane::NavFeatureInfoList& list, tString& text, tResourceID& id) {
  // These pointers are borrowed from the list, which must outlive them.
  std::vector<const Orvane::NavFeatureInfo*> objects;
  for (const auto& info : list)
    if (IsOrvanePointCategory(info->GetCategory())) objects.push_back(info.get());
  text = tString();
  if (objects.empty()) return false;
  auto entries = std::make_unique<tOrvanePointEntries>();
  // The count is set only after the array exists, so it never promises entries that are not there.
  if (!entries->Entries.Create(int32_t(objects.size()))) return false;
  entries->Count = int32_t(objects.size());
  for (int32_t i = 0; i < entries->Count; ++i) {
    const Orvane::NavFeatureInfo& info = *objects[size_t(i)];
    tOrvanePointInformation& entry = entries->Entries[i];
    entry.Name = OrvaneLibraryText(info.GetName());
    entry.Position = MercatorOf(info);
    std::vector<tString> lines;
    std::vector<std::string> pairs;
    std::vector<uint16_t> codes;
    ReadDetails(info, lines, pairs, codes);
    // The cursor has room for one object, so only the first gives the text; the others are found
    // through their entries.
    if (i == 0) text = OrvanePointText(entry.Name, pairs, codes);
    // What the object is, in words, over its attributes one by one.
    std::vector<tString> attributes;
    OrvaneAttributeLines(pairs, codes, attributes);
    lines.insert(lines.end(), attributes.begin(), attributes.end());
    // An object without room for its section keeps its name and position, and the remaining
    // objects are still filled in.
    if (!entry.Sections.Create(1)) continue;
    entry.SectionCount = 1;
    tOrvanePointSection& section = entry.Sections[0];
    section.Title = entry.Name;
    // The line count is set only when the array was created, so a reader going by it stays within
    // the lines.
    if (!lines.empty() && section.Lines.Create(int32_t(lines.size()))) {
      section.LineCount = int32_t(lines.size());
      for (int32_t l = 0; l < section.LineCount; ++l) section.Lines[l] = lines[size_t(l)];
    }
  }
  tRef<tDBOrvanePointFeature> feature = tRef<tDBOrvanePointFeature>::New();
  if (!feature) return false;
  feature->Name = entries->Entries[0].Name;
  feature->DisplayText = text;
  feature->Y = entries->Entries[0].Position.y;
  feature->X = entries->Entries[0].Position.x;
  // The feature takes over the entries last, after the name and position of the first one have
  // been read through the pointer; its destructor deletes them.
  feature->Pointer = entries.release();
  // Here a failed attach means nothing was found, unlike in StationOrPort, because the entries can
  // only be reached through the feature.
  return Attach(id, tRef<tDBMapFeature>(feature.Get())) == 0;
}

}  // namespace

tDBOrvanePointFeature::~tDBOrvanePointFeature() {
  delete Pointer;
  Pointer = nullptr;
}

// IsOrvanePointCategory does not name 1 and 214. An object of these categories therefore does not
// start the point texts under the cursor, but by that test it can be listed once another object
// has started them.
bool IsPassedOverOrvaneCategory(int32_t category) {
  return category == 0 || category == 1 || category == 214 || category == Orvane::kNavNoDetailsCategory;
}

bool IsOrvanePortCategory(int32_t category) {
  return category == Orvane::kNavPortCategory ||
         (category >= Orvane::kNavPortCategoryFirst && category <= Orvane::kNavPortCategoryLast);
}

// Shuts out the whole span from kNavPortCategory to kNavPortCategoryLast, while
// IsOrvanePortCategory accepts only its first value and the part from kNavPortCategoryFirst on.
// Codes in between are thus neither ports nor ordinary objects.
bool IsOrvanePointCategory(int32_t category) {
  return category != 0 && category != Orvane::kNavNoDetailsCategory &&
         !(category >= Orvane::kNavPortCategory && category <= Orvane::kNavPortCategoryLast);
}

bool OrvaneLabelShowsValueOnly(int32_t code) {
  if (code < 0 || code >= kLabelTableSize) return false;
  return std::any_of(std::begin(kValueOnlyCodes), std::end(kValueOnlyCodes),
                     [code](const tCodeRange& r) { return code >= r.First && code <= r.Last; });
}

tString OrvaneLibraryText(const std::string& text) {
  return tString::FromBytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
}

tString OrvaneTideText(const tString& name, bool answered, double metres, bool rising,
                       const tUnitOptions& units) {
  if (!answered) return NoDataText(name);
  double height = metres;
  int32_t unit = kMetresPhrase;
  // Metres stay in force for any selector other than feet or fathoms. Number and phrase change
  // together so they cannot disagree. In fathoms, 3.657608 m divided by 1.828804 gives 2.0.
  if (units.S[kDepthSelector] == kDepthSelectorFeet) height = MetresToFeet(metres), unit = kFeetPhrase;
  if (units.S[kDepthSelector] == kDepthSelectorFathoms)
    height = metres / kTideMetresPerFathom, unit = kFathomsPhrase;
  tString text = name + tString(" ") + FormatDoubleClamped(height, 4, 1) + Phrase(unit) + tString(" (");
  text += tString::FromUnit(MakeUnit(rising ? kRisingArrow : kFallingArrow));
  return text + tString(")...");
}

tString OrvaneCurrentText(const tString& name, bool answered, double knots, double degrees,
                          const tUnitOptions& units) {
  if (!answered) return NoDataText(name);
  // A speed unit other than miles per hour or knots shows kilometres per hour.
  const int32_t selector =
      units.S[kSpeedSelector] == 0 || units.S[kSpeedSelector] == 1 ? units.S[kSpeedSelector] : 2;
  // Factor and phrase both follow the narrowed selector, so an unexpected setting cannot pair one
  // unit's number with another's name. With selector 2, a current of 2 knots shows as about 3.7
  // km/h.
  const double speed = knots * UnitsPerKnot(selector);
  const int32_t unit = selector == 0   ? kMilesPerHourPhrase
                       : selector == 1 ? kKnotsPhrase
                                       : kKilometresPerHourPhrase;
  return name + tString(" ") + FormatDoubleClamped(speed, 4, 1) + Phrase(unit) + tString(" ") +
         FormatDoubleClamped(degrees, 3, 0) + Phrase(kDegreesPhrase) + tString("T ...");
}

void OrvaneAttributeLines(const std::vector<std::string>& pairs, const std::vector<uint16_t>& codes,
                          std::vector<tString>& lines) {
  lines.clear();
  // The pairs lie flat, name at 2i and value at 2i+1, with one code per pair. The shorter side
  // decides: five strings and three codes give two lines, and the odd string is ignored.
  const size_t count = std::min(pairs.size() / 2, codes.size());
  for (size_t i = 0; i < count; ++i) {
    const tString value = OrvaneLibraryText(pairs[2 * i + 1]);
    if (OrvaneLabelShowsValueOnly(codes[i]))
      lines.push_back(value);
    else
      lines.push_back(OrvaneLibraryText(pairs[2 * i]) + tString(": ") + value);
  }
}

tString OrvanePointText(const tString& name, const std::vector<std::string>& pairs,
                        const std::vector<uint16_t>& codes) {
  tString text = name + tString("...");
  tString upperName = name;
  upperName.ToUpper();
  const size_t count = std::min(pairs.size() / 2, codes.size());
  // The loop does not stop at the first label: each differing one goes in front of the text so
  // far. For "Buoy" with the labels "A" and "B" the result is "B A Buoy...".
  for (size_t i = 0; i < count; ++i) {
    if (codes[i] != kLabelCode) continue;
    const tString label = OrvaneLibraryText(pairs[2 * i + 1]);
    tString upperLabel = label;
    upperLabel.ToUpper();
    // Compared in capitals, so a label "BUOY" on an object named "Buoy" is not shown twice.
    if (upperLabel != upperName) text = label + tString(" ") + text;
  }
  return text;
}

// --- the database's queries

bool tDatabase::GetOrvaneObjectInfo(const tMapDrawJob& job, int32_t pixelRadius,
                                    const tMercatorPoint& position, tString& text, tResourceID& feature,
                                    uint8_t& found) {
  // The answers are emptied before the claim, so a refused claim does not leave the previous
  // stop's text or feature standing.
  found = 0;
  text = tString();
  feature = tResourceID();
  // The draw context is a frame's while it draws: this stop answers nothing
  // and the next one asks again.
  if (!RequestOrvaneState(kOrvanePointQuery, 1, 0)) return false;
  if (OrvaneDraw) {
    // The viewport's horizontal scale is preferred; the ground scale stands in when it is not
    // positive.
    const double metresPerPixel =
        job.Viewport.metresPerPixelX > 0 ? job.Viewport.metresPerPixelX : job.Viewport.groundMetresPerPixel;
    // The cursor's reach in pixels becomes metres: 10 pixels at 5 m each give 50 m. The upper
    // limit keeps the product within 32 bits on charts zoomed far out.
    const int32_t radius = int32_t(std::clamp(double(pixelRadius) * metresPerPixel, 0.0, 1.0e7));
    Orvane::NavGeoPoint place;
    ToOrvanePosition(position, place);
    Orvane::NavFeatureInfoList list;
    OrvaneDraw->GetFeatureInfoAt(place.X, place.Y, radius, list, Orvane::NavCodeMask());
    // The first object not passed over decides the kind of answer. A port or station whose details
    // fail lets the search go on, but an ordinary object ends it either way, since PointTexts has
    // then already gone through the whole list.
    for (const auto& info : list) {
      const int32_t category = info->GetCategory();
      if (IsPassedOverOrvaneCategory(category)) continue;
      const bool station = category == Orvane::kNavTideCategory || category == Orvane::kNavCurrentCategory;
      if (IsOrvanePortCategory(category) || station) {
        if (!StationOrPort(*info, text, feature)) continue;
        found = 1;
        break;
      }
      found = PointTexts(list, text, feature) ? 1 : 0;
      break;
    }
  }
  // Each path after a successful claim must come through here, also when there is no draw object.
  // A return added above would keep the draw context claimed.
  RequestOrvaneState(kOrvaneFree, 1, 1);
  return found != 0;
}

int32_t tDatabase::GetOrvanePointInformation(const tResourceID& point, tRef<tOrvanePointInformation>& entries,
                                             int32_t& count) {
  entries.Clear();
  count = 0;
  // This reference keeps the feature, and with it the entries, alive while they are read below.
  const tRef<tDBMapFeature> feature = MapFeatureOf(point);
  const auto* object = dynamic_cast<const tDBOrvanePointFeature*>(feature.Get());
  // A missing feature, one of another kind and one without entries are all answered alike.
  if (!object || !object->Pointer || object->Pointer->Count < 1) return kInformationMissing;
  // The entries never change once the feature is shared: the reply shares them.
  entries = object->Pointer->Entries;
  count = object->Pointer->Count;
  return kInformationFilled;
}

// Waits for a frame to let the draw context go; false when there is none to
// claim (the charts are closed).
bool tDatabase::ClaimForPointQuery() {
  for (;;) {
    if (RequestOrvaneState(kOrvanePointQuery, 1, 0)) return true;
    {
      // Checked after a refused claim: with the charts closed, a wait for the context might never
      // end. The scope drops the lock before the wait, so other tasks can take it meanwhile.
      tLockScope lock(DrawingLock);
      if (OrvaneClaim == kOrvaneClosed || !OrvaneDraw) return false;
    }
    if (IsShuttingDown()) return false;
    // Being woken does not grant the context, as another task may be quicker; the loop claims
    // again and repeats the checks above.
    OrvaneFree.WaitAndReset();
  }
}

int16_t tDatabase::FindNearestOrvaneStations(bool tides, bool currents, const tLatLon& position,
                                             int16_t maximum, tRef<tNearestListItem>& stations) {
  stations.Clear();
  if ((!tides && !currents) || maximum < 1) return 0;
  if (!ClaimForPointQuery()) return 0;
  Orvane::NavFeatureInfoList list;
  if (OrvaneDraw) {
    const tMercatorPoint centre = LatLonToMercator(position);
    // Latitudes are in radians, so 20 nautical miles are about 0.0058 of latitude. Moving north
    // leaves the longitude as it is.
    const tLatLon north{position.latitude + kFindRadiusMiles / kNauticalMilesPerRadian, position.longitude};
    // Mercator distances stretch with latitude, so the radius is measured at the boat's own: at 60
    // degrees it comes out about twice that at the equator. The subtraction is done in 64 bits
    // because two 32-bit coordinates can differ by more than 32 bits hold.
    const int64_t radius = std::llabs(int64_t{LatLonToMercator(north).y} - centre.y);
    Orvane::NavGeoPoint place;
    ToOrvanePosition(centre, place);
    OrvaneDraw->QueryArea(place.X, place.Y, int32_t(std::min<int64_t>(radius, INT32_MAX)), list);
  }
  std::vector<const Orvane::NavFeatureInfo*> kept;
  for (const auto& info : list) {
    const int32_t category = info->GetCategory();
    if ((tides && category == Orvane::kNavTideCategory) ||
        (currents && category == Orvane::kNavCurrentCategory))
      kept.push_back(info.get());
  }
  // Nothing is sorted here; the first stations in the library's order stay. With 12 kept and a
  // maximum of 5 the last 7 go, and a maximum of 500 is held to 400. The maximum is at least 1 by
  // now, so the conversion to size_t cannot wrap.
  kept.resize(std::min(kept.size(), size_t(std::min<int32_t>(maximum, kAreaQueryLimit))));
  int16_t count = 0;
  if (!kept.empty() && stations.Create(int32_t(kept.size()))) {
    for (const Orvane::NavFeatureInfo* info : kept) {
      // The slot follows the stations finished so far, not the position in the list. One whose
      // details fail leaves no gap, as the next takes its slot. The array can then be longer than
      // the returned count, which is the one to go by.
      tNearestListItem& item = stations[count];
      tString text;
      tRef<tDBMapFeature> feature;
      const bool tide = info->GetCategory() == Orvane::kNavTideCategory;
      if (tide) {
        std::unique_ptr<Orvane::NavTideInfo> details = DetailsAs<Orvane::NavTideInfo>(*info);
        if (!details) continue;
        feature = tRef<tDBMapFeature>(MakeTideFeature(*info, std::move(details), text).Get());
      } else {
        std::unique_ptr<Orvane::NavCurrentInfo> details = DetailsAs<Orvane::NavCurrentInfo>(*info);
        if (!details) continue;
        feature = tRef<tDBMapFeature>(MakeCurrentFeature(*info, std::move(details), text).Get());
      }
      item.Name = OrvaneLibraryText(info->GetName());
      item.Position = MercatorToLatLon(MercatorOf(*info));
      item.Kind = 2;
      item.Category = tide ? kTideStationSymbol : kCurrentStationSymbol;
      Attach(item.Feature, feature);
      ++count;
    }
  }
  // Released only after the loop, so the details are also made and asked while the claim is held.
  RequestOrvaneState(kOrvaneFree, 1, 1);
  return count;
}
