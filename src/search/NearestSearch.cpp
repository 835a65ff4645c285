/*
 * Answers nearest-place requests by posting lists, sorted by distance, to the requester's mailbox.
 * The general and the filtered search gather their finds in one shared State, where table entries,
 * points of interest and chart features are ranked by the same insertion; once the list is full
 * its farthest distance narrows what is still looked at. StartSearch must run before anything is
 * offered, and ReleaseSearch ends each such search. The waypoint search ranks in a list of its own
 * but borrows the centre and pruning rectangle of State, so these searches must not overlap. The
 * tide and current search leaves the ranking to the database.
 */
#include "search/NearestSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fcntl.h>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "database/PoiFiles.h"
#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/HostFile.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/CancelState.h"
#include "search/DataSearchMessages.h"
#include "search/NearestTables.h"
#include "search/Ov2Points.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kNearestReplyWait = 1000;
constexpr uint32_t kFirstPartialDelay = 250;
constexpr uint32_t kPartialInterval = 500;
constexpr int32_t kNearestSamePlace = 2;
constexpr int32_t kMercatorHalfTurn = 19970325;
constexpr int64_t kMercatorTurn = 39940650;
// The square the points of interest are taken from: 3000 m each way.
constexpr double kPoiSquareMiles = 1.6198704103671706;
constexpr double kWideRingMiles = 868;
constexpr double kOneRingMiles = 1;
// Kind codes of a list item.
constexpr int32_t kLibraryFeatureCode = 7, kPointOfInterestCode = 0;
constexpr int32_t kListedWaypointKind = 0, kStorageRead = 0;
constexpr int32_t kDefaultLanguage = 34;

tNearestSearchState State;
// A request posted before the last cancel never runs to its end, even when
// a later request cleared the cancelled flag meanwhile.
bool Stale = false;

// Gives the shorter way round the globe, so places on both sides of the 180th meridian compare as
// near. For x = 19970000 and centre = -19970000 the plain difference 39940000 is over half a turn
// and becomes -650.
int32_t RelativeEasting(int32_t x, int32_t centre) {
  int64_t d = int64_t{x} - centre;
  if (d > kMercatorHalfTurn) d -= kMercatorTurn;
  if (d < -kMercatorHalfTurn) d += kMercatorTurn;
  return int32_t(d);
}

double DistanceTo(const tLatLon& to) {
  return GreatCircleDistanceNm(State.CentreLatLon.latitude, State.CentreLatLon.longitude, to.latitude,
                               to.longitude);
}

// Initial great-circle bearing in radians, clockwise from north, in 0 up to but not including a
// full turn. From the equator, a point due west gives -π/2 from atan2, which becomes 3π/2.
float BearingTo(const tLatLon& to) {
  const tLatLon& from = State.CentreLatLon;
  const double dl = to.longitude - from.longitude;
  double b = std::atan2(std::sin(dl) * std::cos(to.latitude),
                        std::cos(from.latitude) * std::sin(to.latitude) -
                            std::sin(from.latitude) * std::cos(to.latitude) * std::cos(dl));
  if (b < 0) b += kTwoPi;
  // Adding a full turn to a tiny negative angle can round to exactly a full turn, which must read
  // as north.
  if (b >= kTwoPi) b = 0;
  return float(b);
}

// A list with a maximum of 0 is never full. That keeps the callers from reading Items.back() on an
// empty vector.
bool Full() { return State.Maximum > 0 && State.Count >= State.Maximum; }

// A cheap test that spares the distance calculation. State.Pruning is set when a list fills and is
// not reset by StartSearch, so callers must first know that their list is full.
bool OutsidePruning(const tMercatorPoint& p) {
  const tPruningRect& r = State.Pruning;
  const int32_t e = RelativeEasting(p.x, State.Centre.x);
  return p.y < r.NorthMin || p.y > r.NorthMax || e < r.EastMin || e > r.EastMax;
}

// First index whose distance is >= d (ties before) or > d (ties after).
int32_t InsertionIndex(float d, bool afterTies) {
  // With distances 1, 2, 2, 3 and d = 2 the index is 1 before the ties and 3 after them. Beyond
  // the last item it is Count, which may equal Maximum, so callers compare it with Maximum before
  // inserting.
  int32_t j = 0;
  while (j < State.Count &&
         (afterTies ? State.Items[size_t(j)].Distance <= d : State.Items[size_t(j)].Distance < d))
    ++j;
  return j;
}

