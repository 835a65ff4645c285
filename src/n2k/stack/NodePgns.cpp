// The node's PGNs, each one's building beside its parsing. Unused bits and
// bytes go out as ones; every parser stops at the message's end.

#include "n2k/stack/NodePgns.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "n2k/stack/FieldTable.h"

// Fixed in the system and the same in every unit.
const uint8_t kN2kCheckBlockKey[8] = {0x5A, 0xC3, 0x17, 0x9E, 0x64, 0xB1, 0x2D, 0xF8};

namespace {

void PutMakerHeader(uint8_t* out, uint16_t code) {
  for (const tN2kMakerHeader& header : kN2kMakerHeaders)
    if (header.ManufacturerCode == code) std::memcpy(out, header.Bytes, 2);
}

// One contribution to a data byte of an 8-byte command: (r[From] & Mask)
// shifted left by Shift, with the bits of Set added. Bytes no row names
// are 0xFF.
struct tPackTerm {
  uint8_t At;
  uint8_t From;
  uint8_t Mask;
  uint8_t Shift;
  uint8_t Set;
};
// One record byte of a parsed command: (d[From] >> Shift) & Mask.
struct tParseTerm {
  uint8_t To;
  uint8_t From;
  uint8_t Shift;
  uint8_t Mask;
};

struct tCommandLayout {
  uint32_t Pgn;
  uint8_t Priority;
  uint16_t ManufacturerCode;
  const tPackTerm* Terms;
  size_t Count;
};

void FillCommand(const tCommandLayout& layout, const N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* r = static_cast<const uint8_t*>(registration->Data);
  uint8_t* out = message->Data;
  message->Priority = layout.Priority;
  message->Pgn = layout.Pgn;
  message->Length = 8;
  std::memset(out, 0xFF, 8);
  PutMakerHeader(out, layout.ManufacturerCode);
  for (size_t i = 0; i < layout.Count; ++i) out[layout.Terms[i].At] = 0;
  for (size_t i = 0; i < layout.Count; ++i) {
    const tPackTerm& t = layout.Terms[i];
    out[t.At] = static_cast<uint8_t>(out[t.At] | ((r[t.From] & t.Mask) << t.Shift) | t.Set);
  }
}

// The records are plain bytes; they are written as a whole so that no
// field is written through a pointer to another.
template <size_t N, typename Record>
void ParseCommand(const N2kMsg* message, const tParseTerm (&terms)[N], Record* record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  uint8_t bytes[sizeof(Record)];
  std::memcpy(bytes, record, sizeof(Record));
  const tN2kPayload data(*message);
  for (const tParseTerm& t : terms)
    if (t.To < sizeof(Record)) bytes[t.To] = static_cast<uint8_t>((data.Byte(t.From) >> t.Shift) & t.Mask);
  std::memcpy(record, bytes, sizeof(Record));
}

// 65287: bytes 3..7 of the record go out as payload bytes 2..5.
constexpr tPackTerm kPack65287[] = {
    // data byte, record byte, mask, shift, bits set
    {2, 3, 0xFF, 0, 0}, {3, 4, 0xFF, 0, 0}, {4, 5, 0xFF, 0, 0}, {5, 6, 0x0F, 0, 0}, {5, 7, 0x0F, 4, 0},
};
constexpr tCommandLayout k65287{65287, 5, 140, kPack65287, std::size(kPack65287)};

constexpr tPackTerm kPack65290[] = {
    {2, 0, 0xFF, 0, 0}, {3, 1, 0xFF, 0, 0}, {4, 2, 0xFF, 0, 0},
    {5, 4, 0xFF, 0, 0}, {6, 5, 0xFF, 0, 0}, {7, 6, 0x0F, 0, 0xF0},
};
constexpr tCommandLayout k65290{65290, 6, 140, kPack65290, std::size(kPack65290)};

constexpr tPackTerm kPack65291[] = {
    {2, 0, 0xFF, 0, 0},
    {3, 1, 0xFF, 0, 0xFC},
};
constexpr tCommandLayout k65291{65291, 7, 140, kPack65291, std::size(kPack65291)};
constexpr tParseTerm kParse65291[] = {
    // record byte, data byte, shift right, mask
    {0, 2, 0, 0xFF},
    {1, 3, 0, 0x03},
};

constexpr tPackTerm kPack65293[] = {
    {2, 0, 0xFF, 0, 0}, {3, 1, 0xFF, 0, 0},    {4, 2, 0x0F, 0, 0xC0}, {4, 3, 0x03, 4, 0},
    {5, 4, 0xFF, 0, 0}, {6, 5, 0x0F, 0, 0xF0}, {7, 6, 0x0F, 0, 0},    {7, 7, 0x0F, 4, 0},
};
constexpr tCommandLayout k65293{65293, 6, 140, kPack65293, std::size(kPack65293)};
constexpr tParseTerm kParse65293[] = {
    {0, 2, 0, 0xFF}, {1, 3, 0, 0xFF}, {2, 4, 0, 0x0F}, {3, 4, 4, 0x03},
    {4, 5, 0, 0xFF}, {5, 6, 0, 0x0F}, {6, 7, 0, 0x0F}, {7, 7, 4, 0x0F},
};

constexpr tN2kField k128267[] = {
    // byte, first bit, bits, signed, member
    {0, 0, 8, false, N2K_FIELD(N2kWaterDepth, Sid)},
    {1, 0, 32, false, N2K_FIELD(N2kWaterDepth, Depth)},
    {5, 0, 16, true, N2K_FIELD(N2kWaterDepth, Offset)},
};

constexpr tN2kField k129540[] = {
    {0, 0, 8, false, N2K_FIELD(N2kSatellitesInView, Sid)},
    {1, 0, 2, false, N2K_FIELD(N2kSatellitesInView, Mode)},
};
// The count at byte 2, then 12 bytes per satellite.
constexpr size_t k129540Count = 2;
constexpr size_t k129540Satellites = 3;
constexpr size_t k129540SatelliteSize = 12;
constexpr uint8_t k129540NoList = 253;  // counts from here on carry no list
constexpr tN2kField k129540Satellite[] = {
    {0, 0, 8, false, N2K_FIELD(N2kSatellite, Prn)},
    {1, 0, 16, true, N2K_FIELD(N2kSatellite, Elevation)},
    {3, 0, 16, false, N2K_FIELD(N2kSatellite, Azimuth)},
    {5, 0, 16, false, N2K_FIELD(N2kSatellite, Snr)},
    {7, 0, 32, true, N2K_FIELD(N2kSatellite, RangeResidual)},
    {11, 0, 4, false, N2K_FIELD(N2kSatellite, Status)},
};

constexpr tN2kField k130074[] = {
    {0, 0, 16, false, N2K_FIELD(N2kWaypointList, StartIdentifier)},
    {2, 0, 16, false, N2K_FIELD(N2kWaypointList, Items)},
    {4, 0, 16, false, N2K_FIELD(N2kWaypointList, ValidItems)},
    {6, 0, 16, false, N2K_FIELD(N2kWaypointList, DatabaseId)},
};
// Items from byte 10: identifier, text length + 2, encoding, the text, then
// the position.
constexpr size_t k130074Items = 10;
constexpr size_t k130074ItemHeader = 4;
constexpr size_t k130074Position = 8;
// A length byte outside 2..62 is taken as a text of 60 bytes.
constexpr uint8_t k130074OddTextLength = 60;

}  // namespace

