#include "orvane/OrvaneDemo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "chartlib/NavPositions.h"
#include "da5/DemoLakeShore.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneNames.h"
#include "orvane/OrvaneStations.h"

namespace orvane {
namespace {

// The DA5 demo lake is laid out in Mercator metres of the unit's
// 6356752.3142 m sphere; the chart core's positions are metres of a
// 6378388 m sphere whose northing also goes through its latitude factor.
// Every place is taken through its latitude and longitude, so that the two
// formats put the lake at the same place on the chart page.
constexpr double kUnitRadius = 6356752.3142;
constexpr double kSphere = Orvane::kNavEarthRadius / kUnitRadius;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kHarbourE = demolake::kHarbourE, kHarbourN = demolake::kHarbourN;

// The east shore of the DA5 lake about the harbour (land east of it), in
// its own metres.
double ShoreEasting(double northing) { return demolake::EastShoreEasting(northing); }
double DepthAt(double easting, double northing) {
  const double distance = ShoreEasting(northing) - easting;
  const double d = 0.6 + distance / 90.0 + 1.5 * std::sin(easting / 310.0) * std::cos(northing / 270.0);
  return std::clamp(std::round(d * 10) / 10, 0.3, 60.0);
}

// Eastings scale with the radius: both are the longitude times it.
int32_t ME(double lakeE) { return int32_t(std::lround(lakeE * kSphere)); }
double LakeEasting(int32_t x) { return x / kSphere; }

// Northings: the unit's conformal latitude, then the core's own formula.
int32_t MN(double lakeN) {
  const double latitude = 2.0 * std::atan(std::exp(lakeN / kUnitRadius)) - kHalfPi;
  const double converted = std::atan(std::tan(latitude) / Orvane::kNavLatitudeFactor);
  return int32_t(std::lround(Orvane::kNavEarthRadius * std::log(std::tan((converted + kHalfPi) * 0.5))));
}
double LakeNorthing(int32_t y) {
  const double converted = 2.0 * std::atan(std::exp(y / Orvane::kNavEarthRadius)) - kHalfPi;
  const double latitude = std::atan(std::tan(converted) * Orvane::kNavLatitudeFactor);
  return kUnitRadius * std::log(std::tan((latitude + kHalfPi) * 0.5));
}

// unit: metres of one grid unit.
tCell CellAround(double west, double south, double east, double north, uint32_t unit) {
  tCell c;
  c.X0 = ME(west);
  c.Y0 = MN(south);
  c.X1 = ME(east);
  c.Y1 = MN(north);
  // A and B count the cell's grid units across and up.
  c.A = uint32_t(std::lround((c.X1 - c.X0) / double(unit)));
  c.B = uint32_t(std::lround((c.Y1 - c.Y0) / double(unit)));
  return c;
}

// Feature classes and object class bytes the drawing knows.
enum : uint8_t {
  kAnchorage = 1,
  kCardinalBeacon = 5,
  kIsolatedBeacon = 6,
  kLateralBeacon = 7,
  kSafeBeacon = 8,
  kSpecialBeacon = 9,
  kCardinalBuoy = 11,
  kInstallationBuoy = 12,
  kIsolatedBuoy = 13,
  kLateralBuoy = 14,
  kSafeBuoy = 15,
  kSpecialBuoy = 16,
  kCoastline = 29,
  kDepthArea = 41,
  kContour = 42,
  kDredged = 46,
  kLight = 71,
  kLand = 74,
  kLandmark = 76,
  kSeabed = 126,
  kSounding = 136,
  kTopmark = 143,
  kName = 205,
  kRoad = 208,
};
enum : uint8_t {
  kLabelObject = 16,
  kAnchorageArea = 14,
  kDepthContourLine = 37,
  kDepthAreas = 38,
  kLandLine = 61,
  kLandArea = 62,
  kSeabedPoint = 84,
  kLightPoint = 88,
  kSoundingPoint = 140,
  kRoadLine = 173,
};

// One cell's objects in its grid (units of A metres from its corner).
class tCellBuilder {
public:
  tCellBuilder(const tCell& cell, std::vector<tText>& names) : cell_(cell), names_(names) {}

