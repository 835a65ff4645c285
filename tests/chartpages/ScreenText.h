#pragma once
// Texts found on the running emulator's screen (tEmulatorSession::Screen)
// as the unit's own fonts draw them: a screenshot test waits for the text
// of the window it needs ("HARBOUR" in the cursor box, a menu line) rather
// than for a time, which a loaded machine outruns. The test points the font
// engine at the demo fonts first (fonttest::UseDemoFonts).

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/Layout.h"
#include "kernel/String.h"
#include "support/ScreenSearch.h"

namespace screentext {

// A text's ink as the font engine draws it, row by row: 1 where a glyph
// covers the pixel (nearly) whole, 0 where it (nearly) misses it, and 2 for
// the edge pixels between, which the screen's colours may split either way.
struct tTextInk {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> On;
};

inline tTextInk InkOfText(int32_t font, const std::string& text) {
  tTestCanvas canvas(600, 60);
  canvas->SelectFont(font);
  canvas->SetColour(1, 0x7FFF);
  canvas->DrawTextEx(2, 2, 0, 0, tString(text.c_str()), false);
  int32_t x1 = INT_MAX, y1 = INT_MAX, x2 = -1, y2 = -1;
  for (int32_t y = 0; y < canvas.Height(); ++y)
    for (int32_t x = 0; x < canvas.Width(); ++x)
      if (canvas.At(x, y) != 0) {
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
      }
  tTextInk ink;
  if (x2 < 0) return ink;
  ink.Width = x2 - x1 + 1;
  ink.Height = y2 - y1 + 1;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      const int32_t cover = (canvas.At(x, y) >> 10) & 31;
      ink.On.push_back(cover >= 22 ? 1 : cover <= 6 ? 0 : 2);
    }
  return ink;
}

// Whether the screen shows the text somewhere in the rectangle x1..x2 - 1,
// y1..y2 - 1 (the whole screen unless given), light on dark or dark on
// light: at some place its pixels split by brightness as the ink does, but
// for a few.
inline bool ScreenShows(const std::vector<uint8_t>& screen, const tTextInk& ink, int32_t x1 = 0,
                        int32_t y1 = 0, int32_t x2 = tEmulatorSession::kWidth,
                        int32_t y2 = tEmulatorSession::kHeight) {
  if (screen.size() != size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3) return false;
  return ScreenShowsInk(screen.data(), tEmulatorSession::kWidth, tEmulatorSession::kHeight, ink.On.data(),
                        ink.Width, ink.Height, x1, y1, x2, y2);
}

// The fonts of the unit's windows: their titles, menu lines and message
// boxes, and rows of lists and controls.
inline int32_t TitleFont() {
  int32_t font = 0;
  GetStandardFont(4, font);
  return font;
}
inline constexpr int32_t kMenuFont = 7, kRowFont = 15;

// Grabs until the screen shows the text or ms pass; the last grab.
inline std::vector<uint8_t> ScreenWithText(tEmulatorSession& emulator, const tTextInk& ink,
                                           uint32_t ms = tEmulatorSession::kAnswerDeadlineMs,
                                           tCallSite where = tCallSite::Current()) {
  return emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return ScreenShows(s, ink); }, ms, where);
}

// Grabs until the screen no longer shows the text or ms pass; the last grab.
inline std::vector<uint8_t> ScreenWithoutText(tEmulatorSession& emulator, const tTextInk& ink,
                                              uint32_t ms = tEmulatorSession::kAnswerDeadlineMs,
                                              tCallSite where = tCallSite::Current()) {
  return emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return !s.empty() && !ScreenShows(s, ink); }, ms, where);
}

}  // namespace screentext
