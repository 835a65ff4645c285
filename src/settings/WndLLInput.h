#pragma once
// tWndLLInput {1, 2115}: the dialog a position pair opens on ENTER, in
// which the latitude and the longitude are edited character by character
// in two position edits side by side. Accepting parses the two texts in the
// current position format: when they parse they go back to the pair,
// otherwise a box says which half is out of range. However the dialog
// closes, the pair's edit ends.
//
// Built by the position pair (through the opener installed at start-up) as
// a child of the pair's window, on that window's task; runs under the
// window lock.

#include <cstdint>

#include "settings/EntryDialogs.h"
#include "windows/LLEdit.h"

inline constexpr tInt32Pair kLLInput{kGroupDialogs, 2115};

class tWndLLInput : public tEntryDialog {
public:
  enum eControl : int16_t { kHelp = 0, kLatitudeEdit = 1, kLongitudeEdit = 2, kControlCount = 3 };

  // The opener a position pair calls (installed with SetLLInputOpener).
  // Without a window to open on, the pair keeps its texts and ends its edit.
  static void Open(tWindow* owner, const tRef<tPackageGraphics>& graphics, const tString& latitude,
                   const tString& longitude, const tRef<tLLEntryLink>& link);

  tWndLLInput(tWindow* parent, const tString& latitude, const tString& longitude,
              const tRef<tLLEntryLink>& link);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void CreateControls() override { UpdateHelpText(); }
  void Draw() override;
  void Close() override;
  void Accept() override;
  int32_t MenuContext() const override { return 9; }

  // True when both texts parse in the current position format; otherwise
  // the box that says why is shown.
  bool Validate();
  // The message of a parse status other than success.
  tString ParseMessage(int32_t status) const;
  void UpdateHelpText();

  tPositionEdit* LatitudeEdit() const;
  tPositionEdit* LongitudeEdit() const;
  tPositionEdit* ActiveEdit() const { return LatitudeActive ? LatitudeEdit() : LongitudeEdit(); }

  tString LatitudeText;
  tString LongitudeText;
  uint8_t LatitudeActive = 1;
  // The opener's edits and control; cleared once the opener's edit ended.
  tRef<tLLEntryLink> Target;

private:
  void EndTargetEdit();
  void SwitchEdit(bool toEnd);
};
