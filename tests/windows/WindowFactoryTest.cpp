// The window factory: creation from the catalogue, registration under a key,
// commands through CallWindowMethod, the shared drawing interfaces and the
// start-up sequence.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "device/ModelTable.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"
#include "platform/Thread.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {

// The data source the last window a test class built was given.
int16_t LastDataType = 0;
// While set, the tFactoryWindow constructor clears Constructed as its last word on the matter, so
// the factory receives a window that looks half built. SetUp puts it back to false, because a
// global outlives the test that set it.
bool LeaveUnconstructed = false;

// Raised by the tFactoryWindow constructor and lowered by its destructor. An empty key only shows
// that the window was not handed out; a count of 0 shows that it was destroyed as well.
int32_t WindowsAlive = 0;

// The probe window the factory is given to build. It sets Focusable and SecondFlag to 1, so the
// bytes the factory reports can be told apart from the 9 that Create() puts there beforehand.
class tFactoryWindow : public tProbeWindow {
public:
  explicit tFactoryWindow(const tWindowCreationRecord& record) : tProbeWindow(record) {
    Focusable = 1;
    SecondFlag = 1;
    if (LeaveUnconstructed) Constructed = 0;
    ++WindowsAlive;
  }
  ~tFactoryWindow() override { --WindowsAlive; }
};

// The creation function most tests register. It notes the data type of the source before building,
// which lets a test see that the factory passed the caller's tDeviceDataIdent through; the window
// itself is built from the record alone.
tRef<tWindow> MakeFactoryWindow(const tWindowCreationRecord& record, const tDeviceDataIdent& source) {
  LastDataType = int16_t(source.Data.DataType);
  return tRef<tWindow>(tRef<tFactoryWindow>::New(record));
}

// Chunks holding the arena full; freed again by the test.
std::vector<void*> Filler;

// Builds the window first and exhausts the arena afterwards. The creation function therefore
// succeeds, and the shortage only strikes the factory in what it does next, attaching the window
// to the key.
tRef<tWindow> MakeWindowThenFillArena(const tWindowCreationRecord& record, const tDeviceDataIdent& source) {
  tRef<tWindow> window = MakeFactoryWindow(record, source);
  // Blocks this thread freed wait in its cache, out of the filler's reach.
  FlushArenaThreadCache();
  // Held over the whole fill, as the test holds it again when it gives the chunks back with
  // LockedFree.
  tKernelLockScope lock;
  // Starts at 16 MiB and keeps asking for the same size until it is refused; only then is the size
  // halved. The loop ends when 16 bytes are refused too, since 8 is below the limit, so the gaps
  // between large chunks get filled as well.
  for (size_t size = size_t(1) << 24; size >= 16;) {
    if (void* chunk = LockedMalloc(size))
      Filler.push_back(chunk);
    else
      size /= 2;
  }
  return window;
}

// Tests run against the one global factory, so SetUp empties both the class registry and the
// factory's state. A test has to register the classes it needs before it calls Create(). The inbox
// member collects what is posted to the group manager.
class WindowFactoryTest : public StoreTest {
protected:
  // The base set-up runs first. The canvas made at the end is the 800 by 480 screen that Create()
  // uses unless told otherwise; ASSERT stops the test here if there is none.
  void SetUp() override {
    StoreTest::SetUp();
    ClearWindowClassesForTest();
    Factory().ResetForTest();
    LeaveUnconstructed = false;
    int32_t mode = kCanvasOwnPixels;
    ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen_), 0);
  }
  static tWindowFactory& Factory() { return tWindowFactory::Global(); }

  // Calls the factory with fixed values the tests check later: position {30, 40}, language 3, data
  // type 11. The three reported bytes start at 9, so a 0 or 1 found in them afterwards was written
  // by the factory. They are overwritten by the next Create(), so they describe the last window
  // only.
  int32_t Create(int32_t group, int32_t id, tWindowKey& key, tShortPair size = {200, 100},
                 const tResourceID* canvas = nullptr,
                 const tRef<tAdditionalWindowCreationParameters>& parameters = nullptr) {
    const tInt32Pair pair{group, id};
    focusable_ = second_ = covers_ = 9;
    return Factory().CreateWindow(canvas ? *canvas : screen_, &pair, {30, 40}, size, 3,
                                  tDeviceDataIdent(11, 0, true), key, focusable_, second_, covers_,
                                  parameters);
  }
  // Gives null both for an empty key and for an object that is not a tWindow, so tests assert on
  // the result before they use it.
  static tWindow* WindowOf(const tWindowKey& key) { return dynamic_cast<tWindow*>(key.Window.Object()); }

  tResourceID screen_;
  uint8_t focusable_ = 0, second_ = 0, covers_ = 0;
  tGroupManagerInbox inbox_;
};

