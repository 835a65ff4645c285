// The burn-in page: the runs it reads when it opens, the verdicts of a run
// and of 4 and 8 hours, the EXIT count that offers to clear the history,
// the refresh of the open run, the table drawn only with the internal
// receiver, and 21 draws of the table in turn with 21 of the saver.

#include <gtest/gtest.h>

#include <vector>

#include "ServicePageFixture.h"
#include "device/ModelTable.h"
#include "diagnostics/WndBurnInTest.h"
#include "diagnostics/WndEMITest.h"
#include "groups/GroupManagerMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DefaultMenus.h"
#include "windows/WindowFactory.h"

namespace {

class BurnInPageTest : public ServicePageTest {
public:
  void SetUp() override {
    ServicePageTest::SetUp();
    tWndBurnInTest::ResetDisplayForTest();
  }
  // Burn-in mode with finished runs 0 .. runs - 1 in the history.
  static void History(int16_t runs) {
    tPackageTests::WriteBurnInMode(true);
    for (int16_t i = 0; i < runs; ++i) StoreRun({i, int16_t(316 + i % 4), 320, int16_t(3900 - i)});
  }
  tRef<tWndBurnInTest> Open() {
    tRef<tWndBurnInTest> page = tRef<tWndBurnInTest>::New(Record(kBurnInPage));
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
};

TEST_F(BurnInPageTest, TwelveRecordsShowTheLastEightRunsAndTheOpenOne) {
  ResetProductForTest("Quillonex7");
  History(11);
  tRef<tWndBurnInTest> page = Open();
  EXPECT_EQ(page->Rows, 9);
  EXPECT_EQ(page->OpenIndex, 11);
  // Rows 1..8 are runs 3..10; the open run is the twelfth record.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(page->Records.Get(i).Index, 3 + i) << i;
  EXPECT_EQ(page->OpenRecord.Index, 11);
  EXPECT_EQ(page->OpenRecord.Cycles, 0);
  EXPECT_EQ(page->Title.ToUtf8().Get(), std::string("Burn-In"));

  // Each burn-in tick's event brings the open run's counts.
  {
    tTestsData& data = TestsData();
    tLockScope lock(data.Lock());
    data.CurrentRecord.FixCycles = 40;
    data.CurrentRecord.Cycles = 41;
  }
  page->OnEvent(58);
  EXPECT_EQ(page->OpenRecord.Cycles, 41);
  EXPECT_EQ(page->Records.Get(11).FixCycles, 40);
  EXPECT_EQ(page->Records.Get(9).Index, -1) << "the array pads with empty runs";
  page->OnEvent(57);
  EXPECT_EQ(page->OpenRecord.Cycles, 41);
}

TEST_F(BurnInPageTest, ARunPassesWith320CyclesAndFewerThanFiveMisses) {
  struct {
    int16_t fixes, cycles;
    bool passed;
  } const cases[] = {{316, 320, true}, {315, 320, false}, {319, 319, false}, {400, 404, true}, {0, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(tWndBurnInTest::RunPassed({0, c.fixes, c.cycles, 0}), c.passed) << c.fixes << "/" << c.cycles;
}

TEST_F(BurnInPageTest, TheFourAndEightHourVerdicts) {
  struct {
    const char* name;
    int16_t rows;
    int32_t failed;  // the completed row that failed, -1 none
    bool four, eight;
  } const cases[] = {
      {"three completed", 4, -1, false, false},
      {"four completed", 5, -1, true, false},
      {"four, the first failed", 5, 0, false, false},
      {"eight completed", 9, -1, true, true},
      {"eight, an early failure", 9, 3, true, false},
      {"eight, one of the last four failed", 9, 4, false, false},
      {"eight, the last failed", 9, 7, false, false},
  };
  tWndBurnInTest page(Record(kBurnInPage));
  for (const auto& c : cases) {
    page.Rows = c.rows;
    page.Records.Clear();
    for (int32_t i = 0; i < c.rows - 1; ++i)
      page.Records.Append({int16_t(i), int16_t(i == c.failed ? 300 : 318), 320, 3900});
    const tWndBurnInTest::tVerdicts verdicts = page.Verdicts();
    EXPECT_EQ(verdicts.FourHours, c.four) << c.name;
    EXPECT_EQ(verdicts.EightHours, c.eight) << c.name;
  }
}

// PAGES moves on to the test mode's other page, the EMI page, on its
// release, as on the other test pages; the press does nothing.
TEST_F(BurnInPageTest, PagesOpensTheEMIPage) {
  ResetProductForTest("Quillonex7");
  History(1);
  tRef<tWndBurnInTest> page = Open();
  Inbox.Clear();
  page->HandleCommand(kCommandPagesPress, 0, 0);
  EXPECT_EQ(Inbox.Count(kMsgGMOpenGroup), 0);
  page->HandleCommand(kCommandPagesPress + 1, 0, 0);
  ASSERT_EQ(Inbox.Count(kMsgGMOpenGroup), 1);
  for (const tMessageRef& message : Inbox.Messages()) {
    if (message->number != kMsgGMOpenGroup) continue;
    const auto& open = static_cast<const tMsgGMOpenGroup&>(*message);
    EXPECT_EQ(open.Mode, kTestPagesMode);
    EXPECT_EQ(open.Entry, kEMITestEntry);
  }
  // The mode tree of a unit in burn-in mode holds the EMI page there.
  tWindowFactory::Global().StoreDefaultMenus(true);
  int32_t mode = kTestPagesMode, entry = kEMITestEntry;
  tInt32Pair window{};
  tShortPair position{}, size{};
  tDeviceDataIdent source;
  ASSERT_EQ(tInterfaceDataStorage().GetModeEntryWindow(mode, entry, 0, window, position, size, source), 0);
  EXPECT_EQ(window.First, kEMITestPage.First);
  EXPECT_EQ(window.Second, kEMITestPage.Second);
}

TEST_F(BurnInPageTest, TheFifthExitReleaseOffersToClearTheHistory) {
  ResetProductForTest("Quillonex7");
  History(3);
  tRef<tWndBurnInTest> page = Open();
  auto exitRelease = [&] {
    page->HandleCommand(kCommandExitPress, 0, 0);
    page->HandleCommand(kCommandExitPress + 1, 0, 0);
  };
  for (int32_t i = 0; i < 4; ++i) exitRelease();
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 0);
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 0) << "EXIT never closes the page";
  exitRelease();
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 1);
  // Any answer but 1 starts the count again.
  page->OnDialogResult(2);
  EXPECT_EQ(page->ExitCount, 0);
  EXPECT_EQ(tPackageTests::CountTestRecords(), 4);
  for (int32_t i = 0; i < 5; ++i) exitRelease();
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 2);
  page->OnDialogResult(1);
  EXPECT_EQ(page->Rows, 1);
  EXPECT_EQ(page->OpenIndex, 0);
  EXPECT_EQ(page->OpenRecord.Index, -1);
  EXPECT_EQ(page->Records.Count(), 0);
  EXPECT_EQ(page->ExitCount, 0);
  tBurnInRecord run;
  EXPECT_EQ(tPackageTests::ReadTestRecord(1, run), kTestRecordMissing) << "the history is gone";
}

