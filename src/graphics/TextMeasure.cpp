#include "graphics/TextMeasure.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/FontEngine.h"
#include "graphics/GlyphSets.h"
#include "graphics/TextFlags.h"
#include "kernel/String.h"

namespace {

constexpr uint16_t kLineFeed = 0x000A;
constexpr int32_t kLowestFittingFont = 14;

int16_t Saturate16(int32_t v) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The font the measuring works with: the engine's, or while the engine is
// unusable the stroke font that then draws every text. Its engine metrics
// are all zero then, and a layout made from them would cut what is drawn.
struct tMeasuringFont {
  int32_t FontId = 0;
  bool Stroke = false;
  tFontMetricsRecord Metrics;
  int32_t LineStep = 0;  // from one line of a block to the next
};

tMeasuringFont MeasuringFont(int32_t fontId) {
  tMeasuringFont f;
  f.FontId = fontId;
  f.Stroke = !FontsUsable();
  f.Metrics = f.Stroke ? StrokeFontMetrics(fontId) : GetFontMetricsRecord(fontId);
  f.LineStep = !f.Stroke ? f.Metrics.lineHeight : f.Metrics.pixelSize != 0 ? StrokeLineAdvance(f.Metrics) : 0;
  return f;
}

int32_t UnitAdvance(const tMeasuringFont& f, uint16_t code, uint32_t glyphFlags) {
  if (!f.Stroke) return GetGlyphMetrics(f.FontId, code, glyphFlags).Advance;
  return f.Metrics.pixelSize != 0 ? StrokeAdvance(f.Metrics, code, (glyphFlags & kGlyphFixedDigits) != 0) : 0;
}

// The stroke font's block: its widest line and lines times the line step.
void MeasureStrokeText(const tMeasuringFont& f, const tString& text, bool monospace, int32_t& width,
                       int32_t& height) {
  const uint32_t flags = monospace ? kGlyphFixedDigits : 0;
  int32_t widest = 0, line = 0, lines = 1;
  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (c == kLineFeed) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    } else if (c != 0) {
      line += UnitAdvance(f, c, flags);
    }
  }
  width = std::max(widest, line);
  height = lines * f.LineStep;
}

int32_t Advance(int32_t fontId, uint16_t code, uint32_t flags) {
  return GetGlyphMetrics(fontId, code, flags & (kGlyphFixedDigits | kGlyphCondensed)).Advance;
}

// The next lower font id in use, or -1 when none is left above the floor.
// Fonts not in use have no metrics: a text would "fit" them and vanish.
int32_t NextLowerFont(int32_t fontId) {
  for (int32_t id = fontId - 1; id >= kLowestFittingFont; --id)
    if (IsFontIdInUse(id)) return id;
  return -1;
}

}  // namespace

// Every line of a text is one line height below the one before, as the
// glyph drawing places it.
int32_t WrappedLineAdvance(int32_t fontId) { return MeasuringFont(fontId).LineStep; }

void MeasureText(int32_t fontId, const tString& marked, int32_t& width, int32_t& height, bool ink,
                 bool monospace, bool outline) {
  tString storage;
  const tString& text = WithFontSwitchesResolved(marked, storage);
  const tMeasuringFont font = MeasuringFont(fontId);
  if (font.Stroke) {
    MeasureStrokeText(font, text, monospace, width, height);
    return;
  }
  const tFontMetricsRecord m = font.Metrics;
  const tDigitMetrics digits = GetDigitMetrics(fontId);
  const uint32_t flags = monospace ? kGlyphFixedDigits : 0;
  int32_t e = monospace ? digits.LineHeight : ink ? 0 : m.lineHeight;
  const int32_t d = outline ? 2 * m.outlineWidth : 0;
  int32_t widest = 0, line = 0;
  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (c == 0) continue;
    if (c == kLineFeed) {
      e += monospace ? digits.LineHeight + m.descent : m.lineHeight;
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    const tGlyphMetrics g = GetGlyphMetrics(fontId, c, flags);
    line += g.Advance + m.characterSpacing + d;
    if (ink) e = std::max<int32_t>(e, g.Height + std::max(0, m.topOffset - g.Top));
  }
  widest = std::max(widest, line);
  width = std::max(0, widest - m.characterSpacing);
  height = e + d;
}

void MeasureTextWidth(int32_t fontId, const tString& text, tShortPair& size, bool monospace, bool outline) {
  int32_t w = 0, h = 0;
  MeasureText(fontId, text, w, h, false, monospace, outline);
  size = {Saturate16(w), Saturate16(h)};
}

void MeasureTextInk(int32_t fontId, const tString& text, bool outline, tShortPair& size) {
  int32_t w = 0, h = 0;
  MeasureText(fontId, text, w, h, true, false, outline);
  size = {Saturate16(w), Saturate16(h)};
}