TEST_F(WindowFactoryTest, AListedRegisteredIdIsBuiltAndRegistered) {
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeFactoryWindow));
  tWindowKey first, second;
  ASSERT_EQ(Create(0, 1, first, {800, 480}), kCreateOk);
  ASSERT_EQ(Create(0, 1, second), kCreateOk);
  tWindow* window = WindowOf(first);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ResourceId.First, 0);
  EXPECT_EQ(window->ResourceId.Second, 1);
  EXPECT_EQ(window->X, 30);
  // The right edge is inclusive: 30 + 800 - 1 = 829.
  EXPECT_EQ(window->Right, 829);
  EXPECT_EQ(window->Language, 3);
  EXPECT_EQ(LastDataType, 11);
  EXPECT_EQ(window->WindowLock, &Factory().WindowLock);
  EXPECT_EQ(window->Factory, &Factory());
  // The window reports its bytes; the first covers the screen.
  EXPECT_EQ(focusable_, 1);
  EXPECT_EQ(second_, 1);
  // This byte comes from the second Create(), whose window is 200 by 100. The check below asks the
  // first window, which has the canvas's full 800 by 480 and counts as covering although it starts
  // at {30, 40}.
  EXPECT_EQ(covers_, 0);
  EXPECT_EQ(window->CoversScreen, 1);
  // Keys and windows carry the factory's address and running numbers.
  EXPECT_EQ(first.Factory, (tMailAddress{0, 0}));
  // Numbering starts at 0 because SetUp reset the factory. The window carries the same number as
  // its key.
  EXPECT_EQ(first.Sequence, 0);
  EXPECT_EQ(second.Sequence, 1);
  EXPECT_EQ(WindowOf(second)->SequenceNumber, 1);
}

TEST_F(WindowFactoryTest, UnlistedIdsAnswerFourAndAnyIdOfTheOpenGroupsIsListed) {
  for (const char* name :
       {"tWndAlarm", "tWndMenuItem", "tWndGPSSimulatorKeys", "tWndSonarTest", "tWndSonarInstallation"})
    ASSERT_TRUE(RegisterWindowClass(name, &MakeFactoryWindow));
  // Registration is refused for a name the catalogue does not know, even though the creation
  // function is good.
  EXPECT_FALSE(RegisterWindowClass("tWndNothing", &MakeFactoryWindow));
  // Groups 2 and 4 take ids as arbitrary as 12345 and 2018. Groups 1 and 3 go by their lists: 1005
  // and 1009 are built but 1006 between them is not, and {3, 0} is built but {3, 1} is not.
  const struct {
    int32_t Group, Id, Result;
  } cases[] = {{3, 0, kCreateOk},    {3, 1, kCreateFailed}, {2, 12345, kCreateOk},
               {4, 2018, kCreateOk}, {1, 1005, kCreateOk},  {1, 1006, kCreateFailed},
               {1, 1009, kCreateOk}, {5, 0, kCreateFailed}, {0, 2, kCreateFailed}};
  for (const auto& c : cases) {
    // A fresh key for each case, so that IsSet() cannot report a window left over from the case
    // before.
    tWindowKey key;
    EXPECT_EQ(Create(c.Group, c.Id, key), c.Result) << c.Group << ", " << c.Id;
    EXPECT_EQ(key.Window.IsSet(), c.Result == kCreateOk) << c.Group << ", " << c.Id;
  }
}

TEST_F(WindowFactoryTest, AListedClassNotBuiltYetAnswersFourAndTracesItsName) {
  tWindowKey key;
  // The catalogue lists this id, but SetUp emptied the registry and nothing has been registered
  // since, so there is no function to build the class with.
  EXPECT_EQ(Create(0, 3005, key), kCreateFailed);
  bool traced = false;
  // Searches the whole trace ring for the class name; one matching line anywhere is enough.
  for (const auto& line : TraceRing.lines) traced |= std::strstr(line, "tWndGPSSteerScreen") != nullptr;
  EXPECT_TRUE(traced);
  // A class whose constructor did not finish is refused too.
  ASSERT_TRUE(RegisterWindowClass("tWndGPSSteerScreen", &MakeFactoryWindow));
  // Now the class can be built, so the same result code must come from the cleared Constructed
  // byte, and the key must stay empty.
  LeaveUnconstructed = true;
  EXPECT_EQ(Create(0, 3005, key), kCreateFailed);
  EXPECT_FALSE(key.Window.IsSet());
}

