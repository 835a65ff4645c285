// The nearest search of the real "DataSearch" task over the demo chart, as
// the Find page asks it: the tide and current stations by distance, and
// "Search All", whose one ring reaches 3000 m each way.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "da5/DA5DemoLibrary.h"
#include "gps/Positions.h"
#include "kernel/Mailbox.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Time.h"
#include "plotter/da5/ChartRig.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"

namespace nearest_demo_chart_test {

using namespace chart_rig;

class NearestDemoChartTest : public tChartTest {
protected:
  // The demo library is made once a process and takes a while under the
  // sanitizers: made before the first case's watchdog starts.
  static void SetUpTestSuite() { WriteDemoLibrary(); }
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
    DrawAt(3);
    data_search_rig::StartDataSearchTask();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  // The chart page's view drawn at a ground scale (metres per pixel).
  static void DrawAt(double groundScale) {
    tTestCanvas canvas(800, 480);
    DrawChart(ViewAt(kHarbourE, kHarbourN, groundScale), canvas);
  }
  // The final list of a search from (e, n), its partial lists passed over.
  const tMsgDRNearestList& Ask(const char* category, const char* subcategory, int32_t e, int32_t n) {
    const tLatLon at = MercatorToLatLon({n, e});
    EXPECT_EQ(
        tPackageDataSearch().NearestSearch(uint32_t(NextSequenceNumber()), 12, 0, tString(category),
                                           tString(subcategory), 0, tString(), 0, at, 200, inbox->Address()),
        kMailOk);
    do {
      EXPECT_EQ(inbox->Wait(), 0);
      inbox->Receive(&reply_);
    } while (MessageAs<tMsgDRNearestList>(reply_)->final == 0);
    return *MessageAs<tMsgDRNearestList>(reply_);
  }
  static std::string NameOf(const tMsgDRNearestList& list, int32_t i) {
    return list.entries.At(i)->Name.ToUtf8().Get();
  }

  tWatchdog watchdog{60};
  tMailboxRef inbox;
  tMessageRef reply_;
};

TEST_F(NearestDemoChartTest, TheStationsComeByDistanceAsTheFindPageOpensThem) {
  // From the tide station's side of the harbour, then from the channel's.
  const tMsgDRNearestList& south = Ask("Tides and Currents", "", kHarbourE + 500, kHarbourN - 500);
  ASSERT_EQ(south.count, 2);
  EXPECT_EQ(NameOf(south, 0), "Tembra Harbour");
  EXPECT_EQ(south.entries.At(0)->Kind, 2);
  EXPECT_EQ(south.entries.At(0)->Category, 25);
  EXPECT_TRUE(south.entries.At(0)->Feature.IsSet());
  EXPECT_EQ(NameOf(south, 1), "Tembra Channel");
  EXPECT_EQ(south.entries.At(1)->Category, 26);
  EXPECT_LT(south.entries.At(0)->Distance, south.entries.At(1)->Distance);
  const tMsgDRNearestList& north = Ask("Tides and Currents", "", kHarbourE - 300, kHarbourN + 300);
  ASSERT_EQ(north.count, 2);
  EXPECT_EQ(NameOf(north, 0), "Tembra Channel");
  // A subcategory keeps to its kind.
  const tMsgDRNearestList& tides = Ask("Tides and Currents", "Tides", kHarbourE, kHarbourN);
  ASSERT_EQ(tides.count, 1);
  EXPECT_EQ(NameOf(tides, 0), "Tembra Harbour");
}

TEST_F(NearestDemoChartTest, TheStationsAreFoundWhateverTheChartShows) {
  // The start-up range (about 600 m a pixel), a world view where the demo
  // draws nothing, and a view nobody has drawn yet.
  for (double scale : {604.0, 20000.0, 0.0}) {
    if (scale > 0) {
      DrawAt(scale);
    } else {
      tLockScope slot(GetDatabase().ViewSlotLocks[0]);
      GetDatabase().VisibleRegions[0].Clear();
      GetDatabase().VisibleRegionCount[0] = 0;
    }
    const tMsgDRNearestList& list = Ask("Tides and Currents", "", kHarbourE + 500, kHarbourN - 500);
    ASSERT_EQ(list.count, 2) << scale;
    EXPECT_EQ(NameOf(list, 0), "Tembra Harbour") << scale;
    EXPECT_EQ(NameOf(list, 1), "Tembra Channel") << scale;
  }
}

TEST_F(NearestDemoChartTest, SearchAllMakesOneRingOf3000MetresEachWay) {
  // The marina lies some 2400 m east of the harbour point; the ring reaches 3000 m
  // of ground each way, 3700 Mercator metres at this latitude.
  const auto names = [&](int32_t e) {
    const tMsgDRNearestList& list = Ask("Search All", "", e, kHarbourN);
    std::vector<std::string> found;
    for (int32_t i = 0; i < list.count; ++i) found.push_back(NameOf(list, i));
    return found;
  };
  const std::vector<std::string> near = names(DemoMarina().Easting - 2500);
  EXPECT_NE(std::find(near.begin(), near.end(), "Tembra Marina"), near.end());
  const std::vector<std::string> far = names(DemoMarina().Easting - 4500);
  EXPECT_EQ(std::find(far.begin(), far.end(), "Tembra Marina"), far.end());
}

}  // namespace nearest_demo_chart_test