uint16_t N2kManufacturerCode(const N2kMsg* message) {
  if (message == nullptr) return 0xFFFF;
  const tN2kPayload data(*message);
  return data.Has(0, 2) ? data.U16(0) & 0x7FF : 0xFFFF;
}

void N2kFillPgn65287(N2kTransmitRegistration* registration, N2kMsg* message) {
  FillCommand(k65287, registration, message);
}
void N2kFillPgn65290(N2kTransmitRegistration* registration, N2kMsg* message) {
  FillCommand(k65290, registration, message);
}
void N2kFillPgn65291(N2kTransmitRegistration* registration, N2kMsg* message) {
  FillCommand(k65291, registration, message);
}
void N2kFillPgn65293(N2kTransmitRegistration* registration, N2kMsg* message) {
  FillCommand(k65293, registration, message);
}

void N2kParsePgn65291(const N2kMsg* message, N2kPgn65291* record) {
  if (message != nullptr && record != nullptr) ParseCommand(message, kParse65291, record);
}
void N2kParsePgn65293(const N2kMsg* message, N2kPgn65293* record) {
  if (message != nullptr && record != nullptr) ParseCommand(message, kParse65293, record);
}

void N2kParsePgn128267(const N2kMsg* message, N2kWaterDepth* record) {
  if (message != nullptr && record != nullptr) N2kUnpackFields(tN2kPayload(*message), k128267, record);
}