// Needs j below Maximum. Items, Positions and Entries shift together to stay parallel, from the
// end down so that nothing is overwritten before it is moved. With a maximum of 3 and distances 1,
// 4, 6, inserting 2 at index 1 leaves 1, 2, 4.
void InsertAt(int32_t j, const tNearestListItem& item, const tMercatorPoint& position,
              const tSearchEntryRef& entry) {
  if (State.Count < State.Maximum) ++State.Count;
  for (int32_t k = State.Count - 1; k > j; --k) {
    State.Items[size_t(k)] = State.Items[size_t(k - 1)];
    State.Positions[size_t(k)] = State.Positions[size_t(k - 1)];
    if (State.HasEntries) State.Entries[size_t(k)] = State.Entries[size_t(k - 1)];
  }
  State.Items[size_t(j)] = item;
  State.Positions[size_t(j)] = position;
  if (State.HasEntries) State.Entries[size_t(j)] = entry;
  // Items is sized to Maximum from the start, so back() is the farthest find only once the list is
  // full.
  if (Full()) State.Pruning = PruningRectAround(State.CentreLatLon.latitude, State.Items.back().Distance);
}

// Two places are taken as one when they differ by at most 2 on each axis: 100 and 102 are close,
// 100 and 103 are not. The 64-bit difference cannot overflow for far-apart coordinates.
bool Close(const tMercatorPoint& a, const tMercatorPoint& b) {
  return std::abs(int64_t{a.y} - b.y) <= kNearestSamePlace &&
         std::abs(int64_t{a.x} - b.x) <= kNearestSamePlace;
}

// A null reply, left by a failed allocation, is logged and dropped, so the callers need no check
// of their own and the requester gets no answer.
template <class tReply>
void Post(tMailAddress to, tRef<tReply> reply) {
  if (!reply) {
    DebugPrint("DataSearch: no memory for a reply; dropped");
    return;
  }
  MailboxTable.Send(to, tMessageRef(std::move(reply)), kNearestReplyWait);
}

// Table entries join the list with just a distance and a position; their names are read when a
// list is sent or a duplicate is suspected. A non-empty name marks an item as done, so a nameless
// feature is looked up again each time. An entry with a negative library has no table record to
// read.
void ResolveEntry(int32_t i) {
  tNearestListItem& item = State.Items[size_t(i)];
  if (!item.Name.IsEmpty() || !State.HasEntries || State.Entries[size_t(i)].Library < 0) return;
  item.Feature = MakeSearchEntryFeatureID(State.Entries[size_t(i)]);
  tMapFeatureInfo info;
  GetDatabase().GetFeatureInfo(item.Feature, info);
  item.Value = info.Id;
  item.Kind = info.Category;
  item.Category = info.Symbol;
  item.Name = info.Name;
  BlankLineBreaks(item.Name);
  item.Bearing = BearingTo(MercatorToLatLon(info.Position));
}

// If the items cannot be allocated, the list goes out with count 0 but keeps its final flag, so
// the requester still learns that the search has ended. Sending restarts the interval to the next
// partial list.
void SendNearestList(bool final) {
  for (int32_t i = 0; i < State.Count; ++i) ResolveEntry(i);
  tRef<tMsgDRNearestList> reply = tRef<tMsgDRNearestList>::New(int16_t(State.Key));
  if (reply) {
    reply->final = final ? 1 : 0;
    reply->count = State.Count;
    if (State.Count > 0 && !AllocateNearestListItems(reply->entries, State.Count)) {
      reply->count = 0;
      DebugPrint("DataSearch: no memory for a nearest list; sent empty");
    }
    for (int32_t i = 0; i < reply->count; ++i) *NearestListItemAt(reply->entries, i) = State.Items[size_t(i)];
  }
  Post(State.Reply, std::move(reply));
  State.ProgressTime = GetMilliseconds();
}

// Called after an insertion, so a search that finds nothing new sends no partial list.
void SendPartialWhenDue() {
  if (GetMilliseconds() - State.ProgressTime >= kPartialInterval) SendNearestList(false);
}