bool MeasureTextInkRows(int32_t fontId, const tString& marked, int32_t& top, int32_t& bottom) {
  const tMeasuringFont font = MeasuringFont(fontId);
  if (font.Stroke) return false;
  tString storage;
  const tString& text = WithFontSwitchesResolved(marked, storage);
  int32_t lineTop = 0, inkTop = std::numeric_limits<int32_t>::max(), inkBottom = 0;
  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (c == kLineFeed) {
      lineTop += font.LineStep;
      continue;
    }
    if (c == 0) continue;
    const tGlyphMetrics g = GetGlyphMetrics(fontId, c, 0);
    if (g.Height <= 0) continue;
    inkTop = std::min(inkTop, lineTop + g.Top);
    inkBottom = std::max(inkBottom, lineTop + g.Top + g.Height - 1);
  }
  if (inkTop == std::numeric_limits<int32_t>::max()) return false;
  top = inkTop;
  bottom = inkBottom;
  return true;
}

void MeasureTextRange(int32_t fontId, int32_t first, int32_t last, const tString& marked, tShortPair& size,
                      int16_t& range, int16_t& start) {
  tString storage;
  const tString& text = WithFontSwitchesResolved(marked, storage);
  if (&text != &marked) {
    first = ResolvedUnitIndex(marked, first);
    last = ResolvedUnitIndex(marked, last);
  }
  const tMeasuringFont font = MeasuringFont(fontId);
  const tFontMetricsRecord m = font.Metrics;
  int32_t widest = 0, line = 0, e = font.LineStep;
  int32_t startX = 0, endX = 0;
  bool startSeen = false;
  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (i == first) {
      startX = line;
      startSeen = true;
    }
    if (c == kLineFeed) {
      e += font.LineStep;
      widest = std::max(widest, line);
      line = 0;
    } else if (c != 0) {
      line += UnitAdvance(font, c, 0) + m.characterSpacing;
    }
    if (i == last) endX = line;
  }
  widest = std::max(widest, line);
  if (!startSeen) startX = line;  // first at or past the end: the caret after the text
  if (last < first || last >= text.Length()) endX = startX;
  size = {Saturate16(std::max(0, widest - m.characterSpacing)), Saturate16(e)};
  start = Saturate16(startX);
  range = Saturate16(std::max(0, endX - startX));
}

void WrapTextToWidth(int32_t fontId, tString& text, int32_t width, tShortPair& size) {
  // The wrapped text is the text as drawn: its lines hold no marks.
  if (HasFontSwitch(text)) {
    tString storage;
    text = WithFontSwitchesResolved(text, storage);
  }
  const tMeasuringFont font = MeasuringFont(fontId);
  const tFontMetricsRecord m = font.Metrics;
  std::vector<uint16_t> out;
  std::vector<int32_t> advances;  // per unit of out, for re-measuring a carried word
  out.reserve(static_cast<size_t>(text.Length()) + 16);
  int32_t lineStart = 0;  // index in out of the current line's first unit
  int32_t lineWidth = 0;
  int32_t breakAt = -1;  // index in out of the last space or hyphen on this line
  int32_t widest = 0, lines = 1;

  auto endLineBefore = [&](int32_t index, bool dropUnitAtIndex) {
    // A line break at index: the space there is dropped, else inserted.
    int32_t w = 0;
    for (int32_t i = lineStart; i < index; ++i) w += advances[static_cast<size_t>(i)];
    widest = std::max(widest, w);
    if (dropUnitAtIndex) {
      out[static_cast<size_t>(index)] = kLineFeed;
      advances[static_cast<size_t>(index)] = 0;
    } else {
      out.insert(out.begin() + index, kLineFeed);
      advances.insert(advances.begin() + index, 0);
    }
    lineStart = index + 1;
    lineWidth = 0;
    for (size_t i = static_cast<size_t>(lineStart); i < out.size(); ++i) lineWidth += advances[i];
    breakAt = -1;
    ++lines;
  };

  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (c == kLineFeed) {
      widest = std::max(widest, lineWidth);
      out.push_back(c);
      advances.push_back(0);
      lineStart = static_cast<int32_t>(out.size());
      lineWidth = 0;
      breakAt = -1;
      ++lines;
      continue;
    }
    const int32_t adv = c == 0 ? 0 : UnitAdvance(font, c, 0) + m.characterSpacing;
    while (lineWidth + adv > width && static_cast<int32_t>(out.size()) > lineStart) {
      if (c == ' ') {
        // The space that would pass the width becomes the break itself.
        out.push_back(' ');
        advances.push_back(0);
        endLineBefore(static_cast<int32_t>(out.size()) - 1, true);
        goto nextUnit;
      }
      if (breakAt >= lineStart) {
        if (out[static_cast<size_t>(breakAt)] == ' ')
          endLineBefore(breakAt, true);
        else
          endLineBefore(breakAt + 1, false);  // the hyphen stays at the end of its line
        continue;
      }
      endLineBefore(static_cast<int32_t>(out.size()), false);  // a word wider than the width
    }
    out.push_back(c);
    advances.push_back(adv);
    lineWidth += adv;
    if (c == ' ' || c == '-') breakAt = static_cast<int32_t>(out.size()) - 1;
  nextUnit:;
  }
  widest = std::max(widest, lineWidth);

  tString result;
  result.Reserve(static_cast<int32_t>(out.size()));
  for (uint16_t c : out) result.AppendUnit(MakeUnit(c));
  result.SetShapedFlag(text.GetShapedFlag());
  text = result;
  size = {Saturate16(std::max(0, widest - m.characterSpacing)),
          Saturate16(text.IsEmpty() ? 0 : lines * font.LineStep)};
}

