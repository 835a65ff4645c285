// The waypoint editor: what a confirmed new or changed waypoint stores and
// announces, the position questions, and the full store; with them the
// deletion that finds no room for a route point.

#include "WaypointPagesFixture.h"
#include "events/PackageEventGenerator.h"
#include "gps/PositionFormat.h"
#include "userdata/NewWaypoint.h"
#include "userdata/UserDataWindows.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "windows/DropDown.h"
#include "windows/LLEdit.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

namespace waypointpagestest {
namespace {

// A parent that keeps the events it hears.
class tRecordingParent : public tWindow {
public:
  explicit tRecordingParent(const tWindowCreationRecord& record) : tWindow(record) {
    InterestList = kEvents;
    InterestCount = 1;
    Active = 1;
  }
  void OnEvent(int32_t event) override { Events.push_back(event); }
  std::vector<int32_t> Events;

private:
  static constexpr int32_t kEvents[1] = {77};
};

class WaypointEditorTest : public WaypointPagesTest {
protected:
  void SetUp() override {
    WaypointPagesTest::SetUp();
    Owner = tRef<tRecordingParent>::New(PageWindowRecord(ownerId_, WindowLock, Graphics));
  }
  void TearDown() override {
    Owner->Deactivate();
    Owner = nullptr;
    WaypointPagesTest::TearDown();
  }
  template <class... tArgs>
  tRef<tWndGPSEditWaypoint> Open(tArgs&&... args) {
    auto editor = tRef<tWndGPSEditWaypoint>::New(Owner.Get(), std::forward<tArgs>(args)...);
    if (editor) Keep(editor)->HandleCommand(kCommandOpen, 0, 0);
    return editor;
  }
  static std::string Message(const tRef<tWindow>& box) {
    auto* popup = dynamic_cast<tWndPopupBox*>(box.Get());
    return popup ? Text(popup->Message) : std::string("(no box)");
  }
  static std::string PhraseOf(int32_t id) { return Text(tString(GetPhrase(id, 0))); }
  static void TypePosition(tWndGPSEditWaypoint& editor, const tString& latitude, const tString& longitude) {
    editor.PositionEntry()->SetLatitudeText(latitude);
    editor.PositionEntry()->SetLongitudeText(longitude);
    editor.OnControlChanged(tWndGPSEditWaypoint::kPosition);
  }
  static void Texts(const tMercatorPoint& at, tString& latitude, tString& longitude) {
    tPositionFormatSettings settings;
    ReadPositionFormatSettings(settings);
    tPositionFormat format;
    format.Kind = settings.Kind;
    tString third;
    uint8_t north = 1;
    FormatPosition(format, MercatorToLatLon(at), latitude, longitude, third, north, 32, settings.Kind);
  }

  tRef<tRecordingParent> Owner;

private:
  tInt32Pair ownerId_{0, 2};
};

TEST_F(WaypointEditorTest, ANewWaypointTakesThePickedSymbolAsTheNextDefaultAndTellsItsParent) {
  tRef<tWndGPSEditWaypoint> editor = Open(-1, tWaypointPickRequest{}, false);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->Record.Position, At(0.0)) << "a new waypoint starts at the vessel";
  editor->SymbolGrid()->SelectSymbol(10085);
  editor->OnControlChanged(tWndGPSEditWaypoint::kSymbol);
  const int32_t optionsChanged = Posted(kMsgGMOptionsChanged);
  editor->Close();

  ASSERT_GE(editor->StoredSlot, 0);
  tWaypointRecord stored;
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(editor->StoredSlot, stored), 0);
  EXPECT_EQ(stored.Symbol, 10085);
  EXPECT_EQ(stored.Depth, 99999.0f);
  EXPECT_EQ(Owner->Events, std::vector<int32_t>{77});
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), optionsChanged + 1);
  EXPECT_EQ(NewWaypointSymbol(), 10085);
  tRef<tWndGPSEditWaypoint> next = Open(-1, tWaypointPickRequest{}, false);
  EXPECT_EQ(next->Record.Symbol, 10085);
}

