#pragma once
// The text flags: one 32-bit word read by every text routine.

#include <cstdint>

inline constexpr uint32_t kTextCentre = 0x1;            // centre each line on x
inline constexpr uint32_t kTextCentreVertically = 0x2;  // centre the block on y
inline constexpr uint32_t kTextSelectionColour = 0x4;   // colour slot from 0x10/0x20 below
inline constexpr uint32_t kTextSelection10 = 0x10;      // with 0x4: slot 12 (15 with 0x20)
inline constexpr uint32_t kTextShadow = 0x20;           // without 0x4: shadow; with it: slot 14
inline constexpr uint32_t kTextRightAlign = 0x40;       // x is the right edge
inline constexpr uint32_t kTextBottomAlign = 0x80;      // y is the bottom row
inline constexpr uint32_t kTextBaselineBottom = 0x100;  // y is the baseline of the last line
inline constexpr uint32_t kTextBaselineMiddle = 0x200;  // y is the middle of the ink
inline constexpr uint32_t kTextOutline = 0x400;         // outline in colour slot 2
inline constexpr uint32_t kTextBaselineTop = 0x800;     // y is the top of the capitals
inline constexpr uint32_t kTextBox = 0x1000;            // background box
inline constexpr uint32_t kTextBoxWithGap = 0x2000;     // background box with a frame gap
inline constexpr uint32_t kTextWrap = 0x4000;           // word-wrap to the clip width first
inline constexpr uint32_t kTextMonospace = 0x8000;      // digit cells of the alternate metrics
inline constexpr uint32_t kTextCondensed = 0x10000;     // large left bearings halved

inline constexpr int32_t kMaxLineWidths = 99;
