#include "gps/NMEAInput.h"

#include <algorithm>
#include <cmath>

#include "gps/NMEADecoders.h"
#include "kernel/Checksum.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {

// True when the units from position first spell text.
bool HasAt(const tString& sentence, int32_t first, const char* text) {
  for (int32_t i = 0; text[i] != 0; ++i) {
    if (first + i >= sentence.Length() || sentence.CodeAt(first + i) != static_cast<uint8_t>(text[i]))
      return false;
  }
  return true;
}

bool IsLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int32_t HexValue(uint16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case digits are not accepted
}

// The GSV message number test: 1 <= m <= 4 and m <= the message count.
int32_t GSVMessageNumber(const tString& sentence) {
  tString working(sentence);
  const int32_t count = NextNMEAField(working).ParseInteger();
  const int32_t number = NextNMEAField(working).ParseInteger();
  return number >= 1 && number <= 4 && number <= count ? number : 0;
}

struct tFormatterKind {
  const char* formatter;
  eNMEASentenceKind kind;
};

// In the order they are compared; GSV sits between GSA and WRE.
constexpr tFormatterKind kFormattersBeforeGSV[] = {
    {"WPL", kNMEAKindWPL},
    {"RMC", kNMEAKindRMC},
    {"GGA", kNMEAKindGGA},
    {"GSA", kNMEAKindGSA},
};
constexpr tFormatterKind kFormattersAfterGSV[] = {
    {"WRE", kNMEAKindWRE}, {"WRT", kNMEAKindWRT}, {"RF1", kNMEAKindRF1},
    {"DSC", kNMEAKindDSC}, {"DSE", kNMEAKindDSE}, {"DSI", kNMEAKindDSI},
    {"DSR", kNMEAKindDSR}, {"HDG", kNMEAKindHDG}, {"HDM", kNMEAKindHDM},
};

}  // namespace

bool ValidateNMEASentence(const tString& sentence) {
  const int32_t n = sentence.Length();
  if (n == 0 || sentence.CodeAt(0) != '$') return false;
  uint32_t sum = 0;
  int32_t i = 1;
  for (; i < n; ++i) {
    const uint16_t c = sentence.CodeAt(i);
    if (c == '*' || c == '\r') break;
    sum ^= c;
  }
  // Sentences without a checksum are refused.
  if (i + 4 >= n || sentence.CodeAt(i) != '*') return false;
  if (sum > 0xFF) return false;
  return HexValue(sentence.CodeAt(i + 1)) == static_cast<int32_t>(sum >> 4) &&
         HexValue(sentence.CodeAt(i + 2)) == static_cast<int32_t>(sum & 15) &&
         sentence.CodeAt(i + 3) == '\r' && sentence.CodeAt(i + 4) == '\n';
}

eNMEASentenceKind ClassifyNMEASentence(const tString& sentence) {
  if (sentence.Length() < 6) return kNMEAKindOther;
  if (HasAt(sentence, 3, "WII")) return kNMEAKindQuery;
  if (sentence.Length() >= 15 && HasAt(sentence, 1, "PSTMVER,APPVER")) return kNMEAKindReceiverVersion;
  if (sentence.Length() >= 10 && HasAt(sentence, 1, "PSTMSBAS,")) return kNMEAKindReceiverSBAS;
  if (HasAt(sentence, 1, "PSTM")) return kNMEAKindReceiverProprietary;
  if (!ValidateNMEASentence(sentence) || !IsLetter(sentence.CodeAt(1)) || !IsLetter(sentence.CodeAt(2)))
    return kNMEAKindOther;
  for (const tFormatterKind& entry : kFormattersBeforeGSV) {
    if (HasAt(sentence, 3, entry.formatter)) return entry.kind;
  }
  if (HasAt(sentence, 3, "GSV")) {
    const int32_t number = GSVMessageNumber(sentence);
    if (number > 0) return static_cast<eNMEASentenceKind>(kNMEAKindGSV1 + number - 1);
  }
  for (const tFormatterKind& entry : kFormattersAfterGSV) {
    if (HasAt(sentence, 3, entry.formatter)) return entry.kind;
  }
  return kNMEAKindOther;
}

