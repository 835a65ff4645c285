/*
 * Checks the shared GraphicsState object: the canvas budget, presenting a canvas, display settings
 * and the custom colour map kept in DataStorage, the display flag and the palette dump. The cases
 * work on that one global, so the fixture resets it before and after each of them, together with
 * the two variables the hooks write to. Effects are read back from wherever they land: trace
 * lines, the Lcd variables, stored records, the screen pixels or a file. Some cases set
 * CanvasTotal by hand to reach the limit without allocating that much memory.
 */
#include "graphics/GraphicsState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "device/DisplayEmulation.h"
#include "device/ScreenPresent.h"
#include "graphics/Canvas.h"
#include "groups/GroupManager.h"
#include "kernel/KernelLock.h"
#include "kernel/ResourceID.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "platform/HostPath.h"
#include "storage/datastorage/DataStorage.h"

namespace {

// writeIndex is the slot to be written next, so the newest line lies one before it. Adding
// kTraceLineCount first keeps the index from going negative when writeIndex is 0. The lock is held
// until the returned string has been built.
std::string LastTraceLine() {
  tKernelLockScope lock;
  const int32_t index = (TraceRing.writeIndex + kTraceLineCount - 1) % kTraceLineCount;
  return TraceRing.lines[index];
}

int32_t Create(int16_t width, int16_t height, tResourceID& id, int32_t mode = 0, uint8_t mask = 0) {
  return GraphicsState.CreateCanvas({width, height}, mask, mode, 0, id);
}

// Opened in binary so that the line ends arrive as stored; the palette check compares its "\r\n"
// literally.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The hooks are lambdas without captures, so they report through these. -1 cannot come from the
// hook's uint8_t and therefore means that no level was sent.
int32_t Redraws = 0, BacklightLevel = -1;

// Every case starts from the graphics state as built (no hooks, the first
// display settings not yet applied) and leaves it so.
class GraphicsStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    GraphicsState.ResetForTest();
    Redraws = 0;
    BacklightLevel = -1;
  }
  void TearDown() override { GraphicsState.ResetForTest(); }
};

}  // namespace

TEST_F(GraphicsStateTest, CanvasStoreKeepsToItsBudget) {
  tResourceID id;
  // Starts from an empty trace, so that the "" expected below proves that the refusal wrote
  // nothing.
  ClearTraceLines();
  EXPECT_EQ(Create(0, 480, id), 1);
  EXPECT_FALSE(id.IsSet());
  EXPECT_EQ(LastTraceLine(), "");  // no trace line for an empty size

  EXPECT_EQ(Create(10, 10, id), 0);
  ASSERT_TRUE(id.IsSet());
  // 10 x 10 pixels of two bytes each.
  EXPECT_EQ(GraphicsState.CanvasTotal, 200);
  tShortPair size;
  EXPECT_EQ(GraphicsState.GetCanvasSize(id, size), 0);
  EXPECT_EQ(size, (tShortPair{10, 10}));

  // Stand in for 35,000,000 bytes of live canvases.
  GraphicsState.CanvasTotal = 35000000;
  tResourceID refused;
  // 800 * 480 * 2 = 768,000 bytes would bring the total to 35,768,000, the first number in the
  // trace line. The refused request also leaves the id unset.
  EXPECT_EQ(Create(800, 480, refused), 1);
  EXPECT_FALSE(refused.IsSet());
  EXPECT_EQ(LastTraceLine(), "Heap Size too small: 35768000 // 35314868 ");
  // A canvas that brings the total exactly to the limit is made.
  GraphicsState.CanvasTotal = kCanvasMemoryLimit - 200;
  tResourceID last;
  EXPECT_EQ(Create(10, 10, last), 0);
  EXPECT_EQ(GraphicsState.CanvasTotal, kCanvasMemoryLimit);
  last = tResourceID();  // the last client goes: the canvas with it
  EXPECT_EQ(GraphicsState.CanvasTotal, kCanvasMemoryLimit - 200);
  // Puts back the true total of the one canvas still alive, so that releasing its 200 bytes ends
  // at 0.
  GraphicsState.CanvasTotal = 200;
  id = tResourceID();
  EXPECT_EQ(GraphicsState.CanvasTotal, 0);
  // The id is unset by now: the call fails and overwrites the size with -1, -1.
  EXPECT_EQ(GraphicsState.GetCanvasSize(id, size), 1);
  EXPECT_EQ(size, (tShortPair{-1, -1}));
}

