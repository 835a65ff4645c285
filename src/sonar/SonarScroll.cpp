// The scroll step: the Sonar task takes one pending column of a chart slot,
// decides whether the chart speed uses it, works out its surface and bottom
// rows, tells the range-cell and chart-update subscribers, and writes it
// into every data view of the slot (one decimated canvas column each) and
// every display view's window. Also the replay step that the simulator tick
// paces. All of it runs on the Sonar task under the package lock.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "events/PackageEventGenerator.h"
#include "graphics/Canvas.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonar/log/SonarLogReplay.h"

namespace {

constexpr float kSyntheticSurfaceDepth = 6.8f;  // feet
constexpr int32_t kSurfaceRowOffset = 96;       // int32 of the ping-parameter block
constexpr int32_t kBottomRowOffset = 100;
constexpr int16_t kConventionalFill = 50;
constexpr int32_t kFishAlarmByte = 28;  // of record 9

int32_t Int32At(const uint8_t* block, int32_t offset) {
  int32_t value = 0;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// One canvas column of levels from (x, y) down, cut to the canvas.
void PutColumn(tCanvas& canvas, int32_t x, int32_t y, const uint8_t* levels, int32_t rows) {
  tPixelBuffer& pixels = canvas.GetPixels();
  if (!pixels.HasPixels() || x < 0 || x >= canvas.GetWidth()) return;
  const int32_t last = std::min(rows, canvas.GetHeight() - y);
  for (int32_t j = std::max(0, -y); j < last; ++j) {
    const int32_t index = pixels.IndexOf(x, y + j);
    if (canvas.IsEightBit())
      pixels.Pixels8()[index] = levels[j];
    else
      pixels.Pixels16()[index] = levels[j];
  }
}
}  // namespace

void tSonar::SetStepReady(bool ready) {
  tKernelLockScope kernel;
  stepReady_ = ready ? 1 : 0;
  // Time the tick banked while the step ran may hold the next column.
  if (ready) ReleaseDueColumn();
}

void tSonar::OnScrollChart() {
  bool demoOff = false;
  {
    tLockScope lock(lock_);
    int32_t s = -1;
    for (int32_t k = 0; k < kSonarChartSlotCount && s < 0; ++k) {
      const int32_t candidate = (currentSlot_ + k) % kSonarChartSlotCount;
      if (buffers_[candidate].Pending) s = candidate;
    }
    if (s < 0) return;
    currentSlot_ = s;
    PublishPingPeriod();
    buffers_[s].Pending = 0;
    SetStepReady(false);
    if (chartStateDirty_) {
      chartStateDirty_ = 0;
      StoreChartState();
    }
    tSonarSlot& slot = slots_[s];
    const tSonarChartSettings& chart = copies_.Chart;
    if (replayActive_) {
      if (!slot.DepthValid) slot.ColumnValueA = 0;
      slot.ColumnValueA = std::min<int16_t>(slot.ColumnValueA, 100);
      slot.ChartLevel = ComputeChartLevel(slot.CurrentSensitivity, activeChannel_);
    }
    const bool candidate = chart.ScrollChart && slot.LastCounter < slot.ColumnCounter;
    if (!candidate) {
      slot.SpeedCountdown = 8 - chart.ChartSpeed;
    } else if (slot.SpeedCountdown > 0) {
      --slot.SpeedCountdown;
    } else {
      // The first demo column after interference was seen ends demo mode.
      if (!demoModeKnown_ && interferenceSeen_) {
        demoModeKnown_ = 1;
        demoOff = true;
      }
      const float U = chart.UpperLimit, L = chart.LowerLimit;
      const double cellHeight = (double(L) - U) / kSonarColumnCells;
      tSonarColumnBuffer& b = buffers_[s];
      if (replayActive_) {
        // The cells span the range the column was stored at, which the
        // automatic range may have changed since. A range the chart cannot
        // divide by leaves an empty column; the share is held to the column
        // before it becomes a cell number (a log's limit need not be a
        // number the chart can hold).
        const float laidOut = b.LowerAtStore > 0.0f ? b.LowerAtStore : L;
        const float share = laidOut > 0.0f ? b.ColumnLowerLimit / laidOut * kSonarColumnCells : 0.0f;
        const int32_t first = share > 0.0f ? int32_t(std::min(share, float(kSonarColumnCells))) : 0;
        std::memset(b.Cells + first, 0, size_t(kSonarColumnCells - first));
        b.LowerAtStore = laidOut;
        int32_t cleared = 0;
        if (U > 0.0f && L > 0.0f)
          cleared = std::clamp(RoundToInt(double(U) / (double(L) / kSonarExtraCells)), 0, kSonarExtraCells);
        std::memset(b.Extra, 0, size_t(cleared));
        ResampleColumn(kSonarColumnCells, b.Cells, kSonarExtraCells - cleared, b.Extra + cleared);
      }
      tSonarChartSource source;
      tPackageSonar().ReadSetting8(source);
      double surface = 0.0, bottom = 0.0;
      if (s < 2) {
        tRef<tMsgSNNewSonarPingConfiguration> configuration;
        tKeyedList& list = lists_[kSonarPingConfigurationList];
        for (int32_t i = 0; i < list.Count(); ++i) {
          // This list is held back by the Sonar task's own queue.
          if (MailboxTable.QueueLength(ownAddress_) >= kFullQueue) continue;
          tRef<tMsgSNNewSonarPingConfiguration> m = tRef<tMsgSNNewSonarPingConfiguration>::New();
          if (!m) continue;
          std::memcpy(m->Configuration, pingParameters_[s], tMsgSNNewSonarPingConfiguration::kSize);
          MailboxTable.Send(list.At(i)->address, tMessageRef(std::move(m)), kSonarSendWait);
        }
        surface = Int32At(pingParameters_[s], kSurfaceRowOffset) * cellHeight;
        bottom = Int32At(pingParameters_[s], kBottomRowOffset) * cellHeight;
        if (replayActive_ && slots_[0].DepthValid) bottom = slots_[0].SlotDepth;
      }
      if (replayActive_) {
        bottom -= U;
        const double middle = U + (double(L) - U) * 0.5;
        if (depths_[0].Depth + 2.0 > middle && depths_[0].Valid) bottom = middle;
      }
      if (!slot.DepthValid) surface = 0.0;
      if (syntheticReplay_) surface = kSyntheticSurfaceDepth;
      int32_t surfaceRow = 0, bottomRow = 0;
      if (cellHeight > 0.0) {
        surfaceRow = RoundToInt((surface - U) / cellHeight);
        bottomRow = RoundToInt((bottom - U) / cellHeight);
      }
      if (zoomed_) bottomRow /= 2;
      if (bottomRow == 0) bottomRow = 1;
      surfaceRow = std::clamp(surfaceRow, -32768, 32767);
      bottomRow = std::clamp(bottomRow, -32768, 32767);
      const bool testsOff = copies_.TestOptions.FirstValue() == 0;
      if (testsOff) filters_[s].PingFilter(b.Cells, slot.PingFilterCount);
      SendRangeCellUpdate(uint8_t(slot.ChartLevel), int16_t(bottomRow), int16_t(surfaceRow));
      std::memcpy(fishBuffers_[s], b.Cells, kSonarColumnCells);
      const tSonarChannelBlock& block1 = copies_.Channels.Conventional;
      if (testsOff && (block1.FishSymbols || block1.FishDepth))
        filters_[s].SurfaceFilter(fishBuffers_[s], uint8_t(slot.ChartLevel),
                                  slot.DepthValid ? bottomRow : kSonarColumnCells);
      if (slot.DepthValid)
        detectors_[s].Detect(fishBuffers_[s], uint8_t(slot.ChartLevel), surfaceRow, bottomRow,
                             slot.UsedColumns, true, alarms_[kFishAlarmByte] != 0, fishAlarms_);
      ScrollChart(int16_t(surfaceRow), int16_t(bottomRow));
      ++slot.UsedColumns;
      slot.SpeedCountdown = 8 - chart.ChartSpeed;
      SendChartUpdate();
    }
    ++slot.ColumnCounter;
  }
  SetStepReady(true);
  if (demoOff) tPackageEventGenerator().SaveDemoMode(false);
  RaiseFishAlarms();
}

void tSonar::OnSimulateColumn() {
  {
    tKernelLockScope kernel;
    columnPosted_ = 0;
    if (!stepReady_) return;
    stepReady_ = 0;
  }
  bool produced = false;
  tSonarReplayAfterLock work;
  {
    tLockScope lock(lock_);
    // The tick posts at every expiry of the ping period: the next slot's
    // simulated ping parameters, then one replay step when a replay runs.
    GenerateSimulatedColumn();
    if (replayActive_ && copies_.Chart.ScrollChart) {
      const int32_t simulated = currentSlot_;
      produced = ReplayStep(simulated, replayChannel_);
      // A log's frame fills the slot it was recorded for, which need not be
      // the one just simulated (the scroll step then goes on from it): that
      // slot takes its own simulated parameters, so that every slot a log
      // feeds pings at its own period and carries the values the pages read.
      for (int32_t t = 0; t < kSonarChartSlotCount; ++t)
        if (t != simulated && buffers_[t].Pending) SimulateSlot(t);
    }
    work = Replay().TakeAfterLock();
  }
  // The scroll step of a produced column sets the flag again.
  if (!produced) SetStepReady(true);
  RunReplayAfterLock(work);
}

void tSonar::ScrollChart(int16_t position1, int16_t position2) {
  tLockScope lock(lock_);
  const int32_t s = currentSlot_;
  if (!slots_[s].DepthValid) position1 = position2 = 0;
  UpdateGainRamp(s);
  for (int32_t i = 0; i < viewCount_; ++i) {
    tSonarChart* view = views_[i].Get();
    if (view != nullptr && view->Slot == s && view->IsDataView())
      WriteDataViewColumn(i, *view, s, position1, position2);
  }
  for (int32_t i = 0; i < viewCount_; ++i) {
    tSonarChart* view = views_[i].Get();
    if (view != nullptr && view->Slot == s && !view->IsDataView()) UpdateDisplayView(*view);
  }
  ColourNewestColumn(s, position1, position2);
  if (s == 2) ColourNewestColumn(3, position1, position2);
  if (scrollUpdatesOn_) MoveViews(s);
}

void tSonar::WriteDataViewColumn(int32_t index, tSonarChart& view, int32_t slot, int16_t position1,
                                 int16_t position2) {
  const tRef<tCanvas> canvas = tCanvas::Find(view.Canvas);
  const int32_t e = SonarDecimationShift(view.Height, zoomed_ != 0);
  uint8_t levels[kSonarColumnCells];
  const int32_t rows = std::clamp<int32_t>(view.Height, 0, kSonarColumnCells);
  for (int32_t j = 0; j < rows; ++j) {
    const int32_t cell = j << e;
    levels[j] = cell < kSonarColumnCells ? buffers_[slot].Cells[cell] : 0;
  }
  if (canvas) {
    PutColumn(*canvas, view.WriteX, view.WriteY, levels, rows);
    tSonarChart* fourth = viewCount_ > 3 ? views_[3].Get() : nullptr;
    if (index == 2 && fourth != nullptr && fourth->IsDataView() && views_[0]) {
      // The split view's second picture follows the first view's position.
      if (const tRef<tCanvas> other = tCanvas::Find(fourth->Canvas))
        for (int32_t dx = 0; dx < 3; ++dx)
          PutColumn(*other, views_[0]->WriteX + dx, views_[0]->WriteY, levels, rows);
    }
  }
  FillColumnRecord(view, slot, position1, position2);
  if (view.WriteX >= 0 && view.WriteX < int32_t(view.Columns.size()))
    view.Columns[size_t(view.WriteX)].RowShift = int8_t(e);
  // A waypoint mark on the overwritten column goes with it.
  view.Marks.erase_if([&view](const tSonarChartMark& m) { return m.RingPosition == view.WriteX; });
}

void tSonar::FillColumnRecord(tSonarChart& view, int32_t slot, int16_t position1, int16_t position2) {
  if (view.WriteX < 0 || view.WriteX >= int32_t(view.Columns.size())) return;
  const tSonarSlot& s = slots_[slot];
  tChartColumn& c = view.Columns[size_t(view.WriteX)];
  c.Height = view.Height;
  c.ValueB = s.ColumnValueB;
  if (slot < 2) {
    c.Fill = kConventionalFill;
  } else {
    c.Fill = int16_t(256 - s.ColumnSum * 256 / 100);
    if (copies_.Gain[slot].SecondAutoFlag) {
      tKernelLockScope kernel;
      chartState_.Adjustment(4, slot, 1) = int16_t(s.ColumnSum / 2);
    }
  }
  c.ValueA = s.ColumnValueA;
  c.Position1 = position1;
  c.Position2 = position2;
  c.Id = view.NextColumnId++;
  view.UsedColumnBase = c.Id - slots_[slot].UsedColumns;
  c.Upper = copies_.Chart.UpperLimit;
  c.Lower = buffers_[slot].LowerAtStore;
  c.Cells = kSonarColumnCells;
  c.WaterTemperature = temperatures_[0].Valid ? temperatures_[0].Value : kSonarNoTemperature;
  c.SequenceNumber = buffers_[slot].SequenceNumber;
  c.Flag = fixFlag_;
  c.Position = fixPosition_;
  c.DepthValid = slots_[0].DepthValid;
  c.SlotDepth = slots_[0].SlotDepth;
}

void tSonar::ColourNewestColumn(int32_t slot, int16_t position1, int16_t position2) {
  tSonarSlot& s = slots_[slot];
  const uint8_t level = uint8_t(s.ChartLevel);
  const bool fill =
      s.DepthValid && copies_.Channels.Conventional.FishSymbols && copies_.TestOptions.Bytes[1] == 0;
  int32_t count = 0;
  DrawChartColumns(palettes_[slot], buffers_[slot].Cells, level, level, position1, position2, fill,
                   s.CountThreshold, kSonarColumnCells, false, count, gainRamps_[slot]);
  s.RedrawFrom = count;
}

void tSonar::MoveViews(int32_t slot) {
  for (int32_t i = 0; i < viewCount_; ++i) {
    tSonarChart* view = views_[i].Get();
    if (view == nullptr || view->Slot != slot) continue;
    if (view->IsDataView()) {
      view->WriteX = int16_t(view->Width > 0 ? (view->WriteX + 1) % view->Width : -view->Width);
      if (!IsFrozen(*view)) {
        view->DisplayX = view->WriteX;
        view->DisplayY = view->WriteY;
      }
    } else {
      if (!IsFrozen(*view)) FollowNewestColumns(*view);
      KeepWindow(*view);
    }
  }
}
