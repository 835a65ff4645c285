#include "DemoSonarChannels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPiD = 6.283185307179586;
// Horizontal way the boat makes in one step, feet: the synthetic scene's
// fish arches are drawn for about this.
constexpr double kFeetPerStep = 1.0;

// Boulders of the rock pile: centre step, half width in steps, height in
// feet above the bottom.
struct tBoulder {
  double Centre, HalfWidth, Height;
};
constexpr tBoulder kRockPile[] = {
    {144, 3.5, 2.5}, {150, 5.0, 4.2}, {156, 3.0, 3.1}, {162, 6.0, 5.6}, {170, 4.0, 2.2}, {175, 2.5, 1.4},
};

// The sunken tree: its trunk and branches, each a step and the heights in
// feet above the bottom between which it stands.
struct tBranch {
  int32_t Step;
  double From, Top;
};
constexpr tBranch kTree[] = {
    {452, 1.0, 4.5},  {454, 2.0, 7.0}, {456, 3.5, 8.5}, {458, 0.0, 11.0}, {459, 0.0, 11.5},
    {460, 0.0, 10.5}, {462, 4.0, 9.5}, {464, 2.5, 7.5}, {466, 1.5, 5.0},  {468, 0.5, 3.0},
};

// Step windows of the synthetic scene's mid-water features.
constexpr int32_t kThermoclineFirst = 101, kThermoclineLast = 399;
constexpr double kThermoclineFade = 24.0;  // steps over which it comes and goes

// A generator of our own, seeded per channel and step, so that a column
// does not depend on the ones drawn before it.
class tNoise {
public:
  tNoise(uint32_t channel, int32_t t)
      : state_(0x9E3779B9u * uint32_t(t + 1) ^ (channel * 0x85EBCA6Bu) ^ 0x5bd1e995u) {
    if (state_ == 0) state_ = 1;
    for (int32_t i = 0; i < 4; ++i) Next();
  }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 0..1
  double Unit() { return double(Next() >> 8) / double(1u << 24); }

private:
  uint32_t state_;
};

double BottomFeet(const tSyntheticDemo& demo, int32_t t) {
  const int32_t step = ((t % kSyntheticSteps) + kSyntheticSteps) % kSyntheticSteps;
  return double(tSyntheticDemo::DepthAt(demo.Profile[step]));
}

double RockHeight(double t) {
  double h = 0.0;
  for (const tBoulder& b : kRockPile) {
    const double x = (t - b.Centre) / b.HalfWidth;
    if (std::fabs(x) < 1.0) h = std::max(h, b.Height * std::sqrt(1.0 - x * x));
  }
  return h;
}

// How hard the bottom is: rock returns more, the mud of the last part of
// the round less.
double Hardness(int32_t t) {
  if (RockHeight(t) > 0.0) return 1.25;
  if (t >= 470) return 0.7;
  return 1.0;
}

double ThermoclineCentre(int32_t t) { return 41.7 + 1.6 * std::sin(t / 37.0); }

// 0..1: how much of the thermocline is there at step t.
double ThermoclinePresence(int32_t t) {
  if (t < kThermoclineFirst || t > kThermoclineLast) return 0.0;
  const double in = std::min(t - kThermoclineFirst, kThermoclineLast - t) / kThermoclineFade;
  return std::min(1.0, in);
}

// The bait clouds of the synthetic scene (its three echo layers), as top
// and bottom in feet and a level; false when none is there at step t.
struct tCloud {
  double Top, Bottom, Level;
};
int32_t Clouds(int32_t t, tCloud (&out)[3]) {
  constexpr double kFeetPerCell = 64.0 / 960.0;
  int32_t n = 0;
  if (t >= 246 && t <= 312) {
    double i0 = 0;
    if (t <= 264)
      i0 = 330 - 120 * std::sin(t / 8.0);
    else if (t > 274)
      i0 = 323 + 120 * std::sin(t / 16.0);
    else
      i0 = 200 + 10 * std::sin(t / 8.0);
    if (i0 <= 409)
      out[n++] = {i0 * kFeetPerCell, 410 * kFeetPerCell, (9600 - 256 * std::abs(279 - t)) / 64.0};
  }
  if (t >= 346 && t <= 379)
    out[n++] = {(260 - 120 * std::sin(t / 8.0)) * kFeetPerCell, (673 - t) * kFeetPerCell,
                (9600 - 576 * std::abs(364 - t)) / 64.0};
  if (t >= 371 && t <= 432)
    out[n++] = {(520 - 120 * std::sin(t / 16.0 + 1.5)) * kFeetPerCell, 600 * kFeetPerCell,
                (14080 - 192 * std::abs(395 - t)) / 64.0};
  return n;
}

