/*
 * Draws an invented sonar scene one column at a time, from fixed formulas and a seeded random
 * generator. Reset works out the bottom's cell for the whole round, so it must run before the
 * first Next, which then moves the step on, clears the column and paints layer upon layer into it.
 * The layers share one generator, so their order and their number of draws decide the noise of
 * those that follow.
 */
#include "sonar/log/SyntheticDemo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/Maths.h"

namespace {

constexpr int32_t kLastCell = kSyntheticCells - 1;

// The generator's values are taken as non-negative, as the scene expects.
int32_t Draw(tRandomState& random) { return Random(random) & 0x7FFFFFFF; }

// The phases are in radians. Step 0 gives 525 - 300 = 225 and step 584 about 381 - 156 = 225, so
// the bottom joins up when the round starts again.
double ProfileAt(int32_t i) {
  const double x = i;
  if (i < 200) return 525 - 300 * std::sin(x / 64 + 1.57);
  if (i < 250) return 815 + 10 * std::sin(x / 16 + 1.57);
  if (i < 300) return 790 - 15 * std::sin(x / 16 + 1.57);
  if (i < 355) return 676 + 100 * std::sin(x / 16 + 1.57);
  if (i < 410) return 554 + 25 * std::sin(x / 16 + 4.3);
  if (i < 450) return 533 + 4 * std::sin(x / 16 + 4.3);
  return 381 + 156 * std::sin(x / 42 + 3.3);
}

// |c - t| as the echo layers count it: (c - t) xor its sign, plus 1 once t
// has passed c.
int32_t Distance(int32_t c, int32_t t) {
  const int32_t d = c - t;
  return (d ^ (d >> 31)) + (t >= c + 1 ? 1 : 0);
}

// Cells i0..end get max(0, d - noise) / 64 while d falls towards 64.
void EchoLayer(uint8_t* cells, tRandomState& random, int32_t i0, int32_t end, int32_t d, bool masked) {
  // Clipping comes before the division: with end above i0 the divisor is at least 1, and an empty
  // layer returns without drawing from the generator.
  if (i0 < 0) i0 = 0;
  end = std::min(end, kLastCell);
  if (end <= i0) return;
  const int32_t fall = d / (end - i0);
  for (int32_t i = i0; i <= end; ++i) {
    const int32_t noise = masked ? (Draw(random) & 2047) : Draw(random) % (d / 2 + 2048);
    const int32_t level = std::max(0, d - noise) / 64;
    cells[i] = uint8_t(std::min(level, 255));
    d = std::max(64, d - fall);
  }
}

void Fish(uint8_t* cells, int32_t t) {
  for (const tSyntheticFish& f : kSyntheticFish) {
    int32_t k = 0, side = 0;
    if (t > f.Centre - f.Before && t < f.Centre) {
      k = t + f.Before - f.Centre;
      side = f.Before;
    } else if (t >= f.Centre && t < f.Centre + f.After) {
      k = f.Centre + f.After - t;
      side = f.After;
    } else {
      continue;
    }
    // The echo's level in 15-bit fixed point, rising to the centre and falling after it. The fish
    // centred on step 200 has k = 15 of 30 at step 185, so 90 of its level 180.
    int64_t f0 = (int64_t(k) << 15) / side * f.Level;
    const float h = 20.0f - float(f.DepthCell) / 65.0f;
    const float off = float(f.Centre - t);
    // Both edges sink with the distance from the centre, which bends the echo into an arc. The top
    // edge q sinks faster by the factor 1.1, so far out the two can meet; the fish is skipped
    // there, before r - q divides.
    const int32_t q =
        int32_t(std::sqrt((1.1f * h * off) * (1.1f * h * off) + float(f.DepthCell) * float(f.DepthCell)));
    const int32_t r = int32_t(
        std::sqrt(float(f.DepthCell + f.Extent) * float(f.DepthCell + f.Extent) + (h * off) * (h * off)));
    if (q >= r) continue;
    const int64_t fall = f0 / (r - q);
    for (int32_t i = q; i <= kLastCell && f0 > 0; ++i) {
      if (i >= 0) cells[i] = uint8_t(std::min<int64_t>(f0 >> 15, 255));
      f0 -= fall;
    }
  }
}

void Bottom(uint8_t* cells, tRandomState& random, int32_t b) {
  const int32_t r0 = Draw(random) % 30;
  // v >> 7 is the mean level, 255 - b / 8: a bottom at cell 400 starts near 205.
  int32_t v = 32640 - 16 * b;
  int32_t c = ((kSyntheticCells - r0 - b) >> 2) + 1;
  bool halved = false, quartered = false;
  for (int32_t i = std::max(b, 0); v > 0 && i < kLastCell; ++i) {
    const int32_t level = std::max(0, Draw(random) % 30 + (v >> 7) - 15);
    cells[i] = uint8_t(std::min(std::max<int32_t>(cells[i], level), 255));
    // The second echo lies at twice the depth, where one step of i covers two cells. The loop may
    // reach those cells later; the maximum above then keeps the stronger echo.
    if (2 * i < kLastCell) {
      const int32_t second = uint8_t(std::min(std::max(0, level / 2 - Draw(random) % 30), 255));
      cells[2 * i] = uint8_t(second);
      cells[2 * i + 1] = uint8_t(second);
    }
    v -= c;
    if (!halved && level < 70) {
      halved = true;
      c = std::max(1, c / 2);
    }
    if (!quartered && level < 20) {
      quartered = true;
      c = c <= 3 ? 1 : std::max(1, c / 4);
    }
  }
}

}  // namespace

