// The small screen pictures of the demonstration's slides: what each
// caption speaks of, drawn from numbers (a coast and its depths, a sonar
// chart's bottom and fish, a down-looking picture, a flasher's dial, a boat
// over its sonar cone).

#include <cstdio>

#include "DemoPictureDrawing.h"

namespace demopictures {
namespace {

constexpr double kPi = 3.14159265358979;

// A generator of our own, so that the speckle is the same every time.
class tNoise {
public:
  explicit tNoise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  double Unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return double(state_ >> 8) / double(1u << 24);
  }

private:
  uint32_t state_;
};

// Places in a picture: across (a fraction of the width, or pixels from a
// centre), down (a fraction of the height) and a size.
struct tSpot {
  double U, V, Size;
};
constexpr tSpot kArches[] = {
    {0.18, 0.35, 14}, {0.33, 0.42, 11}, {0.47, 0.30, 16}, {0.62, 0.48, 12}, {0.80, 0.38, 15}};
constexpr tSpot kFishSymbols[] = {{0.2, 0.35, 15}, {0.4, 0.27, 12}, {0.55, 0.45, 19}, {0.75, 0.33, 14}};
constexpr tSpot kRocks[] = {{0.3, 0.0, 9}, {0.36, 0.0, 12}, {0.43, 0.0, 7}, {0.7, 0.0, 10}};
constexpr tSpot kImagingFish[] = {{0.15, 0.32, 9}, {0.45, 0.25, 8}, {0.58, 0.4, 10}, {0.82, 0.3, 7}};
constexpr tSpot kConeFish[] = {{-40, 0.62, 0}, {30, 0.72, 0}, {-5, 0.8, 0}};

// Colours of the unit's screens.
constexpr tRgb kLand{236, 214, 150}, kShore{120, 100, 60}, kShallow{196, 232, 250}, kDeep{140, 196, 238};
constexpr tRgb kContour{70, 110, 170}, kSounding{60, 70, 90}, kBoat{20, 20, 20};
constexpr tRgb kWater{250, 250, 252}, kScale{30, 30, 30};
constexpr tRgb kRed{210, 40, 40}, kGreen{30, 150, 60}, kMagenta{200, 40, 170};

void Frame(tPicture& p, const tArea& a) {
  p.Fill(a.X, a.Y, a.X + a.W, a.Y + 1, {40, 40, 40});
  p.Fill(a.X, a.Y + a.H - 1, a.X + a.W, a.Y + a.H, {40, 40, 40});
  p.Fill(a.X, a.Y, a.X + 1, a.Y + a.H, {40, 40, 40});
  p.Fill(a.X + a.W - 1, a.Y, a.X + a.W, a.Y + a.H, {40, 40, 40});
}

// The coast of the chart pictures: land where the field is above 0, the
// water deeper the lower it is.
double CoastField(double u, double v) {
  return (0.3 - u) * 2.4 + 0.22 * std::sin(7.0 * v + 1.0) + 0.12 * std::sin(13.0 * v + 3.0 * u) +
         1.9 * std::exp(-((u - 0.74) * (u - 0.74) + (v - 0.68) * (v - 0.68)) / 0.006) - 0.35;
}

// The boat: a dark arrowhead pointing along heading (radians, 0 north).
void DrawBoat(tPicture& p, double x, double y, double heading, double size, tRgb c) {
  auto at = [&](double forward, double side) {
    return tPoint{x + forward * std::sin(heading) + side * std::cos(heading),
                  y - forward * std::cos(heading) + side * std::sin(heading)};
  };
  p.Polygon({at(size, 0), at(-size * 0.7, size * 0.6), at(-size * 0.35, 0), at(-size * 0.7, -size * 0.6)}, c);
}

void DrawBuoy(tPicture& p, tFont& font, double x, double y, tRgb c, const std::string& name) {
  p.Fill(int(x - 4), int(y - 4), int(x + 5), int(y + 5), {30, 30, 30});
  p.Fill(int(x - 3), int(y - 3), int(x + 4), int(y + 4), c);
  font.Draw(p, int(x + 7), int(y + 4), name, 10, c);
}

void DrawLight(tPicture& p, tFont& font, double x, double y, const std::string& name) {
  p.Polygon({{x, y}, {x + 5, y - 12}, {x + 9, y - 16}, {x + 12, y - 12}, {x + 8, y - 6}}, kMagenta, 0.85);
  p.Disc(x, y, 2.5, {20, 20, 20});
  font.Draw(p, int(x + 14), int(y - 6), name, 10, kMagenta);
}

}  // namespace

