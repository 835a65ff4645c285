#pragma once
// The bus diagnostics page {1, 67}: whether the CAN transport under the
// NMEA 2000 node is up, the controller's error counters, the frame counts
// and the bus load, refreshed about once a second while the page is drawn.
// The device list page's menu opens it; ENTER or EXIT closes it.
//
// tWndVekt2kDiagnostics reads the statistics and writes the value labels;
// tWndNMEA2000Diagnostics builds the labels, the close button and the title.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock; the stack's statistics and clock are read under
// the NMEA 2000 host lock.

#include <cstdint>

#include "n2k/stack/CanTypes.h"
#include "windows/Window.h"

class tLabel;
class tVekt2k;

inline constexpr tInt32Pair kDiagnosticsId{kGroupDialogs, 67};

// Percent of a 250 kbit/s bus the frames take over the milliseconds
// (about 1667 frames a second fill it); 0 when no time passed.
double BusLoadPercent(uint32_t frames, uint32_t elapsedMs);

class tWndVekt2kDiagnostics : public tWindow {
public:
  static constexpr int32_t kRowCount = 9;
  static constexpr uint32_t kRefreshMs = 900;

  tWndVekt2kDiagnostics(tWindow* parent, const tInt32Pair& id, int16_t x, int16_t y, int16_t width,
                        int16_t height);
  ~tWndVekt2kDiagnostics() override;

  void CreateControls() override;
  void OnOpen() override;
  bool OnEnterKey(bool pressed) override;
  void Draw() override;

  virtual tString GetTitle() = 0;

  // Reads the bus statistics and the stack's clock (under the host lock)
  // and refreshes when due.
  void RefreshIfDue();
  // One refresh from statistics read at now (the stack's milliseconds),
  // when more than kRefreshMs passed since the last one.
  void Refresh(const CanBusStatistics& statistics, uint32_t portCounter, uint32_t now);

  tLabel* ValueLabel(int32_t row) const;
  const tString& ValueText(int32_t row) const;

  tVekt2k* Node = nullptr;
  uint32_t LastRefresh = 0;
  uint32_t FrameTotal = 0;

protected:
  static constexpr int32_t kLabelCount = 2 * kRowCount;
  tRef<tControl> controls_[kLabelCount + 1];
};

class tWndNMEA2000Diagnostics : public tWndVekt2kDiagnostics {
public:
  static constexpr int16_t kCloseButton = kLabelCount;

  explicit tWndNMEA2000Diagnostics(tWindow* parent);

  tString GetTitle() override;
  void CreateControls() override;
  void Draw() override;
};
