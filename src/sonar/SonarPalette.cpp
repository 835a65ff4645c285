/*
 * Turns echo levels into colour indices in two stages. SetKind picks a definition, from the
 * built-in ramps or the caller's sources, writes its colours into the table entries from 188 on
 * and keeps the bands' edge and background colours. Rebuild then maps the 256 levels onto those
 * same entries, so the index ranges in both must agree. SetScale only marks the level tables
 * stale; Refresh, which DrawChartColumns calls before it colours anything, rebuilds them.
 * DrawChartColumns overwrites levels with indices in place, after subtracting a ramp such as
 * BuildGainRamp fills.
 */
#include "sonar/SonarPalette.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <initializer_list>

#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "sonar/SonarRecords.h"
#include "sonar/SonarTables.h"

namespace {

struct tRgb {
  uint8_t r, g, b;
};

// A built-in ramp: colour stops spread evenly over the 256 entries.
struct tRampDefinition {
  // At least two stops are needed, because Expand divides the entries among the gaps and reads
  // stops k and k + 1.
  std::initializer_list<tRgb> stops;
  int16_t edgeWidth;
  uint8_t edgeColour;
  uint8_t background;
};

// Colour indices of the unit's fixed colours that the palettes use.
constexpr uint8_t kIndexLight = 0;
constexpr uint8_t kIndexDark = 15;
constexpr uint8_t kIndexDeepBlue = 26;

// The position is the palette kind, 0 to 18, so inserting a ramp renumbers the kinds after it.
const tRampDefinition kSingleRamps[19] = {
    {{{0, 0, 0}, {191, 191, 191}}, 1, 0, kIndexDark},  // greys
    {{{255, 255, 255}, {0, 0, 0}}, 1, 15, kIndexLight},
    {{{0, 0, 0}, {0, 64, 255}, {0, 255, 255}}, 1, kIndexLight, kIndexDark},
    {{{0, 32, 96}, {0, 96, 255}, {0, 200, 100}, {255, 255, 0}, {255, 128, 0}, {255, 0, 0}},
     1,
     kIndexLight,
     kIndexDark},
    {{{0, 0, 32}, {0, 48, 128}, {0, 100, 50}, {128, 128, 0}, {128, 64, 0}, {160, 0, 0}},
     1,
     kIndexDark,
     kIndexDark},
    {{{20, 10, 0}, {120, 60, 0}, {255, 200, 80}}, 1, kIndexLight, kIndexDark},
    {{{0, 0, 0}, {0, 255, 0}}, 1, kIndexLight, kIndexDark},
    {{{0, 0, 0}, {255, 0, 0}}, 1, kIndexDark, kIndexDark},
    {{{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}}, 1, kIndexLight, kIndexDark},
    {{{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}}, 1, kIndexDark, kIndexLight},
    {{{0, 0, 64}, {0, 128, 255}, {255, 255, 255}}, 1, kIndexLight, kIndexDark},
    {{{32, 0, 64}, {160, 0, 255}, {255, 160, 255}}, 1, kIndexLight, kIndexDark},
    {{{0, 0, 0}, {96, 48, 0}, {224, 160, 64}, {255, 240, 200}}, 0, kIndexLight, kIndexDark},
    {{{0, 0, 0}, {0, 80, 128}, {160, 220, 255}}, 0, kIndexLight, kIndexDark},
    {{{40, 30, 20}, {240, 220, 180}}, 0, kIndexLight, kIndexDark},
    {{{0, 0, 0}, {0, 96, 0}, {200, 255, 160}}, 0, kIndexLight, kIndexDark},
    {{{0, 0, 0}, {80, 24, 0}, {160, 80, 0}}, 0, kIndexDark, kIndexDark},
    {{{0, 0, 64}, {255, 255, 255}}, 1, kIndexLight, kIndexDeepBlue},
    {{{0, 0, 64}, {0, 128, 192}, {255, 255, 255}}, 1, kIndexLight, kIndexDeepBlue},
};

// Kinds 20 and 21: surface, water column, below the bottom.
const tRampDefinition kTripleRamps[2][3] = {
    {{{{0, 0, 64}, {0, 0, 64}}, 0, kIndexLight, kIndexDeepBlue},
     {{{0, 0, 64}, {0, 96, 255}, {255, 255, 0}, {255, 0, 0}}, 1, kIndexLight, kIndexDeepBlue},
     {{{40, 20, 0}, {160, 96, 32}, {255, 200, 120}}, 1, kIndexLight, kIndexDark}},
    {{{{0, 0, 0}, {0, 0, 0}}, 0, kIndexDark, kIndexDark},
     {{{0, 0, 0}, {0, 48, 128}, {128, 128, 0}, {160, 0, 0}}, 1, kIndexDark, kIndexDark},
     {{{20, 10, 0}, {80, 48, 16}, {128, 100, 60}}, 1, kIndexDark, kIndexDark}},
};

tSonarColourTable Expand(const tRampDefinition& d) {
  tSonarColourTable table;
  table.EdgeWidth = d.edgeWidth;
  table.EdgeColour = d.edgeColour;
  table.Background = d.background;
  const tRgb* stops = d.stops.begin();
  const int32_t gaps = int32_t(d.stops.size()) - 1;
  for (int32_t i = 0; i < 256; ++i) {
    // Entry i lies between stops k and k + 1.
    const int32_t scaled = i * gaps;
    // Entry 255 would give k = gaps; the limit keeps it in the last gap. With three stops scaled
    // is 510 and k drops from 2 to 1, so t is 255 and the entry is exactly the last stop.
    const int32_t k = std::min(scaled / 255, gaps - 1);
    const int32_t t = scaled - k * 255;  // 0..255 within the gap
    const tRgb a = stops[k], b = stops[k + 1];
    // The weights sum to 255, so the result fits a byte; the division truncates. In the grey ramp
    // entry 128 gets 191 * 128 / 255 = 95.
    table.Colours[i * 3 + 0] = uint8_t((a.r * (255 - t) + b.r * t) / 255);
    table.Colours[i * 3 + 1] = uint8_t((a.g * (255 - t) + b.g * t) / 255);
    table.Colours[i * 3 + 2] = uint8_t((a.b * (255 - t) + b.b * t) / 255);
  }
  return table;
}

struct tBuiltIns {
  tSonarColourTable Singles[19];
  tSonarColourTable Triples[2][3];
  tBuiltIns() {
    for (int32_t k = 0; k < 19; ++k) Singles[k] = Expand(kSingleRamps[k]);
    for (int32_t k = 0; k < 2; ++k)
      for (int32_t t = 0; t < 3; ++t) Triples[k][t] = Expand(kTripleRamps[k][t]);
  }
};

const tBuiltIns& BuiltIns() {
  // Expanded once, on first use, and C++ makes that initialisation thread-safe. References into
  // the tables stay valid after the call.
  static const tBuiltIns builtIns;
  return builtIns;
}

bool IsTriple(int32_t kind) { return kind >= 20 && kind <= 22; }

// Definition table t of a kind, from the built-ins or the two records.
const tSonarColourTable& Definition(int32_t kind, int32_t t, const tSonarPaletteSources& sources) {
  // Static, because a reference to it is returned when a source is missing.
  static const tSonarColourTable none;
  if (kind == kSonarCustomPalette) return sources.Custom != nullptr ? *sources.Custom : none;
  // t must be 0 to 2 here; only the built-in path limits it.
  if (kind == kSonarUserPalette) return sources.User != nullptr ? sources.User->Tables[t] : none;
  return BuiltInSonarPalette(kind, t);
}

void LoadEntry(int32_t entry, const tSonarColourTable& table, int32_t colour) {
  const uint8_t* c = table.Colours + colour * 3;
  tInterfaceGraphics().SetColourTableEntry(uint8_t(entry), c[0], c[1], c[2]);
}

// The last count of DrawChartColumns; kept for the unit's diagnostics,
// which read nothing of it.
std::atomic<int32_t> lastColumnCount{0};

}  // namespace

