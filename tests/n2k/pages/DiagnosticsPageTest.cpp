// The bus diagnostics page: the first refresh counting every frame since
// the counters were cleared, refreshes no closer than 900 ms, the load in
// tenths of a percent, cleared counters giving no negative load, the bus
// down, and the page over the unit's own bus.

#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "n2k/pages/WndNMEA2000Diagnostics.h"
#include "n2k/stack/N2kStack.h"

namespace {

using n2kpagestest::PagesOnTheBus;
using n2kpagestest::Text;

enum : int32_t {
  kStateRow = 0,
  kOverrunRow = 1,
  kReceiveErrorRow = 3,
  kTransmitErrorRow = 4,
  kCounterRow = 5,
  kReceivedRow = 6,
  kSentRow = 7,
  kLoadRow = 8
};

CanBusStatistics Statistics(uint32_t received, uint32_t sent, bool down = false) {
  CanBusStatistics statistics;
  statistics.BusOff = down ? 1 : 0;
  statistics.OverrunCount = 3;
  statistics.ReceiveErrors = 4;
  statistics.TransmitErrors = 5;
  statistics.ReceivedFrames = received;
  statistics.TransmittedFrames = sent;
  return statistics;
}

struct DiagnosticsPage : ::testing::Test, n2kpagestest::tPageEnvironment {
  void SetUp() override {
    tPageEnvironment::SetUp();
    Page = Open<tWndNMEA2000Diagnostics>(Parent.Get());
    ASSERT_TRUE(Page);
    Page->LastRefresh = 1000;
  }
  void TearDown() override {
    Page = nullptr;
    tPageEnvironment::TearDown();
  }
  std::string Row(int32_t row) { return Text(Page->ValueText(row)); }
  tRef<tWndNMEA2000Diagnostics> Page;
};

TEST_F(DiagnosticsPage, TheLoadCountsNewFramesOverTheTimeThatPassed) {
  EXPECT_EQ(Row(kStateRow), "Bus down");
  EXPECT_EQ(Row(kLoadRow), "-");
  EXPECT_EQ(Text(Page->Title), "NMEA 2000 diagnostics");

  // The first refresh counts every frame since the counters were cleared.
  Page->Refresh(Statistics(1200, 467), 9, 2000);
  EXPECT_EQ(Row(kStateRow), "Bus up");
  EXPECT_EQ(Row(kReceivedRow), "1200");
  EXPECT_EQ(Row(kSentRow), "467");
  EXPECT_EQ(Row(kOverrunRow), "3");
  EXPECT_EQ(Row(kReceiveErrorRow), "4");
  EXPECT_EQ(Row(kTransmitErrorRow), "5");
  EXPECT_EQ(Row(kCounterRow), "9");
  EXPECT_EQ(Row(kLoadRow), "100.0%");  // 1667 frames in a second

  // Within 900 ms nothing changes.
  Page->Refresh(Statistics(5000, 5000), 9, 2900);
  EXPECT_EQ(Row(kReceivedRow), "1200");

  // Then only the new frames count: 250 in 2.5 s.
  Page->Refresh(Statistics(1400, 517), 9, 4500);
  EXPECT_EQ(Row(kLoadRow), "6.0%");

  // Counters cleared meanwhile: that refresh counts nothing, not a negative
  // load; the next counts from the new total.
  Page->Refresh(Statistics(10, 5), 9, 5500);
  EXPECT_EQ(Row(kLoadRow), "0.0%");
  EXPECT_EQ(Row(kReceivedRow), "10");
  Page->Refresh(Statistics(110, 5), 9, 6500);
  EXPECT_EQ(Row(kLoadRow), "6.0%");
}

TEST_F(DiagnosticsPage, ABusDownKeepsTheCountsAndShowsNoLoad) {
  Page->Refresh(Statistics(100, 100), 1, 2000);
  Page->Refresh(Statistics(900, 900, true), 1, 3000);
  EXPECT_EQ(Row(kStateRow), "Bus down");
  EXPECT_EQ(Row(kLoadRow), "0.0%");
  EXPECT_EQ(Row(kReceivedRow), "100");
  // The total was not taken while the bus was down.
  Page->Refresh(Statistics(1100, 100), 1, 4000);
  EXPECT_EQ(Row(kLoadRow), Text(tString(1000.0 / 16.67, 1)) + "%");
}

TEST_F(DiagnosticsPage, EnterCloses) {
  Press(*Page, kCommandEnterPress);
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 1);
}

TEST(BusLoad, IsAPercentOfTheFramesABusCarries) {
  EXPECT_DOUBLE_EQ(BusLoadPercent(0, 1000), 0.0);
  EXPECT_DOUBLE_EQ(BusLoadPercent(1667, 1000), 1667 / 16.67);
  EXPECT_DOUBLE_EQ(BusLoadPercent(10, 0), 0.0);
  EXPECT_NEAR(BusLoadPercent(1, 900), 0.0667, 1e-4);  // fractions survive
}

struct DiagnosticsOnTheBus : PagesOnTheBus {};

TEST_F(DiagnosticsOnTheBus, ShowsTheUnitsOwnBus) {
  tRef<tWndNMEA2000Diagnostics> page = Open<tWndNMEA2000Diagnostics>(Parent.Get());
  Run(1000);
  page->Draw();
  EXPECT_EQ(Text(page->ValueText(kStateRow)), "Bus up");
  EXPECT_NE(Text(page->ValueText(kReceivedRow)), "0");
  EXPECT_NE(Text(page->ValueText(kLoadRow)), "0.0%");
  tInProcessBus::Get().SetBusOff(tN2kStack::Process().Transport().Channel(), true);
  n2ktest::Now += 1000;
  page->Draw();
  EXPECT_EQ(Text(page->ValueText(kStateRow)), "Bus down");
}

}  // namespace
