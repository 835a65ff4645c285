#pragma once
// Chart views made through the package, columns fed through the intake and
// scrolled in on the test's thread (standing in for the Sonar task), and
// the canvases read back.

#include <gtest/gtest.h>

#include <vector>

#include "device/ModelTable.h"
#include "graphics/Canvas.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/ResourceID.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarChart.h"
#include "sonar/SonarMessages.h"
#include "sonar/SonarTestSupport.h"

class SonarChartTest : public SonarStoreTest {
protected:
  void SetUp() override {
    SonarStoreTest::SetUp();
    ResetProductForTest("Quillonex7");  // every channel, with the chart
  }

  static tResourceID DataView(int32_t slot, int16_t width, int16_t height) {
    tResourceID id;
    EXPECT_EQ(Sonar().CreateChart({width, height}, 2, true, slot, 0, 0, 0, 0, 0, id), 0);
    return id;
  }
  static tResourceID DisplayView(int32_t slot, int16_t width, int16_t height, int32_t* answer = nullptr) {
    tResourceID id;
    const int32_t result = Sonar().CreateChart({width, height}, 2, false, slot, 0, 0, 0, 0, 0, id);
    if (answer != nullptr) *answer = result;
    return id;
  }
  static tSonarChart& View(const tResourceID& id) { return *dynamic_cast<tSonarChart*>(id.Object()); }
  static tRef<tCanvas> CanvasOf(const tResourceID& view) {
    tRef<tResourceObject> object;
    tResourceServer::GetObject(object, View(view).Canvas);
    return tRef<tCanvas>(dynamic_cast<tCanvas*>(object.Get()));
  }

  // A live column of the slot, taken in by the scroll step at once.
  static void Feed(int32_t slot, const std::vector<uint8_t>& cells, float lower = 101.91083f) {
    tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), int32_t(cells.size()));
    Sonar().AddColumn(slot, lower, column, ++sequence_);
    Sonar().OnScrollChart();
  }
  static void Feed(int32_t slot, uint8_t level) {
    Feed(slot, std::vector<uint8_t>(kSonarColumnCells, level));
  }

  static void WriteChart(float upper, float lower, int16_t speed = 8, bool scroll = true) {
    tSonarChartSettings chart;
    chart.UpperLimit = upper;
    chart.LowerLimit = lower;
    chart.ChartSpeed = speed;
    chart.ScrollChart = scroll;
    tPackageSonar().WriteSetting7(0, chart, false);
  }

  static std::vector<tRef<tMessage>> Taken(tMailbox& mailbox) {
    std::vector<tRef<tMessage>> taken;
    tMessageRef message;
    while (mailbox.QueueCount() > 0 && mailbox.Receive(&message) == kMailOk) taken.push_back(message);
    return taken;
  }

  static inline int32_t sequence_ = 0;
};
