// The flasher page on the test canvas with the real store and sonar
// package: its options record, title, keys, menu, data boxes and the two
// windows' pictures.

#include "sonarpages/WndSonarFlasher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "chartpages/GPSPageFixture.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "kernel/Serialize.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/values/DataValue.h"
#include "support/Translations.h"

namespace {

// Opens flasher pages on the test canvas and feeds them the way the running unit does: the range
// and options through the store, the depth, offset and echo columns through the event generator
// under its lock. Pages stay in pages_ until TearDown, so the references that Open returns are
// good for the whole test.
class WndSonarFlasherTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    ResetProductForTest("Quillonex7");
    // The sonar keeps the chart state (the sensitivities) it read from the
    // store of an earlier case.
    tSonar::ResetForTest();
    WriteRange(0.0f, 100.0f);
  }
  void TearDown() override {
    for (tRef<tWndSonarFlasher>& page : pages_) page->Deactivate();
    pages_.clear();
    GPSPageTest::TearDown();
  }

  tWndSonarFlasher& Open(int32_t windowId, int16_t x = 0, int16_t width = 800, int16_t height = 480,
                         int32_t language = 0) {
    // Each id pair has its own allocation, so its address stays the same when ids_ grows with
    // further pages. The pairs are released with the fixture, after TearDown has let the pages go.
    ids_.push_back(std::make_unique<tInt32Pair>(tInt32Pair{kGroupPages, windowId}));
    tWindowCreationRecord record = PageWindowRecord(*ids_.back(), WindowLock, Graphics, width, height);
    record.X = x;
    record.Language = language;
    tRef<tWndSonarFlasher> page = tRef<tWndSonarFlasher>::New(record);
    page->CanvasWidth = 800;
    page->CanvasHeight = 480;
    pages_.push_back(page);
    tGroupManager::Global().CallAsManagerForTest([&] { page->HandleCommand(kCommandOpen, 0, 0); });
    return *page;
  }
  static void Paint(tWndSonarFlasher& page) { page.HandleCommand(kCommandPaintFocused, 0, 0); }

  static void WriteRange(float upper, float lower, bool scrolls = true) {
    tSonarChartSettings chart;
    tPackageSonar sonar;
    // Reads the record first and changes four fields, so the other chart settings stay as stored.
    // Automatic range is switched off because it could replace the limits the test asks for.
    sonar.ReadSetting7(0, chart);
    chart.UpperLimit = upper;
    chart.LowerLimit = lower;
    chart.ScrollChart = scrolls;
    chart.AutoRange = false;
    sonar.WriteSetting7(0, chart, false);
  }
  // Changes the event generator's copy of the installation and not the stored one, which is enough
  // for a page opened or painted afterwards.
  static void SetOffset(float feet) {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SonarData.Installation.KeelOffset = feet;
  }
  // Feeds a reading of data type 33, the depth, in feet. An invalid reading still carries its
  // number, so a page has to look at the validity and not at the value.
  static void SetDepth(double feet, bool valid) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tDataIdent ident;
    ident.DataType = 33;
    generator.SourceEntry(1)->Readings.Update(tDataValue(ident, valid, feet));
  }
  // A column of the slot taken at the range 0..100 feet: a surface band,
  // a fish at 12 feet, a hard bottom at 30 feet fading below.
  static void SetColumn(int32_t slot, float upper = 0.0f, float lower = 100.0f) {
    uint8_t cells[kFlasherColumnCells];
    // The bottom at cell 576 stands for 30 feet, so a foot takes 19.2 cells and the fish at 228 to
    // 239 lies at about 12 feet. From the bottom down the echo loses 1 for every two cells, from
    // 250 to its floor of 60 at cell 956.
    for (int32_t n = 0; n < kFlasherColumnCells; ++n) {
      uint8_t v = 40;
      if (n < 50) v = 230;
      if (n >= 228 && n < 240) v = 170;
      if (n >= 576) v = uint8_t(std::max(60, 250 - (n - 576) / 2));
      cells[n] = v;
    }
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tRangeCellColumn& column = generator.SonarData.Columns[slot];
    column.Cells = tRangeCellArray::CopyOf(cells, kFlasherColumnCells);
    column.CellCount = kFlasherColumnCells;
    column.UpperLimit = upper;
    column.LowerLimit = lower;
    column.SurfaceRow = 50;
    column.BottomRow = 576;
    column.Slot = slot;
  }
  // Writes raw bytes so that a test can store short or unknown records that the page itself would
  // not produce. The commit makes them last through a restart.
  static void StoreOptions(const std::vector<uint8_t>& bytes) {
    tPackedOptions stream;
    for (uint8_t b : bytes) stream.WriteUInt8(b);
    DataStorage.WriteObject(kFlasherOptionsObject, 0, stream);
    DataStorage.CommitObject(kFlasherOptionsObject, 0);
  }
  static std::vector<uint8_t> StoredBytes(int32_t id, int32_t slot) {
    tPackedOptions options;
    // A failed read gives an empty vector, which differs from every expected record, so a missing
    // object fails the comparison.
    if (DataStorage.ReadObject(id, slot, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
  }
  static int16_t Sensitivity() {
    int16_t value = 0;
    tPackageSonar().GetChartStateWord(0, value);
    return value;
  }

private:
  std::vector<tRef<tWndSonarFlasher>> pages_;
  std::vector<std::unique_ptr<tInt32Pair>> ids_;
};

std::string FlasherText(const tString& text) { return text.ToUtf8().Get(); }

TEST_F(WndSonarFlasherTest, OptionsRecordIsCompletedWrittenBackAndCommitted) {
  const std::vector<uint8_t> defaults = {0x00, 0x00, 0x70, 0x42, 0x00, 0x00};  // 60.0f, layout 0
  struct tCase {
    const char* what;
    std::vector<uint8_t> stored;  // empty: no record
    int16_t layout;
    std::vector<uint8_t> after;
  };
  // The first four bytes are a little-endian float, 0x3F800000 being 1.0, and the last two the
  // layout. A short record keeps its float and gains a zero layout. The unknown layout 7 is shown
  // as 0 but stays 7 in the store, so opening the page does not destroy a value it does not
  // understand.
  const tCase cases[] = {
      {"missing", {}, 0, defaults},
      {"float only", {0x00, 0x00, 0x80, 0x3F}, 0, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00}},
      {"split layout", {0x00, 0x00, 0x80, 0x3F, 0x01, 0x00}, 1, {0x00, 0x00, 0x80, 0x3F, 0x01, 0x00}},
      {"unknown layout", {0x00, 0x00, 0x80, 0x3F, 0x07, 0x00}, 0, {0x00, 0x00, 0x80, 0x3F, 0x07, 0x00}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    if (!c.stored.empty()) StoreOptions(c.stored);
    tWndSonarFlasher& page = Open(kFlasherSingleWindow);
    EXPECT_EQ(page.Options.RingLayout, c.layout);
    // Committed: it survives a restart.
    Restart();
    EXPECT_EQ(StoredBytes(kFlasherOptionsObject, 0), c.after);
  }
}

TEST_F(WndSonarFlasherTest, TitleCarriesTheDepthOffsetAndLimitsIncludeIt) {
  struct tCase {
    float offset;
    int32_t depthUnit;  // 0 feet, 2 metres
    const char* title;
    float upper;
  };
  // Limits and title use the shown unit while the offset is set in feet: -10 feet in metres is
  // -3.048, cut to -3.0 in the title. A zero offset leaves the brackets out, and a positive one
  // carries its plus sign.
  const tCase cases[] = {
      {0.0f, 0, "Flasher", 0.0f},
      {1.5f, 0, "Flasher (Offset+1.5)", 1.5f},
      {-2.0f, 0, "Flasher (Offset-2.0)", -2.0f},
      {-10.0f, 2, "Flasher (Offset-3.0)", -3.048f},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.title);
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDepthSelector] = c.depthUnit;
    SaveUnitOptions(units);
    SetOffset(c.offset);
    tWndSonarFlasher& page = Open(kFlasherSingleWindow);
    EXPECT_EQ(FlasherText(page.Title), c.title);
    EXPECT_NEAR(page.UpperLimit, c.upper, 1e-4);
    // The dial shows the 471 of 480 rows of the range's upper half.
    EXPECT_NEAR(page.Span, 50.0f * 471.0f / 480.0f * page.DepthFactor(), 1e-3);
  }
  // A stopped chart names the sonar instead.
  SetOffset(0.0f);
  // The last argument stops the chart. The offset was put back to 0 first, so only the stopped
  // chart can account for the changed title.
  WriteRange(0.0f, 100.0f, false);
  EXPECT_EQ(FlasherText(Open(kFlasherSingleWindow).Title), "Sonar");
}

