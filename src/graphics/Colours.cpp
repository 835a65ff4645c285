/*
 * Holds the program's colour tables and converts between colour forms. The theme maps, which turn
 * a colour index into a table entry, are built at compile time: each theme starts as a copy of
 * theme 0 and then takes its listed differences. The functions pack and unpack RGB555 and work
 * with a small palette computed from the index bits, with no table behind it. Packing alone
 * depends on the current theme.
 */
#include "graphics/Colours.h"

#include "graphics/GraphicsState.h"

namespace {

// The position is the colour index, twenty to a row, so the first value of the second row belongs
// to index 20 and the last value of all to index 233.
constexpr uint8_t kThemeZero[kColourIndexCount] = {
    255, 15,  0,   118, 0,   0,   119, 15,  118, 15,  120, 21,  0,   15,  8,   0,   8,   0,   7,   7,    //
    8,   7,   0,   15,  7,   8,   12,  15,  15,  0,   7,   9,   10,  12,  1,   1,   0,   7,   15,  7,    //
    0,   5,   13,  12,  4,   2,   2,   19,  31,  16,  9,   9,   20,  19,  8,   9,   6,   16,  13,  17,   //
    4,   4,   14,  0,   16,  0,   15,  15,  0,   0,   12,  118, 15,  0,   12,  3,   12,  12,  15,  0,    //
    15,  6,   14,  9,   118, 0,   7,   0,   0,   0,   10,  2,   14,  6,   12,  4,   0,   1,   4,   4,    //
    122, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 128, 7,   15,   //
    133, 139, 0,   122, 123, 143, 121, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140,  //
    141, 142, 143, 121, 138, 135, 143, 143, 128, 143, 135, 143, 128, 138, 133, 138, 131, 133, 138, 131,  //
    138, 138, 131, 134, 131, 131, 138, 131, 134, 134, 131, 138, 131, 131, 134, 131, 138, 158, 145, 145,  //
    145, 145, 158, 145, 145, 138, 133, 138, 131, 133, 138, 131, 138, 125, 127, 127, 126, 141, 0,   118,  //
    7,   124, 143, 128, 0,   15,  15,  15,  15,  15,  15,  15,  120, 15,  120, 15,  15,  128, 143, 128,  //
    15,  15,  0,   118, 15,  15,  15,  15,  74,  71,  120, 15,  15,  15};

// Where themes 1..3 differ from theme 0: {index, theme 0, theme 1, theme 2, theme 3}.
struct tThemeDifference {
  uint8_t Index;
  // One entry for each theme, theme 0 included.
  uint8_t Entry[4];
};
// The size must match the number of rows. Any row left over would be all zero and would set index
// 0 to entry 0 in every theme.
constexpr tThemeDifference kThemeDifferences[44] = {
    {1, {15, 7, 15, 15}},     {3, {118, 7, 118, 7}},   {4, {0, 8, 8, 8}},       {5, {0, 15, 0, 15}},
    {6, {119, 15, 119, 7}},   {7, {15, 0, 19, 0}},     {8, {118, 15, 0, 15}},   {10, {120, 1, 4, 1}},
    {11, {21, 14, 14, 14}},   {15, {0, 8, 0, 8}},      {16, {8, 255, 255, 15}}, {17, {0, 8, 0, 8}},
    {19, {7, 7, 8, 7}},       {28, {15, 15, 0, 15}},   {34, {1, 1, 9, 1}},      {35, {1, 1, 9, 1}},
    {36, {0, 0, 12, 0}},      {37, {7, 15, 0, 7}},     {38, {15, 15, 0, 15}},   {48, {31, 21, 21, 21}},
    {50, {9, 9, 1, 9}},       {71, {118, 1, 4, 1}},    {73, {0, 0, 15, 0}},     {75, {3, 3, 11, 3}},
    {78, {15, 15, 0, 15}},    {79, {0, 0, 15, 0}},     {80, {15, 15, 0, 15}},   {81, {6, 6, 12, 6}},
    {82, {14, 14, 10, 14}},   {84, {118, 1, 118, 1}},  {87, {0, 0, 15, 0}},     {89, {0, 0, 15, 0}},
    {96, {0, 0, 15, 0}},      {207, {15, 15, 19, 15}}, {209, {15, 15, 19, 15}}, {212, {120, 12, 12, 12}},
    {214, {120, 120, 4, 12}}, {221, {15, 15, 19, 19}}, {223, {118, 7, 0, 15}},  {224, {15, 15, 19, 15}},
    {227, {15, 15, 19, 15}},  {231, {15, 0, 19, 0}},   {232, {15, 0, 19, 0}},   {233, {15, 0, 19, 0}},
};

struct tThemeMaps {
  uint8_t Maps[kThemeCount][kColourIndexCount];
};

// Runs in the compiler, so an index outside the maps stops the build instead of writing past them.
constexpr tThemeMaps BuildThemeMaps() {
  tThemeMaps maps{};
  for (int32_t theme = 0; theme < kThemeCount; ++theme)
    for (int32_t i = 0; i < kColourIndexCount; ++i) maps.Maps[theme][i] = kThemeZero[i];
  // This pass also rewrites theme 0, so for a listed index the first entry here wins over
  // kThemeZero; change both together. Index 16 ends as 8, 255, 255 and 15 in themes 0 to 3.
  for (const tThemeDifference& d : kThemeDifferences)
    for (int32_t theme = 0; theme < kThemeCount; ++theme) maps.Maps[theme][d.Index] = d.Entry[theme];
  return maps;
}

constexpr tThemeMaps kMaps = BuildThemeMaps();
// Spot checks: index 0 is untouched by the differences, index 16 has a different entry in theme 3,
// and index 233 is the last row of the list.
static_assert(kMaps.Maps[0][0] == 255 && kMaps.Maps[3][16] == 15 && kMaps.Maps[2][233] == 19);

}  // namespace

