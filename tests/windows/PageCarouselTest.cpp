// The page carousel: its tables by unit, the first selection, moving and
// wrapping, opening a page with its sonar channels, the menu, the variant
// toggle, the help line and its picture.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "WindowTestSupport.h"
#include "device/ModelTable.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "sonar/PackageSonar.h"
#include "sonar/Transducers.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/DefaultMenus.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/PageSelectorCarousel.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowImageTable.h"
#include "windows/WndPopupBox.h"

namespace {

// Drives a page selector carousel with key commands, menu commands and selections, then reads its
// public fields and the messages it posts. UseProduct and MakePages put the product and the stored
// pages in place, OpenHere builds the carousel and sends it the open command, and the messages
// gather in inbox_. Product and pages have to be set before the carousel is opened, because its
// table, position and variants are checked straight after that. Product, stored pages, factory
// settings, menu popup and LayoutEdit are shared by the whole process, so tests reset what they
// touch.
class PageCarouselTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    // The copy stops at the slot size and always ends in a zero, so a longer folder path would be
    // cut, not overrun the slot.
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    // The global factory outlives a test; without the reset, a variant kept by one test would be
    // the starting variant of the next.
    tWindowFactory::Global().ResetForTest();
  }
  // The menu server is reached through static calls and outlives the test, so a popup left up
  // would be seen by the next one. Popup and messages are dropped while the store is still there.
  void TearDown() override {
    tMenuServer::ClearPopup();
    inbox_.Clear();
    StoreTest::TearDown();
  }

  // Page kinds 2..13 with three entries each; kind `current` is shown.
  void MakePages(int32_t current, int32_t entry = 0) {
    tInterfaceDataStorage storage;
    for (int32_t mode = 2; mode <= 13; ++mode) {
      storage.SetMode(mode, tString("Page"), 0, 0, 0);
      // Entries 0 to 5 are filled because the channel test opens kind 12 at entry 5.
      for (int32_t e = 0; e < 6; ++e) storage.SetModeEntry(mode, e, tString("Layout"), 0, 0, 0, 0);
      int32_t first = 0;
      storage.SetModeCurrentEntry(mode, first);
    }
    // The loop has put each kind back to entry 0, so only the kind asked for can stand at another
    // entry. That kind has to lie in 2 to 13, the range filled above.
    storage.SetModeCurrentEntry(current, entry);
    storage.SetCurrentMode(current);
  }
  // The fitted transducer's channels are worked out once from the product:
  // they follow a change of product only when asked to.
  static void UseProduct(const char* model) {
    ResetProductForTest(model);
    // Comes after the product reset: done earlier, the channels would be worked out from the
    // product of the previous case.
    ResetTransducerCapabilitiesForTest();
  }
  tRef<tPageSelectorCarousel> Open(const char* model, int32_t current, tTestCanvas* canvas = nullptr) {
    UseProduct(model);
    MakePages(current);
    return OpenHere(canvas);
  }
  // Opens a carousel on whatever product and pages are set, without touching them. Tests use it to
  // open a second carousel on the state the first one stored.
  tRef<tPageSelectorCarousel> OpenHere(tTestCanvas* canvas = nullptr) {
    tWindowCreationRecord record = tProbeWindow::Record(kPageCarouselWindow, &lock_);
    // Without a canvas the record keeps the graphics the probe window gave it; only the picture
    // test needs to see the pixels.
    if (canvas) record.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&**canvas));
    tRef<tPageSelectorCarousel> carousel = tRef<tPageSelectorCarousel>::New(record);
    carousel->HandleCommand(kCommandOpen, 0, 0);
    return carousel;
  }
  // A release is the number after its press, so one key stroke is the pair command, command + 1.
  // Moving acts on the press and opening a page on the release, which is why tests that open a
  // page send both.
  static void Press(tWindow& window, int32_t command) {
    window.HandleCommand(command, 0, 0);
    window.HandleCommand(command + 1, 0, 0);
  }
  // Walks the whole inbox and keeps the last match, or null when no group was opened. The message
  // belongs to the inbox, so the pointer has to be used before the inbox is cleared.
  const tMsgGMOpenGroup* LastOpenedGroup() {
    const tMsgGMOpenGroup* last = nullptr;
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == kMsgGMOpenGroup) last = MessageAs<tMsgGMOpenGroup>(message);
    return last;
  }
  // Gives the command numbers in menu order. A place in this list is the item number OnMenuCommand
  // takes; the value there is the command. In {0, 2, 3, 4}, item 2 is command 3.
  std::vector<int32_t> MenuCommands(const tPageSelectorCarousel& carousel) {
    std::vector<int32_t> commands;
    for (int32_t i = 0; i < carousel.MenuEntryCount; ++i) commands.push_back(carousel.MenuEntries[i].Value);
    return commands;
  }
  static tString Help(const tPageSelectorCarousel& carousel) { return carousel.HelpLine->Caption; }
  // Expected texts come from the phrase table in the language chosen by SetUp, so the tests name
  // phrase numbers and not wording.
  static tString PhraseText(int32_t id) { return tString(GetPhrase(id, 0)); }

  // Creation records take its address, so it has to outlive the windows; they are locals of the
  // test bodies and go first.
  tCriticalSection lock_{4702, "ComponentServer"};
  // Declared after lock_ and therefore destroyed before it.
  tGroupManagerInbox inbox_;
};

