/*
 * Runs the same work for four seeds one after another and then on four threads, and compares the
 * recorded numbers. A run mixes date conversions, height samples and event searches, and records
 * the return codes too. The constituent set is shared but only read; the search context and the
 * output vector belong to one run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "PredictorTestSupport.h"
#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavTideSearch.h"

namespace {

using namespace Orvane;

// Conversions and predictions on four threads at once give what one thread
// alone gives: nothing is shared but the read-only tables.
TEST(NavPredictorThreadsTest, FourThreadsAgreeWithOne) {
  const NavConstituentSet set = predictor_test::MakeSet(
      1500, {{"M2", 1500, 120}, {"S2", 500, 150}, {"K1", 800, 250}, {"O1", 600, 230}, {"M4", 120, 10}});
  const auto work = [&set](int32_t seed, std::vector<int64_t>& out) {
    auto c = std::make_unique<NavSearchContext>();
    // Days stay within 1 to 28, so the date exists in any month: seed 29 on day 0 gives 20629, 2
    // June 2029.
    for (int32_t day = 0; day < 40; ++day) {
      // Leap days and different years on each thread.
      const int32_t packed =
          (1 + (day * 7 + seed) % 28) * 10000 + (1 + (day + seed) % 12) * 100 + (day * 3 + seed) % 50;
      int64_t seconds = 0;
      out.push_back(NavPackedToSeconds(0, packed, 123456, seconds));
      out.push_back(seconds);
      int32_t samples[48];
      const uint32_t t = uint32_t(NavEngineTime(seconds, 0));
      out.push_back(NavTideSamples(set, t, 1800, 48, samples));
      for (int32_t s : samples) out.push_back(s);
      const NavEventResult e = NavFindTideEvent(set, t, *c);
      out.push_back(e.Kind);
      out.push_back(e.Time);
    }
  };
  std::vector<int64_t> alone[4], together[4];
  for (int k = 0; k < 4; ++k) work(k * 29, alone[k]);
  std::vector<std::thread> threads;
  // k is copied because the loop changes it while the threads are running.
  for (int k = 0; k < 4; ++k) threads.emplace_back([&, k] { work(k * 29, together[k]); });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(together[k], alone[k]) << k;
}

}  // namespace