void Raise(std::vector<double>& level, int32_t i, double value) {
  if (i >= 0 && i < int32_t(level.size())) level[size_t(i)] = std::max(level[size_t(i)], value);
}

// The range in feet of a cell's middle, and the cell of a range.
struct tGrid {
  int32_t Cells;
  double Feet;  // per cell
  double RangeOf(int32_t i) const { return (i + 0.5) * Feet; }
  int32_t CellOf(double feet) const { return int32_t(std::floor(feet / Feet)); }
};

// 83 kHz: a wide cone, a long pulse, little loss with depth.
void Draw83kHz(const tSyntheticDemo& demo, int32_t t, const tGrid& g, tNoise& noise,
               std::vector<double>& level) {
  // Surface clutter reaches deeper than at 200 kHz.
  for (int32_t i = 0; i < g.Cells; ++i) {
    const double r = g.RangeOf(i);
    if (r > 11.0) break;
    Raise(level, i, std::max(0.0, 245.0 * (1.0 - r / 11.0) - 110.0 * noise.Unit()));
  }
  // A bold thermocline: low frequencies see the change of water best.
  if (const double p = ThermoclinePresence(t); p > 0.0) {
    const double zc = ThermoclineCentre(t);
    for (int32_t i = g.CellOf(zc - 5.5); i <= g.CellOf(zc + 5.5); ++i) {
      const double edge = 1.0 - std::fabs(g.RangeOf(i) - zc) / 5.5;
      if (edge > 0.0) Raise(level, i, p * (40.0 + 70.0 * edge) * (0.45 + 0.55 * noise.Unit()));
    }
  }
  // Bait clouds as dense blobs.
  tCloud clouds[3];
  for (int32_t k = 0, n = Clouds(t, clouds); k < n; ++k) {
    const tCloud& c = clouds[k];
    for (int32_t i = g.CellOf(c.Top - 0.8); i <= g.CellOf(c.Bottom); ++i) {
      const double depthIn = (g.RangeOf(i) - c.Top) / std::max(1.0, c.Bottom - c.Top);
      Raise(level, i, c.Level * std::clamp(1.1 - depthIn, 0.15, 1.0) * (0.5 + 0.5 * noise.Unit()));
    }
  }
  // Fish: the wide cone holds each fish longer, so its arch is long.
  for (const tSyntheticFish& f : kSyntheticFish) {
    const double depth = f.DepthCell * 64.0 / 960.0;
    const double before = f.Before * 1.5, after = f.After * 1.5;
    const double off = t - f.Centre;
    if (off <= -before || off >= after) continue;
    const double reach = off < 0 ? before : after;
    const double beam = 1.0 - (off / reach) * (off / reach);
    const double range = std::sqrt(depth * depth + (kFeetPerStep * 0.75 * off) * (kFeetPerStep * 0.75 * off));
    const double thick = 1.1 + f.Extent * 64.0 / 960.0 * 0.5;
    for (int32_t i = g.CellOf(range); i <= g.CellOf(range + thick); ++i) {
      const double into = (g.RangeOf(i) - range) / thick;
      Raise(level, i, f.Level * (0.35 + 0.65 * beam) * (1.0 - 0.7 * std::max(0.0, into)));
    }
  }
  // The tree stands in the cone as a heap of arches.
  for (const tBranch& b : kTree) {
    const double off = t - b.Step;
    if (std::fabs(off) > 9.0) continue;
    const double depth = BottomFeet(demo, b.Step) - b.Top;
    const double range = std::sqrt(depth * depth + off * off * 0.5);
    for (int32_t i = g.CellOf(range); i <= g.CellOf(range + 1.2); ++i)
      Raise(level, i, 115.0 * (1.0 - std::fabs(off) / 9.0) + 30.0 * noise.Unit());
  }
  // The bottom: the cone's first return is the nearest point of the bottom
  // within it, so hollows fill in and tops spread.
  const double here = BottomFeet(demo, t);
  double nearest = here - RockHeight(t);
  const int32_t spread = int32_t(std::ceil(0.58 * here / kFeetPerStep));
  for (int32_t dt = -spread; dt <= spread; ++dt) {
    const double d = BottomFeet(demo, t + dt) - RockHeight(t + dt);
    const double slant = std::sqrt(d * d + (kFeetPerStep * dt) * (kFeetPerStep * dt));
    nearest = std::min(nearest, slant);
  }
  const double hard = Hardness(t);
  for (int32_t i = g.CellOf(nearest); i < g.Cells; ++i) {
    const double below = g.RangeOf(i) - nearest;
    const double v = 255.0 * hard * std::exp(-below / 4.5) - 28.0 * noise.Unit();
    if (v < 6.0 && below > 4.0) break;
    Raise(level, i, v);
  }
  // A strong second echo at twice the depth.
  for (int32_t i = g.CellOf(2.0 * nearest); i < g.Cells; ++i) {
    const double below = g.RangeOf(i) - 2.0 * nearest;
    const double v = 150.0 * hard * std::exp(-below / 3.5) - 35.0 * noise.Unit();
    if (v < 6.0 && below > 3.0) break;
    Raise(level, i, v);
  }
  // The coarse channel's own speckle.
  for (int32_t i = 0; i < g.Cells; ++i)
    if (noise.Unit() < 0.05) Raise(level, i, 10.0 + 22.0 * noise.Unit());
}

