#pragma once
// The burn-in page's screen savers: falling characters (the one the page
// shows) and a title that jumps about over changing colours (selected by
// nothing; only its test draws it). Both take their randomness from the
// shared generator (kernel/Random.h), so a seeded generator draws the same
// frames again.
//
// Thread ownership: drawn on the group manager's task under the window
// lock, which every burn-in page shares; the state is one for all of them.

#include <cstdint>

#include "kernel/Rect.h"

class tPackageGraphics;

class tFallingCharacters {
public:
  static constexpr int32_t kDrops = 40;
  static constexpr int32_t kTrail = 20;
  static constexpr int32_t kPitch = 15;  // pixels between the characters of a drop

  struct tDrop {
    int32_t X = 0, Y = 0, Length = 0;
    char Characters[kTrail] = {};
    int32_t Life = 0, Fall = 0;
  };

  // One frame over area (an 800 x 480 screen at its corner): the area
  // black, each drop's trail, its head; then every drop falls a row or
  // starts again. All drops start on the first frame.
  void DrawFrame(tPackageGraphics& g, const tRect& area);
  void Reset() { started_ = false; }

  tDrop Drops[kDrops];

private:
  void Start(tDrop& drop);
  bool started_ = false;
};

class tJumpingTitle {
public:
  // One frame: every eleventh frame the colour steps and the text moves.
  void DrawFrame(tPackageGraphics& g, const tRect& area);
  void Reset() { *this = tJumpingTitle(); }

  int32_t Frames = 0;
  int32_t Colour = 0;
  int32_t X = 0, Y = 0;
};

// The savers' one state.
tFallingCharacters& FallingCharacters();
tJumpingTitle& JumpingTitle();

// A value 0 .. limit - 1 of the shared generator.
int32_t RandomBelow(int32_t limit);
