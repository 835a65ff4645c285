#pragma once
// The graphics package's text services by font id (the drawing interface
// forwards its calls of the same names here). The checking services return
// 1 and zero their outputs for a font id outside 0..56, else 0.

#include <cstdint>

#include "kernel/Rect.h"

class tString;

int32_t GetFontMetrics(int32_t fontId, int16_t& lineHeight, int16_t& topOffset, int16_t& pixelSize,
                       int16_t& outlineWidth);
int32_t GetTextWidth(int32_t fontId, const tString& text, bool outline, tShortPair& size);
// As GetTextWidth with fixed-pitch numerals.
int32_t GetTextWidthFixedDigits(int32_t fontId, const tString& text, bool outline, tShortPair& size);
int32_t GetTextRangeExtent(int32_t fontId, const tString& text, int32_t first, int32_t last, tShortPair& size,
                           int16_t& startX, int16_t& rangeWidth);
// On a bad id the out text is made empty.
int32_t WrapText(int32_t fontId, const tString& text, int16_t width, tString& outText, tShortPair& size);
int32_t WrapTextLines(int32_t fontId, const tString& text, int16_t width, int32_t spare, int32_t& outFontId,
                      tString& outText, tShortPair& size);
// Fonts below 22 are lowered (not below 14) until the text fits, wrapped
// when allowed; fonts from 22 on keep the text and font as they are.
int32_t FitText(int32_t fontId, const tString& text, int16_t width, int16_t height, bool wrap,
                int32_t& outFontId, tString& outText, tShortPair& size);
// The text, or its longest beginning that fits the width followed by an
// ellipsis; on a bad id the out text is made empty.
int32_t ShortenText(int32_t fontId, const tString& text, int16_t width, tString& outText);
// A window title keeps its font: does nothing.
int32_t FitTitleFont(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