TEST_F(WndSonarFlasherTest, LongTitleIsCutToTheRoomAndEndsInDots) {
  SetOffset(-123.4f);
  tWndSonarFlasher& page = Open(kFlasherSingleWindow, 0, 160);
  const std::string title = FlasherText(page.Title);
  // Has to hold before the substr calls, which subtract the three dots from the size.
  ASSERT_GE(title.size(), 4u);
  EXPECT_EQ(title.substr(title.size() - 3), "...");
  // What is left without the dots must be the beginning of the full title, so text may be cut only
  // from the end.
  EXPECT_EQ(std::string("Flasher (Offset-123.4)").rfind(title.substr(0, title.size() - 3), 0), 0u);
  tShortPair size{0, 0};
  GetTextWidth(page.TitleFont, page.Title, false, size);
  EXPECT_LE(size.first, 160 - page.StatusImageWidth - 14);
}

class WndSonarFlasherLanguageTest : public WndSonarFlasherTest,
                                    public testing::WithParamInterface<tShippedLanguage> {};

// In every shipped language the title, long or short, stands within its
// room beside the status image, on a narrow pane and a full one.
TEST_P(WndSonarFlasherLanguageTest, TheTitleFitsItsRoom) {
  UseShippedLanguage(GetParam());
  tFitReport report(GetParam());
  // The large offset makes a title too long for the narrow pane, the zero offset the shortest one.
  // Each is measured as it stands on the page, after any cutting.
  for (const float offset : {-123.4f, 0.0f})
    for (const int16_t width : {int16_t(160), int16_t(800)}) {
      SetOffset(offset);
      tWndSonarFlasher& page = Open(kFlasherSingleWindow, 0, width, 480, GetParam().Index);
      tShortPair size{0, 0};
      GetTextWidth(page.TitleFont, page.Title, false, size);
      report.Check("the flasher page's title, " + std::to_string(width) + " pixels wide", page.Title,
                   size.first, width - page.StatusImageWidth - 14);
    }
}

