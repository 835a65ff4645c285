// Single exits (information, nearest highway, the exit behind a map
// feature), the exit lists of one highway, and the exit requests.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/FeatureNames.h"
#include "search/HighwayExits.h"

namespace {

constexpr int32_t kExitReplyWait = 1000;
constexpr int32_t kNearestRoadRadius = 240000;
constexpr int32_t kExitInformationKind = 7;
constexpr int32_t kUnsetLanguage = 34;
constexpr uint16_t kExitFeatureFlag = 0x4;
constexpr int32_t kExitAddressFlag = 0x20;
// Exits taken on each side of the one in question, so a direction rests on at most 11 exits and
// the 10 steps between them.
constexpr int32_t kDirectionSpan = 5;

// The phrase table the unit shows its texts from (English before the user
// chose a language).
int32_t ShownLanguage() {
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kUnsetLanguage ? 0 : language;
}

// The reference is moved into the message, so the caller's reply must not be used after this call.
// Each request function below therefore sends as its last step.
template <class tReply>
void SendExitReply(tMailAddress to, tRef<tReply>& reply) {
  MailboxTable.Send(to, tMessageRef(std::move(reply)), kExitReplyWait);
}

// The style shown first (smallest scale limit); null when none lies below
// the starting limit.
const tPointStyleHeader* FirstShownStyle(const tPointAttributes& point) {
  // The strict comparison keeps the earlier of two styles with equal limits, and a style at or
  // above float(INT_MAX) is never chosen. Callers have to handle null.
  const tPointStyleHeader* chosen = nullptr;
  float best = float(INT_MAX);
  for (int32_t i = 0; i < point.Styles.Count; ++i)
    if (point.Styles.Elements[i].FirstScale < best) {
      best = point.Styles.Elements[i].FirstScale;
      chosen = &point.Styles.Elements[i];
    }
  return chosen;
}

// Answers false and leaves position untouched when the point has no positions. MapPositions gets a
// bare pointer without a size, so the buffer has room for all Count positions although just the
// first is used.
bool FirstPosition(const tPointAttributes& point, tMercatorPoint& position) {
  if (point.Points.Count < 1) return false;
  std::vector<tMercatorPoint> points(size_t(point.Points.Count));
  point.Points.MapPositions(points.data());
  position = points[0];
  return true;
}

// One exit of a highway as the exit lists carry it.
struct tExitEntry {
  int32_t Library = 0;
  int32_t Highway = 0;
  int32_t Exit = 0;
  tString Number;
  tString Text;
  tString MileMarker;
  uint32_t Order = kUndefinedExitOrder;  // an exit without a definition sorts last
};

// The three indexes are filled in before the read, so an exit that cannot be read still keeps its
// place in a list, with empty texts and the order value that sorts last.
tExitEntry ReadExitEntry(tExitIndex& index, const tExitHighway& highway, int32_t h, int32_t e) {
  tExitEntry entry{index.LibraryIndex(), h, e};
  tExitIndexEntry reference;
  tPointAttributes attributes;
  if (!index.ExitAttributes(highway, e, reference, attributes)) return entry;
  entry.Number = attributes.DetailText1;
  entry.Text = attributes.DetailText2;
  entry.MileMarker = tString(attributes.DetailValue1, false);
  entry.Order = uint32_t(attributes.DetailValue2);
  return entry;
}

void CopyEntry(const tExitEntry& entry, tThreeTextItem& item) {
  item.Values[0] = entry.Library;
  item.Values[1] = entry.Highway;
  item.Values[2] = entry.Exit;
  item.Text1 = entry.Number;
  item.Text2 = entry.Text;
  item.Text3 = entry.MileMarker;
}

// The old contents go first, so no entries means an empty list and true. When the allocation fails
// the answer is false and Count keeps its reset value. Count is set last, once each slot it covers
// has been filled.
bool StoreEntries(const std::vector<tExitEntry>& entries, tResultList<tThreeTextItem, int32_t>& list) {
  list = {};
  if (entries.empty()) return true;
  if (!AllocateResults(list.Items, int32_t(entries.size()))) return false;
  for (size_t i = 0; i < entries.size(); ++i) CopyEntry(entries[i], *list.Items.At(int32_t(i)));
  list.Count = int32_t(entries.size());
  return true;
}

// The open exit index of every eligible library that holds the highway.
struct tHighwayHolder {
  std::unique_ptr<tExitIndex> Index;
  int32_t Highway = 0;
  tExitHighway Record;
};

std::vector<tHighwayHolder> LibrariesHolding(const tLibraryReadView& libraries, const tTextPairKey& key) {
  std::vector<tHighwayHolder> holders;
  libraries.ForEach(ExitLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    auto index = std::make_unique<tExitIndex>(library, i);
    if (index->Highways() == 0) return;
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(key, index->Highways(), false, index.get(), &tExitIndex::FetchNamePair,
                             RoadNameAccents(), lo, before, hi, after);
    // Both neighbours name the same entry when the key itself was found. Two different indexes
    // mean the key would fall between two highways, so this library does not hold it and is passed
    // over.
    if (lo < 0 || lo != hi) return;
    tHighwayHolder holder;
    holder.Highway = lo;
    // The record has to be read before the move below, which leaves index null. An index that is
    // not kept is closed by its unique_ptr when the lambda returns.
    if (!index->Highway(lo, holder.Record)) return;
    holder.Index = std::move(index);
    holders.push_back(std::move(holder));
  });
  return holders;
}

