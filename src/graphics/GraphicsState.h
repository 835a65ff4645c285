#pragma once
// The graphics package's one state object: colour-table banks and theme, the
// image store's lock, the running total of canvas memory, the display flags
// and the shared screen buffer. Built before the program's entry runs and
// never destroyed. Every service below holds the graphics lock (8500,
// recursive, taken by any drawing task) unless its comment says otherwise.

#include <atomic>
#include <cstdint>

#include "graphics/Colours.h"
#include "graphics/PixelBuffer.h"
#include "kernel/CriticalSection.h"
#include "kernel/Rect.h"

class tResourceID;

// The pixel and mask arrays that canvases of mode 3 share: one screen-sized
// frame with room to spare, made once and never freed.
struct tSharedScreenBuffer {
  static constexpr int32_t kPixelWords = 983042;  // 1,966,084 bytes
  static constexpr int32_t kMaskWords = 31910;

  tPixelArray Pixels;
  tRef<uint32_t> Mask;
  uint8_t InUse = 0;
  bool Made = false;
};

// The largest total of canvas memory the canvas store hands out.
inline constexpr int32_t kCanvasMemoryLimit = 35314868;

// Data-storage record 1: the display settings.
inline constexpr int32_t kDisplaySettingsRecord = 1;
inline constexpr int32_t kCustomColourMapRecord = 2;
struct tDisplaySettings {
  int16_t Level = 10;         // contrast level
  int16_t Brightness = 10;    // 0..10
  int32_t Transparency = 10;  // 0..128
  int32_t ColourScheme = 0;   // colour theme 0..3
  int32_t Further = 30;       // carried unchanged
};

// Data-storage record 2: colour-table entries of the custom theme, one per
// colour index from 0 on.
struct tCustomColourMap {
  int16_t Count = 0;
  tRef<uint8_t> Entries;
};

struct tScreenGeometry {
  int16_t Values[6] = {1, 64, 800, 480, 20, 10};
  double Scale = 1.0;
};

// Neighbours that join the display settings: the NMEA 2000 display node's
// backlight send (it tests that its host is started and ready and takes its
// own lock) and the event generator's redraw post. Null until installed.
struct tDisplayHooks {
  void (*SendBacklightLevel)(uint8_t level) = nullptr;
  void (*PostRedrawEvent)(int32_t event) = nullptr;
};
inline constexpr int32_t kDisplayChangedEvent = 49;

class tGraphicsState {
public:
  tGraphicsState();

  uint16_t Banks[4][256] = {};
  int32_t LastBrightness = 0;
  // The entries are rewritten under the lock (BuildPalettes on a contrast or
  // brightness change, SetColourTableEntry) while pages draw: a reader that
  // takes no lock reads an entry as an atomic (ColourTableEntry); longer
  // readers copy what they need under the lock (CopyBank, IndexedColours).
  std::atomic<const uint16_t*> CurrentBank{Banks[0]};
  mutable tCriticalSection Lock{8500, "ComponentServer"};
  uint8_t DisplayOn = 0;
  int32_t CanvasTotal = 0;
  // What canvases being made outside the lock will add to CanvasTotal.
  int32_t CanvasReserved = 0;
  // Atomic: the drawing code reads the theme without the lock.
  std::atomic<int32_t> ColourTheme{0};
  std::atomic<int32_t> PaletteMode{0};
  // Colour index -> colour-table entry, per theme.
  uint8_t ThemeMaps[kThemeCount][kColourIndexCount] = {};
  // Persist across calls; -1 until the first display settings are applied.
  int16_t StoredContrastLevel = -1;
  int16_t StoredBrightness = -1;
  tDisplayHooks Hooks;

  // Colours and themes.
  // Colour index -> RGB555 through the current theme and bank; an index
  // outside 0..233 resolves to entry 0.
  uint16_t ResolveColourIndex(int32_t index);
  // Colour-table entry -> RGB555 of the current bank (no lock).
  uint16_t ColourTableEntry(uint8_t entry) const {
    return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(CurrentBank.load()[entry]))
        .load(std::memory_order_relaxed);
  }
  // Bank 0..3 (or the current one for -1) as it stands, taken under the lock.
  void CopyBank(int32_t bank, uint16_t (&out)[256]) const;
  // Colour index -> RGB555 through the current theme and bank, for indices
  // 0..255 (those past the map resolve to entry 0), taken under the lock.
  void IndexedColours(uint16_t (&out)[256]) const;
  // Rebuilds entries 0..159 of every bank for the theme and the LCD contrast.
  void BuildPalettes();
  int32_t SetColourIndexMap(int32_t index, uint8_t entry);
  int32_t GetColourIndex(int32_t index, uint8_t& entry);
  // Chart, plotter and sonar code select a bank around their loads. Set under
  // the graphics lock; the mode and the bank are atomic for readers that take
  // none (ColourTableEntry, image conversion).
  int32_t SetPaletteMode(int32_t mode);
  int32_t GetPaletteMode(int32_t& mode) const;
  uint16_t SetColourTableEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue);
  int32_t LoadCustomColourMap(tCustomColourMap& record);
  int32_t SaveCustomColourMap(const tCustomColourMap& record);
  // Writes the current bank as a JASC-PAL text file "<drive>:\Palette.PspPalette";
  // 0 done, 1 when the file cannot be written.
  int32_t WritePaletteDump(char drive);

  // Canvas store and present.
  // Result 1 (and an empty id) when nothing was created.
  int32_t CreateCanvas(const tShortPair& size, uint8_t maskFlag, int32_t& mode, uint8_t eightBit,
                       tResourceID& id);
  int32_t GetCanvasSize(const tResourceID& id, tShortPair& size);
  void PresentCanvas(const tResourceID& id);

  // Display.
  int32_t SetDisplayEnabled(uint8_t on, uint8_t notify);
  uint8_t GetDisplayEnabled() const { return DisplayOn; }  // no lock
  void ToggleDisplayEnabled();
  void SyncDisplay();
  int32_t GetScreenGeometry(tScreenGeometry& geometry) const;
  int32_t LoadDisplaySettings(tDisplaySettings& record);
  int32_t SaveDisplaySettings(const tDisplaySettings& record, uint8_t sendBacklight);
  void ApplyDisplaySettings(const tDisplaySettings& record, uint8_t sendBacklight);
  // The package start's hook: everything is set up by the constructor.
  void Initialise() {}

  // Makes the shared screen buffer on first use (under the lock).
  tSharedScreenBuffer& SharedScreen();

  // Test hook: the state as built.
  void ResetForTest();

private:
  tSharedScreenBuffer shared_;
};

extern tGraphicsState GraphicsState;
