// The layouts of the messages the node's receive handlers take, one table
// per PGN in message order: first byte, first bit, bits, signed, member.

#include "n2k/stack/Unpack.h"

#include "n2k/stack/FieldTable.h"

namespace {

// A full circle is about 62832 steps of 0.0001 rad, more than a signed 16-bit field can hold, so
// Heading is unsigned. Deviation and Variation go to either side of zero and must keep their sign.
constexpr tN2kField k127250[] = {
    {0, 0, 8, false, N2K_FIELD(N2kVesselHeading, Sid)},
    {1, 0, 16, false, N2K_FIELD(N2kVesselHeading, Heading)},
    {3, 0, 16, true, N2K_FIELD(N2kVesselHeading, Deviation)},
    {5, 0, 16, true, N2K_FIELD(N2kVesselHeading, Variation)},
    {7, 0, 2, false, N2K_FIELD(N2kVesselHeading, Reference)},
};

constexpr tN2kField k127251[] = {
    {0, 0, 8, false, N2K_FIELD(N2kRateOfTurn, Sid)},
    {1, 0, 32, true, N2K_FIELD(N2kRateOfTurn, Rate)},
};

// Signed 16 bits of 0.0001 rad reach about 3.2767 rad either way, just enough for half a turn in
// each direction.
constexpr tN2kField kAttitude[] = {
    {0, 0, 8, false, N2K_FIELD(N2kAttitude, Sid)},
    {1, 0, 16, true, N2K_FIELD(N2kAttitude, Yaw)},
    {3, 0, 16, true, N2K_FIELD(N2kAttitude, Pitch)},
    {5, 0, 16, true, N2K_FIELD(N2kAttitude, Roll)},
};

// DirectionOrder takes bits 0 to 3 of byte 1. The other four bits belong to no field here, so
// AngleOrder starts at the next whole byte.
constexpr tN2kField kRudder[] = {
    {0, 0, 8, false, N2K_FIELD(N2kRudder, Instance)},
    {1, 0, 4, false, N2K_FIELD(N2kRudder, DirectionOrder)},
    {2, 0, 16, true, N2K_FIELD(N2kRudder, AngleOrder)},
    {4, 0, 16, true, N2K_FIELD(N2kRudder, Position)},
};

constexpr tN2kField k128259[] = {
    {0, 0, 8, false, N2K_FIELD(N2kSpeed, Sid)},
    {1, 0, 16, false, N2K_FIELD(N2kSpeed, WaterReferenced)},
    {3, 0, 16, false, N2K_FIELD(N2kSpeed, GroundReferenced)},
    {5, 0, 8, false, N2K_FIELD(N2kSpeed, WaterReferenceType)},
};

// At 1e-7 degree a longitude of 180 degrees is 1,800,000,000, which still fits a signed 32-bit
// value.
constexpr tN2kField k129025[] = {
    {0, 0, 32, true, N2K_FIELD(N2kPositionRapid, Latitude)},
    {4, 0, 32, true, N2K_FIELD(N2kPositionRapid, Longitude)},
};

constexpr tN2kField k129026[] = {
    {0, 0, 8, false, N2K_FIELD(N2kCogSogRapid, Sid)},
    {1, 0, 2, false, N2K_FIELD(N2kCogSogRapid, Reference)},
    {2, 0, 16, false, N2K_FIELD(N2kCogSogRapid, Cog)},
    {4, 0, 16, false, N2K_FIELD(N2kCogSogRapid, Sog)},
};

// The fixed part of the message, 42 bytes long: the last field starts at byte 38 and takes four.
// Byte 31 is shared by GnssType and Method, and the 64-bit fields start at odd offsets, so the
// record cannot simply be laid over the message.
constexpr tN2kField k129029[] = {
    {0, 0, 8, false, N2K_FIELD(N2kGnssPosition, Sid)},
    {1, 0, 16, false, N2K_FIELD(N2kGnssPosition, Date)},
    {3, 0, 32, false, N2K_FIELD(N2kGnssPosition, Time)},
    {7, 0, 64, true, N2K_FIELD(N2kGnssPosition, Latitude)},
    {15, 0, 64, true, N2K_FIELD(N2kGnssPosition, Longitude)},
    {23, 0, 64, true, N2K_FIELD(N2kGnssPosition, Altitude)},
    {31, 0, 4, false, N2K_FIELD(N2kGnssPosition, GnssType)},
    {31, 4, 4, false, N2K_FIELD(N2kGnssPosition, Method)},
    {32, 0, 2, false, N2K_FIELD(N2kGnssPosition, Integrity)},
    {33, 0, 8, false, N2K_FIELD(N2kGnssPosition, Satellites)},
    {34, 0, 16, true, N2K_FIELD(N2kGnssPosition, Hdop)},
    {36, 0, 16, true, N2K_FIELD(N2kGnssPosition, Pdop)},
    {38, 0, 32, true, N2K_FIELD(N2kGnssPosition, GeoidalSeparation)},
};
// Then the number of reference stations at byte 42, and four bytes each.
constexpr size_t k129029StationCount = 42;
constexpr size_t k129029Stations = 43;
// One station is 4 + 12 + 16 bits, which makes 32 bits or four bytes. This must agree with the
// table below, because it is the step from one station to the next.
constexpr size_t k129029StationSize = 4;
// Offsets here count from the station's own first byte, and the caller adds where that station
// begins. Id starts in the middle of byte 0 and runs to the end of byte 1.
constexpr tN2kField k129029Station[] = {
    {0, 0, 4, false, N2K_FIELD(N2kReferenceStation, Type)},
    {0, 4, 12, false, N2K_FIELD(N2kReferenceStation, Id)},
    {2, 0, 16, false, N2K_FIELD(N2kReferenceStation, Age)},
};

// Byte 1 carries two modes of three bits each, at bits 0 and 3; bits 6 and 7 are not read.
constexpr tN2kField k129539[] = {
    {0, 0, 8, false, N2K_FIELD(N2kGnssDops, Sid)},
    {1, 0, 3, false, N2K_FIELD(N2kGnssDops, DesiredMode)},
    {1, 3, 3, false, N2K_FIELD(N2kGnssDops, ActualMode)},
    {2, 0, 16, true, N2K_FIELD(N2kGnssDops, Hdop)},
    {4, 0, 16, true, N2K_FIELD(N2kGnssDops, Vdop)},
    {6, 0, 16, true, N2K_FIELD(N2kGnssDops, Tdop)},
};

constexpr tN2kField kWind[] = {
    {0, 0, 8, false, N2K_FIELD(N2kWindData, Sid)},
    {1, 0, 16, false, N2K_FIELD(N2kWindData, Speed)},
    {3, 0, 16, false, N2K_FIELD(N2kWindData, Angle)},
    {5, 0, 3, false, N2K_FIELD(N2kWindData, Reference)},
};

constexpr tN2kField k130310[] = {
    {0, 0, 8, false, N2K_FIELD(N2kEnvironment130310, Sid)},
    {1, 0, 16, false, N2K_FIELD(N2kEnvironment130310, WaterTemperature)},
    {3, 0, 16, false, N2K_FIELD(N2kEnvironment130310, OutsideTemperature)},
    {5, 0, 16, false, N2K_FIELD(N2kEnvironment130310, Pressure)},
};

constexpr tN2kField k130311[] = {
    {0, 0, 8, false, N2K_FIELD(N2kEnvironment130311, Sid)},
    {1, 0, 6, false, N2K_FIELD(N2kEnvironment130311, TemperatureSource)},
    {1, 6, 2, false, N2K_FIELD(N2kEnvironment130311, HumiditySource)},
    {2, 0, 16, false, N2K_FIELD(N2kEnvironment130311, Temperature)},
    {4, 0, 16, true, N2K_FIELD(N2kEnvironment130311, Humidity)},
    {6, 0, 16, false, N2K_FIELD(N2kEnvironment130311, Pressure)},
};

constexpr tN2kField k130312[] = {
    {0, 0, 8, false, N2K_FIELD(N2kTemperature, Sid)},
    {1, 0, 8, false, N2K_FIELD(N2kTemperature, Instance)},
    {2, 0, 8, false, N2K_FIELD(N2kTemperature, Source)},
    {3, 0, 16, false, N2K_FIELD(N2kTemperature, ActualTemperature)},
};

// After the two bytes of manufacturer code, reserved bits and group.
constexpr tN2kField k65285[] = {
    {2, 0, 8, false, N2K_FIELD(N2kProprietaryTemperature, Source)},
    {3, 0, 16, false, N2K_FIELD(N2kProprietaryTemperature, Temperature)},
};

// Shared body of the fixed-layout unpackers. The table is taken by reference to an array, so its
// length N comes from the table itself and a row can be added without changing a count elsewhere.
template <typename tRecord, size_t N>
void Unpack(const N2kMsg* message, const tN2kField (&fields)[N], tRecord* record) {
  // With either pointer null nothing is written, so the caller's record keeps what it held before.
  if (message == nullptr || record == nullptr) return;
  N2kUnpackFields(tN2kPayload(*message), fields, record);
}

}  // namespace

