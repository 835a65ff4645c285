#pragma once
// The node's side of the network event service: the event table the unit
// takes part in, the events it sends for the unit (alarm acknowledgements,
// standby, device commands) and what it does with events from other
// devices: network alarms raised, cleared or acknowledged elsewhere become
// the unit's own, standby follows the other displays, a pass of the source
// selection starts, a few events reach the signals and the screen.
//
// One events object, created with the display node (GetNmea2000Events is
// null before). OnEvent runs inside the stack step on the "Vekt2k" task
// under the NMEA 2000 host lock: what it asks of the alarm list, the group
// manager and the event generator (locks that come before the host lock)
// runs after the step (tVekt2k::DeferAfterSteps). TriggerEvent takes the
// host lock itself, from any thread that holds no lock below it.

#include <cstdint>

#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kTypes.h"
#include "n2k/stack/NodePgns.h"

class tVekt2k;

inline constexpr int32_t kVekt2kEventCount = 75;

// {group, event id, mode, value index, source index, enabled}.
inline constexpr N2kEventEntry kVekt2kEventTable[kVekt2kEventCount] = {
    {18, 0, 3, 0, 0, 1},      // 0
    {18, 1, 3, 0, 0, 1},      // 1
    {18, 2, 2, 0, 0, 1},      // 2
    {18, 0, 2, 0, 0, 1},      // 3
    {18, 1, 2, 0, 0, 1},      // 4
    {28, 250, 2, 200, 0, 1},  // 5
    {28, 253, 2, 200, 0, 1},  // 6
    {28, 252, 2, 200, 0, 1},  // 7
    {28, 254, 2, 200, 0, 1},  // 8
    {255, 40, 2, 200, 0, 1},  // 9
    {255, 57, 2, 200, 0, 1},  // 10
    {255, 58, 2, 200, 0, 1},  // 11
    {255, 68, 2, 200, 0, 1},  // 12
    {255, 56, 2, 200, 0, 1},  // 13
    {255, 59, 2, 200, 0, 1},  // 14
    {255, 60, 2, 200, 0, 1},  // 15
    {28, 53, 2, 200, 0, 1},   // 16
    {255, 47, 3, 200, 0, 1},  // 17
    {10, 43, 2, 200, 0, 1},   // 18
    {10, 45, 2, 200, 0, 1},   // 19
    {10, 28, 3, 200, 0, 1},   // 20
    {10, 6, 3, 200, 0, 1},    // 21
    {10, 7, 3, 200, 0, 1},    // 22
    {10, 8, 3, 200, 0, 1},    // 23
    {10, 9, 3, 200, 0, 1},    // 24
    {10, 10, 3, 200, 0, 1},   // 25
    {10, 11, 3, 200, 0, 1},   // 26
    {10, 12, 3, 200, 0, 1},   // 27
    {2, 13, 3, 200, 0, 1},    // 28
    {2, 14, 3, 200, 0, 1},    // 29
    {10, 15, 3, 200, 0, 1},   // 30
    {10, 16, 3, 200, 0, 1},   // 31
    {10, 17, 2, 200, 0, 1},   // 32
    {10, 17, 3, 200, 0, 1},   // 33
    {10, 19, 3, 200, 0, 1},   // 34
    {10, 20, 3, 200, 0, 1},   // 35
    {10, 18, 3, 200, 0, 1},   // 36
    {10, 21, 3, 200, 0, 1},   // 37
    {10, 22, 3, 200, 0, 1},   // 38
    {10, 23, 3, 200, 0, 1},   // 39
    {10, 24, 3, 200, 0, 1},   // 40
    {10, 25, 3, 200, 0, 1},   // 41
    {10, 26, 3, 200, 0, 1},   // 42
    {10, 27, 3, 200, 0, 1},   // 43
    {10, 0, 3, 200, 0, 1},    // 44
    {10, 1, 3, 200, 0, 1},    // 45
    {10, 2, 2, 200, 0, 1},    // 46
    {2, 0, 3, 200, 0, 1},     // 47
    {2, 1, 3, 200, 0, 1},     // 48
    {2, 2, 3, 200, 0, 1},     // 49
    {26, 3, 3, 200, 0, 1},    // 50
    {22, 26, 3, 200, 0, 1},   // 51
    {10, 70, 3, 200, 0, 1},   // 52
    {10, 7, 3, 200, 0, 1},    // 53
    {10, 8, 3, 200, 0, 1},    // 54
    {10, 40, 3, 200, 0, 1},   // 55
    {2, 32, 3, 200, 0, 1},    // 56
    {2, 31, 3, 200, 0, 1},    // 57
    {2, 37, 3, 200, 0, 1},    // 58
    {2, 38, 3, 200, 0, 1},    // 59
    {2, 26, 3, 200, 0, 1},    // 60
    {23, 61, 2, 200, 0, 1},   // 61
    {23, 62, 2, 200, 0, 1},   // 62
    {23, 63, 2, 200, 0, 1},   // 63
    {23, 64, 2, 200, 0, 1},   // 64
    {23, 65, 2, 200, 0, 1},   // 65
    {23, 100, 2, 200, 0, 1},  // 66
    {23, 101, 2, 200, 0, 1},  // 67
    {255, 46, 2, 200, 0, 1},  // 68
    {255, 76, 2, 200, 0, 1},  // 69
    {255, 87, 2, 200, 0, 1},  // 70
    {255, 88, 2, 200, 0, 1},  // 71
    {255, 89, 2, 200, 0, 1},  // 72
    {255, 96, 2, 200, 0, 1},  // 73
    {31, 105, 3, 200, 0, 1},  // 74
};