// The four flags are chart, sonar, down-looking channel and conventional channel, in that order.
// Table B needs all four. Chart and sonar without both channel kinds give C, and a unit lacking
// chart or sonar gets N, whatever its channels.
TEST_F(PageCarouselTest, TheUnitChoosesTheTable) {
  struct tCase {
    tCarouselUnit Unit;
    eCarouselTable Table;
  };
  const tCase cases[] = {
      {{true, true, true, true}, eCarouselTable::kB},   {{true, true, false, true}, eCarouselTable::kC},
      {{true, true, false, false}, eCarouselTable::kC},  // no channel of either kind
      {{true, true, true, false}, eCarouselTable::kC},   // down-looking only
      {{false, true, true, true}, eCarouselTable::kN},  {{true, false, false, false}, eCarouselTable::kN},
  };
  for (const tCase& c : cases) {
    // The distance from the start of the array names the failing row in the output.
    SCOPED_TRACE(int(&c - cases));
    EXPECT_EQ(tPageSelectorCarousel::ChooseTable(c.Unit), c.Table);
  }
}

// The same kind stands at different positions on different units: kind 2 is at 3 with both channel
// kinds and at 4 with the conventional one alone.
TEST_F(PageCarouselTest, TheFirstSelectionShowsTheCurrentPage) {
  const tCarouselUnit both{true, true, true, true}, conventional{true, true, false, true};
  const tCarouselUnit sonarOnly{false, true, true, true}, chartOnly{true, false, false, false};
  struct tCase {
    tCarouselUnit Unit;
    int32_t Kind, Position;
  };
  const tCase cases[] = {
      {both, 2, 3},          {conventional, 2, 4}, {both, 3, 2},         {conventional, 3, 3},
      {both, 4, 1},          {both, 6, 4},         {conventional, 5, 5}, {both, 8, 5},
      {conventional, 8, 0},  {both, 10, 7},        {both, 11, 6},        {both, 13, 0},
      {conventional, 13, 2}, {sonarOnly, 3, 3},    {sonarOnly, 4, 2},    {sonarOnly, 11, 4},
      {sonarOnly, 12, 5},    {chartOnly, 13, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    EXPECT_EQ(tPageSelectorCarousel::InitialPosition(c.Unit, c.Kind), c.Position);
  }
  // Each table's large image at that position is the page shown.
  for (const tCase& c : cases) {
    // The chart-only unit is left out of the image check; the other units each have sonar.
    if (!c.Unit.Sonar) continue;
    const tCarouselIconTable& table =
        tPageSelectorCarousel::ChooseTable(c.Unit) == eCarouselTable::kB   ? kCarouselTableB
        : tPageSelectorCarousel::ChooseTable(c.Unit) == eCarouselTable::kC ? kCarouselTableC
                                                                           : kCarouselTableN;
    // Image is indexed by selected position, variant and place in the strip. The large image
    // stands at the selected position itself, hence p as both first and last index.
    const int32_t p = c.Position;
    const int32_t kind0 = tPageSelectorCarousel::PageKindOfImage(table.Image[p][0][p]);
    const int32_t kind1 = tPageSelectorCarousel::PageKindOfImage(table.Image[p][1][p]);
    // Two kinds can share a position as variants, as 7 and 8 do at position 5 of table B, so a
    // match in either variant will do. A position where neither image opens a page is passed over.
    if (kind0 != kNoPageKind || kind1 != kNoPageKind) {
      SCOPED_TRACE(int(&c - cases));
      EXPECT_TRUE(kind0 == c.Kind || kind1 == c.Kind) << kind0 << " " << kind1;
    }
  }
}

// Every icon of every table is drawn as the page its position opens: the
// image's series (the large image the generator draws it from) is the
// large image of the row it stands in, and that image opens a page kind
// with a default layout to draw.
TEST_F(PageCarouselTest, EveryIconIsDrawnAsThePageItsPositionOpens) {
  // Looks only at rows that are carousel icons, so another picture with the same number is not
  // taken. A number without such a row gives -1 and shows up below as a mismatch.
  auto seriesOf = [](int32_t image) {
    for (const tWindowImageRow& row : kWindowImages)
      if (row.Number == image && row.Picture == ePicture::kCarouselIcon) return int32_t(row.Detail);
    return int32_t(-1);
  };
  for (const tCarouselIconTable* table : {&kCarouselTableB, &kCarouselTableC, &kCarouselTableN})
    for (int32_t p = 0; p < kCarouselPositions; ++p)
      for (int32_t v = 0; v < kCarouselVariants; ++v) {
        const int32_t large = table->Image[p][v][p];
        // A position without this variant has no large image, and so no page to compare its row
        // with.
        if (large == kNoCarouselIcon) continue;
        SCOPED_TRACE(std::to_string(large) + " at " + std::to_string(p) + "/" + std::to_string(v));
        const int32_t kind = tPageSelectorCarousel::PageKindOfImage(large);
        // Stops the test here, since the layout search below means nothing without a kind.
        ASSERT_NE(kind, kNoPageKind);
        bool laidOut = false;
        // One default page of this kind with at least one entry is enough.
        for (const tDefaultPage& page : kDefaultPages)
          laidOut = laidOut || (page.Mode == kind && page.EntryCount > 0);
        EXPECT_TRUE(laidOut) << kind;
        // Checks the whole row, small icons included; gaps are skipped.
        for (int32_t s = 0; s < kCarouselPositions; ++s)
          if (table->Image[p][v][s] != kNoCarouselIcon) {
            EXPECT_EQ(seriesOf(table->Image[p][v][s]), large) << s;
          }
      }
}

// Kind 9 stands at 7, the last position of table B. One step right lands on 0 with kind 13, and
// one step left goes back to 7.
TEST_F(PageCarouselTest, TableBWrapsFromTheLastPositionToTheFirst) {
  tRef<tPageSelectorCarousel> carousel = Open("Quillonex7", 9);
  EXPECT_EQ(carousel->Table, eCarouselTable::kB);
  EXPECT_EQ(carousel->Selected, 7);
  EXPECT_EQ(carousel->GetSelectedPageKind(), 9);
  carousel->HandleCommand(kCommandRightPress, 0, 0);
  EXPECT_EQ(carousel->Selected, 0);
  EXPECT_EQ(carousel->SelectedKind, 13);
  // The count takes in the opening as well: there is one redraw request for the opening and the
  // step together.
  EXPECT_EQ(inbox_.Count(kMsgGMRedrawWindow), 1);
  carousel->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(carousel->Selected, 7);
  // The release moves nothing.
  carousel->HandleCommand(kCommandLeftPress + 1, 0, 0);
  EXPECT_EQ(carousel->Selected, 7);
}

// The range does not start at 0 in every table. Here it runs from 2 to 5: left from 2 lands on 5,
// right from 5 lands on 2, and wrapping does not enter 0 or 1.
TEST_F(PageCarouselTest, TableCWrapsFromItsFirstPositionToItsLast) {
  tRef<tPageSelectorCarousel> carousel = Open("Velto-5", 13);
  EXPECT_EQ(carousel->Table, eCarouselTable::kC);
  EXPECT_EQ(carousel->Selected, 2);
  carousel->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(carousel->Selected, 5);
  EXPECT_EQ(carousel->SelectedKind, 5);  // the default variant of kinds 5 and 6
  carousel->HandleCommand(kCommandRightPress, 0, 0);
  EXPECT_EQ(carousel->Selected, 2);
}

TEST_F(PageCarouselTest, WithoutChartEnterOpensTheSelectedKind) {
  tRef<tPageSelectorCarousel> carousel = Open("FennikColorS", 4);
  EXPECT_EQ(carousel->Table, eCarouselTable::kN);
  EXPECT_EQ(carousel->Selected, 2);
  // Press and release together move one step only, from 2 to 3, where kind 3 stands in table N.
  Press(*carousel, kCommandRightPress);  // to the sonar page
  Press(*carousel, kCommandEnterPress);
  const tMsgGMOpenGroup* opened = LastOpenedGroup();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Mode, 3);
  EXPECT_EQ(inbox_.Count(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
}

TEST_F(PageCarouselTest, UpDownAndEnterOpenOnTheRelease) {
  for (int32_t command : {kCommandUpPress, kCommandDownPress, kCommandEnterPress}) {
    SCOPED_TRACE(command);
    // Each pass starts with an empty inbox; the group opened by the pass before would otherwise be
    // found after the press.
    inbox_.Clear();
    tRef<tPageSelectorCarousel> carousel = Open("FennikColorS", 4);
    carousel->HandleCommand(command, 0, 0);
    EXPECT_EQ(LastOpenedGroup(), nullptr);
    carousel->HandleCommand(command + 1, 0, 0);
    ASSERT_NE(LastOpenedGroup(), nullptr);
    // Nothing moved the selection, so the page opened is the current one, kind 4.
    EXPECT_EQ(LastOpenedGroup()->Mode, 4);
  }
}

// The pages key closes the carousel without opening the selected page, so no group message may
// appear.
TEST_F(PageCarouselTest, PagesClosesTheCarousel) {
  tRef<tPageSelectorCarousel> carousel = Open("Quillonex7", 2);
  Press(*carousel, kCommandPagesPress);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  EXPECT_EQ(inbox_.Count(kMsgGMOpenGroup), 0);
  EXPECT_EQ(inbox_.Count(kMsgGMCycleFocusedWindow), 0);  // no page with several windows here
}

TEST_F(PageCarouselTest, AChartWithoutSonarTogglesChartAndNavigationAndCloses) {
  struct tCase {
    int32_t Current, Opened;
  };
  for (const tCase& c : {tCase{2, 13}, tCase{13, 2}}) {
    SCOPED_TRACE(c.Current);
    inbox_.Clear();
    // No key is sent in this test. The open command alone opens the other of the two kinds, 2 or
    // 13, at entry 0 and asks for the close.
    tRef<tPageSelectorCarousel> carousel = Open("Velto-5m", c.Current);
    ASSERT_NE(LastOpenedGroup(), nullptr);
    EXPECT_EQ(LastOpenedGroup()->Mode, c.Opened);
    EXPECT_EQ(LastOpenedGroup()->Entry, 0);
    EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  }
}

// Record 5's second channel after opening a page kind whose current entry
// is m, starting from the channels {first, second}; the unit has channels
// 0 and 2 of the conventional kind (not 1).
TEST_F(PageCarouselTest, OpeningAPageSetsTheSecondChannelByItsPanes) {
  // One product serves all the rows, so the fitted channels stay the same and only page and
  // channel settings vary.
  UseProduct("Quillonex7");
  struct tCase {
    int32_t Kind, Entry, First, Second, Expected;
  };
  // Three outcomes are covered. The second channel becomes the first, as kind 3 entry 0 turns {1,
  // 4} into {1, 1}. Or it becomes a fitted channel other than the first, as entry 2 turns {0, 4}
  // into {0, 2}, {2, 4} into {2, 0}, and kind 6 turns {1, 4} into {1, 0}. Or it stays at 4, as for
  // kinds 7 and 13, and for entry 2 when the first channel is 3.
  const tCase cases[] = {
      {3, 0, 1, 4, 1}, {3, 2, 0, 4, 2}, {3, 2, 2, 4, 0},  {3, 2, 3, 4, 4}, {5, 2, 1, 4, 1},
      {6, 1, 1, 4, 0}, {9, 3, 2, 0, 2}, {12, 5, 0, 3, 2}, {7, 0, 1, 4, 4}, {13, 0, 1, 4, 4},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    // Puts the current entries back to 0, so that only the entry set below differs.
    MakePages(2);
    tInterfaceDataStorage storage;
    int32_t mode = c.Kind, entry = c.Entry;
    storage.SetModeCurrentEntry(mode, entry);
    tPackageSonar sonar;
    tSonarChannelSelection record;
    // Reading first keeps the rest of the setting as stored; only the two channels are replaced
    // before it is written back.
    sonar.ReadSetting5(0, record);
    record.Conventional.PrimaryChannel = c.First;
    record.Conventional.SecondaryChannel = c.Second;
    sonar.WriteSetting5(0, record, false);
    inbox_.Clear();
    // Called on the class: the channels are set and the group is opened without a carousel window.
    tPageSelectorCarousel::OpenSelectedPage(c.Kind);
    // The local record does not follow the store, so it is read again to see the result.
    sonar.ReadSetting5(0, record);
    EXPECT_EQ(record.Conventional.PrimaryChannel, c.First);
    EXPECT_EQ(record.Conventional.SecondaryChannel, c.Expected);
    ASSERT_NE(LastOpenedGroup(), nullptr);
    EXPECT_EQ(LastOpenedGroup()->Mode, c.Kind);
    EXPECT_EQ(LastOpenedGroup()->Entry, c.Entry);
  }
}

TEST_F(PageCarouselTest, TheMenuOffersTheDividersOnlyForTheOpenPage) {
  tRef<tPageSelectorCarousel> carousel = Open("Quillonex7", 9);
  ASSERT_EQ(carousel->SelectedImage(), 550);
  Press(*carousel, kCommandMenuPress);
  // Command 0 is the variant choice, 2 and 3 are the two dividers of this page and 4 leaves. The
  // dividers are offered because kind 9 is both selected and open.
  EXPECT_EQ(MenuCommands(*carousel), (std::vector<int32_t>{0, 2, 3, 4}));
  EXPECT_EQ(tMenuServer::PopupItemCount(), 4);
  EXPECT_EQ(tMenuServer::PopupOwner().Get(), carousel.Get());

  tRef<tPageSelectorCarousel> other = Open("Quillonex7", 2);
  // Kind 2 starts at position 3, so four steps right reach 7, the same image as above. The open
  // page is still kind 2, so the dividers are missing.
  for (int32_t i = 0; i < 4; ++i) other->HandleCommand(kCommandRightPress, 0, 0);
  ASSERT_EQ(other->SelectedImage(), 550);
  other->ShowContextMenu();
  EXPECT_EQ(MenuCommands(*other), (std::vector<int32_t>{0, 4}));
  // The two-pane pages: the divider on the open page; the single pages
  // only leave.
  tRef<tPageSelectorCarousel> twoPanes = Open("Quillonex7", 7);
  twoPanes->ShowContextMenu();
  EXPECT_EQ(MenuCommands(*twoPanes), (std::vector<int32_t>{0, 1, 4}));
  twoPanes->HandleCommand(kCommandLeftPress, 0, 0);
  twoPanes->ShowContextMenu();
  EXPECT_EQ(MenuCommands(*twoPanes), (std::vector<int32_t>{0, 4}));
  twoPanes->HandleCommand(kCommandLeftPress, 0, 0);  // the sonar page
  twoPanes->ShowContextMenu();
  EXPECT_EQ(MenuCommands(*twoPanes), (std::vector<int32_t>{4}));
}

TEST_F(PageCarouselTest, TheDividerCommandsStartTheLayoutEdit) {
  struct tCase {
    int32_t Command;
    uint8_t First, Second;
  };
  for (const tCase& c : {tCase{2, 1, 0}, tCase{3, 0, 1}, tCase{4, 0, 0}}) {
    SCOPED_TRACE(c.Command);
    // LayoutEdit is global, so each pass starts from a blank state; without this the flag set for
    // command 2 would still stand when command 3 is checked.
    LayoutEdit = tLayoutEditState{};
    inbox_.Clear();
    tRef<tPageSelectorCarousel> carousel = Open("Quillonex7", 9);
    carousel->ShowContextMenu();
    // OnMenuCommand takes the item number, not the command, so the item is looked up by its value.
    // The menu of the open page of kind 9 holds 2, 3 and 4, so the search ends.
    int32_t item = 0;
    while (carousel->MenuEntries[item].Value != c.Command) ++item;
    carousel->OnMenuCommand(item, 0);
    EXPECT_EQ(LayoutEdit.FirstDivider, c.First);
    EXPECT_EQ(LayoutEdit.SecondDivider, c.Second);
    EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  }
  // Leaves no divider edit pending for later tests.
  LayoutEdit = tLayoutEditState{};
}

TEST_F(PageCarouselTest, ChoosingTheOtherVariantReopensTheOpenPageAsIt) {
  tRef<tPageSelectorCarousel> carousel = Open("Quillonex7", 7);
  tInterfaceDataStorage storage;
  int32_t mode = 7, entry = 0;
  // Focus is set on kind 7 only, so finding it on kind 8 later shows that it was carried over.
  storage.SetModeEntryFocus(mode, entry, 1);  // the sonar pane has the focus
  ASSERT_EQ(carousel->SelectedImage(), 535);
  carousel->ShowContextMenu();
  // Takes the place of the menu's own drop-down. OnDropDownSelected fills it with the two variants
  // and selects the one shown; item 0 is the variant entry of the menu.
  tRef<tDropDownBox> box =
      tRef<tDropDownBox>::New(PackPoint(0, 0), PackPoint(200, 30), carousel->Graphics, 0);
  carousel->OnDropDownSelected(tRef<tControl>(box), 0);
  ASSERT_EQ(box->GetItemCount(), 2);
  EXPECT_EQ(box->GetSelectedText(), PhraseText(562));
  // Choosing the variant already shown changes nothing.
  carousel->OnMenuCommand(0, 0);
  EXPECT_EQ(LastOpenedGroup(), nullptr);

  carousel->OnDropDownSelected(tRef<tControl>(box), 0);
  // Selecting in the box changes nothing by itself; the menu command that follows applies the
  // choice.
  box->SelectItem(1);
  carousel->OnMenuCommand(0, 0);
  EXPECT_EQ(carousel->SelectedImage(), 534);
  EXPECT_EQ(carousel->SelectedKind, 8);
  ASSERT_NE(LastOpenedGroup(), nullptr);
  EXPECT_EQ(LastOpenedGroup()->Mode, 8);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 0);  // the carousel stays
  tWindowFactorySettings stored;
  tWindowFactory::Global().LoadSettings(stored);
  // The flags are indexed by kind minus 5: kind 7 is byte 2 and kind 8 is byte 3. Of the pair, the
  // variant in use holds 1 and the other 0.
  EXPECT_EQ(stored.FlagBlock.Bytes()[7 - 5], 0);
  EXPECT_EQ(stored.FlagBlock.Bytes()[8 - 5], 1);
  int16_t focus = 0;
  mode = 8;
  entry = 0;
  storage.GetModeEntryFocus(mode, entry, focus);
  EXPECT_EQ(focus, 1);
  // A new carousel starts with the variant kept.
  tRef<tPageSelectorCarousel> next = OpenHere();
  // Variant is indexed by position, and 5 is where kinds 7 and 8 stand.
  EXPECT_EQ(next->Variant[5], 1);
}

TEST_F(PageCarouselTest, TheHelpLineSaysWhatEnterOrMenuDoes) {
  tRef<tPageSelectorCarousel> carousel = Open("Quillonex7", 7);
  EXPECT_EQ(Help(*carousel), PhraseText(1273));
  carousel->HandleCommand(kCommandRightPress, 0, 0);
  // The step leaves the open page, so the line changes to the one for a page that is not open.
  // Stepping back has to bring the first text again.
  EXPECT_EQ(Help(*carousel), PhraseText(1616));
  carousel->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(Help(*carousel), PhraseText(1273));

  struct tCase {
    int32_t Kind, Focus, Phrase;
  };
  // For the open page the text depends on the focused pane as well as the kind: kind 9 gives
  // phrase 1275 with focus 0 and 1274 with focus 2.
  const tCase cases[] = {{2, 0, 1276},  {5, 0, 1275}, {6, 1, 1274},  {8, 2, 1274},  {9, 0, 1275},
                         {10, 1, 1273}, {9, 2, 1274}, {11, 0, 1273}, {12, 1, 1275}, {13, 0, 1276}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    MakePages(c.Kind);
    tInterfaceDataStorage storage;
    int32_t mode = c.Kind, entry = 0;
    // Focus is stored before the carousel is opened, because the help line is read straight after
    // opening.
    storage.SetModeEntryFocus(mode, entry, c.Focus);
    EXPECT_EQ(Help(*OpenHere()), PhraseText(c.Phrase));
  }
}

TEST_F(PageCarouselTest, TheFactoryBuildsTheCarousel) {
  UseProduct("Quillonex7");
  MakePages(2);
  // The classes are registered before the catalogue row is asked for its constructor.
  RegisterWindowFrameworkClasses();
  const tWindowCatalogueRow* row = FindWindowCatalogueRow(1, 78);
  ASSERT_NE(row, nullptr);
  // The row and its constructor are both used in the next call, so a null in either has to stop
  // the test.
  ASSERT_NE(WindowConstructorOf(*row), nullptr);
  tRef<tWindow> window =
      WindowConstructorOf(*row)(tProbeWindow::Record(kPageCarouselWindow, &lock_), tDeviceDataIdent());
  ASSERT_NE(dynamic_cast<tPageSelectorCarousel*>(window.Get()), nullptr);
}

// The group manager offers the whole screen and takes the window's own word
// on whether it covers it: the strip must not, or the page above it is not
// drawn again and keeps what was on the screen before.
TEST_F(PageCarouselTest, TheStripOfferedTheWholeScreenDoesNotCoverIt) {
  UseProduct("Quillonex7");
  MakePages(2);
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen), 0);
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  graphics->SetTarget(screen);
  // Offers the full 800 by 480, as the group manager would; the window has to reduce this itself.
  tWindowCreationRecord record = tProbeWindow::Record(kPageCarouselWindow, &lock_, 800, 480);
  record.Graphics = graphics;
  // Uses the factory's entry point and not the constructor, so the size and position checked are
  // those a real opening gets.
  tRef<tWindow> window = tPageSelectorCarousel::Create(record, tDeviceDataIdent());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->CoversScreen, 0);
  EXPECT_EQ(window->Y, kCarouselTop);
}

