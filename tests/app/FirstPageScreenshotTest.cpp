// Starts the built emulator on the X display with the bundled demo
// configuration and a new store, waits for the group manager's first
// presented page and grabs the screen: the unit's screen in the skin window
// shows a composed page, not a dark frame. (The first start's windows over
// it, one at a time, are FirstStartOrderScreenshotTest's.) Ends it with
// SIGTERM. Skips without a display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "platform/Clock.h"
#include "platform/PngImage.h"
#include "support/RootWindowGrab.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kLeft = 100, kTop = 100, kScreenX = 131, kScreenY = 152;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool FirstPageScreenshotWaitForExit(pid_t child, int* status, uint32_t ms) {
  const uint32_t start = MonotonicMilliseconds();
  while (MonotonicMilliseconds() - start < ms) {
    if (waitpid(child, status, WNOHANG) == child) return true;
    SleepMilliseconds(20);
  }
  return false;
}

TEST(FirstPageScreenshotTest, TheFirstPageIsComposedIntoTheSkinWindow) {
  const char* display = std::getenv("DISPLAY");
  if (!display) GTEST_SKIP() << "no X display";
  // One window test at a time on a display.
  const std::string lock = "/tmp/fw-shell-screenshot" + std::string(display) + ".lock";
  const int lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd >= 0) flock(lockFd, LOCK_EX);

  char pattern[] = "/tmp/first-page.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path program = root / "Quillonex7";
  fs::create_symlink(FwBinaryDir() + "/bin/emulator", program);
  std::ofstream(root / "Quillonex7.ini") << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
  unsetenv("SDL_VIDEODRIVER");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("EMU_TRACE", "1", 1);  // "first page presented" is a trace line

  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The demo folder as the unit sees it, with the build tree's own font
  // links in place of the ones scripts/install-fonts.sh makes in the sources.
  const fs::path demo = root / "demo";
  fs::create_directory(demo);
  for (const fs::directory_entry& entry : fs::directory_iterator(FwSourceDir() + "/data/demo"))
    if (entry.path().filename() != "fonts") fs::create_symlink(entry.path(), demo / entry.path().filename());
  fs::create_directory_symlink(FwBinaryDir() + "/fonts", demo / "fonts");
  posix_spawn_file_actions_addchdir_np(&actions, demo.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (root / "out.txt").c_str(), O_WRONLY | O_CREAT,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  const uint32_t start = MonotonicMilliseconds();
  bool presented = false;
  // A deadline, not a measure: a sanitizer build in a full parallel run is slow.
  while (!presented && MonotonicMilliseconds() - start < 180000) {
    presented = ReadFile(root / "out.txt").find("first page presented") != std::string::npos;
    SleepMilliseconds(50);
  }
  // The frame reaches the display in its own time on a loaded machine: grab
  // until the screen area shows a composed page, for at most 60 s.
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  bool grabbed = false;
  std::vector<uint8_t> screen;
  std::set<uint32_t> colours;
  const uint32_t grabStart = MonotonicMilliseconds();
  do {
    SleepMilliseconds(500);
    grabbed = GrabRootWindowRgba(rgba, width, height) && width >= kLeft + kScreenX + 800 &&
              height >= kTop + kScreenY + 480;
    screen.clear();
    colours.clear();
    for (int y = 0; grabbed && y < 480; ++y)
      for (int x = 0; x < 800; ++x) {
        const uint8_t* p = &rgba[(size_t(kTop + kScreenY + y) * width + kLeft + kScreenX + x) * 4];
        screen.insert(screen.end(), p, p + 3);
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
  } while (presented && colours.size() <= 8u && MonotonicMilliseconds() - grabStart < 60000);
  kill(child, SIGTERM);
  int status = 0;
  // As long as the screenshot tests give the end after the signal.
  const bool ended = FirstPageScreenshotWaitForExit(child, &status, 60000);
  if (!ended) kill(child, SIGKILL);
  const std::string output = ReadFile(root / "out.txt");
  fs::remove_all(root);
  if (lockFd >= 0) close(lockFd);

  ASSERT_TRUE(presented) << "no page was presented; output:\n" << output;
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  ASSERT_TRUE(grabbed) << "the grab failed";
  // The grab's screen area, kept beside the build for a look.
  std::vector<uint8_t> picture;
  if (platform::EncodePngRgb(screen.data(), 800, 480, picture))
    std::ofstream(FwBinaryDir() + "/first-page.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
  // A composed page has its windows' frames, texts and fills: many colours.
  EXPECT_GT(colours.size(), 8u) << "the screen looks blank; see " << FwBinaryDir() << "/first-page.png";
}

}  // namespace
