// The card charts from the card to a layer canvas: the sets each choice of
// a mixed card opens, a reload followed through its scan to the redraw,
// and the three chart layers of one frame drawn over the demo lake.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "OrvaneCardFixture.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavLayerStates.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "events/Messages.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Message.h"
#include "kernel/String.h"
#include "kernel/Trace.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

using library_scan::tOrvaneCardTest;

// Fills the canvas before drawing. A chart pixel drawn in this same value would count as
// untouched.
constexpr uint16_t kUntouched = 0x1234;

// The bytes are copied out because the demo set lives only as long as the loop. An unknown file
// name gives an empty vector, which SetUp turns into a failure.
std::vector<uint8_t> CardDemoSetBytes() {
  for (const orvane::tDemoFile& file : orvane::MakeDemoSet())
    if (file.Name == orvane::kDemoSetFile) return file.Bytes;
  return {};
}

// The trace lines written since the mark was made.
class tTraceSince {
public:
  tTraceSince() : start_(TraceRing.writeIndex) {}
  bool Has(const char* text) const {
    // The walk wraps with the ring: from a mark on the last line to a write index of 2 it looks at
    // the last line, 0 and 1. Fewer lines than the ring holds must be written after the mark,
    // since a full turn brings the index back to the mark and reads as none.
    for (int32_t i = start_; i != TraceRing.writeIndex; i = (i + 1) % kTraceLineCount)
      if (std::strstr(TraceRing.lines[i], text) != nullptr) return true;
    return false;
  }

private:
  int32_t start_;
};

class OrvaneCardChartsTest : public tOrvaneCardTest {
protected:
  // The base fixture releases the charts first. A fatal failure here keeps the test body from
  // running, so the cases can rely on set_ having bytes.
  void SetUp() override {
    tOrvaneCardTest::SetUp();
    set_ = CardDemoSetBytes();
    ASSERT_FALSE(set_.empty());
    database.OrvaneBackgroundChart.store(0);
  }
  // Every file gets the same bytes, whatever its name, so differences in what opens come from the
  // names alone. The store is started once the files are written.
  void Card(const std::vector<std::string>& names) {
    for (const std::string& name : names) Write(name, set_);
    GetFlashStore().Start();
  }
  // Reads slot 0's options back from the plotter, so it shows what the set-up stored and not what
  // the test asked for.
  int16_t StoredSource() {
    tPlotterOptions32 options;
    tPackagePlotter().ReadOptions32(0, options);
    return options.chartOption3;
  }
  // The base names of the sets the data set holds, lower-cased (the set
  // keeps the name's letters as the card lists them).
  std::set<std::string> OpenedNames() {
    std::set<std::string> names;
    Orvane::NavChartDataSet* set = database.OrvaneDataSet;
    if (!set) return names;
    // Indices may have gaps, so the loop counts the charts it finds: with charts at 0 and 3 it
    // looks at 0 to 3 and stops. The limit of 1024 ends the walk if the count is never reached.
    for (int32_t index = 0, found = 0; found < set->ChartCount() && index < 1024; ++index) {
      if (!set->HasChart(index)) continue;
      ++found;
      const Orvane::NavChartEntry& entry = set->GetChartEntry(index);
      // An entry without a record becomes a name that no expected set contains, so the comparison
      // fails instead of reading through null.
      std::string name = entry.Record ? entry.Record->NameKey : "(no record)";
      for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      names.insert(name);
    }
    return names;
  }

  std::vector<uint8_t> set_;
};

// --- the sets of each chart source

TEST_F(OrvaneCardChartsTest, EachChoiceOfAMixedCardOpensItsOwnSets) {
  Card({"1abc.nv2", "2Rabc.nv2", "Lake.nv2", "demo.nv2"});
  struct tCase {
    int16_t source;
    int16_t stored;  // after the set-up: a plain card source becomes the first mixed choice
    std::set<std::string> opened;
  };
  // The sets are compared whole, so an extra chart fails a row too; demo.nv2 is on the card but
  // belongs to none of these choices. The row for 4 follows the one for 7, so the stored 5 cannot
  // be left over from the row before.
  const tCase cases[] = {
      {5, 5, {"1abc"}}, {6, 6, {"2rabc"}}, {7, 7, {"lake"}}, {4, 5, {"1abc"}}, {8, 5, {"1abc"}},
  };
  for (const tCase& c : cases) {
    SetChartSource(c.source);
    database.LoadChartOptions();
    EXPECT_TRUE(database.SetupMaps()) << "source " << c.source;
    EXPECT_EQ(OpenedNames(), c.opened) << "source " << c.source;
    EXPECT_EQ(StoredSource(), c.stored) << "source " << c.source;
  }
}

// --- a reload followed to its redraw

// The event generator's inbox, in place of its package.
tMailboxRef EventGeneratorInbox() {
  // Without a mailbox nothing is registered and the null reference goes back to the caller, who
  // has to check it.
  tMailboxRef events = tMailboxRef::New();
  if (events) ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, events->Address());
  return events;
}