void N2kParsePgn129540(const N2kMsg* message, N2kSatellitesInView* record) {
  if (message == nullptr || record == nullptr) return;
  const tN2kPayload data(*message);
  N2kUnpackFields(data, k129540, record);
  const uint8_t announced = data.Byte(k129540Count);
  record->Count = announced;
  if (announced >= k129540NoList) return;
  // Only the satellites the message holds whole, never what an earlier
  // transfer left in the buffer.
  const size_t limit = std::min<size_t>(announced, N2kSatellitesInView::kSatellites);
  const size_t count = N2kWholeItems(data, k129540Satellites, k129540SatelliteSize, limit);
  record->Count = static_cast<uint8_t>(count);
  for (size_t i = 0; i < count; ++i)
    N2kUnpackFields(data, k129540Satellite, &record->Satellites[i],
                    k129540Satellites + i * k129540SatelliteSize);
}

void N2kFillPgn130074(N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* record = static_cast<const N2kWaypointList*>(registration->Data);
  uint8_t* out = message->Data;
  const size_t capacity = N2kCapacity(*message);
  message->Priority = 7;
  message->Pgn = 130074;
  message->Length = 0;
  if (capacity < k130074Items) return;
  N2kPutValue(out, record->StartIdentifier, 2);
  N2kPutValue(out + 4, record->ValidItems, 2);
  N2kPutValue(out + 6, record->DatabaseId, 2);
  out[8] = out[9] = 0xFF;
  size_t at = k130074Items;
  uint16_t sent = 0;
  const uint16_t items = std::min<uint16_t>(record->Items, N2kWaypointList::kItems);
  for (; sent < items; ++sent) {
    const N2kWaypointItem& item = record->List[sent];
    const size_t text = std::min<size_t>(item.TextLength, sizeof item.Text);
    const size_t size = k130074ItemHeader + text + k130074Position;
    if (at + size > capacity) break;  // what does not fit is left out
    N2kPutValue(out + at, item.Identifier, 2);
    out[at + 2] = static_cast<uint8_t>(text + 2);
    out[at + 3] = item.Encoding;
    std::memcpy(out + at + 4, item.Text, text);
    N2kPutValue(out + at + 4 + text, static_cast<uint32_t>(item.Latitude), 4);
    N2kPutValue(out + at + 8 + text, static_cast<uint32_t>(item.Longitude), 4);
    at += size;
  }
  // The count tells what the message holds: the record's, unless items had
  // to be left out.
  N2kPutValue(out + 2, sent, 2);
  message->Length = static_cast<uint16_t>(at);
}

