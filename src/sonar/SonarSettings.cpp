// Chart settings taking effect: a written record 7 (range, speed, pause),
// the range's configuration of the filters, detectors, gain ramp and
// palette scales, palette files, the demo chart's range, waypoints marked
// on the chart, the package's start and the fish of each slot.

#include <algorithm>
#include <cmath>
#include <vector>

#include "alarms/RaiseAlarm.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "events/StorageWatcher.h"
#include "gps/PackageGPS.h"
#include "kernel/ByteBlock.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarPaletteFile.h"
#include "sonar/SonarTables.h"
#include "sonar/module/PingConfiguration.h"
#include "sonar/module/SonarMaster.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The deepest chart middle: the 10000 scale stretched to the chart's 480
// rows.
float DeepestMiddle() { return ScaleSonarSpan471To480(0.0f, 10000.0f); }
constexpr float kDemoRange = 60.0f;  // feet, without a configuration file
constexpr float kSmallestConfiguredRange = 0.01f;
// Palette files are small; a longer file is refused rather than read.
constexpr int32_t kLargestPaletteFile = 1 << 20;
constexpr int32_t kReplayChannelWithChart = 3;
constexpr int32_t kRedrawAfterRange = 8;

}  // namespace

void tSonar::SetChartSettings(int32_t setup, const tSonarChartSettings& record, bool quiet) {
  bool scrollChanged = false;
  {
    tLockScope lock(lock_);
    if (!IsCurrentSetup(setup)) return;
    if (!quiet) stub_.HoldOff();
    // The chart never takes a span it cannot divide by or a speed it cannot
    // count down from.
    tSonarChartSettings r = record.Checked();
    const tSonarChartSettings old = copies_.Chart;
    scrollChanged = r.ScrollChart != old.ScrollChart;
    if (scrollChanged) DebugPrint("SetChartSettings: Scroll chart changed, notifying sonar master");
    const float U = r.UpperLimit;
    float middle = U + (r.LowerLimit - U) * 0.5f;
    const float oldMiddle = old.UpperLimit + (old.LowerLimit - old.UpperLimit) * 0.5f;
    if (U != old.UpperLimit || middle != oldMiddle) {
      const float deepest = DeepestMiddle();
      for (int32_t pass = 0; pass < 2 && middle > deepest; ++pass) {
        r.LowerLimit = U + (deepest - U) * 2.0f;
        middle = U + (r.LowerLimit - U) * 0.5f;
      }
      if (U != 0.0f || old.UpperLimit != 0.0f) {
        // Fish filed under the old range would stand at the wrong depth.
        for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot)
          detectors_[slot].Trim(slots_[slot].UsedColumns);
      } else {
        zoomSpans_[0] = zoomSpans_[1] = middle;
      }
      slots_[currentSlot_].SavedColumnValue = slots_[currentSlot_].ColumnValue;
      copies_.Chart = r;
      timeBase_ = GetMilliseconds();
      const float span = r.LowerLimit - U;
      for (int32_t i = 0; i < viewCount_; ++i)
        if (views_[i] && views_[i]->IsDataView() && views_[i]->Height > 0)
          views_[i]->MetresPerRow = span / float(views_[i]->Height);
      for (int32_t i = 0; i < viewCount_; ++i) {
        tSonarChart* view = views_[i].Get();
        if (view == nullptr || view->IsDataView()) continue;
        const tSonarChart& data = *view->Source;
        view->MetresPerRow =
            float(std::ldexp(double(data.MetresPerRow), data.ScaleStep - view->ScaleStep) * 0.5);
      }
      ApplyChartRange();
      for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) RedrawSlotViews(slot);
    } else {
      copies_.Chart = r;
      timeBase_ = GetMilliseconds();
      const int32_t countdown = 8 - r.ChartSpeed;
      if (r.ChartSpeed != 8 && old.ChartSpeed == 8) {
        for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) ResetSlotColumns(slot);
      } else {
        for (tSonarSlot& s : slots_) s.SpeedCountdown = std::min(s.SpeedCountdown, countdown);
      }
    }
    if (!r.ScrollChart) {
      for (tSonarSlot& s : slots_) s.DepthValid = 0;
      depths_[1].Valid = 0;
      OnDepthUpdate(depths_[0].Depth, false, copies_.Channels.Conventional.PrimaryChannel);
    }
  }
  // A paused chart stops the module's transmitter and a resumed one starts
  // it again. The master reads the stored record 7 itself; both the module's
  // stop and hold flags follow the conventional server's class.
  if (scrollChanged) {
    if (tQuillonexSonar* server = SonarServer()) server->ServerClassChanged(kSonarServerConventional);
  }
  if (!quiet) stub_.Notify();
}

