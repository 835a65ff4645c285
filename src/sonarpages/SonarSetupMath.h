#pragma once
// The arithmetic of the sonar set-up dialogs, apart from their windows so
// that every rule reads as a table: the range limits shown and applied, the
// installation sliders' units, and the logging page's time left and file
// names.
//
// Plain functions of their arguments; any thread.

#include <cstdint>

#include "kernel/String.h"

struct tSonarChartSettings;

// Depth-unit rows: 0 feet, 1 fathoms, 2 metres (any other reads as feet).
double SonarDepthFactor(int32_t unitRow);
// The first standard range step of the unit: 5 ft, 1 fathom, 2 m.
int16_t MinimumSonarSpan(int32_t unitRow);
// Nearest integer, halves away from zero.
int32_t NearestAwayFromZero(double value);

struct tShownSonarLimits {
  int16_t Upper = 0;
  int16_t Lower = 0;
};

// The limits the dialog shows for a stored range record: the stored lower
// limit is doubled span of the 480-row chart, the user sees the 471 rows.
// depthOffset is in the shown unit. The span is held to minimumSpan ..
// maximumRange and the lower limit to maximumRange.
tShownSonarLimits ShownSonarLimits(const tSonarChartSettings& record, double factor, double depthOffset,
                                   int16_t minimumSpan, int16_t maximumRange);

enum class eSonarLimitsCheck { kApply, kUnchanged, kSpanTooSmall, kBeyondMaximum };

// What applying typed limits does. On kApply the record's upper and lower
// limits are the new stored values (feet); newLower480 is the new lower
// edge of the 480-row chart. depthOffset is in the shown unit.
eSonarLimitsCheck ApplySonarLimits(int16_t upper, int16_t lower, double depthOffset, double factor,
                                   int16_t minimumSpan, int16_t maximumRange, tSonarChartSettings& record,
                                   float& newLower480);

// The installation sliders. The depth offset runs in inches (feet or
// fathoms) or centimetres (metres); the temperature offset in tenths of the
// user's unit (0 F, 1 C, 2 K).
int16_t DepthOffsetSliderLimit(bool metres);
int16_t DepthOffsetSliderValue(float feet, bool metres);
float DepthOffsetFromSlider(int16_t value, bool metres);
int16_t TemperatureSliderLimit(int32_t unit);
int16_t TemperatureSliderValue(float fahrenheitOffset, int32_t unit);
float TemperatureOffsetFromSlider(int16_t value, int32_t unit);
// A temperature offset (F) as a difference in the unit.
double TemperatureOffsetInUnit(float fahrenheitOffset, int32_t unit);
double FahrenheitToUnit(double fahrenheit, int32_t unit);
double CelsiusToUnit(double celsius, int32_t unit);
// A depth offset of feet as whole feet and inches: "-0" for a small
// negative offset. feetText and inches are what the slider's text shows.
void DepthOffsetFeetInches(float feet, tString& feetText, int32_t& inches);
// Knots as the speed selector's unit (0 mph, 1 knots, 2 km/h).
double KnotsToSpeedUnit(double knots, int32_t speedUnit);

// Seconds as "h:mm:ss", the hours counting days too; above 99 hours
// "99:99:99".
tString FormatSonarTimeLeft(int64_t seconds);
// A name typed for a log: not empty, no folder separators, no "..".
bool IsAcceptableSonarLogName(const tString& name);
// The log's full name: folder, a backslash when the folder does not end in
// a separator, and the name, with ".sl2" added when it is missing.
tString SonarLogPath(const tString& folder, const tString& name);