  std::vector<tObject> Objects;
  double ShoreGrid = 0;  // see MakeDemoSet

  int32_t GX(double lakeE) const {
    return std::clamp(int32_t(std::lround((ME(lakeE) - cell_.X0) * double(cell_.A) / (cell_.X1 - cell_.X0))),
                      0, 65535);
  }
  int32_t GY(double lakeN) const {
    return std::clamp(int32_t(std::lround((MN(lakeN) - cell_.Y0) * double(cell_.B) / (cell_.Y1 - cell_.Y0))),
                      0, 65535);
  }
  double West() const { return LakeEasting(cell_.X0); }
  double East() const { return LakeEasting(cell_.X1); }
  double South() const { return LakeNorthing(cell_.Y0); }
  double North() const { return LakeNorthing(cell_.Y1); }

  // A feature of one ring or line given in lake metres.
  tFeature Runs(tObject& o, uint8_t cls, const std::vector<std::pair<double, double>>& points,
                const std::vector<tAttribute>& attributes = {}) {
    tFeature f;
    f.Code = 24;
    f.Class = cls;
    Attach(o, f, attributes);
    tRun run;
    int32_t x0 = 65535, y0 = 65535, x1 = 0, y1 = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const int32_t x = GX(points[i].first), y = GY(points[i].second);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      if (i == 0) {
        run.X = uint16_t(x);
        run.Y = uint16_t(y);
      } else {
        run.Points.push_back({x, y});
      }
    }
    f.Runs.push_back(run);
    f.Box[0] = uint16_t(x0), f.Box[1] = uint16_t(y0), f.Box[2] = uint16_t(x1), f.Box[3] = uint16_t(y1);
    return f;
  }

  tFeature Point(tObject& o, uint8_t cls, double e, double n, const std::vector<tAttribute>& attributes = {},
                 bool tag = false) {
    tFeature f;
    f.Code = 40;
    f.Class = cls;
    f.Point[0] = ME(e);
    f.Point[1] = MN(n);
    f.Flag14 = tag;
    Attach(o, f, attributes);
    return f;
  }

  void Area(uint8_t objectClass, uint8_t cls, const std::vector<std::pair<double, double>>& ring,
            const std::vector<tAttribute>& attributes = {}, int32_t value1 = 0, int32_t value2 = 0) {
    tObject o;
    o.Class = objectClass;
    o.Value1 = value1;
    o.Value2 = value2;
    o.Features.push_back(Runs(o, cls, ring, attributes));
    Objects.push_back(std::move(o));
  }
  void Line(uint8_t objectClass, uint8_t cls, const std::vector<std::pair<double, double>>& line,
            const std::vector<tAttribute>& attributes = {}) {
    Area(objectClass, cls, line, attributes);
  }

  // A name placed right of its point at every level of the cell.
  void Name(double e, double n, const std::string& text, int alignment = 3, bool bold = false) {
    const uint16_t id = uint16_t(kDemoFirstName + names_.size());
    names_.push_back({id, text});
    tObject o;
    o.Class = kLabelObject;
    tLevel level;
    level.E = bold ? 1 : 0;
    level.Value = 6;  // 6 pixels right
    level.First = uint8_t(alignment);
    std::vector<tLevel> levels(16, level);
    for (size_t i = 1; i < levels.size(); ++i) levels[i].Repeat = true;
    o.Features.push_back(Point(o, kName, e, n, {Number(109, id), Levels(164, levels)}));
    Objects.push_back(std::move(o));
  }

private:
  static void Attach(tObject& o, tFeature& f, const std::vector<tAttribute>& attributes) {
    if (attributes.empty()) return;
    const tAttributeBlock block = EncodeAttributes(f.Class, attributes);
    f.Attributes = block.Bytes;
    for (const tTriple& t : o.Triples)
      if (t.Code == f.Class) return;  // the object's presence pair per class
    o.Triples.push_back({f.Class, block.First, block.Second});
  }

