// The pop-up box: its buttons and their values, the reports it makes (at
// most one), its time-out, its layout and its picture; the hatch window.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "WindowTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "storage/values/DataIdent.h"
#include "windows/PackageWindowFactory.h"
#include "windows/PopupTimeout.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

// Opens pop-up boxes from a recording window, sends them key commands and events, and checks what
// they answer and how they are laid out. Opener makes the parent, Box builds the child and sends
// it command 0, answers collect in the parent's Results and close requests in inbox_. No timer
// runs: the hooks only note in Armed and Disarmed what was asked, and a test delivers the time-out
// itself as event 0. Both are globals because the hooks are free functions, so SetUp empties them
// before each test.
std::vector<int32_t> Armed;
int32_t Disarmed = 0;
void RecordArm(int32_t ms) { Armed.push_back(ms); }
void RecordDisarm() { ++Disarmed; }

// The window that opens the boxes and hears their answers.
class tOpener : public tWindow {
public:
  using tWindow::tWindow;
  // Keeps every answer in order, so a second report from the same box would show as an extra
  // element.
  void OnDialogResult(int32_t result) override { Results.push_back(result); }
  std::vector<int32_t> Results;
};

class PopupBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    Armed.clear();
    Disarmed = 0;
    // Installed after the records are emptied and before any box exists, so each arming in the
    // test is caught.
    SetPopupTimeoutHooks(&RecordArm, &RecordDisarm);
    tWindowFactory::Global().ResetForTest();
  }
  // The hooks are process-wide; taking them out keeps boxes of other tests from writing into these
  // records.
  void TearDown() override { SetPopupTimeoutHooks(nullptr, nullptr); }

  tRef<tOpener> Opener(int32_t id = 7, tTestCanvas* canvas = nullptr) {
    // The number decides whether a box listens for the hidden key sequence: boxes of opener 1001
    // do, those of opener 8 do not.
    openerId_ = tInt32Pair{1, id};
    tWindowCreationRecord record = tProbeWindow::Record(openerId_, &lock_);
    if (canvas) record.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&**canvas));
    return tRef<tOpener>::New(record);
  }
  tRef<tWndPopupBox> Box(tWindow* parent, std::vector<const char*> texts, int32_t timeout = 0,
                         bool escapable = true, int16_t defaultButton = 1, bool reportTimeout = false,
                         const char* title = "Title", const char* message = "Message",
                         int32_t icon = kNoIcon) {
    tString buttons[kPopupButtonSlots], helps[kPopupButtonSlots];
    // Texts keep their place, and slots without a text stay empty. A button's value is its place
    // counted from 1, so {"", "A", "", "B"} gives the values 2 and 4.
    for (size_t i = 0; i < texts.size() && i < 4; ++i) buttons[i] = tString(texts[i]);
    tRef<tWndPopupBox> box =
        NewChildWindow<tWndPopupBox>(parent, tString(title), tString(message), icon, timeout, escapable,
                                     defaultButton, buttons, reportTimeout, false, helps);
    // The box is opened here, so tests get it with controls, focus and layout settled; a creation
    // that gave no box is passed on as null.
    if (box) box->HandleCommand(0, 0, 0);
    return box;
  }
  int32_t Closes() { return inbox_.Count(kMsgGMCloseWindow); }

  tInt32Pair openerId_;
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
};

// Empty texts make no button, yet the values are not renumbered: the two buttons sit at indexes 0
// and 1 and answer 2 and 4.
TEST_F(PopupBoxTest, ButtonsKeepTheirArgumentPositionsAsValues) {
  tRef<tOpener> opener = Opener();
  tRef<tWndPopupBox> box = Box(opener.Get(), {"", "A", "", "B"});
  ASSERT_EQ(box->ControlCount, 2);
  EXPECT_EQ(box->Buttons[0].Value, 2);
  EXPECT_EQ(box->Buttons[1].Value, 4);
  EXPECT_EQ(inbox_.Count(kMsgGMAddWindow), 1);
  box->HandleCommand(7, 0, 0);  // RIGHT to B
  // Commands 9 and 10 are the press and the release of ENTER.
  box->HandleCommand(9, 0, 0);
  box->HandleCommand(10, 0, 0);
  EXPECT_EQ(opener->Results, (std::vector<int32_t>{4}));
  EXPECT_EQ(Closes(), 1);
  // The box has answered: nothing answers again.
  box->OnEvent(63);
  box->Deactivate();
  EXPECT_EQ(opener->Results.size(), 1u);
  EXPECT_EQ(Closes(), 1);
}

