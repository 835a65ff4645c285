// The window keys: the focus walk along the navigation table, ENTER and
// EXIT on the focused control, PAGES, MENU, AUX and the window menu.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "device/ModelTable.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "sonar/PackageSonar.h"
#include "sonar/Transducers.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/Button.h"

namespace {

// An enterable control that answers the arrows as told and can pose as a
// slider.
class tKeyControl : public tProbeControl {
public:
  using tProbeControl::tProbeControl;
  // Read from a field, so a test can turn a finished control into a slider.
  int32_t GetKind() const override { return Kind; }
  // Counts presses and releases alike, in one counter shared with the right arrow.
  bool OnLeftKey(bool pressed) override {
    ++SideKeys;
    return false;
  }
  bool OnRightKey(bool pressed) override {
    ++SideKeys;
    return false;
  }
  int32_t Kind = kControlCustomEdit;
  int32_t SideKeys = 0;
};

// A window whose controls and table the test lays out.
class tKeysWindow : public tWindow {
public:
  explicit tKeysWindow(const tWindowCreationRecord& record) : tWindow(record) {}

  // The window base class only gets raw pointers into the two vectors, so the vectors must be
  // filled before data() is taken. Every entry of the table starts at -1, an edge, and Row() fills
  // in the ways that exist. Without a table Navigation is null, though the rows are still there.
  void Use(std::vector<tRef<tControl>> controls, bool withTable = true) {
    controls_ = std::move(controls);
    table_.assign(controls_.size(), {-1, -1, -1, -1});
    Controls = controls_.data();
    ControlCount = int16_t(controls_.size());
    Navigation = withTable ? reinterpret_cast<int16_t(*)[4]>(table_.data()) : nullptr;
  }
  // Overwrites a row in place. The vector does not move, so the Navigation pointer set by Use()
  // stays good; Use() has to come first, as it sizes the table.
  void Row(int16_t index, int16_t up, int16_t down, int16_t left, int16_t right) {
    table_[size_t(index)] = {up, down, left, right};
  }
  // This and the next two only record the call, with the control's index or the result in the
  // text, and do not pass it on to tWindow.
  void OnControlChanged(int32_t index) override { Calls.push_back("Changed " + std::to_string(index)); }
  void OnControlSelected(int32_t index) override { Calls.push_back("Selected " + std::to_string(index)); }
  void OnDialogResult(int32_t result) override { Calls.push_back("Result " + std::to_string(result)); }
  // Recorded and then handed to tWindow, so the window still reacts to the edge as it normally
  // does.
  void OnUpKeyUnused() override {
    Calls.push_back("UpUnused");
    tWindow::OnUpKeyUnused();
  }
  void OnRightKeyUnused() override {
    Calls.push_back("RightUnused");
    tWindow::OnRightKeyUnused();
  }
  // Lets a test switch off the tone for an ENTER that finds no control to act on.
  bool WantsEnterFlutter() override { return EnterFlutter; }
  // Looks through everything recorded since the window was made. A check that something has not
  // happened must therefore come before the step that makes it happen.
  bool Recorded(const std::string& call) const {
    for (const std::string& c : Calls)
      if (c == call) return true;
    return false;
  }

