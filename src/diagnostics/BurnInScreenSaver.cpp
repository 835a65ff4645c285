/*
 * Paints each saver's whole frame from state held in one function-local object per saver, so the
 * picture carries on from call to call. The falling characters are drawn where they stand and
 * moved afterwards, while the title chooses its new place before it is drawn. Every random choice
 * goes through RandomBelow, so the number and order of draws decide which picture a seeded
 * generator gives.
 */
#include "diagnostics/BurnInScreenSaver.h"

#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Random.h"
#include "kernel/String.h"

namespace {

// The area a drop starts in, and the screen it falls down.
constexpr int32_t kStartWidth = 785;
constexpr int32_t kStartHeight = 465;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kLives = 30;
constexpr int32_t kFalls = 20;
constexpr int32_t kFirstCharacter = 33;
constexpr int32_t kCharacters = 94;  // 33 .. 126

constexpr int32_t kSaverFont = 15;
constexpr int32_t kBlack = 0;
constexpr int32_t kTrailColour = 2;
constexpr int32_t kHeadColour = 10;

constexpr int32_t kTitleFont = 16;
constexpr int32_t kTitleEvery = 11;
constexpr int32_t kTitleHeight = 440;
constexpr int32_t kThemeColours = 234;
constexpr int32_t kOutlineSlot = 2;
constexpr int32_t kOutlineColour = 9;
constexpr int32_t kTextColour = 7;

char RandomCharacter() { return char(kFirstCharacter + RandomBelow(kCharacters)); }

}  // namespace

// A limit of 0 or less answers 0 without drawing from the generator.
int32_t RandomBelow(int32_t limit) {
  // The generator answers signed values; their bits are taken as unsigned
  // so that every value lands in 0 .. limit - 1.
  return limit > 0 ? int32_t(uint32_t(Random(SharedRandom())) % uint32_t(limit)) : 0;
}

tFallingCharacters& FallingCharacters() {
  static tFallingCharacters saver;
  return saver;
}

tJumpingTitle& JumpingTitle() {
  static tJumpingTitle saver;
  return saver;
}

void tFallingCharacters::Start(tDrop& drop) {
  drop.X = RandomBelow(kStartWidth);
  drop.Y = RandomBelow(kStartHeight);
  drop.Life = RandomBelow(kLives);
  drop.Fall = RandomBelow(kFalls);
  drop.Length = 0;
  for (char& c : drop.Characters) c = RandomCharacter();
}

void tFallingCharacters::DrawFrame(tPackageGraphics& g, const tRect& area) {
  if (!started_) {
    for (tDrop& drop : Drops) Start(drop);
    started_ = true;
  }
  g.SetClipRect(area);
  g.SetColourDirect(kSlotFill, kBlack);
  g.DrawBox(area.x1, area.y1, area.x2, area.y2, 0);
  g.SelectFont(kSaverFont);
  char text[2] = {};
  for (const tDrop& drop : Drops) {
    // A drop that has fallen to Y 465 stays alive, since 465 + 15 is not over 480, but is left out
    // here until it starts again.
    if (drop.X >= kStartWidth || drop.Y >= kStartHeight) continue;
    g.SetColourDirect(kSlotText, kTrailColour);
    for (int32_t i = 0; i < drop.Length && i < kTrail; ++i) {
      text[0] = drop.Characters[i];
      g.DrawText(area.x1 + drop.X, area.y1 + drop.Y - kPitch * i, tString(text), 0, 0);
    }
    g.SetColourDirect(kSlotText, kHeadColour);
    text[0] = RandomCharacter();
    g.DrawText(area.x1 + drop.X, area.y1 + drop.Y, tString(text), 0, 0);
  }
  for (tDrop& drop : Drops) {
    // A Fall of 19 gives 18 rows of falling, so Length stays below kTrail; the drop then stands
    // still until Life runs out. A Life of 0 or 1 lasts a single frame.
    if (--drop.Fall > 0) {
      drop.Y += kPitch;
      ++drop.Length;
    }
    if (drop.Y + kPitch > kScreenHeight || --drop.Life < 1) Start(drop);
  }
}

void tJumpingTitle::DrawFrame(tPackageGraphics& g, const tRect& area) {
  const tString title("Burn-in Mode");
  if (Frames++ % kTitleEvery == 0) {
    ++Colour;
    tShortPair size;
    g.GetTextWidth(kTitleFont, title, true, size);
    // Taking off the measured width keeps the title's end left of column 785; a title wider than
    // that gets X 0.
    X = RandomBelow(kStartWidth - size.first);
    Y = RandomBelow(kTitleHeight);
  }
  g.SetClipRect(area);
  g.SetColour(kSlotFill, Colour % kThemeColours);
  g.DrawBox(area.x1, area.y1, area.x2, area.y2, 0);
  g.SelectFont(kTitleFont);
  g.SetColour(kOutlineSlot, kOutlineColour);
  g.SetColour(kSlotText, kTextColour);
  g.DrawText(area.x1 + X, area.y1 + Y, title, kTextOutline, 0);
}
