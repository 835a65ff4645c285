#pragma once
// Decoders of received NMEA 0183 data: DSC calls and their DSE expansions
// and WPL sentences into waypoint records, and the small field decoders
// (time, date, latitude and longitude, numbers, headings) that the fix
// assembly uses as well.
//
// Stateless; the serial server keeps a DSC call pending until its expansion
// arrives. Sentences are read through working copies: the caller's text is
// never changed, except where a working copy is passed in on purpose.

#include <cstdint>

#include "kernel/LatLon.h"

class tString;
class tDateTime;
class tWaypointRecord;

// Results of DecodeDSC.
enum eDSCResult : int32_t {
  kDSCInvalid = 0,
  kDSCExpansionFollows = 1,
  kDSCComplete = 2,
};

// Results of DecodeDSE.
enum eDSEResult : int32_t {
  kDSENotThisCall = 0,
  kDSEMoreFollow = 1,
  kDSEComplete = 2,
};

// Beyond any quantity a sentence carries; the default range of
// DecodeNMEANumber.
inline constexpr double kLargestNMEANumber = 1e9;

// Waypoint symbols the decoders give.
inline constexpr int32_t kDSCDistressSymbol = 116;  // category "12"
inline constexpr int32_t kDSCCallSymbol = 118;
inline constexpr int32_t kDSCBuddySymbol = 101;
inline constexpr int32_t kWPLSymbol = 10000;

// A DSC call into a waypoint named by the caller's MMSI; now gives the date
// of the call's time. A position field that is not ten digits (a quadrant
// digit, then degrees and minutes in range) makes the call invalid: a
// waypoint without its position would stand at 0° 0°.
eDSCResult DecodeDSC(tWaypointRecord& record, const tString& sentence, const tDateTime& now);
// Applies an expansion to the pending call (matched by MMSI).
eDSEResult DecodeDSE(tWaypointRecord& pending, const tString& sentence);
// True when the position is bad (the sentence is dropped); the creation
// time is now.
bool DecodeWPL(tWaypointRecord& record, const tString& sentence, const tDateTime& now);

// Set only for a time of day as hhmmss with optional decimals of the
// second (rounded, so 59.6 gives 60): hours to 23, minutes to 59; true when
// set. Anything else is refused and leaves time as it was.
bool DecodeNMEATime(const tString& field, tDateTime& time);
// Set only for a date as six digits ddmmyy (years from 2000) that the
// calendar has and the clock can count (to 2068); true when set.
bool DecodeNMEADate(const tString& field, tDateTime& date);
// Takes the next four fields of working (latitude, N/S, longitude, E/W);
// true on error. They are consumed in every case. A field is a position only
// as ddmm.mmm (dddmm.mmm): digits, the point and its decimals optional,
// within 90° (180°) and under 60 minutes.
bool DecodeNMEALatLon(tString& working, tLatLon& position);
// The next field of working as a decimal number from lowest to highest:
// an optional minus sign, digits, a point and its decimals. An empty field,
// or one that is no such number or out of range (an exponent, "nan"), leaves
// value as it was; true when the value was taken.
bool DecodeNMEANumber(tString& working, double& value, double lowest = -kLargestNMEANumber,
                      double highest = kLargestNMEANumber);
// A satellite as GSV lists it: its number (1 to 999, the widest numbering
// in use ending at 437), elevation (0 to 90°), azimuth (0° up to a turn)
// and signal-to-noise ratio (0 to 99 dB), each but the number possibly
// empty (read as 0). False when a field is no such value: the satellite is
// refused, as a position field that is no position is.
struct tNMEASatelliteFields {
  int16_t Number = 0;
  double Elevation = 0.0;  // degrees
  double Azimuth = 0.0;    // degrees
  int16_t SignalToNoise = 0;
};
bool DecodeNMEASatellite(const tString& number, const tString& elevation, const tString& azimuth,
                         const tString& signalToNoise, tNMEASatelliteFields& satellite);
// A satellite number alone (GSA); false for an empty field or one out of
// range.
bool DecodeNMEASatelliteNumber(const tString& field, int16_t& number);
// The same in degrees, given in radians, folded into [0, 2π); a value
// more than a turn out of range, or no such number, is refused as an empty
// field is.
void DecodeNMEADegrees(tString& working, double& value);
// Headings of HDG (deviation applied) and HDM, in radians, folded into
// [0, 2π); valid when the heading field was not empty and no more than a
// turn out of range.
void DecodeHDG(const tString& sentence, float& heading, bool& valid);
void DecodeHDM(const tString& sentence, float& heading, bool& valid);
