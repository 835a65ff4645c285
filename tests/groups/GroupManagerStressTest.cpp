// The group manager's state from three threads at once: its task opens
// pages and overlays while the shell asks for redraws and a window adds
// built windows. Run under ThreadSanitizer too; without it the test checks
// that the state comes out whole.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GroupTestSupport.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "windows/WindowTestSupport.h"

namespace {

constexpr tInt32Pair kDialog{1, 13};

class GroupManagerStressTest : public GroupManagerTest {};

TEST_F(GroupManagerStressTest, RedrawsAndBuiltWindowsWhilePagesOpen) {
  ThreadsStarted = 1;
  StoreSettledOptions();
  StoreLayout(2, 0, {{tInt32Pair{0, 3002}, 0, 0, 400, 480}, {tInt32Pair{0, 1000}, 400, 0, 400, 480}});
  StoreLayout(3, 0, {{tInt32Pair{0, 1001}}});
  SetCurrentGroup(2, 0);
  OpenFirstPage();

  static tCriticalSection windowLock;
  std::atomic<bool> done{false};
  std::atomic<int32_t> taken{0};
  std::thread shell([&] {
    for (int32_t i = 0; i < 3000 && !done; ++i) {
      tGroupManager::RequestRedraw(2);
      tGroupManager::RequestRedraw(0);
      // Under the kernel lock the request travels as a message.
      tKernelLockScope lock;
      tGroupManager::RequestRedraw(1);
    }
  });
  std::thread window([&] {
    const tInt32Pair pair = kDialog;
    for (int32_t i = 0; i < 200; ++i) {
      tRef<tWindow> built(tRef<tProbeWindow>::New(tProbeWindow::Record(pair, &windowLock, 100, 80)));
      if (tInterfaceGroupManager().AddWindowDirect(built, i % 3 == 0) == kWindowTaken) ++taken;
      (void)Manager().CountActiveWindows();
      (void)Manager().GetFocusedWindowIndex();
    }
  });
  for (int32_t i = 0; i < 100; ++i) {
    Manager().OpenGroupFromLayout(i % 2 ? 3 : 2, 0, 0);
    Manager().OpenOverlayDefault({2, i}, nullptr);
    Manager().OnCloseWindow(kDialog);
    if (i % 10 == 0) Manager().OnCloseAllWindows();
    ServeOwnMessages();
  }
  window.join();
  done = true;
  shell.join();
  ServeOwnMessages();

  EXPECT_GT(taken.load(), 0);
  EXPECT_LE(Manager().OverlayCount(), 15);
  for (int32_t i = 0; i < Manager().OverlayCount(); ++i)
    EXPECT_TRUE(Manager().OverlaySlot(i).WindowExists()) << i;
  // The alarm stays on top of whatever was added below it.
  const int16_t top = int16_t(Manager().OverlayCount() - 1);
  bool alarmSeen = false;
  for (int16_t i = 0; i <= top; ++i) {
    const bool alarm = Manager().OverlaySlot(i).Group == 2;
    EXPECT_FALSE(alarmSeen && !alarm) << "a window above the alarm at " << i;
    alarmSeen = alarmSeen || alarm;
  }
  EXPECT_EQ(Manager().GroupWindowCount(), Manager().CurrentMode() == 2 ? 2 : 1);
}

}  // namespace
