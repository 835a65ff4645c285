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

// Set only for a field longer than 5 characters (hhmmss, seconds rounded).
void DecodeNMEATime(const tString& field, tDateTime& time);
// Set only for a field of exactly 6 characters (ddmmyy, years from 2000).
void DecodeNMEADate(const tString& field, tDateTime& date);
// Takes the next four fields of working (latitude, N/S, longitude, E/W);
// true on error. They are consumed in every case. A field is a position only
// as ddmm.mmm (dddmm.mmm): digits, the point and its decimals optional,
// within 90° (180°) and under 60 minutes.
bool DecodeNMEALatLon(tString& working, tLatLon& position);
// The next field of working as a decimal number; an empty field leaves value
// as it was.
void DecodeNMEANumber(tString& working, double& value);
// The same in degrees, given in radians, folded into [0, 2π); a value
// more than a turn out of range is refused as an empty field is.
void DecodeNMEADegrees(tString& working, double& value);
// Headings of HDG (deviation applied) and HDM, in radians, folded into
// [0, 2π); valid when the heading field was not empty and no more than a
// turn out of range.
void DecodeHDG(const tString& sentence, float& heading, bool& valid);
void DecodeHDM(const tString& sentence, float& heading, bool& valid);
