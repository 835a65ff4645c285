#pragma once
// The unit's own NMEA 0183 sentences: pure builders that turn a fix,
// navigation values, the time or sounder values into a sentence body from
// "$" on, without checksum or line end (the serial server finishes it with
// FinishNMEASentence), the field formatters they share, and the receiver's
// differential-correction sentence.
//
// Stateless; each call writes only its output strings.

#include <cstdint>

#include "gps/GPSFix.h"
#include "kernel/LatLon.h"

class tString;
class tDateTime;

// Bits of the output-sentence mask (serial option 19).
enum eNMEAOutputSentence : uint32_t {
  kNMEAOutputGLL = 0x1,
  kNMEAOutputRMB = 0x2,
  kNMEAOutputRMC = 0x4,
  kNMEAOutputAPB = 0x8,
  kNMEAOutputGGA = 0x10,
  kNMEAOutputGSA = 0x20,
  kNMEAOutputGSV = 0x40,
  kNMEAOutputVLW = 0x80,
  kNMEAOutputVHW = 0x100,
  kNMEAOutputMTW = 0x200,
  kNMEAOutputDPT = 0x400,
  kNMEAOutputDBT = 0x800,
  kNMEAOutputBWC = 0x1000,
};

// What the navigation builders read of the navigation package's update:
// the fix it repeats and the active leg's values.
struct tNMEANavigation {
  tGPSFix Fix;
  uint8_t Navigating = 0;
  double DistanceToDestination = 0.0;  // nautical miles
  double BearingToDestination = 0.0;   // radians true
  double LegCourseAbeam = 0.0;         // radians true
  double CrossTrackError = 0.0;        // nautical miles, signed
  double VelocityMadeGood = 0.0;       // knots, signed
};

// GSV needs at most this many strings (13 satellites, four to a sentence).
inline constexpr int32_t kGSVSentenceCount = 4;

// Field formatters: each clears out and writes its field group.
void FormatLatLonFields(double latitude, double longitude, tString& out);  // ddmm.mmmm,N,dddmm.mmmm,E
void FormatCrossTrackField(double crossTrackError, tString& out);          // x.xx,L or R
void FormatDistanceField(double distance, tString& out);                   // at most 999.99
void FormatBearingField(double angle, tString& out);                       // 0.0 to 360.0
void FormatSpeedField(double speed, tString& out);                         // at most 999.9
void FormatSignedSpeedField(double speed, tString& out);                   // -999.9 to 999.9
void FormatDopField(float dilution, tString& out);                         // at most 99.99
void FormatTimeField(const tDateTime& time, tString& out);                 // hhmmss
void FormatDateField(const tDateTime& time, tString& out);                 // ddmmyy
void FormatAltitudeField(double altitude, tString& out);                   // whole metres

// A destination number of -1 stands for a named destination where said.
void BuildGPAPB(const tNMEANavigation& navigation, const tString& destinationName, bool arrivalCircle,
                bool perpendicularPassed, int32_t destinationNumber, tString& out);
void BuildGPGLL(const tGPSFix& fix, const tDateTime& time, tString& out);
void BuildGPRMB(const tNMEANavigation& navigation, bool arrivalCircle, bool perpendicularPassed,
                int32_t originNumber, int32_t destinationNumber, double destinationLatitude,
                double destinationLongitude, tString& out);
// Empty while not navigating: there is nothing to send.
void BuildGPBWC(const tNMEANavigation& navigation, const tDateTime& time, const tLatLon& destination,
                const tString& destinationName, int32_t destinationNumber, tString& out);
// variation: radians, east positive; any angle, written as -180..180 degrees.
void BuildGPRMC(const tGPSFix& fix, const tDateTime& time, double variation, tString& out);
// The satellites in use are those flagged used; when none is, the
// receiver's own count (reportedUsed, 0 when it gave none).
void BuildGPGGA(const tGPSFix& fix, const tDateTime& time,
                const tGPSSatellite (&satellites)[kGPSSatelliteCount], int32_t reportedUsed,
                const tGPSDops& dops, int32_t correctionAge, int32_t referenceStation, tString& out);
void BuildGPGSA(const tGPSFix& fix, const tGPSSatellite (&satellites)[kGPSSatelliteCount],
                const tGPSDops& dops, tString& out);
// Send the first string, then each following one while it is not empty.
void BuildGPGSV(int32_t satellitesInView, const tGPSSatellite (&satellites)[kGPSSatelliteCount],
                const tGPSSatelliteTrack (&skyView)[kGPSSatelliteCount], tString (&out)[kGSVSentenceCount]);
void BuildSDVLW(double distance, tString& out);
void BuildSDVHW(bool valid, double speed, tString& out);
void BuildSDMTW(bool valid, double temperature, tString& out);
void BuildSDDBT(bool valid, double depth, tString& out);
void BuildSDDPT(bool valid, double depth, double offset, tString& out);

// "$PSRF108," count, then each byte in decimal.
void BuildPSRF108(int32_t count, const uint8_t* bytes, tString& out);
