#pragma once
// The walk of the screenshot tests from the unit's start page to the sonar
// logging page: PAGES, the sonar page left of the chart, its menu's "Sonar
// log..." line. Each step waits for what the screen shows, never for a time:
// the sonar page itself never rests (its picture scrolls, its depth
// changes), so the walk waits for texts and for the logging page's box.

#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/ScreenText.h"

namespace sonarlogwalk {

// The logging page's box over the sonar page, and the row of its buttons
// (the time left above them counts down while a log records).
constexpr int kLogPageX1 = 160, kLogPageY1 = 145, kLogPageX2 = 645, kLogPageY2 = 330;
constexpr int kButtonsY1 = 272;
// The part of the chart page that rests while the vessel does (its depth
// box, top left, changes with every sounding).
constexpr int kChartRestX1 = 200, kChartRestY1 = 160;

// Opens the logging page, the start-up windows closed first, from the chart
// page through PAGES, or from the sonar page shown (onSonarPage); the walk
// is tried again when a window the start brought up late (the time window
// of the first fix) took its keys. Whether the page came up (its Browse
// button shown) and its buttons rest.
inline bool OpenSonarLogPage(tEmulatorSession& emulator, bool onSonarPage = false) {
  using screentext::InkOfText;
  using screentext::ScreenShows;
  using screentext::ScreenWithText;
  constexpr int kW = tEmulatorSession::kWidth, kH = tEmulatorSession::kHeight;
  const screentext::tTextInk menuLine = InkOfText(screentext::kMenuFont, "Sonar log...");
  const screentext::tTextInk browse = InkOfText(screentext::kMenuFont, "Browse");
  for (int attempt = 0; attempt < 3; ++attempt) {
    emulator.Keys({"Escape", "Escape"}, 0);
    if (onSonarPage) {
      emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 0, kH - 40, kW / 2, kH);
    } else {
      const std::vector<uint8_t> chart =
          emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, kChartRestX1, kChartRestY1, kW, kH);
      const std::vector<uint8_t> shown = tEmulatorSession::Region(chart, kChartRestX1, kChartRestY1, kW, kH);
      // PAGES: the carousel over the page, at rest once drawn.
      emulator.Keys({"p"}, 0);
      emulator.ScreenWhen(
          [&](const std::vector<uint8_t>& s) {
            return tEmulatorSession::Region(s, kChartRestX1, kChartRestY1, kW, kH) != shown;
          },
          tEmulatorSession::kAnswerDeadlineMs);
      emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, kChartRestX1, kChartRestY1, kW, kH);
      emulator.Keys({"Left", "Return"}, 0);
    }
    emulator.Keys({"m"}, 0);
    if (!ScreenShows(ScreenWithText(emulator, menuLine), menuLine)) continue;
    emulator.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}, 0);
    if (!ScreenShows(ScreenWithText(emulator, browse), browse)) continue;
    emulator.ScreenAtRest(tEmulatorSession::kRestMs, tEmulatorSession::kAnswerDeadlineMs, kLogPageX1,
                          kButtonsY1, kLogPageX2, kLogPageY2);
    return true;
  }
  return false;
}

}  // namespace sonarlogwalk
