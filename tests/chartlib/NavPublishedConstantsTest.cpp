// The constituent table against Debian's xtide-data (read with libtcd):
// speeds, equilibrium arguments at 2000 and node factors at mid-2000; and
// Seattle's published constants predicted by the fixed-point engine against
// a double-precision sum of the same constants, heights and 30 days of high
// and low waters. Skipped where libtcd or the data file is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "PredictorTestSupport.h"
#include "chartlib/core/NavTideSearch.h"

#if defined(FW_HAVE_LIBTCD)
#include <tcd.h>
#endif

namespace {

#if defined(FW_HAVE_LIBTCD)

using namespace Orvane;

constexpr const char* kDataFile = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
constexpr int32_t kSeattle = 787;
constexpr double kMillimetresPerFoot = 304.8;

// 2MK3's phase (twice M2's less K1's) is no sum of the recipe: the generator
// takes the nearest slot and lists it. M1's published argument follows
// another convention for its perigee term; its factor agrees.
const std::set<std::string> kApproximated = {"2MK3"};
const std::set<std::string> kOwnArgument = {"M1"};

class NavPublishedConstantsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (access(kDataFile, R_OK) != 0) GTEST_SKIP() << "xtide-data is not installed";
    std::string path = kDataFile;
    ASSERT_TRUE(open_tide_db(path.data()));
    header_ = get_tide_db_header();
  }
  void TearDown() override {
    if (access(kDataFile, R_OK) == 0) close_tide_db();
  }
  int32_t Find(const char* name) const {
    for (int32_t i = 0; i < int32_t(header_.constituents); ++i)
      if (std::strcmp(get_constituent(i), name) == 0) return i;
    return -1;
  }
  DB_HEADER_PUBLIC header_{};
};

double Wrap(double degrees) { return std::remainder(degrees, 360.0); }

TEST_F(NavPublishedConstantsTest, TheTableAgreesWithThePublishedConstituents) {
  const int32_t year = 2000 - header_.start_year;
  NavNodalArray midYear;
  ASSERT_TRUE(NavComputeNodalArray(int64_t(183) * 86400, midYear));
  int checked = 0;
  for (int32_t row = 0; row < kNavConstituentCount; ++row) {
    const char* name = kNavConstituentNames[row];
    if (*name == 0) continue;
    const int32_t i = Find(name);
    ASSERT_GE(i, 0) << name;
    const NavConstituentRow& r = kNavConstituentTable[row];
    const double speed = 360.0 * 3600 / std::ldexp(double(r.Period), -int32_t(r.Scale));
    // Periods held to 2^-17 s and speeds published to 1e-7 agree within 2e-7.
    EXPECT_NEAR(speed, get_speed(i), 2e-7) << name;
    const bool approximate = kApproximated.count(name) != 0;
    // The published arguments hold V0 at the start of the year and u at its middle.
    const double argument = (double(r.V0) + midYear.Slot[43 + r.PhaseSlot]) / 65536.0 * 360;
    if (!kOwnArgument.count(name)) {
      EXPECT_NEAR(Wrap(argument - get_equilibrium(i, year)), 0, approximate ? 1.0 : 0.1) << name;
    }
    EXPECT_NEAR(midYear.Slot[r.FactorSlot] / 65536.0, get_node_factor(i, year), 0.002) << name;
    ++checked;
  }
  EXPECT_EQ(checked, kNavConstituentCount - 4);
}

TEST_F(NavPublishedConstantsTest, SeattleFollowsTheDoubleSum) {
  TIDE_RECORD record;
  ASSERT_EQ(read_tide_record(kSeattle, &record), kSeattle);
  ASSERT_NE(std::string(record.header.name).find("Seattle"), std::string::npos);
  ASSERT_EQ(record.zone_offset, 0) << "phases on Greenwich";
  NavConstituentSet set;
  set.Z0 = int16_t(std::lround(record.datum_offset * kMillimetresPerFoot));
  for (int32_t i = 0; i < int32_t(header_.constituents); ++i) {
    if (record.amplitude[i] == 0) continue;
    const int32_t row = predictor_test::RowOf(get_constituent(i));
    ASSERT_GE(row, 0) << get_constituent(i);
    NavConstituentEntry& e = set.Entries[set.Count++];
    e.Index = uint16_t(row);
    e.Amplitude = int16_t(std::lround(record.amplitude[i] * kMillimetresPerFoot));
    e.Phase = int32_t(std::lround(record.epoch[i] / 360.0 * 65536));
  }
  ASSERT_GE(set.Count, 30);

  const uint32_t from = 764553600;  // 2024-03-24 00:00
  std::vector<int32_t> samples(480);
  double worst = 0;
  for (uint32_t day = 0; day < 30; day += 3) {
    const uint32_t start = from + day * 86400;
    ASSERT_EQ(NavTideSamples(set, start, 180, 480, samples.data()), kNavPredictionOk);
    for (uint32_t i = 0; i < 480; ++i)
      worst = std::max(worst, std::fabs(samples[i] - predictor_test::ExactHeight(set, start + i * 180)));
  }
  EXPECT_LT(worst, 2.0) << "mm";

  const auto exact = predictor_test::ExactExtremes(
      [&](uint32_t t) { return predictor_test::ExactHeight(set, t); }, from, from + 30 * 86400);
  ASSERT_GT(exact.size(), 100u);
  auto c = std::make_unique<NavSearchContext>();
  uint32_t t = from;
  int32_t latest = 0;
  for (size_t i = 0; i < exact.size(); ++i) {
    const NavEventResult e = NavFindTideEvent(set, t, *c);
    ASSERT_EQ(e.Kind, exact[i].Kind) << i;
    latest = std::max(latest, std::abs(int32_t(e.Time - exact[i].Time)));
    ASSERT_NEAR(double(e.Time), exact[i].Time, 60) << i;
    t = e.Time + 600;
  }
  std::printf("Seattle, 30 days: %zu extremes, worst height %.2f mm, worst time %d s\n", exact.size(), worst,
              latest);
}

#else

TEST(NavPublishedConstantsTest, NeedsLibtcd) { GTEST_SKIP() << "built without libtcd"; }

#endif

}  // namespace