  std::vector<std::string> Calls;
  bool EnterFlutter = true;

private:
  // Holds the references that keep the controls alive while tWindow::Controls points into this
  // storage.
  std::vector<tRef<tControl>> controls_;
  std::vector<std::array<int16_t, 4>> table_;
};

// Drives windows directly through HandleCommand, without the factory. Commands come in pairs,
// press then release: 1 and 2 up, 3 and 4 down, 5 and 6 left, 7 and 8 right, 9 and 10 ENTER, 11
// and 12 EXIT, 17 and 18 MENU, 19 and 20 AUX. Command 0 opens the window. What the window asks for
// is read back from the group manager's inbox.
class WindowKeysTest : public ::testing::Test {
protected:
  // The group decides how several keys behave, the id mostly does not, hence its default. The id
  // is kept in the fixture so that it outlives this call; the next Make() overwrites it.
  tRef<tKeysWindow> Make(int32_t group, int32_t id = 7) {
    id_ = tInt32Pair{group, id};
    return tRef<tKeysWindow>::New(tProbeWindow::Record(id_, &lock_));
  }
  // Made with an empty graphics reference: these controls are there for their focus and edit
  // state, not to be drawn.
  tRef<tKeyControl> Control(bool enterable = true) {
    return tRef<tKeyControl>::New(0, 0, 20, 10, tRef<tPackageGraphics>(), enterable);
  }
  // A running total since the fixture was made, so a test that loops over cases must compare with
  // the count it started from.
  int32_t Flutters() { return inbox_.Count(kMsgGMKeyFlutter); }
  // Returns the messages of one number in the order they were posted. The pointers are borrowed
  // from the inbox, and the caller must name the type that belongs to the number.
  template <class T>
  std::vector<const T*> Posted(int16_t number) {
    std::vector<const T*> found;
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == number) found.push_back(MessageAs<T>(message));
    return found;
  }

  tInt32Pair id_;
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
};

