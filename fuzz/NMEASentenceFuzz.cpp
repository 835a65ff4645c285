// Received NMEA 0183 text, one sentence a line as the serial scanner hands
// them over: each is classified and cut into fields, the decoders run on it,
// classified GPS sentences fill the slot table and every RMC assembles a
// fix, which is then sent out again through the builders. No position that
// a decoder accepts, and no position of a fix, lies outside latitude ±90°
// and longitude ±180° or fails to be finite.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "gps/NMEADecoders.h"
#include "gps/NMEAInput.h"
#include "gps/NMEAOutput.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// slack covers a position that went through Mercator metres and back.
void CheckInRange(const tLatLon& position, double slack = 0.0) {
  Check(std::isfinite(position.latitude) && std::isfinite(position.longitude));
  Check(std::fabs(position.latitude) <= kHalfPi + slack && std::fabs(position.longitude) <= kPi + slack);
}

void CheckInRange(const tMercatorPoint& point) { CheckInRange(MercatorToLatLon(point), 1e-6); }

// The position fields wherever they may start: the latitude is the first,
// second or third field of the sentences that carry one, and a fuzzed
// sentence may put it anywhere.
void CheckEveryLatLon(const tString& sentence) {
  tString from(sentence);
  for (int32_t skipped = 0; skipped < 16; ++skipped) {
    tString working(from);
    tLatLon position{7.0, 7.0};  // out of range: a decoder that accepts must set both
    if (!DecodeNMEALatLon(working, position)) CheckInRange(position);
    const int32_t before = from.Length();
    NextNMEAField(from);
    if (from.Length() == before) break;
  }
}

void SendOut(const tNMEAFixAssembly& fix) {
  Check(fix.SatelliteCount >= 0 && fix.SatelliteCount <= kGPSSatelliteCount);
  tString out;
  BuildGPRMC(fix.Fix, fix.FixTime, 0.0, out);
  FinishNMEASentence(out);
  Check(ClassifyNMEASentence(out) == kNMEAKindRMC);
  BuildGPGGA(fix.Fix, fix.FixTime, fix.Satellites, fix.SatellitesUsed, fix.Dops, fix.CorrectionAge,
             fix.ReferenceStation, out);
  FinishNMEASentence(out);
  Check(ClassifyNMEASentence(out) == kNMEAKindGGA);
  BuildGPGSA(fix.Fix, fix.Satellites, fix.Dops, out);
  FinishNMEASentence(out);
  Check(ClassifyNMEASentence(out) == kNMEAKindGSA);
  tString gsv[kGSVSentenceCount];
  BuildGPGSV(fix.SatelliteCount, fix.Satellites, fix.SkyView, gsv);
  for (int32_t i = 0; i < kGSVSentenceCount && !gsv[i].IsEmpty(); ++i) {
    FinishNMEASentence(gsv[i]);
    Check(ClassifyNMEASentence(gsv[i]) == kNMEAKindGSV1 + i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  tString slots[kNMEASlotCount];
  tLatLon remembered;
  tWaypointRecord pending;
  tDateTime now;
  now.FromSeconds(770000000);
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    // The scanner's sentence: up to the CR, with CR LF after it.
    tString sentence = tString::FromBytes(data + start, static_cast<int32_t>(end - start));
    sentence.AppendChar('\n');
    start = end + 1;

    const eNMEASentenceKind kind = ClassifyNMEASentence(sentence);
    Check(kind >= 0 && kind <= kNMEAKindOther && kind != 19 && kind != 22);
    // Fields end: every call either shortens the working copy or gives an
    // empty field that leaves it as it was.
    tString working(sentence);
    for (int32_t calls = 0; calls <= sentence.Length() + 1; ++calls) {
      const int32_t before = working.Length();
      const tString field = NextNMEAField(working);
      if (working.Length() == before) break;
      Check(field.Length() < before);
    }
    tDateTime time;
    DecodeNMEATime(sentence, time);
    DecodeNMEADate(sentence, time);
    float heading = 0.0f;
    bool valid = false;
    DecodeHDG(sentence, heading, valid);
    DecodeHDM(sentence, heading, valid);
    CheckEveryLatLon(sentence);
    tWaypointRecord waypoint;
    if (!DecodeWPL(waypoint, sentence, now)) CheckInRange(waypoint.Position);
    const eDSCResult call = DecodeDSC(waypoint, sentence, now);
    if (call != kDSCInvalid) CheckInRange(waypoint.Position);
    if (call == kDSCExpansionFollows) pending = waypoint;
    if (!pending.Name.IsEmpty()) {
      (void)DecodeDSE(pending, sentence);
      CheckInRange(pending.Position);
    }

    if (kind < kNMEASlotCount) slots[kind] = sentence;
    if (kind == kNMEAKindRMC) {
      tNMEAFixAssembly fix;
      AssembleNMEAFix(slots, remembered, fix);
      CheckInRange(tLatLon{fix.Fix.Latitude, fix.Fix.Longitude});
      CheckInRange(remembered);
      SendOut(fix);
    }
  }
  return 0;
}
