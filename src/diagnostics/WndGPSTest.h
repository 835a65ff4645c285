#pragma once
// tWndGPSTest {1, 80}: the factory GPS test. The receiver's channels with
// the elevation and azimuth of each satellite on the left; the fix kind, the
// position error, HDOP and three signal averages at the top right; the
// position at the bottom right. It redraws on the blink toggle and on GPS
// and navigation events.

#include "diagnostics/FactoryStepWindow.h"
#include "gps/GPSFix.h"
#include "gps/PositionFormat.h"
#include "kernel/UnitOptions.h"
#include "windows/Label.h"
#include "windows/ListView.h"

inline constexpr tInt32Pair kGpsTestId{1, 80};

// What the page shows of the navigation state, copied under the event
// generator's lock so that nothing drawn runs under it.
struct tGpsTestSnapshot {
  uint8_t FixValid = 0;
  uint8_t ThreeD = 0;
  uint8_t Sbas = 0;
  float Hdop = 0.0f;
  int16_t SatellitesInView = 0;
  tGPSSatellite Channels[kGPSSatelliteCount];
  tGPSSatelliteTrack Tracks[kGPSSatelliteCount];
};
tGpsTestSnapshot ReadGpsTestSnapshot();

struct tGpsTestAverages {
  float Tracked = 0.0f;  // tracked channels among the first n, SNR 0 included
  float TopFour = 0.0f;  // the four strongest matches of the shown satellites
  float Signal = 0.0f;   // channels among the first n with an SNR above 0
};
// n = min(satellites in view, 13).
tGpsTestAverages ComputeGpsTestAverages(const tGpsTestSnapshot& snapshot);

class tWndGPSTest : public tFactoryStepWindow {
public:
  enum eControl : int32_t { kStatusFrame = 0, kPositionFrame = 1, kSatelliteList = 2, kControls = 3 };

  explicit tWndGPSTest(tWndTestPage& page);
  ~tWndGPSTest() override;

  bool OnEnterKey(bool) override { return false; }
  void OnZoomOutKey(bool pressed) override;
  void OnLeftKey(bool) override {}
  void OnRightKey(bool) override {}
  void OnMenuKey(bool) override {}
  void OnOptionsChanged() override;
  void OnEvent(int32_t) override { RequestRedraw(); }
  void CreateControls() override;
  void OnOpen() override { Title = tString("iGPS Test Page"); }
  void Draw() override;

  // The six lines of the status frame for a snapshot.
  void StatusLines(const tGpsTestSnapshot& snapshot, tString (&lines)[6]);
  void FillList(const tGpsTestSnapshot& snapshot);
  tListView* List() const { return static_cast<tListView*>(controls_[kSatelliteList].Get()); }
  const tPositionFormat& Format() const { return format_; }

private:
  void DrawStatus(const tGpsTestSnapshot& snapshot);
  void DrawPosition(const tGpsTestSnapshot& snapshot);
  void Place(int32_t index, const tRect& rect);
  tString Phrase(int32_t id) const;

  tUnitOptions units_;
  tPositionFormat format_;
  tRef<tControl> controls_[kControls];
  int16_t navigation_[kControls][4] = {};
};

void RegisterGpsTestStep();