TEST_F(GraphicsStateTest, PresentHandsAScreenCanvasToTheShell) {
  CreateScreenBuffer();
  tResourceID screen;
  ASSERT_EQ(Create(800, 480, screen), 0);
  tRef<tCanvas> canvas(dynamic_cast<tCanvas*>(screen.Object()));
  canvas->FillRect(0, 0, 799, 479, 0x1234);
  GraphicsState.PresentCanvas(screen);
  uint16_t pixels[1] = {};
  // The lambda captures nothing, so the pixel leaves through the out pointer. Index 799 + 479 *
  // 800 = 383,999 is the last pixel of the frame, which a copy cut short would miss.
  UseScreenPixels(
      [](const uint16_t* frame, void* out) { static_cast<uint16_t*>(out)[0] = frame[799 + 479 * 800]; },
      pixels);
  EXPECT_EQ(pixels[0], 0x1234);
  GraphicsState.PresentCanvas(tResourceID());  // no canvas: nothing
  ReleaseScreenBuffer();
}

TEST_F(GraphicsStateTest, DisplaySettingsRoundTripThroughRecordOne) {
  tDisplaySettings loaded;
  // Differs from the default 10, so the check below shows that loading overwrites it.
  loaded.Level = 3;
  // Missing: the defaults, written back.
  EXPECT_EQ(GraphicsState.LoadDisplaySettings(loaded), 0);
  EXPECT_EQ(loaded.Level, 10);
  EXPECT_EQ(loaded.Brightness, 10);
  EXPECT_EQ(loaded.Transparency, 10);
  EXPECT_EQ(loaded.ColourScheme, 0);
  EXPECT_EQ(loaded.Further, 30);
  tPackedOptions stored;
  ASSERT_EQ(DataStorage.ReadObject(kDisplaySettingsRecord, 0, stored), 0);
  EXPECT_EQ(stored.Size(), 14);

  tDisplaySettings saved{15, 4, 128, 3, 77};
  GraphicsState.SaveDisplaySettings(saved, 0);
  ASSERT_EQ(DataStorage.ReadObject(kDisplaySettingsRecord, 0, stored), 0);
  int16_t version = 0;
  float level = 0;
  stored.ReadInt16(version);
  // Jumps to byte 8, where the level is stored as a float and not as the integer the settings
  // hold.
  stored.ReadPos = 8;
  stored.ReadFloat(level);
  EXPECT_EQ(version, 5);
  EXPECT_FLOAT_EQ(level, 0.5f);  // (15 - 10) / 10
  tDisplaySettings back;
  GraphicsState.LoadDisplaySettings(back);
  EXPECT_EQ(back.Level, 15);
  EXPECT_EQ(back.Brightness, 4);
  EXPECT_EQ(back.Transparency, 128);
  EXPECT_EQ(back.ColourScheme, 3);
  EXPECT_EQ(back.Further, 77);

  // A short record (an older layout) keeps what it holds and gains the
  // defaults, and is written back whole.
  tPackedOptions shortRecord;
  // Four bytes only: the version and the brightness. back still holds transparency 128 from the
  // load above, so the 10 expected below must come from the defaults and not from the caller's old
  // value.
  shortRecord.WriteInt16(5);
  shortRecord.WriteInt16(2);
  DataStorage.WriteObject(kDisplaySettingsRecord, 0, shortRecord);
  GraphicsState.LoadDisplaySettings(back);
  EXPECT_EQ(back.Brightness, 2);
  EXPECT_EQ(back.Transparency, 10);
  ASSERT_EQ(DataStorage.ReadObject(kDisplaySettingsRecord, 0, stored), 0);
  EXPECT_EQ(stored.Size(), 14);
}

