/*
 * Keeps one client's table from chart index to shared chart record and file slots, and picks out
 * the charts, cells and stations that suit a rectangle and level. The chart cache registers charts
 * first; the listings then walk the table in ascending chart index, filter by the extents and
 * levels in the records, and group what passes by set rank. Records are counted here but not
 * owned, and the last removal empties them. Working memory is made on demand and reused, so a
 * later call can overwrite summaries or reopen the station context that an earlier caller still
 * points to.
 */
#include "chartlib/NavChartDataSet.h"

#include <algorithm>
#include <new>

#include "chartlib/NavException.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

// Upper end of the clamp in the constructor: a requested limit of 20 becomes 8, and 0 becomes 1.
constexpr int32_t kLargestOpenFileLimit = 8;

// Copies the plain values but only points at the cells, so the summary's cell pointer holds only
// while the record keeps its cell vector unchanged. The slot comes from the caller because it
// differs between data sets that share the record.
NavComponentSummary SummaryOf(const NavCellComponent& component, int32_t slot) {
  NavComponentSummary s;
  s.Extent = component.Extent;
  s.HighestLevel = component.HighestLevel;
  s.LowestLevel = component.LowestLevel;
  s.Count = component.Count;
  s.Slot = slot;
  s.Cells = component.Cells.empty() ? nullptr : component.Cells.data();
  return s;
}

}  // namespace

NavChartRecord::NavChartRecord() {
  for (NavCellComponent& c : CellComponents) NavExtentInit(c);
}

NavCellComponent& NavChartRecord::GetCellComponent(int32_t kind) {
  if (kind < 0 || kind > 2) ThrowInternalError(kNavChartDataSetSource, kNavCellComponentLine, kNavErrorOpen);
  return CellComponents[static_cast<size_t>(kind)];
}

NavStationComponent& NavChartRecord::GetStationComponent(int32_t kind) {
  if (kind < 3 || kind > 5)
    ThrowInternalError(kNavChartDataSetSource, kNavStationComponentLine, kNavErrorOpen);
  // Station kinds start at 3, so kind 3 is element 0 and kind 5 is element 2.
  return StationComponents[static_cast<size_t>(kind - 3)];
}

void NavChartRecord::EmptyComponents() {
  for (NavCellComponent& c : CellComponents) {
    NavCoreFreeCellList(c);
    NavExtentInit(c);
  }
  for (NavStationComponent& s : StationComponents) s.Reset();
}

NavChartDataSet::NavChartDataSet(int32_t rasterWidth, int32_t rasterHeight, int32_t openFileLimit)
    : limit_(std::clamp(openFileLimit, 1, kLargestOpenFileLimit)),
      width_(rasterWidth),
      height_(rasterHeight) {}

std::unique_ptr<NavChartDataSet> NavChartDataSet::NavChartDataSetPrivate(int32_t openFileLimit) {
  return std::make_unique<NavChartDataSet>(kPrivateSize, kPrivateSize, openFileLimit);
}

NavChartDataSet::~NavChartDataSet() = default;

void NavChartDataSet::SetComponents(int32_t chartIndex, NavChartRecord* record,
                                    const std::array<int32_t, kNavKinds>& slots) {
  if (record == nullptr) return;
  charts_.try_emplace(chartIndex, NavChartEntry{record, slots});
  ++record->RefCount;
}

// An unknown index is ignored. The record object outlives its last user here: only its components
// are emptied, since the chart cache owns the record itself.
void NavChartDataSet::RemoveChart(int32_t chartIndex) {
  const auto it = charts_.find(chartIndex);
  if (it == charts_.end()) return;
  if (NavChartRecord* record = it->second.Record) {
    if (record->RefCount > 0) --record->RefCount;
    if (record->RefCount == 0) record->EmptyComponents();
  }
  charts_.erase(it);
}

std::vector<int32_t> NavChartDataSet::ChartIndices() const {
  std::vector<int32_t> indices;
  indices.reserve(charts_.size());
  for (const auto& chart : charts_) indices.push_back(chart.first);
  return indices;
}

