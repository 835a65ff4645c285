/*
 * Fills a window from a static table, then sets start values on what the table made and adds a
 * dial the table cannot make. CreateControls hands the window its control and navigation arrays
 * first, because the table call works through them; the later casts rely on each control landing
 * in the slot its row names. The dial goes into the last slot by hand, and focus is set at the
 * end.
 */
#pragma once
// A settings dialog built from a template table, for the entry controls'
// screenshot: a depth edit, a gain slider, a spinner and a mode switch box,
// with a dial placed beside them by hand (tables create no dials).

#include <utility>

#include "graphics/PackageGraphics.h"
#include "windows/ControlTemplates.h"
#include "windows/Dial.h"
#include "windows/MaskEdit.h"
#include "windows/Slider.h"
#include "windows/SwitchBox.h"
#include "windows/Window.h"

class tTemplateEntryDialog : public tWindow {
public:
  explicit tTemplateEntryDialog(const tWindowCreationRecord& record) : tWindow(record) { Focusable = 1; }

  void CreateControls() override {
    static const char* const kTitle[] = {"Sonar settings"};
    static const char* const kDepth[] = {"Depth offset"};
    static const char* const kGain[] = {"Gain"};
    static const char* const kSpin[] = {"Range"};
    static const char* const kMode[] = {"Mode"};
    // Each row's second number is its slot, and the next four are neighbour slots, with -1 for
    // none. Slots 1 to 4 form a chain: slot 2 names 1 and 3. Adding a row means changing kCount,
    // these links and the slot numbers used below.
    static const tControlTemplate kTable[kCount] = {
        {kTemplateWindowTitle, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, kTitle, nullptr},
        {kControlNumberEdit, 1, -1, 2, -1, -1, 0, 15, 50, 10, 40, 260, 30, kDepth, nullptr},
        {kControlSlider, 2, 1, 3, -1, -1, 0, 15, 0, 10, 85, 260, 28, kGain, nullptr},
        {kControlSpinner, 3, 2, 4, -1, -1, 1, 15, 50, 10, 130, 260, 40, kSpin, nullptr},
        {kControlSwitchBox, 4, 3, -1, -1, -1, 1, 15, 0, 10, 185, 260, 30, kMode, nullptr},
        {kControlDial, 5, -1, -1, -1, -1, 0, 0, 0, 290, 40, 160, 160, nullptr, nullptr},
    };
    Controls = controls_;
    ControlCount = kCount;
    Navigation = table_;
    CreateControlsFromTable(kTable);
    // The casts are unchecked, so each index must match the control kind in its table row.
    static_cast<tNumberEdit&>(*controls_[1]).SetValue(0);
    auto& gain = static_cast<tSlider&>(*controls_[2]);
    gain.SetRange(0, 100);
    gain.SetValue(60);
    static_cast<tSpinner&>(*controls_[3]).Edit->SetValue(12);
    auto& mode = static_cast<tSwitchBox&>(*controls_[4]);
    for (const char* text : {"Automatic", "Manual", "Fish ID"}) mode.AddItem(tString(text), true);
    tRef<tDial> dial = tRef<tDial>::New(PackPoint(160, 160), Graphics);
    // Positions here are on the screen, so the window's own corner is added: with X at 150 the
    // dial starts at 440.
    dial->MoveHorizontally(int16_t(X + 290));
    dial->MoveVertically(int16_t(Y + 40));
    dial->SetFont(4);
    tDialInfo info;
    info.AngleStart = 225;
    info.AngleEnd = 135;
    info.Maximum = 100;
    info.MinorStep = 5;
    info.MajorStep = 20;
    info.ShowBezel = 1;
    info.UnitsText = tString("%");
    info.TextPlacement = 1;
    info.ThresholdShown[3] = 1;
    info.ThresholdMinimum[3] = 80;
    info.ThresholdMaximum[3] = 100;
    dial->Configure(info);
    dial->SetValue(60, 0);
    controls_[5] = tRef<tControl>(dial);
    Focus = 1;
  }

  static constexpr int32_t kCount = 6;
  // The window works through these two arrays rather than copies of its own, so they are members
  // and not locals of CreateControls.
  tRef<tControl> controls_[kCount];
  int16_t table_[kCount][4] = {};
};
