#pragma once
// tWndMagVarInput {1, 2061}: the manual magnetic variation, up to 99.9
// degrees with an east or west letter, kept in the unit options (east
// positive) and committed to the store as soon as it is accepted.
//
// Built by the variation line of the navigation menu when it switches to
// manual, as the line's child, on the group manager's task; runs under the
// window lock.

#include <cstdint>

#include "settings/EntryDialogs.h"

class tNumberEdit;

inline constexpr tInt32Pair kMagVarInput{kGroupDialogs, 2061};

class tWndMagVarInput : public tEntryDialog {
public:
  enum eControl : int16_t { kHelp = 0, kVariationEdit = 1, kControlCount = 2 };
  // The cursor position of the east/west letter.
  static constexpr int16_t kLetterPosition = 5;

  explicit tWndMagVarInput(tWindow* parent);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void CreateControls() override { UpdateHelpText(); }
  void Draw() override;
  void Accept() override;
  int32_t MenuContext() const override { return 8; }

  tNumberEdit* VariationEdit() const;
  // The edit's text for a stored variation; one the mask cannot hold (not
  // finite, or beyond 99.9 degrees) shows clamped.
  static tString VariationText(float degrees, int32_t language);
  void UpdateHelpText();
};
