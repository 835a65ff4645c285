#include "device/DisplayEmulation.h"

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>

#include "kernel/UpwardHooks.h"

std::atomic<int32_t> LcdContrast{kDefaultLcdContrast};
std::atomic<int16_t> LcdBrightness{kDefaultLcdBrightness};
int16_t ContrastPot = 0;
std::atomic<uint8_t> LcdDisplayMode{0};

namespace {
std::atomic<tPaletteRebuildHook> PaletteRebuildHook{nullptr};
const tUpwardHook PaletteRebuildHookEntry("SetPaletteRebuildHook",
                                          [] { return PaletteRebuildHook.load() != nullptr; });

void RebuildPalettes() {
  if (tPaletteRebuildHook hook = PaletteRebuildHook.load()) hook();
}
}  // namespace

void SetPaletteRebuildHook(tPaletteRebuildHook hook) { PaletteRebuildHook.store(hook); }

namespace {

// The shell's thread rebuilds the table when it creates the screen buffer
// while the graphics package's threads may rebuild it for a mode change.
std::mutex LcdTableLock;
// 0x00RRGGBB source colours of the LCD colour table (LcdTableLock).
int32_t LcdSourcePalette[256] = {};
// Kept in storage of its own, so a rebuild never overwrites screen pixels
// (LcdTableLock).
uint8_t LcdColours[256][4] = {};

uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Rounds half away from zero, as the firmware's float rounding does.
int32_t RoundFloat(float v) { return static_cast<int32_t>(v < 0 ? v - 0.5f : v + 0.5f); }

}  // namespace

namespace {

void ApplyContrast(int32_t contrast, uint8_t* component) {
  int32_t v = *component;
  if (v < 16 || v > 240) return;
  *component = Clamp((contrast + 10) * (v - 128) / 20 + 128);
}

void ApplyBrightness(int32_t brightness, uint8_t* component) {
  *component = Clamp(*component + (brightness * 128) / 10 - 128);
}

}  // namespace

void ApplyLcdContrast(uint8_t* component) { ApplyContrast(LcdContrast, component); }

void ApplyLcdBrightness(uint8_t* component) { ApplyBrightness(LcdBrightness, component); }

void AdjustRgbForDisplay(uint8_t* red, uint8_t* green, uint8_t* blue) {
  ApplyLcdContrast(red);
  ApplyLcdContrast(green);
  ApplyLcdContrast(blue);
}

void SetLcdContrast(int32_t contrast) {
  LcdContrast = contrast;
  // The graphics package passes every palette colour through
  // AdjustRgbForDisplay, so the screen changes with the next redraw.
  RebuildPalettes();
}

void SetLcdBrightness(int16_t brightness) {
  LcdBrightness = brightness;
  RebuildPalettes();
}

void SetDisplayMode(uint8_t mode) {
  LcdDisplayMode = mode;
  RebuildLcdPalette();
}

void DisplayHook(int32_t) {}

void SyncDisplayHook() {}

int16_t GetContrastPot() { return ContrastPot; }

void SetContrastPot(int16_t value) { ContrastPot = value; }

namespace {

// Called with LcdTableLock held. Contrast and brightness are read once, so
// a change during the rebuild never leaves a table of both values.
void RebuildLcdPaletteLocked() {
  const int32_t contrast = LcdContrast, brightness = LcdBrightness;
  for (int i = 0; i < 256; ++i) {
    uint8_t r = static_cast<uint8_t>(LcdSourcePalette[i] >> 16);
    uint8_t g = static_cast<uint8_t>(LcdSourcePalette[i] >> 8);
    uint8_t b = static_cast<uint8_t>(LcdSourcePalette[i]);
    for (uint8_t* component : {&r, &g, &b}) {
      ApplyContrast(contrast, component);
      ApplyBrightness(brightness, component);
    }
    LcdColours[i][0] = b;
    LcdColours[i][1] = g;
    LcdColours[i][2] = r;
    LcdColours[i][3] = 0;
  }
}

}  // namespace

void RebuildLcdPalette() {
  std::lock_guard<std::mutex> lock(LcdTableLock);
  RebuildLcdPaletteLocked();
}

void SetPaletteGradient(int16_t first, int16_t last, int32_t fromColour, int32_t toColour) {
  // Indices come from the caller's tables; outside the table nothing is
  // written rather than memory beside it.
  if (first < 0 || last > 255 || first > last) return;
  float running[3], step[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    int shift = 16 - 8 * c;
    running[c] = static_cast<float>((fromColour >> shift) & 0xFF);
    if (last != first)
      step[c] = static_cast<float>(((toColour >> shift) & 0xFF) - ((fromColour >> shift) & 0xFF)) /
                static_cast<float>(last - first);
  }
  std::lock_guard<std::mutex> lock(LcdTableLock);
  for (int i = first; i <= last; ++i) {
    int32_t entry = 0;
    for (int c = 0; c < 3; ++c) {
      entry |= (RoundFloat(running[c]) & 0xFF) << (16 - 8 * c);
      running[c] += step[c];
    }
    LcdSourcePalette[i] = entry;
  }
  RebuildLcdPaletteLocked();
}

void GetPaletteEntryRgb(int32_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  std::lock_guard<std::mutex> lock(LcdTableLock);
  int32_t colour = (index >= 0 && index < 256) ? LcdSourcePalette[index] : 0;
  *red = static_cast<uint8_t>(colour >> 16);
  *green = static_cast<uint8_t>(colour >> 8);
  *blue = static_cast<uint8_t>(colour);
}

const uint8_t* LcdColourTable() { return &LcdColours[0][0]; }
