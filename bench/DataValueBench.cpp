// How long one data field takes to format: a page formats dozens of them per
// redraw. Each case is one field of a typical data page.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

#include "TreePaths.h"
#include "events/EventGenerator.h"
#include "format/DataFormat.h"
#include "format/DataLookup.h"
#include "format/Units.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "n2k/Vekt2kHost.h"
#include "storage/values/DataSourceTable.h"
#include "storage/values/DataValue.h"

namespace {

// SetUpOnce stores its readings and Field asks for them through this one helper, so a type and
// modifier given alike in both places name the same reading.
tDataIdent Ident(int32_t type, uint8_t modifier = 0) {
  tDataIdent ident;
  ident.DataType = type;
  ident.Modifier = modifier;
  return ident;
}

// Class 4 with a fixed name, the same on each call: the stored entry and the network rows of Field
// must carry equal identities.
tDeviceIdent Device() {
  tDeviceIdent device(4);
  device.Name.Low = 1234;
  device.Name.High = 5678;
  return device;
}

// Each benchmark run calls this ahead of its loop; the flag lets only the first call do the work,
// and later runs share the readings and navigation values it left.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string folder = FwSourceDir() + "/data/demo/translations/";
  std::strncpy(GlobalPathsConfig.Slots[7], folder.c_str(), sizeof GlobalPathsConfig.Slots[7] - 1);
  SetLanguage(0);
  SetUnitOptions(GetDefaultUnitOptions(false));

  tVekt2kHost& node = GetVekt2kHost();
  node.SetStartedForTest(true);
  tDataSourceEntry entry(Device());
  // A busy network source: the wanted reading sits behind a dozen others.
  for (int32_t type = 36; type < 48; ++type) entry.Readings.Add(tDataValue(Ident(type), true, type));
  entry.Readings.Add(tDataValue(Ident(31), true, 18.5));
  // Modifier 1 has to match the water speed row in Field, which asks for type 30 with the same
  // modifier.
  entry.Readings.Add(tDataValue(Ident(30, 1), true, 6.2));
  entry.Readings.Add(tDataValue(Ident(5), true, 1.2));
  entry.Readings.Add(tDataValue(Ident(2), true, 0.9));
  // The entry is complete by now, so the host is held just for the table update.
  node.Enter();
  node.GetDataSourceTable().UpdateEntry(entry);
  node.Leave();

  EventGenerator().Lock.Enter();
  tGPSKV& nav = EventGenerator().Navigation;
  nav.Navigating = nav.RouteData = nav.ClockKnown = true;
  nav.DistanceToWaypoint = 3.21;
  // 5000 s is 1 h 23 min 20 s.
  nav.WaypointTimeToGo.FromSeconds(5000);
  nav.CurrentDate.Hour = 14;
  EventGenerator().Lock.Leave();
}

struct tField {
  const char* name;
  tDeviceDataIdent ident;
};

// The table is built on the first call, ahead of the timed loop. The index is not checked: the
// eight rows answer 0 to 7, so a new row also needs a higher upper bound in DenseRange below.
const tField& Field(int64_t i) {
  static const tField fields[] = {
      {"network temperature", tDeviceDataIdent(Device(), Ident(31))},
      {"network water speed", tDeviceDataIdent(Device(), Ident(30, 1))},
      {"network course (angle)", tDeviceDataIdent(Device(), Ident(5))},
      {"calculated distance to waypoint", tDeviceDataIdent(tDeviceIdent(6), Ident(11))},
      {"calculated time to go", tDeviceDataIdent(tDeviceIdent(6), Ident(14))},
      {"calculated time of day", tDeviceDataIdent(tDeviceIdent(6), Ident(24))},
      {"absent device, placeholder", tDeviceDataIdent(tDeviceIdent(4), Ident(33))},
      {"network latitude (position text)", tDeviceDataIdent(Device(), Ident(2))},
  };
  return fields[i];
}

void BM_FormatDataValue(benchmark::State& state) {
  SetUpOnce();
  const tField& field = Field(state.range(0));
  state.SetLabel(field.name);
  tFormatOptions options;
  // Read after SetUpOnce, which installs the default units.
  options.Units = GetUnitOptions();
  options.Ident = field.ident;
  options.ShowPlaceholders = true;
  tFormattedValue result;
  for (auto _ : state) {
    FormatDataValue(result, options);
    benchmark::DoNotOptimize(result.ValueText.Length());
  }
}
BENCHMARK(BM_FormatDataValue)->DenseRange(0, 7);

// Fetches the same reading that row 0 of Field formats, so the cost of the value alone can be set
// against that of its text.
void BM_GetDataValueConverted(benchmark::State& state) {
  SetUpOnce();
  const tDeviceDataIdent ident(Device(), Ident(31));
  for (auto _ : state) benchmark::DoNotOptimize(GetDataValue(ident, true).Value);
}
BENCHMARK(BM_GetDataValueConverted);

}  // namespace
