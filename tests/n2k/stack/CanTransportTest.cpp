// The CAN layer: loop-back stack, bus-off, driver frames, channel opening,
// statistics, the choice of transport (real dlopen of fixture libraries),
// TCP records against a listener of the test, and SocketCAN where the host
// has it.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "StackFixture.h"
#include "TreePaths.h"
#include "platform/DebugOutput.h"
#include "platform/SocketCan.h"

using namespace n2ktest;

namespace {

// The variant becomes part of the library's file name. "absent" is used for a path where nothing
// can be loaded, so the cases can mix real and missing libraries through the same helper.
std::string Fixture(const char* variant) {
  return std::string(FwBinaryDir() + "/lib/libcanfixture_") + variant + ".so";
}

// All eight data bytes are filled whatever the length, counting up from n and wrapping at 256.
// Numbered(0x55, 3) therefore still holds 0x58 to 0x5C beyond its three bytes, which the TCP
// record test relies on.
CanFrame Numbered(uint32_t n, uint8_t length = 8) {
  CanFrame frame;
  frame.Identifier = 0x18000000 | n;
  frame.Length = length;
  for (int i = 0; i < 8; ++i) frame.Data[i] = static_cast<uint8_t>(n + i);
  return frame;
}

// A stack whose channel is open on the in-process bus, not stepped.
struct CanLayer : tBusFixture {
  // The stack is attached to the in-process bus before Init, because Init settles which transport
  // is used. The tests can then read and write on channel 0 at once.
  void SetUp() override {
    tBusFixture::SetUp();
    tInProcessBus::Attach(stack);
    stack.Init();
    ASSERT_EQ(stack.CanOpenChannel(0), kCanOk);
  }
  tN2kStack stack;
  const CanFrame first = Numbered(1);
};

// The bus frame is injected first and yet read last: waiting echoes are served before the bus, and
// among themselves the latest written comes out first.
TEST_F(CanLayer, EchoedFramesComeBackNewestFirstBeforeTheBus) {
  Inject(Numbered(100));
  for (uint32_t n = 1; n <= 3; ++n) {
    const CanFrame frame = Numbered(n);
    // The last argument asks for an echo. With 1 the frame goes out and is also kept for the
    // stack's own next reads; with 0 it only goes out.
    ASSERT_EQ(stack.CanWrite(0, &frame, 1), kCanOk);
  }
  CanFrame frame;
  // Writing 1, 2, 3 after injecting 100 gives 3, 2, 1, 100. The low byte of the identifier is
  // enough to tell them apart because the numbers used stay below 256.
  for (uint32_t expected : {3u, 2u, 1u, 100u}) {
    ASSERT_EQ(stack.CanRead(0, &frame), kCanOk);
    EXPECT_EQ(frame.Identifier & 0xFF, expected);
  }
  EXPECT_EQ(stack.CanRead(0, &frame), kCanNoMessage);
  EXPECT_EQ(Seen().size(), 3u);  // echoed frames go on the bus too
  // Four frames were read, but the count is 1: an echo taken back by the stack is not counted as
  // received from the bus.
  EXPECT_EQ(stack.Transport().ReceivedFrames(), 1u);
  EXPECT_EQ(stack.Transport().TransmittedFrames(), 3u);
}

// The loop-back holds 255 frames. When it is full, a write that asks for an echo is refused as a
// whole, so the frame is not sent without its echo either.
TEST_F(CanLayer, The256thEchoIsRefusedAndNotSent) {
  for (uint32_t n = 0; n < 255; ++n) ASSERT_EQ(stack.CanWrite(0, &first, 1), kCanOk) << n;
  EXPECT_EQ(stack.CanWrite(0, &first, 1), kCanBufferFull);
  // The count is still 255 after the refused write, which shows that room for the echo is settled
  // before anything reaches the bus.
  EXPECT_EQ(Seen().size(), 255u);
  EXPECT_EQ(stack.CanWrite(0, &first, 0), kCanOk);  // without echo it still goes
}

// An echo is left waiting when the bus goes off. The calls made during bus-off must report that
// state instead of handing out the echo, and must discard it, so that old frames do not surface
// once the bus is back.
TEST_F(CanLayer, BusOffEmptiesTheLoopBackAndStopsReadsAndWrites) {
  ASSERT_EQ(stack.CanWrite(0, &first, 1), kCanOk);
  tInProcessBus::Get().SetBusOff(stack.Transport().Channel(), true);
  CanFrame frame;
  EXPECT_EQ(stack.CanRead(0, &frame), kCanBusOffCode);
  EXPECT_EQ(stack.CanWrite(0, &first, 1), kCanBusOffCode);
  tInProcessBus::Get().SetBusOff(stack.Transport().Channel(), false);
  EXPECT_EQ(stack.CanRead(0, &frame), kCanNoMessage);  // the echo is gone
  EXPECT_EQ(stack.CanWrite(0, &first, 0), kCanOk);
}

TEST_F(CanLayer, DriverFramesKeepAtMostEightBytesAndOnlyExtendedIdentifiers) {
  struct tCase {
    unsigned Flags;
    unsigned LengthCode;
    CanStatus Result;
    uint8_t Length;
  };
  // The length code is cut to its low four bits and then limited to 8: 0x13 gives 3, while 9 and
  // 15 give 8. Flags of 4 alone let a frame through; 2, or 4 with 0x20 added, makes the read
  // answer that there is no message.
  const tCase cases[] = {{4, 3, kCanOk, 3},
                         {4, 8, kCanOk, 8},
                         {4, 9, kCanOk, 8},
                         {4, 15, kCanOk, 8},
                         {4, 0x13, kCanOk, 3},
                         {2, 8, kCanNoMessage, 0},
                         {4 | 0x20, 8, kCanNoMessage, 0}};
  for (const tCase& c : cases) {
    tInProcessBus::Get().SendRaw(Monitor, Numbered(7), c.Flags, c.LengthCode);
    CanFrame frame;
    EXPECT_EQ(stack.CanRead(0, &frame), c.Result) << c.Flags << "/" << c.LengthCode;
    if (c.Result == kCanOk) {
      EXPECT_EQ(frame.Length, c.Length) << c.LengthCode;
    }
  }
}

// One frame read and one written without echo must show as 1 and 1. A channel other than 0 or a
// null result pointer is answered with kCanBadArgument.
TEST_F(CanLayer, TheBusStatisticsCountFrames) {
  Inject(Numbered(1));
  CanFrame frame;
  ASSERT_EQ(stack.CanRead(0, &frame), kCanOk);
  ASSERT_EQ(stack.CanWrite(0, &first, 0), kCanOk);
  CanBusStatistics statistics;
  EXPECT_EQ(stack.CanGetBusStatistics(0, &statistics), kCanOk);
  EXPECT_EQ(statistics.BusOff, 0);
  EXPECT_EQ(statistics.ReceivedFrames, 1u);
  EXPECT_EQ(statistics.TransmittedFrames, 1u);
  EXPECT_EQ(stack.CanGetBusStatistics(1, &statistics), kCanBadArgument);
  EXPECT_EQ(stack.CanGetBusStatistics(0, nullptr), kCanBadArgument);
  stack.CanResetCounters();
  stack.CanGetBusStatistics(0, &statistics);
  // The counters are unsigned, so a sum of zero after the reset checks both at once.
  EXPECT_EQ(statistics.ReceivedFrames + statistics.TransmittedFrames, 0u);
}

// A TCP listener on 127.0.0.1 standing for the bus program.
struct tListener {
  // The listener owns this descriptor and closes it in its destructor; -1 means there is nothing
  // left to close.
  int Fd = -1;
  uint16_t Port = 0;
  explicit tListener(int receiveBuffer = 0) {
    Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The receive buffer is set on the listening socket before listen, so that accepted
    // connections inherit the small size. Setting it after accept would be too late to keep the
    // window small from the start.
    if (receiveBuffer > 0) setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so the kernel picks a free one. getsockname then reads
    // back which, and tests running side by side do not fight over a fixed number.
    bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(Fd, 4);
    socklen_t size = sizeof address;
    getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &size);
    Port = ntohs(address.sin_port);
  }
  ~tListener() {
    if (Fd >= 0) close(Fd);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(Port); }
  // Waits at most two seconds so that a stack that never connects fails the test instead of
  // hanging it. Returns -1 on a time-out; otherwise the caller owns the descriptor.
  int Accept() {
    pollfd watch{Fd, POLLIN, 0};
    if (poll(&watch, 1, 2000) != 1) return -1;
    return accept(Fd, nullptr, nullptr);
  }
};

