// The display's receive side: the selected position source (or the one
// standing in for it while it is quiet) feeds the GPS state, another
// display's backlight level is applied, satellites in view go to the GPS
// state and a received waypoint is stored.

#include <algorithm>

#include "events/N2kGpsInputs.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSState.h"
#include "gps/Positions.h"
#include "graphics/GraphicsState.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kMainDeviceRx.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/N2kServices.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// Adds to the common receive side what the display needs: position data go on to the GPS state,
// and three further messages are handled by functions registered here. An overriding handler first
// asks the position feed about the sender, queues a copy of the raw fields if it feeds, and,
// except for the dilutions, lets the base store the readings whoever sent them. Work for the GPS
// state and the interface is deferred until after the stack's steps, because the handlers run
// under the host lock. The functions reach the object through the shared receive side pointer.
constexpr uint32_t kPgnBacklight = 65291;
constexpr uint32_t kPgnSatellites = 129540;
constexpr uint32_t kPgnWaypoints = 130074;
constexpr uint16_t kBacklightMaker = 140;

// The cast requires the current receive side to be the display's; the functions using it are
// registered by that class's constructor alone. A null pointer stays null.
tVekt2kMainDeviceRxMFD* DisplaySide() {
  return static_cast<tVekt2kMainDeviceRxMFD*>(GetNmea2000ReceiveSide());
}

void ReceiveBacklight(N2kMsg* message) {
  // Other makers may use the same proprietary number with another layout, so the code is checked
  // before parsing.
  if (message == nullptr || N2kManufacturerCode(message) != kBacklightMaker) return;
  N2kPgn65291 record{};
  N2kParsePgn65291(message, &record);
  if (tVekt2kMainDeviceRxMFD* side = DisplaySide()) side->OnBacklightLevel(record);
}

void ReceiveSatellites(N2kMsg* message) {
  // The device is required, as its NAME decides whether the satellites belong to the source being
  // fed.
  if (message == nullptr || message->Device == nullptr) return;
  N2kSatellitesInView record{};
  N2kParsePgn129540(message, &record);
  if (tVekt2kMainDeviceRxMFD* side = DisplaySide())
    side->OnSatellitesInView(record, tVekt2kName::Of(N2kNameValue(message->Device)));
}

void ReceiveWaypoints(N2kMsg* message) {
  // No device is asked for: a waypoint is stored whoever sends it.
  if (message == nullptr) return;
  N2kWaypointList record{};
  N2kParsePgn130074(message, &record);
  if (tVekt2kMainDeviceRxMFD* side = DisplaySide()) side->OnWaypointList(record);
}

}  // namespace

// The base constructor has already registered the common table, whose rows reach the overrides
// below by virtual call.
tVekt2kMainDeviceRxMFD::tVekt2kMainDeviceRxMFD(tVekt2k* node) : tVekt2kMainDeviceRx(node) {
  node_->RegisterReceive(kPgnBacklight, kN2kSingleFrame, &ReceiveBacklight, 0);
  node_->RegisterReceive(kPgnSatellites, kN2kMultiPacket, &ReceiveSatellites, 0);
  node_->RegisterReceive(kPgnWaypoints, kN2kMultiPacket, &ReceiveWaypoints, 0);
}

tVekt2kMainDeviceRxMFD::~tVekt2kMainDeviceRxMFD() = default;

void tVekt2kMainDeviceRxMFD::OnPositionRapidUpdate(const N2kPositionRapid& r, const tVekt2kName& sender,
                                                   uint8_t address) {
  // Noted with or without a fix, and before FeedsPosition, which decides on the feed's state
  // including this message.
  NotePosition(sender, N2kHasValidPosition(r));
  // FeedsPosition may queue a source notice, so the position must be queued after it. The raw
  // fields are copied, because the record lives on the stack of the receiving function and is gone
  // when the lambda runs.
  if (FeedsPosition(sender))
    node_->DeferAfterSteps(
        [latitude = r.Latitude, longitude = r.Longitude] { N2kInputPosition(latitude, longitude); });
  tVekt2kMainDeviceRx::OnPositionRapidUpdate(r, sender, address);
}

void tVekt2kMainDeviceRxMFD::OnCogSogRapidUpdate(const N2kCogSogRapid& r, const tVekt2kName& sender,
                                                 uint8_t address) {
  // Sent on unconverted, reference included; the base below does its own conversion for the stored
  // readings.
  if (FeedsValues(sender))
    node_->DeferAfterSteps(
        [reference = r.Reference, cog = r.Cog, sog = r.Sog] { N2kInputCOGSOG(reference, cog, sog); });
  tVekt2kMainDeviceRx::OnCogSogRapidUpdate(r, sender, address);
}

