#pragma once
// What the dialogs of the settings and sonar pages share: their own place on
// the screen, the standard control font, their phrase texts and the commit of
// the object they edit.
//
// Thread ownership: called by the dialogs on the group manager's task under
// the window lock.

#include <cstdint>

#include "kernel/String.h"

class tControl;
class tWindow;

// Puts a dialog built by the factory at its own rectangle (the factory
// hands every overlay the whole screen).
void PlaceDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height);
// The standard control font (font id 7 with the framework's metrics).
int32_t StandardControlFont();
tString PhraseText(int32_t phrase, int32_t language);
// Gives the control the standard control font and the caption, fitted to
// its width or not.
void SetStandardControlText(tControl& control, const tString& caption, bool fit = true);
// The share (percent) of the control's width that its caption column needs
// to show the caption whole, as measured when the caption was set: at least
// percent, and at most kMostCaptionPercent so that the value keeps room.
inline constexpr int32_t kMostCaptionPercent = 60;
int32_t CaptionPercentToFit(const tControl& control, int32_t percent);
// Commits one slot of a stored object.
void CommitStoredObject(int32_t id, int32_t slot);