  tCell cell_;
  std::vector<tText>& names_;
};

using tPoints = std::vector<std::pair<double, double>>;

// The northings of a shore line's points: the cell's own steps, or the
// multiples of the shore grid between the cell's ends (and the ends).
std::vector<double> ShoreNorthings(const tCellBuilder& b, double step) {
  std::vector<double> northings;
  if (b.ShoreGrid > 0) {
    northings.push_back(b.South());
    for (double n = std::floor(b.South() / b.ShoreGrid + 1) * b.ShoreGrid; n < b.North(); n += b.ShoreGrid)
      northings.push_back(n);
    northings.push_back(b.North());
    return northings;
  }
  for (double n = b.South(); n <= b.North() + step / 2; n += step)
    northings.push_back(std::min(n, b.North()));
  return northings;
}

tPoints ShoreLine(const tCellBuilder& b, double offset, double step) {
  tPoints points;
  for (const double n : ShoreNorthings(b, step)) {
    const double e = ShoreEasting(n) - offset;
    points.emplace_back(b.ShoreGrid > 0 ? std::round(e / 10) * 10 : e, n);
  }
  return points;
}

tPoints Band(const tCellBuilder& b, double near, double far, double step) {
  tPoints ring = ShoreLine(b, near, step);
  if (far >= 1e8) {
    ring.emplace_back(b.West(), b.North());
    ring.emplace_back(b.West(), b.South());
  } else {
    const tPoints outer = ShoreLine(b, far, step);
    ring.insert(ring.end(), outer.rbegin(), outer.rend());
  }
  ring.push_back(ring.front());
  return ring;
}

tPoints Box(double e0, double n0, double e1, double n1) {
  return {{e0, n0}, {e1, n0}, {e1, n1}, {e0, n1}, {e0, n0}};
}

void AddShore(tCellBuilder& b, double step) {
  tPoints land = ShoreLine(b, 0, step);
  land.emplace_back(b.East(), b.North());
  land.emplace_back(b.East(), b.South());
  land.push_back(land.front());
  b.Area(kLandArea, kLand, land);
  // Depth areas in tenths of metres: drying edge, 2, 5, 10 m and deeper.
  const struct {
    double near, far;
    int32_t shallow, deep;
  } bands[] = {
      {0, 180, 0, 20}, {180, 450, 20, 50}, {450, 900, 50, 100}, {900, 1800, 100, 200}, {1800, 1e9, 200, 500}};
  for (const auto& d : bands)
    b.Area(kDepthAreas, kDepthArea, Band(b, d.near, d.far, step), {}, d.shallow, d.deep);
  for (const auto& [offset, metres] : {std::pair{180.0, 2}, {450.0, 5}, {900.0, 10}, {1800.0, 20}})
    b.Line(kDepthContourLine, kContour, ShoreLine(b, offset, step), {Number(138, metres * 10)});
  b.Line(kLandLine, kCoastline, ShoreLine(b, 0, step));
  b.Line(kRoadLine, kRoad, ShoreLine(b, -900, step), {Number(158, 2)});
}

void AddSoundings(tCellBuilder& b, double spacing) {
  tObject o;
  o.Class = kSoundingPoint;
  for (double n = b.South() + spacing / 2; n < b.North(); n += spacing)
    for (double e = b.West() + spacing / 2; e < b.East(); e += spacing) {
      if (e > ShoreEasting(n) - spacing / 3) continue;
      tFeature f = b.Point(o, kSounding, e, n);
      f.Code = 44;
      f.Scaled = uint16_t(std::lround(DepthAt(e, n) * 10));  // tenths
      o.Features.push_back(f);
    }
  b.Objects.push_back(std::move(o));
}

// One aid at a position, with an optional light (colour, range) after it.
void Aid(tCellBuilder& b, uint8_t cls, double e, double n, std::vector<tAttribute> attributes,
         int lightColour = 0, std::vector<tAttribute> extra = {}) {
  tObject o;
  o.Class = kLightPoint;
  const bool lit = lightColour != 0;
  o.Features.push_back(b.Point(o, cls, e, n, attributes, lit || !extra.empty()));
  if (!extra.empty()) o.Features.push_back(b.Point(o, kTopmark, e, n, extra, lit));
  if (lit)
    o.Features.push_back(b.Point(o, kLight, e, n, {List(72, {uint8_t(lightColour)}), Number(142, 40)}));
  b.Objects.push_back(std::move(o));
}

void AddHarbourMarks(tCellBuilder& b) {
  const double e = kHarbourE, n = kHarbourN;
  // Areas first: the points stand over them.
  b.Area(kDepthAreas, kDredged, Box(e - 1700, n - 60, e + 200, n + 60), {}, 30, 30);
  b.Area(kAnchorageArea, kAnchorage, Box(e - 3400, n + 1700, e - 2600, n + 2400), {List(7, {1})});
  // The channel into the harbour: lateral buoys in pairs, a topmark on the
  // first red one, lights on the outer pair.
  for (int i = 0; i < 4; ++i) {
    const double x = e - 1500 + i * 500;
    Aid(b, kLateralBuoy, x, n - 90, {Number(2, 2), List(72, {4})}, i == 0 ? 4 : 0);
    Aid(b, kLateralBuoy, x, n + 90, {Number(2, 1), List(72, {3})}, i == 0 ? 3 : 0,
        i == 1 ? std::vector<tAttribute>{Number(135, 3), List(72, {3})} : std::vector<tAttribute>{});
  }
  // Every other family west and north of the channel.
  Aid(b, kCardinalBuoy, e - 2200, n + 600, {Number(2, 4), Number(11, 1), List(72, {2, 6})}, 1);
  Aid(b, kCardinalBuoy, e - 2200, n - 600, {Number(2, 5), Number(11, 3), List(72, {6, 2})});
  Aid(b, kIsolatedBuoy, e - 1800, n + 1200, {Number(2, 4), List(72, {2, 3, 2})}, 1);
  Aid(b, kSafeBuoy, e - 2600, n, {Number(2, 3), List(72, {3, 1})}, 1);
  Aid(b, kSpecialBuoy, e - 900, n + 1500, {Number(2, 2), List(72, {6})}, 6);
  Aid(b, kInstallationBuoy, e - 700, n - 1400, {Number(2, 6), List(72, {3})});
  Aid(b, kCardinalBeacon, e - 300, n - 900, {Number(1, 5), Number(11, 2), List(72, {2, 6, 2})});
  Aid(b, kIsolatedBeacon, e - 1300, n - 1100, {List(72, {2, 3, 2})});
  Aid(b, kLateralBeacon, e + 300, n + 150, {List(72, {3})});
  Aid(b, kSafeBeacon, e - 2000, n - 1800, {List(72, {1, 3})});
  Aid(b, kSpecialBeacon, e - 400, n + 900, {List(72, {6})});
  // The harbour light on the point: white, red and green sectors over the
  // approach from the west (bearings from seaward).
  tObject light;
  light.Class = kLightPoint;
  const double le = ShoreEasting(n + 400) + 60, ln = n + 400;
  light.Features.push_back(b.Point(light, kLandmark, le, ln, {List(36, {3})}, true));
  const struct {
    uint8_t colour;
    int32_t from, to;
  } sectors[] = {{4, 45, 85}, {1, 85, 95}, {3, 95, 135}};
  for (size_t i = 0; i < 3; ++i)
    light.Features.push_back(b.Point(light, kLight, le, ln,
                                     {List(72, {sectors[i].colour}), Number(122, sectors[i].from * 100),
                                      Number(123, sectors[i].to * 100), Number(142, 100)},
                                     i + 1 < 3));
  b.Objects.push_back(std::move(light));
  tObject seabed;
  seabed.Class = kSeabedPoint;
  seabed.Features.push_back(b.Point(seabed, kSeabed, e - 3000, n - 1200, {List(108, {4})}));
  seabed.Features.push_back(b.Point(seabed, kSeabed, e - 1200, n + 2100, {List(108, {1})}));
  b.Objects.push_back(std::move(seabed));
  b.Name(e - 3350, n + 2000, "Anchorage");
  b.Name(e + 350, n - 250, "Harbour", 3, true);
  b.Name(le + 40, ln + 60, "Point Light");
}

void AddLake(tCellBuilder& b) {
  AddShore(b, 400);
  AddSoundings(b, 1600);
  const double e = kHarbourE, n = kHarbourN;
  Aid(b, kCardinalBuoy, e - 2200, n + 600, {Number(2, 4), Number(11, 1), List(72, {2, 6})}, 1);
  Aid(b, kSafeBuoy, e - 2600, n, {Number(2, 3), List(72, {3, 1})}, 1);
  Aid(b, kIsolatedBuoy, e - 6000, n + 5000, {Number(2, 4), List(72, {2, 3, 2})}, 1);
  b.Name(e - 7000, n + 1000, "Lake", 4, true);
  b.Name(e + 350, n - 250, "Harbour", 3, true);
}

void AddHarbour(tCellBuilder& b) {
  AddShore(b, 100);
  AddSoundings(b, 350);
  AddHarbourMarks(b);
}

}  // namespace

