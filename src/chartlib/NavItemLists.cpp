/*
 * Gathers stations from the chart sets' components into seven sorted lists, then draws, searches
 * and describes them. Collect walks the enabled lists, their component kinds and the charts in
 * view; CollectFrom reads the matching stations in batches and passes each to Insert, which drops
 * near duplicates. Draw collects first and then paints what the lists hold, while AreaSearch only
 * looks through what earlier collections left and describes its hits with FillInfo. The lists grow
 * from one collection to the next until Empty is called.
 */
#include "chartlib/NavItemLists.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavStationComponent.h"
#include "chartlib/NavURL.h"
#include "chartlib/NavView.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavStationContext.h"

namespace Orvane {

namespace {

struct tItemRow {
  int32_t Code;      // the feature category of the results
  int32_t Class;     // the station list searched and the symbol drawn
  int32_t Kinds[2];  // station component kinds, in order; 0 ends
  int32_t Level;     // the default level
};

// The order of Kinds decides which duplicate survives: list 0 reads kind 4 before kind 3, and
// Insert keeps the first station of a name.
constexpr std::array<tItemRow, kNavItemListCount> kItemRows = {{
    {257, 1, {4, 3}, 5},
    {258, 5, {3, 0}, 6},
    {259, 6, {3, 0}, 6},
    {260, 7, {5, 0}, 5},
    {261, 9, {5, 0}, 8},
    {262, 10, {5, 0}, 5},
    {263, 3, {4, 3}, 4},
}};

// Levels of the level modes 1, 2 and 3.
constexpr std::array<int32_t, 3> kModeLevels = {3, 5, 7};
// The component flags of AddChart for kinds 3, 4 and 5.
constexpr std::array<uint32_t, 3> kKindFlags = {0x08, 0x20, 0x40};
// Two stations of one name this close in x and in y are one item.
constexpr int32_t kSameItemMetres = 64;
// The search rectangle grows by half its width, at least this much.
constexpr int32_t kSmallestMargin = 150;
constexpr int32_t kTurn = 40076600;
constexpr uint32_t kNameBytes = 128;

constexpr uint32_t kStationFound = 0x80000000u;
constexpr uint32_t kStationWordLast = 0x8FFFFFFFu;

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The part of extent inside view, with extent moved by a turn when that
// brings it onto the view; false when they do not meet. A line or a point
// of stations still meets the view.
bool IntersectWrapped(const NavRect& view, const NavRect& extent, NavRect& out) {
  // Works in 64 bits because extent plus a turn can pass the 32-bit range. The unshifted place is
  // tried first, and the result is in the view's coordinates. For a view from 20000000 to 20100000
  // and an extent from -20070000 to -20000000, the second try moves the extent to
  // 20006600..20076600, where they meet.
  for (int64_t shift : {int64_t{0}, int64_t{kTurn}, -int64_t{kTurn}}) {
    const int64_t x0 = std::max<int64_t>(view.X0, extent.X0 + shift);
    const int64_t x1 = std::min<int64_t>(view.X1, extent.X1 + shift);
    const int64_t y0 = std::max<int64_t>(view.Y0, extent.Y0);
    const int64_t y1 = std::min<int64_t>(view.Y1, extent.Y1);
    if (x0 <= x1 && y0 <= y1) {
      out = NavRect{Clamp32(x0), Clamp32(y0), Clamp32(x1), Clamp32(y1)};
      return true;
    }
  }
  return false;
}

}  // namespace

// Insert relies on this order: the positions of one name are adjacent and ascend in x, so a short
// range scan finds the neighbours.
bool NavItemLists::tKey::operator<(const tKey& o) const {
  if (const int c = Name.compare(o.Name); c != 0) return c < 0;
  if (X != o.X) return X < o.X;
  return Y < o.Y;
}

NavItemLists::NavItemLists(NavChartDataSet* dataSet, const NavView* view) : dataSet_(dataSet), view_(view) {
  Empty();
}

NavItemLists::~NavItemLists() = default;

void NavItemLists::Empty() {
  for (tList& list : lists_) list.clear();
}

void NavItemLists::SetAll(uint8_t on) { enabled_ = on ? 0x7F : 0; }

bool NavItemLists::AnyEnabled() const { return enabled_ != 0; }

// Modes 1, 2 and 3 give levels 3, 5 and 7 for any list; every other mode, the initial 0 included,
// uses the row's own level.
int32_t NavItemLists::ListLevel(int32_t list) const {
  const int32_t mode = levelModes_[static_cast<size_t>(list)];
  if (mode >= 1 && mode <= 3) return kModeLevels[static_cast<size_t>(mode - 1)];
  return kItemRows[static_cast<size_t>(list)].Level;
}

void NavItemLists::Insert(int32_t list, tKey key, tItem item) {
  tList& items = lists_[static_cast<size_t>(list)];
  // Keys order by name, then exactly by position; the items of this name
  // within 64 m in x lie between these two keys.
  const tKey low{key.Name, Clamp32(int64_t{key.X} - kSameItemMetres), std::numeric_limits<int32_t>::min()};
  // For a new item at x 1000, y 500 the scan starts at x 936 and ends at the first key past x
  // 1064. A stored item at (1064, 436) still counts as the same, both differences being exactly
  // 64. A distant y does not end the scan, since y is ordered only within one x.
  for (auto it = items.lower_bound(low); it != items.end(); ++it) {
    if (it->first.Name != key.Name || int64_t{it->first.X} > int64_t{key.X} + kSameItemMetres) break;
    if (std::abs(int64_t{it->first.Y} - key.Y) <= kSameItemMetres) return;
  }
  items.emplace(std::move(key), std::move(item));
}

// Adds one chart's stations for one list and kind. The kind must be 3, 4 or 5, because kind - 3
// indexes kKindFlags. An error on the way ends the method quietly and keeps the stations already
// inserted.
void NavItemLists::CollectFrom(int32_t list, int32_t kind, int32_t chartIndex,
                               const NavStationComponent& component) {
  const tItemRow& row = kItemRows[static_cast<size_t>(list)];
  const auto entry = component.Classes.find(row.Class);
  if (entry == component.Classes.end() || entry->second.Count == 0) return;
  NavChartCache& cache = NavChartCache::Instance();
  cache.ActivateComponents(*dataSet_, chartIndex, kKindFlags[static_cast<size_t>(kind - 3)]);
  NavStationContext* context = dataSet_->GetComponent(chartIndex, kind);
  if (context == nullptr || NavIsError(NavCoreSelectStationList(*context, row.Class))) return;
  NavGeoPoint lowerLeft, upperRight;
  if (!view_->GetCorners(lowerLeft, upperRight)) return;
  NavRect meet;
  if (!IntersectWrapped(NavRect{lowerLeft.X, lowerLeft.Y, upperRight.X, upperRight.Y}, entry->second.Extent,
                        meet))
    return;
  // Taken from the width alone but applied in y as well: a meeting area 1000 wide grows by 500 on
  // each of its four sides, one of zero width by 150.
  const int64_t margin = std::max<int64_t>((int64_t{meet.X1} - meet.X0) / 2, kSmallestMargin);
  const NavRect search{Clamp32(meet.X0 - margin), Clamp32(meet.Y0 - margin), Clamp32(meet.X1 + margin),
                       Clamp32(meet.Y1 + margin)};
  std::array<uint32_t, kNavStationBatch> ids{};
  uint32_t cursor = 0;
  bool restart = true;
  char name[kNameBytes];
  // Each round fetches at most kNavStationBatch ids. restart is true only for the first call;
  // after that cursor carries the place reached, and only kNavOutputFull leads to another round.
  for (;;) {
    uint32_t count = 0;
    const uint32_t found =
        NavCoreFindStationsInRect(*context, search, restart, cursor, ids.data(), kNavStationBatch, count);
    restart = false;
    if (NavIsError(found)) return;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t id = ids[i];
      uint32_t word = 0;
      const uint32_t r = NavCoreStationTypeWord(*context, id, word);
      if (r < kStationFound || r > kStationWordLast) return;
      if ((word & 0x1F) == 0) continue;
      tItem item;
      int32_t sx = 0, sy = 0;
      // Two positions are read: sx and sy place the symbol and go into the label, while item.X and
      // item.Y are the record's own and form the key, so duplicates are judged by true position.
      if (NavIsError(NavCoreGetRecordPositionOffset(*context, id, sx, sy))) return;
      if (NavIsError(NavCoreGetRecordPosition(*context, id, item.X, item.Y))) return;
      if (NavIsError(NavCoreGetRecordName(*context, id, name, kNameBytes))) return;
      tKey key;
      NavCleanText(name, key.Name);
      key.X = item.X;
      key.Y = item.Y;
      item.Code = row.Code;
      item.StationId = id;
      // The slot is kept instead of the chart index; FillInfo asks the cache for the slot's chart
      // when it needs one.
      item.Slot = context->Slot;
      item.Kind = kind;
      item.Labels.push_back(tLabel{sx, sy, name});
      Insert(list, std::move(key), std::move(item));
    }
    if (found != kNavOutputFull) return;
  }
}