// Absent charts share one static empty entry, so the reference is valid either way. A reference to
// a real entry lasts until that chart is removed, because map nodes do not move when others are
// added.
const NavChartEntry& NavChartDataSet::GetChartEntry(int32_t chartIndex) const {
  static const NavChartEntry kNoEntry;
  const auto it = charts_.find(chartIndex);
  return it == charts_.end() ? kNoEntry : it->second;
}

int32_t NavChartDataSet::GetSlot(int32_t chartIndex, int32_t kind) const {
  if (kind < 0 || kind >= kNavKinds) return -1;
  const auto it = charts_.find(chartIndex);
  return it == charts_.end() ? -1 : it->second.Slots[static_cast<size_t>(kind)];
}

// Appending keeps the list in activation order, with the oldest activation at the front.
void NavChartDataSet::AddActiveSlot(int32_t slot, int32_t kind) {
  if (kind < 0 || kind >= kNavKinds) return;
  active_[static_cast<size_t>(kind)].push_back(slot);
}

void NavChartDataSet::RemoveActiveSlot(int32_t slot) {
  for (std::vector<int32_t>& list : active_) {
    const auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end()) {
      list.erase(it);
      return;
    }
  }
}

// The context is stored only after the core has initialised it, so a failed attempt leaves nothing
// half made behind and the next call starts afresh.
NavChartContext* NavChartDataSet::GetChartContext() {
  if (context_) return context_.get();
  auto context = std::unique_ptr<NavChartContext>(new (std::nothrow) NavChartContext);
  if (!context || NavCoreInitChartContext(*context, width_, height_) != kNavOk) return nullptr;
  context_ = std::move(context);
  return context_.get();
}

void NavChartDataSet::FreeChartContext() { context_.reset(); }

// Tables are made from the front and never released, so the first empty place proves that no later
// table can hold the key. A new table is therefore made before an emptied one is reused; the
// search for key -1 runs only once all four exist.
NavTextTable* NavChartDataSet::GetCellSlot(int32_t key) {
  for (std::unique_ptr<NavTextTable>& table : texts_) {
    if (!table) {
      table.reset(new (std::nothrow) NavTextTable);
      if (!table) return nullptr;
      NavCoreInitCell(*table);
      return table.get();
    }
    if (table->Key == key) return table.get();
  }
  for (std::unique_ptr<NavTextTable>& table : texts_)
    if (table->Key == -1) return table.get();
  // The turn moves only when a table in use is taken over: with four full tables, successive new
  // keys get tables 0, 1, 2, 3 and then 0 again. The table still carries its old key on return.
  NavTextTable* table = texts_[textTurn_].get();
  textTurn_ = (textTurn_ + 1) % texts_.size();
  return table;
}

void NavChartDataSet::ClearCellSlot(int32_t key) {
  for (std::unique_ptr<NavTextTable>& table : texts_)
    if (table && table->Key == key) NavCoreInitCell(*table);
}

// One context serves every station component of this data set. Each call sets its index format and
// window before opening the table, so a pointer from an earlier call then describes the newest
// component.
NavStationContext* NavChartDataSet::GetStationContext(const NavStationComponent& component, int32_t slot) {
  if (!stations_) {
    auto context = std::unique_ptr<NavStationContext>(new (std::nothrow) NavStationContext);
    if (!context || NavIsError(NavCoreInitStationContext(*context))) return nullptr;
    stations_ = std::move(context);
  }
  NavStationContext& c = *stations_;
  NavCoreSetIndexFormat(c, component.FirstIndexValue == 0 ? 3 : 2, component.FirstIndexValue);
  c.WindowFirst = component.WindowFirst;
  c.WindowLast = component.WindowLast;
  // The core's station table holds one section table: opening it selects
  // the stations' section and table.
  const uint32_t opened = NavCoreOpenStationTable(c, slot);
  if (NavIsError(opened) || !c.Open) return nullptr;
  return stations_.get();
}

