/*
 * Keeps the process-wide display state: four palette banks, the theme maps, brightness and
 * contrast, the canvas memory account and the shared screen buffer. A colour index goes through
 * the current theme's map to a bank entry, and that entry holds an RGB555 colour made from the
 * base colours. Settings and the custom map are read and written as storage records, and
 * ApplyDisplaySettings carries settings to the hardware. Lock guards the shared state and must be
 * re-entrant, since methods holding it call others that take it. The backlight and redraw hooks
 * are called with it released.
 */
#include "graphics/GraphicsState.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "device/DisplayEmulation.h"
#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"
#include "kernel/HostFile.h"
#include "kernel/ResourceID.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "kernel/UpwardHooks.h"
#include "storage/datastorage/InterfaceDataStorage.h"

tGraphicsState GraphicsState;

namespace {

const tUpwardHook BacklightHookEntry("GraphicsState.Hooks.SendBacklightLevel",
                                     [] { return GraphicsState.Hooks.SendBacklightLevel != nullptr; });
const tUpwardHook RedrawHookEntry("GraphicsState.Hooks.PostRedrawEvent",
                                  [] { return GraphicsState.Hooks.PostRedrawEvent != nullptr; });

// The graphics package's records through the data-storage proxy.
int32_t StoreRecordReadObject(int32_t id, int32_t slot, tPackedOptions& stream) {
  return tInterfaceDataStorage().ReadObject(id, slot, stream);
}
int32_t StoreRecordWriteObject(int32_t id, int32_t slot, const tPackedOptions& stream) {
  return tInterfaceDataStorage().WriteObject(id, slot, stream);
}

constexpr int16_t kDisplaySettingsVersion = 5;

// Rewrites one entry while readers that take no lock may read it.
void StoreBankEntry(uint16_t& entry, uint16_t value) {
  // Each entry is read whole, either old or new, but relaxed order promises nothing between
  // entries: during a rebuild a reader may see some of each.
  std::atomic_ref<uint16_t>(entry).store(value, std::memory_order_relaxed);
}

// Entries 253..255 are never loaded: they keep their own numbers, which the
// drawing routines read as markers (255 no colour, 254 transparent).
void InitialBank(uint16_t* bank) {
  for (int32_t e = 0; e < 256; ++e) bank[e] = 0;
  bank[253] = 253;
  bank[254] = 254;
  bank[255] = 255;
}

// Writes the display settings record; returns the storage result.
int32_t StoreDisplaySettings(const tDisplaySettings& record) {
  tPackedOptions out;
  // The order and types of these writes are the record's layout; LoadDisplaySettings must read the
  // same sequence.
  out.WriteInt16(kDisplaySettingsVersion);
  out.WriteInt16(record.Brightness);
  out.WriteInt16(int16_t(record.Transparency));
  out.WriteInt16(int16_t(record.ColourScheme));
  // The level is stored as tenths around 10: 15 becomes 0.5 and 10 becomes 0. Loading turns it
  // back with level * 10 + 10.
  out.WriteFloat((record.Level - 10) / 10.0f);
  out.WriteInt16(int16_t(record.Further));
  return StoreRecordWriteObject(kDisplaySettingsRecord, 0, out);
}

}  // namespace

tGraphicsState::tGraphicsState() {
  // The zeros and markers go in first because BuildPalettes fills only the first kBaseColourCount
  // entries of a bank.
  for (auto& bank : Banks) InitialBank(bank);
  for (int32_t theme = 0; theme < kThemeCount; ++theme)
    for (int32_t i = 0; i < kColourIndexCount; ++i) ThemeMaps[theme][i] = InitialThemeMap(theme)[i];
  BuildPalettes();
  // The display controller rebuilds the palettes when contrast or
  // brightness change.
  SetPaletteRebuildHook([] { GraphicsState.BuildPalettes(); });
}

