// The menus as the screen shows them, drawn by real menu lines on a
// headless canvas and compared with their golden pictures: the main menu
// with and without the hint of its selected line, sub-menus opened beside
// their lines over the hatched page (the alarms and the navigation menu with
// its variation line), the carousel's layout menu over the carousel, and the
// find page with its menu.

#include <algorithm>

#include "RealMenuTest.h"
#include "events/DataSearchReplyCache.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "tides/pages/WndFind.h"
#include "windows/ListView.h"
#include "windows/PackageWindowFactory.h"
#include "windows/PageSelectorCarousel.h"

namespace {

using MenuPictureTest = RealMenuTest;

// The advanced menus: the alarms menu then holds the navigation alarms.
void StoreAdvancedMenus() {
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  settings.Flag0 = 1;
  tPackageWindowFactory::SaveSettings(settings);
}

// Magnetic bearings, so that the navigation menu offers the variation line.
void StoreMagneticHeading() {
  tUnitOptions options;
  LoadUnitOptions(options);
  options.S[kHeadingReferenceSelector] = 1;
  options.VariationAutomatic = true;
  SaveUnitOptions(options);
}

// The pixels of a rectangle, row by row.
std::vector<uint16_t> Pixels(const tTestCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<uint16_t> pixels;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) pixels.push_back(canvas.At(x, y));
  return pixels;
}

TEST_F(MenuPictureTest, TheMainMenuAndAnOpenSubMenuMatchTheirPictures) {
  tWndMenu& main = OpenAndDraw(kMainMenuNumber);
  ASSERT_GT(main.LineCount, 0);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_main", fonttest::DemoFontFingerprint());

  // Down to the first sub-menu line, then the menu it opens, beside it.
  int32_t index = main.Selection;
  for (int32_t i = 0; i < main.LineCount; ++i)
    if (main.Lines[i].Pair.Second == 2018 || main.Lines[i].Pair.Second == 39) {
      index = i;
      break;
    }
  main.Selection = int16_t(index);
  main.HandleCommand(kCommandPaintFocused, 0, 0);
  const int16_t lineRight = tMenuServer::GetMenuX();
  const int32_t item = main.Lines[index].Pair.Second;
  tWndMenu& sub = OpenAndDraw(item == 2018 ? 14 : 3);
  EXPECT_EQ(sub.X, lineRight);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_sub_open", fonttest::DemoFontFingerprint());
}

// The hint of the selected line (the tool-tip paint) goes in a box beside
// the line: every pixel of the line is what it was without the hint.
TEST_F(MenuPictureTest, TheHintOfTheSelectedLineLeavesTheLineReadable) {
  DrawHatchedPage();
  tWndMenu& main = OpenAndDraw(kMainMenuNumber);
  Select(main, 39);
  tWndMenuItem* line = LineOf(main, 39);
  ASSERT_NE(line, nullptr);
  ASSERT_FALSE(line->Help.IsEmpty());
  const std::vector<uint16_t> without = Pixels(Canvas, line->X, line->Y, line->Right, line->Bottom);
  // Where the box goes: right of the line, above it.
  const std::vector<uint16_t> besideBefore =
      Pixels(Canvas, line->Right + 1, line->Y - 20, line->Right + 120, line->Y - 1);

  main.HandleCommand(kCommandPaintWithHelp, 0, 0);
  EXPECT_EQ(Pixels(Canvas, line->X, line->Y, line->Right, line->Bottom), without);
  // The box lies beside the line, where the page was.
  EXPECT_NE(Pixels(Canvas, line->Right + 1, line->Y - 20, line->Right + 120, line->Y - 1), besideBefore);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_main_hint", fonttest::DemoFontFingerprint());
}

// A sub-menu paints its whole box: drawn over the hatched page it looks
// exactly as over an empty screen, and the navigation alarms say what they
// hold.
TEST_F(MenuPictureTest, ASubMenuCoversThePageUnderIt) {
  if (!UseModel("Quillonex7")) GTEST_SKIP() << "another model was chosen in this process";
  StoreAdvancedMenus();
  const auto drawAlarms = [this](bool overPage) {
    Canvas.Clear();
    if (overPage) DrawHatchedPage();
    tWndMenu& main = OpenAndDraw(kMainMenuNumber);
    Select(main, 39);
    tWndMenu& alarms = OpenAndDraw(3);
    std::vector<uint16_t> box = Pixels(Canvas, alarms.X, alarms.Y, alarms.Right, alarms.Bottom);
    CloseMenus();
    return box;
  };
  const std::vector<uint16_t> alone = drawAlarms(false);
  EXPECT_EQ(drawAlarms(true), alone);

  tWndMenu& main = OpenAndDraw(kMainMenuNumber);
  Select(main, 39);
  tWndMenu& alarms = OpenAndDraw(3);
  ASSERT_GE(alarms.LineCount, 3);
  EXPECT_EQ(LineOf(alarms, 2020)->Caption, tString("Arrival"));
  EXPECT_EQ(LineOf(alarms, 2023)->Caption, tString("Off course"));
  EXPECT_EQ(LineOf(alarms, 2026)->Caption, tString("Anchor"));
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_sub_over_page", fonttest::DemoFontFingerprint());
}