// Merges per-library runs of exit entries by order value (unsigned): each
// pass takes the best value among the runs' next entries from the first
// run that shows it; every run showing that value moves on, so an exit
// present in several libraries is listed once.
std::vector<tExitEntry> MergeExitRuns(const std::vector<std::vector<tExitEntry>>& runs, size_t room,
                                      bool largest) {
  // next[r] is the position in run r of its first entry not yet merged. With runs 1, 3 and 1, 2
  // and largest false, the first pass takes 1 and moves both runs on, the second takes 2, the
  // third 3, and the fourth finds nothing and ends the loop. Runs must already be sorted in the
  // direction asked for: ascending, or descending when largest is set.
  std::vector<size_t> next(runs.size(), 0);
  std::vector<tExitEntry> out;
  while (out.size() < room) {
    const tExitEntry* best = nullptr;
    std::vector<size_t> marked;
    for (size_t r = 0; r < runs.size(); ++r) {
      if (next[r] >= runs[r].size()) continue;
      const tExitEntry& entry = runs[r][next[r]];
      if (best && entry.Order == best->Order) {
        marked.push_back(r);
      } else if (!best || (largest ? entry.Order > best->Order : entry.Order < best->Order)) {
        best = &entry;
        // A better value drops the runs marked for the previous best, as those must not move on in
        // this pass.
        marked.assign(1, r);
      }
    }
    if (!best) break;
    out.push_back(*best);
    for (size_t r : marked) ++next[r];
  }
  return out;
}

// Measured from the positive y axis towards positive x, in radians from 0 up to a full turn: dx 1,
// dy 0 gives a quarter turn, and dx -1, dy 0 gives -kHalfPi from atan2 and three quarters of a
// turn after the correction. Two equal points give 0.
double Bearing(double dx, double dy) {
  if (dx == 0 && dy == 0) return 0;
  double angle = std::atan2(dx, dy);
  if (angle < 0) angle += kTwoPi;
  return angle;
}

// |a - b| as the heading rule measures it.
double AngleApart(double a, double b) {
  // One correction by a full turn is enough as long as both angles lie between 0 and kTwoPi. For
  // 0.1 and 6.2 the difference is -6.1, below -kPi, so it becomes about 0.18, the short way round.
  double d = a - b;
  if (d > kPi) d -= kTwoPi;
  if (d < -kPi) d += kTwoPi;
  return std::fabs(d);
}

