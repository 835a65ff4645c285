// The sonar package used from four tasks at once, as the pages, the event
// generator and the sonar's own tasks use it: subscriptions, sensitivity
// steps, record readers and writers, and the locked copies.

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/Mailbox.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarTestSupport.h"

namespace {

// Runs four threads against the one shared sonar, each through its own tPackageSonar, looking for
// values no writer could have produced. Two of them change subscriptions, sensitivities and chart
// words; the other two write settings and read them back, or take whole copies while the dual
// channel mode switches. The workers report through one atomic flag, which the main thread checks
// after joining them.
class SonarConcurrencyTest : public SonarStoreTest {
protected:
  void SetUp() override {
    SonarStoreTest::SetUp();
    ThreadsStarted = 1;  // the kernel lock orders the threads as in the unit
  }
};

TEST_F(SonarConcurrencyTest, ListsAdjustmentsReadersAndWritersOnFourThreads) {
  constexpr int kRounds = 300;
  tMailbox boxes[4];
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    tPackageSonar sonar;
    for (int i = 0; i < kRounds; ++i) {
      const int16_t key = int16_t(i % 5);
      sonar.SubscribeSensitivity(key, boxes[i % 4].Address());
      sonar.SubscribeDepth(key, boxes[i % 4].Address());
      if (Sonar().SubscriberCount(kSonarSensitivityList) > 3) failed = true;
      // Key and mailbox match the subscription made above, so each round takes back its own
      // entries and the lists stay short over 300 rounds.
      sonar.UnsubscribeSensitivity(key, boxes[i % 4].Address());
      sonar.UnsubscribeDepth(key, boxes[i % 4].Address());
      tMessageRef message;
      while (boxes[i % 4].QueueCount() > 0) boxes[i % 4].Receive(&message);
    }
  });
  threads.emplace_back([&] {
    tPackageSonar sonar;
    for (int i = 0; i < kRounds; ++i) {
      bool clamped = false;
      sonar.AdjustSensitivity(i % 2, i % 4, int16_t(i % 7 - 3), false, clamped);
      // Touches words 16 to 23 only: i reaches 299, which would break the 0 to 100 check the last
      // thread makes on words 0 to 7.
      sonar.SetChartStateWord(16 + i % 8, int16_t(i));
    }
  });
  threads.emplace_back([&] {
    tPackageSonar sonar;
    for (int i = 0; i < kRounds; ++i) {
      tSonarChartSettings chart;
      // Speeds run from 1 to 8 (i = 7 gives 8, i = 8 gives 1), so a reader seeing anything else
      // has found a bad value.
      chart.ChartSpeed = int16_t(1 + i % 8);
      chart.LowerLimit = 20.0f + float(i % 50);
      sonar.WriteSetting7(0, chart, false);
      tSonarChartSettings back;
      sonar.ReadSetting7(0, back);
      if (back.ChartSpeed < 1 || back.ChartSpeed > 8) failed = true;
      sonar.WriteSetting94(int16_t(i % 4), 0, tSonarPaletteScale{uint16_t(i % 100), 31});
      tSonarChannelSelection channels;
      // Read first, so that the write back changes only the secondary channel.
      sonar.ReadSetting5(0, channels);
      channels.Conventional.SecondaryChannel = i % 3;
      sonar.WriteSetting5(0, channels, false);
    }
  });
  threads.emplace_back([&] {
    tPackageSonar sonar;
    for (int i = 0; i < kRounds; ++i) {
      const tSonarRecordCopies copies = Sonar().Copies();
      if (copies.Chart.ChartSpeed < 1 || copies.Chart.ChartSpeed > 8) failed = true;
      sonar.SetDualChannelMode(i % 2 == 0, i % 3 == 0);
      bool dual = false;
      sonar.GetDualChannelMode(dual);
      int16_t word = 0;
      sonar.GetChartStateWord(i % 52, word);
      const tSonarChartState state = Sonar().ChartState();
      for (int k = 0; k < 8; ++k)
        if (state.Words[k] < 0 || state.Words[k] > 100) failed = true;
    }
  });
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(failed);
  EXPECT_LE(Sonar().SubscriberCount(kSonarDepthList), 3);
}

}  // namespace
