/*
 * Looks up standard fonts, sizes and margins by number, leaving the outputs untouched for a number
 * outside the table, and also computes bottom-row button rectangles and streams pairs of shorts.
 */
#include "graphics/Layout.h"

#include <iterator>

#include "kernel/Serialize.h"

void GetStandardFont(uint32_t number, int32_t& fontId) {
  if (number < std::size(kStandardFonts)) fontId = kStandardFonts[number];
}

void GetStandardSize(uint32_t number, int16_t& width, int16_t& height) {
  if (number >= std::size(kStandardSizes)) return;
  width = kStandardSizes[number].width;
  height = kStandardSizes[number].height;
}

void GetStandardMargins(int32_t number, int16_t& x, int16_t& y) {
  // Only 0..4 are ever asked for; a negative number is ignored like a large one.
  if (number < 0 || number >= int32_t(std::size(kStandardMargins))) return;
  x = kStandardMargins[number].x;
  y = kStandardMargins[number].y;
}

void GetBottomButtonRect(uint32_t button, tRect& rect, uint16_t width, uint16_t height) {
  if (button > 4) return;
  int16_t column;
  int32_t k;
  // Buttons 0 and 1 split the width in two, 2 to 4 in three, with 4 pixels between them and 5 at
  // the left. At width 800, button 1 spans 402..794 and button 4 spans 533..792.
  if (button < 2) {
    column = static_cast<int16_t>((int32_t(width) - 14) / 2);
    k = int32_t(button);
  } else {
    column = static_cast<int16_t>((int32_t(width) - 18) / 3);
    k = int32_t(button) - 2;
  }
  const int32_t x1 = k * (column + 4) + 5;
  rect.x1 = static_cast<int16_t>(x1);
  rect.x2 = static_cast<int16_t>(x1 + column - 1);
  rect.y1 = static_cast<int16_t>(int32_t(height) - 48);
  rect.y2 = static_cast<int16_t>(int32_t(height) - 5);
}

void WriteShortPair(tSerialize& stream, const tShortPair& pair) {
  stream.WriteInt16(pair.first);
  stream.WriteInt16(pair.second);
}

// Must read in the order WriteShortPair writes.
void ReadShortPair(tSerialize& stream, tShortPair& pair) {
  stream.ReadInt16(pair.first);
  stream.ReadInt16(pair.second);
}
