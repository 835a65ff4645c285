#pragma once
// The sonar data sub-object: turns the sonar package's broadcasts into the
// unit's own data items (depth 33/34, water speed 30/1, water-distance log
// 35, water temperatures 31), raises and clears the shallow-water (1),
// deep-water (0) and depth-band (2) alarms, chooses a new sonar range when
// automatic range is on, keeps the water-temperature history and owns the
// four sonar chart views and the sonar log recorder.
//
// Guarded by the event generator's lock. The handlers run on the event
// generator's task and take the lock themselves; the events they raise go
// out after it is left.

#include <cstdint>

#include "events/SeriesHistory.h"
#include "events/SettingsRecords.h"
#include "events/SonarLogger.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/ResourceID.h"
#include "sonar/SonarMessages.h"
#include "storage/values/DataSourceTable.h"

inline constexpr int32_t kSonarChartViews = 4;

// The last sonar position report.
struct tSonarPositionReport {
  tLatLon Position;
  uint32_t Received = 0;  // millisecond clock
  uint8_t Valid = 0;
  float Course = 0.0f;
  float Speed = 0.0f;
  float Altitude = 0.0f;
  uint8_t AltitudeValid = 0;
};

class tSonarDataState {
public:
  tSonarDataState();

  // One sonar broadcast (package 18), by number.
  void OnSonarMessage(int16_t number, const tMessageRef& message);
  void OnDepth(const tMsgSNNewDepth& message);
  void OnTemperature(const tMsgSNNewTemperature& message);
  void OnWaterSpeed(const tMsgSNNewWaterSpeed& message);
  void OnSensitivity(const tMsgSNNewSensitivity& message);
  void OnSonarPosition(const tMsgSNNewSonarPosition& message);
  void OnPingConfiguration(const tMsgSNNewSonarPingConfiguration& message);
  void OnRangeCells(const tRangeCellColumn& column);
  void OnChartUpdate();

  // Settings records 9 and 10, loaded and saved back (which hands them to
  // the sonar package and here).
  void LoadSettings();
  // Settings record 13 into the water-distance log.
  void LoadWaterLog();
  // The sonar package's settings read and written back (the current
  // setup's records with the live sonar as the chart source, the test
  // options and sonar page 0's full-zoom option cleared) and logging off:
  // after every start-up and factory reset.
  void ApplySetupSettings();
  // ApplySetupSettings, then the subscriptions for address (start-up).
  void ApplySonarSettings(tMailAddress address);
  // The sonar's subscriptions and four new chart views, made outside the
  // event generator's lock and handed over under it; the views of an
  // earlier subscription are released first.
  void Subscribe(tMailAddress address);
  // Lets go of the chart views; the sonar removes each once its last
  // handle is gone, after the event generator's lock is left.
  void ReleaseCharts();
  // The sonar NMEA 0183 sentences whose bits are set.
  void SendNmeaSentences(uint32_t sentenceFlags);
  // The water-distance log back to 0 (settings record 13 too).
  void ResetWaterLog();
  // Forgets the four sonar chart views.
  void ClearViewIds() { ReleaseCharts(); }

  // The hooks of settings records 9 and 10. A depth alarm switched off
  // forgets that it was raised, so it can be raised again once back on.
  void ApplyAlarmSettings(const tSonarAlarmSettings& settings);
  void ApplyInstallation(const tSonarInstallationSettings& settings);

  tDataSourceEntry DepthSource{tDeviceIdent(1)};
  tDataSourceEntry TemperatureSource{tDeviceIdent(2)};
  tSonarLogger Logger;
  tSeriesHistory TemperatureHistory{20, 2500};
  tSonarInstallationSettings Installation;
  tSonarAlarmSettings Alarms;
  double WaterLog = 0.0;  // nautical miles
  bool ShallowRaised = false;
  bool DeepRaised = false;

  // The last of each message.
  int32_t DepthChannel = 0;
  int32_t DepthSecondValue = 0;
  float Depth = 0.0f;
  uint8_t PingConfiguration[tMsgSNNewSonarPingConfiguration::kSize] = {};
  int32_t Sensitivity[8] = {};  // [chart slot][sub]
  tSonarPositionReport SonarPosition;
  // The latest column of each chart slot with its surface and bottom rows.
  tRangeCellColumn Columns[kSonarChartViews];
  tResourceID ChartViews[kSonarChartViews];

private:
  // Picks a standard range for the last depth and writes it to the
  // current setup's chart settings.
  void ChooseAutomaticRange();
  // The four data views of the sonar's chart slots, one per channel.
  static void CreateChartViews(tResourceID (&views)[kSonarChartViews]);

  uint32_t lastSpeedClock_ = 0;
  tMailAddress address_;
  bool subscribed_ = false;
  bool chartToggle_ = false;
};