// The mean step between the defined exits around j; false when fewer than
// two of them have positions (no direction to speak of).
bool HighwayDirection(tExitIndex& index, const tExitHighway& highway, int32_t j, double& bearing) {
  // The window is cut off at both ends of the highway, so near the first or last exit fewer steps
  // count. The bearing points the way exit indexes increase, which the caller relies on to choose
  // a neighbour.
  const int32_t from = std::max(j - kDirectionSpan, 0),
                to = std::min(j + kDirectionSpan, highway.ExitCount - 1);
  bool have = false;
  tMercatorPoint last;
  double sumX = 0, sumY = 0;
  int32_t steps = 0;
  for (int32_t e = from; e <= to; ++e) {
    tExitIndexEntry reference;
    tPointAttributes attributes;
    tMercatorPoint q;
    if (!index.ExitAttributes(highway, e, reference, attributes) || !FirstPosition(attributes, q)) continue;
    // A skipped exit adds no step. The next one with a position is measured from the last that had
    // one, so the gap is bridged by a single longer step.
    if (have) {
      sumY += double(q.y) - last.y;
      sumX += double(q.x) - last.x;
      ++steps;
    }
    last = q;
    have = true;
  }
  if (steps == 0) return false;
  bearing = Bearing(sumX / steps, sumY / steps);
  return true;
}

}  // namespace

// The same name the chart shows for the exit.
tString ExitName(const tString& number, int32_t mileMarker, int32_t language) {
  return BuildExitLabel(number, mileMarker, language);
}

// The information is reset first, so an early false leaves it empty. The caller passes in its own
// view because the feature built here refers to the library, and that view has to last until the
// result has been handed on.
bool GetExitInformation(const tLibraryReadView& libraries, const tExitLocation& exit,
                        tExitInformation& information) {
  information = tExitInformation();
  const txDA5Library library = libraries.At(exit.Library);
  if (!library || library->AtlasPreambleHeader.Version < 3) return false;
  tExitIndex index(library, int16_t(exit.Library));
  tExitHighway highway;
  tExitIndexEntry reference;
  tPointAttributes attributes;
  if (!index.Highway(exit.Highway, highway) ||
      !index.ExitAttributes(highway, exit.Exit, reference, attributes))
    return false;
  tRef<tDBExitMapFeature> feature = tRef<tDBExitMapFeature>::New();
  if (!feature) return false;
  feature->LibraryIndex = int16_t(exit.Library);
  // These two references identify the exit later: FindExitFromMapFeature compares the first with a
  // highway's name number and the second with the library's base plus the exit's offset. A change
  // to either has to be made in both places.
  feature->RecordReferences[0] = highway.NameNumber;
  feature->RecordReferences[1] = library->DataBase + int32_t(reference.Offset);
  feature->Name = ExitName(attributes.DetailText1, attributes.DetailValue1, ShownLanguage());
  feature->Category = kExitInformationKind;
  const tPointStyleHeader* style = FirstShownStyle(attributes);
  // The point's own icon wins over that of the style, and -1 counts as no icon. The style is
  // dereferenced below only when there is no own icon, and then the condition guarantees that it
  // is not null.
  const bool ownIcon = (attributes.Flags & tPointAttributes::kSymbolIcon) && attributes.SymbolIcon != -1;
  if (ownIcon || style) {
    const int32_t icon = ownIcon ? attributes.SymbolIcon : style->Style.SymbolIcon;
    feature->Symbol = library->GetIconIndex(int16_t(icon), reference.FeatureDefinition);
  } else {
    // Nothing to take a symbol or a label from.
    feature->Symbol = kNoMapSymbol;
  }
  if (style) feature->Style = style->Style;
  FirstPosition(attributes, feature->Position);
  feature->Value = 0.0f;
  feature->Flags |= kExitFeatureFlag;
  // With this flag set, Value20 tells where the name record lies. Its text goes to Texts[0] and
  // its four names to Texts[1] to Texts[4]; if the read fails the names are not copied.
  if (attributes.Flags & kExitAddressFlag) {
    tDA5NameRecord place;
    if (ReadNameRecordAt(*library, index.Stream(), attributes.Value20, feature->Texts[0], place))
      for (int i = 0; i < 4; ++i) feature->Texts[1 + i] = place.Names[i];
  }
  if (AttachMapFeature(information.Object, tRef<tDBMapFeature>(feature)) != 0) return false;
  information.Position = feature->Position;
  information.Number = attributes.DetailText1;
  information.Text = attributes.DetailText2;
  information.MileMarker = tString(attributes.DetailValue1, false);
  information.Kind = kExitInformationKind;
  const int32_t services = attributes.Details.Count;
  // A failed allocation is not an error here: ServiceCount keeps its reset value and the exit is
  // still answered with its name, position and texts.
  if (services > 0 && AllocateResults(information.Services, services)) {
    information.ServiceCount = services;
    for (int32_t j = 0; j < services; ++j) {
      const tPointDetailEntry& entry = attributes.Details.Elements[j];
      tExitListItem& item = *ExitListItemAt(information.Services, j);
      // The first values are name numbers, joined into one text with a blank between them. The
      // blank goes in before each name but the first, so none trails.
      for (int32_t n = 0; n < entry.FirstValues.Count; ++n) {
        tString name;
        GetCachedFeatureName(name, int16_t(exit.Library), entry.FirstValues.Elements[n]);
        if (n > 0) item.Names.AppendChar(' ');
        item.Names += name;
      }
      item.Kind = uint8_t(entry.SignedByte);
      GetCachedFeatureName(item.Caption, int16_t(exit.Library), entry.Value);
      item.Icon = library->GetIconIndex(int16_t(entry.Icon), reference.FeatureDefinition);
      item.FurtherCount = entry.SecondValues.Count;
      // FurtherCount goes back to 0 when the names cannot be allocated, so a reader that loops up
      // to the count never reaches a missing array.
      if (item.FurtherCount > 0 && item.FurtherNames.Allocate(item.FurtherCount))
        for (int32_t n = 0; n < item.FurtherCount; ++n)
          GetCachedFeatureName(*item.FurtherNames.At(n), int16_t(exit.Library),
                               entry.SecondValues.Elements[n]);
      else
        item.FurtherCount = 0;
    }
  }
  return true;
}