tString NextNMEAField(tString& working) {
  const int32_t n = working.Length();
  const int32_t comma = working.Find(MakeUnit(','));
  if (comma < 0 || comma == n - 1) return tString();
  int32_t end = -1;
  for (const char terminator : {',', '*', '\r'}) {
    for (int32_t i = comma + 1; i < n; ++i) {
      if (working.CodeAt(i) == static_cast<uint8_t>(terminator)) {
        end = i;
        break;
      }
    }
    if (end >= 0) break;
  }
  if (end < 0) return tString();
  tString field = working.SubString(comma + 1, end - 1);
  working.Delete(0, end - 1);
  return field;
}

void FinishNMEASentence(tString& text) {
  AppendNmeaChecksum(text, 1);
  text.AppendChar('\r');
  text.AppendChar('\n');
}

void ExpireNMEASentences(tString (&sentences)[kNMEASlotCount], const uint32_t (&expiry)[kNMEASlotCount],
                         uint32_t now) {
  for (int32_t kind = 0; kind < kNMEASlotCount; ++kind) {
    // Millisecond counts wrap; a deadline is past when now has reached it.
    if (static_cast<int32_t>(now - expiry[kind]) >= 0) sentences[kind].Clear();
  }
}

namespace {

// The first field of the version sentence, " ARM " and the character after
// it taken out, cut before the fourth blank found by the receiver's own
// search (which starts again at the beginning after a failed search).
tString ReceiverVersionText(const tString& sentence) {
  tString working(sentence);
  tString text = NextNMEAField(working);
  const int32_t arm = text.FindString(tString(" ARM "), 0);
  if (arm >= 0 && arm + 5 < text.Length()) text.Delete(arm, arm + 5);
  int32_t found = -1;
  for (int32_t search = 0; search < 4; ++search) found = text.FindString(tString(" "), found + 1);
  if (found >= 0) text = text.SubString(0, found - 1);
  return text;
}

struct tSBASSatellite {
  int32_t number = 0;
  double elevation = 0.0;  // degrees
  double azimuth = 0.0;    // degrees
  int32_t signalToNoise = 0;
};

// A status whose satellite fields are out of range reports no satellite.
tSBASSatellite ReadSBASStatus(const tString& sentence) {
  tString working(sentence);
  NextNMEAField(working);
  NextNMEAField(working);
  const tString number = NextNMEAField(working);
  const tString elevation = NextNMEAField(working);
  const tString azimuth = NextNMEAField(working);
  const tString signalToNoise = NextNMEAField(working);
  tSBASSatellite sbas;
  tNMEASatelliteFields fields;
  if (!DecodeNMEASatellite(number, elevation, azimuth, signalToNoise, fields)) return sbas;
  sbas.number = fields.Number;
  sbas.elevation = fields.Elevation;
  sbas.azimuth = fields.Azimuth;
  sbas.signalToNoise = fields.SignalToNoise;
  return sbas;
}

// GSV satellites into the arrays; answers the satellites-in-view count the
// sentences gave and sets stored. SBAS satellites are taken off when the
// receiver's own status sentence reports the one it uses (it is appended
// from there); a receiver without that sentence, as any other talker on a
// port, has its SBAS satellites kept as GSV lists them. A satellite with a
// field out of range is refused, and not counted: stored, it would go back
// out in the unit's own GSV and GSA.
int32_t ReadSatellitesInView(const tString (&sentences)[kNMEASlotCount], bool sbasFromStatus,
                             tNMEAFixAssembly& out, int32_t& stored) {
  stored = 0;
  const tString& first = sentences[kNMEAKindGSV1];
  if (first.IsEmpty()) return 0;
  tString working(first);
  const int32_t messages = NextNMEAField(working).ParseInteger();
  if (messages < 1 || messages > 4) return 0;
  for (int32_t m = 0; m < messages; ++m) {
    if (sentences[kNMEAKindGSV1 + m].IsEmpty()) return 0;
  }
  int32_t count = 0;
  for (int32_t m = 0; m < messages; ++m) {
    working = sentences[kNMEAKindGSV1 + m];
    NextNMEAField(working);
    NextNMEAField(working);
    count = NextNMEAField(working).ParseInteger();
    while (stored < kGPSSatelliteCount) {
      const tString number = NextNMEAField(working);
      if (number.IsEmpty()) break;
      const tString elevation = NextNMEAField(working);
      const tString azimuth = NextNMEAField(working);
      const tString signalToNoise = NextNMEAField(working);
      tNMEASatelliteFields satellite;
      if (!DecodeNMEASatellite(number, elevation, azimuth, signalToNoise, satellite) ||
          (sbasFromStatus && satellite.Number >= 120 && satellite.Number <= 138)) {
        --count;
        continue;
      }
      tGPSSatelliteTrack& track = out.SkyView[stored];
      track.SatelliteNumber = satellite.Number;
      track.Azimuth = satellite.Azimuth * kRadiansPerDegree;
      track.Elevation = satellite.Elevation * kRadiansPerDegree;
      tGPSSatellite& entry = out.Satellites[stored];
      // A receiver gives a signal-to-noise value only for a satellite it
      // tracks.
      entry.Tracked = satellite.SignalToNoise > 0 ? 1 : 0;
      entry.SatelliteNumber = satellite.Number;
      entry.SignalToNoiseRatio = satellite.SignalToNoise;
      ++stored;
    }
  }
  return count;
}

// The most satellites in use a GGA can say: two digits. A larger or
// unreadable count is taken as none given.
constexpr double kLargestSatellitesUsed = 99.0;

// A dilution of precision is at least 0 and at most the 99.99 the unit's own
// sentences can write; another value leaves the one before, as an empty
// field does.
constexpr double kLargestDilution = 99.99;

void ReadDilution(tString& working, float& dilution) {
  double value = 0.0;
  if (DecodeNMEANumber(working, value, 0.0, kLargestDilution)) dilution = static_cast<float>(value);
}

void ReadGSA(const tString& sentence, bool ggaAltitude, int32_t stored, tNMEAFixAssembly& out) {
  tGPSFix& fix = out.Fix;
  tString working(sentence);
  NextNMEAField(working);
  const tString type = NextNMEAField(working);
  const int32_t fixType = type.ParseInteger();
  if (fixType == 1) {
    fix.PositionValid = 0;
    fix.AltitudeValid = 0;
  } else if (fixType == 2) {
    fix.AltitudeValid = 0;
  } else if (fixType == 3) {
    fix.AltitudeValid = ggaAltitude ? 1 : 0;
  }
  for (int32_t i = 0; i < 12; ++i) {
    int16_t number = 0;
    // A number out of range is passed over as an empty field is.
    if (!DecodeNMEASatelliteNumber(NextNMEAField(working), number)) continue;
    if (stored == 0) {
      // Without satellites in view the used numbers make the list.
      tGPSSatellite& entry = out.Satellites[i];
      entry.Tracked = 1;
      entry.UsedInSolution = 1;
      entry.DifferentialCorrectionsApplied = fix.Differential;
      entry.SatelliteNumber = number;
      continue;
    }
    for (tGPSSatellite& entry : out.Satellites) {
      if (entry.SatelliteNumber == number) {
        entry.Tracked = 1;
        entry.UsedInSolution = 1;
        entry.DifferentialCorrectionsApplied = fix.Differential;
        break;
      }
    }
  }
  ReadDilution(working, out.Dops.PositionDilution);
  ReadDilution(working, out.Dops.HorizontalDilution);
  ReadDilution(working, out.Dops.VerticalDilution);
}

// An altitude is refused beyond these, as an empty field is: nothing at sea
// lies a kilometre below mean sea level, and the unit writes at most five
// digits of metres.
constexpr double kLowestAltitudeMetres = -1000.0;
constexpr double kHighestAltitudeMetres = 99999.0;

}  // namespace

