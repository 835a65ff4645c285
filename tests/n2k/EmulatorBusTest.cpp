// The emulator joins the bus program's bus as a person would start them:
// the hub first, then the emulator pointed at it; the unit's address claim
// shows in the hub's log.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "DecoderSupport.h"
#include "ProcessSupport.h"
#include "TreePaths.h"
#include "stack/StackFixture.h"

using namespace n2ktest;

namespace {

// A deadline, not a measure: a sanitizer build started among a full parallel
// test run can take minutes to reach the bus.
constexpr uint32_t kClaimDeadlineMs = 180000;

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

// The serial number a unit keeps in its ".ini".
uint32_t KeptSerial(const fs::path& ini) {
  const std::string text = ReadAll(ini);
  const size_t at = text.find("SerialNumber=");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(text.substr(at + 13)));
}

// The last NAME claimed at each address, from the claims in a log.
std::map<uint8_t, uint64_t> ClaimsByAddress(const std::vector<CanFrame>& frames) {
  std::map<uint8_t, uint64_t> claims;
  for (const CanFrame& frame : frames)
    if (N2kPgnOfField(N2kPgnField(frame.Identifier)) == kPgnAddressClaim && frame.Length == 8)
      claims[N2kIdentifierSource(frame.Identifier)] = N2kNameValue(frame.Data);
  return claims;
}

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

  fs::create_symlink(FwBinaryDir() + "/bin/emulator", root / "Quillonex7");
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("EMU_TRACE", "1", 1);  // the unit's trace lines in its output
  pid_t emulator = Spawn({(root / "Quillonex7").string()}, root / "emulator.txt");
  const tChildGuard emulatorGuard{emulator};
  unsetenv("EMU_N2K_TCP");
  ASSERT_GT(emulator, 0);
  // Priority 6, PGN 60928 to everybody, from address 0 (the default).
  const bool claimed = WaitForText(hubLog, " 18EEFF00#", kClaimDeadlineMs);
  End(emulator);
  EXPECT_TRUE(claimed) << "hub log:\n" << ReadAll(hubLog) << "\nhub:\n" << ReadAll(hubErrors);
  // The NAME: the unit's own serial number, manufacturer 140 and the
  // display's function, class and group.
  const std::string log = ReadAll(hubLog);
  const uint32_t serial = KeptSerial(root / "Quillonex7.ini");
  EXPECT_GE(serial, 1u) << ReadAll(root / "Quillonex7.ini");
  const std::map<uint8_t, uint64_t> claims = ClaimsByAddress(LoggedFrames(log));
  ASSERT_EQ(claims.count(0), 1u) << log;
  EXPECT_EQ(claims.at(0), (0xC0A09600ull << 32) | (140u << 21) | serial) << log;
  fs::remove_all(root);
}

