// The trail list, the trail editor, the exchange page and the tabbed page
// over the real store and the real "DataSearch" task; the card is a folder
// of the test.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "RoutePagesFixture.h"
#include "gps/PackageGPS.h"
#include "graphics/GoldenImage.h"
#include "groups/GroupManager.h"
#include "kernel/Phrase.h"
#include "platform/HostFileIo.h"
#include "plotter/MapSettings.h"
#include "search/DataSearchMessages.h"
#include "settings/CardWindows.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"
#include "userdata/pages/WndExchangeUserData.h"
#include "userdata/pages/WndGPSEditTrail.h"
#include "userdata/pages/WndGPSRoutes.h"
#include "userdata/pages/WndGPSTrails.h"
#include "userdata/pages/WndGPSWaypoints.h"
#include "userdata/pages/WndTabbedWaypointsRoutesTrails.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/PopupTimeout.h"
#include "windows/Progress.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

namespace trailpagestest {

using namespace routepagestest;

// The fixture drives trail pages, the exchange page and the tabbed page by direct calls, then
// checks the store, the card folder, the posted messages and the drawn canvas. Each test gets a
// host folder as its card and starts with no trail recorded. A save or load runs in the data
// search task, so a test starts it on the page and then pumps the replies through AnswerFile
// before looking at the outcome. Store, flash store, last tab and reply cache are global: tests
// which change one of these restore it or set it up anew.
class TrailPagesTest : public RoutePagesTest {
public:
  void SetUp() override {
    RoutePagesTest::SetUp();
    // Tests build file paths as card + "Data.usr" with nothing in between, so this string has to
    // end in a separator. It is empty until SetUp has run.
    card = folder.Folder("card");
    // The card is the fourth of the four slots. The other three point at folders of the same test,
    // so a file placed in one of those is on a device that is not the card.
    tFlashTestFolder::SetDeviceSlots(folder.Folder("demo"), folder.Folder("maps"), folder.Folder("orvane"),
                                     card);
    // Slot -1 means that no trail is recorded. Without this a recording set earlier could decide
    // which row the list selects or which box the editor ticks.
    tPackageEventGenerator().SaveRecordingTrail(-1);
  }
  void TearDown() override {
    // Popups and child windows hang on the LastChild of the page that opened them. The reference
    // is moved out of the page and the child deactivated while the base fixture is still up. A
    // window of another type leaves child empty and is passed over.
    for (tRef<tWindow>& window : Opened) {
      tRef<tWindow> child;
      if (auto* list = dynamic_cast<tWndGPSTrails*>(window.Get())) child = std::move(list->LastChild);
      if (auto* editor = dynamic_cast<tWndGPSEditTrail*>(window.Get())) {
        child = std::move(editor->LastChild);
        // The editor holds a second pointer to a popup besides LastChild. It is cleared before the
        // child goes, so that the editor is not left pointing at it.
        editor->WaitPopup = nullptr;
      }
      if (auto* page = dynamic_cast<tWndExchangeUserData*>(window.Get())) child = std::move(page->LastChild);
      if (child) child->Deactivate();
    }
    // The recording is ended before the base class takes its part down, so no active trail is
    // carried into the next test.
    tPackageEventGenerator().SaveRecordingTrail(-1);
    RoutePagesTest::TearDown();
  }

  // A stored trail of count points, connected from point firstConnected on.
  static int16_t MakeTrail(const char* name, int32_t count, int32_t firstConnected = 0, uint8_t colour = 13) {
    tInterfaceDataStorage storage;
    int16_t slot = -1;
    // AddTrail hands back the slot by reference, and every later call addresses the trail by it.
    // The expectation does not stop the function: after a failed add the calls below would run
    // with whatever slot holds.
    EXPECT_EQ(storage.AddTrail(slot), 0);
    storage.SetTrailName(slot, tString(name));
    // The limit is set before any point is added and equals the longest trail the tests build,
    // 10000 points.
    storage.SetTrailPointLimit(slot, 10000);
    storage.SetTrailStyle(slot, 0xFFFF, colour);
    // Points go in by batches of at most 500. A count of 10000 gives 20 full batches, 25 gives one
    // batch of 25, and 0 skips the loop and leaves a trail without points.
    for (int32_t first = 0; first < count; first += 500) {
      const int32_t n = std::min(500, count - first);
      tTrailPoints points;
      points.Resize(n);
      points.SetCount(n);
      for (int32_t i = 0; i < n; ++i) {
        // Position and connection depend on the index in the whole trail, not in the batch: point
        // 3 lies at At(0.003) whatever the batch size. With count 25 and firstConnected 20, points
        // 0 to 19 are loose and 20 to 24 connected.
        points.PointAt(i) = At(0.001 * (first + i));
        points.SetConnected(i, first + i >= firstConnected);
      }
      EXPECT_EQ(storage.AddTrailPoints(slot, points), 0);
    }
    // Saved last, once name, limit, style and all points are in place.
    storage.SaveTrail(slot);
    return slot;
  }
  static int32_t TrailCount() {
    int16_t count = 0;
    tInterfaceDataStorage().GetTrailCount(count);
    return count;
  }
  // Gives the slot of the trail being recorded, or -1 when there is none.
  static int16_t Recording() { return EventGenerator().Navigation.TrailRecorder.GetActiveTrail(); }

