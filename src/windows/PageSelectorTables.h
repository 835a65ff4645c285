#pragma once
// The page carousel's constant tables beside its icons
// (windows/PageSelectorIcons.h): the icons' horizontal offsets and the
// entries of the carousel's menu.
//
// Constant tables; no state.

#include <cstdint>

#include "windows/PageSelectorIcons.h"
#include "windows/Window.h"

// Horizontal offsets of the icon at position p while s is selected:
// [s][p] of each table, added to the position's centre.
inline constexpr int16_t kCarouselOffset1[kCarouselPositions][kCarouselPositions] = {
    {0, 18, 8, -6, -6, -5, -5, -4}, {-18, 0, 17, 8, -7, -6, -6, -5}, {-8, -17, 0, 18, 8, -6, -6, -5},
    {5, -8, -18, 0, 17, 8, -7, -6}, {5, 6, -8, -17, 0, 18, 8, -6},   {4, 5, 5, -8, -18, 0, 17, 8},
    {4, 5, 5, 6, -8, -17, 0, 18},   {3, 4, 4, 5, 5, -8, -18, 0},
};
inline constexpr int16_t kCarouselOffset2[kCarouselPositions][kCarouselPositions] = {
    {0, 0, 0, -10, -7, -4, -2, -1}, {0, 0, 0, 0, -10, -7, -4, -2}, {0, 0, 0, 0, 0, -10, -7, -4},
    {10, 0, 0, 0, 0, 0, -10, -7},   {7, 10, 0, 0, 0, 0, 0, -10},   {4, 7, 10, 0, 0, 0, 0, 0},
    {2, 4, 7, 10, 0, 0, 0, 0},      {1, 2, 4, 7, 10, 0, 0, 0},
};

// The commands of the carousel's menu entries.
enum eCarouselCommand : int32_t {
  kCarouselChooseVariant = 0,
  kCarouselMoveDivider = 1,
  kCarouselMoveFirstDivider = 2,
  kCarouselMoveSecondDivider = 3,
  kCarouselLeave = 4,
};
// The menu item kind of a choice among texts.
inline constexpr int16_t kMenuChoiceKind = 5;

// E0..E4: line phrase, help phrase, kind, 0, command.
inline constexpr tPopupMenuItem kCarouselMenuEntries[5] = {
    {1637, 1641, kMenuChoiceKind, 0, kCarouselChooseVariant, 0},
    {1638, 1643, 1, 0, kCarouselMoveDivider, 0},
    {1639, 1644, 1, 0, kCarouselMoveFirstDivider, 0},
    {1640, 1645, 1, 0, kCarouselMoveSecondDivider, 0},
    {550, 1490, 1, 0, kCarouselLeave, 0},
};
// The texts of E0's choice, by variant.
inline constexpr int32_t kCarouselVariantPhrases[kCarouselVariants] = {562, 561};
