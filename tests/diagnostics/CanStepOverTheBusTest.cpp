// The CAN test page over the TCP transport through the bus program: a
// second client echoing each frame passes it, no client leaves "Failed" in
// Rx0, and a reply with another identifier fails.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "FactoryTestFixture.h"
#include "N2kHub.h"
#include "diagnostics/WndCANTest.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "platform/CanTcpLink.h"

namespace {

// The hub, the echo client and the stack under test all run in this process. SetUp connects the
// stack; a test then calls StartEcho if it wants an answer, StartHub with the number of clients,
// and OpenPage. The echo must connect before StartHub, which waits for every client before it
// gives the hub its thread.
class CanStepOverTheBusTest : public FactoryTestPageTest {
public:
  void SetUp() override {
    FactoryTestPageTest::SetUp();
    tN2kHub::tOptions options;
    // Port 0 lets the system choose a free port, which is read back through hub_.Port().
    options.Port = 0;
    std::string why;
    ASSERT_TRUE(hub_.Open(options, why)) << why;
    log_ = std::fopen("/dev/null", "w");
    hub_.SetLog(log_);
    hub_.SetInput(-1);
    const std::string address = "127.0.0.1:" + std::to_string(hub_.Port());
    SetCanTcpSetting(address.c_str());
    tNmea2000HostScope lock;
    // Nobody serves the hub yet: TCP completes the connection from the listen queue, and StartHub
    // accepts it later.
    ASSERT_EQ(CanOpenTransport(), kCanOk);
    CanOpenChannel(0);
    CanBusOnOff(0, true);
  }
  void TearDown() override {
    // The clients go before the hub. The log is closed only after the hub's thread has been
    // joined, as that thread may still write to it.
    StopEcho();
    {
      tNmea2000HostScope lock;
      tN2kStack::Process().Transport().Close();
    }
    SetCanTcpSetting(nullptr);
    stop_ = true;
    if (hubThread_.joinable()) hubThread_.join();
    if (log_) std::fclose(log_);
    FactoryTestPageTest::TearDown();
  }
  // A client that answers each frame with one of the given identifier (0:
  // the frame's own).
  void StartEcho(uint32_t answer) {
    ASSERT_TRUE(echo_.Connect("127.0.0.1", hub_.Port(), 1000));
    echoThread_ = std::thread([this, answer] {
      while (!echoStop_) {
        uint8_t record[kCanRecordSize];
        // Without a record the thread naps briefly and looks at echoStop_ again, which lets the
        // join in StopEcho end.
        if (echo_.ReceiveRecord(record) != tCanReceive::Record) {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
          continue;
        }
        uint32_t identifier = 0;
        uint8_t data[8];
        UnpackCanRecord(record, identifier, data);
        // The data goes back unchanged; only the identifier may differ.
        PackCanRecord(answer ? answer : identifier, data, record);
        echo_.SendRecord(record);
      }
    });
  }
  void StopEcho() {
    echoStop_ = true;
    // Joined before the link is closed, since the thread uses it. Tests without an echo have
    // nothing to join.
    if (echoThread_.joinable()) echoThread_.join();
    echo_.Close();
  }
  // Takes the connections on this thread, then serves the bus on its own:
  // the hub belongs to one thread at a time.
  void StartHub(size_t clients) {
    // Ends as soon as the clients are in, or after 400 rounds, when the check below fails instead
    // of hanging.
    for (int i = 0; i < 400 && hub_.ClientCount() < clients; ++i) hub_.Serve(5);
    ASSERT_EQ(hub_.ClientCount(), clients);
    hubThread_ = std::thread([this] {
      while (!stop_) hub_.Serve(5);
    });
  }
  tWndCANTest* OpenPage() {
    page_ = NewPage();
    can_ = tRef<tWndCANTest>::New(*page_);
    can_->Open();
    return can_.Get();
  }
  std::string Field(int32_t index) { return std::string(can_->FieldText(index).ToUtf8().Get()); }

  tN2kHub hub_;
  FILE* log_ = nullptr;
  std::thread hubThread_, echoThread_;
  std::atomic<bool> stop_{false}, echoStop_{false};
  tCanTcpLink echo_;
  tRef<tWndTestPage> page_;
  tRef<tWndCANTest> can_;
};

TEST_F(CanStepOverTheBusTest, AnEchoingClientPassesAndRunsRepeat) {
  StartEcho(0);
  // Two clients: the stack and the echo.
  StartHub(2);
  tWndCANTest* page = OpenPage();
  // The second run shows that the first leaves nothing behind that spoils it.
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(page->RunCANTest()) << run;
    EXPECT_EQ(Field(tWndCANTest::kStatus), "Passed");
    EXPECT_EQ(Field(tWndCANTest::kTx0), "12345678");
    EXPECT_EQ(Field(tWndCANTest::kRx0), "12345678");
  }
}

TEST_F(CanStepOverTheBusTest, AloneTheFrameIsSentButNothingComesBack) {
  StartHub(1);
  tWndCANTest* page = OpenPage();
  EXPECT_FALSE(page->RunCANTest());
  EXPECT_EQ(page->TransmitOk, 1) << "the local echo is off: our own frame does not count";
  EXPECT_EQ(Field(tWndCANTest::kTx0), "12345678");
  EXPECT_EQ(Field(tWndCANTest::kRx0), "Failed");
  EXPECT_EQ(Field(tWndCANTest::kStatus), "Failed.");
}

TEST_F(CanStepOverTheBusTest, AnotherIdentifierFails) {
  // The reply carries the right data under a foreign identifier, so the page must compare
  // identifiers too: one frame counts as sent, none as received.
  StartEcho(0x1ABCDEF);
  StartHub(2);
  tWndCANTest* page = OpenPage();
  EXPECT_FALSE(page->RunCANTest());
  EXPECT_EQ(page->TransmitOk, 1);
  EXPECT_EQ(page->ReceiveOk, 0);
  EXPECT_EQ(Field(tWndCANTest::kRx0), "Failed");
}

}  // namespace