// A port nobody listens on.
std::string ClosedAddress() {
  // Binds a port to learn a free number and then gives it up, so a connection there is refused at
  // once.
  tListener gone;
  const std::string address = gone.Address();
  close(gone.Fd);
  // Without this the destructor would close the same number a second time, and by then it could
  // belong to another descriptor.
  gone.Fd = -1;
  return address;
}

// Also true when the other side has closed, because the end of a stream makes a socket readable.
// The test of the leaving peer depends on that.
bool WaitReadable(int fd, int ms = 2000) {
  pollfd watch{fd, POLLIN, 0};
  return poll(&watch, 1, ms) == 1;
}

// Writes the 12-byte record: the identifier lowest byte first, then eight data bytes counting up
// from fill. 0x18EEFF01 becomes 01 FF EE 18. The record has no place for a length.
void PutRecord(uint8_t* out, uint32_t identifier, uint8_t fill) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(identifier >> (8 * i));
  for (int i = 0; i < 8; ++i) out[4 + i] = static_cast<uint8_t>(fill + i);
}

// Holds both ends of one TCP connection: the stack under test, and the peer descriptor through
// which a test plays the bus program. The stack finds the listener through EMU_N2K_TCP, which must
// be set before Init and is removed again in TearDown.
struct TcpTransport : ::testing::Test {
  void Connect(int receiveBuffer = 0) {
    // A test may connect several times. The earlier peer is closed first; the listener and the
    // stack are replaced by new ones, so counters and half-read records start afresh.
    if (peer >= 0) close(peer);
    listener = std::make_unique<tListener>(receiveBuffer);
    setenv("EMU_N2K_TCP", listener->Address().c_str(), 1);
    owned = std::make_unique<tN2kStack>();
    // Neither library exists, so a failed TCP connection shows up as a bad status and cannot be
    // hidden by a library taking over.
    owned->Transport().SetLibraryNames("/nonexistent/a.so", "/nonexistent/b.so");
    owned->Init();
    // Everything runs in one thread. This works because the kernel completes the connection in the
    // listen queue, so Init can finish connecting before anybody accepts.
    peer = listener->Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(stack().Transport().Status(), kCanOk);
    ASSERT_EQ(stack().Transport().Kind(), 1);
    ASSERT_EQ(stack().CanOpenChannel(0), kCanOk);
  }
  void TearDown() override {
    if (peer >= 0) close(peer);
    unsetenv("EMU_N2K_TCP");
  }
  // The stack's own end of the connection. Tests wait on it before CanRead, so that bytes just
  // sent have arrived and a single read has a definite result.
  int StackSocket() { return stack().Transport().Tcp().Handle(); }
  tN2kStack& stack() { return *owned; }

