#pragma once
// "UserSettings.txt" of the skin folder: lines "key value" that preset three
// display settings of the graphics package. Lines end at any run of CR and
// LF; a line starting with ";" is a comment.
//
// Thread ownership: called by the skin folder search under SkinImageLock();
// the display settings go through the graphics package's own locking.

#include <cstdint>

inline constexpr int32_t kUserSettingsMaxBytes = 102399;
inline constexpr int32_t kSettingsLineSize = 256;

// Reads and applies the file; false when it could not be opened. An empty
// or oversized file applies nothing.
bool ReadUserSettings(const char* path);
// Applies one line ("ScreenOptions.Brightness 7"); anything else is ignored.
void ApplyUserSetting(const char* line);
// Copies the line at data (up to end) into line (kSettingsLineSize bytes,
// terminated) and steps over the line end; returns the bytes consumed. A
// line too long for the buffer is consumed whole and handed out empty, so a
// cut key or value is never applied.
int32_t ReadSettingsLine(char* line, const char* data, const char* end);