void DrawChartPicture(tPicture& p, tFont& font, const tArea& a, eChartDetail detail) {
  // Land, shallows and the deep, with a contour line at two depths.
  for (int y = a.Y; y < a.Y + a.H; ++y)
    for (int x = a.X; x < a.X + a.W; ++x) {
      const double u = double(x - a.X) / a.W, v = double(y - a.Y) / a.H;
      const double f = CoastField(u, v);
      tRgb c = f > 0 ? kLand : f > -0.18 ? kShallow : Mix(kShallow, kDeep, std::min(1.0, (-f - 0.18) * 2.5));
      if (f > 0 && f < 0.025) c = kShore;
      for (double contour : {-0.18, -0.5})
        if (std::fabs(f - contour) < 0.012) c = kContour;
      p.Blend(x, y, c, 1.0);
    }
  // Soundings where the water is open.
  tNoise noise(uint32_t(detail) + 7);
  for (int gy = a.Y + 30; gy < a.Y + a.H - 8; gy += 48)
    for (int gx = a.X + 24 + (gy / 48 % 2) * 30; gx < a.X + a.W - 20; gx += 64) {
      const double u = double(gx - a.X) / a.W, v = double(gy - a.Y) / a.H;
      const double f = CoastField(u, v);
      if (f > -0.1) continue;
      // Clear of the harbour's channel and its buoys' names.
      const double along = (u - 0.42) * 0.54 + (v - 0.18) * 0.32,
                   across = (u - 0.42) * 0.32 - (v - 0.18) * 0.54;
      if (detail == eChartDetail::kHarbour && along > -0.05 && std::fabs(across) < 0.09) continue;
      const int depth = int(6 + (-f) * 30 + noise.Unit() * 4);
      font.Draw(p, gx, gy, std::to_string(depth), 11, kSounding);
    }
  const double w = a.W, h = a.H;
  auto X = [&](double u) { return a.X + u * w; };
  auto Y = [&](double v) { return a.Y + v * h; };
  switch (detail) {
    case eChartDetail::kCourse: {
      // The way ahead: the heading line to a waypoint and the track behind.
      p.DashedLine(X(0.45), Y(0.72), X(0.82), Y(0.22), 2.0, 8.0, {200, 30, 30});
      p.Disc(X(0.82), Y(0.22), 7, {200, 30, 30});
      p.Disc(X(0.82), Y(0.22), 4, {255, 255, 255});
      font.Draw(p, int(X(0.82) + 10), int(Y(0.22) - 6), "WP 001", 12, {160, 20, 20});
      p.Line(X(0.30), Y(0.95), X(0.45), Y(0.72), 3.0, {150, 60, 40});
      DrawBoat(p, X(0.45), Y(0.72), std::atan2(X(0.82) - X(0.45), Y(0.72) - Y(0.22)), 13, kBoat);
      break;
    }
    case eChartDetail::kHarbour: {
      // A buoyed channel in from the sea, lights at its ends, a marina.
      const tPoint from{X(0.42), Y(0.18)}, to{X(0.96), Y(0.5)};
      const double dx = to.first - from.first, dy = to.second - from.second, len = std::hypot(dx, dy);
      const double nx = -dy / len, ny = dx / len;
      int n = 1;
      for (double t = 0.08; t < 0.95; t += 0.17, n += 2) {
        const double cx = from.first + dx * t, cy = from.second + dy * t;
        // Built up a piece at a time: g++ 12 warns wrongly on a literal + a string.
        std::string red = "R", green = "G";
        red += std::to_string(n + 1);
        green += std::to_string(n);
        DrawBuoy(p, font, cx + nx * 16, cy + ny * 16, kRed, red);
        DrawBuoy(p, font, cx - nx * 16, cy - ny * 16, kGreen, green);
      }
      DrawLight(p, font, from.first - 6, from.second - 4, "Fl G 4s");
      DrawLight(p, font, to.first - 60, to.second + 34, "Iso W 6s");
      p.Disc(X(0.36), Y(0.12), 7, {40, 60, 160});
      font.Draw(p, int(X(0.36) - 3), int(Y(0.12) + 4), "M", 10, {255, 255, 255});
      break;
    }
    case eChartDetail::kContourTrail: {
      // The trail keeps to the 10 ft line: found along each row, drawn as
      // a chain of dots behind the boat.
      tPoint last{-1, -1};
      for (int y = a.Y + int(0.1 * h); y < a.Y + int(0.85 * h); y += 3) {
        double best = 1e9, bx = -1;
        for (int x = a.X; x < a.X + a.W / 2; ++x) {
          const double d = std::fabs(CoastField(double(x - a.X) / w, double(y - a.Y) / h) + 0.18);
          if (d < best) best = d, bx = x;
        }
        if (bx < 0) continue;
        const tPoint at{bx + 9, double(y)};
        if (last.first >= 0) p.Line(last.first, last.second, at.first, at.second, 3.0, {170, 40, 40});
        last = at;
      }
      if (last.first >= 0) DrawBoat(p, last.first, last.second, kPi, 12, kBoat);
      break;
    }
    case eChartDetail::kPlain:
      p.Line(X(0.50), Y(0.95), X(0.55), Y(0.55), 3.0, {150, 60, 40});
      DrawBoat(p, X(0.55), Y(0.55), 0.12, 12, kBoat);
      break;
  }
  Frame(p, a);
}

