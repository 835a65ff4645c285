#pragma once
// What the settings dialogs share beyond the dialogs' common helpers: the
// phrase texts, the fitted captions and the commit of slot 0.
//
// Thread ownership: called by the dialogs on the group manager's task under
// the window lock.

#include <cstdint>

#include "kernel/String.h"
#include "windows/DialogPlacement.h"
#include "windows/KeyPresses.h"
#include "windows/Window.h"

class tControl;

inline tString SettingsPhrase(int32_t phrase, int32_t language) { return PhraseText(phrase, language); }
// Gives the control the standard control font and the caption, fitted to
// its width.
inline void SetControlText(tControl& control, const tString& caption) {
  SetStandardControlText(control, caption);
}
// Commits a settings object's slot 0 to the store.
inline void CommitSettingsObject(int32_t id) { CommitStoredObject(id, 0); }

// The base of the settings dialogs: ENTER and EXIT act on their release
// only when the dialog had the press. An alarm shown with a dialog (the
// fix that offers the time settings raises one) takes the press, and the
// release that falls through must not close the dialog or tick a box; nor
// does the release of the key whose press opened the dialog.
class tSettingsDialog : public tWindow {
public:
  using tWindow::tWindow;
  int32_t HandleCommand(int32_t command, int32_t a, int32_t b) override;

private:
  tKeyPresses presses_;
};