const tSonarColourTable& BuiltInSonarPalette(int32_t kind, int32_t table) {
  const tBuiltIns& b = BuiltIns();
  const int32_t t = std::clamp(table, 0, 2);
  if (kind == 20 || kind == 21) return b.Triples[kind - 20][t];
  // Kinds without a built-in ramp, 19 and 22 among them, fall back to kind 0.
  return b.Singles[kind >= 0 && kind < 19 ? kind : 0];
}

void BuildLevelTable(uint8_t (&table)[256], int32_t lo, int32_t hi, int32_t scale, int32_t offset) {
  const int32_t s = std::max(scale, 1);
  const int32_t e = std::min(offset, kSonarHighestOffset);
  // Colours per level: a larger scale spreads lo..hi over more levels. For 188..252 with scale 128
  // and offset 0 it is 65 / 128, so level 64 gives 188 + 32 = 220 and levels from 127 up give 252.
  const float factor = float(double(hi - lo + 1) / s * 255.0 / double(255 - e));
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t t = lo + int32_t(factor * float(i - e));
    table[i] = uint8_t(std::clamp(t, lo, hi));
  }
}

void tSonarPalette::SetKind(int32_t kind, const tSonarPaletteSources& sources) {
  // Changed sources alone do not get past this test, which is why Reload first sets kind_ to -1. A
  // Reload with no kind loaded ends here, as both sides are -1.
  if (kind == kind_) return;
  kind_ = kind >= 0 && kind < kSonarPaletteKinds ? kind : 0;
  if (!IsTriple(kind_)) {
    const tSonarColourTable& d = Definition(kind_, 0, sources);
    // 65 entries sample the 256 colours evenly: k = 32 takes colour 127 and k = 64 takes 255.
    for (int32_t k = 0; k <= 64; ++k) LoadEntry(kSonarColourFirst + k, d, 255 * k / 64);
    for (int32_t b = 0; b < 3; ++b) {
      edgeWidths_[b] = d.EdgeWidth;
      edgeColours_[b] = uint8_t(d.EdgeColour);
      backgrounds_[b] = uint8_t(d.Background);
    }
  } else {
    // The surface gets one colour, entry 188, where Rebuild sends every level of band 0.
    LoadEntry(kSonarColourFirst, Definition(kind_, 0, sources), 0);
    const tSonarColourTable& below = Definition(kind_, 2, sources);
    // Entries 189 to 204 here and 205 to 252 below are the ranges Rebuild passes for bands 2 and
    // 1. The last entries take colours 239 and 249, not 255.
    for (int32_t k = 0; k < 16; ++k) LoadEntry(189 + k, below, 255 * k / 16);
    const tSonarColourTable& water = Definition(kind_, 1, sources);
    for (int32_t k = 0; k < 48; ++k) LoadEntry(205 + k, water, 255 * k / 48);
    for (int32_t b = 0; b < 3; ++b) {
      const tSonarColourTable& d = Definition(kind_, b, sources);
      edgeWidths_[b] = d.EdgeWidth;
      edgeColours_[b] = uint8_t(d.EdgeColour);
      backgrounds_[b] = uint8_t(d.Background);
    }
  }
  // kRebuild is a mark and not a level, so 0 stands in for it; passing it on would leave the
  // tables marked stale.
  Rebuild(level_ == kRebuild ? 0 : level_, offset_);
}