TEST_F(WindowKeysTest, TheFocusWalksTheTableAndEveryWalkEnds) {
  struct tCase {
    const char* Name;
    int16_t Rows[5][4];  // {up, down, left, right} of controls 0..4
    uint8_t Hidden[5];
    int32_t Direction;  // the arrow: 1 up, 3 down, 7 right (press commands)
    int16_t Focus;      // afterwards
    int32_t Tones;
    const char* Unused;  // the edge operation called, if any
  };
  // Hidden controls are passed through by following their own rows. In "skip hidden" DOWN goes
  // from 0 to 1, which is hidden, and on to 2. In the loop away from the first candidate it goes
  // 1, 2, 3, 4, 2 and so on without meeting 0 or 1 again, so watching for those two alone would
  // not end the walk. A walk that finds nothing leaves the focus at 0 and sounds one tone.
  const tCase cases[] = {
      {"move", {{-1, 1, -1, -1}, {0, -1, -1, -1}}, {}, 3, 1, 0, ""},
      {"edge", {{-1, 1, -1, -1}}, {}, 1, 0, 1, "UpUnused"},
      {"edge right", {{-1, 1, -1, -1}}, {}, 7, 0, 1, "RightUnused"},
      {"self-loop", {{-1, 0, -1, -1}}, {}, 3, 0, 1, ""},
      {"skip hidden", {{-1, 1, -1, -1}, {-1, 2, -1, -1}, {-1, -1, -1, -1}}, {0, 1, 0}, 3, 2, 0, ""},
      {"hidden chain back to the first candidate",
       {{-1, 1, -1, -1}, {-1, 2, -1, -1}, {-1, 1, -1, -1}},
       {0, 1, 1},
       3,
       0,
       1,
       ""},
      {"hidden chain back to the origin", {{-1, 1, -1, -1}, {-1, 0, -1, -1}}, {0, 1}, 3, 0, 1, ""},
      {"hidden loop away from the first candidate",
       {{-1, 1, -1, -1}, {-1, 2, -1, -1}, {-1, 3, -1, -1}, {-1, 4, -1, -1}, {-1, 2, -1, -1}},
       {0, 1, 1, 1, 1},
       3,
       0,
       1,
       ""},
      {"hidden chain to an edge", {{-1, 1, -1, -1}, {-1, -1, -1, -1}}, {0, 1}, 3, 0, 1, ""},
      {"a row naming a control the window lacks", {{-1, 9, -1, -1}}, {}, 3, 0, 1, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The inbox is shared by all cases, so each one counts its tones from here.
    const int32_t before = Flutters();
    tRef<tKeysWindow> window = Make(1);
    std::vector<tRef<tControl>> controls;
    std::vector<tRef<tKeyControl>> probes;
    for (int32_t i = 0; i < 5; ++i) {
      probes.push_back(Control());
      // Entries of Hidden that a case leaves out are 0, which makes those controls visible.
      probes.back()->Visible = c.Hidden[i] ? 0 : 1;
      controls.push_back(tRef<tControl>(probes.back()));
    }
    window->Use(controls);
    for (int16_t i = 0; i < 5; ++i) window->Row(i, c.Rows[i][0], c.Rows[i][1], c.Rows[i][2], c.Rows[i][3]);
    // Rows left empty by the case are edges everywhere.
    window->Focus = 0;
    // No open command is sent here, so the window's index and the control's own flag are both set
    // by hand and must agree.
    probes[0]->SetFocus(true);
    window->HandleCommand(c.Direction, 0, 0);
    // A refused key repeats: still one tone.
    if (c.Focus == 0) window->HandleCommand(c.Direction, 0, 0);
    EXPECT_EQ(window->Focus, c.Focus);
    // In the refused cases the key was pressed twice without a release, yet only one tone is
    // expected.
    EXPECT_EQ(Flutters() - before, c.Tones);
    EXPECT_EQ(probes[size_t(c.Focus)]->Focused, 1);
    if (c.Focus != 0) {
      EXPECT_EQ(probes[0]->Focused, 0);
    }
    // An empty text means that the case makes no claim about the edge operations.
    if (*c.Unused) {
      EXPECT_TRUE(window->Recorded(c.Unused));
    }
    // The release, one above the press, clears FlutterGiven, which is what kept the held key from
    // sounding again.
    window->HandleCommand(c.Direction + 1, 0, 0);
    EXPECT_EQ(window->FlutterGiven, 0);
  }
}

TEST_F(WindowKeysTest, WithoutATableTheArrowsOnlyFlutter) {
  tRef<tKeysWindow> window = Make(1);
  window->Use({tRef<tControl>(Control()), tRef<tControl>(Control())}, false);
  // There is a second control to go to, but with no table the arrow has no way there.
  window->HandleCommand(3, 0, 0);
  EXPECT_EQ(window->Focus, 0);
  EXPECT_EQ(Flutters(), 1);
}

TEST_F(WindowKeysTest, SlidersTakeTheSideArrowsAndLeaveEditingUpOrDown) {
  tRef<tKeysWindow> window = Make(1);
  tRef<tKeyControl> above = Control(), slider = Control(), below = Control();
  slider->Kind = kControlSlider;
  window->Use({tRef<tControl>(above), tRef<tControl>(slider), tRef<tControl>(below)});
  // Lays the three controls out as a column with the slider in the middle; left and right are
  // edges, so only the slider can make use of those arrows.
  window->Row(0, -1, 1, -1, -1);
  window->Row(1, 0, 2, -1, -1);
  window->Row(2, 1, -1, -1, -1);
  window->HandleCommand(0, 0, 0);
  // Moving onto the slider puts it into edit mode at once.
  window->HandleCommand(3, 0, 0);
  window->HandleCommand(4, 0, 0);
  ASSERT_EQ(window->Focus, 1);
  EXPECT_EQ(slider->Editing, 1);
  EXPECT_EQ(window->Editing, 1);
  // LEFT and RIGHT go to the slider.
  window->HandleCommand(5, 0, 0);
  // This is the release of RIGHT after the press of LEFT; the control counts both, which gives 2.
  window->HandleCommand(8, 0, 0);
  EXPECT_EQ(slider->SideKeys, 2);
  EXPECT_EQ(window->Focus, 1);
  // UP ends the edit and moves on.
  window->HandleCommand(1, 0, 0);
  EXPECT_EQ(slider->Editing, 0);
  EXPECT_EQ(window->Editing, 0);
  EXPECT_EQ(window->Focus, 0);
  // Ending the edit by an arrow reports the change just as ENTER would, and the checks below show
  // that it neither sounds a tone nor closes the window.
  EXPECT_TRUE(window->Recorded("Changed 1"));
  EXPECT_EQ(Flutters(), 0);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 0);
}