TEST_F(WindowFactoryTest, AKeyThatCannotBeAttachedAnswersFiveAndFreesTheWindow) {
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeWindowThenFillArena));
  tWindowKey key;
  // The result is only stored here. The checks wait until the chunks are freed, so they do not run
  // with a full arena.
  const int32_t result = Create(0, 1, key);
  {
    tKernelLockScope lock;
    for (void* chunk : Filler) LockedFree(chunk);
    Filler.clear();
  }
  EXPECT_EQ(result, kCreateNotAttached);
  EXPECT_FALSE(key.Window.IsSet());
  // The factory held the last reference, and dropping it destroyed the window.
  EXPECT_EQ(WindowsAlive, 0);
}

TEST_F(WindowFactoryTest, TheFlutterParameterReachesTheNewWindow) {
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeFactoryWindow));
  tWindowKey key;
  const tRef<tAdditionalWindowCreationParameters> parameters(
      tRef<tFlutterSpecifiedAdditionalWindowParameters>::New(uint8_t(1)));
  ASSERT_EQ(Create(0, 1, key, {200, 100}, nullptr, parameters), kCreateOk);
  EXPECT_EQ(WindowOf(key)->FlutterGiven, 1);
}

TEST_F(WindowFactoryTest, EachCanvasKeepsItsOwnDrawingInterface) {
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeFactoryWindow));
  tResourceID other;
  int32_t mode = kCanvasOwnPixels;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({100, 50}, 0, mode, 0, other), 0);
  // The screen is used before and after the other canvas, so an interface that was simply
  // retargeted for the newest window would show in the checks below.
  tWindowKey onScreen, onOther, again;
  ASSERT_EQ(Create(0, 1, onScreen), kCreateOk);
  ASSERT_EQ(Create(0, 1, onOther, {100, 50}, &other), kCreateOk);
  ASSERT_EQ(Create(0, 1, again), kCreateOk);
  // The first canvas's windows still draw into the first canvas.
  tResourceID target;
  WindowOf(onScreen)->Graphics->GetTarget(target);
  EXPECT_FALSE(target.DiffersFrom(screen_));
  WindowOf(onOther)->Graphics->GetTarget(target);
  EXPECT_FALSE(target.DiffersFrom(other));
  // Compares addresses: two windows on one canvas share a single interface object, they do not get
  // equal copies.
  EXPECT_EQ(WindowOf(again)->Graphics.Get(), WindowOf(onScreen)->Graphics.Get());
  EXPECT_EQ(WindowOf(onOther)->CanvasWidth, 100);
  // Covering is measured against the window's own canvas: 100 by 50 fills this one, though not the
  // screen.
  EXPECT_EQ(WindowOf(onOther)->CoversScreen, 1);
}

TEST_F(WindowFactoryTest, CallWindowMethodRunsTheCommandOnTheWindowOfTheId) {
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeFactoryWindow));
  tWindowKey key;
  ASSERT_EQ(Create(0, 1, key), kCreateOk);
  Factory().CallWindowMethod(key.Window, 1, 0, 0);
  // The cast holds because the only class registered here builds tFactoryWindow objects.
  auto* window = static_cast<tFactoryWindow*>(WindowOf(key));
  EXPECT_EQ(window->Calls, std::vector<std::string>{"Up+"});
  // An id naming no window does nothing.
  Factory().CallWindowMethod(tResourceID(), 1, 0, 0);
  // This id does name an object, but a canvas and no window, so the command must be dropped just
  // like the one for the empty id.
  Factory().CallWindowMethod(screen_, 1, 0, 0);
  EXPECT_EQ(window->Calls.size(), 1u);
}