  // The options event after the open makes the page fill its list from the store. A test that
  // stores trails while the page is open has to send it again, as the menu test does.
  tRef<tWndGPSTrails> OpenTrails() {
    tRef<tWndGPSTrails> page = Keep(tRef<tWndGPSTrails>::New(Parent.Get(), kTrailListId));
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    return page;
  }
  // Slot -1 opens the editor on a new trail, any other slot on a stored one. Passing the list page
  // as parent lets a test see what the editor tells the list after a save; otherwise the fixture's
  // Parent is used.
  tRef<tWndGPSEditTrail> OpenTrailEditor(int32_t slot, tWindow* parent = nullptr) {
    tRef<tWndGPSEditTrail> page = Keep(tRef<tWndGPSEditTrail>::New(parent ? parent : Parent.Get(), slot));
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  // The card folder is new in every test: the store lists it again.
  static void ListCard() {
    GetFlashStore().Start();
    int16_t devices = 0;
    GetFlashStore().GetDeviceCount(&devices);
    // Every device is reset, its file list dropped and both flags cleared before the single ping
    // at the end. Pinging inside the loop would run while later devices still held the state of an
    // earlier test. Slots without a device are skipped.
    for (int16_t d = 0; d < devices; ++d) {
      tRef<tDevice> device = GetFlashStore().GetDevice(d);
      if (!device) continue;
      device->Reset();
      GetFlashStore().ForgetDeviceFiles(d, false);
      device->ReadyFlag = 0;
      device->MountedFlag = 0;
    }
    GetFlashStore().PingDevices();
  }
  // Files a test writes on the host are known to the store after a relist, hence the default.
  // Passing false keeps the present listing, which is how a test shows that a file saved by the
  // page is offered without listing the card again.
  tRef<tWndExchangeUserData> OpenExchange(bool importing, bool list = true) {
    if (list) ListCard();
    tRef<tWndExchangeUserData> page = Keep(tRef<tWndExchangeUserData>::New(Parent.Get(), importing));
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    return page;
  }
  // Replies of the data search until the save or load is done; the reply
  // cache keeps the result and the page hears the event.
  void AnswerFile(tWindow& page) {
    // Wait blocks until the data search posts a reply, so a transfer must have been started on the
    // page first. Replies in between, such as progress, are handed to the cache and the loop goes
    // on. A failed assertion leaves this function but not the calling test.
    for (;;) {
      ASSERT_EQ(replies->Wait(), 0);
      tMessageRef reply;
      replies->Receive(&reply);
      ASSERT_TRUE(reply);
      const int16_t number = reply->number;
      // The cache takes the reply before the page is told, because the event carries just a number
      // and the page looks up the result in the cache. Event 45 reports the end of a save, 43 the
      // end of a load.
      EventGenerator().ReplyCache.OnReply(number, reply);
      if (number == kMsgDRSaveUserDataDone || number == kMsgDRLoadUserDataDone) {
        tWindow::NotifyEvent(&page, number == kMsgDRSaveUserDataDone ? 45 : 43);
        return;
      }
    }
  }

  static std::string Gpx(const std::string& body) { return "<?xml version=\"1.0\"?><gpx>" + body + "</gpx>"; }
  // A GPX file of one waypoint.
  static std::string Mark(const char* name) {
    // The name goes into the XML unescaped, so it must not hold characters such as & or <.
    return Gpx(std::string("<wpt lat=\"1\" lon=\"2\"><name>") + name + "</name></wpt>");
  }
  // Goes by list position and asks the store for the slot at each, since slots need not be
  // consecutive after deletions. The names come back in the store's own order.
  static std::vector<std::string> StoredNames() {
    tInterfaceDataStorage storage;
    std::vector<std::string> names;
    int16_t count = 0;
    storage.GetWaypointCount(count);
    for (int16_t i = 0; i < count; ++i) {
      int16_t slot = -1;
      tWaypointRecord record;
      storage.GetWaypointSlot(i, slot);
      storage.GetWaypoint(slot, record);
      names.push_back(Text(record.Name));
    }
    return names;
  }

  tFlashTestFolder folder;
  std::string card;
};

// --- Trail list ---------------------------------------------------------------

TEST_F(TrailPagesTest, TheListSortsNaturallySelectsTheRecordedTrailAndShowsItsCells) {
  // Stored in an order that is neither alphabetical nor natural. Plain text order would put "Trail
  // 10" before "Trail 2"; the natural order compares 10 and 2 as numbers, giving Alpha, Trail 2,
  // Trail 10. The recorded trail therefore sits in row 1, which is the row expected to be
  // selected.
  MakeTrail("Trail 10", 3, 0, 2);
  const int16_t recorded = MakeTrail("Trail 2", 10000, 0, 9);
  MakeTrail("Alpha", 0);
  tPackageEventGenerator().SaveRecordingTrail(recorded);
  tRef<tWndGPSTrails> page = OpenTrails();
  tListView& list = *page->List();
  ASSERT_EQ(list.GetRowCount(), 3);
  EXPECT_EQ(Cell(list, 2, 0), "Alpha");
  EXPECT_EQ(Cell(list, 2, 1), "Trail 2");
  EXPECT_EQ(Cell(list, 2, 2), "Trail 10");
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  // Recording and colour swatch images; the point count with its space.
  EXPECT_EQ(list.Columns[1].ImageCells[1].ImageIndex, kImageCheckBoxTicked);
  EXPECT_EQ(list.Columns[1].ImageCells[2].ImageIndex, kImageCheckBoxClear);
  // Trail 2 was stored with colour 9, and its swatch is image 441. The editor test checks the same
  // pair in the other direction.
  EXPECT_EQ(list.Columns[3].ImageCells[1].ImageIndex, 441);
  EXPECT_EQ(Cell(list, 4, 1), "10000 ");
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(15, tString("10000 "), false, size);
  // Left and Right are both inside the column, so its width is Right - Left + 1. It has to hold
  // the widest count together with the trailing space, or the digits would be cut.
  EXPECT_GE(list.Columns[4].Right - list.Columns[4].Left + 1, size.first);
  EXPECT_EQ(list.Columns[4].Right, list.X2 - list.X1 - 21);
}

// The first trail is named at the first start, in English: once a
// language is chosen the list shows its default name in that language and
// a name the user gave as it is.
TEST_F(TrailPagesTest, TheListShowsADefaultNameInTheChosenLanguage) {
  // "Trail 1" has the form of a default name and is translated on display. "Trail 1a" differs by
  // one letter and has to stay untouched, which guards against matching just the beginning of a
  // name.
  MakeTrail("Trail 1", 3);
  MakeTrail("Trail 1a", 3);
  const struct {
    int32_t language;
    const char* first;
  } cases[] = {{4, "Track 1"}, {2, "Trace 1"}, {0, "Trail 1"}};
  for (const auto& c : cases) {
    // The page is opened anew for each language, as the names are put into its rows when the list
    // is filled. The last case leaves the language at 0 again.
    SetLanguage(c.language);
    tRef<tWndGPSTrails> page = OpenTrails();
    ASSERT_EQ(page->List()->GetRowCount(), 2);
    EXPECT_EQ(Cell(*page->List(), 2, 0), c.first) << c.language;
    EXPECT_EQ(Cell(*page->List(), 2, 1), "Trail 1a") << c.language;
  }
}

// In the expected command lists -1 stands for a separator line. Commands 0, 2, 3 and 5 act on an
// existing trail and are absent while the list is empty; 1, 6, 7 and 10 are offered in both
// states.
TEST_F(TrailPagesTest, TheMenuOffersOnlyWhatAppliesAndShowOnChartNeedsAConnectedPoint) {
  tRef<tWndGPSTrails> page = OpenTrails();
  page->ShowContextMenu();
  EXPECT_EQ(std::vector<int32_t>(page->MenuCommands(), page->MenuCommands() + page->MenuCount()),
            (std::vector<int32_t>{1, -1, 6, 7, -1, 10}));
  // The list is disabled while its menu is up, so keys meant for the menu do not move the
  // selection underneath.
  EXPECT_EQ(page->List()->Enabled, 0);

  // Both trails have 25 points. "Loose" has its first connected point at index 20 and "Tied" at
  // index 3, so the pair tells a connection that comes too late from one that is found. Sorted by
  // name they are rows 0 and 1.
  MakeTrail("Loose", 25, 20);
  MakeTrail("Tied", 25, 3);
  page->OnOptionsChanged();
  page->ShowContextMenu();
  EXPECT_EQ(std::vector<int32_t>(page->MenuCommands(), page->MenuCommands() + page->MenuCount()),
            (std::vector<int32_t>{0, 1, 2, 3, -1, 5, 6, 7, -1, 10}));
  // The first 20 points of "Loose" are unconnected: nothing opens.
  page->List()->SelectedRow = 0;
  const int32_t before = Posted(kMsgGMOpenGroup);
  page->RunCommand(tWndGPSTrails::kShowOnChart);
  EXPECT_EQ(Posted(kMsgGMOpenGroup), before);
  page->List()->SelectedRow = 1;
  page->RunCommand(tWndGPSTrails::kShowOnChart);
  EXPECT_EQ(Posted(kMsgGMOpenGroup), before + 1);
  tMapSettings settings;
  GetMapSettings(0, settings);
  EXPECT_EQ(settings.mode, kChartModeShowTrail);
  // The chart cursor goes to the first connected point: index 3 of "Tied" lies at At(0.003), not
  // at the trail's start.
  EXPECT_NEAR(settings.cursorPosition.x, At(0.003).x, 1e-6);
}

TEST_F(TrailPagesTest, DeletingTheRecordedTrailStopsTheRecordingFirst) {
  // The slot of the trail that stays is remembered, because after the deletion the one left must
  // still have that slot: slots are not renumbered.
  const int16_t kept = MakeTrail("Kept", 2);
  const int16_t recorded = MakeTrail("Now", 2);
  tPackageEventGenerator().SaveRecordingTrail(recorded);
  tRef<tWndGPSTrails> page = OpenTrails();
  ASSERT_EQ(Cell(*page->List(), 2, page->List()->GetSelectedIndex()), "Now");
  // The command just puts up the question. The deletion happens when the answer arrives in
  // OnDialogResult, where 1 confirms and 2 declines, so both answers can be given here without
  // working the popup itself.
  page->RunCommand(tWndGPSTrails::kDelete);
  page->OnDialogResult(2);  // the question dismissed
  EXPECT_EQ(TrailCount(), 2);
  page->RunCommand(tWndGPSTrails::kDelete);
  page->OnDialogResult(1);
  // Were the trail removed with its recording still active, the recorder would go on with a slot
  // that no longer holds a trail.
  EXPECT_EQ(Recording(), -1);
  EXPECT_EQ(TrailCount(), 1);
  int16_t slot = -1;
  tInterfaceDataStorage().GetTrailSlot(0, slot);
  EXPECT_EQ(slot, kept);
  EXPECT_EQ(page->List()->GetRowCount(), 1);
}

// The delete-all question asks about the trails it deletes; Cancel keeps
// them.
TEST_F(TrailPagesTest, DeleteAllAsksAboutTheTrails) {
  MakeTrail("One", 2);
  MakeTrail("Two", 2);
  tRef<tWndGPSTrails> page = OpenTrails();
  page->RunCommand(tWndGPSTrails::kDeleteAll);
  // The wording is compared as text to make sure the question speaks of trails, since the other
  // lists have a delete-all of their own. Here the answers go through the popup, which also tests
  // the way from its buttons back to the page.
  EXPECT_EQ(PopupMessage(page->LastChild), "Delete all trails?");
  auto* box = dynamic_cast<tWndPopupBox*>(page->LastChild.Get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Text(box->Buttons[1].HelpText), "Keep the trails.");
  ASSERT_TRUE(AnswerPopup(page->LastChild.Get(), 2));
  EXPECT_EQ(TrailCount(), 2);
  page->RunCommand(tWndGPSTrails::kDeleteAll);
  ASSERT_TRUE(AnswerPopup(page->LastChild.Get(), 1));
  EXPECT_EQ(TrailCount(), 0);
}

// --- Trail editor -------------------------------------------------------------

TEST_F(TrailPagesTest, ANewTrailSavedUnchangedIsNamedColouredAndRecorded) {
  // The next free name is asked for before the editor opens, while the store is in the state the
  // editor will find. Asking after the save could give the following name instead.
  tString expected;
  int32_t selector = 0;
  tInterfaceDataStorage().GetNextTrailName(selector, expected);
  tRef<tWndGPSTrails> list = OpenTrails();
  tRef<tWndGPSEditTrail> editor = OpenTrailEditor(-1, list.Get());
  EXPECT_EQ(Text(editor->NameEdit()->GetText()), Text(expected));
  // A new trail has no points to make a route from, so that control is hidden, and the window is
  // expected at a height of 147.
  EXPECT_FALSE(editor->ControlAt(tWndGPSEditTrail::kMakeRoute)->IsVisible());
  EXPECT_EQ(editor->Height, 147);
  EXPECT_EQ(TrailCount(), 0);  // nothing is stored before the save
  editor->OnControlSelected(tWndGPSEditTrail::kSave);
  ASSERT_EQ(TrailCount(), 1);
  int16_t slot = -1;
  tInterfaceDataStorage storage;
  storage.GetTrailSlot(0, slot);
  tString name;
  uint16_t word = 0;
  uint8_t colour = 0, shown = 0;
  int16_t limit = 0;
  storage.GetTrailName(slot, name);
  storage.GetTrailStyle(slot, word, colour);
  // An untouched editor stores its defaults: colour 13, shown on the chart, a limit of 10000
  // points. The new trail also becomes the recorded one.
  storage.GetTrailFlag(slot, shown);
  storage.GetTrailPointLimit(slot, limit);
  EXPECT_EQ(Text(name), Text(expected));
  EXPECT_EQ(colour, 13);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(limit, 10000);
  EXPECT_EQ(Recording(), slot);
  // The editor was opened with the list as parent, so the save leaves a request there to select
  // the new slot. It is the slot that is passed, as the row is not known until the list has been
  // sorted again.
  EXPECT_TRUE(list->SelectRequested);
  EXPECT_EQ(list->SelectSlot, slot);
}

TEST_F(TrailPagesTest, ClearingTheRecordingBoxStopsRecordingOnlyOnSaveAndTheColourCellIsStored) {
  const int16_t slot = MakeTrail("Harbour", 5);
  tPackageEventGenerator().SaveRecordingTrail(slot);
  tRef<tWndGPSEditTrail> editor = OpenTrailEditor(slot);
  EXPECT_TRUE(editor->ControlAt(tWndGPSEditTrail::kMakeRoute)->IsVisible());
  ASSERT_EQ(editor->Box(tWndGPSEditTrail::kRecording)->Ticked, 1);
  // Writing Ticked directly bypasses the control's own notification, so OnControlChanged is called
  // by hand. The same goes for the colour cell below.
  editor->Box(tWndGPSEditTrail::kRecording)->Ticked = 0;
  editor->OnControlChanged(tWndGPSEditTrail::kRecording);
  editor->ColourGrid()->SelectCell(1, 2);
  editor->OnControlChanged(tWndGPSEditTrail::kColour);
  EXPECT_EQ(editor->ColourGrid()->GetSelectedSymbol(), 441);
  // Up to the save the changes live in the editor alone; leaving it without saving would have to
  // keep the recording going.
  EXPECT_EQ(Recording(), slot);
  editor->OnControlSelected(tWndGPSEditTrail::kSave);
  EXPECT_EQ(Recording(), -1);
  uint16_t word = 0;
  uint8_t colour = 0;
  tInterfaceDataStorage().GetTrailStyle(slot, word, colour);
  EXPECT_EQ(colour, 9);
  EXPECT_EQ(tWndGPSEditTrail::ColourOfImage(441), 9);
  // Neither conversion fails on a value without a partner: image 448 gives colour 255, and colour
  // 16 gives image 20000.
  EXPECT_EQ(tWndGPSEditTrail::ColourOfImage(448), 255);
  EXPECT_EQ(tWndGPSEditTrail::ImageOfColour(16), 20000);
}

TEST_F(TrailPagesTest, ASeventeenthCharacterCannotBeTyped) {
  SetKeyboardOpener(&tWndKeyboard::Open);
  tRef<tWndGPSEditTrail> editor = OpenTrailEditor(MakeTrail("Short", 1));
  editor->FocusControl(tWndGPSEditTrail::kName);
  Press(*editor, kCommandEnterPress);
  tRef<tWndKeyboard> keyboard = NewestAdded<tWndKeyboard>(Inbox);
  // The opener is global and is taken out before the assertion, so that a missing keyboard does
  // not leave it set for later tests.
  SetKeyboardOpener(nullptr);
  ASSERT_TRUE(keyboard);
  Keep(keyboard)->HandleCommand(kCommandOpen, 0, 0);
  // The keyboard starts with the trail's name, "Short". Without clearing it the typed letters
  // would follow those five and the limit would be reached sooner.
  PressOn(*keyboard, tWndKeyboard::kClear);
  Type(*keyboard, "ABCDEFGHIJKLMNOPQ");
  PressOn(*keyboard, tWndKeyboard::kAccept);
  // The keyboard stops at the sixteenth place: the last key lands there.
  const std::string typed = Text(editor->NameEdit()->GetText());
  // Seventeen letters, A to Q, are typed and sixteen remain. What is fixed is the length and the
  // first fifteen letters; the sixteenth place is left out of the comparison because the last key
  // overwrites it.
  EXPECT_EQ(typed.size(), 16u);
  EXPECT_EQ(typed.substr(0, 15), "ABCDEFGHIJKLMNO");
}

TEST_F(TrailPagesTest, FiveZoomInPressesSwitchTheSimulatorOnAndFourDoNothing) {
  for (const int32_t presses : {4, 5}) {
    SCOPED_TRACE(presses);
    tSimulatorSettings settings;
    tPackageGPS().ReadSimulatorSettings(settings);
    // Switched off through the stored settings at the start of each round, so that the five-press
    // case cannot pass on a simulator left on before it. The page slot is set to -1 for the same
    // reason.
    settings.Simulate = false;
    tPackageGPS().WriteSimulatorSettings(settings);
    EventGenerator().Navigation.SetTrailPageSlot(-1);
    const int16_t slot = MakeTrail(presses == 4 ? "Four" : "Five", 1);
    tRef<tWndGPSEditTrail> editor = OpenTrailEditor(slot);
    for (int32_t i = 0; i < presses; ++i) {
      // Each round uses a new editor, so the presses counted belong to that one window: four in
      // the first round, five in the second.
      editor->OnZoomInKey(true);
      editor->OnZoomInKey(false);  // releases do not count
    }
    tPackageGPS().ReadSimulatorSettings(settings);
    EXPECT_EQ(settings.Simulate, presses == 5);
    // Along with the simulator, the fifth press hands the edited trail's slot to the navigation.
    // After four presses it is still -1.
    EXPECT_EQ(EventGenerator().Navigation.TrailPageSlot, presses == 5 ? slot : -1);
  }
}

TEST_F(TrailPagesTest, ARefusedRenameKeepsAStoredTrailAndDropsANewOne) {
  const int16_t slot = MakeTrail("Old name", 4);
  // The true figure is kept because the test fakes a full store by raising MemoryUsed to the
  // limit. It has to be put back before anything else is stored.
  const int32_t used = DataStorage.MemoryUsed;
  tRef<tWndGPSEditTrail> editor = OpenTrailEditor(slot);
  editor->NameEdit()->SetText(tString("A much longer name"));
  editor->OnControlChanged(tWndGPSEditTrail::kName);
  // Raised after the editor has opened and the name has been entered, so the refusal falls on the
  // save itself.
  DataStorage.MemoryUsed = kUserDataMemoryLimit;
  editor->OnControlSelected(tWndGPSEditTrail::kSave);
  EXPECT_EQ(PopupMessage(editor->LastChild), PhraseText(555));
  ASSERT_EQ(TrailCount(), 1);
  int16_t points = 0;
  tString name;
  tInterfaceDataStorage().GetTrailPointCount(slot, points);
  tInterfaceDataStorage().GetTrailName(slot, name);
  // The refused save must not cost the stored trail anything: its four points and its old name are
  // both still there.
  EXPECT_EQ(points, 4);
  EXPECT_EQ(Text(name), "Old name");

  // A new trail whose name cannot be stored is taken away again.
  DataStorage.MemoryUsed = used;
  tRef<tWndGPSEditTrail> fresh = OpenTrailEditor(-1);
  fresh->NameEdit()->SetText(tString("Sixteen letters!"));
  DataStorage.MemoryUsed = kUserDataMemoryLimit;
  fresh->OnControlSelected(tWndGPSEditTrail::kSave);
  DataStorage.MemoryUsed = used;
  EXPECT_EQ(TrailCount(), 1);
  // A recording set on the dropped trail would point at an empty slot, so none may be active.
  EXPECT_EQ(Recording(), -1);
}

// --- Exchange page ------------------------------------------------------------

TEST_F(TrailPagesTest, AnExportWithTheDefaultNameWritesDataUsrInTheChosenVersion) {
  MakeTrail("Out", 3);
  tRef<tWndExchangeUserData> page = OpenExchange(false);
  ASSERT_TRUE(page->CardFound);
  // The page opens with the focus on the start button and a name filled in, so ENTER alone makes
  // an export.
  EXPECT_EQ(page->Focus, tWndExchangeUserData::kStart);
  EXPECT_NE(Text(page->HelpLine()->Caption).find("Data"), std::string::npos);
  page->OnControlSelected(tWndExchangeUserData::kStart);
  EXPECT_TRUE(page->Busy);
  // The extension is added by the page: the name field holds "Data" and the request asks for
  // "Data.usr".
  EXPECT_EQ(Text(page->RequestName), "Data.usr");
  EXPECT_EQ(page->RequestVersion, 3);
  AnswerFile(*page);
  EXPECT_EQ(PopupTitle(page->LastChild), PhraseText(237));
  EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(1461));
  const std::string bytes = tFlashTestFolder::ReadFile(card + "Data.usr");
  ASSERT_GE(bytes.size(), 4u);
  // The first byte of a ".usr" file is its format version, 3 by default and 2 for the second
  // export below.
  EXPECT_EQ(bytes[0], 3);

