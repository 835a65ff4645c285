#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "MessagingFixture.h"
#include "PtyPair.h"
#include "kernel/ComPort.h"
#include "kernel/Trace.h"
#include "platform/DebugOutput.h"
#include "platform/SerialPort.h"

namespace {

struct tReceived {
  std::mutex lock;
  std::string bytes;
  void* context = nullptr;
};

void OnReceive(const tRef<uint8_t>& bytes, int32_t count, void* context) {
  auto* received = static_cast<tReceived*>(context);
  std::lock_guard<std::mutex> guard(received->lock);
  received->bytes.append(reinterpret_cast<const char*>(bytes.Get()), static_cast<size_t>(count));
  received->context = context;
}

void Quiet(const char*) {}

// Waits (bounded) for a condition that another thread makes true.
template <class tCondition>
bool Eventually(tCondition condition, int ms = 2000) {
  for (int waited = 0; waited < ms; ++waited) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ComPortTest : public MessagingTest {
protected:
  void SetUp() override {
    MessagingTest::SetUp();
    Serial.Reset();  // an earlier case closed the link for good
    SetDebugOutputSink(Quiet);
    ASSERT_FALSE(pty_.path.empty());
    SetSerialDevicePath(0, pty_.path.c_str());
  }
  void TearDown() override {
    Serial.CloseAll();
    ResetSerialDevicePathsForTest();
    SetDebugOutputSink(nullptr);
    MessagingTest::TearDown();
  }

  // Opens COM1 and takes the zero byte that settles the line at open.
  void OpenPort(int32_t baud = 4800) {
    ASSERT_TRUE(Serial.Open(0, baud, OnReceive, &received_));
    EXPECT_EQ(pty_.Read(1), std::vector<uint8_t>{0});
  }

  tPtyPair pty_;
  tReceived received_;
};

}  // namespace

TEST_F(ComPortTest, BytesOutAndIn) {
  OpenPort();
  EXPECT_EQ(Serial.Port(0)->DeviceBaudRate(), 4800);
  ASSERT_TRUE(Serial.Send(0, "$GPGLL,1*00\r\n", 13));
  EXPECT_EQ(Text(pty_.Read(13)), "$GPGLL,1*00\r\n");

  pty_.Write("$IIHDG*11\r\n");
  EXPECT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> guard(received_.lock);
    return received_.bytes == "$IIHDG*11\r\n";
  }));
  EXPECT_EQ(received_.context, &received_);
}