void tGraphicsState::ResetForTest() {
  Lock.Enter();
  for (auto& bank : Banks) InitialBank(bank);
  for (int32_t theme = 0; theme < kThemeCount; ++theme)
    for (int32_t i = 0; i < kColourIndexCount; ++i) ThemeMaps[theme][i] = InitialThemeMap(theme)[i];
  LastBrightness = 0;
  // CurrentBank and PaletteMode describe the same choice and must change together, as in
  // SetPaletteMode.
  CurrentBank = Banks[0];
  DisplayOn = 0;
  ColourTheme = 0;
  PaletteMode = 0;
  StoredContrastLevel = -1;
  // -1 stands for no brightness applied yet, so the next ApplyDisplaySettings does not switch the
  // display on for a change.
  StoredBrightness = -1;
  Hooks = {};
  BuildPalettes();
  Lock.Leave();
}

void tGraphicsState::BuildPalettes() {
  tLockScope lock(Lock);
  // All four banks get the same colours. Entries below kBaseColourCount that SetColourTableEntry
  // had set are overwritten by each rebuild.
  for (auto& bank : Banks)
    for (int32_t e = 0; e < kBaseColourCount; ++e) {
      uint32_t rgb = kBaseColours[e];
      if (ColourTheme == kNightTheme)
        for (const tNightOverride& night : kNightOverrides)
          if (night.Entry == e) rgb = night.Rgb;
      uint8_t red = uint8_t(rgb >> 16), green = uint8_t(rgb >> 8), blue = uint8_t(rgb);
      AdjustRgbForDisplay(&red, &green, &blue);
      // Packs the top five bits of each part as RGB555: red 255, green 128, blue 8 give 0x7C00 |
      // 0x0200 | 0x0001 = 0x7E01.
      StoreBankEntry(bank[e], static_cast<uint16_t>((red & 0xF8) << 7 | (green & 0xF8) << 2 | blue >> 3));
    }
}

void tGraphicsState::CopyBank(int32_t bank, uint16_t (&out)[256]) const {
  tLockScope lock(Lock);
  // Any bank number outside 0..3 selects the current bank; WritePaletteDump passes -1 for that.
  const uint16_t* from = bank >= 0 && bank < 4 ? Banks[bank] : CurrentBank.load();
  std::copy(from, from + 256, out);
}

void tGraphicsState::IndexedColours(uint16_t (&out)[256]) const {
  tLockScope lock(Lock);
  const uint8_t* map = ThemeMaps[ColourTheme & 3];
  const uint16_t* bank = CurrentBank.load();
  // The theme map is shorter than the 256 colours asked for, so indices past its end take bank
  // entry 0, as ResolveColourIndex does.
  for (int32_t i = 0; i < 256; ++i) out[i] = bank[i < kColourIndexCount ? map[i] : 0];
}

uint16_t tGraphicsState::ResolveColourIndex(int32_t index) {
  tLockScope lock(Lock);
  const int32_t current = ColourTheme;
  const int32_t theme = current >= 0 && current < kThemeCount ? current : 0;
  const uint8_t entry = index >= 0 && index < kColourIndexCount ? ThemeMaps[theme][index] : 0;
  return CurrentBank.load()[entry];
}

int32_t tGraphicsState::SetColourIndexMap(int32_t index, uint8_t entry) {
  tLockScope lock(Lock);
  // The map holds 234 indices: a larger one would write past it.
  if (index < 0 || index >= kColourIndexCount) return 1;
  // Only the map of the theme in force changes; the other themes keep theirs.
  ThemeMaps[ColourTheme & 3][index] = entry;
  return 0;
}

int32_t tGraphicsState::GetColourIndex(int32_t index, uint8_t& entry) {
  tLockScope lock(Lock);
  entry = index >= 0 && index < kColourIndexCount ? ThemeMaps[ColourTheme & 3][index] : 0;
  return 0;
}

int32_t tGraphicsState::SetPaletteMode(int32_t mode) {
  if (mode < 0 || mode > 3) return 1;
  tLockScope lock(Lock);
  PaletteMode = mode;
  // Readers follow this pointer, so switching modes copies no colours. The range check above keeps
  // it inside Banks.
  CurrentBank = Banks[mode];
  return 0;
}