bool NavItemLists::Collect() {
  if (dataSet_ == nullptr || view_ == nullptr) return false;
  NavGeoPoint lowerLeft, upperRight;
  if (!view_->GetCorners(lowerLeft, upperRight)) return false;
  const NavRect corners{lowerLeft.X, lowerLeft.Y, upperRight.X, upperRight.Y};
  const int32_t shift = view_->LevelShift();
  std::vector<NavStationChartEntry> entries;
  try {
    dataSet_->ListStationChartsAnyClass(&corners, shift, entries);
    for (int32_t list = 0; list < kNavItemListCount; ++list) {
      // For example, list 0 at its default level 5 is collected at a shift of 5 and left out at 6.
      if ((enabled_ & (1u << list)) == 0 || shift > ListLevel(list)) continue;
      for (int32_t kind : kItemRows[static_cast<size_t>(list)].Kinds) {
        if (kind == 0) break;
        for (const NavStationChartEntry& entry : entries) {
          const NavStationComponent* component = entry.Components[static_cast<size_t>(kind - 3)];
          if (component == nullptr) continue;
          try {
            CollectFrom(list, kind, entry.ChartIndex, *component);
          } catch (const NavInternalError&) {
            // A set whose files fail is closed before the failure goes on.
            NavChartCache::Instance().CloseChart(*dataSet_, entry.ChartIndex);
            throw;
          }
        }
      }
    }
  } catch (...) {
    // Any exception ends the whole collection, the one rethrown above included; items inserted
    // before it stay in the lists.
    return false;
  }
  for (const tList& items : lists_)
    if (!items.empty()) return true;
  return false;
}

