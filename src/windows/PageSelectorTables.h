#pragma once
// The page carousel's constant tables: which image each position shows
// while another position is selected (three tables, by what the unit has
// fitted), the page kind behind each large image, the icons' horizontal
// offsets and the entries of the carousel's menu.
//
// Constant tables; no state.

#include <cstdint>

#include "windows/Window.h"

inline constexpr int32_t kCarouselPositions = 8;
inline constexpr int32_t kCarouselVariants = 2;
// An empty cell of an icon table.
inline constexpr int32_t kNoCarouselIcon = 20000;
// "No page kind" (also data storage's "no mode").
inline constexpr int32_t kNoPageKind = 1000;

// Image [position][variant][selected position]; the cell where the
// position is the selected one holds the large image.
struct tCarouselIconTable {
  int32_t Image[kCarouselPositions][kCarouselVariants][kCarouselPositions];
};

namespace carousel_tables {
constexpr int32_t X = kNoCarouselIcon;
// A row whose two variants are alike.
struct tRow {
  int32_t Cells[kCarouselPositions];
};
constexpr tCarouselIconTable Build(const tRow (&variant0)[kCarouselPositions],
                                   const tRow (&variant1)[kCarouselPositions]) {
  tCarouselIconTable table{};
  for (int32_t p = 0; p < kCarouselPositions; ++p)
    for (int32_t s = 0; s < kCarouselPositions; ++s) {
      table.Image[p][0][s] = variant0[p].Cells[s];
      table.Image[p][1][s] = variant1[p].Cells[s];
    }
  return table;
}
}  // namespace carousel_tables

// Table B: chart and sonar, a transducer with down-looking and conventional
// channels; positions 0..7.
inline constexpr tCarouselIconTable kCarouselTableB = carousel_tables::Build(
    {
        {{569, 570, 571, 572, 572, 572, 572, 572}},
        {{530, 529, 530, 531, 532, 532, 532, 532}},
        {{586, 585, 584, 585, 586, 587, 587, 587}},
        {{547, 546, 545, 544, 545, 546, 547, 547}},
        {{566, 566, 564, 562, 560, 562, 564, 566}},
        {{541, 541, 541, 539, 537, 535, 537, 539}},
        {{581, 581, 581, 581, 579, 577, 575, 577}},
        {{557, 557, 557, 557, 557, 554, 552, 550}},
    },
    {
        {{569, 570, 571, 572, 572, 572, 572, 572}},
        {{530, 529, 530, 531, 532, 532, 532, 532}},
        {{586, 585, 584, 585, 586, 587, 587, 587}},
        {{547, 546, 545, 544, 545, 546, 547, 547}},
        {{565, 565, 563, 561, 559, 561, 563, 565}},
        {{540, 540, 540, 538, 536, 534, 536, 538}},
        {{580, 580, 580, 580, 578, 576, 574, 576}},
        {{555, 555, 555, 555, 555, 553, 551, 549}},
    });

// Table C: chart and sonar, conventional channels only; positions 2..5.
inline constexpr tCarouselIconTable kCarouselTableC = [] {
  using carousel_tables::X;
  return carousel_tables::Build(
      {
          {{X, X, X, X, X, X, X, X}},
          {{X, X, X, X, X, X, X, X}},
          {{X, X, 569, 570, 571, 572, X, X}},
          {{X, X, 585, 584, 586, 587, X, X}},
          {{X, X, 546, 545, 544, 545, X, X}},
          {{X, X, 566, 564, 562, 560, X, X}},
          {{X, X, X, X, X, X, X, X}},
          {{X, X, X, X, X, X, X, X}},
      },
      {
          {{X, X, X, X, X, X, X, X}},
          {{X, X, X, X, X, X, X, X}},
          {{X, X, 569, 570, 571, 572, X, X}},
          {{X, X, 585, 584, 586, 587, X, X}},
          {{X, X, 546, 545, 544, 545, X, X}},
          {{X, X, 565, 563, 561, 559, X, X}},
          {{X, X, X, X, X, X, X, X}},
          {{X, X, X, X, X, X, X, X}},
      });
}();

// Table N: a unit without chart or without sonar; positions 2..5.
inline constexpr tCarouselIconTable kCarouselTableN = [] {
  using carousel_tables::X;
  constexpr carousel_tables::tRow rows[kCarouselPositions] = {
      {{X, X, X, X, X, X, X, X}},         {{X, X, X, X, X, X, X, X}},
      {{X, X, 529, 530, 531, 532, X, X}}, {{X, X, 585, 584, 585, 586, X, X}},
      {{X, X, 579, 577, 575, 577, X, X}}, {{X, X, 580, 578, 576, 574, X, X}},
      {{X, X, X, X, X, X, X, X}},         {{X, X, X, X, X, X, X, X}},
  };
  return carousel_tables::Build(rows, rows);
}();

// The page kind of a large image; any image not listed has none.
struct tCarouselPageKind {
  int32_t Image;
  int32_t Kind;
};
inline constexpr tCarouselPageKind kCarouselPageKinds[] = {
    {529, 4}, {534, 8}, {535, 7},  {544, 2},  {549, 10}, {550, 9},
    {559, 6}, {560, 5}, {569, 13}, {574, 12}, {575, 11}, {584, 3},
};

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
