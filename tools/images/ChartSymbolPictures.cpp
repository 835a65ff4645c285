#include "ChartSymbolPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "database/ChartSymbols.h"

namespace {

// Colour-table entries.
constexpr uint8_t kBlack = 0, kBlue = 9, kGreen = 10, kRed = 12, kMagenta = 13, kYellow = 14, kWhite = 15;
constexpr uint8_t kOutside = kChartSymbolOutside;

// Whether a point (pixel coordinates; a pixel's centre is at +0.5) is in a
// shape.
using tShape = std::function<bool(double x, double y)>;

struct tPoint {
  double x, y;
};

class tPainter {
public:
  explicit tPainter(int symbol) {
    const tChartSymbolShape& shape = kChartSymbolShapes[symbol];
    picture_.Width = shape.Width;
    picture_.Height = shape.Height;
    picture_.Pixels.assign(size_t(shape.Width) * shape.Height, kOutside);
  }

  bool Inside(const tShape& shape, int x, int y) const {
    return x >= 0 && y >= 0 && x < picture_.Width && y < picture_.Height && shape(x + 0.5, y + 0.5);
  }
  // Every pixel of the shape in one colour.
  void Fill(const tShape& shape, uint8_t colour) { Paint(shape, colour, colour); }
  // The shape's edge pixels (a 4-neighbour outside it or the picture) in
  // edge, the rest in fill; kOutside leaves the inside open.
  void Paint(const tShape& shape, uint8_t fill, uint8_t edge) {
    for (int y = 0; y < picture_.Height; ++y)
      for (int x = 0; x < picture_.Width; ++x) {
        if (!Inside(shape, x, y)) continue;
        const bool rim = !Inside(shape, x - 1, y) || !Inside(shape, x + 1, y) || !Inside(shape, x, y - 1) ||
                         !Inside(shape, x, y + 1);
        Put(x, y, rim ? edge : fill);
      }
  }
  void Put(int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < picture_.Width && y < picture_.Height)
      picture_.Pixels[size_t(y) * picture_.Width + x] = colour;
  }
  void Rect(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Put(x, y, colour);
  }
  tSymbolPicture Take() { return std::move(picture_); }

private:
  tSymbolPicture picture_;
};

tShape Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

tShape Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) { return std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) <= 1.0; };
}

