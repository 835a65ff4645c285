// The scripted bus device: its script, and what it does on a bus with its
// own stack (claim, product information, the script's messages).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "N2kPeer.h"
#include "PeerScript.h"
#include "TreePaths.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kApi.h"

namespace {

// The script tests hand text to ParsePeerScript and check the fields it fills or the reason it
// gives. The bus tests build a peer from such a script, attach its stack to the in-process bus and
// watch the frames from a node of their own. This variable is their clock: Run moves it on and the
// peer reads it through PeerClock, so seconds of bus time pass without waiting. It has to be set,
// and the stack attached, before the peer starts.
uint32_t PeerNow = 0;
uint32_t PeerClock() { return PeerNow; }

TEST(PeerScript, AScriptGivesTheDeviceAndItsMessages) {
  const std::string text =
      "# a compass\n"
      "name 102 1857 140 60 9 3 4   # instance 9: lower 1, upper 1\n"
      "product 9102 Peer heading sensor\n"
      "software  1.0.0 \n"
      "serial 102\n"
      "address 41\n"
      "every 100 2 127250 01 2154 FF7FFF7F FC\n"
      "after 5000 3 130074 00 00 01 00 01 00 00 00 FF FF 4D\n";
  tPeerScript script;
  std::string why;
  ASSERT_TRUE(ParsePeerScript(text, script, why)) << why;
  EXPECT_EQ(script.Name.UniqueNumber, 102u);
  EXPECT_EQ(script.Name.ManufacturerCode, 1857);
  EXPECT_EQ(script.Name.Function, 140);
  EXPECT_EQ(script.Name.DeviceClass, 60);
  // The lower instance is the low three bits and the upper one the rest: 9 is 1 * 8 + 1.
  EXPECT_EQ(script.Name.InstanceLower, 1);
  EXPECT_EQ(script.Name.InstanceUpper, 1);
  EXPECT_EQ(script.Name.SystemInstance, 3);
  EXPECT_EQ(script.Name.IndustryGroup, 4);
  EXPECT_EQ(script.Product.ProductCode, 9102);
  EXPECT_STREQ(script.Product.ModelId, "Peer heading sensor");
  // The blanks around the text in the script are dropped.
  EXPECT_STREQ(script.Product.SoftwareVersion, "1.0.0");
  EXPECT_STREQ(script.Product.SerialCode, "102");
  EXPECT_EQ(script.Address, 41);
  ASSERT_EQ(script.Messages.size(), 2u);
  EXPECT_TRUE(script.Messages[0].Repeats);
  EXPECT_EQ(script.Messages[0].Milliseconds, 100u);
  EXPECT_EQ(script.Messages[0].Pgn, 127250u);
  // Blanks between groups do not matter: 2154 is the bytes 0x21 and 0x54, in the order written.
  // These eight bytes still fit one frame, while the second message has eleven and needs a fast
  // packet.
  EXPECT_EQ(script.Messages[0].Bytes, (std::vector<uint8_t>{1, 0x21, 0x54, 0xFF, 0x7F, 0xFF, 0x7F, 0xFC}));
  EXPECT_FALSE(script.Messages[0].IsFastPacket());
  EXPECT_FALSE(script.Messages[1].Repeats);
  EXPECT_EQ(script.Messages[1].Priority, 3);
  EXPECT_TRUE(script.Messages[1].IsFastPacket());
}

TEST(PeerScript, ABadLineIsRefusedWithItsNumber) {
  struct tCase {
    const char* Text;
    const char* Why;
  };
  // Many rows are one past a limit. The NAME fields end at 21 bits (2097152), 11 bits (2048), 7
  // bits (128), 8 bits for the instance (256), 4 bits (16) and 3 bits (8), and a PGN at 17 bits
  // (131072). 59905 is 0xEA01, whose low byte would be a destination. The rows with -1 and -100
  // matter because C's number readers accept a sign. A script without a name is refused as a
  // whole, so that reason has no line number.
  const tCase cases[] = {
      {"product 1 x\n", "names no device"},
      {"name 1 2 3\n", "line 1: name needs"},
      {"name 2097152 1 2 3\n", "line 1: name needs"},
      {"name 1 2048 2 3\n", "line 1: name needs"},
      {"name 1 2 3 128\n", "line 1: name needs"},
      {"name 1 2 3 4 256\n", "line 1: instance"},
      {"name 1 2 3 4 0 16\n", "line 1: instance"},
      {"name 1 2 3 4 0 0 8\n", "line 1: instance"},
      {"name 1 2 3 4\naddress 252\n", "line 2: an address"},
      {"name 1 2 3 4\nproduct 70000 x\n", "line 2: product code"},
      {"name 1 2 3 4\nproduct 1\n", "line 2: a text"},
      {"name 1 2 3 4\nserial 123456789012345678901234567890123\n", "line 2: a text"},
      {"name 1 2 3 4\nevery 9 2 127250 01\n", "line 2: a period"},
      {"name 1 2 3 4\nafter 3600001 2 127250 01\n", "line 2: a wait"},
      {"name 1 2 3 4\nevery 100 8 127250 01\n", "line 2: priority"},
      {"name 1 2 3 4\nevery 100 2 131072 01\n", "line 2: priority"},
      {"name 1 2 3 4\nevery 100 2 59905 01\n", "line 2: a destination"},
      {"name 1 2 3 4\nevery 100 2 60928 01\n", "line 2: the peer's stack"},
      {"name 1 2 3 4\nevery 100 2 127250\n", "line 2: a message has"},
      {"name 1 2 3 4\nevery 100 2 127250 0\n", "line 2: bytes come in pairs"},
      {"name 1 2 3 4\nevery 100 2 127250 0G\n", "line 2: not a hex byte"},
      {"name 1 2 3 4\nevery 100 2 127250 -1\n", "line 2: not a hex byte"},
      {"name 1 2 3 4\nevery -100 2 127250 01\n", "line 2: a period"},
      {"name 1 2 3 4\nsend 100 2 127250 01\n", "line 2: unknown statement send"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Text);
    tPeerScript script;
    std::string why;
    EXPECT_FALSE(ParsePeerScript(c.Text, script, why));
    EXPECT_NE(why.find(c.Why), std::string::npos) << why;
  }
  // 223 bytes is a fast packet's most; 224 is refused.
  std::string longest = "name 1 2 3 4\nevery 100 2 130074";
  // A fast packet's first frame carries 6 bytes and up to 31 more carry 7 each: 6 + 31 * 7 = 223.
  for (int i = 0; i < 223; ++i) longest += " AB";
  tPeerScript script;
  std::string why;
  EXPECT_TRUE(ParsePeerScript(longest, script, why)) << why;
  EXPECT_FALSE(ParsePeerScript(longest + " AB", script, why));
}

TEST(PeerScript, AnswersAndInstanceCommandsAreCheckedLikeMessages) {
  struct tCase {
    const char* Line;
    bool Read;
  };
  // 65293 can be answered with but is no instance command. The last row has nine bytes, one more
  // than a single frame holds.
  const tCase cases[] = {
      {"answer 6 65293 8C 80 FF 00 CF 00 F1 FF", true},
      {"instance-command 65287", true},
      {"instance-command 65290", true},
      {"instance-command 65293", false},
      {"answer 6 59904 00 EE 00", false},
      {"answer 6 60928 01 02", false},
      {"answer 6 130074 00 01 02 03 04 05 06 07 08", false},
  };
  for (const tCase& c : cases) {
    tPeerScript script;
    std::string why;
    EXPECT_EQ(ParsePeerScript(std::string("name 1 2 3 4\n") + c.Line, script, why), c.Read) << c.Line << why;
  }
}

TEST(PeerScript, TheBundledScriptsAreReadable) {
  int read = 0;
  for (const auto& file : std::filesystem::directory_iterator(FwSourceDir() + "/data/n2k")) {
    if (file.path().extension() != ".txt") continue;
    SCOPED_TRACE(file.path().filename().string());
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    tPeerScript script;
    std::string why;
    EXPECT_TRUE(ParsePeerScript(text.str(), script, why)) << why;
    EXPECT_FALSE(script.Messages.empty());
    EXPECT_NE(script.Product.ModelId[0], '\0');
    ++read;
  }
  // Without this count the test would pass on a directory with no scripts in it.
  EXPECT_GE(read, 5);
}

// The peer on the in-process bus, a monitor watching every frame.
struct PeerOnBus : ::testing::Test {
  // The bus is one object for the whole process, so it is reset before each test. The monitor
  // opens after the reset and before any peer exists, so it sees a peer's first frame.
  void SetUp() override {
    tInProcessBus::Get().Reset();
    PeerNow = 1000;
    Monitor = tInProcessBus::Get().OpenNode();
  }
  // The clock moves before each step, in steps of 10 ms, so a time that is no multiple of ten is
  // rounded up: 15 runs for 20.
  void Run(tN2kPeer& peer, uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      PeerNow += 10;
      peer.Step();
    }
  }
  // This empties the monitor's queue, so each call gives only the frames since the last one.
  std::vector<CanFrame> Seen() {
    std::vector<CanFrame> frames;
    CanFrame frame;
    while (tInProcessBus::Get().Receive(Monitor, frame)) frames.push_back(frame);
    return frames;
  }
  // The destination is left out of the comparison, so a claim to everybody counts as 60928. Frames
  // are counted, not messages: a fast packet counts once for each of its frames.
  static int CountOf(const std::vector<CanFrame>& frames, uint32_t pgn) {
    int count = 0;
    for (const CanFrame& frame : frames)
      if (N2kPgnOfField(N2kPgnField(frame.Identifier)) == pgn) ++count;
    return count;
  }
  CanHandle Monitor = -1;
};

