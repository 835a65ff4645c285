// The plotter's own layers drawn on a test canvas from a fresh store: the
// scale limits, legs split along the great circle, dot-only trails, grid
// label shortening, the highlighted layer against the waypoint layer, and
// an aborted job that is still answered.

#include <gtest/gtest.h>

#include <vector>

#include "PlotterGolden.h"
#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "plotter/Plotter.h"
#include "plotter/PlotterLayers.h"
#include "plotter/PlotterMessages.h"
#include "plotter/Viewport.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/WindowFactory.h"

namespace {

constexpr int32_t kSide = 200;
const uint8_t kAllOn[kOptions31Size] = {1, 1, 1, 1, 1, 0, 0, 1, 0};

uint32_t PackedSize(int32_t w, int32_t h) { return uint32_t(w) | uint32_t(h) << 16; }

// A north-up view of kSide pixels square centred at centre, mpp whole
// metres a pixel (the extent spans kSide - 1 pixel steps).
tViewport LayerViewAt(const tMercatorPoint& centre, int32_t mpp) {
  const int32_t extent = (kSide - 1) * mpp + 1;
  const int32_t half = extent / 2;
  return tViewport(centre.y - half, centre.x - half, centre.y - half + extent, centre.x - half + extent,
                   PackedSize(kSide, kSide), 0, half, half, 1.0f, false, {0, 0});
}

class PlotterLayersTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    // The pictures are drawn without font faces, as in a process of their
    // own, whichever faces an earlier case of the program loaded.
    fonttest::UseFontFolder("");
    tWindowFactory::Global().RegisterWindowImages();
    graphics_ = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas_));
    graphics_->SelectImageSet(0);
  }
  static tMercatorPoint Centre() {
    return LatLonToMercator({25.0 * kRadiansPerDegree, -80.0 * kRadiansPerDegree});
  }
  static int16_t AddWaypoint(const tMercatorPoint& at, int32_t kind) {
    tWaypointRecord record;
    record.Position = at;
    record.Name = tString("W");
    record.Symbol = 10000;
    record.Kind = kind;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  // A shown trail through the points, each joined to the one before when
  // connected.
  static int16_t AddTrail(const std::vector<tMercatorPoint>& points, bool connected) {
    tInterfaceDataStorage storage;
    int16_t trail = -1;
    EXPECT_EQ(storage.AddTrail(trail), 0);
    storage.SetTrailFlag(trail, 1);
    tTrailPoints batch;
    batch.Resize(int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      batch.PointAt(int32_t(i)) = points[i];
      batch.SetConnected(int32_t(i), connected);
    }
    batch.SetCountInRoom(int32_t(points.size()));
    EXPECT_EQ(storage.AddTrailPoints(trail, batch), 0);
    return trail;
  }
  int32_t Drawn() { return kSide * kSide - canvas_.Count(0); }

  tTestCanvas canvas_{kSide, kSide};
  tRef<tPackageGraphics> graphics_;
};

TEST_F(PlotterLayersTest, WaypointsAndTrailsShowBelow4000MetresAPixel) {
  const tMercatorPoint c = Centre();
  AddWaypoint(c, kListedWaypoint);
  AddTrail({{c.y - 5000, c.x - 5000}, {c.y + 5000, c.x + 5000}}, true);
  struct tCase {
    int32_t mpp;
    bool shown;
  } cases[] = {{3999, true}, {4000, false}};
  for (const tCase& k : cases) {
    SCOPED_TRACE(k.mpp);
    const tViewport view = LayerViewAt(c, k.mpp);
    EXPECT_EQ(ShowWaypointsAtScale(view), k.shown);
    EXPECT_EQ(ShowTrailsAtScale(view), k.shown);
    EXPECT_EQ(ShowAllRoutesAtScale(view), k.shown);
    EXPECT_FALSE(ShowHighlightedWaypointsAtScale(view));
  }
  // The painter draws what the worker lets through at 3999.
  canvas_.Clear();
  const tViewport near = LayerViewAt(c, 3999);
  tLayerPainter painter(near, *graphics_, 0, kAllOn, 1, false);
  painter.DrawWaypoints();
  EXPECT_GT(Drawn(), 0);
  canvas_.Clear();
  painter.DrawTrails(tResourceID());
  EXPECT_EQ(painter.SegmentsDrawn(), 1);
}

TEST_F(PlotterLayersTest, LongLegsAreSplitAlongTheGreatCircle) {
  struct tCase {
    double nm;
    size_t segments;
  } cases[] = {{24.0, 1}, {30.0, 3}, {250.0, 5}, {450.0, 9}};
  for (const tCase& k : cases) {
    SCOPED_TRACE(k.nm);
    const tLatLon start{40.0 * kRadiansPerDegree, -30.0 * kRadiansPerDegree};
    tLatLon end = start;
    MovePosition(end, k.nm, 1.0);
    std::vector<tLatLon> points;
    SplitRouteLeg(start, end, points);
    ASSERT_EQ(points.size(), k.segments + 1);
    EXPECT_TRUE(points.front().Equals(start));
    EXPECT_TRUE(points.back().Equals(end));
    // The pieces are about equal and lie on the circle: their sum is the leg.
    double sum = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
      sum += GreatCircleDistanceNm(points[i - 1].latitude, points[i - 1].longitude, points[i].latitude,
                                   points[i].longitude);
    EXPECT_NEAR(sum, k.nm, 0.01);
  }
}