TEST_F(WindowKeysTest, ExitOnASingleEnterableDialogEndsTheEditAndClosesInOnePress) {
  tRef<tKeysWindow> window = Make(1);
  tRef<tKeyControl> edit = Control();
  window->Use({tRef<tControl>(edit)});
  window->HandleCommand(0, 0, 0);
  // Opening a dialog whose only enterable control is this one starts its edit at once, with no
  // ENTER needed.
  ASSERT_EQ(window->SingleEnterable, 1);
  ASSERT_EQ(edit->Editing, 1);
  // The press does nothing visible yet. The release then does both jobs: it ends the edit,
  // reporting the change, and closes the window.
  window->HandleCommand(11, 0, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 0);
  window->HandleCommand(12, 0, 0);
  EXPECT_EQ(edit->Editing, 0);
  EXPECT_TRUE(window->Recorded("Changed 0"));
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
}

TEST_F(WindowKeysTest, ExitInAnEditOfAWiderDialogOnlyEndsTheEdit) {
  tRef<tKeysWindow> window = Make(1);
  tRef<tKeyControl> edit = Control();
  // The second control is what makes the difference to the test above: the dialog no longer has a
  // single enterable control, so opening it starts no edit.
  window->Use({tRef<tControl>(edit), tRef<tControl>(Control())});
  window->HandleCommand(0, 0, 0);
  window->HandleCommand(10, 0, 0);  // ENTER starts the edit
  ASSERT_EQ(window->Editing, 1);
  window->HandleCommand(12, 0, 0);
  EXPECT_EQ(window->Editing, 0);
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 0);
  window->HandleCommand(12, 0, 0);  // a second EXIT closes
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
}

TEST_F(WindowKeysTest, EnterWithoutControlsFluttersOnTheRelease) {
  tRef<tKeysWindow> window = Make(1);
  // The press is accepted silently; the tone belongs to the release.
  EXPECT_EQ(window->HandleCommand(9, 0, 0), 0);
  EXPECT_EQ(Flutters(), 0);
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(Flutters(), 1);
  window->EnterFlutter = false;
  // Same release, but the window now declines the tone, so the count stays at 1.
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(Flutters(), 1);
}

TEST_F(WindowKeysTest, EnterPressesButtonsTicksBoxesAndStartsEdits) {
  tRef<tKeysWindow> window = Make(1);
  tRef<tButton> button = tRef<tButton>::New(PackPoint(0, 0), PackPoint(20, 10), tRef<tPackageGraphics>());
  tRef<tCheckBox> box = tRef<tCheckBox>::New(PackPoint(0, 0), PackPoint(20, 10), tRef<tPackageGraphics>());
  tRef<tKeyControl> edit = Control();
  window->Use({tRef<tControl>(button), tRef<tControl>(box), tRef<tControl>(edit)});
  // A column again. Row 2 is not set and keeps its edges, as the test only walks down.
  window->Row(0, -1, 1, -1, -1);
  window->Row(1, 0, 2, -1, -1);
  window->HandleCommand(0, 0, 0);
  window->HandleCommand(9, 0, 0);
  EXPECT_EQ(button->Pressed, 1);
  // Must be checked before the release, since the record is never emptied.
  EXPECT_FALSE(window->Recorded("Selected 0"));
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(button->Pressed, 0);
  EXPECT_TRUE(window->Recorded("Selected 0"));
  EXPECT_EQ(button->Focused, 1);
  // Leaving a pressed button releases it.
  window->HandleCommand(9, 0, 0);
  // DOWN arrives while ENTER is still held: the focus moves on and the button left behind must not
  // stay pressed.
  window->HandleCommand(3, 0, 0);
  EXPECT_EQ(button->Pressed, 0);
  EXPECT_EQ(window->Focus, 1);
  window->HandleCommand(9, 0, 0);
  // The box changes on the release; the press alone leaves it unticked.
  EXPECT_EQ(box->Ticked, 0);
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(box->Ticked, 1);
  EXPECT_TRUE(window->Recorded("Changed 1"));
  window->HandleCommand(3, 0, 0);
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(edit->Editing, 1);
  EXPECT_EQ(window->Editing, 1);
  // The same command that started the edit ends it, and only the end is reported as a change.
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(edit->Editing, 0);
  EXPECT_TRUE(window->Recorded("Changed 2"));
  EXPECT_EQ(inbox_.Count(kMsgGMCloseWindow), 0);
  // A control that cannot be edited refuses.
  edit->Editable = 0;
  // With the focus still on this control, ENTER is answered by the one tone of the whole test.
  window->HandleCommand(10, 0, 0);
  EXPECT_EQ(Flutters(), 1);
}