  // Version 2 when the list says so.
  tRef<tWndExchangeUserData> second = OpenExchange(false, false);
  second->NameEdit()->SetText(tString("Old"));
  second->Box(tWndExchangeUserData::kVersion)->SelectItem(0);
  second->OnControlSelected(tWndExchangeUserData::kStart);
  EXPECT_EQ(second->RequestVersion, 2);
  AnswerFile(*second);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Old.usr")[0], 2);
  // What was written is offered for import at once.
  tRef<tWndExchangeUserData> back = OpenExchange(true, false);
  // Data.usr and Old.usr. The card was not listed again after the first page, so the saves
  // themselves must have made the files known to the store.
  EXPECT_EQ(back->FileCount, 2);
}

TEST_F(TrailPagesTest, AnExistingNameIsAskedAboutAndTheSecondButtonSavesNothing) {
  // Written on the host before the page opens, so that OpenExchange lists it and the page can find
  // the name taken. The content is no valid export, which makes an overwrite easy to tell.
  tFlashTestFolder::WriteFile(card + "Data.usr", "old content");
  tRef<tWndExchangeUserData> page = OpenExchange(false);
  page->OnControlSelected(tWndExchangeUserData::kStart);
  EXPECT_EQ(page->Pending, tWndExchangeUserData::kOverwriteAsked);
  EXPECT_EQ(PopupTitle(page->LastChild), "Data.usr");
  EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(662));
  // The second button ends the attempt before anything is requested: the page is not busy and
  // there is no reply to wait for.
  page->OnDialogResult(2);
  EXPECT_FALSE(page->Busy);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Data.usr"), "old content");
  // The first button saves over it, but a full card keeps the old file:
  // it is not erased before the save.
  SetHostTransferHook(
      [](eHostTransfer kind, int32_t, uint8_t*, int64_t, int64_t) { return kind != eHostTransfer::Write; });
  page->OnControlSelected(tWndExchangeUserData::kStart);
  page->OnDialogResult(1);
  EXPECT_TRUE(page->Busy);
  AnswerFile(*page);
  // The hook fails every host write while it is set. It is removed once the save has ended, so the
  // third attempt can go through.
  SetHostTransferHook(nullptr);
  EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(1454)) << "the card is full";
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Data.usr"), "old content");
  // The old file is still there after the failed save, so the question comes again and has to be
  // answered again.
  page->OnControlSelected(tWndExchangeUserData::kStart);
  page->OnDialogResult(1);
  AnswerFile(*page);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card + "Data.usr")[0], 3);
}