// Every table with its first and its last position selected, one strip
// under the other.
TEST_F(PageCarouselTest, TheStripsMatchTheirPicture) {
  UseProduct("Quillonex7");
  MakePages(2);
  tWindowFactory::Global().RegisterWindowImages();
  // Each strip runs from two rows above kCarouselTop to the bottom of the canvas, so top and
  // height have to add up to 480 for the picture's size to be right.
  constexpr int32_t kRows = kCarouselHeight + 2;  // with the two rows over the top
  std::vector<uint8_t> strips;
  int32_t count = 0;
  for (eCarouselTable table : {eCarouselTable::kB, eCarouselTable::kC, eCarouselTable::kN}) {
    for (bool last : {false, true}) {
      tTestCanvas canvas(800, 480);
      {
        tRef<tPageSelectorCarousel> carousel = OpenHere(&canvas);
        // Forces the table in place of fitting another product. Selected is then set by hand, past
        // the key handling, so kind and help text have to be worked out again, in that order,
        // before drawing.
        carousel->ApplyTable(table);
        carousel->Selected = last ? carousel->LastPosition : carousel->FirstPosition;
        carousel->SelectedKind = carousel->GetSelectedPageKind();
        carousel->UpdateHelpText();
        carousel->Draw();
      }
      EXPECT_TRUE(canvas.GuardsIntact());
      const std::vector<uint8_t> rgb = golden::ToRgb(canvas, 800, 480);
      // Skips whole rows of 800 pixels at three bytes each and keeps the rest.
      strips.insert(strips.end(), rgb.begin() + size_t(kCarouselTop - 2) * 800 * 3, rgb.end());
      ++count;
    }
  }
  inbox_.Clear();
  // Three tables with two selections each make six strips, stacked in the order of the loops.
  golden::ExpectRgbMatchesGolden(strips, 800, kRows * count, "window_page_carousel",
                                 fonttest::DemoFontFingerprint());
}

}  // namespace
