// The serial server's sentence dispatch: one received sentence, on the
// server's task, routed by its kind to the query answer, the receiver, the
// waypoint store, the heading of the NMEA 0183 data source and the GPS
// state's sentence table and fix.
//
// The settings are copied under the server's lock; the GPS state, data
// storage and the event generator are called without it.

#include "diagnostics/PackageTests.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSState.h"
#include "gps/NMEADecoders.h"
#include "gps/NMEAInput.h"
#include "gps/PackageGPS.h"
#include "gps/SerialServer.h"
#include "kernel/ComPort.h"
#include "kernel/DateTime.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "n2k/Vekt2kMFD.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kTestStartMode = 1;
// The answers to a production test's "WII" query: before and after the
// first GPS data.
constexpr const char* kQueryAnswerNoData = "$PRWIBIT,0000,0000,0000,0000,0001,0001,0,0,13,0,01.41";
constexpr const char* kQueryAnswerData = "$PRWIBIT,0000,0000,0000,0000,0000,0001,0,0,13,0,01.41";
// The firmware waited with a counted loop before it answered.
constexpr uint32_t kQueryAnswerDelayMs = 2;

tDateTime UtcNow() {
  tDateTime now;
  now.FromSeconds(GetGPSState().ClockSeconds());
  return now;
}

// Deletes every stored waypoint named name, from the last one back so that
// the positions of those still to be looked at do not move.
void DeleteWaypointsNamed(const tString& name) {
  tInterfaceDataStorage storage;
  int16_t count = 0;
  if (storage.GetWaypointCount(count) != 0) return;
  for (int32_t position = count - 1; position >= 0; --position) {
    int16_t slot = -1;
    tWaypointRecord stored;
    if (storage.GetWaypointSlot(position, slot) != 0 || slot < 0) continue;
    if (storage.GetWaypoint(slot, stored) != 0) continue;
    if (stored.Name == name) storage.DeleteWaypoint(slot);
  }
}

void AddWaypoint(const tWaypointRecord& record) {
  int16_t slot = -1;
  tInterfaceDataStorage().AddWaypoint(record, slot);
  tPackageEventGenerator().PostRedrawEvent(kWaypointsAddedEvent);
}

void CopyAssembly(const tNMEAFixAssembly& in, tGPSAssembledFix& out) {
  out.Fix = in.Fix;
  out.Time = in.FixTime;
  out.SatelliteCount = in.SatelliteCount;
  out.SatellitesUsed = in.SatellitesUsed;
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
    out.Satellites[i] = in.Satellites[i];
    out.Tracks[i] = in.SkyView[i];
  }
  out.Dops = in.Dops;
  out.AgeOfCorrections = in.CorrectionAge;
  out.ReferenceStation = in.ReferenceStation;
  out.EstimatedErrorMetres = in.EstimatedError;
  out.ReceiverVersion = in.ReceiverVersion;
}

// Fix sentences from the NMEA port are taken when the external-GPS flags
// both ask for them, and whenever no receiver of the unit's own is in use:
// its port is closed when the model has none, when the GPS source chosen is
// another device, or when no device stands for it. Otherwise the receiver's
// fix is not mixed with another's.
bool TakesFixFromNmeaPort(const tSerialPortSettings& s) {
  return (s.ExternalGpsA && s.ExternalGpsB) || !Serial.Port(kReceiverPort);
}

}  // namespace

void tSerialServer::DispatchSentence(const tString& text, int16_t port) {
  const int32_t kind = ClassifyNMEASentence(text);
  const tSerialPortSettings s = PortSettings();
  if (kind >= kNMEAKindRMC && kind <= kNMEAKindGSV4 && port != kReceiverPort && !TakesFixFromNmeaPort(s))
    return;
  if (kind == kNMEAKindOther) return;
  if (kind == kNMEAKindQuery) {
    AnswerQuery();
    return;
  }
  if (kind == kNMEAKindRF1) {
    const tCharRef bytes = text.ToUtf8();
    Serial.Send(kReceiverPort, bytes.Get(), bytes.Length());
    ReceiverCheck();
    return;
  }
  if (GetStartMode() == kTestStartMode) RunReceiverChecks();

  if (s.NmeaInputOn || s.ExternalGpsB) {
    switch (kind) {
      case kNMEAKindWPL:
      case kNMEAKindDSC:
      case kNMEAKindDSE: TakeWaypointSentence(kind, text); return;
      case kNMEAKindHDG:
      case kNMEAKindHDM: TakeHeading(kind, text); break;
      default: break;
    }
  }
  if (receiverNmea_ || s.ExternalGpsA || s.NmeaInputOn || s.ExternalGpsB) TakeGPSSentence(kind, text);
}