// The box is built at the screen's size and registered so; once open it is a
// centred box, and the factory says so to the group manager (which would
// otherwise leave the page under it undrawn).
TEST_F(PopupBoxTest, TheOpenBoxNoLongerCoversTheScreen) {
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen), 0);
  tRef<tOpener> opener = Opener();
  opener->Graphics = tRef<tPackageGraphics>::New();
  opener->Graphics->SetTarget(screen);
  tRef<tWndPopupBox> box = Box(opener.Get(), {"Reset", "Cancel"});
  // Holds the message sent when the box was added, with the size it had then; the factory is asked
  // afterwards for the state now.
  const tMsgGMAddWindow* added = nullptr;
  for (const tMessageRef& message : inbox_.Messages())
    if (message->number == kMsgGMAddWindow) added = static_cast<const tMsgGMAddWindow*>(message.Get());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->FullScreen, 1);
  // Starts at 1, so a call that left it unwritten would fail the check for 0.
  uint8_t covers = 1;
  ASSERT_TRUE(tPackageWindowFactory::WindowCoversScreen(added->Key.Window, covers));
  EXPECT_EQ(covers, 0);
  EXPECT_LT(box->Width, 800);
}

// No texts and no time-out give a single OK button with value 1. Pressing it closes the box, but
// the opener hears nothing, neither then nor on removal.
TEST_F(PopupBoxTest, AnInformationBoxHasOneOkButtonAndNeverReports) {
  tRef<tOpener> opener = Opener();
  tRef<tWndPopupBox> box = Box(opener.Get(), {});
  ASSERT_EQ(box->ControlCount, 1);
  EXPECT_EQ(box->Buttons[0].Value, 1);
  EXPECT_EQ(box->Buttons[0].Text, tString("OK"));
  EXPECT_EQ(box->Buttons[0].HelpText, tString("Close this window."));
  EXPECT_EQ(box->Focus, 0);
  box->HandleCommand(9, 0, 0);
  box->HandleCommand(10, 0, 0);
  EXPECT_EQ(Closes(), 1);
  box->Deactivate();
  EXPECT_TRUE(opener->Results.empty());
  EXPECT_TRUE(Armed.empty());
}

TEST_F(PopupBoxTest, TheSelfClosingBoxReportsOnceWhicheverWayItCloses) {
  // Event 0 is the time-out and 63 another way to close. Each comes first once; the event that
  // follows and the removal must add no second answer.
  for (int32_t first : {0, 63}) {
    SCOPED_TRACE(first);
    // The check below expects exactly one arming, so the one from the previous pass has to go.
    Armed.clear();
    tRef<tOpener> opener = Opener();
    tRef<tWndPopupBox> box = Box(opener.Get(), {}, kSelfClosingTimeout);
    EXPECT_EQ(box->ControlCount, 0);
    EXPECT_EQ(box->Parent, opener.Get());
    EXPECT_EQ(Armed, (std::vector<int32_t>{1000}));
    box->OnEvent(first);
    box->OnEvent(first == 0 ? 63 : 0);
    box->Deactivate();
    EXPECT_EQ(opener->Results, (std::vector<int32_t>{0}));
  }
}

TEST_F(PopupBoxTest, ATimedBoxRemovedBeforeItsTimeOutReportsNothing) {
  tRef<tOpener> opener = Opener();
  tRef<tWndPopupBox> box = Box(opener.Get(), {"Yes"}, 3000, false, 1, false);
  EXPECT_EQ(Armed, (std::vector<int32_t>{3000}));
  // Taken after the box is open, so only the disarming done by Deactivate is counted.
  const int32_t disarmed = Disarmed;
  box->Deactivate();
  EXPECT_EQ(Disarmed, disarmed + 1);
  EXPECT_TRUE(opener->Results.empty());
  // Its time-out, had it come, answers only when it reports.
  tRef<tWndPopupBox> reporting = Box(opener.Get(), {"Yes"}, -2500, false, 1, true);
  EXPECT_EQ(reporting->Timeout, 2500);
  reporting->OnEvent(0);
  EXPECT_EQ(opener->Results, (std::vector<int32_t>{0}));
}

// A box removed by the group manager answers its default button's own
// value; a default naming no button answers the first button's.
TEST_F(PopupBoxTest, ADismissedBoxAnswersItsDefaultButton) {
  struct tCase {
    std::vector<const char*> Texts;
    int16_t Default;
    bool Escapable;
    int32_t Answer;
  };
  // With an empty first slot, default 1 names no button, so the answer is 2, the value of "Yes".
  // The last row shows that an escapable box answers 0 on removal, even with default 2.
  const tCase cases[] = {
      {{"Yes", "No"}, 1, false, 1},         {{"Yes", "No"}, 2, false, 2},
      {{"", "Yes", "", "No"}, 4, false, 4}, {{"", "Yes", "", "No"}, 1, false, 2},
      {{"Yes", "No"}, 0, false, 1},         {{"Yes", "No"}, 2, true, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Default);
    tRef<tOpener> opener = Opener();
    tRef<tWndPopupBox> box = Box(opener.Get(), c.Texts, 0, c.Escapable, c.Default);
    box->Deactivate();
    EXPECT_EQ(opener->Results, (std::vector<int32_t>{c.Answer}));
  }
}