tDemoPlace DemoPlace() {
  tDemoPlace p;
  p.StartX = ME(kHarbourE);
  p.StartY = MN(kHarbourN);
  p.Lake = CellAround(kHarbourE - 12000, kHarbourN - 10000, kHarbourE + 8000, kHarbourN + 10000, 8);
  p.Harbour = CellAround(kHarbourE - 3500, kHarbourN - 2500, kHarbourE + 3500, kHarbourN + 2500, 1);
  return p;
}

std::vector<tObject> DemoCellObjects(bool harbourCell, std::vector<tText>* names, double shoreGrid) {
  const tDemoPlace place = DemoPlace();
  std::vector<tText> own;
  std::vector<tText>& texts = names != nullptr ? *names : own;
  tCellBuilder b(harbourCell ? place.Harbour : place.Lake, texts);
  b.ShoreGrid = shoreGrid;
  if (harbourCell)
    AddHarbour(b);
  else
    AddLake(b);
  return std::move(b.Objects);
}

std::vector<tDemoFile> MakeDemoSet(double shoreGrid) {
  const tDemoPlace place = DemoPlace();
  std::vector<tText> names;
  const std::vector<tObject> lake = DemoCellObjects(false, &names, shoreGrid);
  const std::vector<tObject> harbour = DemoCellObjects(true, &names, shoreGrid);

  tComponent component;
  component.Cells = {place.Lake, place.Harbour};
  tTextBlock block;
  for (size_t i = 0; i < kStandardTextCount; ++i)
    block.Ranges.push_back(
        {kStandardTexts[i].Id, kStandardTexts[i].Id, {{kStandardTexts[i].Id, kStandardTexts[i].Text}}});
  block.Ranges.push_back({names.front().Id, names.back().Id, names});
  component.TextBlocks = {block};

  // The kind-3 index leads to the station table behind the objects; the
  // component's size does not depend on the values it holds.
  component.WithIndex = true;
  component.Index = {0};
  tBytes out;
  out.Data = WriteComponent(component);
  component.Cells[0].FirstObject = WriteObjectArea(out, lake);
  component.Cells[1].FirstObject = WriteObjectArea(out, harbour);
  component.Index = {out.Size()};
  const std::vector<uint8_t> placed = WriteComponent(component);
  std::copy(placed.begin(), placed.end(), out.Data.begin());
  const std::vector<uint8_t> table = WriteStationComponent(DemoTideStations());
  out.Data.insert(out.Data.end(), table.begin() + kStationBase, table.end());
  return {{kDemoSetFile, out.Data}, {kDemoStationFile, WriteStationFile(DemoPortStations())}};
}

// The tide and current lists read only the chart file's own station table,
// and the ports list reads the station file before it: the harbour's port
// goes to the station file, its tide and current stations to the chart.
tStationComponent DemoTideStations() {
  const tDemoPlace place = DemoPlace();
  tStationComponent c = DemoStations(place.StartX, place.StartY);
  c.Records.erase(c.Records.begin());                // the port
  for (tStationRecord& r : c.Records) r.LinkTo = 0;  // it lives in the other file
  c.Services.clear();
  c.Tops.clear();
  c.Kinds.clear();
  c.ServiceTables.clear();
  c.Texts.clear();
  return c;
}

tStationComponent DemoPortStations() {
  const tDemoPlace place = DemoPlace();
  tStationComponent c = DemoStations(place.StartX, place.StartY);
  c.Records.resize(1);
  c.Tides.clear();
  c.Streams.clear();
  return c;
}

}  // namespace orvane