void tSonar::ApplyChartRange() {
  tSonarInstallationSettings installation;
  tPackageEventGenerator().LoadSonarInstallation(installation);
  tLockScope lock(lock_);
  depthOffset_ = installation.KeelOffset;
  const tSonarChartSettings& chart = copies_.Chart;
  const float U = chart.UpperLimit, L = chart.LowerLimit;
  const float middle = U + (L - U) * 0.5f;
  const float depthPerRow = (L - U) / float(kSonarColumnCells);
  const tSonarChannelBlock& block = copies_.Channels.Conventional;
  for (int32_t i = 0; i < kSonarChartSlotCount; ++i) {
    detectors_[i].Configure(depthPerRow, U, depthOffset_, block.FishDepth);
    // Fish depth labels want a clean water column: the strongest filter.
    const int32_t level = block.FishDepth ? 3 : copies_.Gain[i].SurfaceFilterLevel;
    filters_[i].Configure(depthPerRow, U, middle, level);
  }
  UpdateGainRamp(currentSlot_);
  for (int32_t i = 0; i < kSonarChartSlotCount; ++i) {
    const int32_t v = i < 2 ? copies_.PaletteScale[i].Conventional : copies_.PaletteScale[i].Imaging;
    palettes_[i].SetScale(256 - v * 256 / 100);
  }
}

int32_t tSonar::LoadPaletteFile(int32_t fileId) {
  tInterfaceFlash flash;
  tFlashFileInfo info;
  if (flash.GetFileInfoById(fileId, info) != 0 || info.Size <= 0) return kPaletteFileMissing;
  if (info.Size > kLargestPaletteFile) return kPaletteFileBad;
  tByteBlock bytes;
  if (flash.ReadFileRange(fileId, 0, info.Size, bytes) != 0) return kPaletteFileMissing;
  tSonarPaletteFile file;
  const int32_t result = ParseSonarPaletteFile(bytes.Bytes(), bytes.Length(), file);
  if (result != kPaletteFileLoaded) return result;
  tPackageSonar sonar;
  tLockScope lock(lock_);
  const int32_t setup = copies_.SetupIndex;
  tSonarPaletteChoice choice;
  sonar.ReadSetting12(setup, choice);
  const bool night = file.Target == kSonarPaletteFileNight;
  int32_t kind = kSonarCustomPalette;
  if (file.Three) {
    tSonarUserColourTables tables;
    for (int32_t k = 0; k < 3; ++k) tables.Tables[k] = SonarColourTableOf(file.Palettes[k]);
    sonar.WriteSetting74(tables);
    kind = kSonarUserPalette;
  } else {
    sonar.WriteSetting73(SonarColourTableOf(file.Palettes[1]));
  }
  (night ? choice.ConventionalNight : choice.Conventional) = kind;
  sonar.WriteSetting12(setup, choice, true);
  return kPaletteFileLoaded;
}

void tSonar::ApplyDemoChartRange(bool on) {
  // The configuration file is read before the package lock: reading it
  // takes the event generator's lock, which comes first.
  int32_t conventional = 0, plumbeam = 0;
  float range = kDemoRange;
  if (ReadSonarConfigFile(conventional, plumbeam)) {
    const float configured = float(ProductHasChart() != 0 ? plumbeam : conventional);
    if (configured > kSmallestConfiguredRange) range = configured;
  }
  tPackageSonar sonar;
  int32_t setup = 0;
  tSonarChartSettings chart;
  tSonarChannelSelection channels;
  tSonarKeptRange kept;
  bool keep = false;
  {
    tLockScope lock(lock_);
    setup = copies_.SetupIndex;
    sonar.ReadSetting7(setup, chart);
    sonar.ReadSetting5(setup, channels);
    // The range the user had, for when the demonstration ends; a second
    // demonstration range keeps the first one's. Read after record 7: a
    // demonstration range found there was kept before it was written.
    sonar.ReadSetting110(kept);
    if (on && !kept.Kept()) {
      keep = true;
      kept = tSonarKeptRange{setup, chart.UpperLimit, chart.LowerLimit, chart.AutoRange};
    }
    chart.UpperLimit = 0.0f;
    chart.AutoRange = !on;
    chart.LowerLimit = 2.0f * ScaleSonarSpan471To480(0.0f, range);
  }
  // Committed before the demonstration's range is: a stop at any moment
  // leaves either the user's range in record 7 or the user's range kept.
  if (keep) sonar.WriteSetting110(kept);
  sonar.WriteSetting7(setup, chart, true);
  sonar.WriteSetting5(setup, channels, true);
  tInterfaceDataStorage storage;
  for (int32_t id : {int32_t(kSonarChartRecord), int32_t(kSonarChannelRecord)})
    storage.CommitObject(id, setup);
  tPackageEventGenerator().PostRedrawEvent(kRedrawAfterRange);
}

