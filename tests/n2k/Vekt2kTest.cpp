// The node's identity and its start on the process's stack (on the
// in-process bus), the tick schedule and the host's start and ageing. The
// node is one per process: each test case runs in a process of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/ModelTable.h"
#include "kernel/FileNames.h"
#include "kernel/Time.h"
#include "kernel/UpwardHooks.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kStack.h"
#include "stack/StackFixture.h"

namespace {

TEST(Vekt2kIdentity, BrandAndProductNameGiveTheCodes) {
  struct tBrand {
    int32_t Brand;
    uint16_t Manufacturer;
    uint32_t Unique;
  };
  for (const tBrand& b :
       {tBrand{0, 140, 0}, tBrand{5, 381, 0x100000}, tBrand{6, 1857, 0x100000}, tBrand{3, 0, 0}}) {
    EXPECT_EQ(tVekt2k::ManufacturerCodeOfBrand(b.Brand), b.Manufacturer) << b.Brand;
    EXPECT_EQ(tVekt2k::UniqueNumberOfBrand(b.Brand), b.Unique) << b.Brand;
  }
  struct tName {
    const char* Name;
    uint16_t Code;
  };
  for (const tName& n : {tName{"Velto-7-ZQM", 24758}, tName{"Velto-7x-ZQM", 7980}, tName{"Velto-7m", 19543},
                         tName{"Velto-7m-HD", 24758}, tName{"Quillonex7", 24758}}) {
    EXPECT_EQ(tVekt2k::ProductCodeOfName(n.Name), n.Code) << n.Name;
  }
}

std::string Padded(const std::string& text) { return text + std::string(31 - text.size(), ' '); }

TEST(Vekt2kIdentity, TheUniqueNumberAndTheSerialCodeComeFromTheSerialNumber) {
  struct tCase {
    int32_t Brand;
    uint32_t Serial;
    uint32_t Unique;
    const char* Code;
  };
  const tCase cases[] = {
      {0, 0, 0, "0"},
      {5, 0, 0x100000, "000000#"},
      {0, 123456, 23456, "123456"},
      {5, 123456, 0x100000 + 25152, "023456#"},
      {6, 7, 0x100007, "000007#"},
      {3, 32767, 32767, "32767"},
      {0, 0x7FFFFFFF, 83647, "2147483647"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.Brand << " serial " << c.Serial);
    EXPECT_EQ(tVekt2k::UniqueNumberOfSerial(c.Brand, c.Serial), c.Unique);
    char text[32];
    tVekt2k::WriteSerialCode(c.Brand, static_cast<int32_t>(c.Serial), text);
    EXPECT_STREQ(text, Padded(c.Code).c_str());
  }
  // A drawn number (1..32767) reads the same in both for every brand.
  for (int32_t brand : {0, 5, 6})
    for (uint32_t serial : {1u, 32767u}) {
      char text[32];
      tVekt2k::WriteSerialCode(brand, static_cast<int32_t>(serial), text);
      EXPECT_EQ(std::strtoul(text, nullptr, 10), tVekt2k::UniqueNumberOfSerial(brand, serial) & 0xFFFFF);
    }
}

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Vekt2kIdentity, AUnitWithoutASerialNumberDrawsOneOnceAndKeepsIt) {
  char pattern[] = "/tmp/vekt2k-serial.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path ini = fs::path(pattern) / "Quillonex7.ini";
  struct tCase {
    const char* Stored;  // the key's line, or none
    uint32_t Kept;       // 0: a new one is drawn
  };
  const tCase cases[] = {
      {nullptr, 0},
      {"SerialNumber=0", 0},
      {"SerialNumber=-4", 0},
      {"SerialNumber=12ab", 0},
      {"SerialNumber=", 0},
      {"SerialNumber=2147483648", 0},
      {"SerialNumber=4242", 4242},
      {"SerialNumber=123456", 123456},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Stored != nullptr ? c.Stored : "no key");
    {
      std::ofstream out(ini);
      out << "[Position]\nX=12\n[NMEA 2000]\nTCP=127.0.0.1:9\n";
      if (c.Stored != nullptr) out << c.Stored << "\n";
    }
    const uint32_t serial = tVekt2k::OwnSerialNumber(ini.c_str());
    if (c.Kept != 0) {
      EXPECT_EQ(serial, c.Kept);
    } else {
      EXPECT_GE(serial, 1u);
      EXPECT_LE(serial, 32767u);
    }
    // Kept beside what the file held, and read back the next time.
    const std::string text = ReadFile(ini);
    EXPECT_NE(text.find("SerialNumber=" + std::to_string(serial)), std::string::npos) << text;
    EXPECT_NE(text.find("X=12"), std::string::npos) << text;
    EXPECT_NE(text.find("TCP=127.0.0.1:9"), std::string::npos) << text;
    EXPECT_EQ(tVekt2k::OwnSerialNumber(ini.c_str()), serial);
  }
  // Without a file of its own the unit still has a number.
  const uint32_t unnamed = tVekt2k::OwnSerialNumber("");
  EXPECT_GE(unnamed, 1u);
  EXPECT_LE(unnamed, 32767u);
  fs::remove_all(pattern);
}