TEST_F(OrvaneCardChartsTest, AReloadSetsTheCardUpAfterTheDelayAndAsksForARedraw) {
  // The inbox is registered before the reload, so a redraw request sent at any point of the test
  // lands in it.
  tMailboxRef events = EventGeneratorInbox();
  ASSERT_TRUE(events);
  Card({"lake.nv2"});
  SetChartSource(4);

  database.LoadChartOptions();
  // The load returns with the claim free and a data set made but still empty; opening the charts
  // is left to the pending scan.
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  ASSERT_TRUE(OrvaneFileScan().Pending());
  ASSERT_NE(database.OrvaneDataSet, nullptr);
  EXPECT_EQ(database.OrvaneDataSet->ChartCount(), 0);

  // The scan's delay on a clock of the test's: nothing is set up before it.
  uint32_t slept = 0;
  // Neither a claim nor a count is -1, so the checks below fail if the scan never sleeps.
  int32_t claimWhileSleeping = -1;
  int32_t setsWhileSleeping = -1;
  // Adds up the waits instead of waiting, and notes the state at that moment. It refers to locals
  // of this test; the fixture's TearDown puts the former hook back.
  OrvaneFileScan().Sleep = [&](uint32_t ms) {
    slept += ms;
    claimWhileSleeping = database.OrvaneClaim;
    setsWhileSleeping = database.OrvaneDataSet->ChartCount();
  };
  OrvaneFileScan().RunOnce();
  EXPECT_EQ(slept, kOrvaneScanDelay);
  EXPECT_EQ(claimWhileSleeping, kOrvaneFree);
  EXPECT_EQ(setsWhileSleeping, 0);

  EXPECT_EQ(OpenedNames(), std::set<std::string>{"lake"});
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  EXPECT_EQ(database.OrvaneDataSet->Busy, 0);
  EXPECT_FALSE(OrvaneFileScan().Pending());
  // Exactly one request is expected, and it must be there before Receive is called. The number is
  // then checked before the message is read as a redraw event.
  ASSERT_EQ(events->QueueCount(), 1);
  tMessageRef message;
  ASSERT_EQ(events->Receive(&message), kMailOk);
  ASSERT_EQ(message->number, kMsgEGRedrawEvent);
  EXPECT_EQ(MessageAs<tMsgEGRedrawEvent>(message)->event, 50);
}

TEST_F(OrvaneCardChartsTest, ACardWithoutChartsSetsNothingUpAndAsksForNoRedraw) {
  tMailboxRef events = EventGeneratorInbox();
  ASSERT_TRUE(events);
  // The file holds the bytes of a valid set, so it is the name that keeps it from being opened.
  Card({"notes.txt"});
  SetChartSource(4);
  database.LoadChartOptions();
  EXPECT_FALSE(database.SetupMaps());
  EXPECT_TRUE(OpenedNames().empty());
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  EXPECT_EQ(events->QueueCount(), 0);
}

// --- the chart layers of a frame

// A frame's view of the demo lake on slot 0, 800 x 480 at 20 m a pixel,
// over a layer canvas filled with kUntouched.
struct tLakeFrame {
  tMapDrawJob job;
  tCanvas* canvas = nullptr;

  // eastShift is in Mercator metres. A constructor cannot use the ASSERT macros, so canvas may
  // stay null and each test checks it before drawing.
  explicit tLakeFrame(int32_t eastShift = 0) {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    tMercatorPoint centre = OrvaneToMercator2({place.StartX, place.StartY});
    centre.x += eastShift;
    const float metresPerPixel = 20.0f;
    // Half of the view: 400 pixels at 20 m are 8000 m to each side, 240 pixels are 4800 m up and
    // down.
    const int32_t halfX = int32_t(400 * metresPerPixel), halfY = int32_t(240 * metresPerPixel);
    job.ViewSlot = 0;
    job.LayerJobNumber = 1;
    // The edges go in as south, west, north, east, and the centre likewise as y before x. The size
    // packs the width in the low 16 bits and the height above it.
    job.Viewport = tViewport(centre.y - halfY, centre.x - halfX, centre.y + halfY, centre.x + halfX,
                             uint32_t(800) | uint32_t(480) << 16, 0, centre.y, centre.x, 1.0f, false, {});
    job.Viewport.groundMetresPerPixel = metresPerPixel;
    int32_t mode = 0;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, job.Canvas), 0);
    tPackageGraphics target;
    target.SetTarget(job.Canvas);
    canvas = target.GetCanvas();
    if (!canvas) return;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x)
        *canvas->GetPixels().PixelAt(canvas->GetPixels().IndexOf(x, y)) = kUntouched;
  }
  // Each comparison adds 0 or 1. The canvas must not be null.
  int32_t Changed() const {
    int32_t changed = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) changed += canvas->ReadPixel(x, y) != kUntouched;
    return changed;
  }
  // The three layers, as the drawing task runs them inside the slot's lock.
  void DrawLayers(tDatabase& database) {
    tLockScope slot(database.ViewSlotLocks[job.ViewSlot]);
    for (int32_t mode : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(job, mode);
  }
};