void tSyntheticDemo::Reset() {
  for (int32_t i = 0; i < kSyntheticSteps; ++i) Profile[i] = int16_t(std::floor(ProfileAt(i) + 0.5));
  RandomInit(Random);
  SeedRandom(Random, kSyntheticSeed);
  Step = kSyntheticSteps - 1;
}

int32_t tSyntheticDemo::Next(uint8_t (&cells)[kSyntheticCells], bool secondBrand) {
  Step = Step >= kSyntheticSteps - 1 ? 0 : Step + 1;
  // A new round starts from the seed: every round is the same.
  if (Step == 0) {
    RandomInit(Random);
    SeedRandom(Random, kSyntheticSeed);
  }
  const int32_t t = Step;
  std::memset(cells, 0, sizeof cells);
  for (int32_t i = 0; i <= 126; ++i) cells[i] = uint8_t(std::max(0, (253 - 2 * i) - Draw(Random) % 120));
  // The second brand skips this layer's draws as well, so the noise painted after it differs too.
  if (!secondBrand && t >= 101 && t <= 399)
    for (int32_t i = 550; i <= 700; ++i)
      cells[i] = uint8_t(std::max(0, 76 - Draw(Random) % 70 - std::abs(75 - (i - 550))));
  if (t >= 246 && t <= 312) {
    int32_t i0 = 0;
    if (t <= 264)
      i0 = int32_t(330 - 120 * std::sin(t / 8.0));
    else if (t > 274)
      i0 = int32_t(323 + 120 * std::sin(t / 16.0));
    else
      i0 = int32_t(200 + 10 * std::sin(t / 8.0));
    if (i0 <= 409) EchoLayer(cells, Random, i0, 410, 9600 - 256 * std::abs(279 - t), false);
  }
  if (t >= 346 && t <= 379)
    EchoLayer(cells, Random, int32_t(260 - 120 * std::sin(t / 8.0)), 673 - t, 9600 - 576 * Distance(364, t),
              false);
  if (t >= 371 && t <= 432)
    EchoLayer(cells, Random, int32_t(520 - 120 * std::sin(t / 16.0 + 1.5)), 600,
              14080 - 192 * Distance(395, t), true);
  Fish(cells, t);
  Bottom(cells, Random, Profile[t]);
  return t;
}

float tSyntheticDemo::DepthAt(int32_t bottomCell) { return float(bottomCell * 64) / float(kSyntheticCells); }

float tSyntheticDemo::TemperatureAt(int32_t step) { return float(IntCos(step / 2) / 655360 + 10); }
