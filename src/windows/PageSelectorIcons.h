#pragma once
// The page carousel's icons: which image each position shows while another
// position is selected (three tables, by what the unit has fitted) and the
// page kind each large image opens. The carousel opens pages by them, and
// the image generator draws each icon as the page its series opens, so a
// picture and its page come from these tables alone.
//
// Constant tables; no state. Needs nothing but <cstdint>, since the
// generator includes it too.

#include <cstdint>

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

// The page kind of a large image; kNoPageKind for any other.
constexpr int32_t CarouselPageKindOfImage(int32_t image) {
  for (const tCarouselPageKind& row : kCarouselPageKinds)
    if (row.Image == image) return row.Kind;
  return kNoPageKind;
}
