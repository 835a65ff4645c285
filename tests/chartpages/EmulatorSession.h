#pragma once
// The built emulator on the X display (the tests run under Xvfb), for the
// screenshot tests of pages: started as a model from the bundled demo
// configuration in a folder of its own (where a test may put a store file
// first), driven by PC keys through xdotool, its screen area grabbed from
// the X server (support/RootWindowGrab.h), and ended with SIGTERM. Skip reasons come back as
// texts; one window test runs on a display at a time. A unit that does not
// present its first page, or does not end when asked, has every thread's
// stack printed (gdb) before the test fails, so a rare hang tells where it
// waits.

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TreePaths.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Serialize.h"
#include "platform/Clock.h"
#include "platform/PngImage.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/Persistant.h"
#include "support/RootWindowGrab.h"

extern char** environ;

// Where a wait was asked from, for the message of a wait that runs out: the
// builtins give the caller's file and line as default arguments do (the
// standard library's source_location needs a newer clang than this
// machine's).
struct tCallSite {
  const char* File;
  unsigned Line;
  static tCallSite Current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
  const char* file_name() const { return File; }
  unsigned line() const { return Line; }
};

class tEmulatorSession {
public:
  static constexpr int kLeft = 100, kTop = 100, kScreenX = 131, kScreenY = 152;
  static constexpr int kWidth = 800, kHeight = 480;
  // A deadline, not a measure: a start takes seconds, but a sanitizer build
  // among a full parallel test run can take a minute and more.
  static constexpr uint32_t kStartDeadlineMs = 180000;
  // A deadline for a screen the unit draws in answer to a key: a fraction
  // of a second alone, but many seconds on a loaded two-core machine.
  static constexpr uint32_t kAnswerDeadlineMs = 60000;
  // A deadline for the end after SIGTERM: the save and the tasks' end take
  // well under a second, but a sanitizer build on a loaded machine is slow.
  static constexpr uint32_t kEndDeadlineMs = 60000;
  // How long a screen must stay the same to count as at rest: longer than
  // a grab and the unit's redraw after a key, even on a loaded machine.
  static constexpr uint32_t kRestMs = 1500;
  // How long a screen that only blinks must do so to count as at rest:
  // two turns each way of the slowest blinking on the unit's pages.
  static constexpr uint32_t kBlinkRestMs = 4000;

  // Empty when the display and the tools are there.
  static std::string Unavailable() {
    if (!std::getenv("DISPLAY")) return "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return "xdotool is not installed";
    return {};
  }

  // The folder the emulator runs from, made at once: a store file put there
  // as <model>.dat before Start is the unit's memory.
  explicit tEmulatorSession(std::string model) : model_(std::move(model)) {
    char pattern[] = "/tmp/page-shot.XXXXXX";
    if (mkdtemp(pattern)) root_ = pattern;
  }
  ~tEmulatorSession() {
    Stop();
    if (!root_.empty()) std::filesystem::remove_all(root_);
    if (lockFd_ >= 0) close(lockFd_);
  }

  std::filesystem::path Folder() const { return root_; }
  // The folder the emulator starts in (its paths.ini): the bundled demo
  // configuration unless a test gives its own.
  void RunIn(const std::filesystem::path& folder) { workFolder_ = folder; }
  std::filesystem::path StoreFile() const { return root_ / (model_ + ".dat"); }
  // The unit starts as one set up before (a language chosen, the start-up
  // wizard answered), on its page; a test of the first start keeps the
  // store as it is.
  void KeepFirstStart() { firstStart_ = true; }
  // Words of the command line after the program (a test mode's keyword).
  void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