TEST_F(TrailPagesTest, ImportListsOnlyTheCardsUserDataFilesAndLoadsOne) {
  tFlashTestFolder::WriteFile(
      card + "Trip.gpx",
      "<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"2\"><name>Buoy</name></wpt></gpx>");
  tFlashTestFolder::WriteFile(card + "notes.txt", "x");
  // Right extension, wrong device: together with notes.txt it checks both filters, by kind of file
  // and by slot. Of the three files Trip.gpx alone is offered.
  tFlashTestFolder::WriteFile(folder.Folder("demo") + "Demo.usr", "x");
  tRef<tWndExchangeUserData> page = OpenExchange(true);
  tDropDownBox& files = *page->Box(tWndExchangeUserData::kFileList);
  ASSERT_EQ(files.GetItemCount(), 1);
  EXPECT_EQ(Text(files.GetSelectedText()), "Trip.gpx");
  EXPECT_NE(Text(page->HelpLine()->Caption).find("Trip.gpx"), std::string::npos);
  const int32_t before = WaypointCount();
  page->OnControlSelected(tWndExchangeUserData::kStart);
  AnswerFile(*page);
  EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(1511));
  EXPECT_EQ(WaypointCount(), before + 1);
}

// The group manager opens the window the page asks for from its creation
// record; the data search's replies then reach every window that listens,
// as the event generator's task hands them on.
TEST_F(TrailPagesTest, ATransferOpensItsProgressWindowWhichFollowsItToTheEnd) {
  // With 3000 points the transfer is long enough to report progress before it is done, which the
  // check on the bar below relies on.
  MakeTrail("Out", 3000);
  // Collects the window numbers from the open or close requests in the inbox. The two message
  // types are distinct classes, so the cast follows the number.
  const auto pairsOf = [this](int16_t number) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const tMessageRef& message : Inbox.Messages()) {
      if (message->number != number) continue;
      const tInt32Pair pair = number == kMsgGMOpenWindow ? MessageAs<tMsgGMOpenWindow>(message)->Pair()
                                                         : MessageAs<tMsgGMCloseWindow>(message)->Pair();
      pairs.push_back({pair.First, pair.Second});
    }
    return pairs;
  };
  struct tCase {
    bool Importing;
    tInt32Pair Window;
    int32_t Done;
    int32_t Message;
  };
  // The order matters: the save leaves Data.usr on the card, and that is the file the second case
  // loads.
  for (const tCase& c : {tCase{false, kSaveToCardWindow, kMsgDRSaveUserDataDone, 1461},
                         tCase{true, kLoadFromCardWindow, kMsgDRLoadUserDataDone, 1511}}) {
    SCOPED_TRACE(c.Importing ? "load" : "save");
    tRef<tWndExchangeUserData> page = OpenExchange(c.Importing);
    // Emptied so that the comparison below can demand exactly one open request, made by this start
    // and not by opening the page.
    Inbox.Clear();
    page->OnControlSelected(tWndExchangeUserData::kStart);
    ASSERT_EQ(pairsOf(kMsgGMOpenWindow), (std::vector<std::pair<int32_t, int32_t>>{{1, c.Window.Second}}));
    // No group manager is running to act on the request, so the test creates the window through
    // the same factory function that belongs to the direction.
    const tRef<tWindow> made =
        (c.Importing ? &tWndLoadFromCardProgress::Create : &tWndSaveToCardProgress::Create)(
            PageWindowRecord(c.Window, WindowLock, Graphics), tDeviceDataIdent(0, 0, true));
    auto* bar = dynamic_cast<tWndCardTransferProgress*>(made.Get());
    ASSERT_NE(bar, nullptr);
    Keep(made)->HandleCommand(kCommandOpen, 0, 0);
    EXPECT_EQ(bar->Bar()->Value, 0);

    std::vector<int32_t> shown;
    for (;;) {
      ASSERT_EQ(replies->Wait(), 0);
      tMessageRef reply;
      replies->Receive(&reply);
      ASSERT_TRUE(reply);
      // Unlike AnswerFile, this loop sends no event by hand. The moving bar, its closing and the
      // page's notice all have to come out of OnReply.
      EventGenerator().ReplyCache.OnReply(reply->number, reply);
      // Left before the value is noted, so shown holds what the bar displayed during the transfer
      // and not its state at the end. Repeated values are noted once.
      if (reply->number == c.Done) break;
      if (shown.empty() || shown.back() != bar->Bar()->Value) shown.push_back(bar->Bar()->Value);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(shown.back(), 0) << "the bar moved with the transfer";
    EXPECT_TRUE(bar->CloseRequested) << "the bar closes at the end";
    EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(c.Message));
    // Closed by the page as well, for a transfer that ended before the
    // group manager opened its window.
    const auto closed = pairsOf(kMsgGMCloseWindow);
    EXPECT_NE(std::find(closed.begin(), closed.end(), std::pair<int32_t, int32_t>{1, c.Window.Second}),
              closed.end());
  }
}

