#pragma once
// What the entry dialogs share: a small centred child window with a phrase
// title, a help text above one row of edits, a two-line context menu
// (leave without storing, accept), ENTER accepting on its release and the
// "value out of range" box.
//
// Thread ownership: built by the opening menu line or field on the group
// manager's task; runs under the window lock like every window.

#include <cstdint>

#include "settings/SettingsDialogs.h"

class tHelpText;
class tMaskEditControl;

class tEntryDialog : public tSettingsDialog {
public:
  // The place every entry dialog but the position dialog takes: centred on
  // the 800 x 480 screen.
  static constexpr int16_t kX = 270, kY = 105, kWidth = 260, kHeight = 270;
  // The context menu's leave and accept lines.
  static constexpr int32_t kLeaveItem = 0;

  tEntryDialog(tWindow* parent, const tInt32Pair& id, int16_t x, int16_t y, int16_t width, int16_t height);

  int32_t HandleCommand(int32_t command, int32_t a, int32_t b) override;
  void OnMenuCommand(int32_t item, int32_t action) override;
  bool OnEnterKey(bool pressed) override;
  void ShowContextMenu() override;
  // The edits' cursor follows the blink phase (event 1).
  void OnEvent(int32_t) override {
    InvalidateEdits();
    Redraw();
  }
  void OnOpen() override {}

  // Stores what the dialog shows and closes it, or shows why it cannot.
  virtual void Accept() = 0;
  // Closes without storing.
  virtual void Leave() { Close(); }
  virtual int32_t MenuContext() const = 0;

  tHelpText* Help() const;
  // The message of the box the last refused Accept opened (empty when none
  // was). Only the text is kept: the box holds this dialog as its parent.
  tString LastMessage;

protected:
  tString Phrase(int32_t id) const { return SettingsPhrase(id, Language); }
  // The help text over the edit row: the window's width less the margins,
  // from below the title bar to the edit row.
  void CreateHelpText(int16_t x, int16_t y, int16_t width, int16_t height);
  // The help text's caption: the first line, then how to confirm and how to
  // change the value.
  void SetHelpLine(int32_t firstPhrase);
  // The standard frame of an entry dialog (fill colour 6).
  void DrawEntryFrame();
  // Every control but the help text: a key may rewrite any of them (the
  // other unit follows the one typed in).
  void InvalidateEdits();
  // Draws one control of the list, clipped to it.
  void DrawControl(int16_t index, bool focused);
  void ShowMessage(const tString& message, int32_t icon, int16_t defaultButton, const tString& firstButton);

  static constexpr int16_t kHelpControl = 0;
  static constexpr int16_t kMaxControls = 4;
  tRef<tControl> controls_[kMaxControls];
};

// The text of an edit as the user reads it, with a blank and the unit name
// after the value (prepared for display).
tString WithUnitName(const tString& value, const tString& unitName);