namespace {

// The sonar chart's bottom at the column, as a fraction of the height.
double SonarBottom(double u, bool zoomed) {
  const double b = 0.66 + 0.09 * std::sin(5.5 * u + 0.4) + 0.04 * std::sin(17.0 * u);
  return zoomed ? 0.45 + (b - 0.66) * 2.2 : b;
}

void DepthScale(tPicture& p, tFont& font, const tArea& a, int top, int step, int count) {
  const int x = a.X + a.W - 26;
  p.Fill(x + 14, a.Y, x + 16, a.Y + a.H, kScale);
  for (int i = 0; i <= count; ++i) {
    const int y = a.Y + i * (a.H - 1) / count;
    p.Fill(x + 10, y, x + 20, y + 2, kScale);
    const std::string label = std::to_string(top + i * step);
    if (i > 0 && i < count) font.Draw(p, x + 14 - font.Width(label, 12) - 4, y + 5, label, 12, kScale);
  }
}

void FishArch(tPicture& p, double x, double y, double half, tRgb c) {
  for (double dx = -half; dx <= half; dx += 0.5) {
    const double t = dx / half;
    const double fy = y + 7.0 * t * t;
    const double thick = 4.0 * (1.0 - 0.6 * t * t);
    for (double k = 0; k < thick; k += 0.5)
      p.Blend(int(x + dx), int(fy + k), Mix(c, {120, 170, 240}, k / thick), 1.0);
  }
}

void FishSymbol(tPicture& p, tFont& font, double x, double y, int depth) {
  p.Polygon({{x - 9, y}, {x - 3, y - 5}, {x + 6, y - 4}, {x + 10, y}, {x + 6, y + 4}, {x - 3, y + 5}},
            {250, 200, 30});
  p.Polygon({{x + 8, y}, {x + 15, y - 6}, {x + 15, y + 6}}, {250, 200, 30});
  p.Disc(x - 5, y - 1, 1.2, {20, 20, 20});
  font.Draw(p, int(x - 8), int(y - 9), std::to_string(depth), 11, {20, 20, 20});
}

}  // namespace

