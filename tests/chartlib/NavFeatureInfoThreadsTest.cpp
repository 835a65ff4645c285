// Detailed information objects made and read on two threads, as the
// database's and the data search's tasks ask for them, while a third
// thread draws the same chart set the way the chart page does (kinds 3, 4
// and 1). Each object opens the set's files through the shared chart cache
// into its own data set: every thread must get what one thread alone gets.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChartSetSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneStations.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

constexpr int32_t kWidth = 320, kHeight = 192;
constexpr int32_t kMetresPerPixel = 10;

class NavFeatureInfoThreadsTest : public tChartSetTest {
protected:
  void SetUp() override {
    tChartSetTest::SetUp();
    GetFlashStore().ResetForTest();
  }
};

// What the host's pages show of one detailed object.
struct tAnswer {
  std::string Name, Kind, Text;
  std::vector<std::string> Lines;
  bool operator==(const tAnswer&) const = default;
};

tAnswer Read(const std::string& url) {
  tAnswer answer;
  std::unique_ptr<NavFeatureDetailedInfo> info(NavCreateDetailedInfo(url));
  if (info == nullptr) {
    answer.Name = "(not loaded)";
    return answer;
  }
  answer.Name = info->GetName();
  answer.Kind = info->GetText2();
  if (auto* object = dynamic_cast<NavXF2Object*>(info.get())) {
    object->GetText(answer.Text);
    std::vector<uint16_t> codes;
    object->GetServices(answer.Lines, codes);
  }
  if (auto* port = dynamic_cast<NavPortInfo*>(info.get())) {
    NavServiceEntries services;
    port->ReadServiceEntries(services);
    for (const NavServiceEntry& service : services) {
      answer.Lines.push_back(service.Name);
      NavServiceEntries lines;
      port->ReadServiceEntriesFor(service, lines);
      for (const NavServiceEntry& line : lines) answer.Lines.push_back(line.Name);
    }
  }
  return answer;
}

TEST_F(NavFeatureInfoThreadsTest, TwoThreadsReadDetailsWhileAThirdDraws) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const std::string nv2 = Put(orvane::kDemoSetFile, orvane::MakeDemoSet()[0].Bytes);
  Put("demo.bp2", orvane::WriteStationFile(orvane::DemoStations(place.StartX, place.StartY)));
  List();
  NavChartDataSet set(kWidth, kHeight, 2);
  const int32_t chart = Cache().AddChart(set, nv2, -1, -1, 0x21, 0);
  ASSERT_GE(chart, 0);
  NavDraw draw(&set, 0, 1, 20, 1);
  std::vector<NavLayerEntry> layers;
  draw.GetLayerStates(layers);
  for (NavLayerEntry& layer : layers) layer.State = 1;
  draw.SetLayerStates(layers);
  const int32_t x = place.StartX, y = place.StartY;
  const int32_t halfW = kWidth * kMetresPerPixel / 2, halfH = kHeight * kMetresPerPixel / 2;
  // One frame as the chart page draws it; false when a sweep failed.
  const auto frame = [&] {
    bool drawn = true;
    for (const int32_t kind : {kNavDrawSea, kNavDrawLinesAndAreas, kNavDrawPoints}) {
      drawn = draw.SetView(x - halfW, y - halfH, x + halfW, y + halfH, kind, 0) > 0 && drawn;
      drawn = draw.Draw(kind, 0, kind == kNavDrawSea ? 1 : 0) && drawn;
    }
    return drawn;
  };
  ASSERT_TRUE(frame());

  // The features with details around the harbour: the port and chart
  // objects, each read once alone.
  NavFeatureInfoList found;
  ASSERT_TRUE(draw.GetFeatureInfoAt(x, y, 300, found, NavCodeMask(0)));
  std::vector<std::string> urls;
  std::vector<tAnswer> alone;
  bool port = false, object = false;
  for (const std::unique_ptr<NavFeatureInfo>& info : found) {
    if (!info->HasDetails()) continue;
    urls.push_back(info->GetURL());
    alone.push_back(Read(info->GetURL()));
    port = port || info->GetCategory() == kNavPortCategory;
    object = object || !alone.back().Text.empty();
  }
  ASSERT_TRUE(port);
  ASSERT_TRUE(object);
  EXPECT_FALSE(alone.front().Lines.empty());

  std::atomic<int> readersLeft{2};
  std::atomic<int> framesFailed{0};
  int mismatches[2] = {0, 0};
  std::thread drawer([&] {
    do {
      if (!frame()) ++framesFailed;
    } while (readersLeft.load() > 0);
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < urls.size(); ++i)
          if (!(Read(urls[i]) == alone[i])) ++mismatches[t];
      --readersLeft;
    });
  for (std::thread& reader : readers) reader.join();
  drawer.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
  EXPECT_EQ(framesFailed.load(), 0);
  Cache().CloseChart(set, chart);
}

}  // namespace
