/*
 * Decides by id whether a menu line is shown, from one reading of the model's capabilities and the
 * stored settings. The rules look only at the inputs passed in; GatherMenuAvailability supplies
 * them. While a tMenuAvailabilityScope lives, gathering on its thread returns the scope's reading
 * instead of loading everything again, so setting changes stay unseen until it ends.
 */
#include "groups/MenuAvailability.h"

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "kernel/UnitOptions.h"
#include "plotter/PackagePlotter.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/PackageWindowFactory.h"

namespace {

bool Between(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

thread_local const tMenuAvailabilityInputs* Held = nullptr;

tMenuAvailabilityInputs ReadMenuAvailability();

}  // namespace

// The rules run in order and each may change the answer; the thirteenth
// gives back a line the first took away.
bool IsMenuLineAvailable(int32_t id, const tMenuAvailabilityInputs& in) {
  // An id that no rule names stays available.
  bool valid = true;
  if (!in.Chart && in.Sonar && (id == 6 || id == 44 || id == 10303 || id == 10335)) valid = false;
  if (!in.Sonar && Between(id, 10301, 10343)) valid = false;
  if (!in.Chart && Between(id, 2001, 2065)) valid = false;
  if (id == 2038 && !(in.ArrivalAlarmOn && in.Chart)) valid = false;
  if (id == 2039 && !(in.OffCourseAlarmOn && in.Chart)) valid = false;
  if (id == 10309 && (in.SonarChannels < 2 || in.TransducerCapabilities < 2)) valid = false;
  if (id == 55 && !in.Sonar && !in.Imaging) valid = false;
  if (id == 10316 && in.Sonar && in.Imaging && !in.Plumbeam) valid = false;
  if (id == 10312 && in.SonarRecord7Last == 0) valid = false;
  if (in.Advanced) {
    if (id == 45 || (id == 10336 && !in.Imaging)) valid = false;
  } else if (Between(id, 46, 52) || id == 2018 || id == 2020 || id == 2023 || id == 2026 || id == 2030 ||
             id == 2061) {
    valid = false;
  }
  if (!in.Chart && (id == 47 || id == 50)) valid = false;
  // Shown when the unit has both chart and sonar or neither; a chart-only unit hides it.
  if (id == 54 && in.Chart != in.Sonar) valid = false;
  if (id == 2033 && in.PlotterOptions32Byte15 == 0) valid = false;
  if (id == 10326 && in.CurrentMode == 3 && in.CurrentModeKind == 5) valid = false;
  // Must follow the 10301 to 10343 rule: a unit with chart but no sonar loses 10303 there and
  // regains it here.
  if (id == 10303 && in.Chart) valid = true;
  // Without a chart, 2031 is already gone through the 2001 to 2065 rule.
  if (in.Chart && id == 2031 && in.HeadingReference != 1) valid = false;
  if (in.Chart && !in.Sonar && id == 39 && !in.Advanced) valid = false;
  return valid;
}

tMenuAvailabilityInputs GatherMenuAvailability() { return Held ? *Held : ReadMenuAvailability(); }

// Reads afresh even inside another scope and remembers the outer one, so nested scopes must end in
// reverse order, on the thread that made them.
tMenuAvailabilityScope::tMenuAvailabilityScope() : inputs_(ReadMenuAvailability()), previous_(Held) {
  Held = &inputs_;
}

tMenuAvailabilityScope::~tMenuAvailabilityScope() { Held = previous_; }

namespace {

tMenuAvailabilityInputs ReadMenuAvailability() {
  tMenuAvailabilityInputs in;
  in.Chart = ProductHasChart() != 0;
  in.Sonar = ProductHasSonar() != 0;
  in.Imaging = ProductHasImaging() != 0;
  in.SonarChannels = GetProductSonarChannels();
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  in.Advanced = settings.Flag0 != 0;
  tUnitOptions units;
  LoadUnitOptions(units);
  in.HeadingReference = units.S[kHeadingReferenceSelector];
  tNavigationAlarmSettings alarms;
  tPackageEventGenerator().LoadNavigationAlarms(alarms);
  in.ArrivalAlarmOn = alarms.ArrivalOn;
  in.OffCourseAlarmOn = alarms.OffCourseOn;
  tPlotterOptions32 options32;
  tPackagePlotter().ReadOptions32(0, options32);
  in.PlotterOptions32Byte15 = options32.chartOption9 ? 1 : 0;
  // Without sonar the defaults stand: no capabilities counted, and SonarRecord7Last at 1, which
  // keeps the 10312 rule from firing.
  if (in.Sonar) {
    tPackageSonar sonar;
    // Counts 0 to 3; the 10309 rule wants at least 2, and two sonar channels as well.
    for (int32_t bit : {1, 0, 2}) in.TransducerCapabilities += sonar.HasTransducerCapability(bit) ? 1 : 0;
    in.Plumbeam = sonar.HasPlumbeamCapability();
    int32_t setup = 0;
    // Must come first: the setup number read here selects which record ReadSetting7 loads.
    sonar.ReadSetting108(setup);
    tSonarChartSettings chart;
    sonar.ReadSetting7(setup, chart);
    in.SonarRecord7Last = chart.LastFlag ? 1 : 0;
  }
  tInterfaceDataStorage storage;
  int32_t mode = 1000;
  // A nonzero result means no mode was read, and CurrentMode keeps its default of 1000.
  if (storage.GetCurrentMode(mode) == 0) in.CurrentMode = mode;
  return in;
}

}  // namespace
