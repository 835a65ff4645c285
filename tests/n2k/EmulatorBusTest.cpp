// The emulator joins the bus program's bus as a person would start them:
// the hub first, then the emulator pointed at it; the unit's address claim
// shows in the hub's log.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "ProcessSupport.h"

using namespace n2ktest;

namespace {

TEST(EmulatorOnTheBus, TheUnitsClaimIsInTheHubsLog) {
  char pattern[] = "/tmp/emulator-bus.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path hubLog = root / "hub.log";
  const fs::path hubErrors = root / "hub.err";
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  const std::string address = StartHub(root, hub);
  ASSERT_FALSE(address.empty()) << ReadAll(hubErrors);

  fs::create_symlink(FW_BINARY_DIR "/bin/emulator", root / "Quillonex7");
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pid_t emulator = Spawn({(root / "Quillonex7").string()}, root / "emulator.txt");
  const tChildGuard emulatorGuard{emulator};
  unsetenv("EMU_N2K_TCP");
  ASSERT_GT(emulator, 0);
  // Priority 6, PGN 60928 to everybody, from address 0 (the default).
  const bool claimed = WaitForText(hubLog, " 18EEFF00#", 20000);
  End(emulator);
  EXPECT_TRUE(claimed) << "hub log:\n" << ReadAll(hubLog) << "\nhub:\n" << ReadAll(hubErrors);
  // The NAME: manufacturer 140 and the display's function, class and group.
  const std::string log = ReadAll(hubLog);
  EXPECT_NE(log.find(" 18EEFF00#000080110096A0C0"), std::string::npos) << log;
  fs::remove_all(root);
}

}  // namespace
