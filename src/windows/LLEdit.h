#pragma once
// tLLEdit: a position shown as two position edits (latitude and longitude)
// whose editing is handed to the position entry dialog; the dialog, when
// accepted, sets both edits and ends the edit through the entry link.
//
// Thread ownership: driven by its window's code under the window lock. The
// link is shared with the dialogs it opens; the control clears the link's
// pointer to itself when it goes.

#include <cstdint>

#include "windows/MaskEdit.h"

class tLLEdit;

struct tLLEntryLink {
  tPositionEdit* Latitude = nullptr;
  tPositionEdit* Longitude = nullptr;
  tLLEdit* Control = nullptr;
  tWindow* Owner = nullptr;
  int16_t Value = 0;
};

// The package that owns the position entry dialog installs how it is
// opened; without it ENTER only sets the editing flag.
using tLLInputOpener = void (*)(tWindow* owner, const tRef<tPackageGraphics>& graphics,
                                const tString& latitude, const tString& longitude,
                                const tRef<tLLEntryLink>& link);
void SetLLInputOpener(tLLInputOpener opener);

// What an accepting dialog does: both edits take the texts (first field
// only) and the control still linked ends its edit.
void AcceptLLInput(const tRef<tLLEntryLink>& link, const tString& latitude, const tString& longitude);

class tLLEdit : public tEnterableControl {
public:
  tLLEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, int32_t languageFlag,
          tWindow* owner, const tString& latitude, const tString& longitude, int16_t linkValue, bool stacked);
  ~tLLEdit() override;

  int32_t GetKind() const override { return kControlLLEdit; }
  void Draw(bool focused) override;
  void SetFocus(bool focused) override;
  void BeginEdit(bool start) override;

  void SetLatitudeText(const tString& text) { Latitude->SetText(text, true); }
  void SetLongitudeText(const tString& text) { Longitude->SetText(text, false); }
  tString GetLatitudeText() const { return Latitude->GetText(); }
  tString GetLongitudeText() const { return Longitude->GetText(); }

  tRef<tPositionEdit> Latitude;
  tRef<tPositionEdit> Longitude;
  tWindow* Owner = nullptr;
  tRef<tLLEntryLink> Link;
};