// The distance beyond which a find can no longer enter the list. With a maximum of 10 it stays at
// the whole earth for nine finds; when the tenth is in and the farthest lies at 4.2 miles, it
// drops to 4.2.
double DistanceLimit() {
  if (State.Maximum <= 0) return 0;  // nothing can enter: the rings stop at once
  return Full() ? double(State.Items.back().Distance) : kWholeEarthMiles;
}

// What a list item says of a feature: source word, kind code and icon.
struct tListCodes {
  int32_t Value = 0, Kind = 0, Category = 0;
};

tListCodes CodesOf(const tDBMapFeature& feature) {
  const auto kind = eMapFeatureKind(feature.Kind);
  if (kind == eMapFeatureKind::kTide || kind == eMapFeatureKind::kCurrent)
    return {feature.RecordValue, kStationCategory, feature.Symbol};
  return {feature.RecordValue, kLibraryFeatureCode, feature.Symbol};
}

// The casts rely on Kind agreeing with the feature's real class. Other kinds give false and leave
// position untouched.
bool PositionOf(const tDBMapFeature& feature, tMercatorPoint& position) {
  switch (eMapFeatureKind(feature.Kind)) {
    case eMapFeatureKind::kPoint:
    case eMapFeatureKind::kExit:
      position = static_cast<const tDBPointFeature&>(feature).Position;
      return true;
    case eMapFeatureKind::kTide:
      position = static_cast<const tDBTideFeature&>(feature).Station.Position;
      return true;
    case eMapFeatureKind::kCurrent:
      position = static_cast<const tDBCurrentFeature&>(feature).Station.Position;
      return true;
    default: return false;
  }
}

// Ranks one feature that already has its data: position, name filter, place in the order,
// duplicate check, insertion. Each exit returns the current distance limit, so the chart walk can
// shrink its reach after every offer, whether or not the feature was taken.
double OfferNearestFeature(const tDBMapFeature& feature, const tResourceID& id, const tListCodes& codes) {
  tMercatorPoint position;
  if (!PositionOf(feature, position)) return DistanceLimit();
  tString name = feature.Name;
  BlankLineBreaks(name);
  if (State.Filter) {
    tString upper = name;
    upper.ToUpper();
    // FilterText is already in upper case, so the name is compared through an upper-case copy. The
    // match may lie anywhere: BAY accepts Long Bay Marina. A name shorter than the filter cannot
    // match.
    if (name.Length() < State.FilterText.Length() || upper.FindString(State.FilterText, 0) < 0)
      return DistanceLimit();
  }
  const tLatLon at = MercatorToLatLon(position);
  const float d = float(DistanceTo(at));
  const int32_t j = InsertionIndex(d, false);
  // Ties go in front of older items, so in a full list a find as far away as the last item still
  // enters and pushes that one out.
  if (j >= State.Maximum) return DistanceLimit();
  // Finds at the same place have nearly the same distance and so lie next to each other. Both
  // loops look outward from the insertion index while the neighbours are close, and drop the
  // feature if one has its name.
  for (int32_t k = j; k < State.Count && Close(State.Positions[size_t(k)], position); ++k)
    if (State.Items[size_t(k)].Name.Equals(name)) return DistanceLimit();
  for (int32_t k = j - 1; k >= 0 && Close(State.Positions[size_t(k)], position); --k)
    if (State.Items[size_t(k)].Name.Equals(name)) return DistanceLimit();
  tNearestListItem item;
  item.Name = name;
  item.Feature = id;
  item.Value = codes.Value;
  item.Kind = codes.Kind;
  item.Category = codes.Category;
  item.Distance = d;
  item.Position = at;
  item.Bearing = BearingTo(at);
  tSearchEntryRef entry;
  entry.Format = State.ListFormat;
  entry.Offset = State.ListOffset;
  InsertAt(j, item, position, entry);
  SendPartialWhenDue();
  return DistanceLimit();
}

// A feature of the chart walk: it gets an id of its own.
double OfferWalkedFeature(const tRef<tDBMapFeature>& feature) {
  if (!feature) return DistanceLimit();
  tResourceID id;
  AttachMapFeature(id, feature);
  return OfferNearestFeature(*feature, id, CodesOf(*feature));
}

// The name of a ranked entry, resolved from its table entry when needed.
tString RankedName(int32_t k) {
  ResolveEntry(k);
  return State.Items[size_t(k)].Name;
}