// The chart and sonar pages hand over a prepared new waypoint: with the
// pages installed it waits for the user in the editor, and confirming
// stores it where the page took it and tells the page.
TEST_F(WaypointEditorTest, APagesNewWaypointIsStoredOnlyWhenTheEditorIsConfirmed) {
  RegisterWaypointPages();
  tWaypointRecord record;
  record.Position = At(0.5);
  record.Depth = 12.5f;
  record.Elevation = 30;
  EXPECT_EQ(tWaypointWindows::OpenEditor(Owner.Get(), -1, record, false), 0);
  EXPECT_EQ(WaypointCount(), 0) << "stored before the user confirmed";
  tRef<tWndGPSEditWaypoint> editor = NewestAdded<tWndGPSEditWaypoint>(Inbox);
  ASSERT_TRUE(editor);
  Keep(editor)->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(Text(editor->Title), PhraseOf(998));
  // ENTER on the offered OK; the page hears 77 from the editor alone (the
  // sonar page lists no such event with the event generator).
  Owner->InterestCount = 0;
  Press(*editor, kCommandEnterPress);
  SetWaypointWindowHooks(tWaypointWindowHooks{});

  ASSERT_EQ(WaypointCount(), 1);
  ASSERT_GE(editor->StoredSlot, 0);
  tWaypointRecord stored;
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(editor->StoredSlot, stored), 0);
  EXPECT_EQ(stored.Position, At(0.5));
  EXPECT_EQ(stored.Depth, 12.5f);
  EXPECT_EQ(stored.Elevation, 30);
  EXPECT_EQ(Owner->Events, std::vector<int32_t>{77});
  EXPECT_EQ(tPackageEventGenerator::GetLastStoredWaypoint(), editor->StoredSlot);
}

// A menu's "New waypoint..." hands over nothing prepared: the editor takes
// the chart cursor's position and stores only when confirmed.
TEST_F(WaypointEditorTest, AMenusNewWaypointOpensTheEditorAtTheChartCursor) {
  tWaypointWindows::OpenNewEditor(Owner.Get(), true);
  EXPECT_FALSE(NewestAdded<tWndGPSEditWaypoint>(Inbox)) << "opened without the pages";
  RegisterWaypointPages();
  tChartCursor cursor;
  cursor.Active = true;
  cursor.Position = At(0.25);
  tPackageEventGenerator::PublishChartCursor(cursor);
  tWaypointWindows::OpenNewEditor(Owner.Get(), true);
  tRef<tWndGPSEditWaypoint> editor = NewestAdded<tWndGPSEditWaypoint>(Inbox);
  ASSERT_TRUE(editor);
  Keep(editor)->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(editor->Record.Position, At(0.25));
  EXPECT_EQ(WaypointCount(), 0);
  Press(*editor, kCommandEnterPress);
  SetWaypointWindowHooks(tWaypointWindowHooks{});
  tPackageEventGenerator::PublishChartCursor(tChartCursor{});
  ASSERT_EQ(WaypointCount(), 1);
  tWaypointRecord stored;
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(editor->StoredSlot, stored), 0);
  EXPECT_EQ(stored.Position, At(0.25));
}

// The name field opens the on-screen keyboard under its own title; the
// accepted text is the stored name.
TEST_F(WaypointEditorTest, TheNameIsTypedOnTheOnScreenKeyboard) {
  SetKeyboardOpener(&tWndKeyboard::Open);
  tRef<tWndGPSEditWaypoint> editor = Open(-1, tWaypointPickRequest{}, false);
  ASSERT_TRUE(editor);
  editor->FocusControl(tWndGPSEditWaypoint::kName);
  Press(*editor, kCommandEnterPress);
  tRef<tWndKeyboard> keyboard = NewestAdded<tWndKeyboard>(Inbox);
  SetKeyboardOpener(nullptr);
  ASSERT_TRUE(keyboard);
  Keep(keyboard)->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(Text(keyboard->Title), PhraseOf(446));
  PressOn(*keyboard, tWndKeyboard::kClear);
  Type(*keyboard, "REEF");
  PressOn(*keyboard, tWndKeyboard::kAccept);
  EXPECT_TRUE(editor->NameEdited);

  editor->FocusControl(tWndGPSEditWaypoint::kConfirm);
  Press(*editor, kCommandEnterPress);
  tWaypointRecord stored;
  ASSERT_GE(editor->StoredSlot, 0);
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(editor->StoredSlot, stored), 0);
  EXPECT_EQ(Text(stored.Name), "REEF");
}

