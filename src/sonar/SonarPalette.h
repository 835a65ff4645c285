#pragma once
// Sonar colours: how an echo level (cell value 0..255) becomes a colour
// index of the sonar range 188..252 of the colour table. Each chart slot
// has one tSonarPalette: the palette kind whose colours sit in the colour
// table, and three 256-entry level tables (surface band, water column,
// below the bottom) built from the slot's level, offset and scale. A
// per-row gain ramp is subtracted from the cells before the table.
//
// A palette belongs to the sonar package object and is used under its lock
// (Sonar.h); the chart drawing works on copies. The functions without an
// object are pure.

#include <cstdint>

struct tSonarColourTable;
struct tSonarUserColourTables;

inline constexpr int32_t kSonarColourFirst = 188;
inline constexpr int32_t kSonarColourLast = 252;
inline constexpr int32_t kSonarPaletteKinds = 23;
inline constexpr int32_t kSonarCustomPalette = 19;
inline constexpr int32_t kSonarUserPalette = 22;
inline constexpr int32_t kSonarRampRows = 1920;
// The offset a level table can use: the ramp starts below the top value,
// so the table never divides by zero.
inline constexpr int32_t kSonarHighestOffset = 254;

// One band of a palette: a level table and its two fixed colours.
struct tSonarBand {
  uint8_t Table[256] = {};
  uint8_t Edge = 0;
  uint8_t Background = 0;
};

// Where the palette kinds 19 (custom) and 22 (user triple) take their
// colours; null pointers stand for the definitions' defaults.
struct tSonarPaletteSources {
  const tSonarColourTable* Custom = nullptr;
  const tSonarUserColourTables* User = nullptr;
};

class tSonarPalette {
public:
  static constexpr int16_t kRebuild = -1;

  // The kind's colours go into the colour table of the current bank and the
  // tables are rebuilt; a kind outside 0..22 counts as 0. Nothing happens
  // when the kind is the one held.
  void SetKind(int32_t kind, const tSonarPaletteSources& sources = tSonarPaletteSources());
  // The held kind's colours again, from changed sources.
  void Reload(const tSonarPaletteSources& sources) {
    const int32_t kind = kind_;
    kind_ = -1;
    SetKind(kind, sources);
  }
  // 0 counts as 1; above 128 the slope steepens (177 gives 448). Marks the
  // tables for rebuilding.
  void SetScale(int32_t scale);
  // Rebuilds the tables when the level or the offset differs from the held
  // one (or a rebuild is due).
  void Refresh(int32_t level, int32_t offset);

  int32_t Kind() const { return kind_; }
  int16_t Scale() const { return scale_; }
  int16_t Offset() const { return offset_; }
  int16_t Level() const { return level_; }
  const tSonarBand& Band(int32_t band) const { return bands_[band]; }
  int16_t EdgeWidth(int32_t band) const { return edgeWidths_[band]; }

private:
  void Rebuild(int32_t level, int32_t offset);

  int32_t kind_ = -1;  // none loaded yet
  int16_t scale_ = 1;
  int16_t offset_ = 0;
  int16_t level_ = kRebuild;
  tSonarBand bands_[3];
  int16_t edgeWidths_[3] = {};
  // The definitions the kind was loaded from (for rebuilding).
  uint8_t edgeColours_[3] = {};
  uint8_t backgrounds_[3] = {};
};

// The background colour index of a band: what a cell below the level shows.
uint8_t LevelTableByteAt(const tSonarPalette& palette, int32_t band);

// One band's level table over the colour indices lo..hi.
void BuildLevelTable(uint8_t (&table)[256], int32_t lo, int32_t hi, int32_t scale, int32_t offset);

// A built-in palette definition (kinds 0..18; 20 and 21 have three tables,
// table 0 surface, 1 water column, 2 below the bottom).
const tSonarColourTable& BuiltInSonarPalette(int32_t kind, int32_t table = 0);

// Colours one column of height cells in place (step 1, from row 0, edges
// on). The band switch row starts band 1 (the surface band ends), the fill
// rows start band 2 (the bottom); with the fill flag the rows above the
// bottom are painted as open water. Cells at or above the count threshold
// are counted into count (0 when band 1 has no edge colour of its own).
void DrawChartColumns(tSonarPalette& palette, uint8_t* cells, int32_t level, int32_t offset,
                      int32_t bandSwitchRow, int32_t fillRows, bool fillFlag, int32_t countThreshold,
                      int32_t height, bool edgeScaling, int32_t& count, const uint8_t* ramp);

// The gain ramp of a slot: a noise base by channel and chart middle, plus a
// surface part that fades from row 0 to row 1920. Unchanged when its ends
// already hold the values. Chart range in feet.
void BuildGainRamp(uint8_t (&ramp)[kSonarRampRows], int32_t channel, float upper, float lower,
                   int32_t surfaceFilterLevel);

// The colour index of 0..187 nearest to 0xRRGGBB (squared distance over
// red, green and blue; the lower index of equals).
int32_t FindNearestColour(uint32_t rgb);
