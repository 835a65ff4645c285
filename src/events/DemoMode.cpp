// Demo mode: entering and leaving it, the demo tick with its tour, pause
// and restart, and the demo sonar chart.

#include "events/DemoMode.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "alarms/InterfaceAlarms.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "database/Database.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "events/EventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/KeyServer.h"
#include "kernel/Trace.h"
#include "kernel/UpwardHooks.h"
#include "n2k/Vekt2kSimulator.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterOptions.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "windows/PageSelectorCarousel.h"

namespace {

std::atomic<tFactoryResetHook> FactoryReset{nullptr};
const tUpwardHook FactoryResetHookEntry("SetFactoryResetHook", [] { return FactoryReset.load() != nullptr; });

// The alarms demo mode silences as it starts.
constexpr int32_t kDemoClearedAlarms[] = {32, 33, 36};
// Sound options as three words: key and alarm sounds on, style 0, and the
// volume (low half) with the second level (high half).
constexpr int32_t kSoundFlagsOn = 257;
constexpr int32_t kDemoVolume = (1024 << 16) | 128;
constexpr int32_t kDefaultVolume = (1024 << 16) | 1024;
constexpr int32_t kPlotterOptionsId = 32;
// The tour row's chart source that makes the chart database load its chart
// options again.
constexpr int32_t kDemoReloadsChartOptions = 4;
constexpr int32_t kChartPage = 2;

// The demo sonar charts.
constexpr int32_t kIceSetup = 8;
constexpr int32_t kIceChartKind = 38;
constexpr int32_t kDownImagingChartKind = 47;
constexpr const char* kIceChartName = "Ice Demo Sonar Chart.blg";
constexpr const char* kDownImagingChartName = "Demo Plumbeam Chart.blg";
constexpr int32_t kSonarChartKinds[] = {2, 15, 38, 47};
constexpr float kIceSpan = 30.0f, kNormalSpan = 60.0f;

// The burn-in step's countdown and flag, from the program's load.
int32_t BurnInCountdown = kBurnInStepTicks;
bool BurnInRunning = true;

tCriticalSection& Lock() { return EventGenerator().Lock; }

void StoreSoundOptions(int32_t volume) {
  const int32_t words[3] = {kSoundFlagsOn, 0, volume};
  tPackageAudio().SaveSoundOptions(tSoundOptions::FromWords(words));
}

void DeleteRoutesAndWaypoints(tGPSKV& navigation) {
  tInterfaceDataStorage storage;
  storage.DeleteAllRoutes();
  navigation.AllRoutesDeleted();
  storage.DeleteAllWaypoints();
  navigation.AllWaypointsDeleted();
}

// A listed file's own name: folder devices list the whole path.
std::string OwnName(const tFlashFileInfo& info) {
  const std::string path = info.Name.ToUtf8().Get();
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Whether a file of that kind and exactly that name is listed.
bool HasFile(tInterfaceFlash& flash, int16_t count, int32_t kind, const char* name) {
  for (int32_t position = 0; position < count; ++position) {
    tFlashFileInfo info;
    if (flash.GetFileInfo(position, info) == 0 && info.FileKind == kind && OwnName(info) == name) return true;
  }
  return false;
}

bool IsSonarChartKind(int32_t kind) {
  for (int32_t k : kSonarChartKinds)
    if (k == kind) return true;
  return false;
}

}  // namespace

void SetFactoryResetHook(tFactoryResetHook hook) { FactoryReset.store(hook); }

void RunFactoryReset(bool keepLanguage) {
  if (tFactoryResetHook hook = FactoryReset.load()) hook(keepLanguage);
}

void tEventGenerator::EnterDemoMode() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSource chartSource;
  sonar.ReadSetting8(chartSource);

  for (int32_t alarm : kDemoClearedAlarms) tInterfaceAlarms::ClearAlarm(alarm);
  tInterfaceGroupManager().CloseAllWindows();
  RunFactoryReset(true);
  StoreSoundOptions(kDemoVolume);

  Navigation.CancelNavigation();
  DeleteRoutesAndWaypoints(Navigation);
  // The tour's next step puts the vessel where its chart is.
  sonar.MoveReplayTrack(false, tMercatorPoint());
  tInterfaceDataStorage storage;
  storage.DeleteAllTrails();
  {
    tLockScope lock(Lock);
    Navigation.TrailRecorder.SetActiveTrail(-1);
  }
  sonar.WriteSetting8(chartSource);

