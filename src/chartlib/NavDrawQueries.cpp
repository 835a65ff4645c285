// NavDraw's queries on the last view: the charts in view with their cells,
// the item lists in a square, and what lies under the cursor.
//
// The point query leaves the view as it found it however it ends: the
// query's simplification and class mask are undone on every path, errors
// included, and a chained object is closed inside the cell whose search
// found it, never carried on with the hits of another cell.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavException.h"
#include "chartlib/NavFeatureSearch.h"
#include "chartlib/NavObjectDetails.h"
#include "chartlib/NavURL.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavRect.h"

namespace Orvane {

namespace {

// QueryArea passes this fixed limit; the point query uses the view's queryLimit_ instead.
constexpr int32_t kAreaQueryLimit = 400;
// Search flags: points only, or points, lines, areas and the class-78 areas.
constexpr int32_t kPointsOnly = 0x11;
constexpr int32_t kEverything = 0x1D;
// Options words: 0 the host's, 4 points only; any other filters roads and
// conveyors.
constexpr uint32_t kPointsWord = 4;
// The bits combine: word 3 takes both streets and conveyors, and word 5 still filters, because
// only 0 and exactly 4 count as unfiltered.
constexpr uint32_t kRoadsBit = 1;
constexpr uint32_t kConveyorsBit = 2;

// Compared with a hit's ClassByte, while the class numbers below are compared with its
// FeatureClass.
constexpr uint8_t kChainedCode = 88;
constexpr int32_t kConveyorClass = 30;
constexpr int32_t kRoadEdgeClass = 208;
constexpr int32_t kServiceClass = 214;
constexpr int32_t kNeverMergedClass = 215;
constexpr int32_t kSkippedClass = 216;
constexpr uint16_t kConveyorKind = 16;  // CATCON
constexpr uint16_t kRoadKind = 158;     // catroa
constexpr uint16_t kStreetKind = 230;   // onstrt
constexpr uint16_t kStreetValue = 231;  // onstry
constexpr uint32_t kStreetRoad = 8;

// The values an attribute of the feature holds (a list gives each item);
// false when it does not read.
bool ReadValues(int32_t slot, const NavFeatureRecord& feature, uint16_t code, std::vector<int32_t>& out) {
  // Cleared first, so a failed read leaves no values from an earlier attribute.
  out.clear();
  auto value = std::make_unique<NavAttributeValue>();
  if (NavCoreGetSlotAttribute(slot, feature, *value, code) != kNavOk) return false;
  if (value->Kind == kNavValueList) {
    // For a list, Value is the item count; it is capped so the loop stays inside Payload.
    const uint32_t count = std::min<uint32_t>(value->Value, kNavAttributePayload);
    for (uint32_t i = 0; i < count; ++i) out.push_back(value->Payload[i]);
  } else {
    out.push_back(static_cast<int32_t>(value->Value));
  }
  return true;
}

bool IsStreetKind(int32_t v) { return v == 1 || v == 2 || v == 20; }

// A road edge of category 8 whose street kinds hold 1, 2 or 20.
bool IsStreet(int32_t slot, const NavFeatureRecord& feature, std::vector<int32_t>& kinds) {
  // Only the first category value counts, but any one of the street kinds is enough. The kinds go
  // back to the caller because StreetValue pairs them by position with the onstry values.
  std::vector<int32_t> category;
  if (!ReadValues(slot, feature, kRoadKind, category) || category.front() != kStreetRoad) return false;
  return ReadValues(slot, feature, kStreetKind, kinds) &&
         std::any_of(kinds.begin(), kinds.end(), IsStreetKind);
}

// Whether a filtering options word takes the hit.
bool FilterTakes(uint32_t word, int32_t slot, const NavFoundFeature& hit) {
  // A hit passes only if the bit for its own class is set and its attributes fit: word 1 takes a
  // road edge that IsStreet accepts and refuses every conveyor. An unreadable feature is refused.
  NavObjectRecord object;
  NavFeatureRecord feature;
  if (NavCoreReadFeatureAt(hit.Ref, slot, object, feature) != kNavOk) return false;
  std::vector<int32_t> values;
  if ((word & kRoadsBit) != 0 && hit.FeatureClass == kRoadEdgeClass) return IsStreet(slot, feature, values);
  if ((word & kConveyorsBit) != 0 && hit.FeatureClass == kConveyorClass)
    return ReadValues(slot, feature, kConveyorKind, values) && values.front() >= 3 && values.front() <= 9;
  return false;
}

// The road edge's street value: onstry at the place of the last street kind
// of onstrt that onstry reaches; 0 without one.
int32_t StreetValue(int32_t slot, const NavFeatureRecord& feature) {
  // The two lists are read in parallel and a later match overwrites an earlier one. Kinds 1, 5, 2
  // with values 10, 11, 12 give 12; with only the values 10, 11 they give 10.
  std::vector<int32_t> kinds, values;
  if (!IsStreet(slot, feature, kinds) || !ReadValues(slot, feature, kStreetValue, values)) return 0;
  int32_t v = 0;
  for (size_t j = 0; j < kinds.size() && j < values.size(); ++j)
    if (IsStreetKind(kinds[j])) v = values[j];
  return v;
}

}  // namespace

// The state of one point query, carried through all its cells. GetFeatureInfoAt fills it by
// position, so a member added or moved here has to be matched in that initialiser.
struct NavDraw::tPointQuery {
  int32_t X = 0, Y = 0, Radius = 0;
  uint32_t Word = 0;
  int32_t Limit = 0;
  NavFeatureInfoList& Results;
  // One buffer reused for every cell; its size is the most hits a single search may return.
  std::vector<NavFoundFeature> Hits;
  // Distinct features by key, in discovery order.
  std::map<std::string, size_t> Keys;
  // Keys holds indexes into this list, so during the search entries are only appended, never
  // removed or reordered.
  std::vector<std::unique_ptr<NavFeatureInfo>> Found;
  // The chained object being gathered: its head and its parts' URLs.
  bool Pending = false;
  NavFoundFeature Head;
  int32_t HeadIndex = 0;
  std::vector<std::string> PendingUrls;