// A theme out of range gets the map of theme 0. The result points into constant data that lasts as
// long as the program, so callers must not free it.
const uint8_t* InitialThemeMap(int32_t theme) {
  return kMaps.Maps[theme >= 0 && theme < kThemeCount ? theme : 0];
}

// Apart from 255, the largest entry in the theme maps is 159, which is the last position here; a
// shorter table would leave some of them without a colour.
const uint32_t kBaseColours[kBaseColourCount] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080, 0x0000FF,
    0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x8CC8FF, 0xBCEEB7, 0xFFC8C8, 0xFF8000,
    0xFFE696, 0xFFFFC0, 0xE0FFB0, 0xFFFF60, 0xD0D040, 0x80FF60, 0x000040, 0x004000, 0x807346, 0x404000,
    0x400000, 0xB8B038, 0x000033, 0x000066, 0x000099, 0x0000CC, 0x0033FF, 0x0066FF, 0x0099FF, 0x00CCFF,
    0x003300, 0x006600, 0x009900, 0x00CC00, 0x00FF33, 0x00FF66, 0x00FF99, 0x00FFCC, 0x330000, 0x660000,
    0x990000, 0xCC0000, 0xFF0033, 0xFF0066, 0xFF0099, 0xFF00CC, 0x3300FF, 0x6600FF, 0x9900FF, 0xCC00FF,
    0x33FF00, 0x66FF00, 0x99FF00, 0xCCFF00, 0xFF3300, 0xFF6600, 0xFF9900, 0xFFCC00, 0x101010, 0x202020,
    0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x909090, 0xA0A0A0, 0xB0B0B0, 0xD0D0D0, 0xE0E0E0,
    0x4C94C4, 0x284458, 0xFF6D00, 0x6699FF, 0x996633, 0xCCCC99, 0x669966, 0x66FF66, 0x99CCFF, 0xCC33CC,
    0xFFCCFF, 0x99CCFF, 0xFF9966, 0xCCFFFF, 0xFF3333, 0xFF6666, 0x99CC99, 0x00CC33, 0x000000, 0x000000,
    0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
    0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x555E73, 0x3A414F,
    0x0761F6, 0x4F4F4F, 0x6A6E79, 0xD2D2D2, 0x555E73, 0x9CB8E9, 0x102666, 0x526BB4, 0x8990A5, 0x5E6882,
    0x5B647D, 0x576078, 0x545C72, 0x50596E, 0x4D5569, 0x495163, 0x464D5E, 0x424959, 0x3F4554, 0x151515,
    0x181A1E, 0x212532, 0x2A3046, 0x656B82, 0x7CA1E2, 0x789CDD, 0x7497D9, 0x7092D5, 0x6C8DD1, 0x6888CC,
    0x6483C8, 0x607EC4, 0x5C79C0, 0x5570BA, 0x193A9C, 0x204BA6, 0x2B64B4, 0x367CC2, 0x4194D1, 0x4CACDF,
};