  std::unique_ptr<tN2kStack> owned;
  std::unique_ptr<tListener> listener;
  // Owned by the fixture. A test that closes it must set it back to -1, or TearDown closes it
  // again.
  int peer = -1;
};

TEST_F(TcpTransport, EveryFrameGoesAsTwelveBytes) {
  Connect();
  CanFrame frame = Numbered(0x55, 3);
  ASSERT_EQ(stack().CanWrite(0, &frame, 0), kCanOk);
  // Larger than a record on purpose: bytes sent beyond the twelve would show in the count recv
  // returns.
  uint8_t record[16] = {};
  ASSERT_TRUE(WaitReadable(peer));
  ASSERT_EQ(recv(peer, record, sizeof record, 0), 12);
  uint8_t expected[12];
  PutRecord(expected, frame.Identifier, 0x55);  // the bytes beyond the length too
  EXPECT_EQ(std::memcmp(record, expected, 12), 0);
}

TEST_F(TcpTransport, RecordsSplitAcrossReadsAreReassembled) {
  for (size_t chunk : {1u, 3u, 8u}) {
    Connect();
    uint8_t stream[24];
    PutRecord(stream, 0x18EEFF01, 10);
    PutRecord(stream + 12, 0x18EEFF02, 20);
    std::vector<uint32_t> got;
    for (size_t offset = 0; offset < sizeof stream; offset += chunk) {
      const size_t n = std::min(chunk, sizeof stream - offset);
      ASSERT_EQ(send(peer, stream + offset, n, 0), static_cast<ssize_t>(n));
      ASSERT_TRUE(WaitReadable(StackSocket()));
      CanFrame frame;
      const CanStatus result = stack().CanRead(0, &frame);
      // A frame is due when this chunk reaches or crosses a multiple of 12. With chunks of 8, the
      // ends fall at 8, 16 and 24: 8 completes nothing, 16 crosses 12 and completes the first
      // record, and 24 completes the second.
      const bool whole = (offset + n) % 12 == 0 || (offset + n) / 12 > offset / 12;
      ASSERT_EQ(result == kCanOk, whole) << "chunk " << chunk << " at " << offset;
      if (result == kCanOk) {
        got.push_back(frame.Identifier);
        // The record carries no length, so a received frame counts as eight bytes long.
        EXPECT_EQ(frame.Length, 8);
        EXPECT_EQ(frame.Data[0], got.size() == 1 ? 10 : 20);
      }
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{0x18EEFF01, 0x18EEFF02})) << chunk;
    EXPECT_EQ(stack().Transport().TcpRecords(), 2) << chunk;
  }
}