int32_t tGraphicsState::GetPaletteMode(int32_t& mode) const {
  tLockScope lock(Lock);
  const int32_t current = PaletteMode.load();
  mode = current >= 0 && current <= 3 ? current : 5;
  return 0;
}

uint16_t tGraphicsState::SetColourTableEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  AdjustRgbForDisplay(&red, &green, &blue);
  const uint16_t value = static_cast<uint16_t>((red & 0xF8) << 7 | (green & 0xF8) << 2 | blue >> 3);
  tLockScope lock(Lock);
  // Writes to the bank of the palette mode in force. Entry is a byte, so it cannot pass the end of
  // the 256-entry bank.
  StoreBankEntry(Banks[PaletteMode & 3][entry], value);
  return value;
}

int32_t tGraphicsState::LoadCustomColourMap(tCustomColourMap& record) {
  record.Count = 0;
  record.Entries = nullptr;
  tPackedOptions stream;
  bool complete = false;
  if (StoreRecordReadObject(kCustomColourMapRecord, 0, stream) == 0) {
    int16_t count = 0;
    stream.ReadInt16(count);
    if (!stream.ReadPastEnd) {
      // A count of zero or less is a complete record without entries and is handed back as stored.
      if (count <= 0) {
        record.Count = count;
        complete = true;
      } else {
        tRef<uint8_t> entries;
        // The array is handed out only when all count bytes were read; a record that says 10 but
        // holds 6 is treated as incomplete.
        if (entries.Create(count) && stream.ReadBytes(entries.Get(), count) == count && !stream.ReadPastEnd) {
          record.Count = count;
          record.Entries = entries;
          complete = true;
        }
      }
    }
  }
  // Count is still 0 and Entries null here, so an empty record replaces the missing or cut one and
  // the next load finds it complete. The caller gets 0 either way.
  if (!complete) {
    tPackedOptions out;
    out.WriteInt16(record.Count);
    if (record.Entries)
      for (int32_t i = 0; i < record.Count; ++i) out.WriteUInt8(record.Entries[i]);
    StoreRecordWriteObject(kCustomColourMapRecord, 0, out);
  }
  return 0;
}

int32_t tGraphicsState::SaveCustomColourMap(const tCustomColourMap& record) {
  // A count larger than the array would read past it: only what is there
  // is stored.
  const int16_t count = record.Entries ? record.Count : int16_t(record.Count > 0 ? 0 : record.Count);
  tPackedOptions out;
  out.WriteInt16(count);
  for (int32_t i = 0; i < count; ++i) out.WriteUInt8(record.Entries[i]);
  const int32_t result = StoreRecordWriteObject(kCustomColourMapRecord, 0, out);
  tLockScope lock(Lock);
  // The map takes effect in the custom theme even when storing failed; result tells only about the
  // storage. Entries past kColourIndexCount are stored but not applied.
  for (int32_t i = 0; i < count && i < kColourIndexCount; ++i) ThemeMaps[kCustomTheme][i] = record.Entries[i];
  return result;
}