const tNightOverride kNightOverrides[18] = {
    {14, 0xD2D01E},  {125, 0xED9999}, {144, 0xE67878}, {145, 0xE57171}, {146, 0xE46A6A}, {147, 0xE36363},
    {148, 0xE15D5D}, {149, 0xE05454}, {150, 0xDF4D5D}, {151, 0xDD4747}, {152, 0xDC4040}, {153, 0xDA3636},
    {154, 0x991010}, {155, 0xA62020}, {156, 0xBC2424}, {157, 0xD12727}, {158, 0xDA3838}, {159, 0xDF4D4D},
};

uint16_t PackRGB555(uint8_t red, uint8_t green, uint8_t blue, bool dim) {
  // Near-black colours stay as they are, since halving would lose them. The division drops the
  // remainder: a sum of 50 averages 16 and is kept, a sum of 51 averages 17 and is halved.
  if (dim && GraphicsState.ColourTheme == kNightTheme && (red + green + blue) / 3 > 16) {
    red >>= 1;
    green >>= 1;
    blue >>= 1;
  }
  // Red goes to bits 10 to 14, green to 5 to 9 and blue to 0 to 4, each losing its low three bits.
  // White packs to 0x7FFF, or to 0x3DEF once dimmed to 127 a channel.
  return static_cast<uint16_t>((red & 0xF8) << 7 | (green & 0xF8) << 2 | blue >> 3);
}

// The low three bits of each channel come back as 0, so 0x7FFF gives 248, 248, 248 and not 255.
// Bit 15 is ignored, and the answer is true for every value.
bool UnpackRGB555(uint16_t value, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = static_cast<uint8_t>((value >> 7) & 0xF8);
  green = static_cast<uint8_t>((value >> 2) & 0xF8);
  blue = static_cast<uint8_t>((value & 0x1F) << 3);
  return true;
}

// Takes red from the low byte, then green, then blue, and searches the palette that
// GetPaletteColour describes for the smallest squared distance.
int32_t ColourIndexFromRgb(uint32_t colour) {
  const int32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  GraphicsState.Lock.Enter();
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int32_t j = 0; j < kIndexPaletteSize; ++j) {
    // Candidate j has green j / 32, blue j % 32 and no red: 34 stands for green 1, blue 2, an
    // exact match for 0x020100. Red therefore adds the same amount to every distance and cannot
    // change the choice.
    const int64_t dg = green - (j >> 5), db = blue - (j & 31);
    const int64_t distance = int64_t(red) * red + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = j;
      // Reached only when red is 0, since any red keeps the distance above 0.
      if (distance == 0) break;
    }
  }
  GraphicsState.Lock.Leave();
  return best;
}

// Splits the index into its top three bits for green and low five for blue: 0xE5 gives green 7,
// blue 5. The channels are these small numbers, not scaled to 0..255, and the answer is always 0.
int32_t GetPaletteColour(uint8_t value, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = 0;
  green = value >> 5;
  blue = value & 31;
  return 0;
}