TEST_F(GraphicsStateTest, ApplyingDisplaySettingsReactsToChangesOnly) {
  // Adds 1 for kDisplayChangedEvent and 0 for other events, so Redraws counts that event alone.
  GraphicsState.Hooks.PostRedrawEvent = [](int32_t event) { Redraws += event == kDisplayChangedEvent; };
  GraphicsState.Hooks.SendBacklightLevel = [](uint8_t level) { BacklightLevel = level; };
  tDisplaySettings settings;
  GraphicsState.ApplyDisplaySettings(settings, 1);
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), 0);  // the first apply never switches the display on
  EXPECT_EQ(Redraws, 1);
  // Both levels in this case fit 10 * (brightness + 1): 110 for the default 10, and 40 for the 3
  // set further down.
  EXPECT_EQ(BacklightLevel, 110);
  EXPECT_EQ(LcdContrast, 10);

  BacklightLevel = -1;
  GraphicsState.ApplyDisplaySettings(settings, 1);  // nothing changed
  EXPECT_EQ(Redraws, 1);
  EXPECT_EQ(BacklightLevel, -1);
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), 0);

  tGroupManager::SetStartMode(1);  // "TEST": every apply posts the redraw
  GraphicsState.ApplyDisplaySettings(settings, 0);
  EXPECT_EQ(Redraws, 2);
  // The start mode belongs to tGroupManager, so the case sets it back itself.
  tGroupManager::SetStartMode(0);

  settings.Brightness = 3;
  settings.Level = 12;
  GraphicsState.ApplyDisplaySettings(settings, 1);
  EXPECT_EQ(BacklightLevel, 40);
  EXPECT_EQ(Redraws, 3);
  EXPECT_EQ(LcdContrast, 12);
  EXPECT_EQ(LcdBrightness, 3);
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), 1);  // a brightness change switches the display on
}

TEST_F(GraphicsStateTest, ToggleTwiceRestoresTheFlag) {
  GraphicsState.SetDisplayEnabled(1, 0);
  GraphicsState.ToggleDisplayEnabled();
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), 0);
  EXPECT_EQ(LcdDisplayMode, 0);
  GraphicsState.ToggleDisplayEnabled();
  EXPECT_EQ(GraphicsState.GetDisplayEnabled(), 1);
  EXPECT_EQ(LcdDisplayMode, 1);
  tScreenGeometry geometry;
  // Cleared first, so that the 800 below must have been written by the call.
  geometry.Values[2] = 0;
  EXPECT_EQ(GraphicsState.GetScreenGeometry(geometry), 0);
  EXPECT_EQ(geometry.Values[2], 800);
  EXPECT_EQ(geometry.Values[3], 480);
}

TEST_F(GraphicsStateTest, CustomColourMapFillsTheCustomTheme) {
  tCustomColourMap map;
  GraphicsState.LoadCustomColourMap(map);  // missing: an empty map is written back
  EXPECT_EQ(map.Count, 0);
  tPackedOptions stored;
  EXPECT_EQ(DataStorage.ReadObject(kCustomColourMapRecord, 0, stored), 0);

  // The entries must be allocated before the loop writes to them; Count is set separately.
  ASSERT_TRUE(map.Entries.Create(300));
  map.Count = 300;
  for (int32_t i = 0; i < 300; ++i) map.Entries[i] = uint8_t(i % 7);
  GraphicsState.SaveCustomColourMap(map);
  // Saving fills the custom theme at once, with no load in between; 233 % 7 is 2.
  EXPECT_EQ(GraphicsState.ThemeMaps[kCustomTheme][233], 233 % 7);
  EXPECT_EQ(GraphicsState.ThemeMaps[0][1], 15);  // other themes untouched

  tCustomColourMap back;
  GraphicsState.LoadCustomColourMap(back);
  ASSERT_EQ(back.Count, 300);
  EXPECT_EQ(back.Entries[299], 299 % 7);
}

TEST_F(GraphicsStateTest, PaletteDumpIsJascText) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/paletteXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  SetDriveFolder('Q', folder);
  ASSERT_EQ(GraphicsState.WritePaletteDump('Q'), 0);
  const std::string text = ReadAll(std::string(folder) + "/Palette.PspPalette");
  // rfind from position 0 can only match at the very start, so this is a prefix test: the header,
  // the entry count and the first two colours.
  EXPECT_EQ(text.rfind("JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n0 0 128\r\n", 0), 0u) << text.substr(0, 60);
  // A full five-bit channel is 31, and 31 << 3 = 248.
  EXPECT_NE(text.find("\r\n248 248 248\r\n"), std::string::npos);  // white, as RGB555 keeps it
  // The file goes first, since rmdir removes only an empty folder.
  std::remove((std::string(folder) + "/Palette.PspPalette").c_str());
  rmdir(folder);
}
