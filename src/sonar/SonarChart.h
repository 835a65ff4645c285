#pragma once
// A sonar chart view. A data view keeps the history of the columns of one
// chart slot as a ring: its 8-bit canvas holds one echo level per pixel,
// one canvas column per ring position, and a column record per position.
// A display view is a window onto its data view's ring: its 16-bit canvas
// is a ring of the columns drawn, and its window names the newest and the
// oldest column id it shows. Sonar pages create views through the sonar
// proxy and name them by tResourceID; the event generator makes the four
// data views at start.
//
// Guarded by the sonar package's lock (Sonar.h). The view table holds
// handles that do not count as clients: when the last tResourceID goes the
// view leaves the table (tSonar::RemoveChart).

#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

inline constexpr int32_t kSonarColumnCells = 1920;

// A data view's row j holds cell j << shift: the smallest shift that fits
// the 1920 cells into its rows, counted as half of them while the package is
// zoomed (0 when they fit). The scroll step writes a column's rows with it
// and keeps it in the column's record, which the renderer reads the rows
// with: zoom comes and goes with the pages, and a column keeps the rows it
// was written with.
constexpr int32_t SonarDecimationShift(int32_t rows, bool zoomed) {
  const int32_t h = zoomed ? rows / 2 : rows;
  int32_t e = 0;
  while (e < 11 && (kSonarColumnCells >> e) > h) ++e;
  return e;
}
// A column record's water temperature when none was known.
inline constexpr float kSonarNoTemperature = -10000.0f;

// One stored column; every field zero when the ring is made.
struct tChartColumn {
  int16_t ValueA = 0;  // the slot's minimum sensitivity when written
  int16_t ValueB = 0;  // the slot's automatic sensitivity when written
  int16_t Fill = 0;
  int16_t Position1 = 0;  // surface row in cells
  int16_t Position2 = 0;  // bottom row in cells (0 stands for 1920)
  int16_t Height = 0;
  int8_t RowShift = 0;  // the decimation shift its data-view rows were written with
  float Upper = 0.0f;   // feet
  float Lower = 0.0f;   // feet
  int16_t Cells = 0;
  int32_t Id = 0;
  uint8_t Flag = 0;         // the fix's flag byte kept with the position
  tMercatorPoint Position;  // the last fix when the column was written
  uint8_t DepthValid = 0;
  float SlotDepth = 0.0f;  // feet
  // Water temperature 1 (degrees Celsius) when it was valid, else
  // kSonarNoTemperature.
  float WaterTemperature = 0.0f;
  int32_t SequenceNumber = 0;
};

// A waypoint stored at a column of the ring.
struct tSonarChartMark {
  uint16_t WaypointSlot = 0;
  int32_t RingPosition = 0;
  tString Name;
  int32_t Icon = 0;
  float Depth = 0.0f;
};

// A growable array held in the arena, like the view that owns it (the
// runtime's containers would hide their memory from the view's block).
// Adding to a full array makes room for n + n/2 + 1; without room nothing
// is added.
template <class T>
class tSonarArray {
public:
  tSonarArray() = default;
  tSonarArray(const tSonarArray&) = delete;
  tSonarArray& operator=(const tSonarArray&) = delete;
  tSonarArray(tSonarArray&& other) noexcept { Swap(other); }
  tSonarArray& operator=(tSonarArray&& other) noexcept {
    Swap(other);
    return *this;
  }

  size_t size() const { return size_t(count_); }
  bool empty() const { return count_ == 0; }
  T& operator[](size_t i) const { return *elements_.At(ptrdiff_t(i)); }
  T* begin() const { return elements_.Get(); }
  T* end() const { return elements_.Get() + count_; }

  // n copies of value; false (and empty) when the arena has no room.
  bool assign(size_t n, const T& value) {
    clear();
    if (n == 0) return true;
    tRef<T> made;
    if (!made.Allocate(int32_t(n))) return false;
    for (size_t i = 0; i < n; ++i) *made.At(ptrdiff_t(i)) = value;
    elements_ = std::move(made);
    count_ = capacity_ = int32_t(n);
    return true;
  }
  bool push_back(const T& value) {
    if (count_ == capacity_) {
      const int32_t room = capacity_ + capacity_ / 2 + 1;
      tRef<T> grown;
      if (!grown.Allocate(room)) return false;
      for (int32_t i = 0; i < count_; ++i) *grown.At(i) = std::move(*elements_.At(i));
      elements_ = std::move(grown);
      capacity_ = room;
    }
    *elements_.At(count_++) = value;
    return true;
  }
  // Removes the elements the predicate picks; the others keep their order.
  template <class tPredicate>
  void erase_if(tPredicate pick) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i)
      if (!pick(*elements_.At(i))) {
        if (kept != i) *elements_.At(kept) = std::move(*elements_.At(i));
        ++kept;
      }
    for (int32_t i = kept; i < count_; ++i) *elements_.At(i) = T();
    count_ = kept;
  }
  void clear() {
    elements_ = tRef<T>();
    count_ = capacity_ = 0;
  }
  void Swap(tSonarArray& other) noexcept {
    std::swap(elements_, other.elements_);
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
  }

private:
  tRef<T> elements_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

class tSonarChart : public tResourceObject {
public:
  static constexpr int32_t kNoWindowRight = -100;
  static constexpr int32_t kNoWindowLeft = -101;

  int16_t Width = 0;   // columns in the ring (data view) or canvas width
  int16_t Height = 0;  // canvas rows
  int16_t RequestedWidth = 0;
  int16_t RequestedHeight = 0;
  int32_t ValueC = 0;
  uint8_t ValueD = 0;
  int16_t DisplayX = 0;  // ring index of the newest visible column
  int16_t DisplayY = 0;
  int16_t WriteX = 0;  // ring index where the next column goes
  int16_t WriteY = 0;
  int32_t WindowRight = kNoWindowRight;  // id of the newest column shown
  int32_t WindowLeft = kNoWindowLeft;    // id of the oldest column shown
  int32_t DrawnRight = 0;
  int32_t DrawnLeft = 0;
  int16_t ZoomMode = 0;
  tRef<tSonarChart> Source;  // display views: the data view they show
  tResourceID Canvas;
  int16_t ScaleStep = 0;
  float MetresPerRow = 0.0f;
  int16_t ValueF = 0;
  int32_t Slot = 0;
  uint8_t FlagG = 0;
  uint8_t FlagH = 0;
  int32_t NextColumnId = 0;
  // A data view's column id less the slot's used-column counter when the
  // column was written: fish are filed by that counter.
  int32_t UsedColumnBase = 0;
  tSonarArray<tChartColumn> Columns;  // one per ring position
  tSonarArray<tSonarChartMark> Marks;

  bool IsDataView() const { return !Source; }
  // The view whose ring this view shows: itself for a data view.
  tSonarChart& DataView() { return Source ? *Source : *this; }
  bool HasColumnData() {
    return DataView().Width > 0 && int32_t(DataView().Columns.size()) >= DataView().Width;
  }
  // The id at a ring index (wrapped); -1 when the ring has no record there.
  int32_t IdAt(int32_t index) const;
  // The ring index of a column id; -1 when the ring no longer holds it.
  int32_t IndexOf(int32_t id) const;
  int32_t Wrap(int32_t index) const;

  // The last client went: the view leaves the package's table.
  void OnLastClient() override;
};