TEST(Vekt2kIdentity, TheTextsArePaddedWithBlanksAndCutToTheirField) {
  char text[32];
  tVekt2k::WriteModelId("Velto-7m", text);
  EXPECT_STREQ(text, Padded("Velto-7m Display").c_str());
  EXPECT_EQ(std::strlen(text), 31u);
  // A product name too long for the field is cut to 23 characters, so that
  // " Display" still fits and nothing is written past the field.
  tVekt2k::WriteModelId("AVeryLongExecutableNameOfThirtyTwo", text);
  EXPECT_STREQ(text, "AVeryLongExecutableName Display");
  tVekt2k::WriteModelId("TwentyThreeCharactersXY", text);
  EXPECT_STREQ(text, "TwentyThreeCharactersXY Display");
  tVekt2k::WriteSoftwareVersion(0, text);
  EXPECT_STREQ(text, Padded("2.0.2.dev.0  LN594E").c_str());
  tVekt2k::WriteSoftwareVersion(5, text);
  EXPECT_STREQ(text, Padded("01000_E 2.dev.0  LN594E").c_str());
  tVekt2k::WriteSerialCode(6, 123456, text);
  EXPECT_STREQ(text, Padded("023456#").c_str());
  tVekt2k::WriteSerialCode(0, 0, text);
  EXPECT_STREQ(text, Padded("0").c_str());
}

uint32_t FakeMs = 0;
uint32_t FakeClock() { return FakeMs; }

// A look into the program's stack, made under the host lock as every call
// into it is.
template <class tLook>
auto UnderHostLock(tLook look) {
  tNmea2000HostScope lock;
  return look();
}

// The node on the process's stack, the stack on the in-process bus.
struct Vekt2kNode : ::testing::Test {
  void SetUp() override {
    ResetProductForTest("/opt/units/KappilVyd");  // brand 5
    SetMillisecondSourceForTest(&FakeClock);
    tInProcessBus::Get().Reset();
    monitor = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
  }
  void TearDown() override {
    GetVekt2kHost().ResetForTest();
    SetMillisecondSourceForTest(nullptr);
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      FakeMs += 5;
      GetNmea2000Node()->Step();
      GetNmea2000Node()->AfterSteps();
    }
  }
  CanHandle monitor = -1;
};

TEST_F(Vekt2kNode, TheNodeClaimsItsPreferredAddressWithItsName) {
  // The unit's serial number, as its ".ini" keeps it.
  char pattern[] = "/tmp/vekt2k-node.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  ASSERT_TRUE(DeriveFileNames(std::string(pattern) + "/KappilVyd"));
  std::ofstream(IniFileName) << "[NMEA 2000]\nSerialNumber=4242\n";
  GetVekt2kHost().Start();
  ASSERT_EQ(GetVekt2kHost().IsStarted(), 1);
  ASSERT_EQ(GetVekt2kHost().IsReady(), 1);
  tVekt2k* node = GetNmea2000Node();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node, GetNmea2000NodeAgain());
  EXPECT_TRUE(HasNmea2000Node());
  const uint64_t name = node->GetOwnName(0);
  EXPECT_EQ(name >> 32, 0xC0A09600u);  // instances 0 by default
  EXPECT_EQ(static_cast<uint32_t>(name), (0x100000u + 4242) | (381u << 21));
  EXPECT_EQ(node->GetSerialNumber(), 4242u);
  EXPECT_EQ(node->GetProductInfo().Version, 1301);
  EXPECT_EQ(node->GetProductInfo().ProductCode, 24758);
  EXPECT_STREQ(node->GetProductInfo().ModelId, Padded("KappilVyd Display").c_str());
  EXPECT_STREQ(node->GetProductInfo().SerialCode, Padded("004242#").c_str());
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(UnderHostLock([] { return tN2kStack::Process().GetMainSource(0); }), 0);

  Steps(300);
  EXPECT_EQ(node->GetOwnAddress(0), 0);  // record 168's default for source 0
  CanFrame frame;
  bool claimed = false;
  while (tInProcessBus::Get().Receive(monitor, frame)) {
    if (N2kPgnOfField(N2kPgnField(frame.Identifier)) != kPgnAddressClaim) continue;
    claimed = true;
    EXPECT_EQ(N2kIdentifierSource(frame.Identifier), 0);
    EXPECT_EQ(N2kNameValue(frame.Data), name);
  }
  EXPECT_TRUE(claimed);
  EXPECT_EQ(node->GetOwnAddress(1), kN2kCannotClaim);  // source 1 is not opened
}