void DrawSonarPicture(tPicture& p, tFont& font, const tArea& a, eSonarDetail detail) {
  const bool zoomed = detail == eSonarDetail::kZoom;
  tNoise noise(uint32_t(detail) + 31);
  const int scale = a.W - 30;  // the chart left of the depth scale
  p.Fill(a.X, a.Y, a.X + a.W, a.Y + a.H, kWater);
  // In cells of 2 x 2 pixels: the speckle of a sonar picture, and a small
  // file.
  for (int x = a.X; x < a.X + scale; x += 2) {
    const double u = double(x - a.X) / scale;
    const double bottom = SonarBottom(u, zoomed) * a.H;
    for (int y = a.Y; y < a.Y + a.H; y += 2) {
      const double d = y - a.Y;
      tRgb c = kWater;
      if (!zoomed && d < 0.08 * a.H && noise.Unit() < 0.55 * (1.0 - d / (0.08 * a.H))) c = {40, 90, 200};
      if (d >= bottom) {
        // The echo of the bottom: strong at its edge, weaker below it.
        const double into = (d - bottom) / a.H;
        const tRgb strong = into < 0.02 ? tRgb{20, 30, 140} : Mix({30, 170, 110}, {40, 90, 200}, into * 4);
        c = into < 0.22 || noise.Unit() < 0.35 - into ? strong : kWater;
      }
      p.Fill(x, y, std::min(x + 2, a.X + scale), std::min(y + 2, a.Y + a.H), c);
    }
  }
  const double h = a.H;
  auto X = [&](double u) { return a.X + u * scale; };
  switch (detail) {
    case eSonarDetail::kArches:
    case eSonarDetail::kWaypoint:
      for (const tSpot& f : kArches) FishArch(p, X(f.U), a.Y + f.V * h, f.Size, {20, 40, 170});
      break;
    case eSonarDetail::kFishSymbols: {
      for (const tSpot& f : kFishSymbols) FishSymbol(p, font, X(f.U), a.Y + f.V * h, int(f.Size));
      break;
    }
    case eSonarDetail::kZoom: {
      // Rocks on the bottom and the zoom bar's window.
      for (const tSpot& rock : kRocks)
        p.Disc(X(rock.U), a.Y + SonarBottom(rock.U, true) * h, rock.Size, {20, 30, 140});
      font.Draw(p, a.X + 8, a.Y + a.H - 8, "2X zoom", 14, {20, 20, 20});
      break;
    }
  }
  if (detail == eSonarDetail::kWaypoint) {
    // The cursor over a fish and the waypoint marked there.
    const double cx = X(0.47), cy = a.Y + 0.30 * h;
    p.DashedLine(cx, a.Y, cx, a.Y + a.H, 1.5, 5, {20, 20, 20});
    p.DashedLine(a.X, cy, a.X + scale, cy, 1.5, 5, {20, 20, 20});
    p.Line(cx + 4, cy - 2, cx + 4, cy - 30, 2.0, {20, 20, 20});
    p.Polygon({{cx + 5, cy - 30}, {cx + 22, cy - 25}, {cx + 5, cy - 19}}, kRed);
    font.Draw(p, int(cx + 26), int(cy - 20), "001", 13, {30, 60, 200});
  }
  const int full = zoomed ? 20 : 40;
  DepthScale(p, font, a, zoomed ? 15 : 0, full / 4, 4);
  font.Draw(p, a.X + 8, a.Y + 18, zoomed ? "31.2 ft" : "32.4 ft", 16, {20, 20, 20});
  Frame(p, a);
}