void tSonarPalette::SetScale(int32_t scale) {
  int32_t s = scale == 0 ? 1 : scale;
  // The added part is 0 at 128, so the steeper curve joins without a jump: 129 becomes 133 and 255
  // becomes 1267.
  if (s > 128) s += RoundToInt(double(4 * s - 512) * s / 128.0);
  s = std::clamp(s, 1, 32767);
  // Compared after conversion, so a setting that yields the held scale forces no rebuild.
  if (s == scale_) return;
  scale_ = int16_t(s);
  level_ = kRebuild;
}

void tSonarPalette::Refresh(int32_t level, int32_t offset) {
  if (level_ == kRebuild || level != level_ || offset != offset_) Rebuild(level, offset);
}

void tSonarPalette::Rebuild(int32_t level, int32_t offset) {
  // The level does not shape the tables. It is held for the comparison in Refresh, and storing it
  // replaces the kRebuild mark.
  level_ = int16_t(level);
  offset_ = int16_t(offset);
  if (!IsTriple(kind_)) {
    BuildLevelTable(bands_[0].Table, kSonarColourFirst, kSonarColourLast, scale_, offset);
    bands_[0].Edge = edgeColours_[0];
    bands_[0].Background = backgrounds_[0];
    // With a single ramp the bands are copies, so drawing can pick a band without asking for the
    // kind.
    bands_[1] = bands_[0];
    bands_[2] = bands_[0];
    return;
  }
  std::fill(std::begin(bands_[0].Table), std::end(bands_[0].Table), uint8_t(kSonarColourFirst));
  BuildLevelTable(bands_[1].Table, 205, kSonarColourLast, scale_, offset);
  BuildLevelTable(bands_[2].Table, 189, 204, scale_, offset);
  for (int32_t b = 0; b < 3; ++b) {
    bands_[b].Edge = edgeColours_[b];
    bands_[b].Background = backgrounds_[b];
  }
}

uint8_t LevelTableByteAt(const tSonarPalette& palette, int32_t band) {
  return palette.Band(std::clamp(band, 0, 2)).Background;
}