TEST_F(PlotterLayersTest, ATrailWithoutJoinsIsDrawnAsDots) {
  const tMercatorPoint c = Centre();
  std::vector<tMercatorPoint> points;
  for (int32_t i = 0; i < 5; ++i) points.push_back({c.y + i * 20000, c.x});
  AddTrail(points, false);
  const tViewport view = LayerViewAt(c, 1000);
  tLayerPainter painter(view, *graphics_, 0, kAllOn, 1, false);
  painter.DrawTrails(tResourceID());
  EXPECT_EQ(painter.SegmentsDrawn(), 0);
  // Each unjoined point dots itself and the one before; the first and the
  // last (of a trail not being recorded) once more. Only points in the view
  // count: 100 pixels up reach 100 000 metres, all five lie inside.
  EXPECT_EQ(painter.DotsDrawn(), 1 + 2 * 4 + 1);
  EXPECT_GT(Drawn(), 0);
}

TEST_F(PlotterLayersTest, GridLabelsLoseTrailingZeros) {
  const std::string kDegree = "\xC2\xB0";
  struct tCase {
    int32_t format;
    std::string text, trimmed;
  } cases[] = {
      {1, "N  12" + kDegree + "30.000'", "12" + kDegree + "30'"},
      {1, "N  12" + kDegree + "00.000'", "12" + kDegree},
      {1, "N  12" + kDegree + "34.560'", "12" + kDegree + "34.56'"},
      {1, "N  12" + kDegree + "34.500'", "12" + kDegree + "34.5'"},
      {1, "N  12" + kDegree + "34.567'", "12" + kDegree + "34.567'"},
      {0, "N  52.50000" + kDegree, "52.5" + kDegree},
      {0, "N  52.00000" + kDegree, "52" + kDegree},
      {2, "N  12" + kDegree + "30'00.0\"", "12" + kDegree + "30'"},
      {2, "N  12" + kDegree + "00'00.0\"", "12" + kDegree},
      {1, "W 104" + kDegree + "15.000'", "104" + kDegree + "15'"},
  };
  for (const tCase& k : cases) {
    SCOPED_TRACE(k.text);
    tString text(k.text.c_str());
    TrimGridLabel(text, k.format);
    EXPECT_EQ(std::string(text.ToUtf8().Get()), k.trimmed);
  }
  // Steps: the largest entry not above the target, else the smallest.
  EXPECT_DOUBLE_EQ(GridStep(1, 45.0 * kRadiansPerDegree), 30.0 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(GridStep(1, 1e-9), 0.1 / 60.0 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(GridStep(3, 7.0 * kRadiansPerDegree), 6.0 * kRadiansPerDegree);
}

TEST_F(PlotterLayersTest, ARoutePointIsDrawnWhenHighlightedButNotListed) {
  const tMercatorPoint c = Centre();
  const int16_t slot = AddWaypoint(c, kUnreadableWaypoint);
  const tViewport view = LayerViewAt(c, 500);
  tLayerPainter painter(view, *graphics_, 0, kAllOn, 1, false);
  painter.DrawWaypoints();
  EXPECT_EQ(Drawn(), 0);
  std::vector<int16_t> selected;
  tLayerPainter::SelectHighlighted(view, &slot, 1, selected);
  ASSERT_EQ(selected, std::vector<int16_t>{slot});
  painter.DrawHighlighted(selected);
  EXPECT_GT(Drawn(), 0);
  // Far outside the view's near bounds it is not selected.
  tLayerPainter::SelectHighlighted(LayerViewAt({c.y + 10000000, c.x}, 500), &slot, 1, selected);
  EXPECT_TRUE(selected.empty());
}

TEST_F(PlotterLayersTest, InPerspectiveTheLayersKeepSymbolsFlat) {
  const tMercatorPoint c = Centre();
  tWaypointRecord record;
  record.Position = c;
  record.Symbol = 10000;
  const tViewport tilted(c.y - 100000, c.x - 100000, c.y + 100000, c.x + 100000, PackedSize(kSide, kSide), 0,
                         100000, 100000, 1.0f, true, {kSide, kSide});
  tWaypointDrawing how;
  how.flags = kAllOn;
  // On the layer (flat) the symbol sits at the flat point, the middle.
  DrawWaypointSymbol(tilted, *graphics_, record, how);
  int32_t nearCentre = 0;
  for (int32_t y = kSide / 2 - 10; y <= kSide / 2 + 10; ++y)
    for (int32_t x = kSide / 2 - 10; x <= kSide / 2 + 10; ++x) nearCentre += canvas_.At(x, y) != 0;
  EXPECT_GT(nearCentre, 0);
  EXPECT_EQ(nearCentre, Drawn());
  // The page's own mark maps into the picture; a point that does not map
  // (above the horizon) is not drawn at all.
  canvas_.Clear();
  how.perspective = true;
  record.Position = {c.y + 99000, c.x};
  tScreenPoint flat;
  ASSERT_TRUE(tilted.ContainsPoint(record.Position, flat));
  tScreenPoint32 mapped{flat.x, flat.y};
  if (!tilted.FlatToPerspective(mapped)) {
    DrawWaypointSymbol(tilted, *graphics_, record, how);
    EXPECT_EQ(Drawn(), 0);
  }
}

// One small scene, each layer kind drawn alone at 100 m a pixel: the grid;
// two listed waypoints (the route point without a symbol is left to the
// route and highlighted layers); a shown route of three points; that route
// point highlighted; a joined trail and a lone dot.
TEST_F(PlotterLayersTest, EachLayerKindDrawsItsOwnPicture) {
  const tMercatorPoint c = Centre();
  auto waypoint = [](const tMercatorPoint& at, const char* name, int32_t kind) {
    tWaypointRecord record;
    record.Position = at;
    record.Name = tString(name);
    record.Symbol = 10000;
    record.Kind = kind;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  };
  waypoint({c.y + 2000, c.x - 5000}, "HOME", kListedWaypoint);
  waypoint({c.y - 4000, c.x + 6000}, "REEF", kListedWaypoint);
  const int16_t first = waypoint({c.y + 6000, c.x - 7000}, "P1", kListedWaypoint);
  const int16_t middle = waypoint({c.y, c.x + 1000}, "R2", kRoutePointWithoutSymbol);
  const int16_t last = waypoint({c.y - 7000, c.x + 7000}, "P3", kListedWaypoint);
  tInterfaceDataStorage storage;
  int16_t route = -1;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  int32_t leg = 0;
  for (int16_t point : {first, middle, last}) ASSERT_EQ(storage.InsertRouteLeg(route, leg++, point), 0);
  storage.SetRouteVisible(route, 1);
  storage.SaveRoute(route);
  AddTrail({{c.y - 8000, c.x - 8000}, {c.y - 6000, c.x - 2000}, {c.y - 8500, c.x + 3000}}, true);
  AddTrail({{c.y + 8000, c.x + 8000}}, false);

  const tViewport view = LayerViewAt(c, 100);
  struct tCase {
    const char* golden;
    void (*draw)(tLayerPainter&, int16_t);
  } cases[] = {
      {"layer_1000_grid", [](tLayerPainter& p, int16_t) { p.DrawGrid(); }},
      {"layer_1200_waypoints", [](tLayerPainter& p, int16_t) { p.DrawWaypoints(); }},
      {"layer_1300_routes", [](tLayerPainter& p, int16_t) { p.DrawRoutes(true); }},
      {"layer_1500_highlighted",
       [](tLayerPainter& p, int16_t highlighted) { p.DrawHighlighted({highlighted}); }},
      {"layer_2100_trails", [](tLayerPainter& p, int16_t) { p.DrawTrails(tResourceID()); }},
  };
  for (const tCase& k : cases) {
    SCOPED_TRACE(k.golden);
    canvas_.Clear();
    // Names and distances too.
    const uint8_t flags[kOptions31Size] = {1, 1, 1, 1, 1, 0, 1, 1, 1};
    tLayerPainter painter(view, *graphics_, 0, flags, 1, false);
    k.draw(painter, middle);
    EXPECT_GT(Drawn(), 0);
    plotter_golden::ExpectMatchesGolden(canvas_, k.golden);
  }
}

TEST_F(PlotterLayersTest, AnAbortedQueuedJobIsStillAnswered) {
  ThreadsStarted = 1;
  tMailboxRef mailbox = tMailboxRef::New();
  const tMailAddress me = mailbox->Address();
  const tMercatorPoint c = Centre();
  AddWaypoint(c, kListedWaypoint);
  tPlotter& plotter = Plotter();
  tMsgPLDrawLayer message;
  message.jobId = 7;
  message.layerKind = kLayerWaypoints;
  message.view = LayerViewAt(c, 500);
  message.replyAddress = me;
  plotter.QueueDrawJob(message);
  plotter.AbortDrawJob(7, kLayerWaypoints);
  ASSERT_TRUE(plotter.RunOneDrawJob());
  EXPECT_FALSE(plotter.RunOneDrawJob());
  tMessageRef answer;
  ASSERT_EQ(mailbox->Receive(&answer), kMailOk);
  ASSERT_EQ(answer->number, kMsgPLLayerDone);
  EXPECT_EQ(MessageAs<tMsgPLLayerDone>(answer)->jobId, 7);
  EXPECT_EQ(MessageAs<tMsgPLLayerDone>(answer)->layerKind, kLayerWaypoints);
}

}  // namespace
