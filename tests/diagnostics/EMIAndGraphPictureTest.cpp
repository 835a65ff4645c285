// The interference test page with a few satellites, and the temperature
// graph with three series and with none, compared with golden pictures.

#include <gtest/gtest.h>

#include <cmath>
#include "ServicePageFixture.h"
#include "device/ModelTable.h"
#include "diagnostics/WndEMITest.h"
#include "diagnostics/WndSonarTemperatureGraph.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "graphics/GoldenImage.h"

#include "kernel/Maths.h"

namespace {

// Draws two diagnostics pages into the fixture's canvas and compares the pixels with golden
// pictures, which need the same input on each run. The input is put by hand into the event
// generator, an object shared between tests, so it is emptied before and after each one. Where a
// test adds data, it does so under the generator's lock and releases the lock before drawing.
class EMIAndGraphPictureTest : public ServicePageTest {
public:
  void SetUp() override {
    ServicePageTest::SetUp();
    ResetProductForTest("Quillonex7");
    ClearGenerator();
  }
  void TearDown() override {
    ClearGenerator();
    ServicePageTest::TearDown();
  }
  static void ClearGenerator() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.SonarData.TemperatureHistory = tSeriesHistory(20, 2500);
    for (tGPSSatellite& channel : generator.Navigation.Satellites) channel = tGPSSatellite();
    for (tGPSSatelliteTrack& track : generator.Navigation.SatelliteTracks) track = tGPSSatelliteTrack();
  }
  static void Celsius() {
    tUnitOptions units;
    // The whole record is saved back below, so it is loaded first to keep the other unit choices.
    LoadUnitOptions(units);
    units.S[kTemperatureSelector] = 1;
    SaveUnitOptions(units);
  }
};

TEST_F(EMIAndGraphPictureTest, EMIPage) {
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSSatellite channels[] = {
        {1, 1, 0, 4, 45}, {1, 1, 0, 9, 41}, {1, 0, 0, 17, 30}, {1, 0, 0, 28, 22}};
    // Numbers 4, 9 and 17 get a track below and 28 gets none, so the picture also covers a
    // satellite without angles.
    for (int32_t i = 0; i < 4; ++i) generator.Navigation.Satellites[i] = channels[i];
    generator.Navigation.SatelliteTracks[0] = {4, 1.2, 0.9};
    generator.Navigation.SatelliteTracks[1] = {9, 3.1, 0.4};
    generator.Navigation.SatelliteTracks[2] = {17, 5.0, 0.2};
  }
  tRef<tWndEMITest> page = tRef<tWndEMITest>::New(Record(kEMITestPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  page->PaintFlags[0] = 1;
  page->Draw();
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "emi_test_page", fonttest::DemoFontFingerprint());
}

TEST_F(EMIAndGraphPictureTest, TemperatureGraphWithThreeSeries) {
  Celsius();
  tRef<tWndSonarTemperatureGraph> graph =
      tRef<tWndSonarTemperatureGraph>::New(Record(kSonarTemperatureGraph, 320, 240));
  graph->HandleCommand(kCommandOpen, 0, 0);
  {
    // Twenty minutes of three slowly parting temperatures.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tSeriesHistory& history = generator.SonarData.TemperatureHistory;
    uint32_t now = 5000;
    // Ten samples more than there are slots, so the picture is drawn from a history that has been
    // overfilled.
    for (int32_t i = 0; i < history.SlotCount() + 10; ++i) {
      const float t = float(i) / float(history.SlotCount());
      const float values[3] = {14.0f + 2.0f * t + 0.3f * float(std::sin(i * 0.2)), 13.0f + 1.5f * t,
                               12.5f + 0.5f * float(std::cos(i * 0.05))};
      // The third series is marked invalid for its first 41 samples, 0 to 40.
      const bool valid[3] = {true, true, i > 40};
      history.Add(now, values, valid);
      // One past the interval, so each sample lies more than a full interval after the one before.
      now += uint32_t(history.GetInterval()) + 1;
    }
  }
  graph->DrawGraph(true);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "temperature_graph_three_series", fonttest::DemoFontFingerprint());
}

TEST_F(EMIAndGraphPictureTest, TemperatureGraphWithoutData) {
  Celsius();
  tRef<tWndSonarTemperatureGraph> graph =
      tRef<tWndSonarTemperatureGraph>::New(Record(kSonarTemperatureGraph, 320, 240));
  // SetUp emptied the history and nothing is added here, so the graph has no sample to draw.
  graph->HandleCommand(kCommandOpen, 0, 0);
  graph->DrawGraph(true);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "temperature_graph_no_data", fonttest::DemoFontFingerprint());
}

}  // namespace