// A close neighbour of insertion index j with the entry's own name.
bool SameNamedNeighbour(int32_t j, const tSearchEntryRef& entry, const tMercatorPoint& position) {
  const bool after = j < State.Count && Close(State.Positions[size_t(j)], position);
  const bool before = j > 0 && Close(State.Positions[size_t(j - 1)], position);
  // The position test comes first because comparing names costs a database lookup for the new
  // entry and perhaps one for the neighbour.
  if (!after && !before) return false;
  tMapFeatureInfo info;
  GetDatabase().GetFeatureInfo(MakeSearchEntryFeatureID(entry), info);
  tString name = info.Name;
  BlankLineBreaks(name);
  return (after && RankedName(j).Equals(name)) || (before && RankedName(j - 1).Equals(name));
}

// A search-table entry placed by the table walk or the alias pass.
void AddSearchEntryToNearestList(const tNearestTables::tStep& step) {
  // The place reached in the tables is noted before any early return, so State follows every entry
  // offered, listed or not.
  State.Library = step.Entry.Library;
  State.ListFormat = step.Entry.Format;
  State.ListOffset = step.Entry.Offset;
  State.EntryStart = step.Start;
  State.Step = step.Offset;
  if (Full() && OutsidePruning(step.Position)) return;
  const tLatLon at = MercatorToLatLon(step.Position);
  const float d = float(DistanceTo(at));
  const int32_t j = InsertionIndex(d, false);
  if (j >= State.Maximum) return;
  if (SameNamedNeighbour(j, step.Entry, step.Position)) return;
  // Name, feature id, codes and bearing stay unset until ResolveEntry fills them, so entries
  // pushed out before the next list is sent may need no lookup.
  tNearestListItem item;
  item.Distance = d;
  item.Position = at;
  InsertAt(j, item, step.Position, step.Entry);
  SendPartialWhenDue();
}

// The default language is passed on as 0: 34 becomes 0, while 5 stays 5.
int32_t TaskLanguage() {
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kDefaultLanguage ? 0 : language;
}

// Resets the shared state for a new request. The cancel mark is begun first, and a request that
// comes too late is remembered in Stale, so Cancelled() stays true for its whole run.
void StartSearch(uint32_t sequence, uint16_t key, tMailAddress reply, int32_t listIndex,
                 const tLatLon& position, int16_t maximum, bool entries) {
  Stale = !NearestSearchCancelMark.Begin(sequence);
  State.Key = key;
  State.Reply = reply;
  // Dates the last list 250 ms back, so the first partial list is due after 250 ms and later ones
  // 500 ms after the list before.
  State.ProgressTime = GetMilliseconds() - (kPartialInterval - kFirstPartialDelay);
  State.Count = 0;
  // A negative maximum becomes 0, which makes an empty list. The vectors get their full size here,
  // so every index below Maximum exists before anything is inserted.
  State.Maximum = std::max<int16_t>(maximum, 0);
  State.Items.assign(size_t(State.Maximum), {});
  State.Positions.assign(size_t(State.Maximum), {});
  State.HasEntries = entries;
  State.Entries.assign(entries ? size_t(State.Maximum) : 0, {});
  State.Centre = LatLonToMercator(position);
  State.CentreLatLon = position;
  State.ListIndex = listIndex;
  State.ListFormat = State.ListOffset = 0;
  State.Language = TaskLanguage();
  State.Filter = false;
}

// Count has to fall to 0 together with the vectors, since the loops over the list and Full() go by
// Count and would otherwise index empty storage.
void ReleaseSearch() {
  State.Items.clear();
  State.Positions.clear();
  State.Entries.clear();
  State.Count = 0;
}

bool Cancelled() { return Stale || NearestSearchCancelMark.IsCancelled(); }

// The walk gets the cancel counter and its value at this moment, so a later change of the counter
// shows that a cancel came in. The job is null when there is no memory, which the callers test.
tRef<tMapDrawJob> WalkJob() {
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  if (!job) return job;
  job->Language = State.Language;
  job->Search.CancelMark = &NearestSearchCancelMark.Count;
  job->Search.CancelSeen = NearestSearchCancelMark.Count.load(std::memory_order_relaxed);
  return job;
}

