/*
 * Fills and sends the two records the display sends on demand, a waypoint and the backlight level.
 * The constructor ties each record's buffer to a transmit registration once; a send then only
 * writes its buffer and has the stack transmit the registration found by PGN. The registrations
 * hold pointers into the object itself, so it must stay alive and in place while the node can
 * send.
 */
#include "n2k/Vekt2kMainDeviceTx.h"

#include <cmath>
#include <cstring>

#include "gps/Positions.h"
#include "kernel/String.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kUnits.h"
#include "n2k/stack/N2kApi.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {
constexpr uint32_t kTxPgnWaypoints = 130074;
constexpr uint32_t kTxPgnBacklight = 65291;
constexpr uint8_t kEightBitText = 1;

// Cuts toward zero rather than rounding: 0.5 rad is 286478897.57 units and goes out as 286478897.
// A longitude of 180 degrees is 1800000000, which still fits an int32_t.
int32_t ToTenMillionths(double radians) {
  return static_cast<int32_t>(std::trunc(radians * 1e7 * kDegreesPerRadian));
}
}  // namespace

int32_t WaypointNameBytes(const char* utf8, int32_t length) {
  if (length <= kWaypointNameBytes) return length;
  // With a length above 60, utf8[60] is the first byte left out: if a two-byte character fills
  // bytes 59 and 60, the cut moves back to 59.
  int32_t cut = kWaypointNameBytes;
  // Back over continuation bytes to the start of the character cut through.
  while (cut > 0 && (static_cast<uint8_t>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

tVekt2kMainDeviceTxMFD::tVekt2kMainDeviceTxMFD(tVekt2k* node) : tVekt2kMainDeviceTx(node) {
  // Bytes 2 to 7 keep these ones; SendBacklightLevel writes only the first two.
  std::memset(backlight_, 0xFF, sizeof backlight_);
  struct tRow {
    uint32_t Pgn;
    uint8_t Kind;
    void* Data;
    void (*Fill)(N2kTransmitRegistration*, N2kMsg*);
  };
  const tRow rows[] = {
      {kTxPgnWaypoints, kN2kFastPacket, &waypoint_, &N2kFillPgn130074},
      {kTxPgnBacklight, kN2kSingleFrame, backlight_, &N2kFillPgn65291},
  };
  for (int i = 0; i < 2; ++i) {
    N2kTransmitRegistration& r = registrations_[i];
    r = N2kTransmitRegistration();
    r.Pgn = rows[i].Pgn;
    r.Kind = rows[i].Kind;
    r.Data = rows[i].Data;
    r.Fill = rows[i].Fill;
    // Sent only on the unit's demand, never on request.
    r.Interval = kN2kIntervalRefused;
    node_->RegisterTransmit(&r);
  }
}

int16_t tVekt2kMainDeviceTxMFD::SendWaypoint(const tWaypointRecord& waypoint) {
  // Cleared whole, so that a short name leaves no text of a longer one behind it.
  waypoint_ = N2kWaypointList{};
  waypoint_.StartIdentifier = 0;
  waypoint_.Items = 1;
  waypoint_.ValidItems = 1;
  waypoint_.DatabaseId = 0;
  N2kWaypointItem& item = waypoint_.List[0];
  item.Identifier = static_cast<uint16_t>(waypoint.Symbol & 0xFFFF);
  item.Encoding = kEightBitText;
  const tCharRef utf8 = waypoint.Name.ToUtf8();
  const char* text = utf8.Get();
  const int32_t bytes = WaypointNameBytes(text, static_cast<int32_t>(std::strlen(text)));
  std::memcpy(item.Text, text, static_cast<size_t>(bytes));
  item.TextLength = static_cast<uint8_t>(bytes);
  const tLatLon position = MercatorToLatLon(waypoint.Position);
  item.Latitude = ToTenMillionths(position.latitude);
  item.Longitude = ToTenMillionths(position.longitude);
  return N2kTransmitRegisteredFirst(0, 0, kTxPgnWaypoints);
}

int16_t tVekt2kMainDeviceTxMFD::SendBacklightLevel(uint8_t percent) {
  backlight_[0] = percent;
  backlight_[1] = 0xFF;
  return N2kTransmitRegisteredFirst(0, 0, kTxPgnBacklight);
}