// The entries the unit acts on or sends.
enum : int32_t {
  kDeviceCommandEntry = 0,
  kDeviceCommandToEntry = 1,
  kSignalEventEntry = 2,
  kSelectionPassEntry = 9,
  kNetworkAlarmRaisedEntry = 10,
  kNetworkAlarmClearedEntry = 11,
  kNetworkAlarmAcknowledgedEntry = 13,
  kGpsSourceAppliedEntry = 16,
  kStandbyEnteredEntry = 68,
  kStandbyLeftEntry = 69,
  kFullRedrawEntry = 73,
  kDeviceValueCommandEntry = 74,
};

// A network alarm code's enable byte of record 162 and alarm number;
// repeats: raised again at every raise event.
struct tNetworkAlarmRow {
  uint16_t Code;
  uint8_t EnableByte;  // kAlwaysEnabled: no enable byte
  uint8_t Alarm;
  bool Repeats;
};
inline constexpr uint8_t kAlwaysEnabled = 255;
inline constexpr tNetworkAlarmRow kNetworkAlarms[] = {
    {10, 1, 1, false},    {11, 2, 0, false},    {12, 4, 39, false},   {13, kAlwaysEnabled, 40, false},
    {14, 5, 41, false},   {17, 7, 42, false},   {18, 8, 43, false},   {19, 9, 44, true},
    {20, 10, 45, true},   {21, 11, 46, true},   {22, 12, 47, true},   {23, 57, 65, false},
    {24, 13, 48, true},   {25, 16, 51, false},  {26, 17, 52, false},  {27, 18, 53, false},
    {28, 19, 54, false},  {29, 20, 55, false},  {30, 21, 56, false},  {31, 22, 57, false},
    {32, 23, 58, false},  {33, 24, 59, false},  {34, 25, 60, false},  {35, 26, 61, false},
    {36, 27, 62, false},  {37, 28, 63, true},   {52, 33, 69, false},  {56, 29, 64, false},
    {57, 15, 50, true},   {58, 14, 49, true},   {68, 3, 38, false},   {84, 30, 66, false},
    {85, 31, 67, false},  {86, 32, 68, false},  {87, 34, 70, false},  {88, 35, 71, false},
    {89, 36, 72, false},  {90, 37, 73, false},  {91, 38, 74, false},  {92, 39, 75, false},
    {93, 40, 76, false},  {94, 41, 77, false},  {95, 42, 78, false},  {96, 43, 79, false},
    {97, 44, 80, false},  {98, 45, 81, false},  {99, 46, 82, false},  {100, 47, 83, false},
    {101, 48, 84, false}, {102, 49, 85, false}, {103, 52, 86, false}, {104, 51, 87, false},
    {105, 52, 88, false}, {106, 54, 89, false},
};
inline constexpr int32_t kNetworkAlarmNumbers = 90;

// The entry hook's byte: the event's third parameter, which a taken event
// must match.
constexpr uint8_t Vekt2kEntryByte(int32_t entry, uint8_t alarmShare) {
  if ((entry >= 5 && entry <= 9) || entry == 16 || entry == 19 || (entry >= 44 && entry <= 46) ||
      (entry >= 61 && entry <= 73) || entry > 74)
    return 1;
  if (entry >= 10 && entry <= 13) return alarmShare;
  if (entry == 18 || entry == 55) return 100;
  return 255;
}

class tVekt2kEvents {
public:
  explicit tVekt2kEvents(tVekt2k* node) : node_(node) {}
  ~tVekt2kEvents();
  tVekt2kEvents(const tVekt2kEvents&) = delete;
  tVekt2kEvents& operator=(const tVekt2kEvents&) = delete;

  // Clears the alarm state, installs the hooks and the table, registers
  // the 130856 record; makes this the global events object.
  void Init();
  // Sends the event of that table entry (under the host lock).
  void TriggerEvent(int32_t entry, uint8_t first, uint8_t second, int32_t value);
  // An event another device sent; under the host lock.
  void OnEvent(uint32_t entry, uint32_t value, uint8_t sender);
  // The network alarm code of an alarm number; 1023 for an alarm the
  // network does not know.
  static int32_t EventForAlarm(int32_t alarm);
  // The row of a code; null for a code outside the table.
  static const tNetworkAlarmRow* AlarmOfCode(uint16_t code);

  bool RaisedByNetwork(int32_t alarm) const {
    return alarm >= 0 && alarm < kNetworkAlarmNumbers && raised_[alarm];
  }
  N2kPgn130856& TextRecord() { return text_; }

private:
  bool Enabled(const tNetworkAlarmRow& row) const;
  void OnAlarmRaised(uint32_t value);
  void OnAlarmCleared(uint32_t value);
  void OnAlarmAcknowledged(uint32_t value);

  tVekt2k* node_;
  N2kEventEntry table_[kVekt2kEventCount] = {};
  N2kPgn130856 text_{};
  N2kTransmitRegistration textRegistration_;
  bool raised_[kNetworkAlarmNumbers] = {};
  bool clearWithNetwork_[kNetworkAlarmNumbers] = {};
};

// What events from the network ask of the unit.
enum eNetworkAction : int32_t {
  kRaiseNetworkAlarm,
  kClearNetworkAlarm,  // quietly
  kEnterStandby,
  kLeaveStandby,
  kRedrawScreen,
};
using tNetworkActionSink = void (*)(eNetworkAction action, int32_t alarm);
// Tests: the actions go to the sink instead of the alarms and the group
// manager (null restores them).
void SetNetworkActionSinkForTest(tNetworkActionSink sink);

// The events object of the running node, or null.
tVekt2kEvents* GetNmea2000Events();
