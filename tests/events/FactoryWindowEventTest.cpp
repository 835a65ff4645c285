// Events delivered to a window the factory made, while other tasks call the
// same window through the factory: both ways into a window take the
// window-list lock before the window lock, so neither task can stop the
// other for good.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EventGeneratorFixture.h"
#include "groups/GroupManager.h"
#include "kernel/LockOrder.h"
#include "platform/Thread.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {

constexpr int32_t kListenedEvent = 5;
constexpr int32_t kListenedInterest[] = {kListenedEvent};

std::vector<std::string> Reports;
void KeepReport(const tLockOrderReport& report) { Reports.push_back(report.Text); }

// Logs each event with which of the factory's locks its thread held.
class tFactoryListener : public tWindow {
public:
  explicit tFactoryListener(const tWindowCreationRecord& record) : tWindow(record) {
    InterestList = kListenedInterest;
    InterestCount = 1;
  }
  void OnEvent(int32_t event) override {
    tWindowFactory& factory = tWindowFactory::Global();
    Events.push_back(event);
    ListLockHeld = factory.WindowListLock.Owner() == CurrentThreadId();
    WindowLockHeld = factory.WindowLock.Owner() == CurrentThreadId();
  }
  std::vector<int32_t> Events;
  bool ListLockHeld = false, WindowLockHeld = false;
};

class FactoryWindowEventTest : public EventGeneratorTest {
protected:
  void SetUp() override {
    EventGeneratorTest::SetUp();
    Reports.clear();
    previousHook_ = SetLockOrderReportHook(&KeepReport);
    ClearWindowClassesForTest();
    tWindowFactory::Global().ResetForTest();
    ASSERT_TRUE(
        RegisterWindowClass("tWndTestPage", [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
          return tRef<tWindow>(tRef<tFactoryListener>::New(record));
        }));
    int32_t mode = kCanvasOwnPixels;
    ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen_), 0);
  }
  void TearDown() override {
    SetLockOrderReportHook(previousHook_);
    EventGeneratorTest::TearDown();
  }

  tResourceID screen_;

private:
  tLockOrderReportHook previousHook_ = nullptr;
};

TEST_F(FactoryWindowEventTest, AnEventAndAFactoryCallReachOneWindowInOneLockOrder) {
  const tInt32Pair id{0, 1};
  tWindowKey key;
  uint8_t focusable = 0, second = 0, covers = 0;
  ASSERT_EQ(
      tWindowFactory::Global().CreateWindow(screen_, &id, {0, 0}, {200, 100}, 0, tDeviceDataIdent(0, 0, true),
                                            key, focusable, second, covers, nullptr),
      kCreateOk);
  auto* window = dynamic_cast<tFactoryListener*>(key.Window.Object());
  ASSERT_NE(window, nullptr);

  // The group manager's side: the open command through the factory.
  std::thread groupManager([&] {
    SetCurrentThreadName("GroupManager");
    tWindowFactory::Global().CallWindowMethod(key.Window, kCommandOpen, 0, 0);
  });
  groupManager.join();
  // The event generator's side, on a task of its own.
  std::thread generator([] {
    SetCurrentThreadName("EventGenerator");
    tEventGenerator::NotifyEvent(kListenedEvent);
  });
  generator.join();

  EXPECT_EQ(window->Events, std::vector<int32_t>{kListenedEvent});
  EXPECT_TRUE(window->ListLockHeld);
  EXPECT_TRUE(window->WindowLockHeld);
  EXPECT_EQ(Redraws(), std::vector<int32_t>{0});
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

// A window the group manager closes leaves the listener table at once,
// though its opener (a parent's last child, a child holding its parent)
// still holds the object: a hundred windows in turn never fill the table.
// One opened twice takes one slot, and its deactivation empties it.
TEST_F(FactoryWindowEventTest, AWindowTheGroupManagerClosesStopsListeningThoughItIsStillHeld) {
  tGroupManager& manager = tGroupManager::Global();
  manager.ResetForTest();
  tWindowCreationRecord record;
  const tInt32Pair id{kGroupDialogs, 4242};
  record.ResourceId = &id;
  std::vector<tRef<tFactoryListener>> held;
  for (int i = 0; i < 100; ++i) {
    tRef<tFactoryListener> window = tRef<tFactoryListener>::New(record);
    held.push_back(window);
    ASSERT_EQ(manager.AddBuiltWindow(tRef<tWindow>(window), false), kWindowTaken);
    ASSERT_EQ(Generator().ListenerCount(), 1) << i;
    manager.OnCloseWindow(id);
    ASSERT_EQ(Generator().ListenerCount(), 0) << i;
  }
  EXPECT_EQ(manager.OverlayCount(), 0);
  tEventGenerator::NotifyEvent(kListenedEvent);
  for (const tRef<tFactoryListener>& window : held) EXPECT_TRUE(window->Events.empty());

  tRef<tFactoryListener> twice = tRef<tFactoryListener>::New(record);
  twice->Open();
  twice->Open();
  EXPECT_EQ(Generator().ListenerCount(), 1);
  twice->Deactivate();
  EXPECT_EQ(Generator().ListenerCount(), 0);
  manager.ResetForTest();
}

}  // namespace