void AssembleNMEAFix(const tString (&sentences)[kNMEASlotCount], tLatLon& remembered, tNMEAFixAssembly& out) {
  out = tNMEAFixAssembly();
  tGPSFix& fix = out.Fix;

  if (!sentences[kNMEAKindReceiverVersion].IsEmpty())
    out.ReceiverVersion = ReceiverVersionText(sentences[kNMEAKindReceiverVersion]);
  tSBASSatellite sbas;
  if (!sentences[kNMEAKindReceiverSBAS].IsEmpty()) sbas = ReadSBASStatus(sentences[kNMEAKindReceiverSBAS]);

  tLatLon rmcPosition, ggaPosition;
  bool rmcUsable = false, ggaUsable = false;
  if (!sentences[kNMEAKindRMC].IsEmpty()) {
    tString working(sentences[kNMEAKindRMC]);
    const bool timed = DecodeNMEATime(NextNMEAField(working), out.FixTime);
    fix.PositionValid = NextNMEAField(working).Equals(tString("A")) ? 1 : 0;
    rmcUsable = !DecodeNMEALatLon(working, rmcPosition);
    DecodeNMEANumber(working, fix.SpeedOverGround);
    DecodeNMEADegrees(working, fix.CourseOverGround);
    // Without its time of day a date would set the clock to that day's
    // midnight: the fix time stays undated, and the clock as it is.
    const tString date = NextNMEAField(working);
    if (timed) DecodeNMEADate(date, out.FixTime);
  }

  bool ggaAltitude = false;
  bool ggaThreeDimensional = false;
  if (!sentences[kNMEAKindGGA].IsEmpty()) {
    tString working(sentences[kNMEAKindGGA]);
    NextNMEAField(working);
    ggaUsable = !DecodeNMEALatLon(working, ggaPosition);
    const int32_t quality = NextNMEAField(working).ParseInteger();
    fix.Differential = quality == 2 ? 1 : 0;
    double used = 0.0;
    DecodeNMEANumber(working, used, 0.0, kLargestSatellitesUsed);
    out.SatellitesUsed = static_cast<int16_t>(used);
    // What the GGA says of the fix's dimensions, for a receiver that sends
    // no GSA: a fix (quality 1 to 5) from four or more satellites is a
    // three-dimensional one when it carries an altitude.
    ggaThreeDimensional = quality >= 1 && quality <= 5 && out.SatellitesUsed >= 4;
    ReadDilution(working, out.Dops.HorizontalDilution);
    // The antenna's height above mean sea level, which is what the fix keeps
    // (and the unit's own GGA writes back): the geoidal separation that
    // follows says where the ellipsoid lies, and takes no part in it.
    double metres = 0.0;
    if (DecodeNMEANumber(working, metres, kLowestAltitudeMetres, kHighestAltitudeMetres)) {
      fix.Altitude = MetresToFeet(metres);
      ggaAltitude = true;
    }
    NextNMEAField(working);  // M
    NextNMEAField(working);  // geoidal separation
    NextNMEAField(working);  // M
    out.CorrectionAge = static_cast<int16_t>(NextNMEAField(working).ParseInteger());
    out.ReferenceStation = static_cast<int16_t>(NextNMEAField(working).ParseInteger());
  }

  int32_t stored = 0;
  const bool sbasFromStatus = !sentences[kNMEAKindReceiverSBAS].IsEmpty();
  int32_t count = ReadSatellitesInView(sentences, sbasFromStatus, out, stored);
  if (sbas.number > 0 && stored < kGPSSatelliteCount) {
    tGPSSatellite& entry = out.Satellites[stored];
    entry.Tracked = fix.Differential;
    entry.UsedInSolution = fix.Differential;
    entry.SatelliteNumber = static_cast<int16_t>(sbas.number);
    entry.SignalToNoiseRatio = static_cast<int16_t>(sbas.signalToNoise);
    tGPSSatelliteTrack& track = out.SkyView[stored];
    track.SatelliteNumber = entry.SatelliteNumber;
    track.Elevation = sbas.elevation * kRadiansPerDegree;
    track.Azimuth = sbas.azimuth * kRadiansPerDegree;
    ++stored;
    ++count;
  }
  // The in-view count is the sender's number: the sky view holds only what
  // was stored, and its readers index by the count.
  out.SatelliteCount = static_cast<int16_t>(std::clamp(count, 0, stored));

  // A GSA, when one came, has the last word on the fix type.
  if (ggaAltitude && ggaThreeDimensional) fix.AltitudeValid = 1;
  if (!sentences[kNMEAKindGSA].IsEmpty()) ReadGSA(sentences[kNMEAKindGSA], ggaAltitude, stored, out);

  // Without a GSA's position dilution, the GGA's horizontal one gives the
  // estimate: a receiver of RMC and GGA only is not left without one.
  const double dilution =
      out.Dops.PositionDilution > 0.0f ? out.Dops.PositionDilution : out.Dops.HorizontalDilution;
  out.EstimatedError = dilution * (fix.Differential != 0 ? 3.0 : 5.0);

  tLatLon position;
  if (rmcUsable) {
    position = rmcPosition;
  } else if (ggaUsable) {
    position = ggaPosition;
  } else {
    fix.PositionValid = 0;
    fix.AltitudeValid = 0;
    fix.Differential = 0;
    fix.Latitude = remembered.latitude;
    fix.Longitude = remembered.longitude;
    return;
  }
  if (std::fabs(position.latitude) > kPi || std::fabs(position.longitude) > kPi) {
    position = remembered;
  } else {
    remembered = position;
  }
  fix.Latitude = position.latitude;
  fix.Longitude = position.longitude;
}
