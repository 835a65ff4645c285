// Two drawing contexts set up and drawing at once on two threads, each over
// its own chart: the first set-up registers the fonts and sets once, the
// line decorations are each context's own, and both pictures equal the ones
// drawn one after the other.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "OrvaneDrawFixture.h"
#include "chartlib/core/NavAreas.h"
#include "chartlib/core/NavLines.h"

namespace {

using namespace Orvane;
using namespace draw_test;
using orvane::Number;

class OrvaneDrawThreadsTest : public tOrvaneComponentTest {
protected:
  struct tJob {
    NavChartContext Chart;
    std::unique_ptr<NavDrawContext> Draw = std::make_unique<NavDrawContext>();
    std::vector<uint32_t> Pixels;
    uint32_t Failures = 0;
  };

  void Prepare(tJob& job, int32_t slot, uint32_t first) {
    NavCoreInitChartContext(job.Chart, 200, 120);
    job.Chart.Stream.Slot = slot;
    job.Chart.Cell.CellNumber = 0;
    job.Chart.Cell.X1 = job.Chart.Cell.Y1 = kCellMetres;
    job.Chart.Cell.FineWidth = job.Chart.Cell.FineHeight = kCellMetres * 16384;
    job.Chart.Cell.FirstObject = first;
    job.Chart.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
    job.Chart.Zoom.EffectiveScale = 1.0f;
    job.Pixels.assign(100 * 120, 0);
  }

  // Set-up, then every object as an area and as a line, twice over.
  static void Run(tJob& job) {
    if (NavCoreInitDrawContext(*job.Draw, job.Pixels.data(), 200, 120, 30) != kNavOk) ++job.Failures;
    job.Draw->Transform.XMultiplier = job.Draw->Transform.YMultiplier = 1;
    NavDrawOptions options;
    NavCoreDefaultDrawOptions(*job.Draw, options);
    options.Roles = {0, 0xEF5B, 0x8E0A, 0x5D7F, 0xD6BF, 0xFFFF, 0xA534, 0x0000, 0x4A69, 0xF800, 0x9E7F};
    options.ChartMode = 3;
    job.Draw->LayerStates.fill(2);
    for (int32_t round = 0; round < 2; ++round) {
      NavObjectRecord object;
      for (int32_t first = 1; NavCoreNextObject(job.Chart, object, first) == kNavOk; first = 0) {
        const uint32_t position = object.RecordPosition;
        int32_t second = 0;
        if (NavIsError(NavCoreDrawArea(*job.Draw, options, job.Chart, object, second))) ++job.Failures;
        NavCoreReadObjectAt(job.Chart.Stream.Slot, position, object);
        if (NavIsError(NavCoreDrawLine(*job.Draw, options, job.Chart, nullptr, object))) ++job.Failures;
        NavCoreReadObjectAt(job.Chart.Stream.Slot, position, object);
      }
    }
  }

  uint32_t Write(const std::vector<orvane::tObject>& objects, int32_t& slot) {
    orvane::tBytes out;
    out.U8(0);
    const uint32_t first = orvane::WriteObjectArea(out, objects, nullptr);
    slot = Open(out.Data);
    return first;
  }
};

TEST_F(OrvaneDrawThreadsTest, TwoContextsDrawAtOnce) {
  // Different cells: land and roads; depth areas and conveyors with their
  // decorations.
  std::vector<orvane::tObject> a, b;
  for (int32_t i = 0; i < 6; ++i) {
    a.push_back(WriteObject(62, {{74, {}, {Box(5 + i * 30, 5, 30 + i * 30, 60)}}}));
    a.push_back(WriteObject(169, {{208, {Number(158, 1 + i)}, {{{0, 10 + i * 15}, {199, 20 + i * 15}}}}}));
    b.push_back(WriteObject(38, {{41, {}, {Box(5 + i * 30, 5, 30 + i * 30, 60)}}}, i * 40, 1000));
    b.push_back(
        WriteObject(9, {{30, {Number(16, uint8_t(3 + i))}, {{{10 + i * 30, 10}, {30 + i * 30, 110}}}}}));
  }
  int32_t slotA = 0, slotB = 0;
  const uint32_t firstA = Write(a, slotA), firstB = Write(b, slotB);

  tJob threadedA, threadedB, aloneA, aloneB;
  Prepare(threadedA, slotA, firstA);
  Prepare(threadedB, slotB, firstB);
  std::thread t1([&] { Run(threadedA); });
  std::thread t2([&] { Run(threadedB); });
  t1.join();
  t2.join();
  Prepare(aloneA, slotA, firstA);
  Prepare(aloneB, slotB, firstB);
  Run(aloneA);
  Run(aloneB);

  EXPECT_EQ(threadedA.Failures + threadedB.Failures + aloneA.Failures + aloneB.Failures, 0u);
  EXPECT_EQ(threadedA.Pixels, aloneA.Pixels);
  EXPECT_EQ(threadedB.Pixels, aloneB.Pixels);
  EXPECT_NE(aloneA.Pixels, aloneB.Pixels);
  EXPECT_EQ(threadedA.Draw->Fonts, threadedB.Draw->Fonts);  // one registration, linked by both
  EXPECT_EQ(threadedA.Draw->Fonts->slot[0], aloneA.Draw->Fonts->slot[0]);
}

TEST(OrvaneDrawContext, SetUpLinksTheFirstRegistration) {
  std::vector<uint32_t> pixels(50 * 40);
  auto first = std::make_unique<NavDrawContext>();
  auto later = std::make_unique<NavDrawContext>();
  ASSERT_EQ(NavCoreInitDrawContext(*first, pixels.data(), 100, 40, 20), kNavOk);
  ASSERT_EQ(NavCoreInitDrawContext(*later, pixels.data(), 100, 40, 60), kNavOk);  // another base: ignored
  EXPECT_EQ(first->Fonts, later->Fonts);
  EXPECT_EQ(later->Fonts->slot[5] - later->Fonts->slot[0], 5);
  EXPECT_NE(NavRasterFontSlot(later->Fonts->slot[0]), nullptr);
  // The raster, the rotation centred on it, the palette and the stores.
  EXPECT_EQ(later->Raster.width, 100);
  EXPECT_EQ(later->Raster.height, 40);
  EXPECT_EQ(later->View.Projection.CentreX, 50);
  EXPECT_EQ(later->View.Projection.CentreY, 20);
  EXPECT_EQ(later->View.Projection.Angle, 0.0);
  ASSERT_EQ(later->Raster.paletteEntries, 16);
  EXPECT_EQ(later->Raster.palette[9], 0xF800);
  EXPECT_EQ(later->View.SecondStore.size(), 4000u);
  ASSERT_NE(later->Fill, nullptr);
  ASSERT_NE(later->Rings, nullptr);
  EXPECT_EQ(later->CellRects.Count, 1);
  EXPECT_EQ(later->CellRects.Rects[0].X1, 100);
  // Registered symbol sets answer for every set the symbolisation names.
  for (int32_t set : {50, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66})
    EXPECT_NE(NavRasterSymbolSetSlot(set)->data, nullptr) << set;
  for (int32_t set = 0; set <= 5; ++set) EXPECT_NE(NavRasterPatternSetSlot(set)->data, nullptr) << set;
}

}  // namespace