  // Starts the emulator with these variables set; false when it did not
  // present its first page. Unless they name a bus, the unit stays off the
  // NMEA 2000 bus: another unit there (a developer's, a soak's) would send
  // it positions and alarms the test knows nothing of.
  bool Start(std::vector<std::pair<std::string, std::string>> environment = {}) {
    bool busNamed = false, traced = true;
    for (const auto& [name, value] : environment) {
      busNamed = busNamed || name == "EMU_N2K_TCP";
      if (name == "EMU_TRACE") traced = !value.empty() && value != "0";
    }
    if (!busNamed) environment.emplace_back("EMU_N2K_TCP", "127.0.0.1:1");  // nothing listens there
    if (!firstStart_) MarkSetUp(StoreFile());
    const std::string lock = "/tmp/fw-shell-screenshot" + std::string(std::getenv("DISPLAY")) + ".lock";
    lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd_ >= 0) flock(lockFd_, LOCK_EX);
    const std::filesystem::path program = root_ / model_;
    std::filesystem::create_symlink(FwBinaryDir() + "/bin/emulator", program);
    std::ofstream(root_ / (model_ + ".ini")) << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    // The waits read the unit's trace lines ("first page presented", the
    // alarms); a test of the quiet terminal gives EMU_TRACE=0.
    setenv("EMU_TRACE", "1", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const std::string path = program.string();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& word : arguments_) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder_.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (root_ / "out.txt").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const bool spawned = posix_spawn(&child_, path.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    for (const auto& [name, value] : environment) unsetenv(name.c_str());
    if (!spawned) return false;
    const uint32_t start = MonotonicMilliseconds();
    while (MonotonicMilliseconds() - start < kStartDeadlineMs) {
      // Without the trace the screen itself tells: a composed page.
      if (traced ? Output().find("first page presented") != std::string::npos : ShowsAPage(Screen())) {
        // Keys go to the window under the pointer while no window manager runs.
        Run("xdotool mousemove " + std::to_string(kLeft + kScreenX + 400) + " " +
            std::to_string(kTop + kScreenY + 240));
        return true;
      }
      SleepMilliseconds(50);
    }
    std::fprintf(stderr, "the emulator presented no first page within %u s\n",
                 unsigned(kStartDeadlineMs / 1000));
    PrintStacks();
    return false;
  }