INSTANTIATE_TEST_SUITE_P(Translations, WndSonarFlasherLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

TEST_F(WndSonarFlasherTest, ArrowsStepThePrimarySensitivityAndFlutterWhenHeld) {
  tWndSonarFlasher& page = Open(kFlasherSingleWindow);
  ASSERT_EQ(Sensitivity(), 100);
  struct tCase {
    int32_t command;
    int16_t after;
    int32_t flutters;
  };
  // Up and right add 1, down and left take 1 away, and 100 is the top. The third column is a
  // running total, since the inbox is not cleared between rows: it grows only where a step at the
  // top had no effect.
  const tCase cases[] = {
      {kCommandUpPress, 100, 1},  // already at the top: every step flutters
      {kCommandUpPress, 100, 2},   {kCommandDownPress, 99, 2},   {kCommandLeftPress, 98, 2},
      {kCommandRightPress, 99, 2}, {kCommandRightPress, 100, 2}, {kCommandRightPress, 100, 3},
  };
  for (const tCase& c : cases) {
    page.HandleCommand(c.command, 0, 0);
    page.HandleCommand(c.command + 1, 0, 0);  // a release changes nothing
    EXPECT_EQ(Sensitivity(), c.after) << c.command;
    EXPECT_EQ(Inbox.Count(kMsgGMKeyFlutter), c.flutters) << c.command;
  }
}

TEST_F(WndSonarFlasherTest, ContextMenuListsTheFlasherLines) {
  tWndSonarFlasher& page = Open(kFlasherSingleWindow);
  page.HandleCommand(kCommandContextMenu, 0, 0);
  tMenuLine lines[10];
  const int32_t n = tMenuServer::CopyLines(kContextLines, lines, 10);
  std::vector<std::pair<int32_t, int16_t>> got;
  for (int32_t i = 0; i < n; ++i) got.push_back({lines[i].ItemId, lines[i].Order});
  // Compares ids and order numbers as one list, so a missing line, an extra one or a changed order
  // fails.
  EXPECT_EQ(got,
            (std::vector<std::pair<int32_t, int16_t>>{{10301, 203}, {10302, 206}, {7, 209}, {10303, 216}}));
  // Opening the menu must also make this page's data boxes the edited ones, because the box lines
  // of the menu act on whichever overlay is set there.
  ASSERT_TRUE(GetEditedDataOverlays());
  EXPECT_EQ(GetEditedDataOverlays().Get(), page.DataBoxes.Get());
}

TEST_F(WndSonarFlasherTest, SplitPageKeepsItsBoxListAndShowsItsDepthBox) {
  SetColumn(0);
  SetColumn(1);
  SetDepth(30.0, true);
  tWndSonarFlasher& page = Open(kFlasherSplitWindow);
  ASSERT_TRUE(page.DataBoxes);
  const int32_t held = page.DataBoxes->Count;
  int32_t depthBoxes = 0;
  for (int32_t i = 0; i < held; ++i) depthBoxes += (*page.DataBoxes)[i].Ident.Data.DataType == 33;
  ASSERT_GT(depthBoxes, 0) << "the unit's default boxes have a depth box";
  // Painted twice, so that a page which moved its depth boxes out of the common list, or added
  // them to the panes at each paint, would show a changed count.
  Paint(page);
  Paint(page);
  EXPECT_EQ(page.DataBoxes->Count, held);
  EXPECT_EQ(page.DepthBoxes[0].Count, depthBoxes);
  EXPECT_EQ(page.DepthBoxes[1].Count, depthBoxes);
}

TEST_F(WndSonarFlasherTest, SplitPanesEachCentreTheirOwnDial) {
  // A split page in the right half of the screen: each pane lies inside the
  // window and each dial inside its pane.
  tWndSonarFlasher& page = Open(kFlasherSplitWindow, 400, 400);
  for (int32_t pane = 0; pane < 2; ++pane) {
    SCOPED_TRACE(pane);
    const tFlasherDial& dial = page.Dials[pane];
    // For a window 400 wide the left pane has 196 pixels and the right one 197. The 10 added to
    // the radius is the room the ring needs outside it.
    const int32_t paneWidth = pane == 0 ? 400 / 2 - 4 : 400 - 400 / 2 - 3;
    EXPECT_LE(2 * (dial.OuterRadius + 10), paneWidth);
    EXPECT_GT(dial.OuterRadius, 40);
  }
  // The ring's outer edge at 12 o'clock sits above each pane's own centre.
  Paint(page);
  // Canvas coordinates, hence the window's own 400 on top: the centres are 400 + 3 + 98 = 501 and
  // 400 + 200 + 98 = 698. A dial placed by the window's middle or without the offset would miss
  // them.
  const int32_t cy = 240, leftCentre = 3 + (400 / 2 - 4) / 2 + 400,
                rightCentre = 400 + 400 / 2 + (400 - 400 / 2 - 3) / 2;
  // Taken near the lower left corner of the window, away from both dials.
  const uint16_t background = Canvas.At(400 + 3, 470);
  for (int32_t cx : {leftCentre, rightCentre}) {
    SCOPED_TRACE(cx);
    const int32_t rim = cy - page.Dials[0].OuterRadius - 10;
    EXPECT_NE(Canvas.At(cx, rim), background);
  }
}

TEST_F(WndSonarFlasherTest, DigitsBlinkAndMarkerFollowsTheDepth) {
  SetColumn(0);
  tWndSonarFlasher& page = Open(kFlasherSingleWindow, 0, 400);
  // The marker's inner end at step n: on the ring's inner circle.
  auto markerAt = [&](int32_t n) {
    const tFlasherPoint p = FlasherRingPoint(page.Dials[0].Tables[kFlasherInner], n);
    return Canvas.At(200 + p.x, 240 + p.y);
  };
  // The dial spans 50 * 471 / 480 = 49.06 feet, half of which is 24.53, and step 92 is that
  // halfway point.
  SetDepth(24.53, true);  // halfway down the dial: 6 o'clock
  Paint(page);
  EXPECT_TRUE(page.DepthValid);
  const uint16_t marker = markerAt(92);
  const uint16_t centre = Canvas.At(200, 240);
  SetDepth(24.53, false);
  Paint(page);
  EXPECT_NE(markerAt(92), marker);  // no marker without a depth
  // While the depth is invalid the digits come and go with the blink phase.
  std::vector<uint16_t> seen;
  for (int32_t i = 0; i < 2; ++i) {
    // Event 14 moves the blink phase on, so the two rounds paint one phase each.
    EventGenerator().NotifyEvent(14);
    Paint(page);
    int32_t ink = 0;
    // Counts the pixels of a 61-pixel row through the dial's centre that differ from one above the
    // digits. The check below asks for ink in exactly one of the two rounds, whichever phase comes
    // first.
    for (int32_t dx = -30; dx <= 30; ++dx) ink += Canvas.At(200 + dx, 240) != Canvas.At(200, 200);
    seen.push_back(uint16_t(ink));
  }
  EXPECT_NE(seen[0] == 0, seen[1] == 0) << "one phase shows digits, the other none";
  (void)centre;
}

TEST_F(WndSonarFlasherTest, ZoomHalfFindsTheDepthInTheColumnsFeet) {
  // Metres on screen, 2 feet of offset: the column still counts feet below
  // the transducer.
  tUnitOptions units;
  LoadUnitOptions(units);
  units.S[kDepthSelector] = 2;
  SaveUnitOptions(units);
  SetOffset(2.0f);
  StoreOptions({0x00, 0x00, 0x70, 0x42, 0x01, 0x00});
  // The reading of 32 feet includes the 2 feet of offset, while the column starts at the
  // transducer. The expected depth is therefore 30, in feet although the page shows metres.
  SetDepth(32.0, true);
  tWndSonarFlasher& page = Open(kFlasherSingleWindow);
  Paint(page);
  uint8_t cells[kFlasherColumnCells] = {};
  const tFlasherColumnInput input = page.ColumnInput(cells, 0);
  EXPECT_NEAR(input.DepthFeet, 30.0f, 1e-3);
  EXPECT_EQ(input.Layout, kFlasherSplitTurn);
  EXPECT_FALSE(input.WeakenSurface);
  // The same page weakens the surface or not depending on the second argument alone, 0 against 8.
  EXPECT_TRUE(page.ColumnInput(cells, 8).WeakenSurface);
}

TEST_F(WndSonarFlasherTest, PicturesOfBothWindowsInBothLayouts) {
  SetColumn(0);
  SetColumn(1);
  SetDepth(30.0, true);
  struct tCase {
    int32_t window;
    int16_t width;
    int16_t layout;
    const char* name;
  };
  const tCase cases[] = {
      {kFlasherSingleWindow, 400, 0, "flasher-1005"},
      {kFlasherSingleWindow, 400, 1, "flasher-1005-split-turn"},
      {kFlasherSplitWindow, 800, 0, "flasher-1006"},
      {kFlasherSplitWindow, 800, 1, "flasher-1006-split-turn"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The layout has to be in the store before the page opens, since that is when the page reads
    // its options. Clearing the canvas keeps the previous case out of the picture.
    StoreOptions({0x00, 0x00, 0x70, 0x42, uint8_t(c.layout), 0x00});
    Canvas.Clear();
    tWndSonarFlasher& page = Open(c.window, 0, c.width);
    Paint(page);
    golden::ExpectMatchesGolden(Canvas, c.name, fonttest::DemoFontFingerprint());
  }
}

// The event generator's task refreshes the column cache while the page
// draws and another thread steps the sensitivity.
TEST_F(WndSonarFlasherTest, DrawsWhileTheCacheFillsAndTheSensitivityMoves) {
  SetColumn(0);
  SetDepth(30.0, true);
  tWndSonarFlasher& page = Open(kFlasherSingleWindow, 0, 400);
  std::atomic<bool> stop{false};
  std::thread filler([&] {
    // Alternates the lower limit between 100.0 and 100.2, so that successive columns differ and
    // the page cannot rely on an unchanged one.
    for (int32_t i = 0; !stop.load(); ++i) SetColumn(0, 0.0f, i % 2 ? 100.0f : 100.2f);
  });
  std::thread keys([&] {
    bool clamped = false;
    // Steps down first and then up again, so the value moves between 100 and 99 and never drifts,
    // however many rounds the thread gets.
    for (int32_t i = 0; !stop.load(); ++i)
      tPackageSonar().AdjustSensitivity(0, 0, i % 2 ? 1 : -1, true, clamped);
  });
  for (int32_t i = 0; i < 40; ++i) Paint(page);
  // Has to come before the joins, as both threads loop until they see it.
  stop = true;
  filler.join();
  keys.join();
  EXPECT_GE(Sensitivity(), 98);
}

}  // namespace