TEST_F(WindowKeysTest, FocusControlTakesOnlySelectableVisibleControls) {
  tRef<tKeysWindow> window = Make(1);
  tRef<tKeyControl> first = Control(), hidden = Control(), third = Control();
  hidden->Visible = 0;
  window->Use({tRef<tControl>(first), tRef<tControl>(hidden), tRef<tControl>(third)});
  window->HandleCommand(0, 0, 0);
  // Starts an edit on the first control, so that the later move has something to end.
  window->HandleCommand(10, 0, 0);
  ASSERT_EQ(window->Editing, 1);
  // Control 1 is hidden and index 7 lies past the three controls; both requests must leave the
  // focus where it is.
  window->FocusControl(1);
  window->FocusControl(7);
  EXPECT_EQ(window->Focus, 0);
  // An accepted move ends the running edit, in the window and in the control, before the focus
  // passes to the third control.
  window->FocusControl(2);
  EXPECT_EQ(window->Focus, 2);
  EXPECT_EQ(window->Editing, 0);
  EXPECT_EQ(first->Editing, 0);
  EXPECT_EQ(first->Focused, 0);
  EXPECT_EQ(third->Focused, 1);
}

TEST_F(WindowKeysTest, MenuAndAuxByWindowGroup) {
  // On window {1, 1} MENU closes the window instead of opening a menu.
  tRef<tKeysWindow> mainMenu = Make(1, 1);
  mainMenu->HandleCommand(17, 0, 0);
  mainMenu->HandleCommand(18, 0, 0);
  ASSERT_EQ(inbox_.Count(kMsgGMCloseWindow), 1);
  EXPECT_EQ(tMenuServer::OpenMenuCount(), 0);

  tRef<tKeysWindow> page = Make(0);
  page->HandleCommand(18, 0, 0);
  ASSERT_EQ(tMenuServer::OpenMenuCount(), 1);
  EXPECT_EQ(tMenuServer::OpenMenuAt(0), 0);

  // A dialog drawn as the focused window opens its pop-up menu.
  tRef<tKeysWindow> dialog = Make(1);
  // The dialog has not been drawn as the focused window, so MENU opens nothing and the count stays
  // at the page's one menu.
  dialog->HandleCommand(18, 0, 0);
  EXPECT_EQ(tMenuServer::OpenMenuCount(), 1);
  dialog->PaintFlags[0] = 1;
  dialog->HandleCommand(18, 0, 0);
  ASSERT_EQ(tMenuServer::OpenMenuCount(), 2);
  EXPECT_EQ(tMenuServer::OpenMenuAt(1), 20);
  EXPECT_EQ(tMenuServer::PopupOwner().Get(), dialog.Get());

  // In group 3 neither key has a use: MENU and AUX each give a tone.
  tRef<tKeysWindow> other = Make(3);
  other->HandleCommand(18, 0, 0);
  EXPECT_EQ(Flutters(), 1);
  other->HandleCommand(20, 0, 0);
  EXPECT_EQ(Flutters(), 2);
  page->HandleCommand(19, 0, 0);
  page->HandleCommand(20, 0, 0);
  // Each menu opened asks for the menu window {1, 0}; AUX for the quick window.
  const auto opened = Posted<tMsgGMOpenWindow>(kMsgGMOpenWindow);
  // Three requests in order: the page's menu, the dialog's pop-up, and the quick window for AUX on
  // the page. The windows of group 3 added none.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0]->Group, 1);
  EXPECT_EQ(opened[0]->WindowId, 0);
  EXPECT_EQ(opened[2]->Group, 1);
  EXPECT_EQ(opened[2]->WindowId, 1001);
  // The menu server's state is static and its pop-up refers to the dialog as owner, so it is
  // cleared before the test ends.
  tMenuServer::ClearPopup();
}

