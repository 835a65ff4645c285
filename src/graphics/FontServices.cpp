/*
 * Checks font ids and passes text requests on to the measuring, wrapping and fitting functions,
 * turning a bad id into an error code with cleared outputs. GetFontMetrics chooses between the
 * engine's record and the stroke font's. The services keep no state of their own; WrapTextLines
 * and FitText leave the font id unchecked here.
 */
#include "graphics/FontServices.h"

#include "graphics/FontEngine.h"
#include "graphics/FontTable.h"
#include "graphics/TextMeasure.h"
#include "kernel/String.h"

namespace {

constexpr int32_t kBadFontId = 1;
constexpr int32_t kFirstUnfittedFont = 22;

// Checks the range only: an id whose row is not in use, such as 0, passes.
bool IsValidFontId(int32_t fontId) { return fontId >= 0 && fontId < kFontIdCount; }

}  // namespace

int32_t GetFontMetrics(int32_t fontId, int16_t& lineHeight, int16_t& topOffset, int16_t& pixelSize,
                       int16_t& outlineWidth) {
  // Cleared before the check, so that a bad id leaves zeros and not the caller's old values.
  lineHeight = topOffset = pixelSize = outlineWidth = 0;
  if (!IsValidFontId(fontId)) return kBadFontId;
  // Without a usable font engine every text is drawn in the stroke font: a
  // layout made from the engine's zero metrics (a list's rows) would stack
  // its lines over one another.
  const tFontMetricsRecord m = FontsUsable() ? GetFontMetricsRecord(fontId) : StrokeFontMetrics(fontId);
  lineHeight = m.lineHeight;
  topOffset = m.topOffset;
  pixelSize = m.pixelSize;
  outlineWidth = m.outlineWidth;
  return 0;
}

int32_t GetTextWidth(int32_t fontId, const tString& text, bool outline, tShortPair& size) {
  size = {};
  if (!IsValidFontId(fontId)) return kBadFontId;
  MeasureTextWidth(fontId, text, size, false, outline);
  return 0;
}

int32_t GetTextWidthFixedDigits(int32_t fontId, const tString& text, bool outline, tShortPair& size) {
  size = {};
  if (!IsValidFontId(fontId)) return kBadFontId;
  // Differs from GetTextWidth only in the first switch, which asks for fixed-pitch digits.
  MeasureTextWidth(fontId, text, size, true, outline);
  return 0;
}

int32_t GetTextRangeExtent(int32_t fontId, const tString& text, int32_t first, int32_t last, tShortPair& size,
                           int16_t& startX, int16_t& rangeWidth) {
  size = {};
  startX = rangeWidth = 0;
  if (!IsValidFontId(fontId)) return kBadFontId;
  // MeasureTextRange takes the range width before the start, the reverse of this function's own
  // parameters. Both are int16_t references, so the compiler would not notice a swap.
  MeasureTextRange(fontId, first, last, text, size, rangeWidth, startX);
  return 0;
}

int32_t WrapText(int32_t fontId, const tString& text, int16_t width, tString& outText, tShortPair& size) {
  size = {};
  if (!IsValidFontId(fontId)) {
    outText.Clear();
    return kBadFontId;
  }
  // Wrapping works on this copy, which then becomes the result.
  outText = text;
  WrapTextToWidth(fontId, outText, width, size);
  return 0;
}

int32_t WrapTextLines(int32_t fontId, const tString& text, int16_t width, int32_t spare, int32_t& outFontId,
                      tString& outText, tShortPair& size) {
  // The font is never changed here, so the caller gets its own id back; spare is not read and the
  // result is always 0.
  outFontId = fontId;
  size = {};
  outText = text;
  WrapTextToWidth(fontId, outText, width, size);
  return 0;
}

int32_t FitText(int32_t fontId, const tString& text, int16_t width, int16_t height, bool wrap,
                int32_t& outFontId, tString& outText, tShortPair& size) {
  // Below the limit the result code is that of FitTextToWidth. From 22 on, width, height and wrap
  // are ignored, so the size returned may exceed the space given.
  if (fontId < kFirstUnfittedFont)
    return FitTextToWidth(fontId, text, width, height, wrap, outFontId, outText, size);
  outFontId = fontId;
  outText = text;
  MeasureTextWidth(fontId, text, size, false, false);
  return 0;
}

int32_t FitTitleFont(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t ShortenText(int32_t fontId, const tString& text, int16_t width, tString& outText) {
  if (!IsValidFontId(fontId)) {
    outText.Clear();
    return kBadFontId;
  }
  // Goes through the function's return value, unlike the wrapping services, which edit the out
  // text in place.
  outText = ShortenTextToWidth(fontId, text, width);
  return 0;
}