// Answers 0 with the highway's names, or 1 when no road was found, its library is not eligible, or
// none of the names belongs to a highway with exits. The highway is written only on success.
int32_t FindNearestExitHighway(const tMercatorPoint& position, tTextPairKey& highway) {
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  if (!job) return 1;
  job->Language = ShownLanguage();
  int16_t found = -1;
  std::vector<int32_t> names;
  // The search takes its own shared hold; holds are never nested.
  if (!job->PrepareSearch(position, kNearestRoadRadius, found, names)) return 1;
  const tLibraryReadView libraries;
  const txDA5Library library = libraries.At(found);
  if (!library || !ExitLibraryEligible(*library)) return 1;
  tExitIndex index(library, found);
  // Names form the outer loop, so their order decides: the first one that has an exit highway
  // wins, wherever that highway stands in the index.
  for (const int32_t name : names) {
    for (int32_t h = 0; h < index.Highways(); ++h) {
      tExitHighway record;
      if (!index.Highway(h, record) || record.NameNumber != name) continue;
      // Name numbers count from 1 and the name pairs from 0, hence the step down.
      highway = index.Names().NamePair(name - 1);
      return 0;
    }
  }
  return 1;
}

bool FindExitFromMapFeature(const tResourceID& id, tExitLocation& exit, tTextPairKey& highway) {
  const tRef<tDBMapFeature> object = MapFeatureOf(id);
  // The kind has to be checked before the cast below, as only an exit feature has the record
  // references this search compares.
  if (!object || object->Kind != int32_t(eMapFeatureKind::kExit)) return false;
  const auto& feature = static_cast<const tDBExitMapFeature&>(*object);
  const tLibraryReadView libraries;
  const txDA5Library library = libraries.At(feature.LibraryIndex);
  if (!library || library->AtlasPreambleHeader.Version < 3) return false;
  tExitIndex index(library, feature.LibraryIndex);
  for (int32_t h = 0; h < index.Highways(); ++h) {
    tExitHighway record;
    if (!index.Highway(h, record) || record.NameNumber != feature.RecordReferences[0]) continue;
    // The walk ends at the first highway of that name.
    for (int32_t e = 0; e < record.ExitCount; ++e) {
      tExitIndexEntry reference;
      if (!index.Reference(record, e, reference)) break;
      // The sum is formed in 64 bits, so a large offset cannot wrap round and match the wrong
      // exit.
      if (int64_t{library->DataBase} + reference.Offset != feature.RecordReferences[1]) continue;
      exit = {feature.LibraryIndex, h, e};
      highway = index.Names().NamePair(record.NameNumber - 1);
      return true;
    }
    return false;
  }
  return false;
}