TEST_F(ComPortTest, PortThatCannotOpenReportsFailure) {
  SetSerialDevicePath(1, "/nonexistent/ttyUSB9");  // mapped, missing
  struct {
    int16_t index;
    const char* what;
  } const cases[] = {{1, "missing device"}, {2, "unmapped port"}, {4, "no such port"}, {-1, "no such port"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(Serial.Open(c.index, 4800, OnReceive, &received_)) << c.what;
    EXPECT_TRUE(Serial.Port(c.index).IsEmpty()) << c.what;
    EXPECT_FALSE(Serial.Send(c.index, "x", 1)) << c.what;
  }
  EXPECT_EQ(Serial.UserCount(), 0);
  // A failed open leaves the port free for a later one.
  SetSerialDevicePath(1, pty_.path.c_str());
  EXPECT_TRUE(Serial.Open(1, 4800, OnReceive, &received_));
}

TEST_F(ComPortTest, NewRateSettlesTheLine) {
  OpenPort(4800);
  // Open on an open port changes only its rate and answers false.
  EXPECT_FALSE(Serial.Open(0, 38400, OnReceive, &received_));
  // 17 zeros at the old rate, the zero of the switch, then the delayed zero,
  // which goes out as soon as the first write is done.
  auto bytes = pty_.Read(19);
  EXPECT_EQ(bytes, std::vector<uint8_t>(19, 0));
  EXPECT_TRUE(pty_.QuietFor(50));
  EXPECT_EQ(Serial.Port(0)->DeviceBaudRate(), 38400);
  EXPECT_EQ(Serial.Port(0)->BaudRate(), 38400);
  // The same rate again changes nothing.
  Serial.SetBaudRate(0, 38400, true);
  EXPECT_TRUE(pty_.QuietFor(50));
}

TEST_F(ComPortTest, DelayedRequestWaitsForTheTicks) {
  OpenPort();
  tRef<tComPort> port = Serial.Port(0);
  ASSERT_TRUE(port->QueueSend("D", 1, 20));
  ASSERT_TRUE(Eventually([&] {
    tKernelLockScope lock;
    return port->Countdown() == 20;
  }));
  for (int tick = 0; tick < 20; ++tick) Serial.Tick();
  // The countdown reached 0 on the 20th tick; the next tick wakes the port.
  EXPECT_TRUE(pty_.QuietFor(50));
  Serial.Tick();
  EXPECT_EQ(Text(pty_.Read(1)), "D");
  tKernelLockScope lock;
  EXPECT_EQ(port->Countdown(), kNoCountdown);
}

TEST_F(ComPortTest, SlowDeviceQueueLimitAndOrder) {
  OpenPort();
  // The far end reads nothing yet: the first request fills the line and
  // stays at the front until it has gone out.
  std::string big(64 * 1024, 'B');
  ASSERT_TRUE(Serial.Send(0, big.data(), int32_t(big.size())));
  std::string expected = big;
  for (int i = 1; i < kSendQueueLimit; ++i) {
    std::string sentence = "$S" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(Serial.Send(0, sentence.data(), int32_t(sentence.size()))) << i;
    expected += sentence;
  }
  EXPECT_EQ(Serial.Port(0)->QueuedRequests(), kSendQueueLimit);
  EXPECT_FALSE(Serial.Send(0, "$LOST\r\n", 7));
  // Drain the line: every request arrives whole and in order. The tick keeps
  // the port looking at its queue while requests wait.
  std::atomic<bool> ticking{true};
  std::thread tick([&] {
    while (ticking) {
      Serial.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_EQ(Text(pty_.Read(expected.size(), 10000)), expected);
  EXPECT_TRUE(Eventually([&] { return Serial.Port(0)->QueuedRequests() == 0; }));
  ticking = false;
  tick.join();
}

TEST_F(ComPortTest, TraceDrainsToPortOne) {
  OpenPort();
  {
    tKernelLockScope lock;  // lines traced before the test are not its business
    TraceRing.readIndex = TraceRing.writeIndex;
  }
  DebugPrint("first line");
  DebugPrint("second\n");
  DrainTraceToSerial();  // serial tracing off: nothing moves
  EXPECT_TRUE(pty_.QuietFor(30));
  EXPECT_NE(TraceRing.readIndex, TraceRing.writeIndex);

  DebugOptions[1] = 1;
  DrainTraceToSerial();  // on, but neither display switch: still nothing
  EXPECT_TRUE(pty_.QuietFor(30));
  DebugOptions[3] = 1;
  DrainTraceToSerial();
  const std::string lines = "first linesecond\n";
  EXPECT_EQ(Text(pty_.Read(lines.size())), lines);
  EXPECT_EQ(TraceRing.readIndex, TraceRing.writeIndex);

  SendTraceValue("depth=", -12);
  EXPECT_EQ(Text(pty_.Read(10)), "depth=-12\r");
}

TEST_F(ComPortTest, HungUpDeviceDropsRequestsAndCloses) {
  OpenPort();
  close(pty_.master);
  pty_.master = -1;
  for (int i = 0; i < 3; ++i) Serial.Send(0, "lost", 4);
  EXPECT_TRUE(Eventually([&] { return Serial.Port(0)->QueuedRequests() == 0; }));
  Serial.Close(0);
  EXPECT_TRUE(Serial.Port(0).IsEmpty());
  EXPECT_FALSE(Serial.Send(0, "x", 1));
}

TEST_F(ComPortTest, NoPortOpensAfterCloseAll) {
  OpenPort();
  Serial.CloseAll();
  EXPECT_TRUE(Serial.Port(0).IsEmpty());
  EXPECT_EQ(Serial.UserCount(), 0);
  EXPECT_FALSE(Serial.Open(0, 4800, OnReceive, &received_));  // returns, no wait
  EXPECT_TRUE(Serial.Port(0).IsEmpty());
}

TEST_F(ComPortTest, BadSendArgumentsAreRefused) {
  OpenPort();
  EXPECT_FALSE(Serial.Send(0, nullptr, 5));
  EXPECT_FALSE(Serial.Send(0, "x", -1));
  EXPECT_FALSE(Serial.Open(1, 0, OnReceive, nullptr));
  EXPECT_TRUE(pty_.QuietFor(30));
}
