/*
 * Keeps a view's layer table and makes two temporary changes that must each be undone. Apply hands
 * the table to the core, which rebuilds the chart's class set; ApplyMask then clears classes in
 * that set for one sweep, and EndMask puts back the saved copy. Simplify changes the table itself
 * and applies it until Undo. Each change has a single backup, so neither may be nested in itself.
 */
#include "chartlib/NavLayerStates.h"

#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDrawSettings.h"

namespace Orvane {

namespace {

template <size_t N>
void ClearClasses(NavChartContext& chart, const std::array<uint8_t, N>& classes) {
  for (uint8_t c : classes) NavCoreDisableClass(chart, c);
}

// The class sets each sweep mask switches off, by eNavSweepMask.
struct tMaskRow {
  bool Points, Single, Lines, SeaAreas, Areas;
};
// Rows follow the order of eNavSweepMask, whose value is the index.
constexpr std::array<tMaskRow, 4> kMaskRows = {{
    {false, true, true, true, true},   // point
    {true, false, true, true, true},   // top
    {true, true, true, false, true},   // sea
    {true, true, false, true, false},  // line and area
}};

constexpr size_t At(int32_t index) { return static_cast<size_t>(index); }

}  // namespace

void NavLayerEntryFromValue(int32_t value, NavLayerEntry& entry) {
  if (value == 3) {
    entry.State = 2;
    entry.Partly = 2;
    return;
  }
  entry.State = value == 2 ? 1 : 0;
  entry.Partly = 1;
}

// Inverts NavLayerEntryFromValue: table value 2 becomes state 1 and returns as 2.
int32_t NavLayerValueOfState(int32_t state) {
  if (state == 1) return 2;
  if (state == 0) return 1;
  return 3;
}

NavLayerStates::NavLayerStates(NavChartDataSet* dataSet, NavDrawSettings& settings)
    : dataSet_(dataSet), settings_(settings) {
  if (settings_.Draw) table_ = settings_.Draw->LayerStates;
}

NavChartContext* NavLayerStates::Chart() const { return dataSet_ ? dataSet_->GetChartContext() : nullptr; }

void NavLayerStates::Apply() {
  if (!settings_.Draw) return;
  if (NavChartContext* chart = Chart())
    NavCoreApplyClassStates(*settings_.Draw, *chart, table_);
  else
    settings_.Draw->LayerStates = table_;
}

void NavLayerStates::ApplyMask(eNavSweepMask mask) {
  NavChartContext* chart = Chart();
  if (!chart) return;
  savedMask_ = chart->Classes;
  masked_ = true;
  const tMaskRow& row = kMaskRows[static_cast<size_t>(mask)];
  if (row.Points) ClearClasses(*chart, kNavPointClassSet);
  if (row.Single) NavCoreDisableClass(*chart, kNavSinglePointClass);
  if (row.Lines) ClearClasses(*chart, kNavLineClassSet);
  if (row.SeaAreas) ClearClasses(*chart, kNavSeaAreaClassSet);
  if (row.Areas) ClearClasses(*chart, kNavAreaClassSet);
}

void NavLayerStates::EndMask() {
  if (NavChartContext* chart = Chart()) chart->Classes = savedMask_;
  masked_ = false;
}

void NavLayerStates::RestoreIfMasked() {
  if (masked_) EndMask();
}

void NavLayerStates::Simplify(int32_t type) {
  // The backup is taken whatever the type is, so Undo need not know which changes were made.
  backup_ = table_;
  saved_ = 1;
  savedValue_ = settings_.Options.ThirdValue;
  if (type == kNavSimplifyDrawing) {
    settings_.Options.ThirdValue = 1;
    table_[At(26)] = table_[At(1)] = 1;
  } else if (type == kNavSimplifyQuery) {
    table_[At(8)] = table_[At(26)] = table_[At(1)] = 1;
  } else {
    settings_.Options.ThirdValue = 1;
  }
  Apply();
}

void NavLayerStates::Undo() {
  if (saved_ != 0) {
    table_ = backup_;
    settings_.Options.ThirdValue = savedValue_;
    saved_ = 0;
  }
  // Runs even when nothing was saved, so Undo also rebuilds the class set from the current table.
  Apply();
}

}  // namespace Orvane
