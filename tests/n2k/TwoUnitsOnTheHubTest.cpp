// Two units on one hub, each with its own folder, store and serial number,
// share what a person does on one of them: a units preset chosen by keys on
// the first reaches the second's memory, and a network alarm that a scripted
// device raises on both, acknowledged by ENTER on the first, leaves the
// second and stays gone. The first unit has a window (keys go to it through
// xdotool); the second runs without one. Skips without a display or the X
// tools.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "../chartpages/EmulatorSession.h"
#include "ProcessSupport.h"
#include "TreePaths.h"
#include "format/Units.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

using namespace n2ktest;

namespace {

// Deadlines, not measures: two sanitizer builds started among a full
// parallel test run can take minutes to reach the bus.
constexpr uint32_t kUnitsUpDeadlineMs = 180000;
constexpr uint32_t kFollowDeadlineMs = 60000;
constexpr const char* kModel = "Quillonex7";

// The unit options a unit keeps in its store, read from a copy (the unit
// may be writing the file); false while the copy holds no units record.
bool KeptUnits(const fs::path& store, const fs::path& copy, tUnitOptions& units) {
  std::error_code failed;
  fs::copy_file(store, copy, fs::copy_options::overwrite_existing, failed);
  if (failed) return false;
  tPersistant::SetFileName(copy.c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  tPackedOptions record;
  int32_t id = 4;
  const bool held = tInterfaceDataStorage().ReadObject(id, 0, record) == 0 && record.Size() > 0;
  if (held) LoadUnitOptions(units);
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  return held;
}

// Speed, temperature and depth: what a units preset changes and a display
// on the bus shows.
bool SameShownUnits(const tUnitOptions& a, const tUnitOptions& b) {
  return a.S[kSpeedSelector] == b.S[kSpeedSelector] &&
         a.S[kTemperatureSelector] == b.S[kTemperatureSelector] && a.S[kDepthSelector] == b.S[kDepthSelector];
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The alarm number of the first line raising it ("Alarm N: text"); empty
// when none did.
std::string RaisedAlarm(const std::string& output, const std::string& text) {
  const size_t at = output.find(": " + text);
  if (at == std::string::npos) return {};
  const size_t line = output.rfind('\n', at);
  const std::string head = output.substr(line == std::string::npos ? 0 : line + 1, at - (line + 1));
  return head.rfind("Alarm ", 0) == 0 ? head : std::string{};
}

// Polls done until it holds or ms pass.
template <class tDone>
bool Within(uint32_t ms, tDone done) {
  for (const uint32_t start = MonotonicMilliseconds(); MonotonicMilliseconds() - start < ms;) {
    if (done()) return true;
    SleepMilliseconds(300);
  }
  return done();
}

// True when the hub carried a message of that PGN from that address.
bool HubCarried(const std::string& log, uint32_t pgn, uint8_t source) {
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos || hash < 8) continue;
    const uint32_t id = static_cast<uint32_t>(std::stoul(line.substr(hash - 8, 8), nullptr, 16));
    if (((id >> 8) & 0x3FFFF) == pgn && (id & 0xFF) == source) return true;
  }
  return false;
}

TEST(TwoUnitsOnTheHub, AUnitsPresetAndAnAcknowledgedAlarmFollowFromOneUnitToTheOther) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  char pattern[] = "/tmp/two-units.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path hubLog = root / "hub.log";
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  const std::string address = StartHub(root, hub);
  ASSERT_FALSE(address.empty()) << ReadAll(root / "hub.err");