TEST_F(Vekt2kNode, TheNodeAnswersRequestsForItsProductInformationAndItsPgnLists) {
  GetVekt2kHost().Start();
  tVekt2k* node = GetNmea2000Node();
  Steps(300);
  ASSERT_EQ(node->GetOwnAddress(0), 0);
  CanFrame frame;
  while (tInProcessBus::Get().Receive(monitor, frame)) {}
  // As typed into the bus program: 18EAFF10#14F001, then 18EAFF10#00EE01.
  std::vector<CanFrame> seen;
  for (uint32_t pgn : {kPgnProductInformation, kPgnPgnList}) {
    tInProcessBus::Get().Send(monitor, n2ktest::Frame(6, N2kPgnTo(kPgnIsoRequest, kN2kGlobal), 0x10,
                                                      {uint8_t(pgn), uint8_t(pgn >> 8), uint8_t(pgn >> 16)}));
    Steps(30);
    while (tInProcessBus::Get().Receive(monitor, frame)) seen.push_back(frame);
  }
  const std::vector<n2ktest::tAssembled> products = n2ktest::FastPackets(seen, kPgnProductInformation);
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].Source, 0);
  const std::vector<uint8_t>& data = products[0].Data;
  ASSERT_EQ(data.size(), 134u);
  EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 36), Padded("KappilVyd Display") + " ");
  EXPECT_EQ(data[2] | data[3] << 8, node->GetProductInfo().ProductCode);

  const std::vector<n2ktest::tAssembled> lists = n2ktest::FastPackets(seen, kPgnPgnList);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].Destination, 0x10);
  EXPECT_EQ(
      lists[0].Data,
      n2ktest::Hex("00 00E800 00EA00 00EB00 00EC00 00EE00 00EE01 00ED01 00EF00 07FF00 0AFF00 0BFF00 "
                   "0DFF00 2BFF00 14F001 1AFC01 02FF01 0CFF01 18FF01 1DFF01 1EFF01 22FF01 23FF01 28FF01"));
  // The node's management PGNs: the makers' commands and 130828 sent,
  // 65293 and 128267 taken; the display's data: the navigation and
  // environment PGNs, 65291, 129540 and 130074 taken, 65291, 130074 and
  // the production test's 130818 both ways.
  EXPECT_EQ(
      lists[1].Data,
      n2ktest::Hex("01 00E800 00EA00 00EB00 00EC00 D8FE00 00EE00 00ED01 00EF00 05FF00 0BFF00 0DFF00 "
                   "2BFF00 C8FF00 14F001 12F101 13F101 03F501 0BF501 01F801 02F801 05F801 03FA01 04FA01 "
                   "1AFC01 06FD01 07FD01 08FD01 02FF01 18FF01 1DFF01 1EFF01 22FF01 23FF01"));
  // A fresh unit's source records name the unit itself, so after its
  // verification the selection keeps that choice rather than going idle,
  // and a query for the heading source (65323, group value 1) is answered
  // with the unit at its address.
  Steps(7 * 170);
  EXPECT_FALSE(UnderHostLock([] { return N2kSourceSelIsIdle(); }));
  while (tInProcessBus::Get().Receive(monitor, frame)) {}
  tInProcessBus::Get().Send(monitor, n2ktest::Frame(3, 65323, 0x10, {0x41, 0x9F, 255, 0, 1}));
  Steps(30);
  seen.clear();
  while (tInProcessBus::Get().Receive(monitor, frame)) seen.push_back(frame);
  const std::vector<n2ktest::tAssembled> answers = n2ktest::FastPackets(seen, 130840);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].Data.size(), 17u);
  EXPECT_EQ(answers[0].Data[3], 0);  // the heading
  EXPECT_EQ(answers[0].Data[5], 0);  // at the unit's address
  EXPECT_EQ(N2kNameValue(answers[0].Data.data() + 8), node->GetOwnName(0));
}

