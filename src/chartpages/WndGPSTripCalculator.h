#pragma once
// tWndGPSTripCalculator: the trip calculator page. Five trip values (the
// current, average and maximum speed, the trip time and the trip
// distance), each beside a button that clears it; along the bottom the
// minimum speed below which the trip does not count, the counting check box
// and the close button. The navigation state keeps and advances the trip
// (records 41 and 42); the page shows it, clears parts of it and edits the
// options. The factory builds it for {1, 2014}.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the trip values are read and cleared under the event generator's lock.

#include <cstdint>

#include "events/SettingsRecords.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "windows/Window.h"

class tNumberEdit;
class tCheckBox;
class tLabel;

inline constexpr tInt32Pair kTripCalculatorWindow{kGroupDialogs, 2014};

// Elapsed trip time as hours:minutes:seconds, the hours without a leading
// zero; past 99 hours 99:99:99.
tString FormatTripTime(int32_t seconds);
// Display units per knot (and per nautical mile) of a distance selector.
double TripUnitFactor(int32_t selector);

class tWndGPSTripCalculator : public tWindow {
public:
  enum eControl : int16_t {
    kResetAll = 0,
    kResetAverage = 1,
    kResetMaximum = 2,
    kResetTime = 3,
    kResetDistance = 4,
    kSpeedLabel = 5,
    kDistanceLabel = 9,
    kCountingBox = 10,
    kMinimumSpeed = 11,
    kCloseButton = 12,
    kControlCount = 13,
  };

  explicit tWndGPSTripCalculator(const tWindowCreationRecord& record);
  ~tWndGPSTripCalculator() override;

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void Draw() override;

  // The five value texts as the next draw shows them.
  void UpdateValues();
  tLabel* Label(int16_t index) const;
  tNumberEdit* MinimumSpeedEdit() const;
  tCheckBox* CountingBox() const;

  tUnitOptions Units;
  tTripSettings Options;

private:
  tString PhraseText(int32_t id) const;
  double Factor() const { return TripUnitFactor(Units.S[kDistanceSelector]); }

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