void DrawImagingPicture(tPicture& p, tFont& font, const tArea& a, bool wreck) {
  tNoise noise(wreck ? 97 : 53);
  const int scale = a.W - 30;
  auto bottomAt = [&](double u) {
    return (0.7 + 0.06 * std::sin(4.0 * u + 1.0) + 0.02 * std::sin(15 * u)) * a.H;
  };
  p.Fill(a.X, a.Y, a.X + a.W, a.Y + a.H, {255, 255, 255});
  for (int x = a.X; x < a.X + scale; ++x) {
    const double u = double(x - a.X) / scale;
    const double bottom = bottomAt(u);
    for (int y = a.Y; y < a.Y + a.H; ++y) {
      const double d = y - a.Y;
      double level = 0.0;  // 0 white, 1 black
      if (d < 0.05 * a.H && noise.Unit() < 0.5) level = 0.5 * (1.0 - d / (0.05 * a.H));
      if (d >= bottom) {
        // The bottom's bright line and the layers of the ground under it,
        // bending with it and fading with depth.
        const double into = d - bottom;
        const double layers = 0.55 + 0.45 * std::sin(into * 0.55 + 1.5 * std::sin(u * 7.0));
        level = into < 3 ? 0.95 : 0.8 * std::exp(-into / 40.0) * layers;
      }
      if (level > 0.04) p.Blend(x, y, Mix({255, 255, 255}, {15, 15, 15}, level), 1.0);
    }
  }
  auto X = [&](double u) { return a.X + u * scale; };
  if (wreck) {
    // A wreck on the bottom: its hull, a mast and a broken one, and the
    // shadow behind it where nothing returns.
    const double left = X(0.38), right = X(0.66), base = a.Y + bottomAt(0.52);
    p.Polygon({{left, base}, {left + 12, base - 34}, {right - 8, base - 38}, {right, base}}, {35, 35, 35});
    p.Polygon(
        {{left + 14, base - 34}, {left + 40, base - 50}, {left + 74, base - 50}, {left + 80, base - 37}},
        {60, 60, 60});
    p.Line(left + 56, base - 50, left + 58, base - 96, 3.0, {30, 30, 30});
    p.Line(right - 36, base - 38, right - 18, base - 70, 3.0, {30, 30, 30});
    p.Fill(int(right), int(base - 30), int(right + 46), int(base), {255, 255, 255});
    font.Draw(p, int(left), int(base - 104), "Wreck", 13, {20, 20, 20});
  } else {
    // Trees standing on the bottom, and fish as short dashes.
    for (double u : {0.22, 0.27, 0.31, 0.64}) {
      const double base = a.Y + bottomAt(u);
      p.Line(X(u), base, X(u) + 2, base - 40 - 30 * std::sin(u * 20), 2.0, {30, 30, 30});
      p.Line(X(u) + 1, base - 22, X(u) + 10, base - 34, 1.5, {40, 40, 40});
    }
  }
  for (const tSpot& f : kImagingFish)
    p.Line(X(f.U), a.Y + f.V * a.H, X(f.U) + f.Size, a.Y + f.V * a.H + 1, 3.0, {40, 40, 40});
  DepthScale(p, font, a, 0, 10, 4);
  Frame(p, a);
}

void DrawFlasherPicture(tPicture& p, tFont& font, const tArea& a) {
  p.Fill(a.X, a.Y, a.X + a.W, a.Y + a.H, {245, 245, 245});
  const double cx = a.X + a.W / 2.0, cy = a.Y + a.H / 2.0, r = std::min(a.W, a.H) * 0.44;
  p.Disc(cx, cy, r, {20, 20, 20});
  p.Disc(cx, cy, r * 0.62, {245, 245, 245});
  // Echoes round the dial, clockwise from the top: the surface, two fish and
  // the bottom, strongest red, then yellow, then green.
  auto segment = [&](double from, double to, tRgb c) {
    for (double t = from; t <= to; t += 0.004)
      for (double k = r * 0.66; k < r * 0.96; k += 0.7)
        p.Blend(int(cx + k * std::sin(t * 2 * kPi)), int(cy - k * std::cos(t * 2 * kPi)), c, 1.0);
  };
  segment(0.00, 0.03, {230, 40, 30});
  segment(0.03, 0.06, {240, 200, 30});
  segment(0.24, 0.25, {60, 190, 70});
  segment(0.34, 0.355, {240, 200, 30});
  segment(0.56, 0.60, {230, 40, 30});
  segment(0.60, 0.63, {240, 200, 30});
  segment(0.63, 0.70, {60, 190, 70});
  for (int i = 0; i < 40; ++i) {
    const double t = i / 40.0;
    const double k0 = r * (i % 5 == 0 ? 0.98 : 1.0), k1 = r * 1.06;
    p.Line(cx + k0 * std::sin(t * 2 * kPi), cy - k0 * std::cos(t * 2 * kPi), cx + k1 * std::sin(t * 2 * kPi),
           cy - k1 * std::cos(t * 2 * kPi), 1.2, {20, 20, 20});
  }
  const std::string depth = "32.4";
  font.Draw(p, int(cx - font.Width(depth, 30) / 2), int(cy + 10), depth, 30, {20, 20, 20});
  font.Draw(p, int(cx - font.Width("ft", 14) / 2), int(cy + 28), "ft", 14, {20, 20, 20});
  Frame(p, a);
}

