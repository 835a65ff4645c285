#pragma once
// What the settings dialogs share: their place on the screen, the standard
// control font and the phrase texts.
//
// Thread ownership: called by the dialogs on the group manager's task under
// the window lock.

#include <cstdint>

#include "kernel/String.h"
#include "windows/KeyPresses.h"
#include "windows/Window.h"

class tControl;

// Puts a dialog built by the factory at its own rectangle (the factory
// hands every overlay the whole screen).
void PlaceDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height);
// The standard control font (font id 7 with the framework's metrics).
int32_t StandardControlFont();
tString SettingsPhrase(int32_t phrase, int32_t language);
// Gives the control the standard control font and the caption, fitted to
// its width.
void SetControlText(tControl& control, const tString& caption);
// Commits a settings object's slot 0 to the store.
void CommitSettingsObject(int32_t id);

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