void tVekt2kMainDeviceRxMFD::OnGnssPositionData(const N2kGnssPosition& r, const tVekt2kName& sender,
                                                uint8_t address) {
  NotePosition(sender, N2kHasValidPosition(r));
  if (FeedsPosition(sender)) {
    // All fields are passed raw, including "not available" codes. The method is packed with the
    // system type: method 1 and type 3 give 0x31, and masking keeps a larger method out of the
    // high half.
    tGNSSPositionData data;
    data.Days = r.Date;
    data.TimeOfDay = r.Time;
    data.Latitude = r.Latitude;
    data.Longitude = r.Longitude;
    data.Altitude = r.Altitude;
    // The GPS state reads whether there is a fix, and how good, from the
    // method; the system's type goes in the high half.
    data.Method = static_cast<uint8_t>((r.Method & 0x0F) | (r.GnssType << 4));
    data.Dilution = r.Pdop;
    data.GeoidalSeparation = r.GeoidalSeparation;
    data.Satellites = r.Satellites;
    node_->DeferAfterSteps([data] { N2kInputGNSSPositionData(data); });
  }
  tVekt2kMainDeviceRx::OnGnssPositionData(r, sender, address);
}

void tVekt2kMainDeviceRxMFD::OnGnssDops(const N2kGnssDops& r, const tVekt2kName& sender, uint8_t) {
  // No base call follows, since the base stores nothing from this message.
  if (FeedsValues(sender))
    node_->DeferAfterSteps(
        [h = r.Hdop, v = r.Vdop, t = r.Tdop, mode = r.ActualMode] { N2kInputDOP(h, v, t, mode); });
}

// Integer division rounds down: 55 percent gives 5 and 99 gives 9. A byte above 100, such as 255,
// would give 25 and is held at 10.
int32_t BrightnessOfBacklightLevel(uint8_t percent) { return std::clamp(percent * 10 / 100, 0, 10); }

void tVekt2kMainDeviceRxMFD::OnBacklightLevel(const N2kPgn65291& r) {
  tDisplaySettings settings;
  // Loaded first because the whole record is saved again; the other settings must go back
  // unchanged.
  GraphicsState.LoadDisplaySettings(settings);
  settings.Brightness = static_cast<int16_t>(BrightnessOfBacklightLevel(r.A));
  // Applied without sending the level on: the sender already knows it.
  GraphicsState.SaveDisplaySettings(settings, 0);
}

void tVekt2kMainDeviceRxMFD::OnSatellitesInView(const N2kSatellitesInView& r, const tVekt2kName& sender) {
  // FeedsValues also notes the report, so it is called even though the satellites of other senders
  // are then ignored.
  if (!FeedsValues(sender)) return;
  tN2kSatellitesInView view;
  view.Count = r.Count;
  // Limited by the count sent, the received array and the destination array, so a large count
  // cannot run past either.
  const int kept = std::min<int>({r.Count, N2kSatellitesInView::kSatellites, kN2kSatelliteCapacity});
  for (int i = 0; i < kept; ++i) {
    const N2kSatellite& in = r.Satellites[i];
    tN2kSatellite& out = view.Satellites[i];
    out.Number = in.Prn;
    out.Elevation = in.Elevation;
    out.Azimuth = in.Azimuth;
    // The target is signed, so larger values are held at 32767 instead of turning negative.
    out.SignalToNoise = static_cast<int16_t>(std::min<uint16_t>(in.Snr, 32767));
    out.Status = in.Status;
  }
  node_->DeferAfterSteps([view] { N2kInputSatellitesInView(view); });
}

void tVekt2kMainDeviceRxMFD::OnWaypointList(const N2kWaypointList& r) {
  // List[0] carries a waypoint only when the list has items.
  if (r.Items == 0) return;
  const N2kWaypointItem& item = r.List[0];
  tLatLon position;
  // From units of 1e-7 degree to radians, the form LatLonToMercator is given: 100000000 is 10
  // degrees, about 0.1745.
  position.latitude = item.Latitude * 1e-7 * kRadiansPerDegree;
  position.longitude = item.Longitude * 1e-7 * kRadiansPerDegree;
  tWaypointRecord waypoint;
  waypoint.Position = LatLonToMercator(position);
  // Built from the given length, so the text needs no terminating zero.
  waypoint.Name = tString(reinterpret_cast<const char*>(item.Text), item.TextLength);
  waypoint.Symbol = item.Identifier;
  waypoint.Kind = 0;
  waypoint.Depth = kNoDepth;  // the list carries no depth
  int16_t slot = 0;
  // Zero means stored, and slot then holds the place of the new waypoint, which the deferred step
  // needs.
  if (tInterfaceDataStorage().AddWaypoint(waypoint, slot) != 0) {
    // A full store takes nothing; no waypoint is picked as edited.
    TellUser("NMEA 2000: a received waypoint was not stored (storage full)");
    return;
  }
  // The event generator and the group manager come before the host lock.
  node_->DeferAfterSteps([slot] {
    tPackageEventGenerator().SetEditedWaypoint(slot);
    tInterfaceGroupManager().OptionsChanged();
  });
}