TEST_F(PopupBoxTest, ExitAndEnterWithoutButtonsEscape) {
  tRef<tOpener> opener = Opener();
  // Default 2 puts the focus on index 1, since values count from 1 and indexes from 0.
  tRef<tWndPopupBox> stubborn = Box(opener.Get(), {"Yes", "No"}, 0, false, 2);
  EXPECT_EQ(stubborn->Focus, 1);
  // Command 12 is the release of EXIT. A box that cannot be escaped sends a key flutter message
  // and stays open.
  stubborn->HandleCommand(12, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMKeyFlutter), 1);
  EXPECT_EQ(Closes(), 0);
  tRef<tWndPopupBox> escapable = Box(opener.Get(), {"Yes", "No"}, 0, true, 2);
  // The press of EXIT does nothing yet; the escape, with answer 0, comes on the release.
  escapable->HandleCommand(11, 0, 0);
  EXPECT_EQ(Closes(), 0);
  escapable->HandleCommand(12, 0, 0);
  EXPECT_EQ(opener->Results, (std::vector<int32_t>{0}));
  // Without buttons ENTER has nothing to choose, so its release escapes too. The opener is shared
  // by the three boxes, which is why its results add up.
  tRef<tWndPopupBox> silent = Box(opener.Get(), {}, kSelfClosingTimeout);
  silent->HandleCommand(9, 0, 0);
  EXPECT_EQ(opener->Results.size(), 1u);
  silent->HandleCommand(10, 0, 0);
  EXPECT_EQ(opener->Results, (std::vector<int32_t>{0, 0}));
  // One close each from the escapable and the silent box, none from the stubborn one.
  EXPECT_EQ(Closes(), 2);
}

TEST_F(PopupBoxTest, ALongTitleWidensTheBoxTo776AndRewrapsTheMessage) {
  tRef<tOpener> opener = Opener();
  // Two hundred wide letters are far more than one screen line holds, so the title drives the
  // width to its limit.
  const std::string title(200, 'W');
  tRef<tWndPopupBox> box = Box(opener.Get(), {"OK"}, 0, true, 1, false, title.c_str(),
                               "A message that would fit on one line of a box as narrow as its own text");
  EXPECT_EQ(box->Width, 776);
  // 800 less 776 leaves 24, so the box starts at 12.
  EXPECT_EQ(box->X, (800 - 776) / 2);
  tShortPair wrapped;
  tInterfaceGraphics().GetTextWidth(box->Font, box->Message, false, wrapped);
  // The message is measured as stored, after wrapping; it must fit 728 pixels, the box less 48.
  EXPECT_LE(wrapped.first, 776 - 48);
  // A short title leaves the box as wide as its text.
  tRef<tWndPopupBox> narrow = Box(opener.Get(), {"OK"}, 0, true, 1, false, "T", "Short");
  EXPECT_LT(narrow->Width, 200);
  EXPECT_EQ(narrow->Y, (480 - narrow->Height) / 2);
}

TEST_F(PopupBoxTest, ButtonsTooWideForOneRowTakeSmallerFonts) {
  tRef<tOpener> opener = Opener();
  const char* word = "Abcdefghijklmnopqrstuvwxy";
  tRef<tWndPopupBox> box = Box(opener.Get(), {word, word, word, word});
  // Font 7 is what a box gets when its buttons fit, as the last check shows; four words of 25
  // letters force a lower one.
  EXPECT_LT(box->Font, 7);
  const tRect first = box->Buttons[0].Button->GetRect(), last = box->Buttons[3].Button->GetRect();
  EXPECT_GE(first.x1, 0);
  EXPECT_LE(last.x2, 799);
  // Four buttons with gaps of 8 between them and at both ends must stay below 800, so a button can
  // be at most 189 wide: 4 * 197 + 8 is 796.
  EXPECT_LT(4 * (box->ButtonWidth + 8) + 8, 800);
  tRef<tWndPopupBox> roomy = Box(opener.Get(), {"Yes", "No"});
  EXPECT_EQ(roomy->Font, 7);
}

