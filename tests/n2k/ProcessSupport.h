#pragma once
// Child processes for the tests that start the bus program or the emulator:
// spawning with the error output in a file, waiting for text to appear in a
// file, ending a child.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "platform/Clock.h"

extern char** environ;

namespace n2ktest {

namespace fs = std::filesystem;

// The child's input is /dev/null, or the descriptor given; it starts in
// the folder given, else in the test's.
inline pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& output, int input = -1,
                   const fs::path& folder = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Nothing the child writes may keep the test runner's pipes open.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? child : -1;
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the file holds text; false after ms.
inline bool WaitForText(const fs::path& path, const std::string& text, uint32_t ms) {
  const uint32_t start = MonotonicMilliseconds();
  while (MonotonicMilliseconds() - start < ms) {
    if (ReadAll(path).find(text) != std::string::npos) return true;
    SleepMilliseconds(50);
  }
  return false;
}

// Ends the child (SIGTERM, then SIGKILL after 15 s) and forgets its id.
inline void End(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  int status = 0;
  const uint32_t start = MonotonicMilliseconds();
  while (waitpid(child, &status, WNOHANG) != child) {
    if (MonotonicMilliseconds() - start > 15000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    SleepMilliseconds(20);
  }
  child = -1;
}

// Ends the child when the scope ends, however the test leaves it.
struct tChildGuard {
  pid_t& Child;
  ~tChildGuard() { End(Child); }
};

// Starts the bus program on a free port, logging to folder/hub.log; its
// address ("127.0.0.1:port"), or empty when it did not come up. With input,
// the hub reads what is written to *input as typed cansend lines.
inline std::string StartHub(const fs::path& folder, pid_t& hub, int* input = nullptr) {
  const fs::path errors = folder / "hub.err";
  int pipe[2] = {-1, -1};
  if (input != nullptr && pipe2(pipe, O_CLOEXEC) != 0) return "";
  hub = Spawn({(FwBinaryDir() + "/bin/N2kHub"), "--port", "0", "--log", (folder / "hub.log").string()},
              errors, pipe[0]);
  if (input != nullptr) {
    close(pipe[0]);
    *input = pipe[1];
  }
  if (hub <= 0 || !WaitForText(errors, "listening on 127.0.0.1:", 10000)) return "";
  const std::string said = ReadAll(errors);
  const size_t at = said.find("127.0.0.1:");
  return said.substr(at, said.find_first_not_of("0123456789", at + 10) - at);
}

}  // namespace n2ktest