TEST_F(TrailPagesTest, EachResultCodeBringsItsNotice) {
  struct tCase {
    int32_t Event, Result, Message;
  };
  // Save: 1, 3 and 6 the file could not be written, 2 the card is write
  // protected, 4 the data could not be transferred, 5 the card is full.
  // Load: 1 the file could not be opened, 2 it could not be read, 3 not all
  // of it could be stored, 6 it ended early.
  const tCase cases[] = {{45, 1, 1456}, {45, 2, 1455}, {45, 3, 1456}, {45, 4, 1460}, {45, 5, 1454},
                         {45, 6, 1456}, {43, 1, 2150}, {43, 2, 271},  {43, 3, 2151}, {43, 6, 2152}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Event << "/" << c.Result);
    tRef<tWndExchangeUserData> page = OpenExchange(c.Event == 43);
    // No transfer is started here. Busy is set by hand so that the page takes the event as the end
    // of its own request.
    page->Busy = true;
    {
      tEventGenerator& generator = EventGenerator();
      // The result is written under the generator's lock, and the inner block releases it before
      // the page is notified, so the page's handler does not run inside this lock scope.
      tLockScope lock(generator.Lock);
      (c.Event == 45 ? generator.ReplyCache.SaveResult : generator.ReplyCache.LoadResult) = c.Result;
    }
    tWindow::NotifyEvent(page.Get(), c.Event);
    EXPECT_FALSE(page->Busy);
    EXPECT_EQ(PopupTitle(page->LastChild), PhraseText(1444));
    EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(c.Message));
  }
}

