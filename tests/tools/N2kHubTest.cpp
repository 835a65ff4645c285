// The bus program: its candump and cansend texts, and the hub relaying
// records between clients, logging them and sending input lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CandumpLine.h"
#include "N2kHub.h"

namespace {

// The first two tests check the text forms alone: a frame written as a log line, and an input line
// read into a frame. The others run a hub with two connected clients in a single thread, so
// records move only while a test calls Serve, mostly through Receive. A record one client sends is
// awaited at the other before the hub's state is checked, which proves that the hub has handled
// it.
TEST(CandumpLine, FramesAreWrittenAsCandumpLogLines) {
  tHubFrame frame;
  frame.Identifier = 0x18EEFF10;
  frame.Length = 8;
  const uint8_t name[8] = {0x00, 0x00, 0x10, 0x82, 0x00, 0x96, 0x50, 0xC0};
  std::memcpy(frame.Data, name, 8);
  EXPECT_EQ(FormatCandumpLine(1700000000123456ull, "hub0", frame),
            "(1700000000.123456) hub0 18EEFF10#00001082009650C0");
  // The time is in microseconds, so 7 becomes 0.000007, padded to six places. The identifier keeps
  // its leading zero, and only the first 3 of the 8 bytes in Data are written.
  frame.Identifier = 0x0DF01001;
  frame.Length = 3;
  EXPECT_EQ(FormatCandumpLine(7, "vcan0", frame), "(0.000007) vcan0 0DF01001#000010");
}

// Hex digits may be in either case, dots may part the bytes, and blanks or a carriage return
// around the text are ignored. Nothing after the # is a valid frame of length 0.
TEST(CandumpLine, CansendLinesAreReadStrictly) {
  struct tCase {
    const char* Line;
    bool Valid;
    uint32_t Identifier;
    uint8_t Length;
  };
  const tCase cases[] = {
      {"18EAFF22#00EE00", true, 0x18EAFF22, 3},
      {"  18eaff22#00.ee.00 \r", true, 0x18EAFF22, 3},
      {"18EAFF22#", true, 0x18EAFF22, 0},
      {"18EAFF22#0011223344556677", true, 0x18EAFF22, 8},
      {"18EAFF22#001122334455667788", false, 0, 0},  // nine bytes
      {"123#00", false, 0, 0},                       // a standard identifier
      {"18EAFF22#R", false, 0, 0},
      {"18EAFF22#0", false, 0, 0},
      {"18EAFG22#00", false, 0, 0},
      {"38EAFF22#00", false, 0, 0},  // more than 29 bits
      {"18EAFF22 00EE00", false, 0, 0},
  };
  for (const tCase& c : cases) {
    tHubFrame frame;
    std::string why;
    ASSERT_EQ(ParseCansendLine(c.Line, frame, why), c.Valid) << c.Line;
    if (!c.Valid) {
      EXPECT_FALSE(why.empty());
      // Identifier and Length mean nothing in the refused rows.
      continue;
    }
    EXPECT_EQ(frame.Identifier, c.Identifier);
    EXPECT_EQ(frame.Length, c.Length);
  }
}

struct N2kHubRelay : ::testing::Test {
  void SetUp() override {
    log = std::tmpfile();
    tN2kHub::tOptions options;
    // Port 0 lets the system pick a free port, which Port() then reports, so test runs side by
    // side do not collide.
    options.Port = 0;
    std::string why;
    ASSERT_TRUE(hub.Open(options, why)) << why;
    hub.SetLog(log);
    for (tCanTcpLink& client : clients) ASSERT_TRUE(client.Connect("127.0.0.1", hub.Port(), 1000));
    // The connections are taken in while the hub serves, so it gets up to 50 turns to count both
    // clients.
    for (int i = 0; i < 50 && hub.ClientCount() < 2; ++i) hub.Serve(20);
    ASSERT_EQ(hub.ClientCount(), 2u);
  }
  void TearDown() override { std::fclose(log); }
  // Serves until the client has a record (or gives up).
  bool Receive(tCanTcpLink& client, uint8_t record[12]) {
    for (int i = 0; i < 50; ++i) {
      // The hub has to serve before the client is asked, since the record may still be waiting in
      // the hub's sockets.
      hub.Serve(10);
      if (client.ReceiveRecord(record) == tCanReceive::Record) return true;
    }
    return false;
  }
  std::string Log() {
    std::fflush(log);
    // The hub writes to this same stream. Reading it to its end puts the position back behind the
    // last line, and C allows writing to follow reading there without another seek.
    std::rewind(log);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, log)) text += buffer;
    return text;
  }

  tN2kHub hub;
  tCanTcpLink clients[2];
  FILE* log = nullptr;
};

