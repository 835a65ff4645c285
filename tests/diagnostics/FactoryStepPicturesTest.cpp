// The six step pages of the factory sequence compared with golden pictures:
// keys held, the volume slider, the serial ports with the supply line, a
// passed card with its details, a failed CAN run and the GPS page with a
// 3D fix and five satellites.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "FactoryTestFixture.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "diagnostics/WndBacklightTest.h"
#include "diagnostics/WndCANTest.h"
#include "diagnostics/WndGPSTest.h"
#include "diagnostics/WndKeyTest.h"
#include "diagnostics/WndMMCTest.h"
#include "diagnostics/WndSerialTest.h"
#include "events/EventGenerator.h"
#include "graphics/GoldenImage.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Maths.h"
#include "platform/SerialPort.h"

namespace {

class FactoryStepPicturesTest : public FactoryTestPageTest {
public:
  template <class T>
  tRef<T> Open() {
    parent_ = NewPage();
    tRef<T> page = tRef<T>::New(*parent_);
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  tRef<tWndTestPage> parent_;
};

TEST_F(FactoryStepPicturesTest, KeyTestWithUpAndPowerHeld) {
  tRef<tWndKeyTest> page = Open<tWndKeyTest>();
  page->OnUpKey(true);
  page->OnPowerKey(true);
  page->Draw();
  Expect("factory_step_keys");
  tInterfaceGroupManager::SetKeyTestMode(0);
}

TEST_F(FactoryStepPicturesTest, BacklightTestAtHalfVolume) {
  tPackageAudio audio;
  tSoundOptions sound;
  audio.LoadSoundOptions(sound);
  sound.VolumeLevel = 510;
  audio.SaveSoundOptions(sound);
  tRef<tWndBacklightTest> page = Open<tWndBacklightTest>();
  page->Draw();
  Expect("factory_step_backlight");
}

TEST_F(FactoryStepPicturesTest, SerialTestWithTheSupplyLine) {
  ResetProductForTest("Velto-5m-HD");
  SetSerialDevicePath(0, "/dev/null");
  TestsData().SupplyVoltage.store(1350);
  tRef<tWndSerialTest> page = Open<tWndSerialTest>();
  page->Draw();
  Expect("factory_step_serial");
  SetSerialDevicePath(0, nullptr);
}

TEST_F(FactoryStepPicturesTest, CardTestPassedWithDetails) {
  // One folder per process: another tree's run of this test may share /tmp.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("card-picture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string saved = GetCard0Directory();
  SetCard0Directory(folder.c_str());
  tRef<tWndMMCTest> page = Open<tWndMMCTest>();
  page->Draw();  // the first draw runs the test
  page->OnZoomInKey(false);
  page->Draw();
  Expect("factory_step_card");
  SetCard0Directory(saved.c_str());
  std::filesystem::remove_all(folder);
}

TEST_F(FactoryStepPicturesTest, CanTestAfterAFailedRun) {
  tRef<tWndCANTest> page = Open<tWndCANTest>();
  page->RunCANTest();
  page->Draw();
  Expect("factory_step_can");
}

TEST_F(FactoryStepPicturesTest, GpsTestWithAFix) {
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSKV& navigation = generator.Navigation;
    const int16_t prns[5] = {3, 7, 12, 19, 28};
    const int16_t snrs[5] = {44, 38, 0, 29, 41};
    for (int32_t i = 0; i < 5; ++i) {
      navigation.SatelliteTracks[i] = {prns[i], (40.0 + 60 * i) * kRadiansPerDegree,
                                       (15.0 + 12 * i) * kRadiansPerDegree};
      navigation.Satellites[i] = {uint8_t(i != 3), 1, 0, prns[i], snrs[i]};
    }
    navigation.SatellitesInView = 5;
    navigation.Dops.HorizontalDilution = 1.1f;
  }
  // As a navigation update, so the position items are published too.
  tNavRecord record;
  tGPSFix& fix = record.Fix;
  fix.Valid = fix.PositionValid = fix.AltitudeValid = 1;
  fix.Latitude = 47.6 * kRadiansPerDegree;
  fix.Longitude = -122.3 * kRadiansPerDegree;
  EventGenerator().Navigation.OnNavigationRecord(record);
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().Navigation.Current = record;
  }
  tRef<tWndGPSTest> page = Open<tWndGPSTest>();
  page->Draw();
  Expect("factory_step_gps");
}

}  // namespace