// Host names keep their bytes: a backslash is part of a name, and a name
// that is no UTF-8 (or an overlong form) shows with replacement characters
// that lead back to no file. Each listed file imports itself.
TEST_F(TrailPagesTest, EveryListedFileImportsItselfWhateverItsNameHolds) {
  // A ".usr" file: the export of one waypoint, renamed on the host.
  Store({"USR", 1.0});
  // A ".usr" file cannot be written out by hand as the GPX ones are, so a real export supplies it.
  // The waypoint is then deleted from the store, and its return proves the import.
  tRef<tWndExchangeUserData> exporting = OpenExchange(false);
  exporting->OnControlSelected(tWndExchangeUserData::kStart);
  AnswerFile(*exporting);
  std::filesystem::rename(card + "Data.usr", card + "d\xff.usr");
  tInterfaceDataStorage().DeleteAllWaypoints();
  tFlashTestFolder::WriteFile(card + "x.gpx", Mark("CARD"));
  tFlashTestFolder::WriteFile(card + "..\\x.gpx", Mark("CLIMBER"));
  tFlashTestFolder::WriteFile(card + "caf\xe9.gpx", Mark("LATIN"));
  tFlashTestFolder::WriteFile(card + "ov\xc0\xaer.gpx", Mark("OVERLONG"));

  tRef<tWndExchangeUserData> page = OpenExchange(true);
  tDropDownBox& files = *page->Box(tWndExchangeUserData::kFileList);
  ASSERT_EQ(files.GetItemCount(), 5);
  EXPECT_EQ(Text(files.GetSelectedText()), "..\\x.gpx") << "shown as the card holds it";
  // The expected order is that of the file names by their bytes: "..\\x", "caf", "d", "ov", "x".
  // Each file holds one waypoint with a name of its own, which tells which file was really read.
  const char* const imported[] = {"CLIMBER", "LATIN", "USR", "OVERLONG", "CARD"};
  for (int16_t item = 0; item < 5; ++item) {
    SCOPED_TRACE(imported[item]);
    tRef<tWndExchangeUserData> picking = OpenExchange(true, false);
    picking->Box(tWndExchangeUserData::kFileList)->SelectItem(item);
    picking->OnControlSelected(tWndExchangeUserData::kStart);
    AnswerFile(*picking);
    EXPECT_EQ(PopupMessage(picking->LastChild), PhraseText(1511));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{imported[item]});
    // Emptied after each import, so that the next comparison sees the names of one file.
    tInterfaceDataStorage().DeleteAllWaypoints();
  }
}

