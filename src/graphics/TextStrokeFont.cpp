// The stroke font: text drawn with styled lines when the font engine is
// unusable (no font folder, no face, a failing engine call). Each character
// is a shape program in the classic vector shape code set, drawn on a grid
// whose capitals are 6 units high and 4 wide.

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/FontEngine.h"
#include "graphics/GlyphSets.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/String.h"

namespace {

// One program and its cell width. ByteCount includes the closing 0, and Run reads no byte beyond
// it, so a program that grows needs its count raised too and must still fit the 32 bytes. An
// Advance of 60 stands for six vector units.
struct tStrokeGlyph {
  int16_t ByteCount;
  int16_t Advance;  // tenths of a vector unit
  uint8_t Bytes[32];
};

// Codes 32..126, then the degree sign. Lower-case letters draw their
// capital as a sub-shape (code 7).
constexpr tStrokeGlyph kStrokeFont[] = {
    {2, 60, {2, 0}},                                                         //
    {19, 60, {2, 8, 2, 6, 1, 76, 2, 8, 0, 254, 1, 8, 0, 0, 8, 0, 0, 2, 0}},  // !
    {14, 60, {2, 8, 1, 6, 1, 44, 2, 8, 2, 2, 1, 44, 2, 0}},                  // "
    {26, 60, {2, 8,   1,   0, 1,  100, 2, 8,   2, 250, 1,  100, 2,
              8, 253, 252, 1, 64, 2,   8, 252, 2, 1,   64, 2,   0}},                                  // #
    {24, 60, {2, 8, 4, 5, 1, 22, 40, 26, 28, 30, 32, 30, 28, 26, 40, 22, 2, 8, 2, 6, 1, 140, 2, 0}},  // $
    {28, 60, {2,  8,  0,  0, 1, 8, 4,   6, 2,  8,  252, 0,  1, 16,
              28, 24, 20, 2, 8, 3, 251, 1, 16, 28, 24,  20, 2, 0}},                              // %
    {21, 60, {2, 8, 4, 0, 1, 8, 253, 4, 20, 18, 30, 28, 8, 253, 254, 28, 30, 16, 34, 2, 0}},     // &
    {8, 60, {2, 8, 2, 6, 1, 44, 2, 0}},                                                          // apostrophe
    {16, 60, {2, 8, 3, 7, 1, 26, 8, 255, 254, 44, 8, 1, 254, 30, 2, 0}},                         // (
    {16, 60, {2, 8, 1, 7, 1, 30, 8, 1, 254, 44, 8, 255, 254, 26, 2, 0}},                         // )
    {24, 60, {2, 8, 2, 5, 1, 76, 2, 8, 254, 3, 1, 8, 4, 254, 2, 8, 252, 0, 1, 8, 4, 2, 2, 0}},   // *
    {14, 60, {2, 8, 2, 5, 1, 76, 2, 8, 254, 2, 1, 64, 2, 0}},                                    // +
    {9, 60, {2, 8, 2, 1, 1, 28, 26, 2, 0}},                                                      // ,
    {8, 60, {2, 8, 0, 3, 1, 64, 2, 0}},                                                          // -
    {11, 60, {2, 8, 2, 0, 1, 20, 16, 28, 24, 2, 0}},                                             // .
    {10, 60, {2, 8, 0, 0, 1, 8, 4, 6, 2, 0}},                                                    // /
    {21, 60, {2, 8, 1, 0, 1, 22, 68, 18, 32, 30, 76, 26, 40, 2, 8, 255, 1, 1, 66, 2, 0}},        // 0
    {15, 60, {2, 8, 1, 5, 1, 18, 108, 2, 8, 255, 0, 1, 32, 2, 0}},                               // 1
    {13, 60, {2, 8, 0, 5, 1, 18, 32, 30, 28, 74, 64, 2, 0}},                                     // 2
    {23, 60, {2, 8, 0, 5, 1, 18, 32, 30, 28, 26, 30, 28, 26, 40, 22, 2, 8, 1, 2, 1, 32, 2, 0}},  // 3
    {12, 60, {2, 8, 3, 0, 1, 100, 8, 253, 252, 64, 2, 0}},                                       // 4
    {15, 60, {2, 8, 4, 6, 1, 72, 60, 48, 30, 28, 26, 40, 22, 2, 0}},                             // 5
    {17, 60, {2, 8, 4, 5, 1, 22, 40, 26, 76, 30, 32, 18, 20, 22, 56, 2, 0}},                     // 6
    {11, 60, {2, 8, 0, 6, 1, 64, 8, 253, 250, 2, 0}},                                            // 7
    {22, 60, {2, 8, 1, 3, 1, 22, 20, 18, 32, 30, 28, 26, 40, 26, 28, 30, 32, 18, 20, 22, 2, 0}},          // 8
    {17, 60, {2, 8, 4, 3, 1, 56, 22, 20, 18, 32, 30, 76, 26, 40, 22, 2, 0}},                              // 9
    {14, 60, {2, 8, 2, 1, 1, 28, 2, 8, 0, 4, 1, 28, 2, 0}},                                               // :
    {15, 60, {2, 8, 2, 4, 1, 28, 2, 8, 0, 254, 1, 28, 26, 2, 0}},                                         // ;
    {13, 60, {2, 8, 4, 6, 1, 8, 252, 253, 8, 4, 253, 2, 0}},                                              // <
    {14, 60, {2, 8, 0, 4, 1, 64, 2, 8, 252, 254, 1, 64, 2, 0}},                                           // =
    {13, 60, {2, 8, 0, 6, 1, 8, 4, 253, 8, 252, 253, 2, 0}},                                              // >
    {26, 60, {2, 8, 0, 5, 1, 18, 32, 30, 28, 8, 254, 255, 28, 2, 8, 0, 254, 1, 8, 0, 0, 8, 0, 0, 2, 0}},  // ?
    {18, 60, {2, 8, 3, 2, 1, 36, 40, 44, 48, 52, 22, 40, 26, 76, 30, 48, 2, 0}},                          // @
    {17, 60, {2, 8, 0, 0, 1, 68, 34, 46, 76, 2, 8, 252, 3, 1, 64, 2, 0}},                                 // A
    {22, 60, {2, 8, 0, 0, 1, 100, 48, 30, 28, 26, 56, 2, 8, 3, 0, 1, 30, 28, 26, 56, 2, 0}},              // B
    {14, 60, {2, 8, 4, 5, 1, 22, 40, 26, 76, 30, 32, 18, 2, 0}},                                          // C
    {13, 60, {2, 8, 0, 0, 1, 100, 32, 46, 44, 42, 40, 2, 0}},                                             // D
    {16, 60, {2, 8, 4, 6, 1, 72, 108, 64, 2, 8, 252, 3, 1, 48, 2, 0}},                                    // E
    {15, 60, {2, 8, 4, 6, 1, 72, 108, 2, 8, 0, 3, 1, 48, 2, 0}},                                          // F
    {16, 60, {2, 8, 4, 5, 1, 22, 40, 26, 76, 30, 32, 18, 36, 40, 2, 0}},                                  // G
    {20, 60, {2, 8, 0, 0, 1, 100, 2, 8, 4, 250, 1, 100, 2, 8, 252, 253, 1, 64, 2, 0}},                    // H
    {20, 60, {2, 8, 1, 6, 1, 32, 2, 8, 255, 0, 1, 108, 2, 8, 255, 0, 1, 32, 2, 0}},                       // I
    {11, 60, {2, 8, 4, 6, 1, 92, 26, 40, 22, 2, 0}},                                                      // J
    {20, 60, {2, 8, 0, 0, 1, 100, 2, 8, 4, 0, 1, 74, 2, 8, 1, 1, 1, 62, 2, 0}},                           // K
    {9, 60, {2, 8, 0, 6, 1, 108, 64, 2, 0}},                                                              // L
    {15, 60, {2, 8, 0, 0, 1, 100, 8, 2, 253, 8, 2, 3, 108, 2, 0}},                                        // M
    {12, 60, {2, 8, 0, 0, 1, 100, 8, 4, 250, 100, 2, 0}},                                                 // N
    {15, 60, {2, 8, 1, 0, 1, 22, 68, 18, 32, 30, 76, 26, 40, 2, 0}},                                      // O
    {13, 60, {2, 8, 0, 0, 1, 100, 48, 30, 28, 26, 56, 2, 0}},                                             // P
    {21, 60, {2, 8, 1, 0, 1, 22, 68, 18, 32, 30, 76, 26, 40, 2, 8, 1, 2, 1, 46, 2, 0}},                   // Q
    {21, 60, {2, 8, 0, 0, 1, 100, 48, 30, 28, 26, 56, 2, 8, 2, 0, 1, 8, 2, 253, 2, 0}},                   // R
    {18, 60, {2, 8, 4, 5, 1, 22, 40, 26, 28, 30, 32, 30, 28, 26, 40, 22, 2, 0}},                          // S
    {14, 60, {2, 8, 0, 6, 1, 64, 2, 8, 254, 0, 1, 108, 2, 0}},                                            // T
    {12, 60, {2, 8, 0, 6, 1, 92, 30, 32, 18, 84, 2, 0}},                                                  // U
    {13, 60, {2, 8, 0, 6, 1, 8, 2, 250, 8, 2, 6, 2, 0}},                                                  // V
    {19, 60, {2, 8, 0, 6, 1, 8, 1, 250, 8, 1, 3, 8, 1, 253, 8, 1, 6, 2, 0}},                              // W
    {18, 60, {2, 8, 0, 0, 1, 8, 4, 6, 2, 8, 252, 0, 1, 8, 4, 250, 2, 0}},                                 // X
    {19, 60, {2, 8, 0, 6, 1, 8, 2, 253, 8, 2, 3, 2, 8, 254, 253, 1, 60, 2, 0}},                           // Y
    {12, 60, {2, 8, 0, 6, 1, 64, 8, 252, 250, 64, 2, 0}},                                                 // Z
    {10, 60, {2, 8, 3, 7, 1, 40, 140, 32, 2, 0}},                                                         // [
    {10, 60, {2, 8, 0, 6, 1, 8, 4, 250, 2, 0}},               // backslash
    {10, 60, {2, 8, 1, 7, 1, 32, 140, 40, 2, 0}},             // ]
    {9, 60, {2, 8, 0, 4, 1, 34, 46, 2, 0}},                   // ^
    {8, 60, {2, 8, 0, 255, 1, 64, 2, 0}},                     // _
    {8, 60, {2, 8, 1, 6, 1, 30, 2, 0}},                       // `
    {3, 60, {7, 65, 0}},                                      // a
    {3, 60, {7, 66, 0}},                                      // b
    {3, 60, {7, 67, 0}},                                      // c
    {3, 60, {7, 68, 0}},                                      // d
    {3, 60, {7, 69, 0}},                                      // e
    {3, 60, {7, 70, 0}},                                      // f
    {3, 60, {7, 71, 0}},                                      // g
    {3, 60, {7, 72, 0}},                                      // h
    {3, 60, {7, 73, 0}},                                      // i
    {3, 60, {7, 74, 0}},                                      // j
    {3, 60, {7, 75, 0}},                                      // k
    {3, 60, {7, 76, 0}},                                      // l
    {3, 60, {7, 77, 0}},                                      // m
    {3, 60, {7, 78, 0}},                                      // n
    {3, 60, {7, 79, 0}},                                      // o
    {3, 60, {7, 80, 0}},                                      // p
    {3, 60, {7, 81, 0}},                                      // q
    {3, 60, {7, 82, 0}},                                      // r
    {3, 60, {7, 83, 0}},                                      // s
    {3, 60, {7, 84, 0}},                                      // t
    {3, 60, {7, 85, 0}},                                      // u
    {3, 60, {7, 86, 0}},                                      // v
    {3, 60, {7, 87, 0}},                                      // w
    {3, 60, {7, 88, 0}},                                      // x
    {3, 60, {7, 89, 0}},                                      // y
    {3, 60, {7, 90, 0}},                                      // z
    {13, 60, {2, 8, 3, 7, 1, 26, 44, 26, 30, 44, 30, 2, 0}},  // {
    {8, 60, {2, 8, 2, 7, 1, 140, 2, 0}},                      // |
    {13, 60, {2, 8, 1, 7, 1, 30, 44, 30, 26, 44, 26, 2, 0}},  // }
    {10, 60, {2, 8, 0, 3, 1, 18, 46, 18, 2, 0}},              // ~
    {11, 60, {2, 8, 1, 6, 1, 16, 28, 24, 20, 2, 0}},          // degree sign
};
// Follows directly on the 95 entries for codes 32 to 126, which take indices 0 to 94. An entry
// inserted ahead of it would shift this index and break the code - 32 lookup.
constexpr int32_t kDegreeGlyph = 95;
constexpr int32_t kQuestionGlyph = '?' - 32;
// Run refuses a nesting above this, so a character at level 0 can go four sub-shapes deep. Without
// the limit a shape that calls itself would recurse without end.
constexpr int32_t kShapeNesting = 4;

// The 16 directions of a vector byte, in half units (x right, y up).
constexpr int8_t kDirections[16][2] = {{2, 0},  {2, 1},  {2, 2},  {1, 2},   {0, 2},   {-1, 2},
                                       {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2},
                                       {0, -2}, {1, -2}, {2, -2}, {2, -1}};
// Octant directions for arcs, in 1/1000 (x right, y up).
constexpr int16_t kOctants[8][2] = {{1000, 0},  {707, 707},   {0, 1000},  {-707, 707},
                                    {-1000, 0}, {-707, -707}, {0, -1000}, {707, -707}};

// Turns a character code into an index that is valid for kStrokeFont whatever the input, which
// lets StrokeAdvance index the table unchecked. Codes without a shape fall back to the question
// mark: 0x00E9 gives 31. Control codes do so too, so callers must deal with a line break before
// they get here.
int32_t GlyphIndexOf(uint16_t code) {
  if (code >= 32 && code <= 126) return code - 32;
  if (code == 0x00B0) return kDegreeGlyph;
  return kQuestionGlyph;
}

// Byte count of the command at bytes[i] (for code 14, which skips one).
int32_t CommandLength(const uint8_t* bytes, int32_t i, int32_t count) {
  // These lengths have to agree with how far Run steps for the same codes. A mismatch would make
  // Run take operand bytes for commands after a skip.
  const uint8_t code = bytes[i];
  switch (code) {
    case 3:
    case 4:
    case 7: return 2;
    case 8: return 3;
    case 10: return 3;
    case 11: return 6;
    case 12: return 4;
    case 9:
    case 13: {
      // Codes 9 and 13 have no fixed length: they run up to and including a 0, 0 pair. The bytes
      // 9, 1, 2, 0, 0 give 5. For code 13 a third byte follows each pair except the closing one,
      // which is why the end test comes before the extra step; 13, 1, 2, 5, 0, 0 gives 6. A list
      // without a closing pair ends with the program.
      int32_t j = i + 1;
      while (j + 1 < count) {
        const bool end = bytes[j] == 0 && bytes[j + 1] == 0;
        j += 2;
        if (end) break;
        if (code == 13) ++j;
      }
      return j - i;
    }
    default: return 1;
  }
}

// Runs one shape program; positions in 24.8 fixed point relative to the
// character origin on the baseline, y up.
struct tStrokePen {
  // The members from here to UnitBase have no defaults and are filled by position in
  // DrawStrokeText's braces, so their order matters there. The rest start afresh with each pen,
  // and one pen serves one character, so scale, stack and pen state do not leak into the next.
  tCanvas& Canvas;
  int32_t OriginX, Baseline;  // screen pixels
  int32_t Style;
  int64_t UnitBase;  // pixel size x 38
  int64_t X = 0, Y = 0;
  bool Down = true;
  // Codes 4 and 3 multiply into these, so repeated scalings accumulate, and a sub-shape's scaling
  // stays in force after it returns.
  int32_t Multiplier = 1, Divisor = 1;
  int64_t StackX[4] = {}, StackY[4] = {};
  int32_t Depth = 0;