// A point of interest as a map feature of kind code 0; false without
// memory for it.
bool OfferPointOfInterest(const tString& name, const tMercatorPoint& position, int32_t symbol,
                          const tString& file) {
  tRef<tDBPointFeature> point = tRef<tDBPointFeature>::New();
  if (!point) return false;
  point->Name = name;
  point->Position = position;
  point->Symbol = symbol;
  point->SourceText1 = file;
  // The id is left empty, as no feature is attached for a point of interest. The true below means
  // that more points may be offered, not that this one was listed.
  OfferNearestFeature(*point, tResourceID(), {0, kPointOfInterestCode, symbol});
  return true;
}

// The points of interest of the overlay files (text files first, then the
// OV2 files through their block index) near the centre, or those whose
// names match the prefix; the first kMostPointsOfInterest looked at.
void OfferPointsOfInterest(const tString& prefix, bool nameFlag, bool exact) {
  tDatabase& database = GetDatabase();
  tLatLon east = State.CentreLatLon;
  MovePosition(east, kPoiSquareMiles, kHalfPi);
  // Half the side of the square in Mercator units. 3000 m is 3000 / 1852 = 1.61987 nautical miles;
  // moving the centre that far east and measuring the shift takes in the stretch of the projection
  // at this latitude.
  const int64_t e = std::abs(int64_t{RelativeEasting(LatLonToMercator(east).x, State.Centre.x)});
  const int32_t count = std::min(database.PoiTexts.Count, kMostPointsOfInterest);
  for (int32_t i = 0; i < count; ++i) {
    const tPoiTextRecord& poi = *database.PoiTexts.At(i);
    if (nameFlag) {
      if (!CompareNamePrefix(poi.Name, prefix, exact, false)) continue;
    } else if (std::abs(int64_t{poi.Position.y} - State.Centre.y) > e ||
               std::abs(int64_t{RelativeEasting(poi.Position.x, State.Centre.x)}) > e) {
      continue;
    }
    if (!OfferPointOfInterest(poi.Name, poi.Position, poi.Symbol, poi.File ? *poi.File : tString())) return;
  }
  // Text records use up the shared limit first, matched or not: after 30 of them the OV2 files may
  // look at the limit less 30.
  int32_t budget = kMostPointsOfInterest - count;
  // The north bounds are computed in 64 bits and cut to the 32-bit range, so a centre near the end
  // of the range cannot wrap round.
  tOv2Square square{State.Centre.x, int32_t(std::max<int64_t>(State.Centre.y - e, INT32_MIN)),
                    int32_t(std::min<int64_t>(State.Centre.y + e, INT32_MAX)), int32_t(-e), int32_t(e)};
  for (int32_t f = 0; f < database.Ov2Files.Count && budget > 0; ++f) {
    const tOv2FileRecord& file = *database.Ov2Files.At(f);
    // A file without a block index, or one that cannot be opened, is passed over and the next one
    // is tried.
    if (!file.Root) continue;
    const int32_t handle = PosixOpen(file.Path.ToUtf8().Get(), O_RDONLY);
    if (handle < 0) continue;
    tFileRead stream;
    stream.OpenHandle(handle);  // the stream closes it
    bool stop = false;
    budget -=
        ReadOv2Points(stream, *file.Root, nameFlag ? nullptr : &square, budget, [&](const tOv2Point& poi) {
          if (nameFlag ? !CompareNamePrefix(poi.Name, prefix, exact, false)
                       : (poi.Position.y < square.NorthMin || poi.Position.y > square.NorthMax ||
                          std::abs(int64_t{RelativeEasting(poi.Position.x, State.Centre.x)}) > e))
            return true;
          stop = !OfferPointOfInterest(poi.Name, poi.Position, SpeedCameraSymbol(poi.Name), file.Path);
          return !stop;
        });
    stream.Close();
    // The flag is set when memory for a point ran out. The stream is closed first, then the
    // remaining files are given up.
    if (stop) return;
  }
}

}  // namespace

tNearestSearchState& NearestSearchState() { return State; }