int32_t tGraphicsState::WritePaletteDump(char drive) {
  char path[32];
  std::snprintf(path, sizeof path, "%c:\\Palette.PspPalette", drive);
  uint16_t bank[256];
  // The colours are copied under the lock once, so the slow file writes below run without it and
  // see one consistent bank.
  CopyBank(-1, bank);
  const int32_t handle = PosixOpen(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (handle < 0) return 1;
  bool ok = true;
  char line[32];
  // The header is 10 + 6 + 5 = 21 characters and the longest colour row, "255 255 255" with its
  // line end, is 13, so both fit in line.
  const int32_t head = std::snprintf(line, sizeof line, "JASC-PAL\r\n0100\r\n256\r\n");
  ok = PosixWrite(handle, line, head) == head;
  for (int32_t e = 0; e < 256 && ok; ++e) {
    uint8_t red, green, blue;
    UnpackRGB555(bank[e], red, green, blue);
    const int32_t n = std::snprintf(line, sizeof line, "%d %d %d\r\n", red, green, blue);
    // A short write counts as a failure and ends the loop; the file is still closed below.
    ok = PosixWrite(handle, line, n) == n;
  }
  PosixClose(handle);
  return ok ? 0 : 1;
}

int32_t tGraphicsState::CreateCanvas(const tShortPair& size, uint8_t maskFlag, int32_t& mode,
                                     uint8_t eightBit, tResourceID& id) {
  id = tResourceID();
  if (size.first <= 0 || size.second <= 0) return 1;
  const uint32_t packed = PackSize(size.first, size.second);
  const int32_t accounted = tCanvas::AccountedSize(packed, maskFlag, mode, eightBit);
  {
    tLockScope lock(Lock);
    // Counts the canvases being made by other tasks as well, and adds in 64 bits so that the sum
    // cannot overflow before the comparison.
    const int64_t total = int64_t(accounted) + CanvasTotal + CanvasReserved;
    if (total > kCanvasMemoryLimit) {
      DebugPrint("Heap Size too small: %i // %i ", int(total), int(kCanvasMemoryLimit));
      return 1;
    }
    // Reserving under the same lock as the check stops two tasks from claiming the same room. With
    // a limit of 100 and 60 in use, a first request for 30 passes and reserves it; a second then
    // sees 30 + 60 + 30 = 120 and is refused.
    CanvasReserved += accounted;
  }
  // A large canvas takes long to allocate and clear, and every drawing
  // waits for this lock: the canvas is made outside it, its size reserved.
  tRef<tCanvas> canvas = tRef<tCanvas>::New(packed, maskFlag, mode, eightBit);
  {
    tLockScope lock(Lock);
    // The reservation ends whether or not the canvas could be made; otherwise a failed one would
    // shrink the room for good.
    CanvasReserved -= accounted;
  }
  if (!canvas || canvas->IsUnusable()) return 1;
  tResourceServer::Attach(tRef<tResourceObject>(canvas), id);
  // An id still unset after Attach means the canvas was not registered, which the caller sees as a
  // failure.
  return id.IsSet() ? 0 : 1;
}

int32_t tGraphicsState::GetCanvasSize(const tResourceID& id, tShortPair& size) {
  tLockScope lock(Lock);
  const tRef<tCanvas> canvas = tCanvas::Find(id);
  if (!canvas) {
    size = {-1, -1};
    return 1;
  }
  size = {canvas->GetWidth(), canvas->GetHeight()};
  return 0;
}

void tGraphicsState::PresentCanvas(const tResourceID& id) {
  tLockScope lock(Lock);
  // The unit's screen-output flag is set at start and never cleared here,
  // so every present goes out.
  if (const tRef<tCanvas> canvas = tCanvas::Find(id)) canvas->Present();
}

int32_t tGraphicsState::SetDisplayEnabled(uint8_t on, uint8_t notify) {
  tLockScope lock(Lock);
  DisplayOn = on;
  SetDisplayMode(on);
  // Only the exact value 1 also calls the display hook; ToggleDisplayEnabled calls it every time.
  if (notify == 1) DisplayHook(on);
  return 0;
}

void tGraphicsState::ToggleDisplayEnabled() {
  tLockScope lock(Lock);
  DisplayOn = DisplayOn ? 0 : 1;
  SetDisplayMode(DisplayOn);
  DisplayHook(DisplayOn);
}

void tGraphicsState::SyncDisplay() {
  tLockScope lock(Lock);
  SyncDisplayHook();
}

int32_t tGraphicsState::GetScreenGeometry(tScreenGeometry& geometry) const {
  geometry = tScreenGeometry();
  return 0;
}

int32_t tGraphicsState::LoadDisplaySettings(tDisplaySettings& record) {
  record = tDisplaySettings();
  tPackedOptions stream;
  bool complete = false;
  if (StoreRecordReadObject(kDisplaySettingsRecord, 0, stream) == 0) {
    int16_t version = 0, brightness = 0, transparency = 0, scheme = 0, further = 0;
    float level = 0;
    stream.ReadInt16(version);
    stream.ReadInt16(brightness);
    // Each field is taken only while the stream has not run out, so a shorter record supplies its
    // leading fields and the rest keep their defaults.
    if (!stream.ReadPastEnd) record.Brightness = brightness;
    stream.ReadInt16(transparency);
    if (!stream.ReadPastEnd) record.Transparency = uint16_t(transparency);
    stream.ReadInt16(scheme);
    if (!stream.ReadPastEnd) record.ColourScheme = scheme;
    stream.ReadFloat(level);
    // Tenths are not exact in a float, so the result is rounded rather than cut: 13 is stored as
    // about 0.3 and must come back as 13, not 12.
    if (!stream.ReadPastEnd) record.Level = int16_t(std::round(level * 10.0f + 10.0f));
    stream.ReadInt16(further);
    if (!stream.ReadPastEnd) {
      record.Further = uint16_t(further);
      complete = true;
    }
  }
  // A missing or short record is written back in full, with the fields that were read and defaults
  // for the others.
  if (!complete) {
    StoreDisplaySettings(record);
  }
  return 0;
}

int32_t tGraphicsState::SaveDisplaySettings(const tDisplaySettings& record, uint8_t sendBacklight) {
  const int32_t result = StoreDisplaySettings(record);
  // The settings are applied even when they could not be stored; the result reports the storage
  // alone.
  ApplyDisplaySettings(record, sendBacklight);
  return result;
}

void tGraphicsState::ApplyDisplaySettings(const tDisplaySettings& record, uint8_t sendBacklight) {
  // The NMEA 2000 task applies another display's level while a page saves
  // its own: the last level is read under the lock it is written under.
  int32_t last = 0;
  {
    tLockScope lock(Lock);
    last = LastBrightness;
  }
  // The hook gets a percentage, and only for a changed brightness: 4 is sent as (4 + 1) / 10 * 100
  // = 50 and 9 as 100. It runs after the lock is released.
  if (sendBacklight && record.Brightness != last && Hooks.SendBacklightLevel)
    Hooks.SendBacklightLevel(uint8_t(int32_t((record.Brightness + 1) / 10.0 * 100.0)));
  bool contrastChanged = false;
  {
    tLockScope lock(Lock);
    if (record.ColourScheme >= 0 && record.ColourScheme <= 3 && record.ColourScheme != ColourTheme) {
      // The theme must be set before BuildPalettes, which reads it to decide on the night colours.
      // A scheme outside 0..3 leaves the theme as it is.
      ColourTheme = record.ColourScheme;
      BuildPalettes();
      RebuildIndexedImages();
    }
    // Start mode 1 sets the contrast and asks for a redraw on each call, even for an unchanged
    // level.
    if (record.Level != StoredContrastLevel || GetStartMode() == 1) {
      StoredContrastLevel = record.Level;
      SetLcdContrast(record.Level);
      contrastChanged = true;
    }
    SetLcdBrightness(record.Brightness);
    LastBrightness = record.Brightness;
    // A brightness change after the first one applied also switches the display on and notifies;
    // the first only records its value. SetDisplayEnabled takes Lock again.
    if (StoredBrightness != -1 && StoredBrightness != record.Brightness) SetDisplayEnabled(1, 1);
    StoredBrightness = record.Brightness;
  }
  // The windows redraw for the new contrast: posted after the lock, since
  // the post may wait for room in the event generator's mailbox.
  if (contrastChanged && Hooks.PostRedrawEvent) Hooks.PostRedrawEvent(kDisplayChangedEvent);
}

tSharedScreenBuffer& tGraphicsState::SharedScreen() {
  tLockScope lock(Lock);
  // The buffers are allocated on the first call, under the lock so that two tasks cannot both do
  // it. Later calls return the same object and leave InUse alone; the reference outlives the lock
  // taken here.
  if (!shared_.Made) {
    shared_.Made = true;
    shared_.Pixels.Allocate(tSharedScreenBuffer::kPixelWords);
    shared_.Mask.Allocate(tSharedScreenBuffer::kMaskWords);
    shared_.InUse = 0;
  }
  return shared_;
}