// Two units, each with its own files, on one hub: each keeps a serial
// number of its own, so their NAMEs differ, the lower keeps the address
// both prefer and the other moves to the next; each answers from its own
// address with the serial its NAME carries.
TEST(EmulatorOnTheBus, TwoUnitsOnOneHubClaimTwoAddresses) {
  char pattern[] = "/tmp/emulator-two.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path hubLog = root / "hub.log";
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  int typing = -1;
  const std::string address = StartHub(root, hub, &typing);
  ASSERT_FALSE(address.empty()) << ReadAll(root / "hub.err");

  setenv("EMU_N2K_TCP", address.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("EMU_TRACE", "1", 1);  // the unit's trace lines in its output
  pid_t units[2] = {-1, -1};
  const tChildGuard firstGuard{units[0]};
  const tChildGuard secondGuard{units[1]};
  for (int i = 0; i < 2; ++i) {
    const fs::path folder = root / (i == 0 ? "a" : "b");
    fs::create_directory(folder);
    fs::create_symlink(FwBinaryDir() + "/bin/emulator", folder / "Quillonex7");
    units[i] = Spawn({(folder / "Quillonex7").string()}, folder / "emulator.txt");
    ASSERT_GT(units[i], 0);
  }
  unsetenv("EMU_N2K_TCP");
  // Both claimed, at two addresses with two NAMEs.
  auto twoClaimed = [&] {
    const std::map<uint8_t, uint64_t> claims = ClaimsByAddress(LoggedFrames(ReadAll(hubLog)));
    return claims.count(0) == 1 && claims.count(1) == 1 && claims.at(0) != claims.at(1);
  };
  bool claimed = false;
  for (uint32_t start = MonotonicMilliseconds();
       !claimed && MonotonicMilliseconds() - start < kClaimDeadlineMs;)
    if (!(claimed = twoClaimed())) SleepMilliseconds(100);
  ASSERT_TRUE(claimed) << ReadAll(hubLog);
  // Whoever lost has claimed again at 1 for 11 ticks; then both answer.
  SleepMilliseconds(1500);
  // A unit that claimed before the other joined was never seen claiming by
  // it: a third device's request for every address claim, as a device
  // joining the bus sends, makes both claim again where both can see it.
  const std::string typed = "18EAFF10#14F001\n18EAFF10#00EE00\n";
  ASSERT_EQ(write(typing, typed.data(), typed.size()), ssize_t(typed.size()));
  // Asked by where the request went: a unit may ask before the contention
  // for address 0 is settled, from the address it then held.
  auto askedEachOther = [&](const std::string& log) {
    std::set<uint8_t> asked;
    for (const CanFrame& f : LoggedFrames(log)) {
      const uint8_t to = static_cast<uint8_t>(f.Identifier >> 8);
      if (N2kPgnOfField(N2kPgnField(f.Identifier)) == kPgnIsoRequest && f.Data[0] == 0x14 &&
          f.Data[1] == 0xF0 && N2kIdentifierSource(f.Identifier) <= 1 && to <= 1)
        asked.insert(to);
    }
    return asked.size() == 2;
  };
  bool answered = false;
  for (uint32_t start = MonotonicMilliseconds(); !answered && MonotonicMilliseconds() - start < 30000;) {
    const std::string log = ReadAll(hubLog);
    answered = log.find(" 19F01400#13") != std::string::npos &&
               log.find(" 19F01401#13") != std::string::npos && askedEachOther(log);
    if (!answered) SleepMilliseconds(100);
  }
  close(typing);
  End(units[0]);
  End(units[1]);
  End(hub);
  const std::string log = ReadAll(hubLog);
  ASSERT_TRUE(answered) << log;

  const uint32_t serials[2] = {KeptSerial(root / "a" / "Quillonex7.ini"),
                               KeptSerial(root / "b" / "Quillonex7.ini")};
  EXPECT_NE(serials[0], serials[1]);
  const std::vector<CanFrame> frames = LoggedFrames(log);
  const std::map<uint8_t, uint64_t> claims = ClaimsByAddress(frames);
  std::vector<uint32_t> uniques;
  for (uint8_t at : {0, 1}) {
    const uint32_t unique = static_cast<uint32_t>(claims.at(at)) & 0x1FFFFF;
    uniques.push_back(unique);
    EXPECT_TRUE(unique == serials[0] || unique == serials[1]) << unique;
  }
  // The lower NAME kept address 0.
  EXPECT_LT(claims.at(0), claims.at(1));
  for (const tAssembled& product : FastPackets(frames, kPgnProductInformation)) {
    ASSERT_LE(product.Source, 1);
    // The serial code, padded with blanks, is the number the NAME carries.
    const std::string code(product.Data.begin() + 100, product.Data.begin() + 132);
    const std::string number = std::to_string(uniques[product.Source]);
    EXPECT_EQ(code, number + std::string(32 - number.size(), ' '));
  }
  // Each answered the typed request, and each asks the other for its
  // product information when it sees it claim.
  std::set<uint8_t> answering;
  for (const tAssembled& product : FastPackets(frames, kPgnProductInformation))
    answering.insert(product.Source);
  EXPECT_EQ(answering, (std::set<uint8_t>{0, 1}));
  EXPECT_TRUE(askedEachOther(log)) << log;
  fs::remove_all(root);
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

  fs::create_symlink(FwBinaryDir() + "/bin/emulator", root / "Quillonex7");
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("EMU_TRACE", "1", 1);  // the unit's trace lines in its output
  pid_t emulator = Spawn({(root / "Quillonex7").string()}, root / "emulator.txt");
  const tChildGuard emulatorGuard{emulator};
  unsetenv("EMU_N2K_TCP");
  ASSERT_GT(emulator, 0);
  ASSERT_TRUE(WaitForText(hubLog, " 18EEFF00#", kClaimDeadlineMs)) << ReadAll(hubLog) << "\nemulator:\n"
                                                                   << ReadAll(root / "emulator.txt");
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
  EXPECT_EQ(pgnLists[0].Data,
            Hex("00 00E800 00EA00 00EB00 00EC00 00EE00 00EE01 00ED01 00EF00 07FF00 0AFF00 "
                "0BFF00 0DFF00 2BFF00 14F001 1AFC01 02FF01 0CFF01 18FF01 1DFF01 1EFF01 22FF01 "
                "23FF01 28FF01"));
  EXPECT_EQ(pgnLists[1].Data,
            Hex("01 00E800 00EA00 00EB00 00EC00 D8FE00 00EE00 00ED01 00EF00 05FF00 0BFF00 "
                "0DFF00 2BFF00 C8FF00 14F001 12F101 13F101 03F501 0BF501 01F801 02F801 05F801 "
                "03FA01 04FA01 1AFC01 06FD01 07FD01 08FD01 02FF01 18FF01 1DFF01 1EFF01 22FF01 "
                "23FF01"));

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
