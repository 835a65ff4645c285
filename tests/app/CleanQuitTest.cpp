// The running emulator under Xvfb quit with Ctrl+Q, start after start: each
// time the group manager saves and stops the unit on its own (the shell's
// fallback never has to), every task has stopped before the process ends
// (the shell gives them ten seconds and logs which did not), and the process
// ends by itself with 0.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../chartpages/EmulatorSession.h"

namespace clean_quit_test {

constexpr int kQuits = 20;
// A deadline, not a measure: the save and the tasks' end take well under a
// second, but a sanitizer build on a loaded machine is slow to get there.
constexpr uint32_t kEndDeadlineMs = 60000;
// The task table's rows and the initialization task, at the least.
constexpr int kLeastTasks = 20;

TEST(CleanQuitTest, EveryQuitWithCtrlQStopsEveryTaskAndEndsTheProcess) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::regex stopped(R"(Shutdown: all (\d+) tasks stopped \((\d+) ms\))");
  for (int quit = 1; quit <= kQuits; ++quit) {
    SCOPED_TRACE("quit " + std::to_string(quit));
    tEmulatorSession emulator("Velto-7m");
    // Off the shared bus: other units on it are no part of a quit.
    ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
    emulator.Keys({"ctrl+q"}, 0);
    const bool ended = emulator.EndedByItself(kEndDeadlineMs);
    const std::string output = emulator.Output();
    ASSERT_TRUE(ended) << "did not end by itself with 0:\n" << output;
    EXPECT_NE(output.find("GroupManager: shutdown\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("did not shut down"), std::string::npos) << output;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, stopped)) << output;
    EXPECT_GE(std::stoi(match[1]), kLeastTasks) << output;
  }
}

}  // namespace clean_quit_test