void tSerialServer::AnswerQuery() {
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  if (!burnIn) return;
  Pause(kQueryAnswerDelayMs);
  SendSentence(tString(GetGPSState().HasReceivedFix() ? kQueryAnswerData : kQueryAnswerNoData));
}

bool tSerialServer::ReceiverCheck() {
  const uint32_t now = GetMilliseconds();
  if (checkedOnce_ && static_cast<int32_t>(now - lastCheck_) < static_cast<int32_t>(kReceiverCheckIntervalMs))
    return false;
  checkedOnce_ = true;
  lastCheck_ = now;
  return now >= kReceiverCheckRunTimeMs;
}

void tSerialServer::RunReceiverChecks() {
  tPackageGPS gps;
  if (!firstCheckDone_) {
    gps.QueryReceiver();
    firstCheckDone_ = ReceiverCheck();
  }
  tGPSState& state = GetGPSState();
  if (!secondCheckDone_ && state.HasReceivedFix() && !state.GetReceiverVersion().Equals(tString("Unknown"))) {
    gps.QueryReceiver();
    secondCheckDone_ = ReceiverCheck();
  }
}

void tSerialServer::TakeWaypointSentence(int32_t kind, const tString& text) {
  if (kind == kNMEAKindWPL) {
    tWaypointRecord record;
    if (DecodeWPL(record, text, UtcNow())) return;
    DeleteWaypointsNamed(record.Name);
    AddWaypoint(record);
    return;
  }
  if (kind == kNMEAKindDSC) {
    tWaypointRecord record;
    const eDSCResult result = DecodeDSC(record, text, UtcNow());
    if (result == kDSCExpansionFollows) pendingDSC_ = record;
    if (result != kDSCComplete) return;
    // A caller repeating its call moves its one waypoint rather than adding
    // another beside it.
    DeleteWaypointsNamed(record.Name);
    AddWaypoint(record);
    return;
  }
  if (pendingDSC_.Name.IsEmpty()) return;
  if (DecodeDSE(pendingDSC_, text) != kDSEComplete) return;
  // The whole name: comparing only the first eight characters would take
  // another caller's waypoint whose MMSI shares them.
  DeleteWaypointsNamed(pendingDSC_.Name);
  AddWaypoint(pendingDSC_);
  // A repeated expansion finds no call to append to and is dropped.
  pendingDSC_ = tWaypointRecord();
}

void tSerialServer::TakeHeading(int32_t kind, const tString& text) {
  float heading = 0.0f;
  bool valid = false;
  if (kind == kNMEAKindHDG)
    DecodeHDG(text, heading, valid);
  else
    DecodeHDM(text, heading, valid);
  // Both are magnetic: HDG's heading is the compass's, corrected by its
  // deviation; the unit's variation makes it true.
  tPackageEventGenerator().StoreNmeaHeading(heading, valid, true);
}

void tSerialServer::TakeGPSSentence(int32_t kind, const tString& text) {
  tGPSState& state = GetGPSState();
  const uint32_t now = GetMilliseconds();
  state.StoreSentence(kind, text, now);
  if (kind != kNMEAKindRMC) return;
  state.OnNMEAData();
  tString table[kNMEASentenceKinds];
  state.CopySentences(table, now);
  tNMEAFixAssembly assembly;
  AssembleNMEAFix(table, remembered_, assembly);
  // The node decides whether this unit is the network's GPS source; without
  // a node the unit's own receiver is.
  tVekt2kMFD* node = GetNmea2000MfdNode();
  tGPSInputSource source;
  if (node != nullptr && !node->PublishGpsFix(assembly, &source)) return;
  state.TakeSource(source);
  tGPSAssembledFix fix;
  CopyAssembly(assembly, fix);
  state.SetAssembledFix(fix);
}