// Each function below pairs one table with one record type. Unpack's signature does not tie the
// two together, since every table is an array of the same tN2kField, so the pairing has to be kept
// right here.
void N2kUnpack127250(const N2kMsg* message, N2kVesselHeading* record) { Unpack(message, k127250, record); }
void N2kUnpack127251(const N2kMsg* message, N2kRateOfTurn* record) { Unpack(message, k127251, record); }
void N2kUnpackAttitude(const N2kMsg* message, N2kAttitude* record) { Unpack(message, kAttitude, record); }
void N2kUnpackRudder(const N2kMsg* message, N2kRudder* record) { Unpack(message, kRudder, record); }
void N2kUnpack128259(const N2kMsg* message, N2kSpeed* record) { Unpack(message, k128259, record); }
void N2kUnpack129025(const N2kMsg* message, N2kPositionRapid* record) { Unpack(message, k129025, record); }
void N2kUnpack129026(const N2kMsg* message, N2kCogSogRapid* record) { Unpack(message, k129026, record); }
void N2kUnpack129539(const N2kMsg* message, N2kGnssDops* record) { Unpack(message, k129539, record); }
void N2kUnpackWind(const N2kMsg* message, N2kWindData* record) { Unpack(message, kWind, record); }
void N2kUnpack130310(const N2kMsg* message, N2kEnvironment130310* record) {
  Unpack(message, k130310, record);
}
void N2kUnpack130311(const N2kMsg* message, N2kEnvironment130311* record) {
  Unpack(message, k130311, record);
}
void N2kUnpack130312(const N2kMsg* message, N2kTemperature* record) { Unpack(message, k130312, record); }
void N2kUnpack65285(const N2kMsg* message, N2kProprietaryTemperature* record) {
  Unpack(message, k65285, record);
}