  // Length of one vector unit in 24.8 pixels at the current scale. Multiplying first keeps
  // precision: a pixel size of 20 gives a UnitBase of 760, or 380 after a divisor of 2.
  int64_t Unit() const { return UnitBase * Multiplier / std::max(Divisor, 1); }

  // Moves the pen by a 24.8 offset and draws the way there if it is down. Both ends are rounded
  // from the exact position, not from the last pixel, so neighbouring segments meet in the same
  // pixel and rounding errors do not add up. A zero move with the pen down still issues a line
  // with equal ends.
  void MoveBy(int64_t dx, int64_t dy) {
    const int64_t nx = X + dx, ny = Y + dy;
    if (Down) {
      const auto sx = [&](int64_t v) {
        // The shift drops the fraction: 2280 becomes 8 pixels. The sum is limited while still 64
        // bits wide, so the cast to 32 bits cannot wrap. In sy the offset is subtracted, because
        // shapes count y upwards and the screen downwards.
        return static_cast<int32_t>(std::clamp<int64_t>(OriginX + (v >> 8), -1000000, 1000000));
      };
      const auto sy = [&](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(Baseline - (v >> 8), -1000000, 1000000));
      };
      Canvas.DrawStyledLine(sx(X), sy(Y), sx(nx), sy(ny), Style, true);
    }
    X = nx;
    Y = ny;
  }

