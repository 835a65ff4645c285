// The registry of the lower floors' upward hooks: every registered hook is
// listed with its state as it is now, and the trace names the empty ones.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "kernel/StartupFlags.h"
#include "kernel/UpwardHooks.h"
#include "platform/DebugOutput.h"

namespace {

std::atomic<void (*)()> FirstHook{nullptr};
std::atomic<void (*)()> SecondHook{nullptr};
const tUpwardHook FirstEntry("SetFirstTestHook", [] { return FirstHook.load() != nullptr; });
const tUpwardHook SecondEntry("SetSecondTestHook", [] { return SecondHook.load() != nullptr; });
std::atomic<void (*)()> LateHook{nullptr};
const tUpwardHook LateEntry(
    "SetLateTestHook", [] { return LateHook.load() != nullptr; }, "LateTestTask");

void Nothing() {}

std::string HookTraceText;
void CaptureHookTrace(const char* text) { HookTraceText += text; }

bool Listed(const char* name, bool installed) {
  for (const tUpwardHookState& state : UpwardHookStates())
    if (std::string(state.Name) == name) return state.Installed == installed;
  return false;
}

bool Missing(const char* name) {
  for (const char* missing : UninstalledUpwardHooks())
    if (std::string(missing) == name) return true;
  return false;
}

// The hooks, the trace captured and the debug output are the process's:
// each case starts with them empty and leaves them so.
class UpwardHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    ThreadsStarted = 1;
    Reset();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetDebugOutputSink(nullptr);
    FirstHook = SecondHook = LateHook = nullptr;
    HookTraceText.clear();
  }
};

TEST_F(UpwardHooksTest, EachHookIsListedAsItStandsNowAndTheEmptyOnesAreTraced) {
  FirstHook = &Nothing;
  SecondHook = nullptr;
  EXPECT_TRUE(Listed("SetFirstTestHook", true));
  EXPECT_TRUE(Listed("SetSecondTestHook", false));
  EXPECT_FALSE(Missing("SetFirstTestHook"));
  EXPECT_TRUE(Missing("SetSecondTestHook"));

  SetDebugOutputSink(CaptureHookTrace);
  const int32_t missing = TraceUninstalledUpwardHooks();
  SetDebugOutputSink(nullptr);
  EXPECT_EQ(int32_t(UninstalledUpwardHooks().size()), missing);
  EXPECT_NE(HookTraceText.find("Upward hook SetSecondTestHook is not installed"), std::string::npos)
      << HookTraceText;
  EXPECT_EQ(HookTraceText.find("SetFirstTestHook"), std::string::npos) << HookTraceText;
  EXPECT_NE(HookTraceText.find(", " + std::to_string(missing) + " missing"), std::string::npos)
      << HookTraceText;

  // Installed later, the hook leaves the list of the missing.
  SecondHook = &Nothing;
  EXPECT_FALSE(Missing("SetSecondTestHook"));
  EXPECT_TRUE(Listed("SetSecondTestHook", true));
}

// A task that installs its hooks once it runs, later than the start-up:
// its hooks are not called missing before it says it has installed them,
// and the trace comes once, when the last installer has said so.
TEST_F(UpwardHooksTest, AHookATaskInstallsLaterIsLookedAtOnceTheTaskSaysSo) {
  // LateHook is empty: the task has not run yet.
  SetDebugOutputSink(CaptureHookTrace);
  EXPECT_FALSE(UpwardHooksInstalledBy(nullptr));  // the start-up
  for (const tUpwardHookState& state : UpwardHookStates()) {
    if (state.Installer && std::string(state.Installer) != "LateTestTask") {
      EXPECT_FALSE(UpwardHooksInstalledBy(state.Installer)) << state.Installer;
    }
  }
  EXPECT_EQ(HookTraceText, "");
  EXPECT_FALSE(Missing("SetLateTestHook"));
  for (const tUpwardHookState& state : UpwardHookStates()) {
    if (std::string(state.Name) == "SetLateTestHook") {
      EXPECT_FALSE(state.Due);
    }
  }

  LateHook = &Nothing;  // the task runs and installs it
  EXPECT_TRUE(UpwardHooksInstalledBy("LateTestTask"));
  EXPECT_FALSE(UpwardHooksInstalledBy("LateTestTask"));  // once per run
  SetDebugOutputSink(nullptr);
  EXPECT_TRUE(Listed("SetLateTestHook", true));
  EXPECT_EQ(HookTraceText.find("SetLateTestHook"), std::string::npos) << HookTraceText;
  const size_t summary = HookTraceText.find("Upward hooks: ");
  ASSERT_NE(summary, std::string::npos) << HookTraceText;
  EXPECT_EQ(HookTraceText.find("Upward hooks: ", summary + 1), std::string::npos) << HookTraceText;
}

}  // namespace