TEST_F(TcpTransport, TwoRecordsInOneReadComeOutOneByOne) {
  Connect();
  uint8_t stream[24];
  PutRecord(stream, 1, 1);
  PutRecord(stream + 12, 2, 2);
  ASSERT_EQ(send(peer, stream, sizeof stream, 0), 24);
  ASSERT_TRUE(WaitReadable(StackSocket()));
  CanFrame frame;
  ASSERT_EQ(stack().CanRead(0, &frame), kCanOk);
  EXPECT_EQ(frame.Identifier, 1u);
  // Nothing was sent in between, so the second record must have survived the first read, which may
  // hand out just one frame.
  ASSERT_EQ(stack().CanRead(0, &frame), kCanOk);
  EXPECT_EQ(frame.Identifier, 2u);
  EXPECT_EQ(stack().CanRead(0, &frame), kCanNoMessage);
}

// The peer leaves after 6 of 12 bytes. The torn record must never come out as a frame, and
// repeated reads at the end of the stream must stay quiet.
TEST_F(TcpTransport, APeerThatLeavesLeavesNothingToReadAndNoWayToWrite) {
  Connect();
  uint8_t half[6] = {};
  send(peer, half, sizeof half, 0);
  close(peer);
  peer = -1;
  ASSERT_TRUE(WaitReadable(StackSocket()));
  CanFrame frame;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stack().CanRead(0, &frame), kCanNoMessage);
  EXPECT_NE(stack().CanWrite(0, &frame, 0), kCanOk);
  EXPECT_EQ(stack().Transport().Status(), kCanOk);  // no reconnection, no failure either
  EXPECT_EQ(stack().Transport().TcpRecords(), 0);
}