  // Interprets one glyph's bytes until code 0 or the end of the program. A sub-shape runs on the
  // same pen, so its final position, scale, stack and up or down state carry over to the calling
  // shape. An index outside the table or too deep a nesting draws nothing.
  void Run(int32_t glyph, int32_t nesting) {
    if (glyph < 0 || glyph >= static_cast<int32_t>(std::size(kStrokeFont)) || nesting > kShapeNesting) return;
    const tStrokeGlyph& g = kStrokeFont[glyph];
    const uint8_t* b = g.Bytes;
    const int32_t n = std::min<int32_t>(g.ByteCount, static_cast<int32_t>(sizeof(g.Bytes)));
    // Reads an operand as a signed byte, so 250 means -6. Past the end it yields 0, which turns a
    // cut-off move into no move instead of reading beyond the program.
    const auto s8 = [&](int32_t i) { return static_cast<int32_t>(static_cast<int8_t>(i < n ? b[i] : 0)); };
    int32_t i = 0;
    while (i < n) {
      const uint8_t code = b[i];
      switch (code) {
        case 0: return;
        case 1:
          Down = true;
          i += 1;
          break;
        case 2:
          Down = false;
          i += 1;
          break;
        case 3:
          // A zero factor is ignored, here and in code 4, since it would leave no usable scale.
          if (i + 1 < n && b[i + 1] != 0) Divisor *= b[i + 1];
          i += 2;
          break;
        case 4:
          if (i + 1 < n && b[i + 1] != 0) Multiplier *= b[i + 1];
          i += 2;
          break;
        case 5:
          // Saves the position alone; scale and pen state are not part of the stack. A push onto a
          // full stack and a pop from an empty one are ignored, which keeps Depth between 0 and 4.
          if (Depth < 4) StackX[Depth] = X, StackY[Depth] = Y, ++Depth;
          i += 1;
          break;
        case 6:
          if (Depth > 0) --Depth, X = StackX[Depth], Y = StackY[Depth];
          i += 1;
          break;
        case 7: {
          // The operand is a character code, not a table index: 65 is looked up as index 33. A
          // missing operand reads as 0 and is passed over by the test for 32.
          const int32_t sub = i + 1 < n ? b[i + 1] : 0;
          if (sub >= 32) Run(GlyphIndexOf(static_cast<uint16_t>(sub)), nesting + 1);
          i += 2;
          break;
        }
        case 8:
          MoveBy(s8(i + 1) * Unit(), s8(i + 2) * Unit());
          i += 3;
          break;
        case 9:
        case 13: {
          int32_t j = i + 1;
          while (j + 1 < n) {
            const int32_t dx = s8(j), dy = s8(j + 1);
            j += 2;
            // This leaves the inner loop, not the switch, so i is still set past the closing pair
            // below.
            if (dx == 0 && dy == 0) break;
            if (code == 13) ++j;  // the bulge: drawn straight
            MoveBy(dx * Unit(), dy * Unit());
          }
          i = j;
          break;
        }
        case 10: {  // octant arc, drawn as its chord
          // The radius is unsigned, while the next byte packs start octant and span, with its sign
          // as direction. For 18 the start is octant 1 and the span 2, so the arc ends at octant
          // 3; for -18 it ends at octant 7.
          const int32_t radius = i + 1 < n ? b[i + 1] : 0;
          const int32_t octantCode = s8(i + 2);
          const int32_t magnitude =
              octantCode < 0 ? -octantCode : octantCode;  // the sign gives the turning sense
          const int32_t startOctant = (magnitude >> 4) & 7;
          // A span of 0 means the full circle. Its end equals its start, so the chord has no
          // length.
          const int32_t octants = (magnitude & 7) == 0 ? 8 : magnitude & 7;
          // Adding 64 keeps the sum positive for clockwise arcs before the mask wraps it into 0 to
          // 7: 1 - 2 + 64 is 63, which gives 7.
          const int32_t endOctant = (startOctant + (octantCode < 0 ? -octants : octants) + 64) & 7;
          const int64_t r = radius * Unit();
          // The pen stands on the arc at the start octant, so the centre is found by going back
          // one radius from there. The move then leads to the point at the end octant.
          const int64_t cx = X - r * kOctants[startOctant][0] / 1000,
                        cy = Y - r * kOctants[startOctant][1] / 1000;
          MoveBy(cx + r * kOctants[endOctant][0] / 1000 - X, cy + r * kOctants[endOctant][1] / 1000 - Y);
          i += 3;
          break;
        }
        // Steps over the command with its five operand bytes, which would otherwise be read as
        // commands. The pen does not move.
        case 11: i += 6; break;
        case 12:
          MoveBy(s8(i + 1) * Unit(), s8(i + 2) * Unit());
          // The fourth byte is the bulge. It is skipped, so the arc becomes a straight line
          // between its ends.
          i += 4;
          break;
        case 14:
          // The command after a 14 is passed over whole, operands included, so that reading
          // resumes at a true command byte.
          i += 1;
          if (i < n) i += CommandLength(b, i, n);
          break;
        default:
          if (code >= 16) {
            // The high four bits are the length and the low four the direction. Byte 35 is length
            // 2 in direction 3, {1, 2}: one unit right and two up after halving. The division
            // comes last so that half units are not lost. Code 15, the one value below 16 that
            // gets here, does nothing.
            const int32_t length = code >> 4, dir = code & 15;
            MoveBy(length * kDirections[dir][0] * Unit() / 2, length * kDirections[dir][1] * Unit() / 2);
          }
          i += 1;
          break;
      }
    }
  }
};

}  // namespace