// 455 kHz down-looking imaging: a fan thin along the way, a short pulse and
// a loss that grows with depth. The bottom is a thin bright line over the
// layers beneath it; what stands on it shows its shape.
void Draw455kHz(const tSyntheticDemo& demo, int32_t t, const tGrid& g, tNoise& noise,
                std::vector<double>& level) {
  auto loss = [](double range) { return std::exp(-0.0145 * range); };
  for (int32_t i = 0; i < g.Cells; ++i) {
    const double r = g.RangeOf(i);
    if (r > 4.0) break;
    if (noise.Unit() < 0.6) Raise(level, i, std::max(0.0, 215.0 * (1.0 - r / 4.0) - 90.0 * noise.Unit()));
  }
  // The thermocline only sparkles at this frequency.
  if (const double p = ThermoclinePresence(t); p > 0.0) {
    const double zc = ThermoclineCentre(t);
    for (int32_t i = g.CellOf(zc - 4.0); i <= g.CellOf(zc + 4.0); ++i) {
      const double edge = 1.0 - std::fabs(g.RangeOf(i) - zc) / 4.0;
      if (edge > 0.0 && noise.Unit() < 0.12 * p) Raise(level, i, (25.0 + 45.0 * edge) * loss(g.RangeOf(i)));
    }
  }
  // Bait clouds as single fish: fine dots.
  tCloud clouds[3];
  for (int32_t k = 0, n = Clouds(t, clouds); k < n; ++k) {
    const tCloud& c = clouds[k];
    for (int32_t i = g.CellOf(c.Top); i <= g.CellOf(c.Bottom); ++i) {
      if (noise.Unit() >= 0.22) continue;
      const double v = std::min(255.0, c.Level * 1.3) * loss(g.RangeOf(i));
      Raise(level, i, v);
      Raise(level, i + 1, v * 0.7);
    }
  }
  // Fish: the thin fan holds a fish for a few steps only, a short dash at
  // the fish's depth rather than an arch: brightest and thickest where the
  // fan passes over it, thin and faint at its ends, its near edge sharp and
  // its body speckled. (Drawn as even blocks, the fish stood in the water
  // as solid squares.)
  for (const tSyntheticFish& f : kSyntheticFish) {
    const double depth = f.DepthCell * 64.0 / 960.0;
    const double half = std::max(1.5, (f.Before + f.After) / 18.0);
    const double off = t - f.Centre;
    if (std::fabs(off) > half) continue;
    const double beam = 1.0 - (off / half) * (off / half);
    const double top = depth + 0.05 * off * off;  // the dash bends a little at its ends
    const double thick = (0.2 + f.Extent * 64.0 / 960.0 * 0.12) * (0.35 + 0.65 * beam);
    const double peak = std::min(255.0, f.Level * 1.45) * (0.3 + 0.7 * beam) * loss(top);
    for (int32_t i = g.CellOf(top); i <= g.CellOf(top + thick); ++i) {
      const double into = std::clamp((g.RangeOf(i) - top) / std::max(thick, 0.01), 0.0, 1.0);
      Raise(level, i, peak * (1.0 - 0.65 * into) * (0.65 + 0.35 * noise.Unit()));
    }
  }
  const double bottom = BottomFeet(demo, t);
  const double hard = Hardness(t);
  // The tree: trunk and branches stand as thin bright lines.
  for (const tBranch& b : kTree) {
    if (b.Step != t && b.Step + 1 != t) continue;
    const double side = b.Step == t ? 1.0 : 0.55;
    for (int32_t i = g.CellOf(bottom - b.Top); i <= g.CellOf(bottom - b.From); ++i)
      Raise(level, i, (150.0 + 80.0 * noise.Unit()) * side * loss(g.RangeOf(i)));
  }
  // The rock pile: each boulder's face a bright shell, its body speckled,
  // the gaps between them in shadow.
  const double rock = RockHeight(t);
  const double top = bottom - rock;
  if (rock > 0.0) {
    for (int32_t i = g.CellOf(top); i <= g.CellOf(top + 0.5); ++i)
      Raise(level, i, 245.0 * loss(g.RangeOf(i)));
    for (int32_t i = g.CellOf(top + 0.5); i <= g.CellOf(bottom); ++i)
      if (noise.Unit() < 0.55) Raise(level, i, (90.0 + 110.0 * noise.Unit()) * loss(g.RangeOf(i)));
  }
  // The bottom line, then the layers of the ground beneath it, which
  // undulate along the way; mud gives softer, deeper layers.
  const double line = 0.45;
  for (int32_t i = g.CellOf(bottom); i <= g.CellOf(bottom + line); ++i)
    Raise(level, i, std::min(255.0, 250.0 * hard) * loss(g.RangeOf(i)));
  const double depthScale = hard < 1.0 ? 3.6 : 2.6;
  const double wave = 0.8 * std::sin(t / 23.0) + 0.3 * std::sin(t / 7.0);
  for (int32_t i = g.CellOf(bottom + line); i < g.Cells; ++i) {
    const double below = g.RangeOf(i) - bottom - line;
    if (below > 8.0) break;
    const double spacing = 1.0 + 0.3 * std::sin(t / 41.0 + below * 0.7);
    double layers = 0.5 + 0.5 * std::sin(kTwoPiD * below / spacing + wave);
    if (noise.Unit() < 0.3) layers *= 0.45;
    const double v =
        175.0 * hard * std::exp(-below / depthScale) * layers * loss(g.RangeOf(i)) - 26.0 * noise.Unit();
    Raise(level, i, v);
  }
  // A faint second echo.
  for (int32_t i = g.CellOf(2.0 * bottom); i <= g.CellOf(2.0 * bottom + 0.6); ++i)
    Raise(level, i, 55.0 * hard * loss(2.0 * bottom));
}

}  // namespace

void DrawDemoChannelColumn(const tDemoChannel& channel, const tSyntheticDemo& demo, int32_t t,
                           std::vector<uint8_t>& cells) {
  const tGrid grid{channel.Cells, double(kSyntheticLower) / channel.Cells};
  std::vector<double> level(size_t(channel.Cells), 0.0);
  tNoise noise(channel.Frequency, t);
  if (channel.Frequency == kDemo83kHz.Frequency)
    Draw83kHz(demo, t, grid, noise, level);
  else
    Draw455kHz(demo, t, grid, noise, level);
  cells.resize(size_t(channel.Cells));
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(std::clamp(std::lround(level[i]), 0L, 255L));
}