TEST_F(BurnInPageTest, TheTableAndTheSaverTakeTurnsOfTwentyOneDraws) {
  ResetProductForTest("Quillonex7");
  History(2);
  tRef<tWndBurnInTest> page = Open();
  std::vector<bool> table;
  for (int32_t i = 0; i < 83; ++i) {
    page->Draw();
    table.push_back(tWndBurnInTest::ShowsTable());
  }
  // The first turn ends with the twenty-first draw, which is the saver's.
  for (int32_t i = 0; i < 83; ++i) EXPECT_EQ(table[size_t(i)], ((i + 1) / 21) % 2 == 0) << "draw " << i + 1;
  EXPECT_TRUE(Canvas.GuardsIntact());
}

TEST_F(BurnInPageTest, WithoutTheInternalReceiverTheTableShowsOnlyTheFrame) {
  ResetProductForTest("Velto-7x-ZQM");
  ASSERT_EQ(ProductHasGps(), 0);
  History(2);
  tRef<tWndBurnInTest> page = Open();
  page->Draw();
  ASSERT_TRUE(tWndBurnInTest::ShowsTable());
  std::vector<uint16_t> drawn;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 800; ++x) drawn.push_back(Canvas.At(x, y));
  // The same as a plain window of that title.
  Canvas.Clear();
  tRef<tWindow> plain = tRef<tWindow>::New(Record(kBurnInPage));
  plain->Title = page->Title;
  plain->DrawFrame(true, 0, -1, 0, false, 0, 0, false);
  std::vector<uint16_t> frame;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 800; ++x) frame.push_back(Canvas.At(x, y));
  EXPECT_TRUE(drawn == frame);
}

}  // namespace