// Builds metrics from the font table alone. For an unknown id or a zero size the record comes back
// as constructed, and DrawStrokeText gives up if its pixelSize is 0. Fields not set here keep
// their defaults.
tFontMetricsRecord StrokeFontMetrics(int32_t fontId) {
  tFontMetricsRecord m;
  if (fontId < 0 || fontId >= kFontIdCount || kFontTable[fontId].Size == 0) return m;
  // The size is capped to fit the 8-bit pixelSize, and the descent below to fit its signed 8 bits.
  // With a size of 20 and a scaled line height of 24, the descent is 4.
  const int32_t size = std::min(kFontTable[fontId].Size, 255);
  m.pixelSize = static_cast<uint8_t>(size);
  m.lineHeight = static_cast<int16_t>(ScaleFontSize(size));
  m.descent = static_cast<int8_t>(std::min(m.lineHeight - size, 127));
  return m;
}

int32_t StrokeLineAdvance(const tFontMetricsRecord& m) {
  // At least 1, so that successive lines move down. The early stop at the clip edge in
  // DrawStrokeText relies on that.
  return std::max(1, m.lineHeight + m.descent - m.topOffset);
}

// Width of one character in whole pixels. Measuring and drawing both use it, so the measured
// widths match the pen's steps exactly. With a pixel size of 20, an Advance of 60 gives 60 * 760 /
// 10 = 4560, and the shift leaves 17.
int32_t StrokeAdvance(const tFontMetricsRecord& m, uint16_t code, bool monospace) {
  const int64_t scale = int64_t(m.pixelSize) * 38;  // 24.8 per vector unit
  // Monospaced text gives characters the cell of the digit 0, except comma, full stop and colon,
  // which keep their own. The table holds 60 throughout, so the choice changes the result only
  // once entries differ.
  const int32_t glyph =
      monospace && code != ',' && code != '.' && code != ':' ? '0' - 32 : GlyphIndexOf(code);
  return static_cast<int32_t>(kStrokeFont[glyph].Advance * scale / 10 >> 8);
}