TEST_F(PeerOnBus, ItClaimsWithItsNameAnswersForItsProductAndSendsOnTime) {
  tPeerScript script;
  std::string why;
  ASSERT_TRUE(
      ParsePeerScript("name 77 1857 140 60\nproduct 42 Peer under test\naddress 41\n"
                      "every 100 2 127250 01 2154 FF7FFF7F FC\n"
                      "after 500 3 130074 00 00 01 00 01 00 00 00 FF FF 4D 00\n",
                      script, why))
      << why;
  tN2kPeer peer(script);
  tInProcessBus::Attach(peer.Stack());
  peer.Start(&PeerClock);
  // Until its claim goes out (after a random delay), then nothing else goes
  // out before the address is held.
  std::vector<CanFrame> frames;
  // The short runs stop at the first frame seen, so the peer has no time to get past its claim
  // before the checks below.
  for (int i = 0; i < 100 && frames.empty(); ++i) {
    Run(peer, 10);
    frames = Seen();
  }
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(CountOf(frames, kPgnAddressClaim), 1);
  EXPECT_EQ(N2kIdentifierSource(frames[0].Identifier), 41);
  uint8_t name[8];
  N2kJoinName(script.Name, name);
  EXPECT_EQ(std::vector<uint8_t>(frames[0].Data, frames[0].Data + 8), std::vector<uint8_t>(name, name + 8));
  EXPECT_EQ(peer.Address(), 255) << "claiming";

  Run(peer, 1000);
  ASSERT_EQ(peer.Address(), 41);
  frames = Seen();
  // About every 100 ms from the claim, and the one-off once, as a fast packet
  // (a first frame and a second).
  const int headings = CountOf(frames, 127250);
  EXPECT_GE(headings, 9);
  EXPECT_LE(headings, 11);
  // Twelve bytes go out as 6 in the first frame and 6 in the second.
  EXPECT_EQ(CountOf(frames, 130074), 2);
  Run(peer, 1000);
  frames = Seen();
  EXPECT_EQ(CountOf(frames, 130074), 0) << "sent once";
  EXPECT_GE(CountOf(frames, 127250), 9);

  // A request for its product information is answered with the script's.
  CanFrame request;
  // The monitor asks as address 9, and the request goes to address 41 alone.
  request.Identifier = N2kMakeIdentifier(6, N2kPgnTo(kPgnIsoRequest, 41), 9);
  request.Length = 3;
  // The PGN goes low byte first: 126996 is 0x1F014, sent as 14 F0 01.
  request.Data[0] = kPgnProductInformation & 0xFF;
  request.Data[1] = (kPgnProductInformation >> 8) & 0xFF;
  request.Data[2] = kPgnProductInformation >> 16;
  tInProcessBus::Get().Send(Monitor, request);
  Run(peer, 100);
  frames = Seen();
  std::vector<uint8_t> product;
  for (const CanFrame& frame : frames) {
    if (N2kPgnOfField(N2kPgnField(frame.Identifier)) != kPgnProductInformation) continue;
    // The low five bits of a fast packet's first byte number its frames. Frame 0 has a length byte
    // after it, so its data start at byte 2, and those of later frames at byte 1. The pieces are
    // joined in order of arrival.
    const bool first = (frame.Data[0] & 0x1F) == 0;
    product.insert(product.end(), frame.Data + (first ? 2 : 1), frame.Data + 8);
  }
  // Two bytes of version, two of product code and 32 of model text make 36.
  ASSERT_GE(product.size(), 36u);
  EXPECT_EQ(product[2] | product[3] << 8, 42);
  // The name has 15 characters, so the sixteenth shows that the field is filled up with blanks.
  EXPECT_EQ(std::string(product.begin() + 4, product.begin() + 20), "Peer under test ");
}

