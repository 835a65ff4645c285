// Where the bus program is, and the record reassembly on its own.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/CanTcpLink.h"

namespace {

TEST(CanTcpAddress, HostAndPortAreParsedStrictly) {
  struct tCase {
    const char* Text;
    bool Valid;
    const char* Host;
    uint16_t Port;
  };
  // The refused rows sit on the edges of the accepted ones: port 65535 passes and 65536 does not,
  // port 0 is out, and a sign or a trailing letter spoils the whole text.
  const tCase cases[] = {
      {"127.0.0.1:8084", true, "127.0.0.1", 8084},
      {"hub.local:1", true, "hub.local", 1},
      {"127.0.0.1:65535", true, "127.0.0.1", 65535},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1", false, "", 0},
      {":8084", false, "", 0},
      {"127.0.0.1:80a", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:+80", false, "", 0},
  };
  for (const tCase& c : cases) {
    std::string host;
    uint16_t port = 0;
    ASSERT_EQ(ParseHostAndPort(c.Text, host, port), c.Valid) << c.Text;
    // A refused text is judged by the return value alone; what it leaves in host and port is not
    // checked.
    if (!c.Valid) continue;
    EXPECT_EQ(host, c.Host);
    EXPECT_EQ(port, c.Port);
  }
}

TEST(CanTcpAddress, TheEnvironmentComesBeforeTheIniFileAndBothBeforeThisHost) {
  // A value inherited from the shell would win over the default tested first, so it is removed.
  unsetenv("EMU_N2K_TCP");
  std::string host;
  std::string own;
  uint16_t port = 0;
  ASSERT_TRUE(GetCanTcpAddress(host, port, own)) << "this host's name has no IPv4 address";
  EXPECT_EQ(host, own);
  EXPECT_EQ(port, 8084);

  char path[] = "/tmp/can-tcp-ini.XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "[NMEA 2000]\nTCP=10.1.2.3:9000\n";
  // One byte less than the array keeps the terminating NUL out of the file.
  ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
  close(fd);
  // The address must be kept by the load itself, because the file is gone before GetCanTcpAddress
  // is asked.
  LoadCanTcpSettings(path);
  std::remove(path);
  ASSERT_TRUE(GetCanTcpAddress(host, port, own));
  EXPECT_EQ(host, "10.1.2.3");
  EXPECT_EQ(port, 9000);
  // The third argument names this host only when the default is used; with a configured address it
  // comes back empty, even though the first call had filled it.
  EXPECT_TRUE(own.empty());

  setenv("EMU_N2K_TCP", "127.0.0.1:8085", 1);
  ASSERT_TRUE(GetCanTcpAddress(host, port, own));
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 8085);
  // A malformed variable makes the call fail; it does not fall back to the ini address loaded
  // above.
  setenv("EMU_N2K_TCP", "nonsense", 1);
  EXPECT_FALSE(GetCanTcpAddress(host, port, own));
  unsetenv("EMU_N2K_TCP");
}

TEST(CanRecordReader, HandsOutWholeRecordsWhateverTheReads) {
  tCanRecordReader reader;
  uint8_t stream[36];
  // Each byte holds its own offset, so the first byte of a record tells where in the stream it
  // began.
  for (int i = 0; i < 36; ++i) stream[i] = static_cast<uint8_t>(i);
  // 5 + 10 + 21 bytes: nothing, one record, two more.
  const size_t reads[] = {5, 10, 21};
  size_t offset = 0;
  std::vector<int> firsts;
  for (size_t n : reads) {
    ASSERT_GE(reader.Space(), n);
    std::memcpy(reader.Tail(), stream + offset, n);
    reader.Commit(n);
    offset += n;
    uint8_t record[kCanRecordSize];
    while (reader.Take(record)) firsts.push_back(record[0]);
  }
  // After 15 bytes record 0 is out and bytes 12 to 14 stay buffered; the next 21 bring that to 24,
  // which gives the records at 12 and 24 with nothing left over.
  EXPECT_EQ(firsts, (std::vector<int>{0, 12, 24}));
  EXPECT_EQ(reader.Buffered(), 0u);
  // Commit never goes past the space there is.
  reader.Commit(reader.Space() + 100);
  // The reader was empty, so the clamped count fills it exactly to its capacity.
  EXPECT_EQ(reader.Buffered(), tCanRecordReader::kCapacity);
}

}  // namespace
