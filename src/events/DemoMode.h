#pragma once
// Demo mode: the unit as a shop demonstrator. While it is on, the event
// generator tours the pages and chart views every demo step (5 s), shows
// slide images and replays a demo sonar chart; a key press pauses the tour,
// and six quiet steps later demo mode starts again from its defaults and
// shows the slide viewer. The tour table and the hook of the factory reset
// live here; the operations belong to tEventGenerator and tGPSKV.
//
// Constant table and a hook set once at start-up; the demo state itself is
// guarded by the event generator's lock.

#include <cstdint>

#include "kernel/UnitFactors.h"  // kMetresPerStatuteMile: the tour rows' ranges

// One row of the tour: the page the page selector opens, the chart view
// and the slide to show.
struct tDemoTourRow {
  int32_t Page;
  int32_t SubValue;
  int32_t CentreY, CentreX;  // Mercator metres
  double RangeMiles;         // statute miles
  int32_t PlotterOption;     // plotter options 32, third value
  const char* Slide;         // empty for none
  const char* Caption;
  bool NeedsChart;  // the capability bytes the row asks for
  bool NeedsSonar;
};

inline constexpr int32_t kDemoTourRows = 23;
inline constexpr int32_t kDemoMiamiY = 2962982, kDemoMiamiX = -8894661;
inline constexpr int32_t kDemoLakeY = 4344178, kDemoLakeX = -10614701;

// The rows that show the harbour chart. The demonstration's vessel sails the
// demo sonar log's track, which runs at the lake; while these rows show, the
// track is moved to the harbour, so that the vessel is where the chart is.
constexpr bool IsHarbourRow(int32_t centreY, int32_t centreX) {
  return centreY == kDemoMiamiY && centreX == kDemoMiamiX;
}

// Row 2 shares the other three-pane rows' lake position: the position once
// given there lies near the south pole, where no chart or sonar shows.
inline constexpr tDemoTourRow kDemoTour[kDemoTourRows] = {
    {2, 0, kDemoMiamiY, kDemoMiamiX, 3.0, 0, "", "Chart", true, false},
    {2, 0, kDemoMiamiY, kDemoMiamiX, 3.0, 0, "", "Chart", true, false},
    {9, 0, kDemoLakeY, kDemoLakeX, 6.0, 0, "sA.png", "Chart and sonar", true, true},
    {11, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "sB.png", "Sonar", false, true},
    {11, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "sC.png", "Sonar", false, true},
    {11, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "sD.png", "Sonar", false, true},
    {11, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "", "Sonar", false, true},
    {2, 0, kDemoMiamiY, kDemoMiamiX, 3.0, 0, "sE.png", "Chart", true, false},
    {2, 0, kDemoMiamiY, kDemoMiamiX, 3.0, 0, "", "Chart", true, false},
    {9, 0, kDemoLakeY, kDemoLakeX, 3.0, 0, "sF.png", "Chart and sonar", true, true},
    {11, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "sG.png", "Sonar", false, true},
    {2, 0, kDemoMiamiY, kDemoMiamiX, 3.0, 4, "sH.png", "Chart detail", true, false},
    {2, 0, kDemoMiamiY, kDemoMiamiX, 3.0, 4, "", "Chart detail", true, false},
    {7, 0, kDemoLakeY, kDemoLakeX, 3.0, 0, "sI.png", "Chart and down-looking sonar", true, true},
    {9, 0, kDemoLakeY, kDemoLakeX, 3.0, 0, "sJ.png", "Chart and sonar", true, true},
    {9, 0, kDemoLakeY, kDemoLakeX, 3.0, 0, "", "Chart and sonar", true, true},
    {7, 0, kDemoLakeY, kDemoLakeX, 3.0, 0, "sK.png", "Chart and down-looking sonar", true, true},
    {3, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "sL.png", "Sonar", false, true},
    {11, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "", "Sonar", false, true},
    {12, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "", "Sonar", false, true},
    {7, 0, kDemoLakeY, kDemoLakeX, 0.6, 0, "", "Chart and down-looking sonar", true, true},
    {5, 0, kDemoLakeY, kDemoLakeX, 1.5, 0, "", "Chart and sonar", true, true},
    {5, 0, kDemoLakeY, kDemoLakeX, 3.0, 0, "", "Chart and sonar", true, true},
};

// Demo-step timing, in event generator ticks (5 ms).
inline constexpr int32_t kDemoFirstCountdown = 800;
inline constexpr int32_t kDemoStepTicks = 1000;
// Demo steps without a key before demo mode starts again.
inline constexpr int32_t kDemoQuietSteps = 5;
inline constexpr int32_t kBurnInStepTicks = 2000;

// The slide viewer window, which shows the current slide.
inline constexpr int32_t kSlideViewerGroup = 1, kSlideViewerId = 81;

// The factory reset of the whole unit (stored options deleted, menus closed,
// packages reset) lives above the event generator; the program installs it
// at start-up. Without it, entering and leaving demo mode skip that step.
// Demo mode keeps the language: a user who has just chosen one (the first
// start offers the demonstration right after the language list) expects
// the demonstration, and the unit after it, to speak it.
using tFactoryResetHook = void (*)(bool keepLanguage);
void SetFactoryResetHook(tFactoryResetHook hook);
void RunFactoryReset(bool keepLanguage);
