// The emulator joins the bus program's bus as a person would start them:
// the hub first, then the emulator pointed at it; the unit's address claim
// shows in the hub's log.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "DecoderSupport.h"
#include "ProcessSupport.h"
#include "stack/StackFixture.h"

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
  const bool claimed = WaitForText(hubLog, " 18EEFF00#", 60000);
  End(emulator);
  EXPECT_TRUE(claimed) << "hub log:\n" << ReadAll(hubLog) << "\nhub:\n" << ReadAll(hubErrors);
  // The NAME: manufacturer 140 and the display's function, class and group.
  const std::string log = ReadAll(hubLog);
  EXPECT_NE(log.find(" 18EEFF00#000080110096A0C0"), std::string::npos) << log;
  fs::remove_all(root);
}

// The frames of a candump log.
std::vector<CanFrame> LoggedFrames(const std::string& log) {
  std::vector<CanFrame> frames;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos || hash < 8) continue;
    CanFrame frame;
    frame.Identifier = static_cast<uint32_t>(std::stoul(line.substr(hash - 8, 8), nullptr, 16));
    const std::vector<uint8_t> data = Hex(line.c_str() + hash + 1);
    frame.Length = static_cast<uint8_t>(std::min<size_t>(data.size(), 8));
    std::copy(data.begin(), data.begin() + frame.Length, frame.Data);
    frames.push_back(frame);
  }
  return frames;
}

TEST(EmulatorOnTheBus, TheUnitAnswersRequestsTypedIntoTheHub) {
  char pattern[] = "/tmp/emulator-requests.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path hubLog = root / "hub.log";
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  int typing = -1;
  const std::string address = StartHub(root, hub, &typing);
  ASSERT_FALSE(address.empty()) << ReadAll(root / "hub.err");

  fs::create_symlink(FW_BINARY_DIR "/bin/emulator", root / "Quillonex7");
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pid_t emulator = Spawn({(root / "Quillonex7").string()}, root / "emulator.txt");
  const tChildGuard emulatorGuard{emulator};
  unsetenv("EMU_N2K_TCP");
  ASSERT_GT(emulator, 0);
  ASSERT_TRUE(WaitForText(hubLog, " 18EEFF00#", 60000)) << ReadAll(hubLog);
  // The address is the unit's once nobody contested its claim for 11 ticks
  // of 35 ms; a request before then goes unanswered, as on any bus.
  SleepMilliseconds(1000);
  // Product information from 0 to everybody: 20 frames, the last counter 0x13.
  const std::string typed = "18EAFF10#14F001\n";
  ASSERT_EQ(write(typing, typed.data(), typed.size()), ssize_t(typed.size()));
  const bool product = WaitForText(hubLog, " 19F01400#13", 30000);
  // The PGN lists from 0 to the requester, 0x10.
  const std::string lists = "18EAFF10#00EE01\n";
  ASSERT_EQ(write(typing, lists.data(), lists.size()), ssize_t(lists.size()));
  const bool listed = WaitForText(hubLog, " 19EE1000#", 30000);
  SleepMilliseconds(300);
  close(typing);
  End(emulator);
  End(hub);
  const std::string log = ReadAll(hubLog);
  ASSERT_TRUE(product && listed) << log;

  const std::vector<CanFrame> frames = LoggedFrames(log);
  const std::vector<tAssembled> answers = FastPackets(frames, 126996);
  ASSERT_EQ(answers.size(), 1u) << log;
  const std::string modelId(answers[0].Data.begin() + 4, answers[0].Data.begin() + 36);
  EXPECT_EQ(modelId, "Quillonex7 Display" + std::string(14, ' '));
  const std::vector<tAssembled> pgnLists = FastPackets(frames, 126464);
  ASSERT_EQ(pgnLists.size(), 2u) << log;
  EXPECT_EQ(pgnLists[0].Data, Hex("00 00E800 00EA00 00EB00 00EC00 00EE00 00EE01 00ED01 00EF00 2BFF00 14F001 "
                                  "18FF01 1DFF01 1EFF01 22FF01 23FF01"));
  EXPECT_EQ(pgnLists[1].Data, Hex("01 00E800 00EA00 00EB00 00EC00 D8FE00 00EE00 00ED01 00EF00 2BFF00 C8FF00 "
                                  "14F001 18FF01 1DFF01 1EFF01 22FF01 23FF01"));

  // The decoder reads the same, when the ctest installed it.
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (!analyzer.empty()) {
    int read = 0;
    for (const tDecodedMessage& message : Decode(hubLog, analyzer)) {
      double value = 0;
      if (message.Pgn == 126996 && message.Source == 0) {
        ++read;
        EXPECT_EQ(message.Text("Model ID"), "Quillonex7 Display");
        EXPECT_TRUE(message.Number("Product Code", value) && value == 24758);
        EXPECT_TRUE(message.Number("NMEA 2000 Version", value) && SameNumber(value, 1.301));
      } else if (message.Pgn == 126464 && message.Source == 0) {
        ++read;
        EXPECT_EQ(message.Destination, 0x10);
        EXPECT_TRUE(message.Number("list.0.PGN", value) && value == 59392);
      }
    }
    EXPECT_EQ(read, 3);
  }
  fs::remove_all(root);
}

}  // namespace