TEST_F(Vekt2kNode, AllSevenJobsRunOnTheSecondStepThenEachAfterItsReloadPlusTwo) {
  GetVekt2kHost().Start();
  tVekt2k* node = GetNmea2000Node();
  tN2kStack& stack = tN2kStack::Process();
  // The first step runs nothing: the claim has not begun.
  node->Step();
  EXPECT_EQ(node->Countdown(tVekt2k::kStackStep), -1);
  EXPECT_EQ(stack.ClaimState(0), 0);
  // The second runs all seven and reloads each.
  node->Step();
  const std::pair<tVekt2k::eCountdown, int32_t> reloads[] = {
      {tVekt2k::kStackStep, 5},       {tVekt2k::kBusCheck, 5},        {tVekt2k::kTransmitPass, 10},
      {tVekt2k::kDeviceListPoll, 20}, {tVekt2k::kCalculatedData, 50}, {tVekt2k::kOwnNameChanges, 100},
      {tVekt2k::kAlarmChecks, 200},
  };
  for (const auto& [countdown, reload] : reloads) EXPECT_EQ(node->Countdown(countdown), reload) << countdown;
  EXPECT_EQ(stack.ClaimState(0), 1);
  for (int i = 0; i < 6; ++i) node->Step();
  EXPECT_EQ(node->Countdown(tVekt2k::kBusCheck), -1);
  node->Step();  // the ninth: the second run
  EXPECT_EQ(node->Countdown(tVekt2k::kBusCheck), 5);
  EXPECT_EQ(node->Countdown(tVekt2k::kTransmitPass), 3);  // every twelfth
  EXPECT_EQ(node->Countdown(tVekt2k::kDeviceListPoll), 13);
}

// The stack may not use the kernel, so the node registers the hooks it
// installs there, with its task as their installer: the unit's check looks
// at them once the task has made the node, not while the store still loads.
TEST_F(Vekt2kNode, EveryStackHookIsRegisteredAndInstalledOnceTheTaskHasMadeTheNode) {
  GetVekt2kHost().Start();  // as the "Vekt2k" task does
  const char* const names[] = {
      "CanSetTimeHook",
      "tN2kStack::SetGuard",
      "N2kEventsSetFilterHook",
      "N2kEventsSetNotifyHook",
      "N2kEventsSetIdleHook",
      "N2kParamsSetHook1",
      "N2kParamsSetHook2",
      "N2kParamsSetHook3",
      "N2kParamsSetReadHook",
      "N2kParamsSetUpdateHook",
      "N2kParamsSetHook8",
      "N2kParamsSetGetValueHook",
      "N2kSourceSelSetChangeHook",
      "N2kSourceSelSetHook1",
      "N2kSourceSelSetHook3",
      "N2kSourceSelSetQuietHook",
  };
  const std::vector<tUpwardHookState> states = UpwardHookStates();
  for (const char* name : names) {
    const auto state = std::find_if(states.begin(), states.end(), [name](const tUpwardHookState& s) {
      return std::strcmp(s.Name, name) == 0;
    });
    ASSERT_NE(state, states.end()) << name << " is not registered";
    EXPECT_STREQ(state->Installer, "Vekt2k") << name;
    EXPECT_TRUE(state->Due) << name;
    EXPECT_TRUE(state->Installed) << name;
  }
}

TEST_F(Vekt2kNode, TheHostStartsOnceAndAgesItsSourcesEvery601Steps) {
  tVekt2kHost& host = GetVekt2kHost();
  host.Start();
  tVekt2k* node = GetNmea2000Node();
  host.Start();
  EXPECT_EQ(GetNmea2000Node(), node);
  for (int i = 0; i < 600; ++i) host.Step();
  EXPECT_EQ(host.AgeingCountdown(), 0);
  host.Step();
  EXPECT_EQ(host.AgeingCountdown(), tVekt2kHost::kAgeingReload);
}

}  // namespace
