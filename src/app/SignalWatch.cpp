#include "app/SignalWatch.h"

#include <pthread.h>
#include <csignal>

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "shell/SkinWindow.h"

namespace {
sigset_t WatchedSignals;
tThread WatchThread;
tThread ShutdownThread;

// A shutdown that has not set ShuttingDown by then is forced.
constexpr uint32_t kShutdownGraceMs = 10000;

void WatchSignals(void*) {
  int signal = 0;
  if (sigwait(&WatchedSignals, &signal) != 0) return;
  DebugPrint("Signal %d: shutting down", signal);
  // The shutdown runs on a thread of its own, so that a save that hangs is
  // still forced when the grace period ends.
  const uint32_t start = MonotonicMilliseconds();
  if (ShutdownThread.Start(
          "Shutdown", tThreadPriority::Normal, [](void*) { RequestShutdown(); }, nullptr))
    ShutdownThread.Detach();
  else
    RequestShutdown();
  while (!IsShuttingDown()) {
    // A second signal, or a unit that does not power down, ends it at once.
    timespec wait{0, 100 * 1000 * 1000};
    if (sigtimedwait(&WatchedSignals, nullptr, &wait) > 0 ||
        MonotonicMilliseconds() - start > kShutdownGraceMs) {
      SetShuttingDown();
    }
  }
}
}  // namespace

bool StartSignalWatch() {
  sigemptyset(&WatchedSignals);
  sigaddset(&WatchedSignals, SIGINT);
  sigaddset(&WatchedSignals, SIGTERM);
  // A shell starts background programs with SIGINT ignored, and an ignored
  // signal never reaches sigwait.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (pthread_sigmask(SIG_BLOCK, &WatchedSignals, nullptr) != 0) return false;
  if (!WatchThread.Start("Signals", tThreadPriority::Normal, &WatchSignals, nullptr)) return false;
  WatchThread.Detach();
  return true;
}
