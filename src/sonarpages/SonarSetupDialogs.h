#pragma once
// What the sonar set-up dialogs share: their place on the screen, the
// standard control font, phrases and the event generator's installation
// record. Kept apart from the settings pages' helpers, which sit on a
// neighbouring floor.
//
// Thread ownership: the dialogs' own calls on the group manager's task
// under the window lock.

#include <cstdint>

#include "kernel/String.h"
#include "windows/Window.h"

class tControl;
struct tSonarInstallationSettings;

void PlaceSonarDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height);
int32_t SonarDialogFont();
tString SonarPhrase(int32_t phrase, int32_t language);
// The standard control font and the caption, fitted or not.
void SetSonarControlText(tControl& control, const tString& caption, bool fit = true);
void CommitSonarObject(int32_t id, int32_t slot);
// The event generator's cached installation record, read under its lock.
tSonarInstallationSettings CachedSonarInstallation();