// Bounds a circle for the quick test in OutsidePruning, with eastings relative to the centre. At
// the centre's own latitude the circle's half width dl follows from cos r = sin² + cos² · cos dl.
// It is widened by a quarter because a circle reaches farthest east at a latitude nearer the pole.
// At 60 degrees north, 60 miles make r about 1 degree and dl about 2, widened to 2.5.
tPruningRect PruningRectAround(double latitude, double radiusMiles) {
  const double r = radiusMiles / kNauticalMilesPerRadian;
  const double s = std::sin(latitude), c = std::cos(latitude);
  double q = (std::cos(r) - s * s) / (c * c);
  tPruningRect rect;
  const tMercatorPoint low = LatLonToMercator({latitude - r, 0});
  const tMercatorPoint high = LatLonToMercator({latitude + r, 0});
  rect.NorthMin = low.y;
  rect.NorthMax = high.y;
  // At a pole cos² is 0 and q is not a number: every longitude is near.
  if (!std::isfinite(q)) {
    rect.EastMin = INT32_MIN;
    rect.EastMax = INT32_MAX;
    return rect;
  }
  // A circle that reaches over the pole can give q below -1, and rounding can lift it above 1;
  // acos is defined just between the two.
  q = std::clamp(q, -1.0, 1.0);
  const double dl = 1.25 * std::acos(q);
  rect.EastMin = LatLonToMercator({latitude - r, -dl}).x;
  rect.EastMax = LatLonToMercator({latitude + r, dl}).x;
  return rect;
}

// Reads all waypoints, keeps the nearest in a sorted list and answers with one reply, without
// partial lists or a cancel test. Centre and CentreLatLon are set because the distance, bearing
// and pruning helpers read them from State. A maximum of 0 or less gives an empty list.
void NearestWaypointSearch(const tMsgDRNearestWaypointSearch& request) {
  tRef<tMsgDRNearestWaypointList> reply = tRef<tMsgDRNearestWaypointList>::New(request.key);
  if (!reply) return Post(request.replyAddress, std::move(reply));
  const int16_t maximum = std::max<int16_t>(request.maximumCount, 0);
  struct tRanked {
    int16_t Slot;
    float Distance;
    tMercatorPoint Position;
  };
  std::vector<tRanked> ranked;
  State.Centre = LatLonToMercator(request.position);
  State.CentreLatLon = request.position;
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetWaypointCount(count);
  for (int32_t i = 0; i < count && maximum > 0; ++i) {
    int16_t slot = -1;
    tWaypointRecord record;
    // Slots or records that cannot be read are passed over, as are waypoints of another kind, so
    // the reply may hold fewer than the maximum.
    if (storage.GetWaypointSlot(i, slot) != kStorageRead ||
        storage.GetWaypoint(slot, record) != kStorageRead || record.Kind != kListedWaypointKind)
      continue;
    const bool full = int32_t(ranked.size()) >= maximum;
    if (full && OutsidePruning(record.Position)) continue;
    const float d = float(DistanceTo(MercatorToLatLon(record.Position)));
    // Waypoints of equal distance keep the order of the list.
    const auto at = std::upper_bound(ranked.begin(), ranked.end(), d,
                                     [](float value, const tRanked& r) { return value < r.Distance; });
    // Ties go after older waypoints here, so in a full list one as far away as the last is
    // dropped.
    if (at - ranked.begin() >= maximum) continue;
    ranked.insert(at, {slot, d, record.Position});
    if (int32_t(ranked.size()) > maximum) ranked.pop_back();
    // Each insertion into a full list may bring the last distance nearer, so the rectangle is made
    // anew for the waypoints still to come.
    if (int32_t(ranked.size()) >= maximum)
      State.Pruning = PruningRectAround(request.position.latitude, ranked.back().Distance);
  }
  reply->entries.Count = int16_t(ranked.size());
  if (!ranked.empty() && !AllocateResults(reply->entries.Items, int32_t(ranked.size())))
    reply->entries.Count = 0;
  for (int32_t i = 0; i < reply->entries.Count; ++i) {
    tNearestWaypointItem& item = *reply->entries.At(i);
    const tRanked& r = ranked[size_t(i)];
    // The record is read a second time for its name and symbol, so the ranking has to carry no
    // more than slot, distance and position.
    tWaypointRecord record;
    storage.GetWaypoint(r.Slot, record);
    item.Name = record.Name;
    item.Icon = record.Symbol;
    item.Slot = r.Slot;
    item.Distance = r.Distance;
    item.Position = MercatorToLatLon(r.Position);
    item.Bearing = BearingTo(item.Position);
  }
  Post(request.replyAddress, std::move(reply));
}

