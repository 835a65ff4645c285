// The reports of the node's receive handlers to the source selection: which
// data kind a received message feeds, and whether its data are valid.

#include <limits>

#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Services.h"

namespace {

// A field is valid below its type's three highest codes: "out of range",
// "not available" and "reserved".
template <class T>
constexpr bool IsValid(T value) {
  return value < std::numeric_limits<T>::max() - 2;
}

// The GNSS methods of a position fix (GNSS, differential, precise, RTK
// fixed and float, estimated, manual, simulated); 0 is no fix, and a
// receiver before its first fix sends a stale or no position with it.
constexpr uint8_t kFirstFixMethod = 1;
constexpr uint8_t kLastFixMethod = 8;

void ReportTo(uint8_t code, uint8_t sender, bool valid) {
  tN2kStack& stack = ActiveN2kStack();
  tN2kStackEntry entry(stack);
  stack.Services().Report(code, sender, 255, valid);
}
}  // namespace

void N2kSourceSelHeading(const N2kVesselHeading* record, uint8_t sender) {
  if (record != nullptr && IsValid(record->Heading)) ReportTo(0, sender, true);
}
bool N2kHasValidPosition(const N2kPositionRapid& record) {
  return record.Latitude <= 0x7FFFFFFC && record.Longitude <= 0x7FFFFFFC;
}
bool N2kHasValidPosition(const N2kGnssPosition& record) {
  const bool fix = record.Method >= kFirstFixMethod && record.Method <= kLastFixMethod;
  return fix && IsValid(record.Latitude) && IsValid(record.Longitude);
}

void N2kSourceSelPosition(const N2kPositionRapid* record, uint8_t sender) {
  if (record != nullptr) ReportTo(2, sender, N2kHasValidPosition(*record));
}
void N2kSourceSelGnssPosition(const N2kGnssPosition* record, uint8_t sender) {
  if (record != nullptr) ReportTo(2, sender, N2kHasValidPosition(*record));
}
void N2kSourceSelWind(const N2kWindData* record, uint8_t sender) {
  if (record == nullptr || !IsValid(record->Speed)) return;
  if (record->Reference == 2)
    ReportTo(3, sender, true);
  else if (record->Reference <= 3)
    ReportTo(4, sender, true);
}
void N2kSourceSelSpeed(const N2kSpeed* record, uint8_t sender) {
  if (record != nullptr) ReportTo(5, sender, IsValid(record->WaterReferenced));
}
void N2kSourceSelEnvironment(const N2kEnvironment130310* record, uint8_t sender) {
  if (record == nullptr) return;
  if (IsValid(record->WaterTemperature)) ReportTo(6, sender, true);
  if (IsValid(record->OutsideTemperature)) ReportTo(22, sender, true);
  if (IsValid(record->Pressure)) ReportTo(28, sender, true);
}
void N2kSourceSelEnvironment2(const N2kEnvironment130311* record, uint8_t sender) {
  if (record == nullptr) return;
  const bool temperature = IsValid(record->Temperature);
  const bool humidity = record->HumiditySource == 1 && record->Humidity < 32765;
  const bool pressure = IsValid(record->Pressure);
  if (record->TemperatureSource == 0 && temperature) ReportTo(6, sender, true);
  if ((record->TemperatureSource == 1 && temperature) || humidity || pressure) ReportTo(11, sender, pressure);
  if (record->TemperatureSource == 1) ReportTo(22, sender, true);
  if (pressure) ReportTo(28, sender, true);
}
