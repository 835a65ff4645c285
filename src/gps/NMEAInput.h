#pragma once
// Received NMEA 0183 sentences at the text level: validation, the 24-kind
// classifier, cutting fields one after another, finishing outgoing
// sentences with their checksum, and assembling a fix from the last
// received sentence of each kind.
//
// Re-entrant functions on the caller's values. The last-sentence table and
// the remembered position belong to the GPS state (its lock guards them);
// the assembly only reads the table.

#include <cstdint>

#include "gps/GPSFix.h"
#include "kernel/DateTime.h"
#include "kernel/LatLon.h"
#include "kernel/String.h"

enum eNMEASentenceKind : int32_t {
  kNMEAKindRMC = 0,
  kNMEAKindGGA = 1,
  kNMEAKindGSA = 2,
  kNMEAKindGSV1 = 3,  // GSV message 1; messages 2 to 4 follow
  kNMEAKindGSV4 = 6,
  kNMEAKindWRE = 7,
  kNMEAKindWPL = 8,
  kNMEAKindWRT = 9,
  kNMEAKindQuery = 10,  // "WII" at characters 3 to 5
  kNMEAKindRF1 = 11,
  kNMEAKindReceiverProprietary = 12,
  kNMEAKindReceiverVersion = 13,
  kNMEAKindReceiverSBAS = 14,
  kNMEAKindDSC = 15,
  kNMEAKindDSE = 16,
  kNMEAKindDSI = 17,  // DSC transponder initialise
  kNMEAKindDSR = 18,
  kNMEAKindHDG = 20,
  kNMEAKindHDM = 21,
  kNMEAKindOther = 23,  // too short, invalid or not listed
};

// Kinds 0..21 have a slot in the last-sentence table.
inline constexpr int32_t kNMEASlotCount = 22;
// A stored sentence is dropped this long after it arrived.
inline constexpr uint32_t kNMEASlotLifetimeMs = 6000;

eNMEASentenceKind ClassifyNMEASentence(const tString& sentence);
// "$", the body, "*", two upper-case hex digits of the checksum, CR LF.
bool ValidateNMEASentence(const tString& sentence);
// The next field of a working copy of a sentence; the copy is shortened so
// that it begins with the field's terminator. Empty for an empty field and
// once the "*" is reached.
tString NextNMEAField(tString& working);
// Appends "*", the checksum of everything after the "$", and CR LF.
void FinishNMEASentence(tString& text);

// Empties the slots whose expiry time (ms) has passed.
void ExpireNMEASentences(tString (&sentences)[kNMEASlotCount], const uint32_t (&expiry)[kNMEASlotCount],
                         uint32_t now);

// What one assembly yields for the GPS state.
struct tNMEAFixAssembly {
  tGPSFix Fix;
  tDateTime FixTime;
  int16_t SatelliteCount = 0;  // satellites in view, at most the satellites stored
  int16_t SatellitesUsed = 0;  // the GGA's satellites in use; 0 when it gave none
  tGPSSatellite Satellites[kGPSSatelliteCount];
  tGPSSatelliteTrack SkyView[kGPSSatelliteCount];
  tGPSDops Dops;
  int16_t CorrectionAge = 0;     // seconds
  int16_t ReferenceStation = 0;  // differential reference station
  double EstimatedError = 0.0;   // metres
  tString ReceiverVersion;       // empty when none was received
};

// Assembles a fix from the stored sentences (slots 0..21 by kind). remembered
// is the last position that passed the range check; it stands in when no
// usable position arrived and is updated with each good one (both 0 at
// start).
void AssembleNMEAFix(const tString (&sentences)[kNMEASlotCount], tLatLon& remembered, tNMEAFixAssembly& out);
