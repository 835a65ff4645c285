#pragma once
// tWndSpecialModes {1, 16}: the last step of the factory sequence. It
// leaves the unit in normal mode (the store erased), demo mode or burn-in
// mode: the choice writes what the mode needs, blinks the display twice and
// shuts the unit down, so the next start runs in that mode. EXIT or PAGES
// leaves without a change and the sequence starts again.
//
// Thread ownership: runs on the group manager's task under the window lock.
// A choice does not return to normal work: the process ends after it.

#include <cstdint>

#include "diagnostics/FactoryStepWindow.h"

inline constexpr tInt32Pair kSpecialModesId{1, 16};

enum eSpecialMode : int32_t {
  kModeNormal = 0,
  kModeDemo = 1,
  kModeBurnIn = 2,
};

class tWndSpecialModes : public tFactoryStepWindow {
public:
  static constexpr int32_t kButtons = 3;

  explicit tWndSpecialModes(tWndTestPage& page);
  ~tWndSpecialModes() override;

  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void OnOptionsChanged() override { RequestRedraw(); }
  void OnControlSelected(int32_t index) override { ChooseMode(index); }
  void CreateControls() override;
  void OnOpen() override;

  // Writes what the mode needs and shuts the unit down; another value does
  // nothing.
  static void ChooseMode(int32_t mode);

private:
  tRef<tControl> controls_[kButtons];
  int16_t navigation_[kButtons][4] = {};
};

void RegisterSpecialModesStep();
