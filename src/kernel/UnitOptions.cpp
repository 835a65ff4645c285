/*
 * Streams the unit settings, builds their defaults and presets, converts temperatures and keeps
 * the copy that every task shares. Writer and reader walk the same field order, so a change to one
 * must be made in the other. The shared copy starts as the second default table and is replaced
 * whole by SetUnitOptions; readers get their own copy by value.
 */
#include "kernel/UnitOptions.h"

#include "kernel/CriticalSection.h"

#include "kernel/Serialize.h"

namespace {

// The order of the selectors in the stream form.
constexpr int32_t kStreamOrder[10] = {0, 1, 2, 3, 4, 6, 5, 7, 8, 9};

constexpr tUnitOptions kDefaults[2] = {
    {{2, 2, 2, 2, 1, 0, 2, 1, 1, 1}, 0.0f, true, {1, 1, 1, 1, 2}, false},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0.0f, true, {1, 1, 1, 1, 0}, false},
};

}  // namespace

void WriteUnitOptions(tSerialize& stream, const tUnitOptions& options) {
  for (int32_t field : kStreamOrder) stream.WriteInt16(static_cast<int16_t>(options.S[field]));
  stream.WriteFloat(options.Variation);
  stream.WriteBool(options.VariationAutomatic);
  for (int32_t value : options.V) stream.WriteInt16(static_cast<int16_t>(value));
  stream.WriteBool(options.SecondFlag);
}

void ReadUnitOptions(tSerialize& stream, tUnitOptions& options) {
  for (int32_t field : kStreamOrder) {
    // Seeded with the present value, so that a field missing from the stream keeps it. The int16
    // form holds only -32768..32767.
    int16_t value = static_cast<int16_t>(options.S[field]);
    stream.ReadInt16(value);
    options.S[field] = value;
  }
  stream.ReadFloat(options.Variation);
  stream.ReadBool(options.VariationAutomatic);
  for (int32_t& field : options.V) {
    int16_t value = static_cast<int16_t>(field);
    stream.ReadInt16(value);
    field = value;
  }
  stream.ReadBool(options.SecondFlag);
}

const tUnitOptions& GetDefaultUnitOptions(bool regionFlag) { return kDefaults[regionFlag ? 0 : 1]; }

// Changes work in place and then copies it whole, so both records end up equal. What no branch
// sets (the second depth and position offset selectors, the variation, V0..V3) comes from work as
// the caller passed it.
void GetUnitOptionsPreset(tUnitOptions& destination, int32_t kind, tUnitOptions& work) {
  if (kind == 1) {
    work.S[kDistanceSelector] = work.S[kSpeedSelector] = work.S[kWindSpeedSelector] = 1;
    work.S[kShortDistanceSelector] = work.S[kTemperatureSelector] = work.S[kDepthSelector] = 0;
  } else if (kind == 2) {
    work.S[kDistanceSelector] = work.S[kShortDistanceSelector] = work.S[kSpeedSelector] =
        work.S[kWindSpeedSelector] = work.S[kDepthSelector] = 2;
    work.S[kTemperatureSelector] = 1;
  } else {
    work.S[kDistanceSelector] = work.S[kShortDistanceSelector] = work.S[kSpeedSelector] =
        work.S[kWindSpeedSelector] = work.S[kTemperatureSelector] = work.S[kDepthSelector] = 0;
  }
  work.S[kHeightSelector] = 0;
  work.S[kHeadingReferenceSelector] = 0;
  work.SecondFlag = false;
  // Stored as given, also for a kind that took the last branch.
  work.V[4] = kind;
  destination = work;
}

void WriteInt16Pair(tSerialize& stream, int32_t first, int32_t second) {
  stream.WriteInt16(static_cast<int16_t>(first)).WriteInt16(static_cast<int16_t>(second));
}

void ReadInt16Pair(tSerialize& stream, int32_t& first, int32_t& second) {
  int16_t a = static_cast<int16_t>(first), b = static_cast<int16_t>(second);
  stream.ReadInt16(a).ReadInt16(b);
  first = a;
  second = b;
}

double CelsiusToFahrenheit(double x) { return x * 1.8 + 32.0; }
double KelvinToFahrenheit(double x) { return (x - 273.15) * 1.8 + 32.0; }
// The factor is 5/9: 212 gives 180 * 5/9 = 100.
double FahrenheitToCelsius(double x) { return (x - 32.0) * 0.5555555555555556; }
double KelvinToCelsius(double x) { return x - 273.15; }
double FahrenheitToKelvin(double x) { return (x - 32.0) * 0.5555555555555556 + 273.15; }
double CelsiusToKelvin(double x) { return x + 273.15; }

namespace {

struct tGlobalUnits {
  tCriticalSection Lock{4000, "ComponentServer"};
  tUnitOptions Options = GetDefaultUnitOptions(false);
};

tGlobalUnits& Global() {
  // Made on first use and never deleted, so that a task still converting while the program exits
  // finds the lock and the options intact.
  static tGlobalUnits* global = new tGlobalUnits;  // lives for the whole run
  return *global;
}

}  // namespace

tUnitOptions GetUnitOptions() {
  tGlobalUnits& g = Global();
  g.Lock.Enter();
  // Copied under the lock, so that no caller sees a record half replaced.
  const tUnitOptions copy = g.Options;
  g.Lock.Leave();
  return copy;
}

void SetUnitOptions(const tUnitOptions& options) {
  tGlobalUnits& g = Global();
  g.Lock.Enter();
  g.Options = options;
  g.Lock.Leave();
}