TEST_F(PopupBoxTest, TheHiddenSequenceOfTheQuickWindowOpensTheSonarDebugPage) {
  tRef<tOpener> quick = Opener(1001);
  tRef<tWndPopupBox> box = Box(quick.Get(), {"OK"});
  auto press = [&](int32_t command) {
    box->HandleCommand(command, 0, 0);
    box->HandleCommand(command + 1, 0, 0);
  };
  // zoom out, zoom out, zoom in, right, left, right; a slip starts over.
  for (int32_t command : {23, 23, 21, 7, 1, 23, 23, 21, 7, 5, 7}) press(command);
  const std::vector<tMessageRef>& posted = inbox_.Messages();
  int32_t opened = 0;
  for (const tMessageRef& message : posted)
    if (message->number == kMsgGMOpenWindow) {
      const auto* open = MessageAs<tMsgGMOpenWindow>(message);
      EXPECT_EQ(open->Group, 1);
      EXPECT_EQ(open->WindowId, 1004);
      ++opened;
    }
  EXPECT_EQ(opened, 1);
  // Another opener's box listens for nothing.
  tRef<tOpener> other = Opener(8);
  tRef<tWndPopupBox> plain = Box(other.Get(), {"OK"});
  // -1 means that no sequence is being followed.
  EXPECT_EQ(plain->SequenceRow, -1);
}

// Moves a laid-out box and its buttons so that several share a picture.
void MoveBox(tWndPopupBox& box, int16_t x, int16_t y) {
  // The distances are taken before X and Y are overwritten; afterwards they would be zero and the
  // buttons would stay behind. A box at 300 moved to 10 gives -290, added to the right edge and to
  // each button.
  const int16_t dx = int16_t(x - box.X), dy = int16_t(y - box.Y);
  box.X = x;
  box.Y = y;
  box.Right = int16_t(box.Right + dx);
  box.Bottom = int16_t(box.Bottom + dy);
  // The rectangle repeats the four edges and is rebuilt from them once all have moved.
  box.Box = {box.X, box.Y, box.Right, box.Bottom};
  for (int32_t i = 0; i < box.ControlCount; ++i) {
    box.Controls[i]->MoveHorizontally(dx);
    box.Controls[i]->MoveVertically(dy);
  }
}

TEST_F(PopupBoxTest, BoxesAndTheHatchMatchTheirPicture) {
  tWindowFactory::Global().RegisterWindowImages();
  // A local that goes before the fixture's inbox_, so the inner block lets go of opener, boxes,
  // hatch and messages while the canvas still exists.
  tTestCanvas canvas(800, 480);
  {
    tRef<tOpener> opener = Opener(7, &canvas);
    opener->Graphics->SelectImageSet(0);
    struct tLook {
      std::vector<const char*> Texts;
      int32_t Timeout;
      int32_t Icon;
      const char* Message;
      int16_t X, Y;
    };
    // Covers the self-closing box without buttons, the box with its own OK, and boxes with two,
    // three and four answers, each with its own place on the one canvas.
    const tLook looks[] = {
        {{}, kSelfClosingTimeout, kNoIcon, "Saving the settings", 500, 10},
        {{}, 0, 72, "An information box with its OK button", 10, 10},
        {{"Yes", "No"}, 0, 74, "A question?", 420, 150},
        {{"One", "Two", "Three"}, 0, 71, "A warning with three answers", 10, 150},
        {{"A", "B", "C", "D"}, 0, 73, "An error with four answers\nover two lines", 10, 290},
    };
    for (const tLook& look : looks) {
      tRef<tWndPopupBox> box =
          Box(opener.Get(), look.Texts, look.Timeout, true, 1, false, "Title", look.Message, look.Icon);
      // Opening centres every box, so without the move they would be drawn over one another.
      MoveBox(*box, look.X, look.Y);
      box->PaintFlags[0] = 1;
      box->Draw();
    }
    // The hatch, as the factory builds it.
    RegisterWindowFrameworkClasses();
    const tWindowCatalogueRow* row = FindWindowCatalogueRow(0, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(WindowConstructorOf(*row), nullptr);
    const tInt32Pair hatchId{0, 0};
    tWindowCreationRecord record = tProbeWindow::Record(hatchId, &lock_, 180, 120);
    // With its size of 180 by 120 the hatch takes up 420 to 600 across and 290 to 410 down.
    record.X = 420;
    record.Y = 290;
    // Shares the opener's graphics, so the hatch lands in the same picture as the boxes.
    record.Graphics = opener->Graphics;
    tRef<tWindow> hatch = WindowConstructorOf(*row)(record, tDeviceDataIdent(kNoDataType, 0, true));
    ASSERT_TRUE(hatch);
    hatch->Draw();
    // The boxes the group manager was given go before the canvas.
    inbox_.Clear();
  }
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_popup_boxes", fonttest::DemoFontFingerprint());
}

}  // namespace