NavStationContext* NavChartDataSet::GetComponent(int32_t chartIndex, int32_t kind) {
  // Checked before the chart lookup, so a bad kind raises even when the chart is absent.
  if (kind < 3 || kind > 5)
    ThrowInternalError(kNavChartDataSetSource, kNavStationComponentLine, kNavErrorOpen);
  const auto it = charts_.find(chartIndex);
  if (it == charts_.end() || it->second.Record == nullptr) return nullptr;
  const NavStationComponent& component = it->second.Record->GetStationComponent(kind);
  if (!component.HasStations()) return nullptr;
  return GetStationContext(component, it->second.Slots[static_cast<size_t>(kind)]);
}

namespace {

// Two components count as the same data when extent, station count and level agree; the stations
// themselves are not compared.
bool SameSummary(const NavStationComponent& a, const NavStationComponent& b) {
  return a.Extent.X0 == b.Extent.X0 && a.Extent.Y0 == b.Extent.Y0 && a.Extent.X1 == b.Extent.X1 &&
         a.Extent.Y1 == b.Extent.Y1 && a.StationCount == b.StationCount && a.Level == b.Level;
}

bool Qualifies(const NavStationComponent& c, int32_t cls, const NavRect* rectangle, int32_t level) {
  if (!c.HasStations()) return false;
  // Without a class the test allows one level more than the component's own: Level 5 passes a
  // requested level of 6. With a class, the class's own level and extent decide, and Level 5
  // passes up to 5.
  if (cls < 0)
    return level - 1 <= c.Level && (rectangle == nullptr || NavRectsMeet(*rectangle, c.Extent) != 0);
  const auto it = c.Classes.find(cls);
  if (it == c.Classes.end()) return false;
  return level <= it->second.Level &&
         (rectangle == nullptr || NavRectsMeet(*rectangle, it->second.Extent) != 0);
}

}  // namespace

bool NavChartDataSet::ListStationCharts(int32_t cls, const NavRect* rectangle, int32_t level,
                                        std::vector<NavStationChartEntry>& output) {
  output.clear();
  std::array<std::vector<NavStationChartEntry>, kNavSetRanks> buckets;
  for (const auto& [index, chart] : charts_) {
    const NavChartRecord* record = chart.Record;
    if (record == nullptr) continue;
    NavStationChartEntry entry;
    for (size_t k = 0; k < 3; ++k) {
      const NavStationComponent& c = record->StationComponents[k];
      if (!Qualifies(c, cls, rectangle, level)) continue;
      entry.Components[k] = &c;
      entry.ChartIndex = index;
    }
    // The index is set only when some component qualified, so -1 means that this chart has nothing
    // to list.
    if (entry.ChartIndex < 0) continue;
    const int32_t rank = record->Rank;
    // The rank is checked when the folder is made; the guard keeps a record
    // made any other way out of the buckets' range.
    if (rank < 0 || rank >= kNavSetRanks) continue;
    // Looks for each component among the entries already chosen. The first one without an equal
    // adds the whole entry, which carries all its qualifying components, so the loop stops to
    // avoid adding it twice. A chart whose components all have equals at the same or a
    // lower-numbered rank is left out.
    for (size_t k = 0; k < 3; ++k) {
      if (entry.Components[k] == nullptr) continue;
      int32_t foundRank = -1;
      size_t foundAt = 0;
      for (int32_t b = 0; b < kNavSetRanks && foundRank < 0; ++b) {
        const std::vector<NavStationChartEntry>& bucket = buckets[static_cast<size_t>(b)];
        for (size_t i = 0; i < bucket.size(); ++i) {
          const NavStationComponent* other = bucket[i].Components[k];
          if (other != nullptr && SameSummary(*other, *entry.Components[k])) {
            foundRank = b;
            foundAt = i;
            break;
          }
        }
      }
      if (foundRank < 0) {
        buckets[static_cast<size_t>(rank)].push_back(entry);
        break;
      }
      // The lower-numbered rank wins whatever the chart order: if chart 1 of rank 3 is listed and
      // chart 2 of rank 1 has an equal component, chart 1's entry is erased and chart 2 goes into
      // bucket 1. At equal rank the earlier entry stays.
      if (foundRank > rank) {
        std::vector<NavStationChartEntry>& bucket = buckets[static_cast<size_t>(foundRank)];
        bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(foundAt));
        buckets[static_cast<size_t>(rank)].push_back(entry);
        break;
      }
    }
  }
  for (const std::vector<NavStationChartEntry>& bucket : buckets)
    output.insert(output.end(), bucket.begin(), bucket.end());
  return !output.empty();
}

