// Runs the built emulator as a person would and ends it with the signals a
// terminal sends.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../chartpages/EmulatorSession.h"
#include "TreePaths.h"
#include "platform/Clock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A started unit, killed and reaped when the case leaves it unfinished: a
// failed assertion returns from the case at once, and the unit must not run
// on after it (it would hold the display and the files of the next case).
class tUnitProcess {
public:
  explicit tUnitProcess(pid_t pid) : pid_(pid) {}
  tUnitProcess(const tUnitProcess&) = delete;
  tUnitProcess& operator=(const tUnitProcess&) = delete;
  ~tUnitProcess() { Kill(); }

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // Whether it has not ended yet (or has not been reaped).
  bool Running() const { return pid_ > 0 && !reaped_; }

  // Waits up to ms for it to end; true with its status when it did.
  bool WaitForExit(int* status, uint32_t ms) {
    const uint32_t start = MonotonicMilliseconds();
    while (Running()) {
      if (waitpid(pid_, status, WNOHANG) == pid_) reaped_ = true;
      if (!Running() || MonotonicMilliseconds() - start >= ms) break;
      SleepMilliseconds(20);
    }
    return !Running();
  }
  // Ends it at once (when it still runs) and reaps it.
  void Kill(int* status = nullptr) {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    int ignored = 0;
    waitpid(pid_, status ? status : &ignored, 0);
    reaped_ = true;
  }

private:
  pid_t pid_;
  bool reaped_ = false;
};

// True once the unit's main thread blocks the signal (its signal watch is
// in place), waiting up to ms; a loaded machine may take seconds to get there.
// False at once when the unit ended first.
bool WaitForSignalWatch(tUnitProcess& unit, int signal, uint32_t ms) {
  const uint32_t start = MonotonicMilliseconds();
  const std::string statusFile = "/proc/" + std::to_string(unit.Pid()) + "/status";
  while (MonotonicMilliseconds() - start < ms) {
    int status = 0;
    if (unit.WaitForExit(&status, 0)) return false;
    std::ifstream in(statusFile);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("SigBlk:", 0) != 0) continue;
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      if (mask & (1ULL << (signal - 1))) return true;
    }
    SleepMilliseconds(20);
  }
  return false;
}

// The emulator linked into a folder of its own under a model's name.
class EmulatorFolder : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/emulator-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // A dot in a folder name must not cut the derived file names.
    folder_ = root_ / "units.v2";
    fs::create_directories(folder_);
    fs::create_symlink(FwBinaryDir() + "/bin/emulator", folder_ / "Demo");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Starts it headless, its output going to out.txt.
  pid_t Spawn() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("EMU_TRACE", "1", 1);  // the start-up check's lines are trace lines
    const std::string program = (folder_ / "Demo").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (root_ / "out.txt").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) child = 0;
    posix_spawn_file_actions_destroy(&actions);
    return child;
  }
  std::string Output() const {
    std::ifstream log(root_ / "out.txt");
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  }

  // Whether the unit ended within the deadline after the signal; when it
  // did not, its output and threads are printed and it is killed.
  bool EndedAfterSignal(tUnitProcess& unit, int* status) {
    if (unit.WaitForExit(status, tEmulatorSession::kEndDeadlineMs)) return true;
    std::fprintf(stderr, "no end within %u s of the signal; output:\n%s\n",
                 unsigned(tEmulatorSession::kEndDeadlineMs / 1000), Output().c_str());
    tEmulatorSession::PrintThreadsOf(unit.Pid());
    unit.Kill(status);
    return false;
  }

  fs::path root_;
  fs::path folder_;
};

class EmulatorProcess : public EmulatorFolder, public ::testing::WithParamInterface<int> {};

// Deadlines, not measures: the waits are those of the screenshot tests,
// which a sanitizer build on a loaded two-core machine needs.
TEST_P(EmulatorProcess, RunsAllTasksUntilTheSignalAndEndsCleanly) {
  tUnitProcess unit(Spawn());
  ASSERT_TRUE(unit.Started());

  int status = 0;
  ASSERT_TRUE(WaitForSignalWatch(unit, GetParam(), tEmulatorSession::kStartDeadlineMs))
      << "the signal watch never started; output:\n"
      << Output();
  ASSERT_FALSE(unit.WaitForExit(&status, 2000)) << "ended by itself; output:\n" << Output();
  ASSERT_EQ(kill(unit.Pid(), GetParam()), 0);
  ASSERT_TRUE(EndedAfterSignal(unit, &status)) << "did not end after the signal";
  const std::string output = Output();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "; output:\n" << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // The shell wrote its window position under the derived name.
  EXPECT_TRUE(fs::exists(folder_ / "Demo.ini"));
}

// Every hook through which a lower floor calls a higher one is installed
// by the time the unit is up: the unit's check, once the start-up and the
// NMEA 2000 node's task have installed theirs, names each one still empty.
TEST_F(EmulatorFolder, NoUpwardHookIsLeftEmptyOnceTheUnitIsUp) {
  tUnitProcess unit(Spawn());
  ASSERT_TRUE(unit.Started());
  const uint32_t start = MonotonicMilliseconds();
  std::string output;
  while (MonotonicMilliseconds() - start < tEmulatorSession::kStartDeadlineMs) {
    output = Output();
    if (output.find("Upward hooks: ") != std::string::npos) break;
    SleepMilliseconds(100);
  }
  kill(unit.Pid(), SIGTERM);
  int status = 0;
  EndedAfterSignal(unit, &status);
  const size_t summary = output.find("Upward hooks: ");
  ASSERT_NE(summary, std::string::npos) << "the start-up check never ran; output:\n" << output;
  const std::string line = output.substr(summary, output.find('\n', summary) - summary);
  EXPECT_NE(line.find(", 0 missing"), std::string::npos) << line;
  EXPECT_EQ(output.find("is not installed"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Signals, EmulatorProcess, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
