// Pictures of the four settings dialogs as the screen shows them, in
// English with the demo fonts: sound at level 3, power and backlight at 6
// with the night box clear, time at +1 hour in 24-hour style, and the NMEA
// 0183 output page of a model with both groups.

#include <gtest/gtest.h>

#include "SettingsDialogFixture.h"
#include "alarms/PackageAudio.h"
#include "device/ModelTable.h"
#include "format/UnitRecords.h"
#include "gps/GPSState.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "settings/WndAudio.h"
#include "settings/WndGPSTimeSettings.h"
#include "settings/WndNMEA0183SentenceSelection.h"
#include "settings/WndPower.h"

namespace {

class SettingsDialogsPictureTest : public SettingsDialogTest {
public:
  void Draw(tWindow& window) {
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
};

TEST_F(SettingsDialogsPictureTest, Sound) {
  tSoundOptions options;
  options.VolumeLevel = options.SecondLevel = 307;
  tPackageAudio().SaveSoundOptions(options);
  tRef<tWndAudio> window = OpenDialog<tWndAudio>(kAudioWindow);
  Draw(*window);
  Expect("settings_sound");
}

TEST_F(SettingsDialogsPictureTest, PowerAndBacklight) {
  tDisplaySettings display;
  tInterfaceGraphics().LoadDisplaySettings(display);
  display.Brightness = 6;
  tInterfaceGraphics().SaveDisplaySettings(display, 0);
  tRef<tWndPower> window = OpenDialog<tWndPower>(kPowerWindow);
  Draw(*window);
  Expect("settings_power");
}

TEST_F(SettingsDialogsPictureTest, Time) {
  GetGPSState().JumpClock(770551200);  // 2024-06-01 10:00:00 UTC
  SaveDateTimeOptions(0, 1);
  ScriptFix(50.0, 10.0, 10.0, false, Date(2024, 6, 1, 11, 0, 0));
  tRef<tWndGPSTimeSettings> window = OpenDialog<tWndGPSTimeSettings>(kTimeSettingsWindow);
  Draw(*window);
  Expect("settings_time");
}

TEST_F(SettingsDialogsPictureTest, NmeaOutput) {
  ResetProductForTest("Quillonex7");
  tPackageSerialServer serial;
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  output.SentenceMask = 0x1 | 0x4 | 0x800;
  serial.WriteNMEAOutputSettings(output);
  tRef<tWindow> line = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  tRef<tWndNMEA0183SentenceSelection> page = tRef<tWndNMEA0183SentenceSelection>::New(line.Get());
  page->HandleCommand(kCommandOpen, 0, 0);
  Draw(*page);
  Expect("settings_nmea_output");
}

}  // namespace
