#pragma once
// The charts one client works with: the host's chart view, or one
// information object's private set. It maps the chart indices the chart
// cache hands out to the chart records every data set shares, remembers
// which file slot serves each component of each chart, keeps per component
// kind the slots active in this data set (oldest activation first), and
// owns the chart core's working memory for this client: the chart context,
// four text tables taken in turn, and the station context.
//
// Component lookups of a kind outside their range raise NavInternalError
// with kNavChartDataSetSource: cell kinds (0..2) at line 499, station kinds
// (3..5) at line 514, kind 6.
//
// Thread ownership: none inside. The chart cache registers, activates and
// closes charts under its mutex; every other use keeps to one thread at a
// time per data set. Records are shared between data sets on different
// threads and are written only while the cache mutex is held: listings copy
// them and never write into them.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavStationComponent.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavRect.h"
#include "chartlib/core/NavTextTable.h"

namespace Orvane {

inline constexpr const char* kNavChartDataSetSource =
    "comps\\datbase\\library\\orvane\\navinterface\\NavChartDataSet";
inline constexpr int32_t kNavCellComponentLine = 499;
inline constexpr int32_t kNavStationComponentLine = 514;
inline constexpr int32_t kNavKinds = 7;
inline constexpr int32_t kNavSetRanks = 5;  // set ranks 0..4

// One chart set on disk, made by the chart cache and shared by every data
// set that opened it.
struct NavChartRecord {
  int32_t RefCount = 0;
  std::array<NavCellComponent, 3> CellComponents;        // kinds 0..2
  std::array<NavStationComponent, 3> StationComponents;  // kinds 3..5
  int32_t Rank = 0;                                      // the set rank of its folder
  int32_t ClassFlag = 0;                                 // 1: listed only with the option byte
  // Where the chart cache keeps it (folder text and base name).
  std::string FolderKey;
  std::string NameKey;

  NavChartRecord();
  NavCellComponent& GetCellComponent(int32_t kind);
  NavStationComponent& GetStationComponent(int32_t kind);
  // Frees the cells and resets every component, as when the record is new.
  void EmptyComponents();
};

struct NavChartEntry {
  NavChartRecord* Record = nullptr;
  std::array<int32_t, kNavKinds> Slots = {-1, -1, -1, -1, -1, -1, -1};
};

// One chart's station components that a listing chose (kinds 3, 4, 5;
// null where the kind did not qualify).
struct NavStationChartEntry {
  std::array<const NavStationComponent*, 3> Components = {nullptr, nullptr, nullptr};
  int32_t ChartIndex = -1;
};

// A cell component as one data set sees it: the record's values with the
// slot that serves the component here. The cells stay the record's.
struct NavComponentSummary {
  NavRect Extent;
  uint16_t HighestLevel = 0;
  uint16_t LowestLevel = 18;
  int32_t Count = 0;
  int32_t Slot = -1;
  const NavCellDescriptor* Cells = nullptr;
};

class NavChartDataSet {
public:
  static constexpr int32_t kHostWidth = 1280;
  static constexpr int32_t kHostHeight = 768;
  static constexpr int32_t kPrivateSize = 512;

  // The open-file limit is held to 1..8.
  NavChartDataSet(int32_t rasterWidth, int32_t rasterHeight, int32_t openFileLimit);
  // An information object's set: a 512 x 512 raster.
  static std::unique_ptr<NavChartDataSet> NavChartDataSetPrivate(int32_t openFileLimit);
  ~NavChartDataSet();
  NavChartDataSet(const NavChartDataSet&) = delete;
  NavChartDataSet& operator=(const NavChartDataSet&) = delete;

  // Registration, by the chart cache. An existing chart index keeps its
  // entry; a null record registers nothing.
  void SetComponents(int32_t chartIndex, NavChartRecord* record, const std::array<int32_t, kNavKinds>& slots);
  // Lowers the record's count and, at 0, empties its components.
  void RemoveChart(int32_t chartIndex);
  // The entry; an absent chart gives an entry with no record and no slots.
  const NavChartEntry& GetChartEntry(int32_t chartIndex) const;
  bool HasChart(int32_t chartIndex) const { return charts_.count(chartIndex) != 0; }
  // -1 when the chart is absent or the kind is 7 or more.
  int32_t GetSlot(int32_t chartIndex, int32_t kind) const;
  int32_t ChartCount() const { return static_cast<int32_t>(charts_.size()); }
  // The indices of the charts it holds, ascending.
  std::vector<int32_t> ChartIndices() const;

