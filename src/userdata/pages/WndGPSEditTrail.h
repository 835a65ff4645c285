#pragma once
// The trail editor: a trail's name, colour, whether it is drawn on the
// chart and whether the recorder records into it; for a stored trail also
// a route built from its points. Nothing is written before the save path
// (Close) runs.
//
// Five zoom-in presses switch the GPS simulator on and record this trail:
// a service shortcut that the editor shows nowhere.
//
// Thread ownership: the group manager's task under the window lock.

#include <cstdint>

#include "kernel/Ref.h"
#include "windows/Window.h"

class tTextEdit;
class tDropDownSymbols;
class tCheckBox;

inline constexpr tInt32Pair kEditTrailId{kGroupDialogs, 2012};

class tWndGPSEditTrail : public tWindow {
public:
  enum eControl : int16_t {
    kName = 0,
    kColour,
    kShown,
    kRecording,
    kMakeRoute,
    kSave,
    kLeave,
    kControlCount
  };
  static constexpr int32_t kMaximumNameLength = 16;
  static constexpr int32_t kFirstSwatch = 432;
  static constexpr int32_t kSimulatorPresses = 5;

  // slot -1: a new trail.
  tWndGPSEditTrail(tWindow* parent, int32_t slot);
  ~tWndGPSEditTrail() override;

  void OnControlChanged(int32_t index) override;
  void Close() override;
  bool OnEnterKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  // The colour of a swatch image, 255 for any other image; and back, 20000
  // for a colour without a swatch.
  static uint8_t ColourOfImage(int32_t image);
  static int32_t ImageOfColour(int32_t colour);

  tTextEdit* NameEdit() const;
  tDropDownSymbols* ColourGrid() const;
  tCheckBox* Box(int32_t index) const;
  tControl* ControlAt(int32_t index) const {
    return index >= 0 && index < kControlCount ? controls_[index].Get() : nullptr;
  }

  int16_t Slot = -1;
  bool NewTrail = false;
  bool NameChanged = false, ColourChanged = false, ShownChanged = false, RecordingChanged = false;
  uint8_t Colour = 13;
  int32_t ZoomInPresses = 0;
  tRef<tWindow> LastChild;
  tRef<tWindow> WaitPopup;

private:
  void Notice(int32_t message);
  void BuildRouteFromReply();
  void RefreshCheckHelp();

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