// Fills the connection until a write is refused, then drains it. What arrives must be exactly the
// accepted frames, in order and without a torn or doubled record.
TEST_F(TcpTransport, AFullConnectionSaysNotSentAndTheStreamStaysWhole) {
  Connect(2048);
  const int small = 2048;
  // A small send buffer here and a small receive buffer at the peer let the connection fill up
  // quickly. The loop limit below merely ends the test if no write is ever refused.
  setsockopt(StackSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  uint32_t sent = 0;
  CanStatus result = kCanOk;
  for (; sent < 100000; ++sent) {
    CanFrame frame = Numbered(sent);
    // The bare count replaces the numbered identifier, so the reader can compare each record with
    // its position in the stream.
    frame.Identifier = sent;
    result = stack().CanWrite(0, &frame, 0);
    // Leaving here skips the increment, so sent counts accepted frames alone; the refused one must
    // be missing from the stream.
    if (result != kCanOk) break;
  }
  ASSERT_EQ(result, kCanBufferFull);
  ASSERT_GT(sent, 0u);
  // The peer drains; the stack finishes what it began whenever it is called.
  std::vector<uint8_t> stream;
  for (int idle = 0; idle < 20 && stream.size() < sent * 12u;) {
    CanFrame frame;
    // The read is made for its side effect: it gives the stack a chance to send the rest of a
    // record the socket took only in part.
    stack().CanRead(0, &frame);
    uint8_t buffer[65536];
    // Twenty empty waits of 50 ms, about a second in all, end the loop if the expected bytes never
    // come.
    if (!WaitReadable(peer, 50)) {
      ++idle;
      continue;
    }
    const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    stream.insert(stream.end(), buffer, buffer + got);
  }
  ASSERT_EQ(stream.size(), sent * 12u);
  for (uint32_t n = 0; n < sent; ++n) {
    uint32_t identifier = 0;
    // The identifier lies in the record lowest byte first, which a little-endian host reads back
    // with a plain copy.
    std::memcpy(&identifier, &stream[n * 12], 4);
    ASSERT_EQ(identifier, n);
  }
  CanFrame frame = Numbered(1);
  EXPECT_EQ(stack().CanWrite(0, &frame, 0), kCanOk);
}

// The debug sink is a lambda without captures and cannot reach a local string, so the text gathers
// in a static one.
std::string& DebugText() {
  static std::string text;
  return text;
}

// Both libraries are given by name and the adapter's comes first. The CAN library gets its turn
// when the adapter's cannot be loaded, lacks functions or fails to connect; in the first case the
// adapter starts and the absent CAN library is not mentioned.
TEST(CanTransportChoice, LibrariesAreTriedInTurnWithTheirTextsAndCodes) {
  struct tCase {
    const char* Adapter;
    const char* CanLibrary;
    CanStatus Status;
    const char* Text;
  };
  // The texts name the files tried ("{A}", "{C}") and the bus program
  // ("{B}"); a library that is simply not there is no fault of its own and
  // goes only into the one closing line. A transport that starts says
  // which bus the unit is on.
  const tCase cases[] = {
      {"whole", "absent", kCanOk, "NMEA 2000: on the bus of the USB adapter ({A})\n"},
      {"missing", "absent", kCanNoTransport,
       "{A}: the CAN bus functions are missing\n"
       "NMEA 2000 stays off, no CAN transport: no bus program at {B}, no usable CAN library\n"},
      {"connectfails", "whole", kCanOk,
       "{A}: DriverUsbConnect failed; the adapter is probably unplugged\n"
       "NMEA 2000: on the bus the CAN library {C} drives\n"},
      {"absent", "nostatus", kCanNoTransport,
       "{C}: the CAN bus functions are missing\n"
       "NMEA 2000 stays off, no CAN transport: no bus program at {B}, no usable CAN library\n"},
      {"absent", "absent", kCanNoTransport,
       "NMEA 2000 stays off, no CAN transport: no bus program at {B}, neither {A} nor {C} can be loaded\n"},
  };
  // Nobody answers at this address, so the TCP transport drops out and the choice falls to the
  // libraries. The string is kept because the closing line of a failed start quotes it.
  const std::string bus = ClosedAddress();
  setenv("EMU_N2K_TCP", bus.c_str(), 1);
  SetDebugOutputSink([](const char* text) { DebugText() += text; });
  for (const tCase& c : cases) {
    DebugText().clear();
    tN2kStack stack;
    const std::string adapter = Fixture(c.Adapter);
    const std::string canLibrary = Fixture(c.CanLibrary);
    stack.Transport().SetLibraryNames(adapter.c_str(), canLibrary.c_str());
    stack.Init();
    std::string expected = c.Text;
    // Puts the real paths and address in place of the marks. The search starts over after each
    // replacement, so a name must not contain its own mark or the loop would not end.
    for (const auto& [mark, name] :
         {std::pair<std::string, std::string>{"{A}", adapter}, {"{C}", canLibrary}, {"{B}", bus}})
      for (size_t at = expected.find(mark); at != std::string::npos; at = expected.find(mark))
        expected.replace(at, mark.size(), name);
    EXPECT_EQ(stack.Transport().Status(), c.Status) << c.Adapter << "/" << c.CanLibrary;
    EXPECT_EQ(DebugText(), expected) << c.Adapter << "/" << c.CanLibrary;
    EXPECT_EQ(stack.Transport().Kind(), 0);
    CanFrame frame = Numbered(9);
    if (c.Status != kCanOk) {
      // A transport that failed answers its status everywhere and calls nothing.
      EXPECT_EQ(stack.CanOpenChannel(0), c.Status);
      EXPECT_EQ(stack.CanWrite(0, &frame, 1), c.Status);
      EXPECT_EQ(stack.CanRead(0, &frame), c.Status);
      // Switching the bus on or off is the exception: it succeeds even when there is no transport.
      EXPECT_EQ(stack.CanBusOnOff(0, true), kCanOk);
      CanBusStatistics statistics;
      EXPECT_EQ(stack.CanGetBusStatistics(0, &statistics), c.Status);
      // The statistics are filled in although the call fails, and they show the bus as off.
      EXPECT_EQ(statistics.BusOff, 1);
      continue;
    }
    // The library's frames go round its loop-back.
    ASSERT_EQ(stack.CanOpenChannel(0), kCanOk);
    // Written without echo, so the frame read back next can only have come through the library and
    // not from the stack's own loop-back.
    ASSERT_EQ(stack.CanWrite(0, &frame, 0), kCanOk);
    CanFrame back;
    ASSERT_EQ(stack.CanRead(0, &back), kCanOk);
    EXPECT_EQ(back.Identifier, frame.Identifier);
  }
  // The sink outlives this test unless it is taken away, and later output would go on gathering in
  // the static text.
  SetDebugOutputSink(nullptr);
  unsetenv("EMU_N2K_TCP");
}

// Runs the same checks twice, once with the library in the adapter's place and once in the CAN
// library's, because the two places detect bus-off in different ways.
TEST(CanTransportChoice, TheChannelOpensOnceAt250kAndEachLibraryHasItsBusOffTest) {
  setenv("EMU_N2K_TCP", ClosedAddress().c_str(), 1);
  for (const char* which : {"adapter", "can library"}) {
    const bool adapter = std::string(which) == "adapter";
    const std::string path = Fixture(adapter ? "whole" : "nostatus");
    const std::string canPath = Fixture("whole");
    tN2kStack stack;
    stack.Transport().SetLibraryNames(adapter ? path.c_str() : "/nonexistent/a.so", canPath.c_str());
    stack.Init();
    ASSERT_EQ(stack.Transport().Status(), kCanOk) << which;
    // The test reaches the same loaded library.
    void* library = dlopen((adapter ? path : canPath).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto calls = reinterpret_cast<int (*)()>(dlsym(library, "FixtureBusParamsCalls"));
    auto segment = reinterpret_cast<unsigned (*)(int)>(dlsym(library, "FixtureSegment"));
    auto rate = reinterpret_cast<long (*)()>(dlsym(library, "FixtureBitRate"));
    // Only the difference is compared, since the fixture may already have counted calls from an
    // earlier use of the same library.
    const int before = calls();
    EXPECT_EQ(stack.CanOpenChannel(0), kCanOk);
    // A second opening is refused with its own code and must not set the bus parameters again: the
    // call count rises by one for the two openings.
    EXPECT_EQ(stack.CanOpenChannel(0), kCanChannelOpen);
    EXPECT_EQ(calls(), before + 1);
    EXPECT_EQ(rate(), -3);
    EXPECT_EQ(segment(0), 13u);
    EXPECT_EQ(segment(1), 2u);
    EXPECT_EQ(segment(2), 2u);
    EXPECT_EQ(segment(3), 1u);
    EXPECT_EQ(segment(4), 0u);

    CanFrame frame = Numbered(3);
    CanBusStatistics statistics;
    EXPECT_EQ(stack.CanGetBusStatistics(0, &statistics), kCanOk);
    // No frame has been read or written yet, so these figures come from the library and not from
    // the stack's frame counters.
    EXPECT_EQ(statistics.ReceiveErrors, 3u);
    EXPECT_EQ(statistics.OverrunCount, 1);
    // In the adapter's place 127 transmit errors mean bus-off and 126 do not. In the CAN library's
    // place the status decides: 2 means off and 1 does not.
    if (adapter)
      reinterpret_cast<void (*)(unsigned)>(dlsym(library, "FixtureSetTransmitErrors"))(127);
    else
      reinterpret_cast<void (*)(unsigned long)>(dlsym(library, "FixtureSetStatus"))(2);
    EXPECT_EQ(stack.CanWrite(0, &frame, 0), kCanBusOffCode) << which;
    stack.CanGetBusStatistics(0, &statistics);
    EXPECT_EQ(statistics.BusOff, 1);
    if (adapter)
      reinterpret_cast<void (*)(unsigned)>(dlsym(library, "FixtureSetTransmitErrors"))(126);
    else
      reinterpret_cast<void (*)(unsigned long)>(dlsym(library, "FixtureSetStatus"))(1);
    EXPECT_EQ(stack.CanWrite(0, &frame, 0), kCanOk) << which;
    dlclose(library);
  }
  unsetenv("EMU_N2K_TCP");
}

TEST(CanTransportChoice, SocketCanIsTriedFirstWhenNamed) {
  // A second socket on the same interface, independent of the stack. It shows whether the
  // interface exists here and later sees what the stack really sends.
  tSocketCan probe;
  if (!probe.Open("vcan0")) {
    GTEST_SKIP() << "no SocketCAN interface vcan0 here (" << std::strerror(probe.LastError())
                 << "); on a desktop: modprobe vcan; ip link add dev vcan0 type vcan; ip link set up vcan0";
  }
  setenv("EMU_N2K_SOCKETCAN", "vcan0", 1);
  tN2kStack stack;
  stack.Init();
  ASSERT_EQ(stack.Transport().Status(), kCanOk);
  // The loaded libraries report kind 0 as well, so this alone does not prove the choice; the frame
  // arriving at the probe does.
  EXPECT_EQ(stack.Transport().Kind(), 0);
  ASSERT_EQ(stack.CanOpenChannel(0), kCanOk);
  CanFrame frame = Numbered(0x42, 5);
  ASSERT_EQ(stack.CanWrite(0, &frame, 0), kCanOk);
  tSocketCanFrame seen;
  ASSERT_TRUE(WaitReadable(probe.Handle()));
  ASSERT_EQ(probe.Read(seen), tSocketCanResult::Done);
  EXPECT_TRUE(seen.Extended);
  EXPECT_EQ(seen.Identifier, frame.Identifier);
  // SocketCAN carries the length, so the five survive, unlike in a TCP record.
  EXPECT_EQ(seen.Length, 5);
  unsetenv("EMU_N2K_SOCKETCAN");
}

}  // namespace
