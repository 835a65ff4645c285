#include "n2k/Vekt2kEvents.h"

#include "n2k/Vekt2k.h"

namespace {

constexpr int32_t kUnknownAlarmCode = 1023;

struct tAlarmCodeRun {
  int32_t FirstAlarm;
  int32_t LastAlarm;
  int32_t FirstCode;  // codes follow the alarms one to one
};
constexpr tAlarmCodeRun kAlarmCodes[] = {
    {0, 0, 11},   {1, 1, 10},   {38, 38, 68}, {39, 39, 12}, {40, 40, 13}, {41, 41, 14},
    {42, 42, 17}, {43, 43, 18}, {44, 44, 19}, {45, 45, 20}, {46, 46, 21}, {47, 47, 22},
    {48, 48, 24}, {49, 49, 58}, {50, 50, 57}, {51, 63, 25}, {64, 64, 56}, {65, 65, 23},
    {66, 66, 84}, {67, 67, 85}, {68, 68, 86}, {69, 69, 52}, {70, 89, 87},
};

}  // namespace

void tVekt2kEvents::TriggerEvent(int32_t, uint8_t, uint8_t, int32_t) {
  LockNmea2000Host();
  UnlockNmea2000Host();
}

int32_t tVekt2kEvents::EventForAlarm(int32_t alarm) {
  for (const tAlarmCodeRun& run : kAlarmCodes)
    if (alarm >= run.FirstAlarm && alarm <= run.LastAlarm) return run.FirstCode + alarm - run.FirstAlarm;
  return kUnknownAlarmCode;
}

tVekt2kEvents* GetNmea2000Events() { return nullptr; }
