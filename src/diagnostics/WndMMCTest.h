#pragma once
// tWndMMCTest {1, 16}: the factory memory card test. "Test.bin" of a known
// pattern is written to the card folder byte by byte, read back, compared
// and removed; "Card A" then reads Passed or Failed with the reason. The
// test runs at the first draw and on each release of an arrow or MENU;
// until a run passes the page flashes with the blink phase. ZOOM IN shows
// or hides the details lines.

#include <vector>

#include "diagnostics/FactoryStepWindow.h"
#include "windows/Label.h"

inline constexpr tInt32Pair kCardTestId{1, 16};

// The test file: 25600 bytes, 0x00 at offset 0, then runs of 2048 bytes
// switching between 0xFF and 0x00 (the last run 1023 bytes of 0xFF).
inline constexpr int32_t kCardTestFileSize = 25600;
uint8_t CardTestPatternByte(int32_t offset);

enum eCardTestResult : int32_t {
  kCardPassed = 0,
  kCardNotPresent = 1,
  kCardWriteFailed = 2,
  kCardReadFailed = 3,
};

// Whether the folder of card 0 exists (another card has none).
bool IsCardPresent(int32_t card);
// One pass on the card folder's "Test.bin": write it, or read it back,
// compare and delete it.
bool CardFileTest(int32_t card, bool read);

class tWndMMCTest : public tFactoryStepWindow {
public:
  static constexpr int32_t kLabels = 3;

  explicit tWndMMCTest(tWndTestPage& page);
  ~tWndMMCTest() override;

  void OnUpKey(bool pressed) override { RunOnRelease(pressed); }
  void OnDownKey(bool pressed) override { RunOnRelease(pressed); }
  void OnLeftKey(bool pressed) override { RunOnRelease(pressed); }
  void OnRightKey(bool pressed) override { RunOnRelease(pressed); }
  void OnMenuKey(bool pressed) override { RunOnRelease(pressed); }
  bool OnEnterKey(bool pressed) override {
    tWindow::OnEnterKey(pressed);
    return true;
  }
  void OnZoomInKey(bool pressed) override;
  void OnOptionsChanged() override { RequestRedraw(); }
  void OnEvent(int32_t) override { RequestRedraw(); }
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  eCardTestResult RunMMCTest();
  tLabel* Label(int32_t index) const { return static_cast<tLabel*>(controls_[index].Get()); }

  struct tCardState {
    uint8_t Passed = 0;
    uint8_t Performed = 0;
    int16_t Sector = 0;
    uint8_t ShownPassed = 0;
  };
  tCardState Card;
  uint8_t Details = 0;
  uint8_t PollingOff = 0;
  std::vector<uint8_t> Formatted;
  uint8_t RunRequest = 1;

private:
  void RunOnRelease(bool pressed);
  void DrawDetails();

  tRef<tControl> controls_[kLabels];
};

void RegisterCardTestStep();
