#include "settings/SettingsDialogs.h"

#include "graphics/Layout.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Control.h"
#include "windows/Window.h"

void PlaceDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height) {
  window.X = x;
  window.Y = y;
  window.Width = width;
  window.Height = height;
  window.Right = int16_t(x + width - 1);
  window.Bottom = int16_t(y + height - 1);
  window.UpdateCoversScreen();
}

int32_t StandardControlFont() {
  int32_t font = 0;
  GetStandardFont(3, font);
  return font;
}

tString SettingsPhrase(int32_t phrase, int32_t language) { return tString(GetPhrase(phrase, language)); }

void SetControlText(tControl& control, const tString& caption) {
  control.SetFont(StandardControlFont());
  control.SetCaption(caption, true);
}

void CommitSettingsObject(int32_t id) {
  int32_t object = id;
  tInterfaceDataStorage().CommitObject(object, 0);
}

// The keys as they come from the group manager: a window's own calls of
// its key operations (the focus reaching a slider starts its edit through
// OnEnterKey) are not keys.
int32_t tSettingsDialog::HandleCommand(int32_t command, int32_t a, int32_t b) {
  const tKeyPresses::eKey key = command == kCommandEnterPress || command == kCommandEnterPress + 1
                                    ? tKeyPresses::kEnter
                                    : tKeyPresses::kExit;
  if (command == kCommandEnterPress || command == kCommandExitPress) presses_.Pressed(key);
  if ((command == kCommandEnterPress + 1 || command == kCommandExitPress + 1) && !presses_.Released(key))
    return 0;
  return tWindow::HandleCommand(command, a, b);
}