// --- Exit lists of one highway --------------------------------------------------------

int32_t FindNearestExitOnHighway(const tMercatorPoint& position, bool headingKnown, double heading,
                                 const tTextPairKey& highway, tExitLocation& exit, tString& number,
                                 tString& text, tString& mileMarker, uint8_t& direction) {
  const tLibraryReadView libraries;
  std::vector<tHighwayHolder> holders = LibrariesHolding(libraries, highway);
  if (holders.empty()) return 1;
  // The answer is 1 when no library holds the highway, 2 when none of its exits has a position,
  // and 0 when an exit was found. best is shared by all libraries, so a later one replaces the
  // answer only with an exit strictly nearer than those before.
  int32_t result = 2;
  float best = FLT_MAX;
  for (tHighwayHolder& holder : holders) {
    tExitIndex& index = *holder.Index;
    int32_t nearest = -1;
    tMercatorPoint at;
    for (int32_t e = 0; e < holder.Record.ExitCount; ++e) {
      tExitIndexEntry reference;
      tPointAttributes attributes;
      tMercatorPoint q;
      if (!index.ExitAttributes(holder.Record, e, reference, attributes) || !FirstPosition(attributes, q))
        continue;
      // The coordinates become float before they are squared, which keeps the products from
      // overflowing an integer. The squared distance is enough to compare, so no root is taken.
      const float dx = float(q.x) - float(position.x), dy = float(q.y) - float(position.y);
      const float d2 = dx * dx + dy * dy;
      if (d2 < best) {
        best = d2;
        nearest = e;
        at = q;
      }
    }
    if (nearest < 0) continue;
    int32_t taken = nearest;
    uint8_t flag = 0;
    double along = 0;
    // Without two defined exits around the nearest there is no direction:
    // the answer is the one without a heading.
    if (headingKnown && HighwayDirection(index, holder.Record, nearest, along)) {
      const double toExit = Bearing(double(at.x) - position.x, double(at.y) - position.y);
      const bool behind = AngleApart(along, toExit) >= kHalfPi;
      if (AngleApart(along, heading) < kHalfPi) {
        if (behind) taken = std::min(nearest + 1, holder.Record.ExitCount - 1);
      } else {
        flag = 1;
        if (!behind) taken = std::max(nearest - 1, 0);
      }
    }
    // The neighbour taken may have no readable definition, unlike the nearest exit. Its texts are
    // then empty, while the location still names it.
    const tExitEntry entry = ReadExitEntry(index, holder.Record, holder.Highway, taken);
    exit = {index.LibraryIndex(), holder.Highway, taken};
    number = entry.Number;
    text = entry.Text;
    mileMarker = entry.MileMarker;
    direction = flag;
    result = 0;
  }
  return result;
}