int32_t FitTextToWidth(int32_t fontId, const tString& marked, int32_t width, int32_t height, bool wrap,
                       int32_t& outFontId, tString& outText, tShortPair& size) {
  tString storage;
  const tString& text = WithFontSwitchesResolved(marked, storage);
  int32_t font = fontId;
  MeasureTextWidth(font, text, size, false, false);
  while (size.first > width) {
    const int32_t lower = NextLowerFont(font);
    if (lower < 0) break;
    font = lower;
    MeasureTextWidth(font, text, size, false, false);
  }
  if (size.first <= width || !wrap) {
    outFontId = font;
    outText = text;
    return 0;
  }
  font = fontId;
  tString wrapped(text);
  WrapTextToWidth(font, wrapped, width, size);
  while (size.first > width || size.second > height) {
    const int32_t lower = NextLowerFont(font);
    if (lower < 0) break;
    font = lower;
    wrapped = text;
    WrapTextToWidth(font, wrapped, width, size);
  }
  outFontId = font;
  outText = wrapped;
  return 0;
}

tString ShortenTextToWidth(int32_t fontId, const tString& marked, int32_t width) {
  // Cut the text as it is drawn: a cut inside a font-switch mark would change the glyphs.
  tString storage;
  const tString& text = WithFontSwitchesResolved(marked, storage);
  tShortPair size;
  MeasureTextWidth(fontId, text, size, false, false);
  if (size.first <= width) return text;
  // The stroke font has no ellipsis; three full stops read the same.
  constexpr uint16_t kEllipsis = 0x2026;
  tString ellipsis;
  if (FontHasGlyph(fontId, kEllipsis))
    ellipsis.AppendUnit(MakeUnit(kEllipsis));
  else
    ellipsis = tString("...");
  for (int32_t keep = text.Length() - 1; keep >= 0; --keep) {
    tString shortened = text.SubString(0, keep - 1);
    shortened.TrimRight();
    shortened.Append(ellipsis);
    MeasureTextWidth(fontId, shortened, size, false, false);
    if (size.first <= width) return shortened;
  }
  return tString();
}

int32_t tCanvas::MeasureTextInFont(const tString& marked, int32_t spare, uint32_t flags) {
  tString storage;
  const tString& text = WithFontSwitchesResolved(marked, storage);
  int32_t sum = 0;
  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (c == 0 || c == kLineFeed || !FontHasGlyph(fontId_, c)) continue;
    sum += Advance(fontId_, c, flags);
  }
  return sum;
}

int32_t tCanvas::WrapTextInCanvasFont(tString& text, int32_t width, uint32_t flags) {
  if (HasFontSwitch(text)) {
    tString storage;
    text = WithFontSwitchesResolved(text, storage);
  }
  const tFontMetricsRecord& m = state_.FontMetrics;
  const int32_t lineHeight = (flags & kTextMonospace) ? m.pixelSize : m.lineHeight;
  const int32_t n = text.Length();
  if (n == 0) return 0;
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(n) + 16);
  int32_t height = lineHeight, line = 0;
  auto unitWidth = [&](uint16_t c) { return Advance(fontId_, c, flags) + m.characterSpacing; };
  auto newLine = [&] {
    out.push_back(kLineFeed);
    height += lineHeight;
    line = 0;
  };

  int32_t i = 0;
  while (i < n) {
    const uint16_t c = text.CodeAt(i);
    if (c == kLineFeed) {
      newLine();
      ++i;
      continue;
    }
    if (c == ' ') {
      out.push_back(c);
      line += unitWidth(c);
      ++i;
      continue;
    }
    // A word: up to the next space or line break.
    int32_t end = i, wordWidth = 0;
    while (end < n && text.CodeAt(end) != ' ' && text.CodeAt(end) != kLineFeed)
      wordWidth += unitWidth(text.CodeAt(end++));
    if (line > 0 && line + wordWidth > width && wordWidth <= width) newLine();
    for (int32_t j = i; j < end; ++j) {
      const uint16_t u = text.CodeAt(j);
      const int32_t w = unitWidth(u);
      // A word wider than the width is split at the last unit that fits.
      if (line > 0 && line + w > width && wordWidth > width) newLine();
      out.push_back(u);
      line += w;
    }
    i = end;
  }
  tString result;
  result.Reserve(static_cast<int32_t>(out.size()));
  for (uint16_t c : out) result.AppendUnit(MakeUnit(c));
  result.SetShapedFlag(text.GetShapedFlag());
  text = result;
  return height;
}