TEST_F(WindowKeysTest, ShowMenuListsItemsAndSeparators) {
  tRef<tKeysWindow> window = Make(1);
  const tPopupMenuItem items[3] = {{10, 11, 1, 0, 0, 0}, {0, 0, 6, 0, 0, 0}, {12, 13, 2, 0, 0, 0}};
  window->ShowMenu(items, 3, 42);
  EXPECT_EQ(window->PopupItemCount, 3);
  ASSERT_EQ(tMenuServer::PopupItemCount(), 3);
  // An ordinary item gets 5000 plus its position in the list, a separator the fixed id 35. The
  // separator still uses up its position, so the item after it is 5002 and not 5001.
  const int32_t ids[3] = {5000, 35, 5002};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tMenuServer::PopupItemAt(i).Group, 4);
    EXPECT_EQ(tMenuServer::PopupItemAt(i).ItemId, ids[i]);
  }
  EXPECT_EQ(tMenuServer::PopupValue(), 42);
  EXPECT_EQ(tMenuServer::PopupOwner().Get(), window.Get());
  tMenuServer::ClearPopup();
  EXPECT_FALSE(tMenuServer::PopupOwner());
}

// PAGES, by what the model has fitted. Each case runs in a process of its
// own, as the model is chosen once.
class PagesKeyTest : public StoreTest {
protected:
  // The fitted transducer's channels are worked out once from the product:
  // they follow a change of product only when asked to.
  static void UseProduct(const char* model) {
    // The product must be set first, because the channels are worked out again from it.
    ResetProductForTest(model);
    ResetTransducerCapabilitiesForTest();
  }
  // Gives the mode three entries, makes it current and sends PAGES to a page window. The press
  // must post nothing; the release must first ask for all windows to be closed. What is opened
  // after that is for the caller to check.
  void Press(const char* model, int32_t mode) {
    UseProduct(model);
    tInterfaceDataStorage storage;
    storage.SetMode(mode, tString("Mode"), 0, 0, 0);
    for (int32_t entry = 0; entry < 3; ++entry)
      storage.SetModeEntry(mode, entry, tString("Page"), 0, 0, 0, 0);
    // A negative current_ leaves the current entry as the storage has it.
    if (current_ >= 0) storage.SetModeCurrentEntry(mode, current_);
    storage.SetCurrentMode(mode);
    // Also the index of the next message to be posted, which is how the first answer to the
    // release is found below.
    const size_t posted = inbox_.Messages().size();
    const tInt32Pair id{0, 3002};
    tRef<tKeysWindow> page = tRef<tKeysWindow>::New(tProbeWindow::Record(id, &lock_));
    page->HandleCommand(15, 0, 0);
    EXPECT_EQ(inbox_.Messages().size(), posted);
    page->HandleCommand(16, 0, 0);
    EXPECT_EQ(inbox_.Messages()[posted]->number, kMsgGMCloseAllWindows);
  }
  // The last page opened.
  const tMsgGMOpenGroup* OpenedGroup() {
    // Keeps the last match, so after several presses in one test it gives the newest request. Null
    // means that no page was opened.
    const tMsgGMOpenGroup* last = nullptr;
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == kMsgGMOpenGroup) last = MessageAs<tMsgGMOpenGroup>(message);
    return last;
  }
  // Judges by the first window request in the inbox; later ones are not looked at.
  bool OpenedCarousel() {
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == kMsgGMOpenWindow) {
        const auto* open = MessageAs<tMsgGMOpenWindow>(message);
        return open->Group == 1 && open->WindowId == 78;
      }
    return false;
  }
  int32_t current_ = -1;
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
};