TEST_F(WindowFactoryTest, EventsReachActiveWindowsUnderTheListLockThenTheWindowLock) {
  // The window-list lock comes first everywhere, so that a window may build
  // windows through the factory from its event handler.
  struct tListener : tFactoryWindow {
    using tFactoryWindow::tFactoryWindow;
    // Compares the locks' owners with the current thread, so a lock held by some other thread
    // would not count. It then builds a menu item window through the same factory, while both
    // locks are held, and keeps the result for the test to check.
    void OnEvent(int32_t event) override {
      Events.push_back(event);
      ListLockHeld = Factory->WindowListLock.Owner() == CurrentThreadId();
      WindowLockHeld = WindowLock->Owner() == CurrentThreadId();
      tWindowKey key;
      const tInt32Pair menu{4, 2};
      uint8_t a = 0, b = 0, c = 0;
      BuiltInHandler = Factory->CreateWindow(ScreenOf(*this), &menu, {0, 0}, {10, 10}, 0,
                                             tDeviceDataIdent(kNoDataType, 0, true), key, a, b, c, nullptr);
    }
    static tResourceID ScreenOf(tWindow& window) {
      tResourceID id;
      window.Graphics->GetTarget(id);
      return id;
    }
    std::vector<int32_t> Events;
    bool ListLockHeld = false, WindowLockHeld = false;
    int32_t BuiltInHandler = -1;
  };
  // The lambda captures nothing, so it converts to the plain function pointer that registration
  // takes.
  ASSERT_TRUE(
      RegisterWindowClass("tWndTestPage", [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
        return tRef<tWindow>(tRef<tListener>::New(record));
      }));
  ASSERT_TRUE(RegisterWindowClass("tWndMenuItem", &MakeFactoryWindow));
  // The window is given only a pointer to this array; being static, the array outlives the window.
  static constexpr int32_t kInterests[] = {5};
  tWindowKey key;
  ASSERT_EQ(Create(0, 1, key), kCreateOk);
  auto* window = static_cast<tListener*>(WindowOf(key));
  window->InterestCount = 1;
  window->InterestList = kInterests;
  tWindow::NotifyEvent(window, 5);  // not open yet: not active
  EXPECT_TRUE(window->Events.empty());
  // Command 0 opens the window and makes it active; the same event that was ignored above is now
  // delivered.
  Factory().CallWindowMethod(key.Window, 0, 0, 0);
  tWindow::NotifyEvent(window, 5);
  EXPECT_EQ(window->Events, std::vector<int32_t>{5});
  EXPECT_TRUE(window->ListLockHeld);
  EXPECT_TRUE(window->WindowLockHeld);
  EXPECT_EQ(window->BuiltInHandler, kCreateOk);
}

TEST_F(WindowFactoryTest, TheStartUpSequenceRunsOnceAllThreePackagesAreThere) {
  ResetProductForTest("Quillonex7");
  Factory().OnPackageEvent(9, {});
  Factory().OnPackageEvent(6, {});
  // Two of the notices are not enough. The next count is taken after both 7 and 10 have arrived.
  EXPECT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 0);
  Factory().OnPackageEvent(7, {});
  Factory().OnPackageEvent(10, {});
  EXPECT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 1);
  // The window images are in; the settings record was written back.
  tShortPair size;
  EXPECT_EQ(tInterfaceGraphics().GetImageSize(0, 75, size), 0);
  tPackedOptions stored;
  int32_t id = kWindowFactorySettingsId;
  EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  int16_t menus = 0;
  int32_t mode = 0;
  tInterfaceDataStorage().GetModeEntryCount(mode, menus);
  EXPECT_EQ(menus, 24);
  // A second notice from the group manager runs the sequence again.
  Factory().OnPackageEvent(10, {});
  EXPECT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 2);
  // Another instance than the main one ignores the notices.
  Factory().MainInstance = 0;
  Factory().OnPackageEvent(10, {});
  EXPECT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 2);
}

TEST_F(WindowFactoryTest, AChildWindowRegistersItselfWithTheGroupManager) {
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeFactoryWindow));
  tWindowKey key;
  ASSERT_EQ(Create(0, 1, key), kCreateOk);
  tWindow* parent = WindowOf(key);
  tRef<tWindow> child = NewChildWindow<tWindow>(parent, tInt32Pair{1, 13}, 0, 0, 800, 480, false, true);
  ASSERT_TRUE(child);
  // The child draws its number from the same run as created windows: the parent had 0, so it gets
  // 1.
  EXPECT_EQ(child->SequenceNumber, 1);
  ASSERT_EQ(inbox_.Count(kMsgGMAddWindow), 1);
  const auto* add = MessageAs<tMsgGMAddWindow>(inbox_.Messages()[0]);
  EXPECT_EQ(add->Group, 1);
  EXPECT_EQ(add->WindowId, 13);
  EXPECT_EQ(add->FullScreen, 1);
  EXPECT_EQ(add->Key.Window.Object(), child.Get());
  // Without the register flag nothing is posted.
  tRef<tWindow> quiet = NewChildWindow<tWindow>(parent, tInt32Pair{1, 14}, 0, 0, 10, 10, false, false);
  EXPECT_EQ(inbox_.Count(kMsgGMAddWindow), 1);
  // An unregistered child takes no number from the run and keeps 0.
  EXPECT_EQ(quiet->SequenceNumber, 0);
}

}  // namespace