  // The second unit, without a window: its serial number is the higher, so
  // it ends up at address 1 whichever claims first.
  const fs::path second = root / "second";
  fs::create_directory(second);
  const fs::path secondStore = second / (std::string(kModel) + ".dat");
  tEmulatorSession::MarkSetUp(secondStore);
  fs::create_symlink(FwBinaryDir() + "/bin/emulator", second / kModel);
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  setenv("EMU_N2K_SERIAL", "4002", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("EMU_TRACE", "1", 1);  // the unit's trace lines in its output
  // Both run from the bundled demo configuration (its phrases name the alarm).
  pid_t other =
      Spawn({(second / kModel).string()}, second / "emulator.txt", -1, FwSourceDir() + "/data/demo");
  const tChildGuard otherGuard{other};
  unsetenv("EMU_N2K_TCP");
  unsetenv("EMU_N2K_SERIAL");
  ASSERT_GT(other, 0);
  const fs::path otherOutput = second / "emulator.txt";

  // The first unit, in a window.
  tEmulatorSession first(kModel);
  ASSERT_TRUE(first.Start({{"EMU_N2K_TCP", address}, {"EMU_N2K_SERIAL", "4001"}})) << first.Output();
  const bool bothClaimed = WaitForText(hubLog, " 18EEFF00#", kUnitsUpDeadlineMs) &&
                           WaitForText(hubLog, " 18EEFF01#", kUnitsUpDeadlineMs);
  ASSERT_TRUE(bothClaimed) << ReadAll(hubLog) << "\nsecond unit:\n" << ReadAll(otherOutput);
  // The contention for address 0 settles within 11 ticks of 35 ms.
  SleepMilliseconds(2000);

  // (a) MENU, its last line the main menu; Units, its one line the preset
  // list (power, fishing, sailing boat), open on the power boat.
  const tUnitOptions before = GetDefaultUnitOptions(false);
  tUnitOptions work = before, sailing;
  GetUnitOptionsPreset(sailing, 2, work);
  ASSERT_FALSE(SameShownUnits(sailing, before)) << "the preset must change what is shown";
  // On the chart page the main menu opens on its Chart line, three above Units.
  first.Keys({"Escape", "Escape", "Escape", "m", "Up", "Return", "Down", "Down", "Down", "Return", "Return",
              "Down", "Down", "Return"},
             600);
  tEmulatorSession::Save(first.Screen(), "two-units-preset.png");
  tUnitOptions followed;
  EXPECT_TRUE(Within(kFollowDeadlineMs,
                     [&] {
                       return KeptUnits(secondStore, root / "copy.dat", followed) &&
                              SameShownUnits(followed, sailing);
                     }))
      << "speed " << followed.S[kSpeedSelector] << ", temperature " << followed.S[kTemperatureSelector]
      << ", depth " << followed.S[kDepthSelector] << "; see " << FwBinaryDir()
      << "/two-units-preset.png\nfirst unit:\n"
      << first.Output();
  // The first unit announced it (the parameter message, from address 0).
  EXPECT_TRUE(HubCarried(ReadAll(hubLog), 130845, 0));

  // (b) A device joins and raises network alarm code 25 on both.
  first.Keys({"Escape", "Escape", "Escape"});
  pid_t peer = Spawn(
      {(FwBinaryDir() + "/bin/N2kPeer"), FwSourceDir() + "/data/n2k/network-alarm.txt", "--hub", address},
      root / "peer.txt");
  const tChildGuard peerGuard{peer};
  ASSERT_GT(peer, 0);
  const std::string alarm = "Network alarm, code 25";
  ASSERT_TRUE(Within(kFollowDeadlineMs,
                     [&] {
                       return ReadAll(otherOutput).find(alarm) != std::string::npos &&
                              first.Output().find(alarm) != std::string::npos;
                     }))
      << "first unit:\n"
      << first.Output() << "\nsecond unit:\n"
      << ReadAll(otherOutput) << "\npeer:\n"
      << ReadAll(root / "peer.txt");
  tEmulatorSession::Save(first.Screen(), "two-units-alarm.png");
  const std::string number = RaisedAlarm(ReadAll(otherOutput), alarm);
  ASSERT_FALSE(number.empty()) << ReadAll(otherOutput);
  EXPECT_EQ(ReadAll(otherOutput).find(number + " cleared"), std::string::npos);

  // ENTER on the first acknowledges it there (its box goes, see the
  // picture); the second clears it too.
  first.Keys({"Return"});
  EXPECT_TRUE(WaitForText(otherOutput, number + " cleared", kFollowDeadlineMs))
      << "second unit:\n"
      << ReadAll(otherOutput) << "\nfirst unit:\n"
      << first.Output();
  tEmulatorSession::Save(first.Screen(), "two-units-acknowledged.png");
  // The device goes on sending: acknowledged, it stays gone on both.
  SleepMilliseconds(7000);
  EXPECT_EQ(Count(ReadAll(otherOutput), number + ": "), 1u) << ReadAll(otherOutput);
  EXPECT_EQ(Count(first.Output(), number + ": "), 1u) << first.Output();

  End(peer);
  End(other);
  first.Stop();
  End(hub);
  fs::remove_all(root);
}

}  // namespace