// Each failed import says its own cause; a file that could not be read
// leaves nothing of itself, while a store that ran out of room keeps what
// fitted and says that not all of it did.
TEST_F(TrailPagesTest, AFailedImportSaysWhyAndAnUnreadableFileLeavesNothing) {
  // One import from writing the file to reading the notice. With removeFirst the file goes after
  // the page has listed it and before the load begins, which makes the opening fail. The file is
  // removed at the end as well, so the next call finds its own file first in the list; removing
  // one already gone does no harm.
  const auto import = [this](const char* name, const std::string& content, bool removeFirst = false) {
    tFlashTestFolder::WriteFile(card + name, content);
    tRef<tWndExchangeUserData> page = OpenExchange(true);
    if (removeFirst) std::filesystem::remove(card + name);
    page->OnControlSelected(tWndExchangeUserData::kStart);
    AnswerFile(*page);
    std::filesystem::remove(card + name);
    EXPECT_EQ(PopupTitle(page->LastChild), PhraseText(1444));
    return PopupMessage(page->LastChild);
  };
  EXPECT_EQ(import("gone.gpx", Mark("GONE"), true), PhraseText(2150));

  // A waypoint, a route and a track come before an element longer than the
  // reader can hold.
  std::string before = "<wpt lat=\"1\" lon=\"1\"><name>BEFORE</name></wpt><rte><name>R</name>";
  for (int i = 0; i < 3; ++i)
    before +=
        "<rtept lat=\"2\" lon=\"" + std::to_string(i) + "\"><name>P" + std::to_string(i) + "</name></rtept>";
  before +=
      "</rte><trk><name>T</name><trkseg><trkpt lat=\"3\" lon=\"1\"></trkpt><trkpt lat=\"3\" "
      "lon=\"2\"></trkpt></trkseg></trk>";
  // A description of 20000 characters stops the reader in the middle of the file: BEFORE, the
  // route and the track have been read by then, AFTER has not.
  const std::string tooLong = "<wpt lat=\"4\" lon=\"4\"><desc>" + std::string(20000, 'x') + "</desc></wpt>";
  EXPECT_EQ(import("long.gpx", Gpx(before + tooLong + "<wpt lat=\"5\" lon=\"5\"><name>AFTER</name></wpt>")),
            PhraseText(271));
  int16_t routes = 0;
  tInterfaceDataStorage().GetRouteCount(routes);
  // All three kinds are counted, since each was complete before the error and must be taken back
  // with the rest.
  EXPECT_EQ(WaypointCount(), 0);
  EXPECT_EQ(routes, 0);
  EXPECT_EQ(TrailCount(), 0);

  // The store's user-data room is used up: nothing more fits.
  const int32_t used = DataStorage.MemoryUsed;
  DataStorage.MemoryUsed = kUserDataMemoryLimit;
  const std::string full = import("full.gpx", Mark("FULL"));
  // Restored before the check, so a failing expectation does not leave the store looking full.
  DataStorage.MemoryUsed = used;
  EXPECT_EQ(full, PhraseText(2151));
}