  // Whether a grab shows a composed page: its frames, texts and fills give
  // many colours, a screen not yet drawn one or two.
  static bool ShowsAPage(const std::vector<uint8_t>& screen) {
    std::vector<uint32_t> colours;
    for (size_t i = 0; i + 2 < screen.size() && colours.size() <= 8; i += 3) {
      const uint32_t colour = uint32_t(screen[i]) << 16 | uint32_t(screen[i + 1]) << 8 | screen[i + 2];
      if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    return colours.size() > 8;
  }

  // Adds to the store file (made when missing) a chosen language and a
  // complete initial set-up, unless it holds them already.
  static void MarkSetUp(const std::filesystem::path& store) {
    tPersistant::SetFileName(store.c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    tInterfaceDataStorage storage;
    tPackedOptions held;
    int32_t id = kLanguageOptionId;
    if (storage.ReadObject(id, 0, held) != 0) {
      tPackedOptions language;
      language.WriteInt16(0);
      storage.WriteObject(id, 0, language);
    }
    id = kSetupCompleteOptionId;
    if (storage.ReadObject(id, 0, held) != 0) {
      tPackedOptions complete;
      complete.WriteBool(true);
      storage.WriteObject(id, 0, complete);
    }
    storage.SaveAll();
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
  }

  // Presses and releases PC keys (xdotool names), a pause after each for
  // the unit to take it.
  void Keys(const std::vector<std::string>& keys, uint32_t pauseMs = 400) {
    for (const std::string& key : keys) {
      Run("xdotool key " + key);
      SleepMilliseconds(pauseMs);
    }
  }

  // The unit's screen as RGB rows; empty when the grab failed.
  std::vector<uint8_t> Screen() {
    std::vector<uint8_t> screen;
    if (!GrabRootWindowRgb(kLeft + kScreenX, kTop + kScreenY, kWidth, kHeight, screen)) screen.clear();
    return screen;
  }

  // Grabs until accept takes the screen or ms pass; the last grab.
  template <class tAccept>
  std::vector<uint8_t> ScreenWhen(tAccept accept, uint32_t ms, tCallSite where = tCallSite::Current()) {
    std::vector<uint8_t> screen;
    const uint32_t start = MonotonicMilliseconds();
    do {
      screen = Screen();
      if (!screen.empty() && accept(screen)) return screen;
      SleepMilliseconds(100);
    } while (MonotonicMilliseconds() - start < ms);
    // Said, so that a slow walk tells which of its waits ran out.
    std::fprintf(stderr, "%s:%u: the screen waited for did not come within %u s\n", where.file_name(),
                 unsigned(where.line()), unsigned(ms / 1000));
    return screen;
  }

  // Presses a PC key and waits up to ms for the screen to differ from
  // shown (the screen before the key): the unit took the key and drew its
  // answer, and the next key finds the state this one made. The last grab,
  // equal to shown when nothing changed in time.
  std::vector<uint8_t> KeyAndChange(const std::string& key, const std::vector<uint8_t>& shown,
                                    uint32_t ms = kAnswerDeadlineMs, tCallSite where = tCallSite::Current()) {
    Keys({key}, 0);
    return ScreenWhen([&](const std::vector<uint8_t>& s) { return s != shown; }, ms, where);
  }

  // Presses a PC key count times, each press once the one before has
  // changed the screen (a zoom step drawn): a loaded machine draws a step
  // late, and keys sent on a clock run ahead of it. The presses that
  // changed the screen; fewer than count when one left it as it was.
  int32_t KeyStepByStep(const std::string& key, int32_t count) {
    std::vector<uint8_t> shown = Screen();
    for (int32_t step = 0; step < count; ++step) {
      std::vector<uint8_t> next = KeyAndChange(key, shown);
      if (next == shown) return step;
      shown = std::move(next);
    }
    return count;
  }

  // The screen that accept takes, for a box that shows only for some
  // seconds after the cursor last moved (a cursor's name or data box),
  // which a loaded machine's grabs may miss: the cursor is then nudged away
  // and back (a pixel each way, still on what it names) to show it again,
  // up to three times. The last grab.
  template <class tAccept>
  std::vector<uint8_t> ScreenAfterNudges(tAccept accept, const char* away, const char* back,
                                         tCallSite where = tCallSite::Current()) {
    std::vector<uint8_t> screen;
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (attempt > 0) {
        KeyStepByStep(away, 1);
        KeyStepByStep(back, 1);
      }
      screen = ScreenWhen(accept, 20000, where);
      if (!screen.empty() && accept(screen)) break;
    }
    return screen;
  }

  // Grabs until the screen, or its rectangle x1..x2 - 1, y1..y2 - 1, has
  // stayed the same for restMs (the unit has drawn all a key or a start
  // brought), or has only blinked between two pictures for kBlinkRestMs (a
  // vessel without a fix, a flashing value), or ms pass; the last grab. A
  // page that never rests (a clock, a scrolling sonar) is waited on in a
  // rectangle that does.
  std::vector<uint8_t> ScreenAtRest(uint32_t restMs = kRestMs, uint32_t ms = kAnswerDeadlineMs, int x1 = 0,
                                    int y1 = 0, int x2 = kWidth, int y2 = kHeight,
                                    tCallSite where = tCallSite::Current()) {
    struct tSeen {
      uint32_t At;
      size_t Picture;
    };
    std::deque<tSeen> seen;  // the grabs of the last kBlinkRestMs
    std::vector<uint8_t> screen = Screen(), area = Region(screen, x1, y1, x2, y2);
    uint32_t since = MonotonicMilliseconds();
    const uint32_t start = since;
    std::string changed;
    while (MonotonicMilliseconds() - start < ms) {
      SleepMilliseconds(100);
      std::vector<uint8_t> next = Screen();
      std::vector<uint8_t> nextArea = Region(next, x1, y1, x2, y2);
      const uint32_t now = MonotonicMilliseconds();
      if (nextArea.empty()) {
        seen.clear();
        since = now;
        continue;
      }
      seen.push_back({now, std::hash<std::string_view>()(std::string_view(
                               reinterpret_cast<const char*>(nextArea.data()), nextArea.size()))});
      while (now - seen.front().At > kBlinkRestMs) seen.pop_front();
      if (nextArea != area) {
        since = now;
        changed = ChangedBox(screen, next);
      } else if (now - since >= restMs) {
        return next;
      }
      if (start + kBlinkRestMs <= now && Blinks(seen)) return next;
      screen = std::move(next);
      area = std::move(nextArea);
    }
    std::fprintf(stderr, "%s:%u: the screen did not come to rest within %u s (last change: %s)\n",
                 where.file_name(), unsigned(where.line()), unsigned(ms / 1000), changed.c_str());
    return screen;
  }

  // Grabs of one blinking picture: two pictures taking turns, at least
  // twice each way, and nothing else.
  template <class tSeenList>
  static bool Blinks(const tSeenList& seen) {
    if (seen.empty()) return false;
    const size_t first = seen.front().Picture;
    size_t second = first;
    int turns = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
      const size_t picture = seen[i].Picture;
      if (picture != first && second == first) second = picture;
      if (picture != first && picture != second) return false;
      turns += picture != seen[i - 1].Picture;
    }
    return second != first && turns >= 4;
  }