// Without a fix the question says so, as ENTER on the chart does, until a
// position is typed; a typed one is questioned for what it lacks.
TEST_F(WaypointEditorTest, AnIncompleteOrUnreadablePositionIsQuestionedAndNothingIsStored) {
  SetVessel(0.0, 0.0, false);
  tRef<tWndGPSEditWaypoint> editor = Open(-1, tWaypointPickRequest{}, false);
  ASSERT_TRUE(editor);
  const tString blank = editor->PositionEntry()->GetLatitudeText();
  EXPECT_NE(Text(blank).find('-'), std::string::npos);
  editor->Close();
  EXPECT_EQ(Message(editor->LastChild), PhraseOf(1491));

  // A longitude typed, the latitude left blank.
  tString latitude, longitude;
  Texts(At(0.5), latitude, longitude);
  TypePosition(*editor, blank, longitude);
  editor->Close();
  EXPECT_EQ(Message(editor->LastChild), PhraseOf(1448));

  // A latitude of 95 degrees.
  latitude.Delete(3, 4);
  latitude.Insert(3, tString("95"));
  TypePosition(*editor, latitude, longitude);
  editor->Close();
  EXPECT_EQ(Message(editor->LastChild), PhraseOf(1447));
  editor->OnDialogResult(2);  // leave
  EXPECT_EQ(WaypointCount(), 0);
  EXPECT_TRUE(Owner->Events.empty());
}

// "New waypoint..." opened without a fix: once the fix has come back, OK
// stores the waypoint where the vessel is, and Retry on the question asked
// before puts the vessel's position in the entry for OK to store.
TEST_F(WaypointEditorTest, ANewWaypointTakesTheFixThatCameBack) {
  const tMercatorPoint vessel = At(0.5);
  tString latitude, longitude;
  Texts(vessel, latitude, longitude);
  auto make = [&](bool retryAfterTheFix) {
    SCOPED_TRACE(retryAfterTheFix ? "Retry after the fix came back" : "OK after the fix came back");
    SetVessel(0.0, 0.0, false);
    tRef<tWndGPSEditWaypoint> editor = Open(-1, tWaypointPickRequest{}, false);
    ASSERT_TRUE(editor);
    const tString blank = editor->PositionEntry()->GetLatitudeText();
    Press(*editor, kCommandEnterPress);  // OK
    ASSERT_EQ(Message(editor->LastChild), PhraseOf(1491));
    if (!retryAfterTheFix) {
      ASSERT_TRUE(AnswerPopup(editor->LastChild.Get(), 1));  // Retry, still without a fix
      EXPECT_EQ(Text(editor->PositionEntry()->GetLatitudeText()), Text(blank));
    }
    SetVessel(0.0, 0.5, true);
    if (retryAfterTheFix) {
      ASSERT_TRUE(AnswerPopup(editor->LastChild.Get(), 1));
      EXPECT_EQ(Text(editor->PositionEntry()->GetLatitudeText()), Text(latitude));
      EXPECT_EQ(Text(editor->PositionEntry()->GetLongitudeText()), Text(longitude));
      EXPECT_EQ(editor->StoredSlot, -1) << "Retry goes back to editing";
    }
    Press(*editor, kCommandEnterPress);  // OK
    ASSERT_GE(editor->StoredSlot, 0) << Message(editor->LastChild);
    tWaypointRecord stored;
    ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(editor->StoredSlot, stored), 0);
    EXPECT_EQ(stored.Position.x, vessel.x);
    EXPECT_EQ(stored.Position.y, vessel.y);
  };
  make(false);
  make(true);
}

// A new waypoint is dated when it is made, whether the editor opened on
// nothing (a menu's "New waypoint...") or on a position another window
// prepared without a time (the create window); a time the window gave
// (the chart's ENTER) stays.
TEST_F(WaypointEditorTest, ANewWaypointKeepsTheTimeItWasMade) {
  const int32_t now = WaypointCreationTimeNow();
  ASSERT_NE(now, 0);
  tWaypointRecord prepared;
  prepared.Position = At(0.5);
  prepared.Depth = waypointpages::kNoDepthValue;
  tWaypointRecord dated = prepared;
  dated.CreationTime = 5;
  const struct {
    const char* Way;
    const tWaypointRecord* Record;
    int32_t Created;
  } cases[] = {
      {"no record", nullptr, now}, {"an undated record", &prepared, now}, {"a dated record", &dated, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Way);
    tRef<tWndGPSEditWaypoint> editor = c.Record ? Open(-1, *c.Record, tWaypointPickRequest{}, false)
                                                : Open(-1, tWaypointPickRequest{}, false);
    ASSERT_TRUE(editor);
    Press(*editor, kCommandEnterPress);
    ASSERT_GE(editor->StoredSlot, 0);
    tWaypointRecord stored;
    ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(editor->StoredSlot, stored), 0);
    EXPECT_EQ(stored.CreationTime, c.Created);
  }
}

