// The NMEA 2000 pages compared with golden pictures on the pinned font: the
// device list with three peers and the receiver's values beside it, the
// details of the heading sensor, the receiver's data page, the diagnostics
// with scripted counters and the data-source picker.

#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "graphics/GoldenImage.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/pages/WndDeviceCalibPoint1.h"
#include "n2k/pages/WndDeviceConfigGPS.h"
#include "n2k/pages/WndDeviceConfigSensors.h"
#include "n2k/pages/WndNMEA2000DeviceData.h"
#include "n2k/pages/WndNMEA2000DeviceDetails.h"
#include "n2k/pages/WndNMEA2000Diagnostics.h"
#include "n2k/pages/WndNMEA2000Management.h"
#include "n2k/pages/WndPickDataSources.h"
#include "windows/ListView.h"
#include "windows/TreeView.h"

namespace {

struct PagesPicture : n2kpagestest::PagesOnTheBus {
  void SetUp() override {
    PagesOnTheBus::SetUp();
    Run(3000);
    TakeRedraws();
  }
  void DrawAndCompare(tWindow& page, const char* name) {
    page.PaintFlags[0] = 1;
    page.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
};

TEST_F(PagesPicture, DeviceList) {
  tRef<tWndNMEA2000Management> page = Open<tWndNMEA2000Management>(Parent.Get());
  ASSERT_TRUE(page);
  for (int32_t i = 0; i < page->RowCount(); ++i)
    if (SameDevice(page->Row(i).Name, PeerName(kGps))) page->DeviceList()->ScrollToRow(i, false);
  page->RememberSelection();
  page->ShowDeviceData();
  DrawAndCompare(*page, "n2k_device_list");
}

TEST_F(PagesPicture, DeviceDetails) {
  tRef<tWndNMEA2000DeviceDetails> page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kCompass));
  Run(200);
  DeliverRedraws(*page);
  DrawAndCompare(*page, "n2k_device_details");
}

TEST_F(PagesPicture, DeviceData) {
  tRef<tWndNMEA2000DeviceData> page = Open<tWndNMEA2000DeviceData>(Parent.Get(), PeerName(kGps), 134, 80, 533,
                                                                   320, tRef<tListView>(), true, false);
  DrawAndCompare(*page, "n2k_device_data");
}

TEST_F(PagesPicture, Diagnostics) {
  tRef<tWndNMEA2000Diagnostics> page = Open<tWndNMEA2000Diagnostics>(Parent.Get());
  CanBusStatistics statistics;
  statistics.OverrunCount = 2;
  statistics.ReceiveErrors = 7;
  statistics.TransmitErrors = 1;
  statistics.ReceivedFrames = 1500;
  statistics.TransmittedFrames = 167;
  page->LastRefresh = 0;
  page->Refresh(statistics, 3, 1000);
  // The next draw is not due yet.
  {
    tNmea2000HostScope host;
    page->LastRefresh = CanGetTimeMs();
  }
  DrawAndCompare(*page, "n2k_diagnostics");
}

TEST_F(PagesPicture, PickDataSources) {
  tRef<tWndPickDataSources> page = Open<tWndPickDataSources>(Parent.Get(), uint8_t(1), uint8_t(0));
  page->Tree()->SelectItem(8, false);  // the position group's automatic entry
  DrawAndCompare(*page, "n2k_pick_data_sources");
}

// The configuration pages: the temperature sensor's named instances, the
// generic page of the heading sensor with its serial row shown, the GPS
// receiver with its compass values, and the calibration while it runs.
TEST_F(PagesPicture, TemperatureConfiguration) {
  tRef<tWndDeviceConfigTempMFD> page = Open<tWndDeviceConfigTempMFD>(Parent.Get(), PeerName(kTemperature));
  DrawAndCompare(*page, "n2k_config_temperature");
}

TEST_F(PagesPicture, GenericConfiguration) {
  tRef<tWndDeviceConfigGenericMFD> page = Open<tWndDeviceConfigGenericMFD>(Parent.Get(), PeerName(kCompass));
  for (int32_t code : page->ServiceSequence) page->RecordKey(code);
  DrawAndCompare(*page, "n2k_config_generic");
}

TEST_F(PagesPicture, GpsConfiguration) {
  tRef<tWndDeviceConfigGPSMFD> page =
      Open<tWndDeviceConfigGPSMFD>(Parent.Get(), PeerName(kGps), uint16_t(12060));
  const tVekt2kName gps = PeerName(kGps);
  const tDeviceName from{gps.Low, gps.High};
  const int16_t offset = -12217, percent = 4250, angle = 349, on = 1;
  GetNmea2000Signals()->Emit(3, &from, &offset, 2);
  GetNmea2000Signals()->Emit(4, &from, &percent, 2);
  GetNmea2000Signals()->Emit(5, &from, &angle, 2);
  GetNmea2000Signals()->Emit(13, &from, &on, 2);
  DrawAndCompare(*page, "n2k_config_gps");
}

TEST_F(PagesPicture, CalibrationRunning) {
  tRef<tWndDeviceCalibPoint1MFD> page = Open<tWndDeviceCalibPoint1MFD>(Parent.Get(), PeerName(kGps));
  page->StartOrStop();
  DrawAndCompare(*page, "n2k_config_calibration");
}

}  // namespace
