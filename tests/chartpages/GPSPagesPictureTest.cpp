// The GPS pages drawn from a scripted navigation state, compared with
// golden pictures: the status page with its sky plot, bars and blocks, the
// satellite list, the initialise window and the simulator keys window.

#include <gtest/gtest.h>

#include "GPSPageFixture.h"
#include "chartpages/WndGPSInitialize.h"
#include "chartpages/WndGPSSatelliteList.h"
#include "chartpages/WndGPSSimulatorKeys.h"
#include "chartpages/WndGPSStatus.h"
#include "device/ModelTable.h"
#include "gps/PackageGPS.h"

namespace {

class GPSPagesPictureTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    ResetProductForTest("Quillonex7");
    // Eleven satellites: high and low, used and not, one on the horizon,
    // one augmentation satellite, and one weak one without a bar.
    ScriptSatellites({{2, 45, 60, 45},
                      {5, 120, 30, 38},
                      {7, 200, 15, 30, false},
                      {9, 300, 75, 50},
                      {12, 330, 5, 22, false},
                      {13, 10, 0, 18, false},
                      {15, 80, 40, 42},
                      {21, 160, 55, 47},
                      {24, 250, 20, 12, false},
                      {29, 280, 50, 35},
                      {133, 190, 35, 40, false}});
    {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      generator.Navigation.Satellites[0].DifferentialCorrectionsApplied = 1;
      generator.Navigation.Satellites[3].DifferentialCorrectionsApplied = 1;
    }
    ScriptFix(50.5, -1.25, 25.0, true, Date(2024, 6, 15, 14, 30, 5));
  }
  template <class tPage>
  void Draw(tPage& page) {
    Canvas.Clear();
    page.PaintFlags[0] = 1;
    page.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
};

TEST_F(GPSPagesPictureTest, StatusPage) {
  tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(Record(kGpsStatusPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  Draw(*page);
  golden::ExpectMatchesGolden(Canvas, "gps_status_page", fonttest::DemoFontFingerprint());
}

TEST_F(GPSPagesPictureTest, StatusPageWithSignalValuesAndNoFix) {
  // No further fix comes: the fix times out, which takes the published
  // position and accuracy with it.
  const tDateTime local = Date(2024, 6, 15, 14, 30, 5);
  for (int second = 0; second < 10; ++second) EventGenerator().Navigation.OnTimeUpdate(local, local);
  tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(Record(kGpsStatusPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  page->ShowSignalValues = 1;
  page->Focus = tWndGPSStatus::kPowerSavingBox;
  Draw(*page);
  golden::ExpectMatchesGolden(Canvas, "gps_status_page_no_fix", fonttest::DemoFontFingerprint());
}

TEST_F(GPSPagesPictureTest, SatelliteList) {
  tRef<tWndGPSSatelliteList> page = tRef<tWndGPSSatelliteList>::New(Record(kSatelliteListPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  Draw(*page);
  golden::ExpectMatchesGolden(Canvas, "gps_satellite_list", fonttest::DemoFontFingerprint());
}

TEST_F(GPSPagesPictureTest, InitialiseWindow) {
  tRef<tWndGPSInitialize> window = tRef<tWndGPSInitialize>::New(Record(kGpsInitialiseWindow));
  window->HandleCommand(kCommandOpen, 0, 0);
  Draw(*window);
  golden::ExpectMatchesGolden(Canvas, "gps_initialise_window", fonttest::DemoFontFingerprint());
}

TEST_F(GPSPagesPictureTest, SimulatorKeysOverAPage) {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  settings.Speed = 7.4;
  settings.Course = 2.0;
  settings.Simulate = true;
  tPackageGPS().WriteSimulatorSettings(settings);
  tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(Record(kGpsStatusPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  tRef<tWndGPSSimulatorKeys> keys = tRef<tWndGPSSimulatorKeys>::New(Record(kSimulatorKeysWindow));
  keys->HandleCommand(kCommandOpen, 0, 0);
  Draw(*page);
  keys->Draw();
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "gps_simulator_keys", fonttest::DemoFontFingerprint());
}

}  // namespace