bool NavItemLists::Draw(NavDrawContext& draw, const NavRotationRecord& rotation) {
  if (!AnyEnabled() || !Collect()) return false;
  for (size_t list = 0; list < lists_.size(); ++list) {
    const tItemRow& row = kItemRows[list];
    for (const auto& [key, item] : lists_[list]) {
      for (const tLabel& label : item.Labels) {
        // A symbol that cannot be projected or rotated is skipped along with its line, whereas a
        // failure for the record position below costs only the line.
        NavFinePoint symbol;
        if (!view_->WorldToPixel(NavGeoPoint{label.X, label.Y}, symbol) ||
            !view_->RotatePoint(rotation, symbol))
          continue;
        NavFinePoint record;
        if (row.Class == 1 && view_->WorldToPixel(NavGeoPoint{item.X, item.Y}, record) &&
            view_->RotatePoint(rotation, record))
          NavCoreDrawItemLine(draw.Raster, symbol.X, symbol.Y, record.X, record.Y);
        NavCoreDrawItemSymbol(draw.Raster, symbol.X, symbol.Y, row.Class);
      }
    }
  }
  return true;
}

bool NavItemLists::FillInfo(const tItem& item, NavFeatureInfo& info) const {
  const auto row = std::find_if(kItemRows.begin(), kItemRows.end(),
                                [&](const tItemRow& r) { return r.Code == item.Code; });
  if (row == kItemRows.end() || item.Labels.empty()) return false;
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t chart = cache.GetSlotChart(item.Slot);
  if (chart < 0) return false;
  const std::string path = cache.GetComponentPath(*dataSet_, chart, item.Kind);
  const int32_t fileId = cache.GetComponentFileId(*dataSet_, chart, item.Kind);
  const int32_t deviceId = cache.GetComponentDeviceId(*dataSet_, chart, item.Kind);
  // The file must be identified by its path or by both ids: an empty path with file 3 and device 0
  // passes, with device -1 it does not.
  if (path.empty() && (fileId == -1 || deviceId == -1)) return false;
  info.SetURL(NavFeatureURL::NavFeatureURLFromValues(path, item.Code, static_cast<int32_t>(item.StationId),
                                                     fileId, deviceId)
                  .GetText());
  info.SetName(item.Labels.front().Name);
  info.SetPosition(item.X, item.Y);
  info.SetText2(std::string(NavCoreCategoryName(item.Code, GetOrvaneSettings().GetTextLanguage())));
  return true;
}

int32_t NavItemLists::AreaSearch(int32_t x, int32_t y, int32_t radius, NavFeatureInfoList& results,
                                 int32_t limit) {
  if (!AnyEnabled() || dataSet_ == nullptr) return 0;
  // The bounds are 64-bit so that adding the radius cannot overflow near the ends of the 32-bit
  // range; the edges count as inside.
  const int64_t x0 = int64_t{x} - radius, x1 = int64_t{x} + radius;
  const int64_t y0 = int64_t{y} - radius, y1 = int64_t{y} + radius;
  bool appended = false;
  for (int32_t list = 0; list < kNavItemListCount; ++list) {
    if ((enabled_ & (1u << list)) == 0) continue;
    for (const auto& [key, item] : lists_[static_cast<size_t>(list)]) {
      if (item.Labels.empty()) continue;
      const tLabel& label = item.Labels.front();
      // The hit test uses the place where the symbol stands, although the information object
      // receives the record's true position.
      if (label.X < x0 || label.X > x1 || label.Y < y0 || label.Y > y1) continue;
      auto info = std::make_unique<NavFeatureInfo>();
      if (!FillInfo(item, *info)) continue;
      results.push_back(std::move(info));
      appended = true;
      // The limit covers what the caller's list already held: with limit 10 and 9 entries on
      // entry, the search stops after one append.
      if (static_cast<int32_t>(results.size()) >= limit) return 1;
    }
  }
  return appended ? 1 : 0;
}

}  // namespace Orvane
