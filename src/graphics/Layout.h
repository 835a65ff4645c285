#pragma once
// Fixed layout numbers shared by pages and dialogs: standard fonts, control
// and window sizes, margins, and the row of buttons along a window's bottom.
// Numbers past a table leave the caller's outputs unchanged.

#include <cstdint>

#include "kernel/Rect.h"

class tSerialize;

struct tStandardSize {
  int16_t width;   // 0: the table gives no width
  int16_t height;  // 0: the table gives no height
};

struct tStandardMargin {
  int16_t x;
  int16_t y;
};

// Number -> font id; number 3 is the default control font.
inline constexpr int32_t kStandardFonts[] = {7, 7, 5, 7, 15, 5};

inline constexpr tStandardSize kStandardSizes[] = {
    {40, 40}, {40, 40}, {100, 32}, {0, 25}, {250, 40}, {150, 40}, {75, 0},  {125, 0}, {150, 0},
    {175, 0}, {250, 0}, {100, 44}, {0, 24}, {75, 0},   {175, 0},  {300, 0}, {4, 0},
};

inline constexpr tStandardMargin kStandardMargins[] = {{5, 5}, {5, 5}, {30, 30}, {30, 30}, {5, 5}};

void GetStandardFont(uint32_t number, int32_t& fontId);
void GetStandardSize(uint32_t number, int16_t& width, int16_t& height);
void GetStandardMargins(int32_t number, int16_t& x, int16_t& y);
// Button i of a bottom row in a window of w x h: 0 and 1 share a row of two,
// 2 to 4 a row of three; 44 pixels high, 5-pixel margins, 4-pixel gaps.
void GetBottomButtonRect(uint32_t button, tRect& rect, uint16_t width, uint16_t height);

// The pair of int16 values in a stream, first then second, each two bytes
// low byte first. A short read leaves the missing values unchanged.
void WriteShortPair(tSerialize& stream, const tShortPair& pair);
void ReadShortPair(tSerialize& stream, tShortPair& pair);
