// The display test: stepping through the thirteen patterns, the DOWN and
// MENU latches, the contrast steps and their limits, the tick that moves
// pattern 5, and EXIT inside and outside the factory sequence.

#include <gtest/gtest.h>

#include "FactoryTestFixture.h"
#include "device/DisplayEmulation.h"
#include "events/EventGenerator.h"
#include "graphics/GraphicsState.h"

namespace {

class DisplayTestPageTest : public FactoryTestPageTest {
public:
  tRef<tWndDisplayTest> OpenAlone() {
    tRef<tWndDisplayTest> page = tRef<tWndDisplayTest>::New(Record(kDisplayTestId));
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  static void Click(tWndDisplayTest& page, void (tWndDisplayTest::*key)(bool)) {
    (page.*key)(true);
    (page.*key)(false);
  }
};

TEST_F(DisplayTestPageTest, UpDownAndMenuStepThroughThePatterns) {
  tRef<tWndDisplayTest> page = OpenAlone();
  EXPECT_EQ(page->Pattern, 3);
  EXPECT_FALSE(page->InSequence);
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 3; ++i) {
    page->OnUpKey(false);
    seen.push_back(page->Pattern);
  }
  page->OnUpKey(true);  // a press alone does nothing
  seen.push_back(page->Pattern);
  for (int32_t i = 0; i < 2; ++i) {
    Click(*page, &tWndDisplayTest::OnDownKey);
    seen.push_back(page->Pattern);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 13, 13, 1, 2}));

  page->Pattern = 13;
  Click(*page, &tWndDisplayTest::OnDownKey);
  EXPECT_EQ(page->Pattern, 1);

  // A DOWN or MENU release without a press on this page does nothing.
  page->Pattern = 7;
  page->OnDownKey(false);
  page->OnMenuKey(false);
  EXPECT_EQ(page->Pattern, 7);
  // The latch holds across pages: the press on one, the release on another.
  page->OnMenuKey(true);
  tRef<tWndDisplayTest> other = OpenAlone();
  other->OnMenuKey(false);
  EXPECT_EQ(other->Pattern, 1);
  other->OnMenuKey(false);
  other->Pattern = 5;
  other->OnMenuKey(false);
  EXPECT_EQ(other->Pattern, 5) << "the latch is spent";
}

TEST_F(DisplayTestPageTest, ContrastStepsGrowByThreeAfterARelease) {
  SetContrastPot(0);
  tRef<tWndDisplayTest> page = OpenAlone();
  std::vector<int16_t> pots;
  page->OnRightKey(true);  // the first press moves by the starting step
  pots.push_back(GetContrastPot());
  page->OnRightKey(false);
  for (int32_t i = 0; i < 5; ++i) {
    page->OnRightKey(true);  // held: repeats
    pots.push_back(GetContrastPot());
  }
  EXPECT_EQ(pots, (std::vector<int16_t>{10, 13, 19, 28, 40, 52}));
  EXPECT_EQ(tWndDisplayTest::ContrastStep(), 12);

  // Turning back starts again at 3, held or not.
  page->OnLeftKey(true);
  EXPECT_EQ(GetContrastPot(), 49);
  page->OnLeftKey(true);
  EXPECT_EQ(GetContrastPot(), 43);
}

TEST_F(DisplayTestPageTest, ThePotNeverReaches300NorGoesBelowMinus299) {
  tRef<tWndDisplayTest> page = OpenAlone();
  // RIGHT from 290: 10 would make 300 and is not applied; after the
  // release 3 and 6 give 299 and every larger step is refused.
  SetContrastPot(290);
  std::vector<int16_t> pots;
  page->OnRightKey(true);
  pots.push_back(GetContrastPot());
  page->OnRightKey(false);
  for (int32_t i = 0; i < 4; ++i) {
    page->OnRightKey(true);
    pots.push_back(GetContrastPot());
  }
  EXPECT_EQ(pots, (std::vector<int16_t>{290, 293, 299, 299, 299}));
  // LEFT from -290 after RIGHT: 3, 6 reach -299, 9 would pass it.
  SetContrastPot(-290);
  pots.clear();
  for (int32_t i = 0; i < 4; ++i) {
    page->OnLeftKey(true);
    pots.push_back(GetContrastPot());
  }
  EXPECT_EQ(pots, (std::vector<int16_t>{-293, -299, -299, -299}));

  // A pot outside the range is brought inside when the page opens.
  SetContrastPot(1000);
  tRef<tWndDisplayTest> again = OpenAlone();
  EXPECT_EQ(GetContrastPot(), 300);
}

TEST_F(DisplayTestPageTest, TheTickMovesThePhaseAndExitEndsIt) {
  tRef<tWndDisplayTest> page = OpenAlone();
  ASSERT_EQ(page->InterestCount, 1);
  EXPECT_EQ(page->InterestList[0], kEventDisplayTestTick);
  EXPECT_NE(page->InterestList[0], 0) << "the pop-up boxes' time-out is not the test's";
  for (int32_t i = 0; i < 7; ++i) page->OnEvent(kEventDisplayTestTick);
  EXPECT_EQ(page->PatternPhase, 7);
  page->OnEvent(0);
  EXPECT_EQ(page->PatternPhase, 7);

  // Outside the sequence EXIT only closes: no test page, nothing opened.
  RecordEveryStep();
  page->OnExitKey(false);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(DisplayTestPageTest, EnterTogglesTheDisplayOnItsRelease) {
  tRef<tWndDisplayTest> page = OpenAlone();
  const uint8_t before = GraphicsState.GetDisplayEnabled();
  EXPECT_TRUE(page->OnEnterKey(true));
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), before);
  EXPECT_TRUE(page->OnEnterKey(false));
  EXPECT_NE(GraphicsState.GetDisplayEnabled(), before);
  page->OnEnterKey(false);
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), before);
}

TEST_F(DisplayTestPageTest, TheDiagonalBandTurnsOneRowPerPhase) {
  EXPECT_EQ(tWndDisplayTest::DiagonalRow(0, 0), 0xFFu);
  EXPECT_EQ(tWndDisplayTest::DiagonalRow(1, 0), 0x8000007Fu);
  EXPECT_EQ(tWndDisplayTest::DiagonalRow(0, 1), tWndDisplayTest::DiagonalRow(1, 0));
  EXPECT_EQ(tWndDisplayTest::DiagonalRow(31, 1), 0xFFu) << "mod 32";
  EXPECT_EQ(tWndDisplayTest::DiagonalRow(8, 0), 0xFF000000u);
}

}  // namespace
