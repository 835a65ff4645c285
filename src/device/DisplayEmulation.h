#pragma once
// The emulated display controller: contrast and brightness as the unit's
// LCD applies them, the contrast potentiometer of the display tests, and the
// 256-entry LCD colour table.
//
// Thread ownership: the graphics package's threads, the group manager
// (standby dimming), the display test pages and the shell's thread (the
// screen buffer's creation rebuilds the colour table) call these. Contrast,
// brightness and mode are atomic words, read and written without a lock like
// the controller registers they stand for; the colour table and its source
// colours are rebuilt under a lock of their own, innermost of all and never
// held while calling out, so two rebuilds never interleave.

#include <atomic>
#include <cstdint>

inline constexpr int32_t kDefaultLcdContrast = 10;
inline constexpr int16_t kDefaultLcdBrightness = 10;

extern std::atomic<int32_t> LcdContrast;
extern std::atomic<int16_t> LcdBrightness;
extern int16_t ContrastPot;
extern std::atomic<uint8_t> LcdDisplayMode;

void ApplyLcdContrast(uint8_t* component);
void ApplyLcdBrightness(uint8_t* component);
void AdjustRgbForDisplay(uint8_t* red, uint8_t* green, uint8_t* blue);

// A change of contrast or brightness rebuilds the graphics package's
// palettes through this hook, which the graphics package installs.
using tPaletteRebuildHook = void (*)();
void SetPaletteRebuildHook(tPaletteRebuildHook hook);

void SetLcdContrast(int32_t contrast);
void SetLcdBrightness(int16_t brightness);
void SetDisplayMode(uint8_t mode);
void DisplayHook(int32_t value);
void SyncDisplayHook();

int16_t GetContrastPot();
void SetContrastPot(int16_t value);

void RebuildLcdPalette();
void SetPaletteGradient(int16_t first, int16_t last, int32_t fromColour, int32_t toColour);
void GetPaletteEntryRgb(int32_t index, uint8_t* red, uint8_t* green, uint8_t* blue);
// Entry i of the LCD colour table as bytes {blue, green, red, 0}. The table
// stays in place; read it while nothing rebuilds it.
const uint8_t* LcdColourTable();