TEST_F(PagesKeyTest, ChartAndSonarOpenTheCarousel) {
  Press("Quillonex7", 2);
  EXPECT_TRUE(OpenedCarousel());
}

TEST_F(PagesKeyTest, SonarWithBothKindsOfChannelsOpensTheCarousel) {
  Press("Velto-7x-ZQM", 3);
  EXPECT_TRUE(OpenedCarousel());
}

TEST_F(PagesKeyTest, ChartOnlyTogglesChartAndNavigationPages) {
  Press("Velto-7m", 2);
  ASSERT_NE(OpenedGroup(), nullptr);
  // Modes 2 and 13 form the pair: from 2 the key leads to 13, and the next test goes the other
  // way.
  EXPECT_EQ(OpenedGroup()->Mode, 13);
  EXPECT_EQ(OpenedGroup()->Entry, 0);
}

TEST_F(PagesKeyTest, ChartOnlyFromAnotherPageOpensTheChart) {
  Press("Velto-7m", 13);
  ASSERT_NE(OpenedGroup(), nullptr);
  EXPECT_EQ(OpenedGroup()->Mode, 2);
}

TEST_F(PagesKeyTest, SonarPageCycleOutsideTheSonarPageDoesNothing) {
  Press("KappilVyd", 2);
  // Press() has already seen the windows being closed; "nothing" here means that no page is opened
  // in their place.
  EXPECT_EQ(OpenedGroup(), nullptr);
}

TEST_F(PagesKeyTest, TheSonarPageCyclesThroughItsViews) {
  UseProduct("Velto-5x");  // channels 0 and 2
  tPackageSonar sonar;
  int32_t mode = 3;
  struct tCase {
    int32_t CurrentEntry, A, B;
    int32_t Entry, NewB;
  };
  // Each row reads current entry, A and B, then the entry expected and the new B. With channels 0
  // and 2 fitted, {0, 0, 0} steps B from 0 to 2 and opens entry 2, while {2, 2, 2} finds nothing
  // above 2 and wraps to 0. Channel A is not changed in any row.
  const tCase cases[] = {
      {1, 0, 2, 0, 2},                                    // back to the single view
      {0, 0, 2, 1, 0},                                    // the panes differ: both show A
      {0, 0, 0, 2, 2},                                    // the same: the next channel the transducer has
      {2, 2, 2, 2, 0}, {0, 1, 1, 2, 0}, {0, 3, 3, 2, 3},  // above the conventional channels: B stays
  };
  for (const tCase& c : cases) {
    // Packs the three starting values into one number for the failure message: the first row gives
    // 0 * 100 + 2 * 10 + 1 = 21.
    SCOPED_TRACE(c.A * 100 + c.B * 10 + c.CurrentEntry);
    tSonarChannelBlock block1, block2;
    // Read first and written back after changing two fields, so the other settings in the blocks
    // stay as they were.
    sonar.ReadSetting5(0, block1, block2);
    block1.PrimaryChannel = c.A;
    block1.SecondaryChannel = c.B;
    sonar.WriteSetting5(0, block1, block2);
    // Must be set before Press(), which stores it as the mode's current entry.
    current_ = c.CurrentEntry;
    Press("Velto-5x", mode);
    const tMsgGMOpenGroup* open = OpenedGroup();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Mode, 3);
    EXPECT_EQ(open->Entry, c.Entry);
    // Read again from the storage, because the key writes the new second channel there and not
    // into these local blocks.
    sonar.ReadSetting5(0, block1, block2);
    EXPECT_EQ(block1.PrimaryChannel, c.A);
    EXPECT_EQ(block1.SecondaryChannel, c.NewB);
  }
}

}  // namespace
