// The simulated link replaying the card's recording into the I/O object, on
// the test's thread and on a reader thread beside a second one.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Event.h"
#include "kernel/PathsConfig.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarTestSupport.h"
#include "sonar/module/SonarIO.h"
#include "sonar/module/SonarLinkSupport.h"

namespace {

class SonarLinkTest : public SonarStoreTest {
protected:
  void SetUp() override {
    SonarStoreTest::SetUp();
    card_ = Folder + "/card/";
    ASSERT_EQ(mkdir(card_.c_str(), 0755), 0);
    SetCard0Directory(card_.c_str());
  }
  void TearDown() override {
    unlink((card_ + "data_sonar2.bin").c_str());
    rmdir(card_.c_str());
    SonarStoreTest::TearDown();
  }
  void Record(const tSonarBytes& bytes) { ASSERT_TRUE(WriteSonarFile(card_ + "data_sonar2.bin", bytes)); }

  std::string card_;
};

// Counts what the link and the I/O object hand on; ends the replay after a
// number of chunks by shutting the unit down.
class tReplayWatch : public tSlotHolder {
public:
  tReplayWatch(tQuillonexIO& io, int chunksToRun) : chunksToRun_(chunksToRun) {
    io.Link().DataSignal.Connect(this, &tReplayWatch::OnChunk);
    io.SettingsSignal.Connect(this, &tReplayWatch::OnSettings);
    io.PingSignal.Connect(this, &tReplayWatch::OnPing);
  }
  void OnChunk(const tRangeCellArray& chunk, int32_t count) {
    EXPECT_EQ(chunk.Length, tDrvSPI::kChunkSize);
    Counts.push_back(count);
    if (int(Counts.size()) == chunksToRun_) SetShuttingDown();
  }
  void OnSettings(tCSMSettingsXPtr) { Names.push_back("settings"); }
  void OnPing(tCSMSettingsXPtr, tReceivedSonarInformation&, const tReceivedStructureInformation&) {
    Names.push_back("ping");
  }
  std::vector<int32_t> Counts;
  std::vector<std::string> Names;

private:
  int chunksToRun_;
};

TEST_F(SonarLinkTest, WithoutARecordingTheReplayReturnsAtOnce) {
  tQuillonexIO io;
  tReplayWatch watch(io, 100);
  io.Link().ReadDataFile();
  EXPECT_TRUE(watch.Counts.empty());
}

TEST_F(SonarLinkTest, TheRecordingPlaysAsALoopAndItsEndIsTold) {
  tSonarScene scene;
  scene.Pings = 1;
  scene.SettingsEvery = 1;
  const tSonarBytes stream = WriteSonarStream(scene);  // 6.6 kB: two chunks at least
  Record(stream);
  tQuillonexIO io;
  io.Link().SetChunkInterval(0);
  tReplayWatch watch(io, 6);
  io.Link().ReadDataFile();
  ASSERT_EQ(watch.Counts.size(), 6u);
  // Reads of at most 5100 bytes (4101 at least while the file lasts) until a
  // read of 0, then from the start again.
  EXPECT_GE(watch.Counts[0], 4101);
  EXPECT_LE(watch.Counts[0], 5100);
  EXPECT_EQ(watch.Counts[0] + watch.Counts[1], int32_t(stream.size()));
  EXPECT_EQ(watch.Counts[2], 0);
  EXPECT_EQ(watch.Counts[3] + watch.Counts[4], int32_t(stream.size()));
  EXPECT_EQ(watch.Counts[5], 0);
  EXPECT_EQ(watch.Names, (std::vector<std::string>{"settings", "ping", "settings", "ping"}));
}

TEST_F(SonarLinkTest, TheLinkWaitsForTheMastersReadyEvent) {
  ThreadsStarted = 1;
  tSonarScene scene;
  scene.Pings = 1;
  Record(WriteSonarStream(scene));
  tQuillonexIO io;
  io.Link().SetChunkInterval(1);
  tReplayWatch watch(io, 4);
  std::thread task([&] { ServeSonarLink(io); });
  // Nothing is read while the master is not ready: the task waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (SonarServerReadyEvent.WaiterCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(SonarServerReadyEvent.WaiterCount(), 1);
  EXPECT_TRUE(watch.Counts.empty());
  SonarServerReadyEvent.Set();  // what the sonar master does once wired
  task.join();                  // the watch shuts the unit down after four chunks
  EXPECT_EQ(watch.Counts.size(), 4u);
  EXPECT_FALSE(SonarServerReadyEvent.IsSignalled());
  EXPECT_EQ(watch.Names.front(), "settings");
}

// A page's thread reads what the reader thread stores and changes the frame
// to send, and slot holders come and go, while the recording plays.
class tPingCounter : public tSlotHolder {
public:
  tPingCounter() = default;
  // Left on this thread while the reader may be calling it.
  ~tPingCounter() override { DisconnectAll(); }
  void OnPing(tCSMSettingsXPtr settings, tReceivedSonarInformation& sonar,
              const tReceivedStructureInformation&) {
    if (settings && sonar.Cells.Length == 1920) Pings.fetch_add(1);
  }
  void OnSoftwareInfo(tCSMSoftwareInfoXPtr info) {
    if (info) SetCSMSoftwareInfo(*info);
  }
  std::atomic<int> Pings{0};
};

TEST_F(SonarLinkTest, TheReaderThreadBesideAnother) {
  ThreadsStarted = 1;
  tSonarScene scene;
  scene.Pings = 12;
  scene.SettingsEvery = 4;
  Record(WriteSonarStream(scene));
  tQuillonexIO io;
  io.Link().SetChunkInterval(1);
  tPingCounter counter;
  io.PingSignal.Connect(&counter, &tPingCounter::OnPing);
  io.SoftwareInfoSignal.Connect(&counter, &tPingCounter::OnSoftwareInfo);

  std::thread reader([&] { io.Link().ReadDataFile(); });
  std::atomic<bool> stop{false};
  std::thread other([&] {
    int round = 0;
    while (!stop.load()) {
      tCSMSettings settings;
      settings.SetLowerLimit(true, float(20 + round % 40));
      io.SendSettings(settings);
      EXPECT_EQ(io.SettingsFrame().Length, 120);
      tPingCounter passing;
      io.PingSignal.Connect(&passing, &tPingCounter::OnPing);
      const tString version = FormatCSMSoftwareInfo();
      EXPECT_TRUE(version.Length() == 0 || std::string(version.ToUtf8().Get()) == "1.4.2");
      ++round;
      std::this_thread::yield();
    }  // passing leaves the signal as it goes
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (counter.Pings.load() < 30 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  other.join();
  SetShuttingDown();
  reader.join();
  EXPECT_GE(counter.Pings.load(), 30);
  EXPECT_EQ(std::string(FormatCSMSoftwareInfo().ToUtf8().Get()), "1.4.2");
  EXPECT_EQ(io.PingSignal.ConnectionCount(), 1);
}

}  // namespace