TEST_F(PeerOnBus, APeerThatLosesItsAddressStartsItsScriptAgainAfterTheNewClaim) {
  tPeerScript script;
  std::string why;
  ASSERT_TRUE(ParsePeerScript("name 77 1857 140 60\naddress 41\nafter 300 3 127250 01 2154 FF7FFF7F FC\n",
                              script, why))
      << why;
  tN2kPeer peer(script);
  tInProcessBus::Attach(peer.Stack());
  peer.Start(&PeerClock);
  Run(peer, 1000);
  ASSERT_EQ(peer.Address(), 41);
  // Seen also takes this first one-off out of the queue, so the count after the new claim does not
  // include it.
  EXPECT_EQ(CountOf(Seen(), 127250), 1);
  // A device with a lower NAME (it wins) claims 41: the peer moves on.
  CanFrame claim;
  claim.Identifier = N2kMakeIdentifier(6, N2kPgnTo(kPgnAddressClaim, kN2kGlobal), 41);
  claim.Length = 8;
  N2kNameBytes(1, claim.Data);
  tInProcessBus::Get().Send(Monitor, claim);
  // The time has to cover the new claim, the wait until the address is held and the script's 300
  // ms counted afresh.
  Run(peer, 1500);
  EXPECT_NE(peer.Address(), 41);
  // This also rules out 255, which the peer reports while it is still claiming.
  EXPECT_LE(peer.Address(), kN2kLastAddress);
  const std::vector<CanFrame> frames = Seen();
  ASSERT_EQ(CountOf(frames, 127250), 1) << "the one-off again, from the new address";
  for (const CanFrame& frame : frames) {
    if (N2kPgnOfField(N2kPgnField(frame.Identifier)) == 127250) {
      EXPECT_EQ(N2kIdentifierSource(frame.Identifier), peer.Address());
    }
  }
}

}  // namespace