// Gathers in stages: the table bounds and aliased names, points of interest, the chart walk, then
// the table entries step by step. Each may improve the same list. A cancel seen between stages
// releases the search without a final reply.
void NearestSearch(const tMsgDRNearestSearch& request) {
  StartSearch(request.sequenceNumber, uint16_t(request.key), request.replyAddress, request.listIndex,
              request.position, request.maximumCount, true);
  // Held until the return, because the final SendNearestList still resolves table entries that
  // name a library by its index.
  const tLibraryReadView libraries;
  const bool nameFlag = request.nameFlag != 0;
  const tNameRange keys = NameRangeOf(request.name);
  tNearestTables tables(request.listIndex, request.category, request.subcategory,
                        request.subcategoryFlag != 0);
  const std::vector<tString> aliased = AliasedNames(request.category, request.subcategory, nameFlag, keys);
  const int32_t longest =
      tables.Bound(libraries, nameFlag ? &keys : nullptr, aliased, AddSearchEntryToNearestList);
  if (Cancelled()) return ReleaseSearch();
  if (CompareSearchTexts(request.category, tString("Search All"), false) == 0)
    OfferPointsOfInterest(keys.Prefix, nameFlag, keys.Exact);
  // The cap follows the longest table. A length of 800 gives the wide 868 miles without a name and
  // 1 mile with one; above 1000 it is wide either way, and at 700 or less it is 1 mile.
  const double cap = (longest > 1000 || (longest > 700 && !nameFlag)) ? kWideRingMiles : kOneRingMiles;
  if (tRef<tMapDrawJob> job = WalkJob())
    job->FindNearestFeatures(request.position, State.Centre, request.category, request.subcategory,
                             keys.Prefix, nameFlag, keys.Exact, OfferWalkedFeature, cap);
  if (Cancelled()) return ReleaseSearch();
  // The table walk is skipped when the earlier stages filled the list. Once begun it goes on even
  // if the list fills, since a later entry may be nearer, and ends when a step finds nothing.
  if (!Full()) {
    for (int32_t r = 0; r < longest; ++r) {
      if (Cancelled()) return ReleaseSearch();
      const bool any = tables.Step(r, nameFlag && keys.Exact, keys.Prefix, AddSearchEntryToNearestList);
      if (!any) break;
    }
  }
  SendNearestList(true);
  ReleaseSearch();
}

// Lists chart features whose names contain the filter text, within the radius the request gives.
// No table entries are kept, so names come straight from the features. The filter is switched on
// just around the walk.
void AlphaNearestSearch(const tMsgDRAlphaNearestSearch& request) {
  StartSearch(request.sequenceNumber, uint16_t(request.key), request.replyAddress, request.listIndex,
              request.position, request.maximumCount, false);
  const tLibraryReadView libraries;
  if (!Cancelled()) {
    if (tRef<tMapDrawJob> job = WalkJob()) {
      State.Filter = true;
      State.FilterText = request.filter;
      State.FilterText.ToUpper();
      job->FindNearestFeatures(request.position, State.Centre, request.category, request.subcategory,
                               tString(), false, false, OfferWalkedFeature, double(request.radiusCap));
      State.Filter = false;
    }
    // Without memory for the job no feature was offered, and an empty final list still goes out.
    if (!Cancelled()) SendNearestList(true);
  }
  ReleaseSearch();
}

// The database does the whole search, so State is not touched and a cancel mark of its own is
// used. The mark is begun before the lookup, so a cancel that arrives meanwhile is seen afterwards
// and the result is dropped without a reply.
void NearestOrvaneTidesCurrentsSearch(const tMsgDRNearestOrvaneTidesCurrentsSearch& request) {
  const bool stale = !TidesCurrentsSearchCancelMark.Begin(request.sequenceNumber);
  tRef<tNearestListItem> stations;
  const int16_t count = GetDatabase().FindNearestOrvaneStations(
      request.tides != 0, request.currents != 0, request.position, request.maximumCount, stations);
  if (stale || TidesCurrentsSearchCancelMark.IsCancelled()) return;
  tRef<tMsgDRNearestList> reply = tRef<tMsgDRNearestList>::New(request.key);
  if (reply) {
    reply->final = 1;
    reply->count = count;
    reply->entries = stations;
  }
  Post(request.replyAddress, std::move(reply));
}