// Each library gives one run in stored order, which the merge needs to be ascending. The total is
// only an upper bound, as exits shared by several libraries are listed once.
int32_t ListHighwayExits(const tTextPairKey& highway, tResultList<tThreeTextItem, int32_t>& list) {
  const tLibraryReadView libraries;
  std::vector<tHighwayHolder> holders = LibrariesHolding(libraries, highway);
  std::vector<std::vector<tExitEntry>> runs;
  size_t total = 0;
  for (tHighwayHolder& holder : holders) {
    std::vector<tExitEntry> run;
    for (int32_t e = 0; e < holder.Record.ExitCount; ++e)
      run.push_back(ReadExitEntry(*holder.Index, holder.Record, holder.Highway, e));
    total += run.size();
    runs.push_back(std::move(run));
  }
  StoreEntries(MergeExitRuns(runs, total, false), list);
  return 0;
}

// Builds up to before exits, the given exit and up to after exits, merged from all libraries that
// hold the highway. centre is the given exit's index in the list. Negative counts are taken as 0.
// The answer is 1 when the exit cannot be read or the list cannot be allocated.
int32_t BuildHighwayExitWindow(const tExitLocation& exit, int16_t before, int16_t after,
                               tResultList<tThreeTextItem, int32_t>& list, int16_t& centre, int32_t& total) {
  list = {};
  centre = 0;
  total = 0;
  const int32_t wantBefore = std::max<int32_t>(before, 0), wantAfter = std::max<int32_t>(after, 0);
  const tLibraryReadView libraries;
  const txDA5Library library = libraries.At(exit.Library);
  if (!library || !ExitLibraryEligible(*library)) return 1;
  tExitIndex own(library, int16_t(exit.Library));
  tExitHighway record;
  tExitIndexEntry reference;
  tPointAttributes attributes;
  if (!own.Highway(exit.Highway, record) || !own.ExitAttributes(record, exit.Exit, reference, attributes))
    return 1;
  const uint32_t order = uint32_t(attributes.DetailValue2);
  const tTextPairKey key = own.Names().NamePair(record.NameNumber - 1);
  std::vector<tHighwayHolder> holders = LibrariesHolding(libraries, key);
  std::vector<std::vector<tExitEntry>> lower, upper;
  const tExitEntry* centreEntry = nullptr;
  std::vector<tExitEntry> centres;
  // centreEntry points into this vector, so it must not reallocate. One slot per library is
  // reserved, and the loop adds at most one entry for each.
  centres.reserve(holders.size());
  for (tHighwayHolder& holder : holders) {
    const int32_t m = holder.Record.ExitCount;
    // Every library's exits are added, so an exit held by two libraries counts twice here although
    // the merged window shows it once.
    total += m;
    if (m == 0) continue;
    const auto entryAt = [&](int32_t e) {
      return ReadExitEntry(*holder.Index, holder.Record, holder.Highway, e);
    };
    // Exits are stored in ascending order value: halve.
    int32_t lo = 0, hi = m - 1, found = 0;
    uint32_t value = 0;
    while (lo <= hi) {
      found = lo + (hi - lo) / 2;
      value = entryAt(found).Order;
      if (value == order) break;
      if (value < order)
        lo = found + 1;
      else
        hi = found - 1;
    }
    // The search may end beside the wanted value. With orders 10, 20, 30 and 25 wanted, it ends at
    // index 2 with 30, so first is 2 and last is 1: the lower run starts at 20 and the upper one
    // at 30. On an exact hit first and last are both found, and the exit itself enters neither
    // run.
    const int32_t first = value < order ? found + 1 : found;
    const int32_t last = value > order ? found - 1 : found;
    centres.push_back(entryAt(found));
    if (value == order) centreEntry = &centres.back();
    std::vector<tExitEntry> down, up;
    // The lower run is collected from the centre outwards, so it is descending, as the merge with
    // largest set needs. The result is reversed afterwards to read upwards.
    for (int32_t e = first - 1; e >= 0 && int32_t(down.size()) < wantBefore; --e) down.push_back(entryAt(e));
    for (int32_t e = last + 1; e < m && int32_t(up.size()) < wantAfter; ++e) up.push_back(entryAt(e));
    lower.push_back(std::move(down));
    upper.push_back(std::move(up));
  }
  std::vector<tExitEntry> earlier = MergeExitRuns(lower, size_t(wantBefore), true);
  std::reverse(earlier.begin(), earlier.end());
  const std::vector<tExitEntry> later = MergeExitRuns(upper, size_t(wantAfter), false);
  std::vector<tExitEntry> window = earlier;
  // If no library showed the order value, the exit is read once more from its own library, so the
  // window has its centre in any case.
  window.push_back(centreEntry ? *centreEntry : ReadExitEntry(own, record, exit.Highway, exit.Exit));
  window.insert(window.end(), later.begin(), later.end());
  if (!StoreEntries(window, list)) return 1;
  centre = int16_t(earlier.size());
  return 0;
}