void N2kParsePgn130074(const N2kMsg* message, N2kWaypointList* record) {
  if (message == nullptr || record == nullptr) return;
  const tN2kPayload data(*message);
  N2kUnpackFields(data, k130074, record);
  const uint16_t announced = std::min<uint16_t>(record->Items, N2kWaypointList::kItems);
  size_t at = k130074Items;
  uint16_t taken = 0;
  for (; taken < announced && data.Has(at, k130074ItemHeader); ++taken) {
    const uint8_t lengthByte = data.Byte(at + 2);
    const size_t text = lengthByte < 2 || lengthByte > 62 ? k130074OddTextLength : lengthByte - 2u;
    // An item that runs past the message's end ends the list.
    if (!data.Has(at + k130074ItemHeader, text + k130074Position)) break;
    N2kWaypointItem& item = record->List[taken];
    item.Identifier = data.U16(at);
    item.Encoding = data.Byte(at + 3);
    item.TextLength = static_cast<uint8_t>(text);
    std::memset(item.Text, 0, sizeof item.Text);
    std::memcpy(item.Text, data.Data() + at + k130074ItemHeader, text);  // the NULs follow
    item.Latitude = static_cast<int32_t>(data.U32(at + k130074ItemHeader + text));
    item.Longitude = static_cast<int32_t>(data.U32(at + k130074ItemHeader + text + 4));
    at += lengthByte + 10u;
  }
  record->Items = taken;
}

void N2kFillPgn130818(N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* record = static_cast<const N2kPgn130818*>(registration->Data);
  uint8_t* out = message->Data;
  message->Priority = 7;
  message->Pgn = 130818;
  PutMakerHeader(out, 275);
  out[2] = record->A;
  out[3] = record->B;
  out[4] = record->C | 0xFC;
  message->Length = 5;
  if (record->Count > N2kPgn130818::kPayload || 5u + record->Count > N2kCapacity(*message)) {
    out[3] = 0;  // too long to send: the header alone says so
    return;
  }
  std::memcpy(out + 5, record->Payload, record->Count);
  message->Length = static_cast<uint16_t>(5 + record->Count);
}

void N2kParsePgn130818(const N2kMsg* message, N2kPgn130818* record) {
  if (message == nullptr || record == nullptr) return;
  if (message->Length > kN2kFastPacketSize) {
    record->Count = 5;
    return;
  }
  const tN2kPayload data(*message);
  record->Count = data.Length() > 5 ? static_cast<uint8_t>(data.Length() - 5) : 0;
  record->A = data.Byte(2);
  record->B = data.Byte(3);
  record->C = data.Byte(4) & 0x03;
  if (record->Count > 0) std::memcpy(record->Payload, data.Data() + 5, record->Count);
}

void N2kFillPgn130828(N2kTransmitRegistration* registration, N2kMsg* message) {
  auto* record = static_cast<N2kPgn130828*>(registration->Data);
  uint8_t* out = message->Data;
  message->Priority = 7;
  message->Pgn = 130828;
  message->Length = 0;
  if (N2kCapacity(*message) < 19) return;
  PutMakerHeader(out, 140);
  out[2] = record->Target;
  for (int i = 0; i < 8; ++i) {
    record->Check[i] = record->Data[i] ^ kN2kCheckBlockKey[i];
    out[3 + i] = record->Data[i];
    out[11 + i] = record->Check[i];
  }
  message->Length = 19;
}

void N2kFillPgn130856(N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* record = static_cast<const N2kPgn130856*>(registration->Data);
  uint8_t* out = message->Data;
  message->Priority = 7;
  message->Pgn = 130856;
  PutMakerHeader(out, 1857);
  out[2] = record->A;
  out[3] = record->B;
  // A text longer than the message holds is cut there.
  const size_t room = N2kCapacity(*message) > 6 ? N2kCapacity(*message) - 6 : 0;
  const size_t text = std::min<size_t>({record->TextLength, N2kPgn130856::kText, room});
  out[4] = static_cast<uint8_t>(text + 2);
  out[5] = 1;
  std::memcpy(out + 6, record->Text, text);
  message->Length = static_cast<uint16_t>(6 + text);
}
