#pragma once
// tWndEMITest {0, 3}: the page of interference testing in burn-in mode. A
// column of check boxes switches each noise source of the unit (display
// keys, backlight, key beeps, a steady test tone, serial output, the sonar
// and its frequency, a continuous memory test) and a list shows the
// satellites received, so that reception can be watched while the sources
// run. Every change is written to the settings at once; nothing is put back
// when the page closes.
//
// Thread ownership: runs on the group manager's task under the window lock.
// The satellite list is copied under the event generator's lock; the memory
// test takes no lock (MemoryTest.h).

#include <cstdint>

#include "diagnostics/MemoryTest.h"
#include "windows/Window.h"

class tCheckBox;
class tListView;
class tSlider;

inline constexpr tInt32Pair kEMITestPage{kGroupPages, 3};

class tWndEMITest : public tWindow {
public:
  // What each item switches.
  enum eKind : int32_t {
    kKindKeys = 0,
    kKindKeysModule = 1,
    kKindBacklight = 3,
    kKindBrightness = 6,
    kKindKeySounds = 7,
    kKindTone = 8,
    kKindUart = 9,
    kKindUartMessages = 10,
    kKindSatellites = 11,
    kKindSonar = 12,
    kKind50kHz = 13,
    kKind200kHz = 14,
    kKindMemoryTest = 15,
  };
  static constexpr int32_t kMostItems = 16;
  static constexpr int32_t kToneFrequency = 2048;
  static constexpr int32_t kToneVolume = 1024;
  static constexpr int32_t kToneMode = 2;

  explicit tWndEMITest(const tWindowCreationRecord& record);
  ~tWndEMITest() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnDialogResult(int32_t result) override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The item of a kind, -1 when the page has none.
  int32_t IndexOf(eKind kind) const;
  int32_t ItemCount() const { return itemCount_; }
  eKind KindAt(int32_t index) const { return kinds_[index]; }
  const tString& TextAt(int32_t index) const { return texts_[index]; }
  tCheckBox* CheckBox(eKind kind) const;
  tSlider* BrightnessSlider() const;
  tListView* SatelliteList() const;
  tRef<tControl> ControlAt(int32_t index) const { return controls_[index]; }
  int16_t NeighbourOf(int32_t index, int32_t direction) const { return navigation_[index][direction]; }

  // The memory test each draw runs (the private region's, by default);
  // tests put a faulty memory in its place.
  tMemoryTestResult (*MemoryTest)() = &RunPrivateMemoryTest;

  uint8_t KeysEnabled = 1;
  uint8_t ToneOn = 0;
  int16_t SavedBrightness = 10;
  uint8_t MemoryTestOn = 0;
  // A failure box is open: no test runs until it is answered.
  uint8_t FailureShown = 0;

private:
  void AddItem(const char* text, eKind kind);
  void RefillSatellites();
  void StepBrightness(int32_t step);
  void ShowFailure(const tMemoryTestResult& result);

  tRef<tControl> controls_[kMostItems];
  tString texts_[kMostItems];
  eKind kinds_[kMostItems] = {};
  int16_t navigation_[kMostItems][4] = {};
  int32_t itemCount_ = 0;
  int16_t satelliteList_ = -1;
};