  // Presses PC keys one by one, each once the screen has changed from the
  // one before it, or its rectangle x1..x2 - 1, y1..y2 - 1 has (a menu's
  // highlight moved, a window opened): the next key finds the state this
  // one made. The keys that changed the screen; fewer than all when one
  // left it as it was.
  int32_t KeysEachChanging(const std::vector<std::string>& keys, int x1 = 0, int y1 = 0, int x2 = kWidth,
                           int y2 = kHeight, tCallSite where = tCallSite::Current()) {
    std::vector<uint8_t> shown = Region(Screen(), x1, y1, x2, y2);
    int32_t changed = 0;
    for (const std::string& key : keys) {
      Keys({key}, 0);
      const std::vector<uint8_t> next =
          Region(ScreenWhen([&](const std::vector<uint8_t>& s) { return Region(s, x1, y1, x2, y2) != shown; },
                            kAnswerDeadlineMs, where),
                 x1, y1, x2, y2);
      if (next == shown) return changed;
      shown = next;
      ++changed;
    }
    return changed;
  }

  // Presses a PC key on a page at rest and waits for its answer: the
  // screen changed from the one before the key, then at rest again. The
  // last grab.
  std::vector<uint8_t> Step(const std::string& key, tCallSite where = tCallSite::Current()) {
    KeyAndChange(key, Screen(), kAnswerDeadlineMs, where);
    return ScreenAtRest(kRestMs, kAnswerDeadlineMs, 0, 0, kWidth, kHeight, where);
  }