// The variation line of the navigation menu shows its whole value.
TEST_F(MenuPictureTest, TheVariationLineShowsItsWholeValue) {
  if (!UseModel("Quillonex7")) GTEST_SKIP() << "another model was chosen in this process";
  StoreAdvancedMenus();
  StoreMagneticHeading();
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.AutomaticVariation.BaseAngle = 13.9 * kRadiansPerDegree;
  }
  DrawHatchedPage();
  tWndMenu& main = OpenAndDraw(kMainMenuNumber);
  Select(main, 2018);
  tWndMenu& navigation = OpenAndDraw(14);
  Select(navigation, 2031);
  tWndMenuItem* variation = LineOf(navigation, 2031);
  ASSERT_NE(variation, nullptr);
  ASSERT_TRUE(variation->List);
  EXPECT_EQ(variation->Caption, tString("Magnetic variation"));
  EXPECT_EQ(variation->List->GetSelectedText(), tString("Automatic 13.9E"));
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_variation", fonttest::DemoFontFingerprint());
}

// The carousel's menu on a split page: its layout list shows "Side by side"
// whole, and the menu covers the carousel under it.
TEST_F(MenuPictureTest, TheCarouselLayoutMenuShowsItsWholeChoice) {
  if (!UseModel("Quillonex7")) GTEST_SKIP() << "another model was chosen in this process";
  tWndMenuItem* layout = OpenCarouselLayoutMenu();
  ASSERT_NE(layout, nullptr);
  // Every choice fits between the list's text inset and its arrow button.
  const tDropDownBox& list = *layout->List;
  bool sideBySide = false;
  for (int16_t i = 0; i < list.GetItemCount(); ++i) {
    const tString entry = list.List.GetItemText(i);
    sideBySide = sideBySide || entry == tString("Side by side");
    tShortPair size{0, 0};
    Lines.Graphics->GetTextWidth(list.ListFont, entry, false, size);
    EXPECT_LE(size.first, (list.X2 - 18) - (list.X1 + 5) + 1) << i;
  }
  EXPECT_TRUE(sideBySide);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_carousel_layout", fonttest::DemoFontFingerprint());
  tMenuServer::ClearPopup();
}

// The find page centred on the vessel says what it lists (tide and current
// stations alike), and its menu's first line, beside "Show on chart", names
// what it does: open the station's page.
TEST_F(MenuPictureTest, TheFindPageAndItsMenuSayWhatTheyHold) {
  {
    tLockScope lock(EventGenerator().Lock);
    tNavRecord& nav = EventGenerator().Navigation.Current;
    nav.Fix.Latitude = 50.0 * kRadiansPerDegree;
    nav.Fix.Longitude = -1.0 * kRadiansPerDegree;
    nav.Fix.Valid = 1;
  }
  tWindowCreationRecord record;
  static const tInt32Pair kParent{0, 0};
  record.ResourceId = &kParent;
  record.Width = 800;
  record.Height = 480;
  tCriticalSection lock{4702, "ComponentServer"};
  record.WindowLock = &lock;
  record.Graphics = Lines.Graphics;
  tRef<tWindow> parent = tRef<tWindow>::New(record);
  tWndFind::Category = 1;
  tRef<tWndFind> page = tRef<tWndFind>::New(parent.Get(), uint8_t(0));
  page->HandleCommand(kCommandOpen, 0, 0);
  {
    tLockScope replies(EventGenerator().Lock);
    tNearestResult& result = EventGenerator().ReplyCache.Nearest;
    result.Answered = true;
    result.List.Count = 1;
    result.List.Items.Allocate(1);
    result.List.Items[0].Name = tString("Narrows");
    result.List.Items[0].Category = 26;
    result.List.Items[0].Position = {50.02 * kRadiansPerDegree, -1.0 * kRadiansPerDegree};
  }
  page->OnEvent(26);
  ASSERT_EQ(page->List->GetRowCount(), 1);
  page->HandleCommand(kCommandPaintUnfocused, 0, 0);
  page->ShowContextMenu();
  ASSERT_EQ(page->MenuEntryCount, 4);
  OpenAndDraw(kPopupMenuNumber);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "find_page_menu", fonttest::DemoFontFingerprint());
  tMenuServer::ClearPopup();
  tWndFind::Category = 0;
}

}  // namespace