// Cannot use Unpack alone, because a list of stations of varying length follows the fixed fields.
// The table fills the fixed part first, then the count byte and the message's length decide how
// many stations are read.
void N2kUnpack129029(const N2kMsg* message, N2kGnssPosition* record) {
  if (message == nullptr || record == nullptr) return;
  const tN2kPayload data(*message);
  N2kUnpackFields(data, k129029, record);
  // The stations the message holds whole, at most as many as the record.
  const size_t announced = data.Has(k129029StationCount, 1) ? data.Byte(k129029StationCount) : 0;
  // The count is a byte from the bus and may say up to 255, while the record has room for 18.
  // Without this limit the loop below would write past Stations.
  const size_t limit = announced < N2kGnssPosition::kStations ? announced : N2kGnssPosition::kStations;
  // The count may also promise more than arrived. With five stations announced but only 51 bytes
  // of payload, the eight bytes from byte 43 on hold two.
  const size_t stations = N2kWholeItems(data, k129029Stations, k129029StationSize, limit);
  // Stores the number unpacked, not the number announced. Readers must stop at it, because the
  // loop does not fill the entries after it. It is at most 18, so the cast loses nothing.
  record->ReferenceStations = static_cast<uint8_t>(stations);
  for (size_t i = 0; i < stations; ++i)
    N2kUnpackFields(data, k129029Station, &record->Stations[i], k129029Stations + i * k129029StationSize);
}
