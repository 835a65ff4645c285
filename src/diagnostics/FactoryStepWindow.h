#pragma once
// The common ground of the factory sequence's step windows: each is a full
// screen child of the test page, leaves with the release of EXIT or PAGES
// (the page then opens the next step) and shares the window framework's
// layout values as they stand once the first window is built.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "windows/Window.h"

class tWndTestPage;

inline constexpr int16_t kStepMargin = 5;
inline constexpr int16_t kStepGap = 5;
inline constexpr int16_t kStepTitleHeight = 25;
inline constexpr int16_t kStepButtonWidth = 100;
inline constexpr int16_t kStepButtonHeight = 32;
// The label of the serial and card tests: 1.5 standard buttons.
inline constexpr int16_t kStepLabelWidth = kStepButtonWidth * 3 / 2;
inline constexpr int16_t kStepLabelHeight = kStepButtonHeight * 3 / 2;
// The centre column of a standard button on the 800-pixel screen.
inline constexpr int16_t kStepCentreX = (799 - 2 * kStepMargin - kStepButtonWidth) / 2;

class tFactoryStepWindow : public tWindow {
public:
  tFactoryStepWindow(tWndTestPage& page, const tInt32Pair& id);

  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override { OnExitKey(pressed); }

protected:
  // Hands over to the next step and closes.
  void Leave();
  tWndTestPage* Page = nullptr;
};