void DrawHelmPicture(tPicture& p, tFont& font, const tArea& a) {
  const int sea = a.Y + int(a.H * 0.38);
  for (int y = a.Y; y < a.Y + a.H; ++y) {
    const tRgb c = y < sea ? Mix({120, 170, 230}, {215, 232, 248}, double(y - a.Y) / (sea - a.Y))
                           : Mix({40, 120, 160}, {10, 40, 80}, double(y - sea) / (a.Y + a.H - sea));
    p.Fill(a.X, y, a.X + a.W, y + 1, c);
  }
  const double cx = a.X + a.W * 0.42;
  // The sonar's cone from the hull to the bottom, the fish inside it.
  p.Polygon({{cx, double(sea + 6)}, {cx - 120, double(a.Y + a.H - 18)}, {cx + 120, double(a.Y + a.H - 18)}},
            {250, 240, 160}, 0.22);
  for (const tSpot& f : kConeFish) {
    const double fx = cx + f.U, fy = a.Y + f.V * a.H;
    p.Polygon({{fx - 10, fy}, {fx, fy - 5}, {fx + 9, fy}, {fx, fy + 5}}, {250, 200, 40});
    p.Polygon({{fx + 8, fy}, {fx + 15, fy - 5}, {fx + 15, fy + 5}}, {250, 200, 40});
  }
  p.Fill(a.X, a.Y + a.H - 18, a.X + a.W, a.Y + a.H, {110, 90, 60});
  // The boat: hull, cabin with windows, the helmsman's wheel behind them.
  p.Polygon({{cx - 150, double(sea - 22)},
             {cx + 130, double(sea - 22)},
             {cx + 170, double(sea - 44)},
             {cx + 110, double(sea + 8)},
             {cx - 140, double(sea + 8)}},
            {245, 245, 245});
  p.Fill(int(cx - 150), sea - 2, int(cx + 120), sea + 2, {30, 60, 120});
  p.Polygon({{cx - 80, double(sea - 22)},
             {cx - 60, double(sea - 70)},
             {cx + 40, double(sea - 70)},
             {cx + 70, double(sea - 22)}},
            {230, 230, 235});
  for (int i = 0; i < 3; ++i)
    p.Fill(int(cx - 52 + i * 32), sea - 62, int(cx - 30 + i * 32), sea - 46, {60, 90, 130});
  const double wx = a.X + a.W * 0.8, wy = a.Y + a.H * 0.55, wr = a.H * 0.2;
  p.Disc(wx, wy, wr, {90, 60, 30});
  p.Disc(wx, wy, wr - 7, {20, 50, 90});
  for (int i = 0; i < 6; ++i) {
    const double t = i * kPi / 3;
    p.Line(wx, wy, wx + (wr + 8) * std::cos(t), wy + (wr + 8) * std::sin(t), 5.0, {110, 75, 35});
  }
  p.Disc(wx, wy, 9, {130, 90, 40});
  (void)font;
  Frame(p, a);
}

}  // namespace demopictures
