#pragma once
// What the sonar set-up dialogs share: the dialogs' common helpers under
// the sonar pages' names, and the event generator's installation record.
//
// Thread ownership: the dialogs' own calls on the group manager's task
// under the window lock.

#include <cstdint>

#include "kernel/String.h"
#include "windows/DialogPlacement.h"
#include "windows/Window.h"

class tControl;
struct tSonarInstallationSettings;

inline void PlaceSonarDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height) {
  PlaceDialog(window, x, y, width, height);
}
inline int32_t SonarDialogFont() { return StandardControlFont(); }
inline tString SonarPhrase(int32_t phrase, int32_t language) { return PhraseText(phrase, language); }
// The standard control font and the caption, fitted or not.
inline void SetSonarControlText(tControl& control, const tString& caption, bool fit = true) {
  SetStandardControlText(control, caption, fit);
}
inline void CommitSonarObject(int32_t id, int32_t slot) { CommitStoredObject(id, slot); }
// The event generator's cached installation record, read under its lock.
tSonarInstallationSettings CachedSonarInstallation();
