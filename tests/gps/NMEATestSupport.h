#pragma once
// Small helpers of the NMEA 0183 tests: sentences from bodies (finished
// with their checksum and CR LF) and texts of tStrings.

#include <cmath>
#include <string>

#include "gps/NMEAInput.h"
#include "kernel/Maths.h"
#include "kernel/String.h"

inline std::string Text(const tString& text) { return text.ToUtf8().Get(); }

// A received sentence: the body with "*hh" and CR LF appended.
inline tString Sentence(const std::string& body) {
  tString text(body.c_str());
  FinishNMEASentence(text);
  return text;
}

constexpr double Radians(double degrees) { return degrees * kRadiansPerDegree; }
constexpr double DegreesOf(double radians) { return radians * kDegreesPerRadian; }