TEST_F(N2kHubRelay, ARecordReachesTheOtherClientsAndTheLog) {
  uint8_t record[12];
  const uint8_t data[8] = {0x00, 0x00, 0x10, 0x82, 0x00, 0x96, 0x50, 0xC0};
  PackCanRecord(0x18EEFF10, data, record);
  ASSERT_EQ(clients[0].SendRecord(record), tCanSend::Sent);
  uint8_t got[12];
  ASSERT_TRUE(Receive(clients[1], got));
  EXPECT_EQ(std::memcmp(got, record, 12), 0);
  EXPECT_NE(clients[0].ReceiveRecord(got), tCanReceive::Record);  // not back to its sender
  const std::string line = Log();
  // The search starts at the blank after the time, which differs from run to run.
  EXPECT_NE(line.find(" hub0 18EEFF10#00001082009650C0\n"), std::string::npos) << line;
  EXPECT_EQ(line[0], '(');
}

TEST_F(N2kHubRelay, InputLinesGoToEveryClientPaddedToEightBytes) {
  std::string why;
  ASSERT_TRUE(hub.SendLine("18EAFF22#00EE00", why)) << why;
  EXPECT_FALSE(hub.SendLine("18EAFF22#00EE0", why));
  for (tCanTcpLink& client : clients) {
    uint8_t got[12];
    ASSERT_TRUE(Receive(client, got));
    uint32_t identifier = 0;
    uint8_t data[8];
    UnpackCanRecord(got, identifier, data);
    EXPECT_EQ(identifier, 0x18EAFF22u);
    // A 12-byte record has no room for a length beside its identifier and eight data bytes, so the
    // three given bytes are filled up with 0xFF.
    const uint8_t expected[8] = {0x00, 0xEE, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(data, expected, 8), 0);
  }
  // The log keeps the frame as it was entered, without the filling.
  EXPECT_NE(Log().find(" 18EAFF22#00EE00\n"), std::string::npos);
}

TEST_F(N2kHubRelay, TwoConnectionsClaimingOneNameAreWarnedOf) {
  const uint8_t name[8] = {0x00, 0x00, 0x10, 0x82, 0x00, 0x96, 0x50, 0xC0};
  uint8_t other[8];
  std::memcpy(other, name, 8);
  other[0] = 0x01;  // another unique number
  struct tStep {
    int Client;
    const uint8_t* Name;
    size_t Clashes;  // after it
  };
  // All steps use the same identifier, so the source address cannot tell the clients apart; a
  // clash takes one NAME from two connections.
  const tStep steps[] = {
      {0, name, 0},  {0, name, 0},  // a connection claiming again is no clash
      {1, other, 0},                // a NAME of its own
      {1, name, 1},                 // the NAME the first holds
      {1, name, 1},                 // told once
  };
  for (const tStep& s : steps) {
    uint8_t record[12];
    PackCanRecord(0x18EEFF10, s.Name, record);
    ASSERT_EQ(clients[s.Client].SendRecord(record), tCanSend::Sent);
    uint8_t got[12];
    ASSERT_TRUE(Receive(clients[1 - s.Client], got));
    EXPECT_EQ(hub.NameClashes(), s.Clashes);
  }
}

TEST_F(N2kHubRelay, OnlyAddressClaimsCountAsClaimsOfANamePgnListsDoNot) {
  // Both send the same last frame of their PGN lists (126464: data page 1,
  // PDU format 0xEE), and a claim with those bytes from another address:
  // only the claims are claims.
  const uint8_t bytes[8] = {0x2E, 0x23, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
  struct tStep {
    int Client;
    uint32_t Identifier;
    size_t Clashes;
  };
  // The lowest bit of the identifier's first byte is the data page: 0x18EE gives 0xEE00, which is
  // 60928, and 0x19EE gives 0x1EE00, which is 126464. If the page were ignored, the second step
  // would already count a clash.
  const tStep steps[] = {
      {0, 0x19EEFF10, 0}, {1, 0x19EEFF11, 0},  // 126464 to everybody
      {0, 0x19EE1110, 0}, {1, 0x19EE1011, 0},  // 126464 to one another
      {0, 0x18EEFF10, 0}, {1, 0x18EEFF11, 1},  // 60928
  };
  for (const tStep& s : steps) {
    uint8_t record[12];
    PackCanRecord(s.Identifier, bytes, record);
    ASSERT_EQ(clients[s.Client].SendRecord(record), tCanSend::Sent);
    uint8_t got[12];
    ASSERT_TRUE(Receive(clients[1 - s.Client], got));
    EXPECT_EQ(hub.NameClashes(), s.Clashes) << std::hex << s.Identifier;
  }
}

TEST_F(N2kHubRelay, AClientThatLeavesIsForgotten) {
  clients[0].Close();
  // The hub notices the closed connection only while it serves.
  for (int i = 0; i < 50 && hub.ClientCount() > 1; ++i) hub.Serve(10);
  EXPECT_EQ(hub.ClientCount(), 1u);
  std::string why;
  ASSERT_TRUE(hub.SendLine("18EAFF22#01", why));
  uint8_t got[12];
  EXPECT_TRUE(Receive(clients[1], got));
}

}  // namespace