TEST_F(OrvaneCardChartsTest, AFrameDrawsTheLakeIntoTheLayerCanvas) {
  Card({"lake.nv2"});
  SetChartSource(4);
  database.LoadChartOptions();
  ASSERT_TRUE(database.SetupMaps());

  tLakeFrame frame;
  ASSERT_NE(frame.canvas, nullptr);
  {
    // This hold ends with the block, because DrawLayers takes the same lock itself.
    tLockScope slot(database.ViewSlotLocks[0]);
    frame.job.PrepareView();
  }
  ASSERT_EQ(database.ViewFlags[0].OrvaneInUse.load(), 1);
  frame.DrawLayers(database);
  // The lake and its shore cover the view: most of the canvas is chart.
  EXPECT_GT(frame.Changed(), 800 * 480 / 2);
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  // Drawing that finds charts leaves the slot's flag set, unlike the view far from every chart
  // below.
  EXPECT_EQ(database.ViewFlags[0].OrvaneInUse.load(), 1);
  EXPECT_TRUE(!database.OrvaneRasterCanvas.IsSet()) << "the points layer drops the frame's raster canvas";
}

TEST_F(OrvaneCardChartsTest, NothingIsDrawnWhileTheChartsAreNotFree) {
  Card({"lake.nv2"});
  SetChartSource(4);
  database.LoadChartOptions();
  ASSERT_TRUE(database.SetupMaps());
  struct tCase {
    const char* what;
    std::function<void(tLakeFrame&)> arrange;
    // A refused frame must leave another activity's claim as it was, so the point query still
    // holds the charts afterwards.
    int32_t claimAfter;
  };
  const tCase cases[] = {
      {"a set-up running", [this](tLakeFrame&) { database.OrvaneDataSet->Busy = 1; }, kOrvaneFree},
      {"a point query holding the charts", [this](tLakeFrame&) { database.OrvaneClaim = kOrvanePointQuery; },
       kOrvanePointQuery},
      {"the job aborted", [](tLakeFrame& frame) { frame.job.Aborted = 1; }, kOrvaneFree},
      {"the slot not using the card charts",
       [this](tLakeFrame&) { database.ViewFlags[0].OrvaneInUse.store(0); }, kOrvaneFree},
  };
  for (const tCase& c : cases) {
    tLakeFrame frame;
    ASSERT_NE(frame.canvas, nullptr);
    // Set by hand in place of PrepareView, so that the arranged condition is the only thing that
    // can stop the drawing.
    database.ViewFlags[0].OrvaneInUse.store(1);
    c.arrange(frame);
    frame.DrawLayers(database);
    EXPECT_EQ(frame.Changed(), 0) << c.what;
    EXPECT_EQ(database.OrvaneClaim, c.claimAfter) << c.what;
    // Undone after each row, or a later one could pass because of an earlier obstacle. The abort
    // goes with its frame, and the slot's flag is set again at the top of the loop.
    database.OrvaneDataSet->Busy = 0;
    database.OrvaneClaim = kOrvaneFree;
  }
}

TEST_F(OrvaneCardChartsTest, AViewFarFromEveryChartDrawsNothingAndLeavesTheCardCharts) {
  Card({"lake.nv2"});
  SetChartSource(4);
  database.LoadChartOptions();
  ASSERT_TRUE(database.SetupMaps());
  tLakeFrame frame(2000000);  // 2000 km east of the lake
  ASSERT_NE(frame.canvas, nullptr);
  database.ViewFlags[0].OrvaneInUse.store(1);
  // Marked just before the drawing, so that a line traced by the set-up cannot satisfy the check.
  const tTraceSince trace;
  frame.DrawLayers(database);
  EXPECT_TRUE(trace.Has("no nav charts found"));
  EXPECT_EQ(frame.Changed(), 0);
  EXPECT_EQ(database.ViewFlags[0].OrvaneInUse.load(), 0) << "the next frame's preparation decides again";
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
}

// The two middle rows, where the bytes differ, show which one decides: 1, 0 gives 0 and 0, 1 gives
// 1. Entries and settings are made anew for each row, so no state carries over.
TEST(OrvaneCardLayerStates, ByteNineDecidesEntryEightWhateverByteThreeSays) {
  const uint8_t cases[][3] = {
      // byte 3, byte 9, entry 8
      {0, 0, 0},
      {1, 0, 0},
      {0, 1, 1},
      {1, 1, 1},
  };
  for (const auto& c : cases) {
    std::vector<Orvane::NavLayerEntry> entries(49);
    tOrvaneDrawSettings settings;
    settings.Bytes[kOrvaneNavigationAidsByte] = c[0];
    settings.Bytes[kOrvaneHazardsByte] = c[1];
    ApplyOrvaneLayerSettings(entries, settings);
    EXPECT_EQ(entries[8].State, c[2]) << "bytes 3, 9: " << int(c[0]) << ", " << int(c[1]);
  }
}

}  // namespace