TEST_F(WaypointEditorTest, AnUntouchedStoredWaypointStoresAndAnnouncesNothing) {
  const int16_t slot = Store({"Reef", 0.3, 10031});
  tWaypointRecord before;
  tInterfaceDataStorage().GetWaypoint(slot, before);
  tRef<tWndGPSEditWaypoint> editor = Open(slot, false);
  ASSERT_TRUE(editor);
  const int32_t optionsChanged = Posted(kMsgGMOptionsChanged);
  Press(*editor, kCommandMenuPress);
  editor->OnMenuCommand(1, 0);  // confirm
  tWaypointRecord after;
  tInterfaceDataStorage().GetWaypoint(slot, after);
  EXPECT_TRUE(after.Equals(before));
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), optionsChanged);
}

TEST_F(WaypointEditorTest, MovingAWaypointSetsItsCreationTimeAndRenamingKeepsIt) {
  const int16_t slot = Store({"Reef", 0.3});
  tWaypointRecord record;
  tInterfaceDataStorage().GetWaypoint(slot, record);
  record.CreationTime = 5;
  tInterfaceDataStorage().StoreWaypoint(slot, record);

  tRef<tWndGPSEditWaypoint> rename = Open(slot, false);
  rename->NameEdit()->SetText(tString("Rock"));
  rename->OnControlChanged(tWndGPSEditWaypoint::kName);
  rename->Close();
  tInterfaceDataStorage().GetWaypoint(slot, record);
  EXPECT_EQ(Text(record.Name), "Rock");
  EXPECT_EQ(record.CreationTime, 5);

  tRef<tWndGPSEditWaypoint> move = Open(slot, false);
  tString latitude, longitude;
  Texts(At(0.5), latitude, longitude);
  TypePosition(*move, latitude, longitude);
  move->Close();
  tInterfaceDataStorage().GetWaypoint(slot, record);
  EXPECT_NE(record.Position, At(0.3));
  EXPECT_EQ(record.CreationTime, WaypointCreationTimeNow());
  EXPECT_NE(record.CreationTime, 5);
}

TEST_F(WaypointEditorTest, ANegativeMercatorPositionIsNotTakenForAnIncompleteOne) {
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  settings.Kind = kPositionMercator;
  WritePositionFormatSettings(settings);
  const int16_t slot = Store({"West", -0.5});
  tRef<tWndGPSEditWaypoint> editor = Open(slot, false);
  ASSERT_TRUE(editor);
  ASSERT_NE(Text(editor->PositionEntry()->GetLongitudeText()).find('-'), std::string::npos);
  EXPECT_NE(editor->ValidatePosition(), tWndGPSEditWaypoint::kIncomplete);
}

TEST_F(WaypointEditorTest, AFullStoreRefusesANewWaypointAndKeepsAWaypointWithNoRoomForItsRoutePoint) {
  tInterfaceDataStorage storage;
  int16_t most = 0;
  storage.GetMaxWaypoints(most);
  std::vector<int16_t> slots;
  for (int32_t i = 0; i < most; ++i) {
    tWaypointRecord record;
    record.Name = tString("W");
    record.Name.AppendNumber(i);
    record.Position = At(0.001 * i);
    int16_t slot = -1;
    ASSERT_EQ(storage.AddWaypoint(record, slot), 0);
    slots.push_back(slot);
  }
  tRef<tWndGPSEditWaypoint> editor = Open(-1, tWaypointPickRequest{}, false);
  EXPECT_EQ(Message(editor->LastChild), PhraseOf(1564));
  EXPECT_TRUE(editor->CloseRequested);

  int16_t route = -1;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  ASSERT_EQ(storage.InsertRouteLeg(route, 0, slots[7]), 0);
  EXPECT_FALSE(DeleteWaypoint(slots[7], true));
  tWaypointRecord kept;
  EXPECT_EQ(storage.GetWaypoint(slots[7], kept), 0);
  EXPECT_EQ(Text(kept.Name), "W7");
  int16_t leg = -1;
  storage.GetRouteLeg(route, 0, leg);
  EXPECT_EQ(leg, slots[7]);
}

}  // namespace
}  // namespace waypointpagestest