void DrawChartColumns(tSonarPalette& palette, uint8_t* cells, int32_t level, int32_t offset,
                      int32_t bandSwitchRow, int32_t fillRows, bool fillFlag, int32_t countThreshold,
                      int32_t height, bool edgeScaling, int32_t& count, const uint8_t* ramp) {
  count = 0;
  if (cells == nullptr || height <= 0) return;
  palette.Refresh(level, offset);
  const int32_t fill = std::clamp(fillRows, 0, height);
  int32_t w = palette.EdgeWidth(bandSwitchRow < 0 ? 1 : 0);
  // Scaled widths refer to a column of 1920 rows: at height 480 a width of 8 becomes 2, and a
  // width of 1 stays 1 instead of vanishing.
  if (edgeScaling && w > 0) w = std::max(1, height * w / 1920);
  int32_t r = 0;
  // Painted rows are skipped by the main loop, so their echoes are neither shown nor counted.
  const bool painted = fill > 0 && fillFlag;
  if (painted)
    for (; r < fill; ++r) cells[r] = palette.Band(1).Background;
  int32_t band = bandSwitchRow < 0 || painted ? 1 : 0;
  bool echo = false;
  int32_t edgeLeft = 0;
  for (; r < height; ++r) {
    // Rows past the end of the ramp use its last value.
    const int32_t ramped = int32_t(cells[r]) - (ramp != nullptr ? ramp[std::min(r, kSonarRampRows - 1)] : 0);
    const int32_t v = std::max(ramped, 0);
    int32_t advance = 0;
    // When both changes fall on one row the band moves by two, from the surface straight to below
    // the bottom.
    if (r == bandSwitchRow)
      advance = r == fill ? 2 : 1;
    else if (r == fill)
      advance = 1;
    if (advance > 0) {
      band = std::min(band + advance, 2);
      // Scaled edges keep the width chosen at the top for the whole column.
      if (!edgeScaling) w = palette.EdgeWidth(band);
    }
    // Counted after the ramp but before the level test, so a threshold below the level also counts
    // cells shown as background.
    if (v >= countThreshold) ++count;
    const tSonarBand& b = palette.Band(band);
    if (v < level) {
      cells[r] = b.Background;
      echo = false;
      edgeLeft = 0;
    } else if (!echo && w != 0) {
      // A run of echoes opens with w edge cells, this one and the next w - 1; a cell below the
      // level ends the run and the next echo gets a new edge.
      cells[r] = b.Edge;
      echo = true;
      edgeLeft = w - 1;
    } else if (edgeLeft > 0) {
      cells[r] = b.Edge;
      --edgeLeft;
    } else {
      // Needed when w is 0: a run that continues into a band with an edge width must not start an
      // edge halfway.
      echo = true;
      cells[r] = b.Table[v];
    }
  }
  lastColumnCount.store(count, std::memory_order_relaxed);
  if (palette.Band(1).Background == palette.Band(1).Edge) count = 0;
}

void BuildGainRamp(uint8_t (&ramp)[kSonarRampRows], int32_t channel, float upper, float lower,
                   int32_t surfaceFilterLevel) {
  static constexpr int32_t kDepthLimit[5] = {1000, 1000, 100, 1000, 1000};
  static constexpr int32_t kNoise[5] = {30, 80, 0, 0, 0};
  const int32_t c = channel >= 0 && channel < 5 ? channel : 0;
  const float middle = upper + (lower - upper) * 0.5f;
  // Any range, however far out, without overflow.
  const int32_t m = std::clamp(TruncateSonarValue(middle), -1000000, 1000000);
  // The noise part shrinks linearly with the chart middle: channel 0 at middle 500 gives 30 * 500
  // / 1000 = 15, and from 1000 on it is 0.
  const int32_t base = std::max(kNoise[c] * (kDepthLimit[c] - m) / kDepthLimit[c], 0);
  int32_t g = 15 * surfaceFilterLevel;
  // A chart that starts below the surface loses part of the surface gain: level 2 gives 30, and a
  // range of 100 to 300 takes off 30 * 100 / 200, leaving 15.
  if (upper > 0.0f && middle > 0.0f) g -= RoundToInt(double(g) * upper / middle);
  // The ends are read before anything is written, so the caller's array must be initialised.
  // Matching ends leave the rows between untouched.
  if (ramp[kSonarRampRows - 1] == base && ramp[0] == base + g) return;
  // With base 15 and g 30, row 0 holds 45, row 960 holds 30 and row 1919 holds 15.
  for (int32_t r = 0; r < kSonarRampRows; ++r)
    ramp[r] = uint8_t(std::clamp(base + g * (1920 - r) / 1920, 0, 255));
}

int32_t FindNearestColour(uint32_t rgb) {
  const int32_t red = int32_t(rgb >> 16 & 0xFF), green = int32_t(rgb >> 8 & 0xFF), blue = int32_t(rgb & 0xFF);
  int32_t best = 0;
  int64_t bestDistance = -1;
  tInterfaceGraphics graphics;
  // Stops before the sonar range, whose entries SetKind overwrites, so a result does not depend on
  // the palette loaded there.
  for (int32_t index = 0; index < kSonarColourFirst; ++index) {
    uint8_t r = 0, g = 0, b = 0;
    graphics.GetPaletteColour(uint8_t(index), r, g, b);
    const int64_t d =
        int64_t(r - red) * (r - red) + int64_t(g - green) * (g - green) + int64_t(b - blue) * (b - blue);
    if (d == 0) return index;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  }
  return best;
}
