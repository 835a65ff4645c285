#pragma once
// Water temperature from the sonar module's thermistor reading: the reading
// (a 12-bit converter, 0..4095) gives the thermistor's resistance, and the
// resistance table of the fitted transducer's thermistor kind gives the
// temperature between -15 and 55 degrees Celsius, interpolated. Plain
// functions of constant tables, any thread.

#include <cstdint>

inline constexpr int32_t kThermistorFullScale = 4095;

// Thermistor kinds of the transducer table.
enum : int32_t {
  kThermistorNone = 0,
  kThermistor5k = 1,
  kThermistor10k = 2,
};

// The resistance in whole ohms of a reading below full scale.
int32_t ThermistorResistance(int32_t reading);
// Degrees Celsius of a resistance for kind 1 or 2 (0.0 for any other kind);
// a resistance beyond either end of the table is carried on from its two
// end rows at the cold end and held at 55 at the warm end.
float ThermistorTemperatureOfResistance(int32_t ohms, int32_t kind);
// Degrees Celsius of a reading: full scale or more is the coldest row.
float ThermistorTemperature(int32_t reading, int32_t kind);