void tCanvas::DrawStrokeText(int32_t x, int32_t y, uint32_t flags, const tString& text, uint16_t colour,
                             bool monospace) {
  if (text.IsEmpty() || !pixels_.HasPixels()) return;
  // Far off the canvas every character is outside it; stay inside 32 bits.
  x = std::clamp(x, -(1 << 25), 1 << 25);
  y = std::clamp(y, -(1 << 25), 1 << 25);
  // Without the font engine the metrics are zero: take the table's size and
  // derive the rest, so that the fallback still shows the text.
  tFontMetricsRecord m = state_.FontMetrics;
  if (m.pixelSize == 0) m = StrokeFontMetrics(fontId_);
  if (m.pixelSize == 0) return;
  const int64_t scale = int64_t(m.pixelSize) * 38;  // 24.8 per vector unit
  const int32_t lineAdvance = StrokeLineAdvance(m);
  // Distance from the top of a line to its baseline, where the shapes have their origin.
  const int32_t ascent = m.pixelSize + m.topOffset;
  const bool mono = monospace || (flags & kTextMonospace);
  const auto charWidth = [&](uint16_t c) { return StrokeAdvance(m, c, mono); };

  tString resolved;
  const tString prepared = PrepareTextForDisplay(WithFontSwitchesResolved(text, resolved), false);
  // Line widths and the block, placed by the rules of the block layout.
  int32_t widths[kMaxLineWidths] = {};
  int32_t lines = 1, width = 0, blockWidth = 0;
  for (int32_t i = 0; i < prepared.Length(); ++i) {
    const uint16_t c = prepared.CodeAt(i);
    if (c == '\n') {
      widths[std::min(lines - 1, kMaxLineWidths - 1)] = width;
      blockWidth = std::max(blockWidth, width);
      ++lines;
      width = 0;
    } else if (c != 0) {
      width += charWidth(c);
    }
  }
  // The last line has no line break to store its width, so it is stored here. Text without any
  // break still counts as one line.
  widths[std::min(lines - 1, kMaxLineWidths - 1)] = width;
  blockWidth = std::max(blockWidth, width);
  const int32_t blockHeight = lines * lineAdvance;
  int32_t top = y;
  // Centring is dropped if it would put the top above row 0: with a block 28 high, y = 100 gives
  // 86, but y = 10 stays at 10. The flags below are tested independently, so their shifts add up
  // if several are set.
  if ((flags & kTextCentreVertically) && y - blockHeight / 2 >= 0) top = y - blockHeight / 2;
  // Puts the block's last pixel row on y: for y = 100 and a height of 28 the top is 73, and the
  // rows run from 73 to 100.
  if (flags & kTextBottomAlign) top += 1 - blockHeight;
  if (flags & kTextBaselineBottom) top += (mono ? 1 : m.lineHeight - ascent + 1) - blockHeight;
  if (flags & kTextBaselineMiddle) top -= (2 * m.topOffset + blockHeight + m.pixelSize - m.lineHeight) >> 1;
  // Cancels the offset contained in ascent, so with this flag alone the first baseline lies
  // pixelSize below y.
  if (flags & kTextBaselineTop) top -= m.topOffset;

  const int32_t stroke = 1 + ((flags & kTextOutline) ? 2 * m.outlineWidth : 0);
  // Widths 1 to 4 map to styles 0 to 3. Wider strokes use style 8 and take their width from
  // state_.LineWidth, so an outlineWidth of 2 gives stroke 5, style 8 and a LineWidth of 5.
  const int32_t style = stroke <= 4 ? stroke - 1 : 8;
  // DrawStyledLine gets no colour argument, so the text colour goes into the draw slot for the
  // duration. Both saved values are put back at the end, so an exit added after this point must
  // restore them as well.
  const uint16_t oldColour = state_.Colours[kSlotDraw];
  const int32_t oldWidth = state_.LineWidth;
  state_.Colours[kSlotDraw] = colour;
  if (stroke > 4) state_.LineWidth = stroke;

  int32_t line = 0;
  // Left edge of a line for the chosen alignment; centring wins over right alignment. With x = 100
  // and a width of 51, centred text starts at 75, and right-aligned text at 50 with its last
  // column on x.
  const auto lineStart = [&](int32_t index) {
    const int32_t w = widths[std::min(index, kMaxLineWidths - 1)];
    if (flags & kTextCentre) return x - w / 2;
    if (flags & kTextRightAlign) return x - w + 1;
    return x;
  };
  int32_t penX = lineStart(0);
  for (int32_t i = 0; i < prepared.Length(); ++i) {
    const int32_t lineTop = top + line * lineAdvance;
    // Later lines lie lower still, so nothing after this can be visible. It leaves by break, not
    // return, so that the saved state is restored.
    if (lineTop > state_.ClipY2) break;
    const uint16_t c = prepared.CodeAt(i);
    // Skipped here as in the measuring loop. The two loops must treat characters alike, or aligned
    // lines would drift from their measured widths.
    if (c == 0) continue;
    if (c == '\n') {
      ++line;
      penX = lineStart(line);
      continue;
    }
    // Spaces and control codes draw nothing but still advance the pen. Without this test control
    // codes would appear as question marks.
    if (c > 32) {
      tStrokePen pen{*this, penX, lineTop + ascent, style, scale};
      pen.Run(GlyphIndexOf(c), 0);
    }
    penX += charWidth(c);
  }
  state_.Colours[kSlotDraw] = oldColour;
  state_.LineWidth = oldWidth;
}