  // Entries already in Results count too: with a limit of 10, 4 results and 6 found features are
  // full. A limit of 0 or less is full from the start.
  bool Full() const { return Found.size() + Results.size() >= static_cast<size_t>(std::max(Limit, 0)); }
  bool Chains() const { return Word == 0 || Word == kPointsWord; }
};

// --- the charts in view

int32_t NavDraw::QueryFeatures() {
  // Emptied before the checks, so a failed query leaves no charts from the last one for the
  // getters.
  found_.clear();
  if (!dataSet_ || !view_->Valid()) return 0;
  const NavViewExtent& e = view_->Extent();
  const NavRect rect{e.X1, e.Y1, e.X2, e.Y2};
  const NavComponentSummary* summaries = nullptr;
  int32_t count = 0;
  if (!dataSet_->ListCellComponents(0, &rect, 0, summaries, count) || summaries == nullptr || count <= 0)
    return 0;
  found_.assign(summaries, summaries + count);
  return count;
}

// Despite the name, this gives the chart's cell count, which is the upper bound for m in
// GetFoundAttribute.
int32_t NavDraw::GetFoundKind(int32_t n) const {
  return n >= 0 && n < static_cast<int32_t>(found_.size()) ? found_[static_cast<size_t>(n)].Count : 0;
}

bool NavDraw::GetFoundExtent(int32_t n, int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const {
  if (n < 0 || n >= static_cast<int32_t>(found_.size()) || !view_->Valid()) return false;
  const NavRect& r = found_[static_cast<size_t>(n)].Extent;
  const NavViewExtent& e = view_->Extent();
  // Held in 64 bits so that shifting the range towards the view cannot overflow; the result is
  // saturated back to 32 bits.
  int64_t p = r.X0, q = r.X1;
  NavCoreUnwrapRange(e.X1, e.X2, p, q);
  const NavRect unwrapped{NavSaturateInt32(p), r.Y0, NavSaturateInt32(q), r.Y1};
  if (NavRectsMeet(NavRect{e.X1, e.Y1, e.X2, e.Y2}, unwrapped) == 0) return false;
  // Written only after the overlap test, so the caller's values are untouched when the answer is
  // false. Top takes Y1 and bottom Y0.
  top = unwrapped.Y1;
  left = unwrapped.X0;
  bottom = unwrapped.Y0;
  right = unwrapped.X1;
  return true;
}

const NavCellDescriptor* NavDraw::GetFoundAttribute(int32_t n, int32_t m) const {
  if (n < 0 || n >= static_cast<int32_t>(found_.size())) return nullptr;
  const NavComponentSummary& summary = found_[static_cast<size_t>(n)];
  if (summary.Cells == nullptr || m < 0 || m >= summary.Count) return nullptr;
  return &summary.Cells[m];
}

// --- the item lists in a square

int32_t NavDraw::QueryArea(int32_t x, int32_t y, int32_t radius, NavFeatureInfoList& results) {
  return items_->AreaSearch(x, y, radius, results, kAreaQueryLimit);
}

// --- under the cursor

bool NavDraw::MakeFeatureInfo(const NavFoundFeature& hit, int32_t slot, int32_t mapId, int32_t list,
                              NavFeatureInfo& info) {
  // The hit is first turned into a URL, from which the info is then read. The slot gives the chart
  // and the list picks the component whose path and ids go into it.
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t chartIndex = cache.GetSlotChart(slot);
  if (chartIndex < 0 || !dataSet_) return false;
  const std::string url =
      NavXF2URL::NavXF2URLFromValues(
          cache.GetComponentPath(*dataSet_, chartIndex, list), hit.FeatureClass, hit.ClassByte, mapId,
          static_cast<int32_t>(hit.Ref.ObjectPosition), static_cast<int32_t>(hit.Ref.FeaturePosition),
          static_cast<int32_t>(hit.Ref.EntryPosition), cache.GetComponentFileId(*dataSet_, chartIndex, list),
          cache.GetComponentDeviceId(*dataSet_, chartIndex, list))
          .GetText();
  return NavReadXF2ObjectInfo(*dataSet_, slot, url, info);
}

bool NavDraw::GetFeatureInfoAt(int32_t x, int32_t y, int32_t radius, NavFeatureInfoList& results,
                               const NavCodeMask& options) {
  // Works on the cells chosen by the last SetView, and gives up when list 0 has none.
  if (counts_[0] <= 0 || !dataSet_) return false;
  NavChartContext* chart = dataSet_->GetChartContext();
  if (!chart) return false;
  const bool simplified = simplify_ == 1;
  if (simplified) {
    layers_->Simplify(kNavSimplifyQuery);
    items_->SetAll(0);
  }
  // What the query changed is put back however it ends.
  const NavClassSet classes = chart->Classes;
  const auto restore = [&] {
    chart->Classes = classes;
    if (simplified) layers_->Undo();
  };
  tPointQuery q{x, y, radius, options.Options(), queryLimit_, results, {}, {}, {}, false, {}, 0, {}};
  // These entries go straight into results, so they come before all features from the cells and
  // use up part of the limit.
  if (q.Word == 0) items_->AreaSearch(x, y, radius, results, queryLimit_);
  if (q.Full()) {
    restore();
    return !results.empty();
  }
  // The limit is at least 1 here, since Full has already ended the query for 0 or less; a negative
  // value would become a huge size.
  q.Hits.resize(static_cast<size_t>(queryLimit_));
  // A class code is 4 * b + g, so 64 bases with 4 geometries cover all 256 codes; b = 7 and g = 2
  // is code 30. A code stays on only if both its base bit and its geometry bit are set. A base
  // mask of 0 means no class filter.
  if (options.BaseClasses() != 0)
    for (int32_t b = 0; b < 64; ++b)
      for (int32_t g = 0; g < 4; ++g)
        if ((options.BaseClasses() >> b & 1) == 0 || (options.Geometries() >> g & 1) == 0)
          NavCoreDisableClass(*chart, static_cast<uint8_t>(4 * b + g));
  bool searched = false;
  try {
    searched = SearchCells(q);
  } catch (const NavInternalError& e) {
    restore();
    // Must run before the two indexes are reset, because they name the entry to disable.
    DisableFailingCell(e.Line(), e.Kind());
    currentList_ = currentColumn_ = -1;
    return false;
  }
  currentList_ = currentColumn_ = -1;
  restore();
  if (!searched) return false;
  // One pass for each geometry kind keeps discovery order within the kind. Moved infos leave null
  // pointers behind, hence the test on info. Kinds outside 0 to 2 are not passed on.
  for (int32_t kind = 0; kind < 3; ++kind)
    for (std::unique_ptr<NavFeatureInfo>& info : q.Found)
      if (info && info->GetGeometryKind() == kind) results.push_back(std::move(info));
  if (results.size() > static_cast<size_t>(std::max(queryLimit_, 0)))
    results.resize(static_cast<size_t>(std::max(queryLimit_, 0)));
  return !results.empty();
}

bool NavDraw::SearchCells(tPointQuery& q) {
  for (int32_t list = 0; list < kNavCellLists; ++list)
    for (int32_t column = 0; column < counts_[static_cast<size_t>(list)]; ++column) {
      // Reaching the limit is a success, whereas a false from SearchCell below abandons the whole
      // query.
      if (q.Full()) return true;
      if (!SearchCell(q, list, column)) return false;
    }
  return true;
}

bool NavDraw::SearchCell(tPointQuery& q, int32_t list, int32_t column) {
  // Recorded before any work on the cell, so that an error thrown from it is charged to the right
  // entry.
  currentList_ = list;
  currentColumn_ = column;
  const int32_t slot = GetCellIndex(list, column, *settings_);
  // A cell that gets no slot is passed over and the search goes on; a slot without cell data ends
  // the query.
  if (slot < 0) return true;
  if (dataSet_->GetCellSlot(slot) == nullptr) return false;
  const NavViewExtent& extent = view_->Extent();
  NavFinePoint low, high;  // used even when outside the view
  // The corners of the search square are computed in 64 bits and saturated, so a point near the
  // edge of the int32 range does not wrap round.
  NavViewExtentToPixel(
      extent,
      NavGeoPoint{NavSaturateInt32(int64_t{q.X} - q.Radius), NavSaturateInt32(int64_t{q.Y} - q.Radius)}, low);
  NavViewExtentToPixel(
      extent,
      NavGeoPoint{NavSaturateInt32(int64_t{q.X} + q.Radius), NavSaturateInt32(int64_t{q.Y} + q.Radius)},
      high);
  // The lower corner in metres need not be the lower one in pixels, so the corners are sorted for
  // each axis.
  const NavRect square{std::min(low.X, high.X), std::min(low.Y, high.Y), std::max(low.X, high.X),
                       std::max(low.Y, high.Y)};
  const NavVisibleCell& entry = lists_[static_cast<size_t>(list)][static_cast<size_t>(column)];
  // A cell is searched only if one of its visible rectangles meets the square.
  bool meets = false;
  for (int32_t i = 0; i < entry.Area.Count && !meets; ++i)
    meets = NavRectsMeet(entry.Area.Rects[static_cast<size_t>(i)], square) != 0;
  if (!meets) return true;
  NavFindQuery query;
  query.Options = &settings_->Options;
  query.States = &settings_->Draw->LayerStates;
  // Lines and areas are sought in list 0 only; lists 1 and 2 add just their points.
  const int32_t flags = list > 0 || q.Word == kPointsWord ? kPointsOnly : kEverything;
  // Goes in as the buffer's capacity and comes back as the number of hits. If the search fails,
  // the cell simply adds nothing.
  int32_t count = static_cast<int32_t>(q.Hits.size());
  const uint32_t result = NavCoreFindObjectsNear(*dataSet_->GetChartContext(), query, q.X, q.Y, q.Radius,
                                                 flags, q.Hits.data(), count);
  if (result == kNavOk) TakeHits(q, column, slot, list, count);
  return true;
}

void NavDraw::TakeHits(tPointQuery& q, int32_t column, int32_t slot, int32_t list, int32_t count) {
  // Valid for this cell because GetCellIndex has just prepared the chart context for it.
  const int32_t mapId = dataSet_->GetChartContext()->Cell.CellNumber;
  for (int32_t s = 0; s < count; ++s) {
    const NavFoundFeature& hit = q.Hits[static_cast<size_t>(s)];
    if (!q.Chains()) {
      if (!FilterTakes(q.Word, slot, hit)) continue;
    } else if (hit.FeatureClass == kSkippedClass) {
      continue;
    }
    // Code 88 hits with continuations 1, 1, 0 make one feature: the first becomes the head, the
    // other two add their URLs, and the 0 closes the chain. With no chain open, a hit with
    // continuation 0 falls through and is taken as an ordinary feature. Other hits in between do
    // not disturb the chain.
    if (q.Chains() && hit.ClassByte == kChainedCode) {
      if (!q.Pending && hit.Continuation != 0) {
        q.Pending = true;
        q.Head = hit;
        q.HeadIndex = s;
        continue;
      }
      if (q.Pending) {
        q.PendingUrls.push_back(NavXF2URL::NavXF2URLFromValues("", hit.FeatureClass, kChainedCode, mapId,
                                                               static_cast<int32_t>(hit.Ref.ObjectPosition),
                                                               static_cast<int32_t>(hit.Ref.FeaturePosition),
                                                               static_cast<int32_t>(hit.Ref.EntryPosition),
                                                               -1, -1)
                                    .GetText());
        if (hit.Continuation == 0) CloseChain(q, column, slot, list);
        continue;
      }
    }
    if (q.Full()) break;
    auto info = std::make_unique<NavFeatureInfo>();
    if (!MakeFeatureInfo(hit, slot, mapId, list, *info)) continue;
    TakeInfo(q, std::move(info), hit, s, column, slot);
  }
  // A chain whose last part this cell did not hold ends with the parts it did.
  if (q.Pending) CloseChain(q, column, slot, list);
}

void NavDraw::CloseChain(tPointQuery& q, int32_t column, int32_t slot, int32_t list) {
  // The pending state is emptied before the early returns below, so a chain that is dropped cannot
  // pass its parts to the next one.
  q.Pending = false;
  std::vector<std::string> parts;
  parts.swap(q.PendingUrls);
  if (q.Full()) return;
  auto info = std::make_unique<NavFeatureInfo>();
  if (!MakeFeatureInfo(q.Head, slot, dataSet_->GetChartContext()->Cell.CellNumber, list, *info)) return;
  // The parts are joined before TakeInfo, which looks for more text through the info's URL.
  NavAppendToFeatureURL(*info, parts);
  TakeInfo(q, std::move(info), q.Head, q.HeadIndex, column, slot);
}

void NavDraw::TakeInfo(tPointQuery& q, std::unique_ptr<NavFeatureInfo> info, const NavFoundFeature& hit,
                       int32_t index, int32_t column, int32_t slot) {
  // A position of (0, 0) is taken as none, and the query point stands in for it.
  if (info->GetX() == 0 && info->GetY() == 0) info->SetPosition(q.X, q.Y);
  const std::string& kind = info->GetText2();
  const std::string& name = info->GetName();
  std::string key;
  bool details = false;
  if (!q.Chains()) {
    // With a filter word the column leads the key: column 3 gives 3, then the kind and name.
    key = std::to_string(column) + kind + name;
  } else if (hit.FeatureClass == kNeverMergedClass) {
    // The hit's index keeps two such hits of one cell apart even when their kinds are equal.
    key = kind + std::to_string(index);
    details = true;
  } else if (hit.FeatureClass == kServiceClass) {
    std::string first;
    details = NavXF2ObjectHasMoreText(*dataSet_, slot, info->GetURL(), kind, name, first);
    // The text handed back in first is ignored here, while the last branch uses that text as the
    // key itself.
    key = kind + name;
  } else if (hit.FeatureClass == kRoadEdgeClass) {
    NavObjectRecord object;
    NavFeatureRecord feature;
    if (NavCoreReadFeatureAt(hit.Ref, slot, object, feature) == kNavOk) {
      const int32_t v = StreetValue(slot, feature);
      std::string first;
      details = NavXF2ObjectHasMoreText(*dataSet_, slot, info->GetURL(), kind, name, first);
      // The street value is part of the key, so edges with the same kind and name but different
      // values stay separate.
      key = kind + name + std::to_string(v);
    }
  } else {
    details = NavXF2ObjectHasMoreText(*dataSet_, slot, info->GetURL(), kind, name, key);
  }
  info->SetDetailsFlag(details ? 1 : 0);
  // The index stored is the place the info is about to take: with 2 found, a new key maps to 2. An
  // existing key keeps its old index.
  const auto [at, added] = q.Keys.emplace(key, q.Found.size());
  if (added) {
    q.Found.push_back(std::move(info));
  } else if (!q.Chains()) {
    // A repeated feature adds its URL to the first one under a filter word; otherwise the repeat
    // is dropped.
    NavAppendToFeatureURL(*q.Found[at->second], {info->GetURL()});
  }
}

}  // namespace Orvane