  // Holds PC keys down together until the emulator prints text (after what
  // it printed before), or ms pass, then lets them go; whether it did. The
  // output answers within a tenth of a second where a grab of the screen
  // takes many on a loaded machine, and a key held long repeats.
  bool HoldKeysUntilOutput(const std::vector<std::string>& keys, const std::string& text,
                           uint32_t ms = kAnswerDeadlineMs) {
    std::string down = "xdotool", up = "xdotool";
    for (const std::string& key : keys) down += " keydown " + key;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) up += " keyup " + *key;
    const size_t before = Output().size();
    Run(down);
    const uint32_t start = MonotonicMilliseconds();
    bool said = false;
    while (!(said = Output().find(text, before) != std::string::npos) && MonotonicMilliseconds() - start < ms)
      SleepMilliseconds(20);
    Run(up);
    return said;
  }

  // The pixel at x, y of a screen as Screen() returns it.
  static const uint8_t* Pixel(const std::vector<uint8_t>& screen, int x, int y) {
    return &screen[(size_t(y) * kWidth + x) * 3];
  }

  // The near-white pixels of the rectangle x1..x2, y1..y2 (edges included).
  static int32_t WhitePixels(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2) {
    int32_t n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        const uint8_t* p = Pixel(screen, x, y);
        n += p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    return n;
  }

  // The pixels in which two screens differ inside the rectangle
  // x1..x2 - 1, y1..y2 - 1; -1 when either is not a whole grab.
  static int32_t ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x1 = 0,
                               int y1 = 0, int x2 = kWidth, int y2 = kHeight) {
    if (a.size() != b.size() || a.size() != size_t(kWidth) * kHeight * 3) return -1;
    int32_t n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += std::memcmp(Pixel(a, x, y), Pixel(b, x, y), 3) != 0;
    return n;
  }

  // The pixels of the rectangle x1..x2, y1..y2 (edges included) within
  // tolerance of the colour r, g, b in each channel; 0 for a failed grab.
  static int32_t PixelsNear(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2, int r, int g,
                            int b, int tolerance = 8) {
    if (screen.size() != size_t(kWidth) * kHeight * 3) return 0;
    int32_t n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        const uint8_t* p = Pixel(screen, x, y);
        n += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
             std::abs(p[2] - b) <= tolerance;
      }
    return n;
  }

  // The RGB pixels of the rectangle x1..x2 - 1, y1..y2 - 1, row by row; empty
  // for a failed grab.
  // The box round the pixels in which two screens differ, as text.
  static std::string ChangedBox(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.size() != size_t(kWidth) * kHeight * 3) return "a grab failed";
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (std::memcmp(Pixel(a, x, y), Pixel(b, x, y), 3) != 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return "none";
    return std::to_string(left) + "," + std::to_string(top) + " to " + std::to_string(right) + "," +
           std::to_string(bottom);
  }

  static std::vector<uint8_t> Region(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> region;
    if (screen.size() != size_t(kWidth) * kHeight * 3) return region;
    for (int y = y1; y < y2; ++y) region.insert(region.end(), Pixel(screen, x1, y), Pixel(screen, x2, y));
    return region;
  }

  // Keeps a screen beside the build for a look by eye.
  static void Save(const std::vector<uint8_t>& screen, const std::string& name) {
    std::vector<uint8_t> picture;
    if (screen.size() == size_t(kWidth) * kHeight * 3 &&
        platform::EncodePngRgb(screen.data(), kWidth, kHeight, picture))
      std::ofstream(FwBinaryDir() + "/" + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
  }

  // Ends the emulator; true when it ended by itself after SIGTERM with 0.
  bool Stop() {
    if (child_ <= 0) return true;
    kill(child_, SIGTERM);
    int status = 0;
    bool ended = false;
    const uint32_t start = MonotonicMilliseconds();
    while (!ended && MonotonicMilliseconds() - start < kEndDeadlineMs) {
      ended = waitpid(child_, &status, WNOHANG) == child_;
      if (!ended) SleepMilliseconds(20);
    }
    if (!ended) {
      PrintStacks();
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
    }
    child_ = 0;
    const bool clean = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!clean)
      std::fprintf(stderr, "the emulator %s\n",
                   !ended                ? "did not end within the deadline after SIGTERM"
                   : WIFSIGNALED(status) ? ("ended by signal " + std::to_string(WTERMSIG(status))).c_str()
                                         : ("ended with " + std::to_string(WEXITSTATUS(status))).c_str());
    return clean;
  }

  // Waits up to ms for the emulator to end by itself (no signal sent);
  // true when it did, with 0.
  bool EndedByItself(uint32_t ms) {
    if (child_ <= 0) return false;
    int status = 0;
    const uint32_t start = MonotonicMilliseconds();
    while (MonotonicMilliseconds() - start < ms) {
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      SleepMilliseconds(20);
    }
    return false;
  }

  std::string Output() const {
    std::ifstream in(root_ / "out.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Waits for the last alarm of a start with the demo card (the card's own,
  // raised when its device is ready; on a loaded machine well after the
  // first page), then a moment more: a key pressed before it may go to it.
  bool Settle() {
    const bool raised = WaitForOutput("Alarm 27", 30000);
    SleepMilliseconds(1000);
    return raised;
  }

  // Waits until the emulator has printed text or ms pass; whether it did.
  bool WaitForOutput(const std::string& text, uint32_t ms) const {
    const uint32_t start = MonotonicMilliseconds();
    while (Output().find(text) == std::string::npos) {
      if (MonotonicMilliseconds() - start >= ms) return false;
      SleepMilliseconds(100);
    }
    return true;
  }

  // Prints every thread's stack of the running emulator to the error
  // output (gdb attached in batch mode), to tell where a hung unit waits.
  void PrintStacks() const {
    if (child_ > 0) PrintThreadsOf(child_);
  }

  // Every thread of a process still there: its name and state (R runs or
  // waits for the processor, S sleeps, Z has ended), then each one's stack.
  // A process whose main thread has ended has no stacks for the debugger,
  // but its names show which threads its end still waits for.
  static void PrintThreadsOf(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::fprintf(stderr, "the emulator's threads (pid %d):\n", int(pid));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream comm(task.path() / "comm"), stat(task.path() / "stat");
      std::string name, fields;
      std::getline(comm, name);
      std::getline(stat, fields);
      const size_t close = fields.rfind(')');
      const char state = close != std::string::npos && close + 2 < fields.size() ? fields[close + 2] : '?';
      std::fprintf(stderr, "  %s %s %c\n", task.path().filename().c_str(), name.c_str(), state);
    }
    if (std::system("command -v gdb >/dev/null 2>&1") != 0) {
      std::fprintf(stderr, "gdb is not installed: no stacks of the emulator\n");
      return;
    }
    std::fflush(stderr);
    Run("timeout 120 gdb -p " + std::to_string(pid) +
        " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' </dev/null 1>&2");
  }

private:
  static void Run(const std::string& command) { [[maybe_unused]] int ignored = std::system(command.c_str()); }

  std::string model_;
  std::filesystem::path root_;
  std::filesystem::path workFolder_ = FwSourceDir() + "/data/demo";
  pid_t child_ = 0;
  int lockFd_ = -1;
  bool firstStart_ = false;
  std::vector<std::string> arguments_;
};