tShape RoundedRect(double x1, double y1, double x2, double y2, double r) {
  return [=](double x, double y) {
    if (x < x1 || x > x2 || y < y1 || y > y2) return false;
    const double cx = std::clamp(x, x1 + r, x2 - r), cy = std::clamp(y, y1 + r, y2 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

// Even-odd rule.
tShape Polygon(std::vector<tPoint> corners) {
  return [corners](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const tPoint& a = corners[i];
      const tPoint& b = corners[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
}

double SegmentDistance(tPoint p, tPoint a, tPoint b, double* along = nullptr) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  if (along) *along = t;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// A polyline of the given thickness.
tShape Stroke(std::vector<tPoint> points, double thickness) {
  return [points, thickness](double x, double y) {
    for (size_t i = 0; i + 1 < points.size(); ++i)
      if (SegmentDistance({x, y}, points[i], points[i + 1]) <= thickness / 2.0) return true;
    return false;
  };
}

tShape Union(tShape a, tShape b) {
  return [a, b](double x, double y) { return a(x, y) || b(x, y); };
}

// 0: a framed square with a line figure; every pixel is part of it.
tSymbolPicture FramedFigure() {
  tPainter p(0);
  p.Paint([](double, double) { return true; }, kWhite, kBlack);
  p.Fill(Stroke({{4.5, 18.5}, {9.5, 7.5}, {13.5, 16.5}, {17.5, 6.5}, {21.0, 13.0}}, 1.7), kBlue);
  return p.Take();
}

// 1 and 2: a framed gauge, a scale at its left and an arrow.
tSymbolPicture Gauge(int symbol, bool rising) {
  tPainter p(symbol);
  p.Paint(RoundedRect(0.5, 0.5, 33.5, 34.5, 5.0), kWhite, kBlack);
  p.Rect(6, 6, 6, 29, kBlack);
  for (int y = 7; y <= 28; y += 3) p.Rect(7, y, (y - 7) % 6 == 0 ? 10 : 8, y, kBlack);
  const uint8_t colour = rising ? kBlue : kRed;
  if (rising) {
    p.Fill(Polygon({{21.0, 4.5}, {13.5, 14.0}, {28.5, 14.0}}), colour);
    p.Rect(19, 13, 22, 29, colour);
  } else {
    p.Fill(Polygon({{21.0, 30.5}, {13.5, 21.0}, {28.5, 21.0}}), colour);
    p.Rect(19, 6, 22, 22, colour);
  }
  return p.Take();
}

// 3..9: a sail over a wide base narrowing to a point at the anchor.
tSymbolPicture SailAndBase(int symbol, uint8_t sail, uint8_t base) {
  tPainter p(symbol);
  p.Paint(Polygon({{9.5, 0.5}, {16.5, 14.0}, {2.5, 14.0}}), sail, kBlack);
  p.Paint(Polygon({{0.5, 14.5}, {17.5, 14.5}, {9.5, 24.2}}), base, kBlack);
  return p.Take();
}

// 10..14: a pennant on a short pole over a drum; the stripes alternate red
// and yellow by two rows.
tSymbolPicture PennantOverDrum(int symbol, uint8_t fill, bool striped) {
  tPainter p(symbol);
  p.Rect(6, 1, 6, 6, kBlack);
  p.Fill(Polygon({{7.0, 0.8}, {12.5, 3.0}, {7.0, 5.2}}), kBlack);
  const tShape drum = RoundedRect(0.5, 6.5, 12.5, 12.9, 2.5);
  p.Paint(drum, fill, kBlack);
  if (striped)
    for (int y = 7; y <= 12; ++y)
      for (int x = 0; x < 13; ++x)
        if (p.Inside(drum, x, y) && p.Inside(drum, x - 1, y) && p.Inside(drum, x + 1, y) &&
            p.Inside(drum, x, y - 1) && p.Inside(drum, x, y + 1))
          p.Put(x, y, ((y - 7) / 2) % 2 == 0 ? kRed : kYellow);
  return p.Take();
}

// 15: a post with a cross-bar near its foot.
tSymbolPicture Post() {
  tPainter p(15);
  p.Rect(7, 1, 8, 22, kBlack);
  p.Rect(3, 18, 12, 19, kBlack);
  return p.Take();
}

// 16: a wide rounded outline with a small mark at its foot.
tSymbolPicture WideOutline() {
  tPainter p(16);
  p.Paint(Ellipse(10.5, 7.6, 10.0, 6.6), kOutside, kBlack);
  p.Rect(10, 14, 10, 15, kBlack);
  return p.Take();
}

// 17: a small circle.
tSymbolPicture SmallCircle() {
  tPainter p(17);
  p.Paint(Circle(3.5, 3.5, 3.3), kOutside, kBlack);
  return p.Take();
}

// 18: a ring with a centre dot.
tSymbolPicture RingWithDot() {
  tPainter p(18);
  p.Fill(
      [](double x, double y) {
        const double d = std::hypot(x - 14.5, y - 14.5);
        return d <= 13.5 && d >= 11.0;
      },
      kMagenta);
  p.Fill(Circle(14.5, 14.5, 2.3), kMagenta);
  return p.Take();
}

// 19: a vertical needle with a knob at its foot.
tSymbolPicture Needle() {
  tPainter p(19);
  p.Fill(Polygon({{6.5, 0.5}, {7.6, 17.5}, {5.4, 17.5}}), kBlack);
  p.Fill(Circle(6.5, 20.5, 3.0), kBlack);
  return p.Take();
}

// 20..24: a teardrop rising to the upper right from a small circle at the
// anchor.
tSymbolPicture Teardrop(int symbol, uint8_t fill) {
  tPainter p(symbol);
  const tPoint tip{6.0, 12.0}, centre{12.2, 5.8};
  const double radius = 4.8;
  const tShape drop = Union(Circle(centre.x, centre.y, radius), [=](double x, double y) {
    double along = 0.0;
    const double d = SegmentDistance({x, y}, tip, centre, &along);
    return d <= radius * along;
  });
  p.Paint(drop, fill, kBlack);
  p.Paint(Circle(3.5, 14.5, 2.5), kOutside, kBlack);
  return p.Take();
}

// 25 and 26: a rounded frame holding a T (tide) or a C (current).
tSymbolPicture Station(int symbol, bool tide) {
  tPainter p(symbol);
  p.Fill(RoundedRect(0.5, 0.5, 16.5, 19.5, 4.5), kBlue);
  p.Fill(RoundedRect(2.5, 2.5, 14.5, 17.5, 2.5), kWhite);
  if (tide) {
    p.Rect(4, 5, 12, 6, kBlue);
    p.Rect(7, 5, 9, 15, kBlue);
  } else {
    p.Fill(
        [](double x, double y) {
          const double d = std::hypot(x - 9.0, y - 10.0);
          const bool opening = x > 10.5 && std::fabs(y - 10.0) < 2.6;
          return d <= 5.6 && d >= 3.6 && !opening;
        },
        kBlue);
  }
  return p.Take();
}

}  // namespace

std::vector<tSymbolPicture> DrawChartSymbolPictures() {
  std::vector<tSymbolPicture> pictures;
  pictures.push_back(FramedFigure());
  pictures.push_back(Gauge(1, true));
  pictures.push_back(Gauge(2, false));
  const uint8_t sails[7][2] = {{kRed, kRed},    {kYellow, kYellow}, {kWhite, kWhite}, {kBlack, kBlack},
                               {kRed, kYellow}, {kYellow, kRed},    {kWhite, kBlack}};
  for (int i = 0; i < 7; ++i) pictures.push_back(SailAndBase(3 + i, sails[i][0], sails[i][1]));
  pictures.push_back(PennantOverDrum(10, kOutside, false));
  pictures.push_back(PennantOverDrum(11, kYellow, false));
  pictures.push_back(PennantOverDrum(12, kGreen, false));
  pictures.push_back(PennantOverDrum(13, kRed, true));
  pictures.push_back(PennantOverDrum(14, kRed, false));
  pictures.push_back(Post());
  pictures.push_back(WideOutline());
  pictures.push_back(SmallCircle());
  pictures.push_back(RingWithDot());
  pictures.push_back(Needle());
  const uint8_t drops[5] = {kOutside, kGreen, kRed, kYellow, kMagenta};
  for (int i = 0; i < 5; ++i) pictures.push_back(Teardrop(20 + i, drops[i]));
  pictures.push_back(Station(25, true));
  pictures.push_back(Station(26, false));
  return pictures;
}