// Only grows. Growing may move the array, which ends the life of pointers from earlier listings.
void NavChartDataSet::EnsureSummaries(size_t count) {
  if (summaries_.size() < count) summaries_.resize(count);
}

bool NavChartDataSet::ListCellComponents(int32_t kind, const NavRect* rectangle, int32_t level,
                                         const NavComponentSummary*& summaries, int32_t& count) {
  summaries = nullptr;
  count = 0;
  if (kind < 0 || kind > 2) ThrowInternalError(kNavChartDataSetSource, kNavCellComponentLine, kNavErrorOpen);
  // Each chart adds at most one component, so room for every chart keeps the unchecked writes at
  // the end in range.
  EnsureSummaries(charts_.size());
  for (std::vector<tListed>& bucket : buckets_) bucket.clear();
  for (const auto& [index, entry] : charts_) {
    const NavChartRecord* record = entry.Record;
    if (record == nullptr) continue;
    if (record->ClassFlag == 1 && Option == 0) continue;
    const NavCellComponent& c = record->CellComponents[static_cast<size_t>(kind)];
    if (c.Count <= 0 || c.HighestLevel < level) continue;
    if (rectangle != nullptr && NavRectsMeet(*rectangle, c.Extent) == 0) continue;
    // Two buckets per rank, class-1 charts first: rank 2 gives bucket 4 for class 1 and 5 for the
    // rest, and ranks 0..4 fill 0..9. A negative rank turns into a huge unsigned number, which the
    // check below also stops.
    const size_t bucket = static_cast<size_t>(2 * record->Rank + (record->ClassFlag == 1 ? 0 : 1));
    // The rank is checked when the folder is made; the guard keeps a record
    // made any other way out of the buckets' range.
    if (bucket >= buckets_.size()) continue;
    buckets_[bucket].push_back({&c, entry.Slots[static_cast<size_t>(kind)]});
  }
  for (const std::vector<tListed>& bucket : buckets_)
    for (const tListed& listed : bucket)
      summaries_[static_cast<size_t>(count++)] = SummaryOf(*listed.Component, listed.Slot);
  if (count == 0) return false;
  summaries = summaries_.data();
  return true;
}

// Shares its storage with ListCellComponents, so a call overwrites the first summary of an earlier
// listing. The kind is checked only once the chart is found.
const NavComponentSummary* NavChartDataSet::GetCellSummary(int32_t chartIndex, int32_t kind) {
  const auto it = charts_.find(chartIndex);
  if (it == charts_.end() || it->second.Record == nullptr) return nullptr;
  const NavCellComponent& c = it->second.Record->GetCellComponent(kind);
  if (c.Count <= 0) return nullptr;
  EnsureSummaries(1);
  summaries_[0] = SummaryOf(c, it->second.Slots[static_cast<size_t>(kind)]);
  return summaries_.data();
}

// Writes into the shared record, so the cell is disabled for every data set holding the chart, and
// the cache mutex must be held. The loop does not stop at the first match, since several
// descriptors may carry the number.
bool NavChartDataSet::DisableCell(int32_t chartIndex, int32_t kind, int32_t cellNumber) {
  const auto it = charts_.find(chartIndex);
  if (it == charts_.end() || it->second.Record == nullptr) return false;
  NavCellComponent& c = it->second.Record->GetCellComponent(kind);
  bool disabled = false;
  for (NavCellDescriptor& cell : c.Cells) {
    if (static_cast<int32_t>(cell.CellNumber) == cellNumber) {
      cell.CellNumber = 0xFFFF;
      disabled = true;
    }
  }
  return disabled;
}

}  // namespace Orvane