  // Active lists, by the chart cache.
  void AddActiveSlot(int32_t slot, int32_t kind);
  // Erases the first occurrence, searching kinds 0..6.
  void RemoveActiveSlot(int32_t slot);
  const std::vector<int32_t>& ActiveSlots(int32_t kind) const { return active_[static_cast<size_t>(kind)]; }
  std::vector<int32_t>& ActiveSlotsForUpdate(int32_t kind) { return active_[static_cast<size_t>(kind)]; }
  int32_t OpenFileLimit() const { return limit_; }

  // The chart context, made at the first call; null when the core refuses
  // it (the next call tries again).
  NavChartContext* GetChartContext();
  void FreeChartContext();
  // A text table for the slot's texts: its own when one holds them, else a
  // new or an unused one, else the next in turn (its old contents stay
  // until the caller loads it). Null when no table can be made.
  NavTextTable* GetCellSlot(int32_t key);
  // Empties the table holding the slot's texts.
  void ClearCellSlot(int32_t key);
  // The station context opened on the component's station table for slot,
  // read through the slot's page cache (the slot must be active); null when
  // it cannot be made or the table does not open (the context is kept for
  // the next call). A page that cannot be read raises the chart cache's
  // exception.
  NavStationContext* GetStationContext(const NavStationComponent& component, int32_t slot);
  // The station context opened on the chart's component of the kind (3..5);
  // null when the chart or its record is absent or the component has no
  // stations.
  NavStationContext* GetComponent(int32_t chartIndex, int32_t kind);
  // The charts whose station components have stations of the class (any
  // class when cls < 0) that meet the rectangle (any when null) at level:
  // one entry per chart, ranks 0..4 in turn, a component equal to one of a
  // lower-numbered rank left out. True when any.
  bool ListStationCharts(int32_t cls, const NavRect* rectangle, int32_t level,
                         std::vector<NavStationChartEntry>& output);
  bool ListStationChartsAnyClass(const NavRect* rectangle, int32_t level,
                                 std::vector<NavStationChartEntry>& output) {
    return ListStationCharts(-1, rectangle, level, output);
  }

  // The cell components of the kind (0..2) at or above level that meet the
  // rectangle (any when null), by set rank 0..4 and, within a rank, the
  // class-1 charts first; each group in chart index order. True when any.
  bool ListCellComponents(int32_t kind, const NavRect* rectangle, int32_t level,
                          const NavComponentSummary*& summaries, int32_t& count);
  // The chart's cell component of the kind as the first summary; null
  // when the chart, its record or its cells are absent.
  const NavComponentSummary* GetCellSummary(int32_t chartIndex, int32_t kind);
  // Disables every cell of the component carrying the number (a date-line
  // copy carries its cell's number too); true when any did.
  bool DisableCell(int32_t chartIndex, int32_t kind, int32_t cellNumber);

  int32_t RasterWidth() const { return width_; }
  int32_t RasterHeight() const { return height_; }

  // Listings include class-1 charts while this is not 0.
  uint8_t Option = 0;
  // Set by the host while it scans and adds chart sets.
  uint8_t Busy = 0;

private:
  struct tListed {
    const NavCellComponent* Component;
    int32_t Slot;
  };
  void EnsureSummaries(size_t count);

  std::vector<NavComponentSummary> summaries_;
  std::unique_ptr<NavChartContext> context_;
  std::array<std::unique_ptr<NavTextTable>, 4> texts_;
  uint32_t textTurn_ = 0;
  std::unique_ptr<NavStationContext> stations_;
  std::map<int32_t, NavChartEntry> charts_;
  std::array<std::vector<int32_t>, kNavKinds> active_;
  int32_t limit_ = 1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Reused between listings: per rank, class-1 charts then the others.
  std::array<std::vector<tListed>, 2 * kNavSetRanks> buckets_;
};

}  // namespace Orvane
