#pragma once
// Measuring, wrapping and fitting text by font id (no canvas needed). Any
// task may call them; they read the font engine's metrics.

#include <cstdint>

#include "kernel/Rect.h"

class tString;
struct tFontMetricsRecord;

// Width of the widest line and the height of the text. Ink mode starts the
// height at 0 and raises it to the glyphs' ink; monospace puts digits in the
// font's cells; outline adds twice the outline width per glyph and once to
// the height.
void MeasureText(int32_t fontId, const tString& text, int32_t& width, int32_t& height, bool ink,
                 bool monospace, bool outline);
void MeasureTextWidth(int32_t fontId, const tString& text, tShortPair& size, bool monospace, bool outline);
void MeasureTextInk(int32_t fontId, const tString& text, bool outline, tShortPair& size);
// The rows a text's ink covers, counted from the top of its first line as
// the glyph drawing places it: the top row is above 0 (negative) where a
// glyph rises over the font's ascender, as accented capitals of some faces
// do. False (rows untouched) for a text without ink, and while the stroke
// font draws, whose rows the glyph metrics do not give.
bool MeasureTextInkRows(int32_t fontId, const tString& text, int32_t& top, int32_t& bottom);
// The whole size, the x where unit first begins (start) and the width from
// there to the end of unit last (range).
void MeasureTextRange(int32_t fontId, int32_t first, int32_t last, const tString& text, tShortPair& size,
                      int16_t& range, int16_t& start);

// Inserts line breaks so that no line passes the width (spaces and hyphens
// are break opportunities; a word wider than the width is cut). size gets the
// widest line and the block height.
void WrapTextToWidth(int32_t fontId, tString& text, int32_t width, tShortPair& size);

// Lowers the font id (to the next font in use, not below 14) until the text
// fits the width; with the wrap flag wraps it and lowers the font until the
// block fits width and height. Returns 0.
int32_t FitTextToWidth(int32_t fontId, const tString& text, int32_t width, int32_t height, bool wrap,
                       int32_t& outFontId, tString& outText, tShortPair& size);

// The text when it fits the width in the font; else its longest beginning
// that fits with an ellipsis after it (the ellipsis alone, or nothing, when
// not even that fits). For a value in a box of a fixed size, which would
// otherwise be cut off in the middle of a letter.
tString ShortenTextToWidth(int32_t fontId, const tString& text, int32_t width);

// Line advance of a block line in a font: its line height, as drawn.
int32_t WrappedLineAdvance(int32_t fontId);

// The stroke font, which draws text while the font engine is unusable: its
// metrics at a font id's table size (all zero for an id without a size), its
// line advance and a character's advance, as tCanvas::DrawStrokeText places
// them. The measuring above uses them then, so that a layout holds the text
// the fallback draws.
tFontMetricsRecord StrokeFontMetrics(int32_t fontId);
int32_t StrokeLineAdvance(const tFontMetricsRecord& m);
int32_t StrokeAdvance(const tFontMetricsRecord& m, uint16_t code, bool monospace);
