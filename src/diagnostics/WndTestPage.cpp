/*
 * Forces the sound, sonar and unit settings into fixed test values when the page opens, then walks
 * through a table of test steps. The step number indexes both the condition table and the builder
 * table, and a step opens only when its condition holds and a builder is installed. RunNextTest
 * opens one window and returns; the next call continues from the number kept in Step. Builders are
 * atomics that other files fill through SetFactoryTestBuilder, so the sequence does not depend on
 * the window classes themselves.
 */
#include "diagnostics/WndTestPage.h"

#include <atomic>

#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "sonar/PackageSonar.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The sound of the test: both switches on, the plain tone style, full
// volume (the second level is kept).
constexpr uint16_t kTestVolume = 1024;

// Record 7 of the test: the chart stands still over 0..120 feet.
constexpr int16_t kTestChartSpeed = 8;
constexpr float kTestLowerLimit = 120.0f;

// Record 5 of the test: 200 kHz first and 50 kHz second.
constexpr int32_t kTestSecondaryChannel = 1;

// Record 12 of the test: the day and night palettes of both views.
constexpr int32_t kTestDayPalette = 3;
constexpr int32_t kTestNightPalette = 4;

bool AlwaysRuns() { return true; }
bool HasSonar() { return ProductHasSonar() != 0; }
bool HasCanSizeClass() {
  const int32_t sizeClass = GetProductSizeClass();
  return sizeClass == 1 || sizeClass == 2;
}
bool HasChart() { return ProductHasChart() != 0; }

struct tFactoryTestRow {
  int16_t Step;
  bool (*Condition)();
};
// Looked up by step number, so the rows must stay in the order of eFactoryTestStep; a row out of
// place would give a step another step's condition.
constexpr tFactoryTestRow kSequence[kFactoryTestStepCount] = {
    {kStepDisplayTest, AlwaysRuns},  {kStepKeyTest, AlwaysRuns},    {kStepBacklightTest, AlwaysRuns},
    {kStepSonarTest, HasSonar},      {kStepSerialTest, AlwaysRuns}, {kStepCardTest, AlwaysRuns},
    {kStepCanTest, HasCanSizeClass}, {kStepGpsTest, HasChart},      {kStepSoftwareInfo, AlwaysRuns},
    {kStepSpecialModes, AlwaysRuns},
};

std::atomic<tFactoryTestBuilder> Builders[kFactoryTestStepCount] = {};

bool ValidStep(int16_t step) { return step >= 0 && step < kFactoryTestStepCount; }

// Each record is read, changed and written back whole, so fields not set here keep their stored
// values. Record 108 supplies the setup number under which records 7, 5 and 12 are read and
// written.
void ApplySonarTestState() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);

  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  chart.ScrollChart = false;
  chart.ChartSpeed = kTestChartSpeed;
  chart.UpperLimit = 0.0f;
  chart.LowerLimit = kTestLowerLimit;
  chart.AutoRange = false;
  chart.ChartSpeedFloat = 0.0f;
  sonar.WriteSetting7(setup, chart, true);

  tSonarTestOptions test;
  sonar.ReadSetting16(test);
  for (int32_t i = 0; i < kSonarTestFieldBytes; ++i) test.Bytes[i] = 0;
  sonar.WriteSetting16(test);

  tSonarChannelSelection channels;
  sonar.ReadSetting5(setup, channels);
  channels.Conventional.AutoRange = false;
  channels.Conventional.PrimaryChannel = 0;
  channels.Conventional.SecondaryChannel = kTestSecondaryChannel;
  // The two flag bytes the record keeps as one int16.
  channels.Conventional.FishSymbols = false;
  channels.Conventional.FishDepth = false;
  channels.Imaging.AutoRange = false;
  sonar.WriteSetting5(setup, channels, true);

  tPackageEventGenerator events;
  tSonarInstallationSettings installation;
  events.LoadSonarInstallation(installation);
  installation.KeelOffset = 0.0f;
  installation.SpeedCalibration = 0;
  installation.TemperatureOffset = 0.0f;
  events.SaveSonarInstallation(installation);

  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(setup, palettes);
  palettes.Conventional = kTestDayPalette;
  palettes.ConventionalNight = kTestNightPalette;
  sonar.WriteSetting12(setup, palettes, true);
  palettes.Imaging = kTestDayPalette;
  palettes.ImagingNight = kTestNightPalette;
  sonar.WriteSetting12(setup, palettes, true);
}

}  // namespace

// A step outside 0..9 is ignored, which keeps the store inside the array. A null builder is stored
// like any other and makes RunNextTest pass the step over.
void SetFactoryTestBuilder(int16_t step, tFactoryTestBuilder builder) {
  if (ValidStep(step)) Builders[step].store(builder);
}

// The range check has to stay first: it guards the table lookup after it.
bool FactoryTestStepAllowed(int16_t step) { return ValidStep(step) && kSequence[step].Condition(); }

tWndTestPage::tWndTestPage(const tWindowCreationRecord& record) : tWindow(record) {}

tRef<tWindow> tWndTestPage::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndTestPage>::New(record));
}

// The sound options are loaded first so that the fields not set here survive the save. The unit
// options are not loaded: the defaults replace them as a whole.
void tWndTestPage::ApplyTestState() {
  tPackageAudio audio;
  tSoundOptions sound;
  audio.LoadSoundOptions(sound);
  sound.KeySounds = true;
  sound.AlarmSounds = true;
  sound.ToneStyle = 0;
  sound.VolumeLevel = kTestVolume;
  ApplySonarTestState();
  audio.SaveSoundOptions(sound);
  SaveUnitOptions(GetDefaultUnitOptions(false));
}

// The test state is written before the first window opens, so that test already runs under it.
void tWndTestPage::OnOpen() {
  ApplyTestState();
  RunNextTest();
}

void tWndTestPage::RunNextTest() {
  // Card insertion and removal are watched again, except while the sonar
  // test runs.
  tPackageFlash flash;
  flash.SetTestFlag(0);
  // At most one round: a table with no buildable step opens nothing.
  for (int32_t tries = 0; tries < kFactoryTestStepCount; ++tries) {
    // Step is a public field, so a value out of range is taken as 0 instead of being used as an
    // index.
    const int16_t step = ValidStep(Step) ? Step : 0;
    // Moves on before the step is judged, so a skipped step is not tried again. With Step at 3 on
    // a model without sonar, step 3 is passed over, step 4 opens if it has a builder, and Step is
    // left at 5. After step 9 it returns to 0.
    Step = int16_t(step + 1 == kFactoryTestStepCount ? 0 : step + 1);
    const tFactoryTestBuilder builder = Builders[step].load();
    if (!builder || !kSequence[step].Condition()) continue;
    // Set before the builder runs, so the flag is already in force when the sonar test's window
    // opens; the next call clears it above.
    if (step == kStepSonarTest) flash.SetTestFlag(1);
    LastStep = step;
    builder(*this);
    return;
  }
}