// The success notice has no buttons and stays 5000 ms; keys do not take it
// away, and the page waits under it, closing when it has gone.
TEST_F(TrailPagesTest, TheSuccessNoticeStaysFiveSecondsWithoutButtonsAndThePageClosesAfterIt) {
  // Static because the hook is a lambda without captures and can reach no local variable
  // otherwise. It outlives the test, hence the clear.
  static std::vector<int32_t> armed;
  armed.clear();
  SetPopupTimeoutHooks([](int32_t ms) { armed.push_back(ms); }, [] {});
  tFlashTestFolder::WriteFile(card + "Trip.gpx", Mark("TRIP"));
  for (const bool importing : {false, true}) {
    SCOPED_TRACE(importing ? "load" : "save");
    tRef<tWndExchangeUserData> page = OpenExchange(importing);
    page->OnControlSelected(tWndExchangeUserData::kStart);
    AnswerFile(*page);
    auto* notice = dynamic_cast<tWndPopupBox*>(page->LastChild.Get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(PopupMessage(page->LastChild), PhraseText(importing ? 1511 : 1461));
    // Opening the notice is what arms the timer, so the length is read after this call.
    Keep(page->LastChild)->HandleCommand(kCommandOpen, 0, 0);
    EXPECT_EQ(notice->ControlCount, 0);
    EXPECT_EQ(armed.back(), 5000);
    for (const int32_t command : {kCommandEnterPress, kCommandExitPress}) Press(*notice, command);
    EXPECT_FALSE(notice->CloseRequested);
    EXPECT_FALSE(page->CloseRequested) << "the page stays under its notice";
    // The hooks replace the real timer, so the time-out is played by sending event 0 to the
    // notice. Both windows then ask to close, the notice and the page under it.
    notice->OnEvent(0);  // the time-out
    EXPECT_TRUE(notice->CloseRequested);
    EXPECT_TRUE(page->CloseRequested);
  }
  SetPopupTimeoutHooks(nullptr, nullptr);
}

// Setting the text leaves the help line as it was; the keyboard's accept event makes the page
// compose it again, with the new name and the chosen version.
TEST_F(TrailPagesTest, ANameAcceptedOnTheKeyboardRebuildsTheHelpLine) {
  tRef<tWndExchangeUserData> page = OpenExchange(false);
  page->NameEdit()->SetText(tString("Spring"));
  EXPECT_EQ(Text(page->HelpLine()->Caption).find("Spring"), std::string::npos);
  tWindow::NotifyEvent(page.Get(), kKeyboardAcceptedEvent);
  EXPECT_NE(Text(page->HelpLine()->Caption).find("Spring"), std::string::npos);
  EXPECT_NE(Text(page->HelpLine()->Caption).find("3.0"), std::string::npos);
}

// --- Tabbed page --------------------------------------------------------------

TEST_F(TrailPagesTest, TheTabbedPageReopensOnTheLastTabAndDoesNotWrap) {
  // LastTab is static and outlives the windows, so it is set before and after the test. Otherwise
  // the result would depend on which test ran earlier.
  tWndTabbedWaypointsRoutesTrails::LastTab = 0;
  const tInt32Pair id = kTabbedUserDataId;
  {
    auto tabs = tRef<tWndTabbedWaypointsRoutesTrails>::New(PageWindowRecord(id, WindowLock, Graphics));
    ASSERT_EQ(tabs->PageCount(), 3);
    EXPECT_EQ(tabs->CurrentTab, 0);
    EXPECT_NE(dynamic_cast<tWndGPSWaypoints*>(tabs->CurrentPage()), nullptr);
    // The flutter message is the answer to a key that has no effect. It is counted against this
    // start value: one for LEFT on the first tab, a second for RIGHT on the last.
    const int32_t flutters = Posted(kMsgGMKeyFlutter);
    Press(*tabs, kCommandLeftPress);
    EXPECT_EQ(tabs->CurrentTab, 0);
    EXPECT_EQ(Posted(kMsgGMKeyFlutter), flutters + 1);
    // Two presses with their releases lead from tab 0 to tab 2. The third press below finds no
    // further tab and stays there instead of going round to 0.
    tabs->OnRightKey(true);
    tabs->OnRightKey(false);
    tabs->OnRightKey(true);
    tabs->OnRightKey(false);
    EXPECT_EQ(tabs->CurrentTab, 2);
    EXPECT_NE(dynamic_cast<tWndGPSTrails*>(tabs->CurrentPage()), nullptr);
    tabs->OnRightKey(true);
    tabs->OnRightKey(false);
    EXPECT_EQ(tabs->CurrentTab, 2);
    EXPECT_EQ(Posted(kMsgGMKeyFlutter), flutters + 2);
    tGroupManager::Global().OnCloseAllWindows();
  }
  // A second window made with the same record starts on tab 2, although the first one is gone: the
  // position comes from LastTab.
  auto again = tRef<tWndTabbedWaypointsRoutesTrails>::New(PageWindowRecord(id, WindowLock, Graphics));
  EXPECT_EQ(again->CurrentTab, 2);
  tGroupManager::Global().OnCloseAllWindows();
  tGroupManager::Global().ResetForTest();
  tWndTabbedWaypointsRoutesTrails::LastTab = 0;
}

// "Back to the ... page", the last line of each list's menu, leaves the
// tabbed page the list is a tab of (it covers the screen like any page); a
// list opened over another window closes alone and leaves that window open.
TEST_F(TrailPagesTest, EachListsLeaveLineClosesTheTabbedPageItIsATabOf) {
  // The three list classes each have their own command enumeration, so the page's type decides
  // which command is run. A page of no known type is reported as a failure instead of being passed
  // over.
  const auto leave = [](tWindow* page) {
    if (auto* waypoints = dynamic_cast<tWndGPSWaypoints*>(page))
      waypoints->RunCommand(tWndGPSWaypoints::kLeaveFirst);
    else if (auto* routes = dynamic_cast<tWndGPSRoutes*>(page))
      routes->RunCommand(tWndGPSRoutes::kLeaveFirst);
    else if (auto* trails = dynamic_cast<tWndGPSTrails*>(page))
      trails->RunCommand(tWndGPSTrails::kLeaveFirst);
    else
      ADD_FAILURE() << "not a list page";
  };
  for (int32_t tab = 0; tab < 3; ++tab) {
    // The constructor opens the page on this tab, which brings each of the three lists to the
    // front in turn.
    tWndTabbedWaypointsRoutesTrails::LastTab = tab;
    {
      auto tabs = tRef<tWndTabbedWaypointsRoutesTrails>::New(
          PageWindowRecord(kTabbedUserDataId, WindowLock, Graphics));
      tabs->CoversScreen = 1;  // as on the unit's screen
      EXPECT_EQ(tabs->CurrentTab, tab);
      leave(tabs->CurrentPage());
      EXPECT_TRUE(tabs->CloseRequested) << "tab " << tab;
      tGroupManager::Global().OnCloseAllWindows();
    }
    tGroupManager::Global().ResetForTest();
  }
  tWndTabbedWaypointsRoutesTrails::LastTab = 0;

  // Without a tabbed page around it the same command has to stop at the list itself. Passing the
  // close on to whatever parent there is would shut the window below as well.
  tRef<tWndGPSTrails> alone = OpenTrails();
  leave(alone.Get());
  EXPECT_TRUE(alone->CloseRequested);
  EXPECT_FALSE(Parent->CloseRequested);
}

// --- Pictures -------------------------------------------------------------------

// The four pages on the pinned font: the tabbed page on its trail tab, the
// trail list with the recorded trail, the editor of a stored trail over it,
// and the export page over the list.
TEST_F(TrailPagesTest, TheFourPagesMatchTheirPictures) {
  // Marks the window for painting, draws it and compares the whole canvas. The guards show whether
  // anything was drawn outside the canvas, and the font's fingerprint goes along because the
  // pictures hold for that font.
  const auto drawAndCompare = [this](tWindow& window, const char* name) {
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  };
  // The screen's colour slots as the group manager sets them on the unit,
  // so that selection bars show as they do there.
  constexpr std::pair<int32_t, int32_t> kScreenSlots[] = {{7, 1},   {6, 2},   {9, 3},   {8, 4},   {5, 6},
                                                          {11, 10}, {10, 9},  {1, 7},   {2, 5},   {3, 15},
                                                          {4, 16},  {12, 13}, {13, 14}, {14, 17}, {15, 18}};
  for (const auto& [slot, index] : kScreenSlots) Graphics->SetColour(slot, index);
  // Three trails with different colours, one of them recorded, so that the list picture shows
  // swatches, a ticked box and natural order: Harbour run, Trail 2, Trail 10.
  MakeTrail("Trail 10", 3, 0, 2);
  const int16_t recorded = MakeTrail("Harbour run", 240, 0, 9);
  MakeTrail("Trail 2", 12, 4, 13);
  tPackageEventGenerator().SaveRecordingTrail(recorded);

  tWndTabbedWaypointsRoutesTrails::LastTab = 2;
  {
    auto tabs =
        tRef<tWndTabbedWaypointsRoutesTrails>::New(PageWindowRecord(kTabbedUserDataId, WindowLock, Graphics));
    ASSERT_EQ(tabs->CurrentTab, 2);
    tabs->HandleCommand(kCommandOpen, 0, 0);
    tabs->OnOptionsChanged();
    drawAndCompare(*tabs, "trails_tabbed_page");
    // The tabbed page is closed and the group manager reset before the single pages are drawn, so
    // they do not share the manager with its windows.
    tGroupManager::Global().OnCloseAllWindows();
    tGroupManager::Global().ResetForTest();
  }
  tWndTabbedWaypointsRoutesTrails::LastTab = 0;

  tRef<tWndGPSTrails> list = OpenTrails();
  ASSERT_EQ(list->List()->GetRowCount(), 3);
  drawAndCompare(*list, "trail_list");
  tRef<tWndGPSEditTrail> editor = OpenTrailEditor(recorded, list.Get());
  drawAndCompare(*editor, "trail_editor");
  // The list is drawn a second time after the editor and compared with the same picture: having
  // the editor open over it must leave no trace in it.
  drawAndCompare(*list, "trail_list");
  tRef<tWndExchangeUserData> exchange = OpenExchange(false);
  ASSERT_TRUE(exchange->CardFound);
  drawAndCompare(*exchange, "exchange_export");
}

}  // namespace trailpagestest