// --- Requests ------------------------------------------------------------------------------

void GetAlphabeticExitHighwayList(const tMsgDR_GetAlphabeticExitHighwayList& request) {
  // The reply goes out even when the list cannot be built, then with its highways as they were
  // created, so the requester is not left waiting. Only a reply that cannot be allocated ends in
  // silence.
  tRef<tMsgDRHighwayExitListFound> reply = tRef<tMsgDRHighwayExitListFound>::New(request.key);
  if (!reply) return;
  tTextPairWindow window;
  int16_t count = 0, centre = 0;
  if (BuildAlphabeticExitHighwayList(request.library, request.highway, request.length, request.centrePosition,
                                     window, count, centre) == 0) {
    reply->highways.Count = window.Count;
    reply->highways.Items = window.Items;
  }
  SendExitReply(request.replyAddress, reply);
}

void GetExitInformation(const tMsgDRGetExitInformation& request) {
  tRef<tMsgDRFoundExitInformation> reply = tRef<tMsgDRFoundExitInformation>::New(request.key);
  if (!reply) return;
  // Posted inside the view: the exit object's library stays as it was read.
  const tLibraryReadView libraries;
  GetExitInformation(libraries, request.exit, reply->information);
  SendExitReply(request.replyAddress, reply);
}

void GetNearestExitHighway(const tMsgDR_GetNearestExitHighway& request) {
  tRef<tMsgDRNearestExitHighwayFound> reply = tRef<tMsgDRNearestExitHighwayFound>::New(request.key);
  if (!reply) return;
  reply->status = FindNearestExitHighway(request.position, reply->highway);
  if (reply->status != 0) reply->highway = tTextPairKey();
  SendExitReply(request.replyAddress, reply);
}

void GetFirstAlphabeticExitHighwayIndex(const tMsgDR_GetFirstAlphabeticExitHighwayIndex& request) {
  tRef<tMsgDRFirstAlphabeticExitHighwayIndexFound> reply =
      tRef<tMsgDRFirstAlphabeticExitHighwayIndexFound>::New(request.key);
  if (!reply) return;
  tExitHighwayEntry entry;
  // The entry is copied whatever the status says, so a receiver has to look at status before it
  // uses library and highway.
  reply->status = FindFirstAlphabeticExitHighway(entry);
  reply->library = entry.Library;
  reply->highway = entry.Highway;
  SendExitReply(request.replyAddress, reply);
}

void FindExitFromMapFeature(const tMsgDRGetExitFromMapFeature& request) {
  tRef<tMsgDRFoundExitFromMapFeature> reply = tRef<tMsgDRFoundExitFromMapFeature>::New(request.key);
  if (!reply) return;
  // A failed search is answered with a default exit and highway, the only sign of failure the
  // reply carries.
  if (!FindExitFromMapFeature(request.feature, reply->exit, reply->highway)) {
    reply->exit = tExitLocation();
    reply->highway = tTextPairKey();
  }
  SendExitReply(request.replyAddress, reply);
}
