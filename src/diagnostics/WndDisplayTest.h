#pragma once
// tWndDisplayTest {1, 13}: thirteen full-screen patterns for judging the
// LCD, and the emulated contrast potentiometer. UP and DOWN step through the
// patterns, MENU goes back to the first, LEFT and RIGHT turn the contrast,
// ENTER switches the display off and on, EXIT or PAGES ends the page (in
// the factory sequence the next test opens). Pattern 5 moves one row on
// every tick of the display test's own 100 ms tick.
//
// Thread ownership: keys and drawing run on the group manager's task, the
// tick's OnEvent on the event generator's, both under the window lock. The
// contrast step, its direction and the DOWN and MENU latches are shared by
// every display test page (the group manager's task only).

#include <cstdint>

#include "graphics/ImageStore.h"
#include "windows/Window.h"

class tWndTestPage;

inline constexpr tInt32Pair kDisplayTestId{1, 13};

class tWndDisplayTest : public tWindow {
public:
  static constexpr int32_t kPatternCount = 13;
  static constexpr int32_t kFirstPattern = 3;
  static constexpr int32_t kTickMs = 100;
  static constexpr int16_t kPotLimit = 300;
  // The pattern bitmap's image in image set 0.
  static constexpr int32_t kPatternImage = 396;

  // Built by the window factory: EXIT only closes.
  explicit tWndDisplayTest(const tWindowCreationRecord& record);
  // Built by the factory test page as its child: EXIT runs the next test.
  explicit tWndDisplayTest(tWndTestPage& page);
  ~tWndDisplayTest() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override { TurnContrast(pressed, true); }
  void OnRightKey(bool pressed) override { TurnContrast(pressed, false); }
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override { OnExitKey(pressed); }
  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool) override {}
  void OnZoomOutKey(bool) override {}
  void OnBothZoomKeys(bool) override {}
  void OnOpen() override;
  void ReloadOptions() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The shared contrast state and latches back to their start.
  static void ResetSharedState();
  static int16_t ContrastStep();

  // The pattern bitmap's row r at phase p: a band of eight set bits turned
  // right by (r + p) mod 32.
  static uint32_t DiagonalRow(int32_t row, int32_t phase);

  int32_t Pattern = kFirstPattern;
  int16_t PatternPhase = 0;
  uint8_t InSequence = 0;
  tBitmap8 PatternBitmap;

private:
  void Build();
  void TurnContrast(bool pressed, bool left);
  void DrawDiagonal(int32_t phase);
  void DrawCrossPattern(int32_t colour);
  void DrawTestingPattern();
  void DrawContrastPotText(int32_t x, int32_t y, uint32_t flags);

  tWndTestPage* page_ = nullptr;
  tRef<tControl> controls_[5];
};

// Installs the display test as the first step of the factory sequence.
void RegisterDisplayTestStep();