void tSonar::GiveBackUserChartRange() {
  tPackageSonar sonar;
  tSonarKeptRange kept;
  tSonarChartSettings chart;
  {
    tLockScope lock(lock_);
    sonar.ReadSetting110(kept);
    if (!kept.Kept()) return;
    // Only the range: what else changed meanwhile stays.
    sonar.ReadSetting7(kept.Setup, chart);
    chart.UpperLimit = kept.UpperLimit;
    chart.LowerLimit = kept.LowerLimit;
    chart.AutoRange = kept.AutoRange;
  }
  sonar.WriteSetting7(kept.Setup, chart, true);
  int32_t id = kSonarChartRecord;
  tInterfaceDataStorage().CommitObject(id, kept.Setup);
  // Forgotten only once record 7 holds it again: a stop in between gives
  // the same range back at the next start.
  sonar.WriteSetting110(tSonarKeptRange());
  tPackageEventGenerator().PostRedrawEvent(kRedrawAfterRange);
}

int32_t tSonar::AddChartWaypoint(const tResourceID& view, int32_t columnsBack, const tString& name,
                                 int32_t icon, float depth, int16_t& slot) {
  slot = 0;
  tSonarColumnInfo info;
  const int32_t index = GetColumnInfo(view, columnsBack, info);
  // Only a column that kept a fix has a place to store.
  if (index < 0 || info.Flag == 0) return 1;
  tWaypointRecord waypoint;
  // The column keeps its fix's northing in Y and easting in X.
  waypoint.Position.y = info.Y;
  waypoint.Position.x = info.X;
  waypoint.Name = name;
  tInterfaceDataStorage storage;
  if (waypoint.Name.IsEmpty()) {
    int32_t selector = 0;
    storage.GetNextWaypointName(selector, waypoint.Name);
  }
  waypoint.Symbol = icon;
  waypoint.Depth = depth;
  const int32_t result = storage.AddWaypoint(waypoint, slot);
  if (result != 0) return result;
  tLockScope lock(lock_);
  if (tSonarChart* chart = FindView(view))
    chart->DataView().Marks.push_back({uint16_t(slot), index, waypoint.Name, icon, depth});
  return 0;
}

void tSonar::StartPackage() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChannelSelection channels;
  sonar.ReadSetting5(setup, channels);
  {
    tLockScope lock(lock_);
    replayChannel_ = ProductHasChart() != 0 ? kReplayChannelWithChart : 0;
    copies_.SetupIndex = setup;
    copies_.Channels = channels;
    for (tSonarFishDetector& detector : detectors_) detector.PrepareSymbols();
  }
  tPackageGPS().SubscribeFix(kSonarPackageId, OwnAddress());
}

int32_t tSonar::FindFishSymbol(int32_t slot, int32_t columnId) {
  tLockScope lock(lock_);
  return slot >= 0 && slot < kSonarChartSlotCount ? detectors_[slot].Find(columnId) : -1;
}

int32_t tSonar::GetFishSymbols(int32_t slot, float* depths, uint8_t* classes, int32_t n, int32_t columnId) {
  tLockScope lock(lock_);
  return slot >= 0 && slot < kSonarChartSlotCount ? detectors_[slot].Get(depths, classes, n, columnId) : 0;
}

void tSonar::TrimFishSymbols(int32_t slot, int32_t columnId) {
  tLockScope lock(lock_);
  if (slot >= 0 && slot < kSonarChartSlotCount) detectors_[slot].Trim(columnId);
}

float tSonar::ZoomSpan(int32_t group) {
  tLockScope lock(lock_);
  return group == 0 || group == 1 ? zoomSpans_[group] : 0.0f;
}

tSonarFishDetector tSonar::FishDetector(int32_t slot) {
  tLockScope lock(lock_);
  return detectors_[std::clamp(slot, 0, kSonarChartSlotCount - 1)];
}

void tSonar::RaiseFishAlarms() {
  tFishAlarms alarms;
  {
    tLockScope lock(lock_);
    alarms = fishAlarms_;
    fishAlarms_ = tFishAlarms();
  }
  for (int32_t i = 0; i < alarms.Count; ++i) RaiseAlarmWithText(alarms.Numbers[i]);
}