  int32_t id = kDemoModeRecord;
  storage.CommitObject(id, 0);
  {
    tLockScope lock(Lock);
    // The key that chose the demonstration (the first start's question)
    // went down and up before it began: it is no key pressed in demo mode,
    // and the tour starts unpaused, also when the demo flag stored just
    // before let a demo step take that key already.
    GetKeyServer().TakeKeyPressed();
    Navigation.DemoPaused = false;
    Navigation.DemoIdleCounter = 0;
    DemoModeFlag.store(1);
  }
  Vekt2kEnableSimulatorSource();
}

void tEventGenerator::SetDemoMode(bool on) {
  tInterfaceDataStorage storage;
  int32_t id = kDemoModeRecord;
  storage.CommitObject(id, 0);
  if (DemoModeFlag.load() != 0 && !on) {
    StoreSoundOptions(kDefaultVolume);

    tPackageSonar sonar;
    int32_t setup = 0;
    sonar.ReadSetting108(setup);
    tSonarChartSource chartSource;
    sonar.ReadSetting8(chartSource);
    chartSource.Replay = false;
    sonar.WriteSetting8(chartSource);
    sonar.MoveReplayTrack(false, tMercatorPoint());
    tSonarChartSettings chart;
    sonar.ReadSetting7(setup, chart);
    chart = tSonarChartSettings{};
    sonar.WriteSetting7(setup, chart, true);
    bool clamped = false;
    sonar.AdjustSensitivity(0, 0, 2, false, clamped);

    // Deleted first, so that reading them back gives their defaults, which
    // the writes then store.
    id = kPlotterOptionsId;
    storage.DeleteObject(id);
    id = kMapSettingsId;
    storage.DeleteObject(id);
    tPlotterOptions32 options32;
    tPackagePlotter().ReadOptions32(0, options32);
    tPackagePlotter().WriteOptions32(0, options32);
    tMapSettings page;
    GetMapSettings(0, page);
    PutMapSettings(0, page);
    uint8_t layers[kOptions31Size] = {};
    tPackagePlotter().ReadOptions31(0, layers);
    tPackagePlotter().WriteOptions31(0, layers);
    tChartWindowOptions window;
    GetChartWindowOptions(0, window);
    PutChartWindowOptions(0, window);

    RunFactoryReset(true);
    DeleteRoutesAndWaypoints(Navigation);
    tInterfaceGroupManager().OptionsChanged();
  }
  tLockScope lock(Lock);
  DemoModeFlag.store(on ? 1 : 0);
}

tGPSKV::tDemoTickResult tGPSKV::OnDemoTick() {
  TrailReplayTick();
  tDemoTickResult result;
  if (DemoCountdown < 1) {
    DemoCountdown = kDemoStepTicks;
    if (EventGenerator().DemoModeFlag.load() != 0) {
      if (GetKeyServer().TakeKeyPressed()) {
        DebugPrint("KeyWasPressed in demo mode tGPSKV\n");
        DemoIdleCounter = 0;
        DemoPaused = true;
      } else if (DemoPaused) {
        if (++DemoIdleCounter > kDemoQuietSteps) {
          DemoPaused = false;
          DemoIdleCounter = DemoStepCounter = 0;
          DebugPrint("OPENING SLIDE VIEWER\n");
          result.Restart = true;
        }
      } else if (++DemoStepCounter >= 1) {
        DemoStepCounter = 0;
        result.NextPage = true;
      }
    }
  }
  --DemoCountdown;
  return result;
}

int64_t tGPSKV::TicksUntilDemoWork() const {
  int64_t ticks = INT64_MAX;
  // Each countdown's work runs on the tick that takes the value named.
  if (TrailPageSlot >= 0) ticks = std::min<int64_t>(ticks, int64_t(ReplayCountdown) + 1);          // 0
  if (EventGenerator().DemoModeFlag.load() != 0) ticks = std::min<int64_t>(ticks, DemoCountdown);  // below 1
  if (BurnInRunning && ProductHasChart() != 0)
    ticks = std::min<int64_t>(ticks, int64_t(BurnInCountdown) + 1);  // 0
  return ticks;
}

