#pragma once
// tWndGPSStatus: the GPS status page. A sky plot of the satellites in view
// with a signal bar per satellite on the left; on the right the fix summary
// (fix kind, accuracy, HDOP, signal averages), the position and the GPS
// time and date; along the bottom the receiver's power-saving check box and
// the buttons for the position source, the time settings and closing. The
// factory builds it full-screen for {1, 2048} and as a pane for {0, 3004}.
// Hidden keys: the third and later DOWN releases open the satellite list,
// the third and later UP presses the GPS initialise window.
//
// Thread ownership: runs on the group manager's task under the window lock;
// it reads the navigation state under the event generator's lock. Signals
// come on the NMEA 2000 task into the page's inbox and are acted on at Draw.

#include <cstdint>

#include "gps/PositionFormat.h"
#include "kernel/Rect.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kGpsDevice.h"
#include "windows/Window.h"

class tCheckBox;
class tFrame;
struct tGPSPageSnapshot;
struct tSatelliteView;

inline constexpr tInt32Pair kGpsStatusPage{kGroupDialogs, 2048};
inline constexpr tInt32Pair kGpsStatusPane{kGroupPages, 3004};

class tWndGPSStatus : public tWindow {
public:
  enum eControl : int16_t {
    kCloseButton = 0,
    kFixFrame = 1,
    kPositionFrame = 2,
    kTimeFrame = 3,
    kTimeButton = 4,
    kPowerSavingBox = 5,
    kSourceButton = 6,
    kControlCount = 7,
  };
  // The context menu's actions.
  enum eMenuAction : int32_t {
    kActionPickSource = 1,
    kActionTogglePowerSaving = 2,
    kActionTimeSettings = 3,
    kActionClose = 4,
  };
  // The presses and releases that open the initialise window and the list.
  static constexpr uint16_t kHiddenKeyCount = 3;

  explicit tWndGPSStatus(const tWindowCreationRecord& record);
  ~tWndGPSStatus() override;

  // The factory's constructor of both ids.
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnButtonPressed(tRef<tControl> control, int32_t index) override;
  void OnControlChanged(int32_t index) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  // Acts on the signals that came since the last call (from Draw).
  void TakeSignals();

  // The actions of the buttons and the menu.
  void OpenSourcePicker();
  void OpenTimeSettings();
  void TogglePowerMode();

  tCheckBox* PowerSavingBox() const;
  // The message under the sky plot after shown satellites: the burn-in
  // test's answer, the serial input awaited, no reception, the search (not
  // while the receiver has a fix, which tells no satellites).
  tString SkyMessage(int32_t shown, bool fixed) const;
  // The fix block's five lines (caption and value): fix, accuracy,
  // dilution and the two signal averages.
  void FixSummaryLines(const tGPSPageSnapshot& snapshot, tString (&lines)[5]) const;
  bool IsPane() const { return ResourceId.First == kGroupPages; }

  // The GPS device of the position source selection, when listed.
  tVekt2kDeviceEntry Device;
  bool HasDevice = false;
  tVekt2kSignalInbox Signals;
  uint16_t DownReleases = 0;
  uint16_t UpPresses = 0;
  uint8_t ShowSignalValues = 0;
  uint8_t SourceFlag = 0;
  tUnitOptions Units;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
  tPositionFormat PositionFormat;
  tPopupMenuItem Menu[3] = {};

  // The blocks of the last draw (absolute), for the tests.
  tRect SkyArea, FixBlock, PositionBlock, TimeBlock;

private:
  // The plot's geometry: radius unit r, centre and horizon radius.
  struct tSkyPlot {
    int32_t R = 0, Cx = 0, Cy = 0, Horizon = 0;
  };
  tSkyPlot Plot() const;
  // The tick the device reports (none without a device), and the box shown.
  void SetBoxFromDevice(tCheckBox* box);
  void DrawSky(const tRect& area, const tGPSPageSnapshot& snapshot);
  // The bars and points; answers how many satellites are shown.
  int32_t DrawSatellites(const tSkyPlot& plot, const tSatelliteView& view);
  int32_t DrawBarsFromChannels(const tSatelliteView& view);
  void PlotSatellite(const tSkyPlot& plot, int16_t prn, double azimuth, double elevation, bool used);
  void DrawSignalBar(int32_t column, int16_t prn, bool used, bool differential, int32_t snr);
  void DrawFixSummary(const tRect& block, const tGPSPageSnapshot& snapshot);
  void DrawPosition(const tRect& block, const tGPSPageSnapshot& snapshot);
  void DrawTime(const tRect& block, const tGPSPageSnapshot& snapshot);
  void ShowFrame(int16_t index, const tRect& block);
  tString PhraseText(int32_t id) const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};

// A PRN of a satellite-based augmentation system (120..138) is labelled "*".
bool IsAugmentationPrn(int16_t prn);
