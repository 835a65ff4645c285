#pragma once
// The waypoint pages over the real store and the real "DataSearch" task:
// the sort's answer comes back to a mailbox of the test and is handed to
// the event generator's reply cache, then to the page as event 81, as the
// event generator's task would. Pages draw on an 800 x 480 test canvas in
// the demo fonts with the English phrases; the group manager's posts land
// in an inbox of the test; the millisecond clock is the test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "events/EventGenerator.h"
#include "gps/Positions.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "search/DataSearchRig.h"
#include "settings/WndKeyboard.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"
#include "userdata/pages/WndGPSCreateWaypoint.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSWaypointData.h"
#include "userdata/pages/WndGPSWaypoints.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"

namespace waypointpagestest {

inline std::string Text(const tString& text) { return std::string(text.ToUtf8().Get()); }

inline uint32_t TestNow = 0;
inline uint32_t TestClock() { return TestNow; }

// A place on the equator: one degree of longitude is 60 nm.
struct tPlace {
  const char* Name;
  double Longitude;
  int32_t Symbol = 10000;
  int32_t Kind = 0;
};

// The keys of the find keyboard that the user can press, in the layout and
// case it shows.
inline std::string UsableKeys(const tWndKeyboard& keyboard) {
  std::string keys;
  for (const tKeyRecord& key : keyboard.Keys())
    if (key.Button >= 0 && keyboard.ControlAt(key.Button)->Enabled)
      keys.push_back(keyboard.KeyCharacter(key));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// ENTER on the keyboard's key or button.
inline void PressOn(tWndKeyboard& keyboard, int32_t index) {
  keyboard.FocusControl(int16_t(index));
  keyboard.HandleCommand(kCommandEnterPress, 0, 0);
  keyboard.HandleCommand(kCommandEnterPress + 1, 0, 0);
}

inline void Type(tWndKeyboard& keyboard, const std::string& text) {
  for (char c : text)
    for (const tKeyRecord& key : keyboard.Keys())
      if (key.Button >= 0 && keyboard.KeyCharacter(key) == c) PressOn(keyboard, key.Button);
}

class WaypointPagesTest : public RunningStoreTest {
public:
  void SetUp() override {
    RunningStoreTest::SetUp();
    Restart();
    data_search_rig::StartDataSearchTask();
    replies = tMailboxRef::New();
    ASSERT_TRUE(replies);
    EventGenerator().ReplyCache.SetReplyAddress(replies->Address());
    SetMillisecondSourceForTest(&TestClock);
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*Canvas));
    Graphics->SelectImageSet(0);
    Parent = tRef<tWindow>::New(PageWindowRecord(parentId_, WindowLock, Graphics));
    SetVessel(0.0, 0.0, true);
    tWndGPSWaypoints::RememberedWaypoint = -1;
  }
  void TearDown() override {
    // A window keeps its parent, and a page the last window it opened:
    // the pairs are let go here.
    for (tRef<tWindow>& window : Opened) Release(window);
    Opened.clear();
    tMenuServer::ResetForTest();  // it keeps the owner of the last menu
    Inbox.Clear();
    Parent = nullptr;
    SetMillisecondSourceForTest(nullptr);
    RunningStoreTest::TearDown();
  }

  template <class T>
  tRef<T> Keep(tRef<T> window) {
    Opened.push_back(tRef<tWindow>(window));
    return window;
  }
  static void Release(tRef<tWindow> window) {
    if (!window) return;
    tRef<tWindow> child;
    if (auto* list = dynamic_cast<tWndGPSWaypoints*>(window.Get())) {
      child = std::move(list->LastChild);
      list->FindKeyboard = nullptr;
    }
    if (auto* editor = dynamic_cast<tWndGPSEditWaypoint*>(window.Get())) child = std::move(editor->LastChild);
    if (auto* data = dynamic_cast<tWndGPSWaypointData*>(window.Get())) child = std::move(data->LastChild);
    if (auto* chooser = dynamic_cast<tWndGPSCreateWaypoint*>(window.Get()))
      child = std::move(chooser->LastChild);
    window->Deactivate();
    Release(child);
  }

  static void SetVessel(double latitudeDegrees, double longitudeDegrees, bool valid) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Current.Fix.Latitude = latitudeDegrees * kRadiansPerDegree;
    generator.Navigation.Current.Fix.Longitude = longitudeDegrees * kRadiansPerDegree;
    generator.Navigation.Current.Fix.PositionValid = valid ? 1 : 0;
  }
  static tMercatorPoint At(double longitudeDegrees) {
    return LatLonToMercator(tLatLon{0.0, longitudeDegrees * kRadiansPerDegree});
  }
  static int16_t Store(const tPlace& place) {
    tWaypointRecord record;
    record.Name = tString(place.Name);
    record.Position = At(place.Longitude);
    record.Symbol = place.Symbol;
    record.Kind = place.Kind;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  static std::vector<int16_t> StoreAll(const std::vector<tPlace>& places) {
    std::vector<int16_t> slots;
    for (const tPlace& p : places) slots.push_back(Store(p));
    return slots;
  }
  static int32_t WaypointCount() {
    int16_t count = 0;
    tInterfaceDataStorage().GetWaypointCount(count);
    return count;
  }

  // Opens a list page as the group manager would and lets its first sort
  // arrive.
  tRef<tWndGPSWaypoints> OpenList(int32_t use = kWaypointListUse, bool distances = true) {
    tRef<tWndGPSWaypoints> page =
        use == kWaypointListUse
            ? tRef<tWndGPSWaypoints>::New(Parent.Get(), kWaypointListId, tString("Waypoints"), distances, use)
            : tRef<tWndGPSWaypoints>::New(Parent.Get(), tWaypointPickRequest{}, tString("Pick"), false, use);
    if (!page) return page;
    Keep(page);
    page->HandleCommand(kCommandOpen, 0, 0);
    page->Draw();
    Settle(*page);
    return page;
  }
  // The newest sort's answer, handed to the page as event 81; the cache
  // drops the answers to older requests, as the page's event never comes
  // for them.
  void Settle(tWndGPSWaypoints& page) {
    if (!page.SortOutstanding) return;
    AwaitSortAnswer();
    tWindow::NotifyEvent(&page, 81);
  }
  // The newest sort's answer, in the reply cache; no page hears of it.
  void AwaitSortAnswer() {
    for (;;) {
      ASSERT_EQ(replies->Wait(), 0);
      tMessageRef reply;
      replies->Receive(&reply);
      ASSERT_TRUE(reply);
      tEventGenerator& generator = EventGenerator();
      generator.ReplyCache.OnReply(reply->number, reply);
      tLockScope lock(generator.Lock);
      if (!generator.ReplyCache.Sort.Pending) return;
    }
  }
  static std::vector<std::string> Names(const tWndGPSWaypoints& page) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < page.RowCount(); ++i) names.push_back(Text(page.Row(i).Name));
    return names;
  }
  static void Press(tWindow& window, int32_t command) {
    window.HandleCommand(command, 0, 0);
    window.HandleCommand(command + 1, 0, 0);
  }
  int32_t Posted(int16_t number) { return Inbox.Count(number); }

  tTestCanvas Canvas{800, 480};
  tRef<tPackageGraphics> Graphics;
  tCriticalSection WindowLock{4702, "ComponentServer"};
  tGroupManagerInbox Inbox;
  tRef<tWindow> Parent;
  tMailboxRef replies;
  std::vector<tRef<tWindow>> Opened;

private:
  tInt32Pair parentId_{0, 1};
};

}  // namespace waypointpagestest
