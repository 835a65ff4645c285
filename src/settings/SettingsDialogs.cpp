#include "settings/SettingsDialogs.h"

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