void tGPSKV::AfterDemoTick(const tDemoTickResult& result) {
  if (result.Restart) {
    EventGenerator().EnterDemoMode();
    tInterfaceGroupManager().OpenWindow({kSlideViewerGroup, kSlideViewerId});
  }
  if (result.NextPage) NextDemoPage();
  // The burn-in test's step runs on the same tick.
  if (ProductHasChart() == 0) return;
  if (BurnInCountdown-- == 0) {
    if (BurnInRunning) tPackageTests::BurnInTick(BurnInRunning);
    BurnInCountdown = kBurnInStepTicks;
  }
}

const char* tGPSKV::NextDemoPage() {
  tInterfaceGroupManager().CloseAllWindows();
  const bool chart = ProductHasChart() != 0, sonar = ProductHasSonar() != 0;
  const bool otherBrand = GetProductBrand() != 0;
  int32_t index = 0;
  {
    tLockScope lock(Lock());
    for (int32_t tries = 0; tries < kDemoTourRows; ++tries) {
      DemoTourIndex = DemoTourIndex + 1 >= kDemoTourRows ? 0 : DemoTourIndex + 1;
      const tDemoTourRow& row = kDemoTour[DemoTourIndex];
      const bool flagsClear = (!row.NeedsChart || !chart) && (!row.NeedsSonar || !sonar);
      if (!(otherBrand && row.Page == 3 && row.SubValue == 5 && flagsClear)) break;
    }
    index = DemoTourIndex;
  }
  const tDemoTourRow& row = kDemoTour[index];
  // The vessel first, so that it is where the page shows it.
  const tMercatorPoint centre{row.CentreY, row.CentreX};
  tPackageSonar().MoveReplayTrack(IsHarbourRow(row.CentreY, row.CentreX), centre);
  tPageSelectorCarousel::OpenSelectedPage(row.Page);

  tPlotterOptions32 options;
  tPackagePlotter().ReadOptions32(0, options);
  options.chartOption3 = int16_t(row.PlotterOption);
  tPackagePlotter().WriteOptions32(0, options);
  if (row.PlotterOption == kDemoReloadsChartOptions) GetDatabase().LoadChartOptions();

  tMapSettings page;
  GetMapSettings(0, page);
  // A chart row turns the cursor on at its position; the page then centres
  // on the cursor.
  page.range = row.RangeMiles * kMetresPerStatuteMile;
  page.cursorActive = row.Page == kChartPage && row.SubValue == 0;
  page.cursorPosition = centre;
  PutMapSettings(0, page);

  if (row.Slide[0] != '\0') {
    {
      tLockScope lock(Lock());
      DemoSlide = tString(row.Slide);
    }
    tInterfaceGroupManager().OpenWindow({kSlideViewerGroup, kSlideViewerId});
  }
  return row.Caption;
}

void tEventGenerator::ChooseDemoSonarChart() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tInterfaceFlash flash;
  int16_t count = 0;
  flash.GetFileCount(&count);
  const bool ice = setup == kIceSetup && HasFile(flash, count, kIceChartKind, kIceChartName);
  const bool downImaging =
      ProductHasImaging() != 0 && HasFile(flash, count, kDownImagingChartKind, kDownImagingChartName);
  const std::string wanted = downImaging ? "demo plumbeam chart.blg"
                             : ice       ? "ice demo sonar chart.blg"
                                         : "demo sonar chart.blg";

  for (int32_t position = 0; position < count; ++position) {
    tFlashFileInfo info;
    if (flash.GetFileInfo(position, info) != 0 || !IsSonarChartKind(info.FileKind)) continue;
    if (Lower(OwnName(info)) != wanted) continue;
    sonar.WriteSetting8(tSonarChartSource{true, info.FileId, true});
    tSonarChartSettings chart;
    sonar.ReadSetting7(setup, chart);
    chart = chart.Checked();
    const float span = ice ? kIceSpan : kNormalSpan;
    const float lower = chart.UpperLimit;
    chart.LowerLimit = lower + 2.0f * (span * float(kSonarChartRows) / float(kSonarRangeRows) - lower);
    chart.AutoRange = false;
    chart.ChartSpeedFloat = downImaging ? 1.0f : 0.5f;
    sonar.WriteSetting7(setup, chart, true);
    return;
  }
}
