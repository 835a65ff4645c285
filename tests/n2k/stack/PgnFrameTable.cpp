// The frame table's rows (see PgnFrameTable.h).

#include "PgnFrameTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "StackFixture.h"
#include "n2k/stack/GroupFunction.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/NodePgns.h"
#include "n2k/stack/Unpack.h"

namespace n2ktest {
namespace {

// Fast-packet PGNs of the table; the others go as single frames.
bool IsFastPacket(uint32_t pgn) {
  // ParseRow and BuildRow take the row's kind from this list, and BuildRow also its buffer size. A
  // new fast-packet PGN must be added here, or its frame is checked against the single-frame
  // capacity.
  for (uint32_t fast : {126208u, 126464u, 126996u, 129029u, 129540u, 130074u, 130818u, 130828u, 130856u})
    if (pgn == fast) return true;
  return false;
}

// Pads with blanks up to size, and also cuts: a text longer than size loses its end, so the result
// has exactly size bytes.
std::vector<uint8_t> Text(const std::string& text, size_t size) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize(size, ' ');
  return bytes;
}

// Prints the record's raw memory, sixteen bytes to a line, so it works for any record type without
// a printer of its own. Padding bytes are printed too, so two dumps may differ in places that the
// record's == does not look at.
template <typename R>
std::string Dump(const R& record) {
  std::string text;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
    text += (i + 1) % 16 == 0 ? "\n      " : " ";
  }
  return text;
}

std::string Dump(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    // Two digits, the blank and the terminating NUL fill the four characters exactly.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    text += hex;
  }
  return text;
}

// What the decoder reads from each standard record, in its names and units.
std::vector<tDecoderField> DecoderFields(const N2kProductInfo& r) {
  // The length is bounded by 32 because a field filled to its end has no NUL. Trailing blanks are
  // dropped; for a text of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the
  // result is empty.
  auto text = [](const char* field) {
    std::string t(field, strnlen(field, 32));
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  // Numbers are scaled to the decoder's units, so a Version of 2100 becomes 2.1. Text entries
  // carry 0 as their number and the string as third member.
  return {{"NMEA 2000 Version", r.Version * 0.001},
          {"Product Code", double(r.ProductCode)},
          {"Model ID", 0, text(r.ModelId)},
          {"Software Version Code", 0, text(r.SoftwareVersion)},
          {"Model Serial Code", 0, text(r.SerialCode)},
          {"Certification Level", double(r.CertificationLevel)},
          {"Load Equivalency", double(r.LoadEquivalency)}};
}
// The function code decides how Fields is laid out, so each branch reads it through its own set of
// indexes. Only the first parameter of the list is compared. Any function that is neither request
// nor command is read as an acknowledgement.
std::vector<tDecoderField> DecoderFields(const N2kGroupFunction& r) {
  std::vector<tDecoderField> fields = {{"PGN", double(r.Pgn)}};
  if (r.Function == kN2kGroupRequest) {
    fields.push_back({"Number of Parameters", double(r.Fields[kN2kRequestPairs])});
    fields.push_back({"list.0.Parameter", double(r.Fields[kN2kRequestParameters])});
  } else if (r.Function == kN2kGroupCommand) {
    fields.push_back({"Priority", double(r.Fields[kN2kCommandPriority])});
    fields.push_back({"Number of Parameters", double(r.Fields[kN2kCommandPairs])});
    fields.push_back({"list.0.Parameter", double(r.Fields[kN2kCommandParameters])});
  } else {
    fields.push_back({"PGN error code", double(r.Fields[kN2kAcknowledgePgnError])});
    fields.push_back(
        {"Transmission interval/Priority error code", double(r.Fields[kN2kAcknowledgeIntervalError])});
    fields.push_back({"Number of Parameters", double(r.Fields[kN2kAcknowledgeCount])});
    // The first parameter's code is the low half of the byte: F3 in the table's acknowledgement
    // gives 3.
    fields.push_back({"list.0.Parameter", double(r.Fields[kN2kAcknowledgeCodes] & 0x0F)});
  }
  return fields;
}
std::vector<tDecoderField> DecoderFields(const N2kWaterDepth& r) {
  return {{"SID", double(r.Sid)}, {"Depth", r.Depth * 0.01}, {"Offset", r.Offset * 0.001}};
}
std::vector<tDecoderField> DecoderFields(const N2kSatellitesInView& r) {
  std::vector<tDecoderField> fields = {
      {"SID", double(r.Sid)}, {"Range Residual Mode", double(r.Mode)}, {"Sats in View", double(r.Count)}};
  // Count is used as the loop bound as it stands, so a record may only come here when that many
  // satellites are really filled in. The rows that announce 20 or 255 are therefore kTableOnly.
  for (int i = 0; i < r.Count; ++i) {
    const N2kSatellite& s = r.Satellites[i];
    const std::string at = "list." + std::to_string(i) + ".";
    fields.push_back({at + "PRN", double(s.Prn)});
    fields.push_back({at + "Elevation", s.Elevation * 1e-4});
    fields.push_back({at + "Azimuth", s.Azimuth * 1e-4});
    fields.push_back({at + "SNR", s.Snr * 0.01});
    fields.push_back({at + "Range residuals", s.RangeResidual * 1e-5});
    fields.push_back({at + "Status", double(s.Status)});
  }
  return fields;
}
std::vector<tDecoderField> DecoderFields(const N2kWaypointList& r) {
  std::vector<tDecoderField> fields = {{"Start WP ID", double(r.StartIdentifier)},
                                       {"nItems", double(r.Items)},
                                       {"Number of valid WPs in the WP-List", double(r.ValidItems)},
                                       {"Database ID", double(r.DatabaseId)}};
  for (int i = 0; i < r.Items; ++i) {
    const N2kWaypointItem& item = r.List[i];
    const std::string at = "list." + std::to_string(i) + ".";
    fields.push_back({at + "WP ID", double(item.Identifier)});
    // Only texts with encoding 1 hold one byte per character and can be compared as a plain
    // string. For the table's second waypoint, which has encoding 0, the name is left out and only
    // its number and position are compared.
    if (item.Encoding == 1)
      fields.push_back(
          {at + "WP Name", 0, std::string(reinterpret_cast<const char*>(item.Text), item.TextLength)});
    fields.push_back({at + "WP Latitude", item.Latitude * 1e-7});
    fields.push_back({at + "WP Longitude", item.Longitude * 1e-7});
  }
  return fields;
}
std::vector<tDecoderField> DecoderFields(const N2kVesselHeading& r) {
  return {{"SID", double(r.Sid)},
          {"Heading", r.Heading * 1e-4},
          {"Deviation", r.Deviation * 1e-4},
          {"Variation", r.Variation * 1e-4},
          {"Reference", double(r.Reference)}};
}
std::vector<tDecoderField> DecoderFields(const N2kRateOfTurn& r) {
  // One step is 3.125e-8, so the table's -32000 stands for -0.001.
  return {{"SID", double(r.Sid)}, {"Rate", r.Rate * 3.125e-8}};
}
std::vector<tDecoderField> DecoderFields(const N2kAttitude& r) {
  return {{"SID", double(r.Sid)}, {"Yaw", r.Yaw * 1e-4}, {"Pitch", r.Pitch * 1e-4}, {"Roll", r.Roll * 1e-4}};
}
std::vector<tDecoderField> DecoderFields(const N2kRudder& r) {
  return {{"Instance", double(r.Instance)},
          {"Direction Order", double(r.DirectionOrder)},
          {"Angle Order", r.AngleOrder * 1e-4},
          {"Position", r.Position * 1e-4}};
}
std::vector<tDecoderField> DecoderFields(const N2kSpeed& r) {
  return {{"SID", double(r.Sid)},
          {"Speed Water Referenced", r.WaterReferenced * 0.01},
          {"Speed Ground Referenced", r.GroundReferenced * 0.01},
          {"Speed Water Referenced Type", double(r.WaterReferenceType)}};
}
std::vector<tDecoderField> DecoderFields(const N2kPositionRapid& r) {
  return {{"Latitude", r.Latitude * 1e-7}, {"Longitude", r.Longitude * 1e-7}};
}
std::vector<tDecoderField> DecoderFields(const N2kCogSogRapid& r) {
  return {{"SID", double(r.Sid)},
          {"COG Reference", double(r.Reference)},
          {"COG", r.Cog * 1e-4},
          {"SOG", r.Sog * 0.01}};
}
std::vector<tDecoderField> DecoderFields(const N2kGnssPosition& r) {
  // Latitude and longitude are 64-bit here with steps of 1e-16, against 1e-7 in the rapid
  // position: 600000000000000000 is 60 degrees. Date and Time are not listed, so they are covered
  // by the record comparison in ParseRow alone.
  std::vector<tDecoderField> fields = {{"SID", double(r.Sid)},
                                       {"Latitude", r.Latitude * 1e-16},
                                       {"Longitude", r.Longitude * 1e-16},
                                       {"Altitude", r.Altitude * 1e-6},
                                       {"GNSS type", double(r.GnssType)},
                                       {"Method", double(r.Method)},
                                       {"Integrity", double(r.Integrity)},
                                       {"Number of SVs", double(r.Satellites)},
                                       {"HDOP", r.Hdop * 0.01},
                                       {"PDOP", r.Pdop * 0.01},
                                       {"Geoidal Separation", r.GeoidalSeparation * 0.01},
                                       {"Reference Stations", double(r.ReferenceStations)}};
  for (int i = 0; i < r.ReferenceStations; ++i) {
    const std::string at = "list." + std::to_string(i) + ".";
    fields.push_back({at + "Reference Station Type", double(r.Stations[i].Type)});
    fields.push_back({at + "Reference Station ID", double(r.Stations[i].Id)});
  }
  return fields;
}
std::vector<tDecoderField> DecoderFields(const N2kGnssDops& r) {
  return {{"SID", double(r.Sid)},
          {"Desired Mode", double(r.DesiredMode)},
          {"Actual Mode", double(r.ActualMode)},
          {"HDOP", r.Hdop * 0.01},
          {"VDOP", r.Vdop * 0.01},
          {"TDOP", r.Tdop * 0.01}};
}
std::vector<tDecoderField> DecoderFields(const N2kWindData& r) {
  return {{"SID", double(r.Sid)},
          {"Wind Speed", r.Speed * 0.01},
          {"Wind Angle", r.Angle * 1e-4},
          {"Reference", double(r.Reference)}};
}
std::vector<tDecoderField> DecoderFields(const N2kEnvironment130310& r) {
  // Temperatures count hundredths and pressure counts hundreds: 28815 becomes 288.15 and 1013
  // becomes 101300.
  return {{"SID", double(r.Sid)},
          {"Water Temperature", r.WaterTemperature * 0.01},
          {"Outside Ambient Air Temperature", r.OutsideTemperature * 0.01},
          {"Atmospheric Pressure", r.Pressure * 100.0}};
}
std::vector<tDecoderField> DecoderFields(const N2kEnvironment130311& r) {
  return {{"SID", double(r.Sid)},
          {"Temperature Source", double(r.TemperatureSource)},
          {"Humidity Source", double(r.HumiditySource)},
          {"Temperature", r.Temperature * 0.01},
          {"Humidity", r.Humidity * 0.004},
          {"Atmospheric Pressure", r.Pressure * 100.0}};
}
std::vector<tDecoderField> DecoderFields(const N2kTemperature& r) {
  return {{"SID", double(r.Sid)},
          {"Instance", double(r.Instance)},
          {"Source", double(r.Source)},
          {"Actual Temperature", r.ActualTemperature * 0.01}};
}

// Standard: the row also goes to the decoder.
enum eDecoder : bool { kTableOnly = false, kDecoded = true };

// Makes a row whose Check runs the parser over the bytes and compares the whole record with the
// expected one. The record starts as a copy of before, so a row can also show which fields the
// parser must leave alone.
template <typename R>
tFrameRow ParseRow(const std::string& name, uint32_t pgn, const std::vector<uint8_t>& bytes,
                   void (*parse)(const N2kMsg*, R*), const R& expected, eDecoder decoder = kTableOnly,
                   const R& before = R{}, uint8_t destination = kN2kGlobal) {
  // The 6 only fills the row's priority; the check below does not look at it. Kind is 2 for fast
  // packets and 1 for single frames.
  tFrameRow row{name, pgn, destination, 6, static_cast<uint8_t>(IsFastPacket(pgn) ? 2 : 1), bytes, {}, {}};
  // Everything is captured by value because the check runs long after the locals of MakeTable are
  // gone. Each run works on fresh copies, so a check can be repeated.
  row.Check = [=]() -> ::testing::AssertionResult {
    std::vector<uint8_t> buffer = bytes;
    // Length still covers only the real bytes, so a parser that reads on past it picks up A5 and
    // the comparison shows it.
    buffer.resize(bytes.size() + 300, 0xA5);  // what an earlier message left
    N2kMsg message;
    message.Pgn = N2kPgnTo(pgn, destination);
    message.Data = buffer.data();
    message.Length = static_cast<uint16_t>(bytes.size());
    R record = before;
    parse(&message, &record);
    if (record == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n got  " << Dump(record) << "\n want " << Dump(expected);
  };
  if (decoder == kDecoded) {
    // Record types without a DecoderFields overload still compile here, and their rows just keep
    // an empty Decoded. Nothing reports this, so keep new overloads above these templates, where
    // the lookup is sure to find them.
    if constexpr (requires(const R& r) { DecoderFields(r); }) row.Decoded = DecoderFields(expected);
  }
  return row;
}

// Makes a row whose Check lets the fill function build a frame from the record, then compares
// length, bytes, priority and PGN field, the guard bytes behind the buffer and the record itself.
// The last matters because a fill function gets a pointer to the record and can write to it.
template <typename R>
tFrameRow BuildRow(const std::string& name, uint32_t pgn, uint8_t priority, const R& record,
                   void (*fill)(N2kTransmitRegistration*, N2kMsg*), const std::vector<uint8_t>& bytes,
                   eDecoder decoder = kTableOnly, uint8_t destination = kN2kGlobal,
                   const R* after = nullptr) {
  const uint8_t kind = IsFastPacket(pgn) ? kN2kFastPacket : kN2kSingleFrame;
  tFrameRow row{name, pgn, destination, priority, kind, bytes, {}, {}};
  // Copied here, so the after pointer has to be valid only during this call. Without it the fill
  // function must leave the record as it was.
  const R expectedAfter = after != nullptr ? *after : record;
  row.Check = [=]() -> ::testing::AssertionResult {
    // The fill function works on this copy, which keeps the captured record unchanged for the next
    // run.
    R source = record;
    N2kTransmitRegistration registration;
    registration.Data = &source;
    const size_t capacity = kind == kN2kFastPacket ? kN2kFastPacketSize : kN2kSingleFrameSize;
    // The 16 bytes beyond the capacity are a guard area, still EE after a correct fill.
    std::vector<uint8_t> buffer(capacity + 16, 0xEE);
    N2kMsg message;
    message.Kind = kind;
    message.Data = buffer.data();
    fill(&registration, &message);
    // Length comes from the function under test and may exceed the buffer, so the copy stops at
    // the capacity. That is why the next test compares Length on its own: a cut copy could still
    // equal the expected bytes.
    const std::vector<uint8_t> built(buffer.begin(),
                                     buffer.begin() + std::min<size_t>(message.Length, capacity));
    if (message.Length != bytes.size() || built != bytes)
      return ::testing::AssertionFailure() << "\n got  " << Dump(built) << "\n want " << Dump(bytes);
    if (message.Priority != priority || message.Pgn != N2kPgnTo(pgn, destination))
      return ::testing::AssertionFailure()
             << "priority " << int(message.Priority) << " PGN field " << message.Pgn;
    // The scan begins at the capacity, not at Length, so bytes scribbled between the end of the
    // message and the end of the frame do not fail the row.
    for (size_t i = capacity; i < buffer.size(); ++i)
      if (buffer[i] != 0xEE) return ::testing::AssertionFailure() << "written past the buffer at " << i;
    if (!(source == expectedAfter))
      return ::testing::AssertionFailure()
             << "record after\n got  " << Dump(source) << "\n want " << Dump(expectedAfter);
    return ::testing::AssertionSuccess();
  };
  if (decoder == kDecoded) {
    if constexpr (requires(const R& r) { DecoderFields(r); }) row.Decoded = DecoderFields(record);
  }
  return row;
}

// A text field as the parser leaves it: the characters, a NUL, blanks.
void SetParsedText(char field[32], const std::string& text) {
  std::memset(field, ' ', 32);
  // At most 31 characters fit, since the last place is kept for the NUL. string::copy adds none,
  // so it is set by hand below.
  const size_t length = std::min<size_t>(text.size(), 31);
  text.copy(field, length);
  field[length] = '\0';
}

// The record as the node would send it. Nothing is copied into ModelVersion here, and ProductBytes
// expects that field as 32 blanks on the wire.
N2kProductInfo Product() {
  N2kProductInfo info;
  info.Version = 2100;
  info.ProductCode = 24758;
  N2kCopyText(info.ModelId, "Velto-7m Display", 32);
  N2kCopyText(info.SoftwareVersion, "2.0.2.dev.0  LN594E", 32);
  N2kCopyText(info.SerialCode, "0", 32);
  info.CertificationLevel = 1;
  info.LoadEquivalency = 3;
  return info;
}

// Two numbers of two bytes, four texts of 32 and two single bytes make 134 bytes. ShortProduct's
// expectations depend on these offsets.
std::vector<uint8_t> ProductBytes() {
  return Le(2100, 2) + Le(24758, 2) + Text("Velto-7m Display", 32) + Text("2.0.2.dev.0  LN594E", 32) +
         Text("", 32) + Text("0", 32) + Hex("01 03");
}

// Reading back does not give Product again: the blanks sent as padding stay in the text, and the
// NUL takes the place of the 32nd byte. Each text is therefore padded to 31 characters, such as 16
// for the model plus 15 blanks.
N2kProductInfo ParsedProduct() {
  N2kProductInfo info = Product();
  SetParsedText(info.ModelId, "Velto-7m Display" + std::string(15, ' '));
  SetParsedText(info.SoftwareVersion, "2.0.2.dev.0  LN594E" + std::string(12, ' '));
  SetParsedText(info.ModelVersion, std::string(31, ' '));
  SetParsedText(info.SerialCode, "0" + std::string(30, ' '));
  return info;
}

// What is left of the product message after 40 bytes: 4 for the numbers, 32 for the model and 4
// for the software version, hence "2.0.". Texts with no bytes come out empty, and the two missing
// numbers read as FF.
N2kProductInfo ShortProduct() {
  N2kProductInfo info = ParsedProduct();
  SetParsedText(info.SoftwareVersion, "2.0.");
  SetParsedText(info.ModelVersion, "");
  SetParsedText(info.SerialCode, "");
  info.CertificationLevel = 0xFF;
  info.LoadEquivalency = 0xFF;
  return info;
}

// A starting record with every field set to something the messages never hold. A field the parser
// forgets to write keeps its x and fails the comparison.
N2kProductInfo Scribbled() {
  N2kProductInfo info;
  info.Version = info.ProductCode = 0x7878;
  for (char* text : {info.ModelId, info.SoftwareVersion, info.ModelVersion, info.SerialCode})
    std::memset(text, 'x', 32);
  info.CertificationLevel = info.LoadEquivalency = 'x';
  return info;
}

// Takes the parameter area in the record's layout, which is not always that of the wire, and the
// number of bytes that belong to the parameters themselves. In the request row those are 02 B6 60,
// hence 3.
N2kGroupFunction Group(uint8_t function, uint32_t pgn, const std::vector<uint8_t>& fields,
                       uint8_t parameters) {
  N2kGroupFunction record;
  record.Destination = 0x23;
  record.Function = function;
  record.Pgn = pgn;
  record.ParameterBytes = parameters;
  std::copy(fields.begin(), fields.end(), record.Fields);
  return record;
}

// Marks the record with 99 and 77 so that a row can tell fields the parser left alone from fields
// it set to zero or FF.
N2kGroupFunction Untouched() {
  N2kGroupFunction record;
  std::memset(record.Fields, 0x77, sizeof record.Fields);
  record.Destination = 0x99;
  return record;
}

// Stands in for a command record that is plain bytes. BuildRow needs a type that can be copied and
// compared, which a bare array cannot offer. Bytes not given in the braces are zero.
template <size_t N>
struct tBytes {
  uint8_t B[N];
  bool operator==(const tBytes&) const = default;
};

// Announced and count are separate so that a row can claim more or fewer satellites than it fills
// in. Count must not exceed the array; the table uses 12 at most.
N2kSatellitesInView Satellites(uint8_t announced, int count) {
  N2kSatellitesInView view{};
  view.Sid = 1;
  view.Mode = 2;
  view.Count = announced;
  for (int i = 0; i < count; ++i)
    view.Satellites[i] = {uint8_t(i + 1), int16_t(100 * i), uint16_t(1000 * i), uint16_t(3000 + i), -i,
                          uint8_t(i % 4)};
  return view;
}

// Three leading bytes, then 12 per satellite. The values follow the same formulas as in
// Satellites, so the two must be changed together. Unused bits are sent as ones, which makes
// status 1 go out as F1.
std::vector<uint8_t> SatelliteBytes(uint8_t announced, int count) {
  std::vector<uint8_t> bytes = Hex("01 FE") + std::vector<uint8_t>{announced};
  for (int i = 0; i < count; ++i)
    bytes = bytes + std::vector<uint8_t>{uint8_t(i + 1)} + Le(100 * i, 2) + Le(1000 * i, 2) +
            Le(3000 + i, 2) + Le(uint32_t(-i), 4) + std::vector<uint8_t>{uint8_t(0xF0 | i % 4)};
  return bytes;
}

N2kWaypointList Waypoints() {
  N2kWaypointList list{};
  list.Items = 2;
  list.ValidItems = 2;
  list.DatabaseId = 7;
  // The two items cover both text encodings. With encoding 0 the record keeps the wire's two bytes
  // per character, so "AB" takes a TextLength of 4.
  list.List[0] = {1, 1, 4, {'H', 'O', 'M', 'E'}, 600000000, -1200000000};
  list.List[1] = {2, 0, 4, {'A', 0, 'B', 0}, 600100000, -1200100000};
  return list;
}

// Ten header bytes, then 16 per item, 42 in all. The length byte counts itself and the encoding
// byte as well, so four bytes of text are announced as 06.
std::vector<uint8_t> WaypointBytes() {
  return Hex("00 00 02 00 02 00 07 00 FF FF") + Hex("01 00 06 01") + Text("HOME", 4) + Le(600000000, 4) +
         Le(uint32_t(-1200000000), 4) + Hex("02 00 06 00 41 00 42 00") + Le(600100000, 4) +
         Le(uint32_t(-1200100000), 4);
}

N2kGnssPosition Gnss(uint8_t stations) {
  N2kGnssPosition r{};
  r.Sid = 1;
  r.Date = 19000;
  r.Time = 360000000;
  r.Latitude = 600000000000000000;
  r.Longitude = -1200000000000000000;
  r.Altitude = 15000000;
  r.GnssType = 1;
  r.Method = 2;
  r.Integrity = 1;
  r.Satellites = 9;
  r.Hdop = 120;
  r.Pdop = 250;
  r.GeoidalSeparation = -1234;
  r.ReferenceStations = stations;
  // Type, number and third value differ from station to station, so a parser that mixes up entries
  // or steps by the wrong size is noticed.
  for (int i = 0; i < stations; ++i)
    r.Stations[i] = {uint8_t(3 + i % 2), uint16_t(55 + i), uint16_t(300 + 100 * i)};
  return r;
}

// The wire form of Gnss, with 43 bytes before the stations and 4 for each. The announced number is
// independent of the stations written, and extra appends 0x11 bytes that can serve as the start of
// a cut station.
std::vector<uint8_t> GnssBytes(uint8_t announced, int stations, size_t extra = 0) {
  std::vector<uint8_t> bytes = Hex("01") + Le(19000, 2) + Le(360000000, 4) + Le(600000000000000000, 8) +
                               Le(uint64_t(-1200000000000000000), 8) + Le(15000000, 8) + Hex("21 FD 09") +
                               Le(120, 2) + Le(250, 2) + Le(uint32_t(-1234), 4) +
                               std::vector<uint8_t>{announced};
  for (int i = 0; i < stations; ++i)
    bytes = bytes + Le((55 + i) << 4 | (3 + i % 2), 2) + Le(300 + 100 * i, 2);
  bytes.resize(bytes.size() + extra, 0x11);
  return bytes;
}

// Rows copy the records and bytes handed to them, so a local may be changed or reused after its
// push_back without disturbing earlier rows.
std::vector<tFrameRow> MakeTable() {
  std::vector<tFrameRow> rows;
  // The product information.
  const N2kProductInfo scribbled = Scribbled();
  rows.push_back(
      BuildRow("126996 texts padded with blanks", 126996, 6, Product(), &N2kFillProductInfo, ProductBytes()));
  rows.push_back(ParseRow("126996 read back", 126996, ProductBytes(), &N2kParseProductInfo, ParsedProduct(),
                          kDecoded, scribbled));
  std::vector<uint8_t> shortProduct = ProductBytes();
  // Cuts inside the software version, four characters in.
  shortProduct.resize(40);
  rows.push_back(ParseRow("126996 shorter than 134 bytes", 126996, shortProduct, &N2kParseProductInfo,
                          ShortProduct(), kTableOnly, scribbled));

  // The group function.
  const N2kGroupFunction request = Group(0, 126996, Hex("FF FF FF FF FF FF 01 02 B6 60"), 3);
  // The record gives each value its own byte where the wire packs them: priority 08 is sent as F8,
  // with the unused upper half set to ones.
  const N2kGroupFunction command = Group(1, 60928, Hex("08 01 03 05"), 2);
  // The two error codes 00 and 03 share one wire byte, 30, with the PGN error in the low half.
  // That makes the message one byte shorter than a plain copy of the fields would be.
  const N2kGroupFunction acknowledge = Group(2, 126996, Hex("00 03 01 F3"), 1);
  const std::vector<uint8_t> requestBytes = Hex("00 14 F0 01 FF FF FF FF FF FF 01 02 B6 60");
  const std::vector<uint8_t> commandBytes = Hex("01 00 EE 00 F8 01 03 05");
  const std::vector<uint8_t> acknowledgeBytes = Hex("02 14 F0 01 30 01 F3");
  rows.push_back(
      BuildRow("126208 request", 126208, 3, request, &N2kFillGroupFunction, requestBytes, kDecoded, 0x23));
  rows.push_back(
      BuildRow("126208 command", 126208, 3, command, &N2kFillGroupFunction, commandBytes, kDecoded, 0x23));
  rows.push_back(BuildRow("126208 acknowledgement", 126208, 3, acknowledge, &N2kFillGroupFunction,
                          acknowledgeBytes, kDecoded, 0x23));
  rows.push_back(ParseRow("126208 request parsed", 126208, requestBytes, &N2kParseGroupFunction, request,
                          kTableOnly, N2kGroupFunction{}, 0x23));
  rows.push_back(ParseRow("126208 command parsed", 126208, commandBytes, &N2kParseGroupFunction, command,
                          kTableOnly, N2kGroupFunction{}, 0x23));
  rows.push_back(ParseRow("126208 acknowledgement parsed", 126208, acknowledgeBytes, &N2kParseGroupFunction,
                          acknowledge, kTableOnly, N2kGroupFunction{}, 0x23));
  // The request header needs 11 bytes: function, three of PGN, six more and the pair count. The
  // message has only 9, so the missing byte of the six reads as FF, while everything behind the
  // pair count keeps its 77.
  N2kGroupFunction cut = Untouched();
  cut.Destination = 0x23;
  cut.Function = 0;
  cut.Pgn = 126996;
  cut.ParameterBytes = 0;
  std::memset(cut.Fields, 0xFF, 6);
  cut.Fields[kN2kRequestPairs] = 0;  // no pairs where none could follow
  rows.push_back(ParseRow("126208 request shorter than its header", 126208, Hex("00 14 F0 01 FF FF FF FF FF"),
                          &N2kParseGroupFunction, cut, kTableOnly, Untouched(), 0x23));
  // At 224 bytes the message is one over the limit. The parser is expected to report this through
  // Function, ParameterBytes and Pgn only, leaving the destination at 99 and the fields at 77.
  N2kGroupFunction tooLong = Untouched();
  tooLong.Function = kN2kGroupTooLong;
  tooLong.ParameterBytes = 4;
  tooLong.Pgn = 0;
  rows.push_back(ParseRow("126208 longer than 223 bytes", 126208, std::vector<uint8_t>(224, 0x01),
                          &N2kParseGroupFunction, tooLong, kTableOnly, Untouched()));

  // The maker's commands (single frames) and their parsers.
  using tCommand = tBytes<8>;
  // The record's last two values, 0A and 03, travel as the two halves of one byte: 3A.
  rows.push_back(BuildRow("65287", 65287, 5, tCommand{{0x8C, 0x00, 0x04, 0x00, 0x23, 0x05, 0x0A, 0x03}},
                          &N2kFillPgn65287, Hex("8C 80 00 23 05 3A FF FF")));
  // EE and 55 mark record bytes that must not show up in the frame.
  rows.push_back(BuildRow("65290", 65290, 6, tCommand{{0x00, 0x23, 0x07, 0xEE, 0xFF, 0x7F, 0xFF, 0x55}},
                          &N2kFillPgn65290, Hex("8C 80 00 23 07 FF 7F FF")));
  // The second value uses two bits and the rest are ones, so 01 becomes FD.
  rows.push_back(
      BuildRow("65291", 65291, 7, tCommand{{0x42, 0x01}}, &N2kFillPgn65291, Hex("8C 80 42 FD FF FF FF FF")));
  // 0A and 02 are packed under two set bits as EA. 0B goes out as FB, and 0C with 0D as DC, the
  // earlier value in the lower half.
  rows.push_back(BuildRow("65293", 65293, 6, tCommand{{0x23, 0x07, 0x0A, 0x02, 0x99, 0x0B, 0x0C, 0x0D}},
                          &N2kFillPgn65293, Hex("8C 80 23 07 EA 99 FB DC")));
  rows.push_back(ParseRow("65291 parsed", 65291, Hex("8C 80 42 FD FF FF FF FF"), &N2kParsePgn65291,
                          N2kPgn65291{0x42, 0x01}));
  rows.push_back(ParseRow("65293 parsed", 65293, Hex("8C 80 23 07 EA 99 FB DC"), &N2kParsePgn65293,
                          N2kPgn65293{0x23, 0x07, 0x0A, 0x02, 0x99, 0x0B, 0x0C, 0x0D}));
  // Values beyond the fifth byte must come out as all ones in their own width: FF for the whole
  // byte, 0F for the halves.
  rows.push_back(ParseRow("65293 of five bytes", 65293, Hex("8C 80 23 07 EA"), &N2kParsePgn65293,
                          N2kPgn65293{0x23, 0x07, 0x0A, 0x02, 0xFF, 0x0F, 0x0F, 0x0F}));

  N2kPgn130818 maker{};
  maker.Count = 3;
  maker.A = 0x11;
  maker.B = 0x22;
  maker.C = 0x01;
  maker.Payload[0] = 0xAA;
  maker.Payload[1] = 0xBB;
  maker.Payload[2] = 0xCC;
  rows.push_back(BuildRow("130818", 130818, 7, maker, &N2kFillPgn130818, Hex("13 99 11 22 FD AA BB CC")));
  rows.push_back(
      ParseRow("130818 parsed", 130818, Hex("13 99 11 22 FD AA BB CC"), &N2kParsePgn130818, maker));
  // Five leading bytes and 219 of payload make 224, one more than fits. The expected frame is the
  // header alone, with 00 in place of B's 22.
  N2kPgn130818 tooMany = maker;
  tooMany.Count = 219;
  rows.push_back(
      BuildRow("130818 with a count of 219", 130818, 7, tooMany, &N2kFillPgn130818, Hex("13 99 11 00 FD")));
  // Only A lies inside the three bytes. B reads as FF, C as 03, all ones in its two bits, and no
  // payload is counted.
  N2kPgn130818 none{};
  none.A = 0x11;
  none.B = 0xFF;
  none.C = 0x03;
  rows.push_back(ParseRow("130818 shorter than 5 bytes", 130818, Hex("13 99 11"), &N2kParsePgn130818, none));
  // None of the 01 bytes may reach the record; an overlong message is expected to leave a Count of
  // 5 and zeros elsewhere.
  N2kPgn130818 five{};
  five.Count = 5;
  rows.push_back(ParseRow("130818 longer than 223 bytes", 130818, std::vector<uint8_t>(300, 0x01),
                          &N2kParsePgn130818, five));

  N2kPgn130828 check{};
  check.Target = 0x23;
  for (uint8_t i = 0; i < 8; ++i) check.Data[i] = static_cast<uint8_t>(i + 1);
  // The fill function also stores the check block in the record it is given, so this row needs an
  // expected record of its own for afterwards.
  N2kPgn130828 checked = check;
  std::vector<uint8_t> block;
  for (int i = 0; i < 8; ++i) {
    checked.Check[i] = check.Data[i] ^ kN2kCheckBlockKey[i];
    block.push_back(checked.Check[i]);
  }
  rows.push_back(BuildRow("130828 with its check block", 130828, 7, check, &N2kFillPgn130828,
                          Hex("8C 80 23 01 02 03 04 05 06 07 08") + block, kTableOnly, kN2kGlobal, &checked));

  // The text's length byte is 04 for two characters, because it counts itself and the encoding
  // byte 01 too.
  N2kPgn130856 event{};
  event.A = 1;
  event.B = 2;
  event.TextLength = 2;
  event.Text[0] = 'H';
  event.Text[1] = 'i';
  rows.push_back(BuildRow("130856", 130856, 7, event, &N2kFillPgn130856, Hex("41 9F 01 02 04 01 48 69")));

  // The standard PGNs the node parses.
  rows.push_back(ParseRow("128267", 128267, Hex("01 D2 04 00 00 0C FE FF"), &N2kParsePgn128267,
                          N2kWaterDepth{1, 1234, -500}, kDecoded));
  rows.push_back(ParseRow("129540 with two satellites", 129540, SatelliteBytes(2, 2), &N2kParsePgn129540,
                          Satellites(2, 2), kDecoded));
  // All 13 satellites on the wire are whole, so it is the limit of 12 that ends the list and
  // lowers Count, not the message length.
  rows.push_back(ParseRow("129540 announcing 20", 129540, SatelliteBytes(20, 13), &N2kParsePgn129540,
                          Satellites(12, 12)));
  // An announced 255 is kept as Count but brings no satellites, even though one whole entry
  // follows. The filled starting record shows that the list is left alone.
  N2kSatellitesInView before = Satellites(0, 12);
  N2kSatellitesInView untouched = before;
  untouched.Count = 255;
  untouched.Mode = 2;
  rows.push_back(ParseRow("129540 announcing 255", 129540, SatelliteBytes(255, 1), &N2kParsePgn129540,
                          untouched, kTableOnly, before));
  N2kSatellitesInView partial = before;
  partial.Count = 2;
  partial.Satellites[0] = Satellites(2, 2).Satellites[0];
  partial.Satellites[1] = Satellites(2, 2).Satellites[1];
  std::vector<uint8_t> cutSatellites = SatelliteBytes(5, 3);
  // Three satellites take 39 bytes; without the last 7, the third has only 5 of its 12. Count must
  // drop to the two whole ones, and the later entries keep what before held.
  cutSatellites.resize(cutSatellites.size() - 7);
  rows.push_back(ParseRow("129540 announcing 5, two whole", 129540, cutSatellites, &N2kParsePgn129540,
                          partial, kTableOnly, before));

  rows.push_back(BuildRow("130074", 130074, 7, Waypoints(), &N2kFillPgn130074, WaypointBytes(), kDecoded));
  rows.push_back(
      ParseRow("130074 parsed", 130074, WaypointBytes(), &N2kParsePgn130074, Waypoints(), kDecoded));
  // A length byte of 1 is less than the two bytes it always counts. The expected result is a text
  // of 60 characters, with the latitude read directly behind them.
  N2kWaypointList odd{};
  odd.Items = 1;
  odd.ValidItems = 1;
  odd.List[0].Identifier = 3;
  odd.List[0].Encoding = 1;
  odd.List[0].TextLength = 60;
  for (int i = 0; i < 60; ++i) odd.List[0].Text[i] = static_cast<uint8_t>('a' + i % 26);
  odd.List[0].Latitude = 5;
  odd.List[0].Longitude = 6;
  rows.push_back(ParseRow("130074 length byte 1", 130074,
                          Hex("00 00 01 00 01 00 00 00 FF FF 03 00 01 01") +
                              std::vector<uint8_t>(odd.List[0].Text, odd.List[0].Text + 60) + Le(5, 4) +
                              Le(6, 4),
                          &N2kParsePgn130074, odd));
  // With three bytes gone the second item is incomplete and must be dropped whole: its entry stays
  // zero and Items falls to 1. ValidItems is still the 2 from the header.
  N2kWaypointList first = Waypoints();
  first.Items = 1;
  first.List[1] = {};
  std::vector<uint8_t> cutWaypoints = WaypointBytes();
  cutWaypoints.resize(cutWaypoints.size() - 3);
  rows.push_back(ParseRow("130074 an item past the end", 130074, cutWaypoints, &N2kParsePgn130074, first));
  // Each item takes 72 bytes, so two of them and the header make 154, and a third would reach 226,
  // past the 223 of a fast packet. The frame must announce the 2 it carries, while the record
  // keeps its 17.
  N2kWaypointList full{};
  full.Items = 17;
  for (auto& item : full.List) {
    item.Encoding = 1;
    item.TextLength = 60;
    std::memset(item.Text, 'w', 60);
  }
  std::vector<uint8_t> twoItems = Hex("00 00 02 00 00 00 00 00 FF FF");
  for (int i = 0; i < 2; ++i)
    twoItems = twoItems + Hex("00 00 3E 01") + Text(std::string(60, 'w'), 60) + Le(0, 8);
  rows.push_back(
      BuildRow("130074 of 17 long items: what fits", 130074, 7, full, &N2kFillPgn130074, twoItems));

  // The unpack functions.
  rows.push_back(ParseRow("127250", 127250, Hex("01 10 27 FB FF 07 00 FD"), &N2kUnpack127250,
                          N2kVesselHeading{1, 10000, -5, 7, 1}, kDecoded));
  // Fields past the end read as "not available": 0x7FFF for the signed numbers and 3 for the
  // two-bit reference.
  rows.push_back(ParseRow("127250 of three bytes", 127250, Hex("01 10 27"), &N2kUnpack127250,
                          N2kVesselHeading{1, 10000, 0x7FFF, 0x7FFF, 3}));
  rows.push_back(ParseRow("127251", 127251, Hex("01 00 83 FF FF FF FF FF"), &N2kUnpack127251,
                          N2kRateOfTurn{1, -32000}, kDecoded));
  rows.push_back(ParseRow("127257 attitude", 127257, Hex("01 E8 03 30 F8 2C 01 FF"), &N2kUnpackAttitude,
                          N2kAttitude{1, 1000, -2000, 300}, kDecoded));
  rows.push_back(ParseRow("127245 rudder", 127245, Hex("03 01 24 FA C4 09 FF FF"), &N2kUnpackRudder,
                          N2kRudder{3, 1, -1500, 2500}, kDecoded));
  rows.push_back(ParseRow("128259", 128259, Hex("01 00 02 BC 02 01 FF FF"), &N2kUnpack128259,
                          N2kSpeed{1, 512, 700, 1}, kDecoded));
  rows.push_back(ParseRow("129025", 129025, Hex("00 46 C3 23 00 74 79 B8"), &N2kUnpack129025,
                          N2kPositionRapid{600000000, -1200000000}, kDecoded));
  rows.push_back(ParseRow("129026", 129026, Hex("01 FD E0 2E 2C 01 FF FF"), &N2kUnpack129026,
                          N2kCogSogRapid{1, 1, 12000, 300}, kDecoded));
  rows.push_back(
      ParseRow("129029 with two stations", 129029, GnssBytes(2, 2), &N2kUnpack129029, Gnss(2), kDecoded));
  // All 20 stations are present in the bytes, so the 18 expected here are the record's limit.
  rows.push_back(
      ParseRow("129029 announcing 20 stations", 129029, GnssBytes(20, 20), &N2kUnpack129029, Gnss(18)));
  // The two extra bytes are half a station, which must not be counted.
  rows.push_back(
      ParseRow("129029 announcing 3, two whole", 129029, GnssBytes(3, 2, 2), &N2kUnpack129029, Gnss(2)));
  // Both modes sit in one byte, three bits each: 1A is binary 011 010 below two zero bits, so the
  // desired mode is 2 and the actual mode 3.
  rows.push_back(ParseRow("129539", 129539, Hex("01 1A 78 00 FA 00 5A 00"), &N2kUnpack129539,
                          N2kGnssDops{1, 2, 3, 120, 250, 90}, kDecoded));
  rows.push_back(ParseRow("130306 wind", 130306, Hex("01 08 02 B7 7A FA FF FF"), &N2kUnpackWind,
                          N2kWindData{1, 520, 31415, 2}, kDecoded));
  rows.push_back(ParseRow("130310", 130310, Hex("01 8F 70 83 72 F5 03 FF"), &N2kUnpack130310,
                          N2kEnvironment130310{1, 28815, 29315, 1013}, kDecoded));
  // The source byte 42 splits into six low bits for temperature, 2, and two high bits for
  // humidity, 1.
  rows.push_back(ParseRow("130311", 130311, Hex("01 42 83 72 D4 30 F4 03"), &N2kUnpack130311,
                          N2kEnvironment130311{1, 2, 1, 29315, 12500, 1012}, kDecoded));
  rows.push_back(ParseRow("130312", 130312, Hex("01 00 02 83 72 FF FF FF"), &N2kUnpack130312,
                          N2kTemperature{1, 0, 2, 29315}, kDecoded));
  rows.push_back(ParseRow("65285", 65285, Hex("8C 80 03 83 72 FF FF FF"), &N2kUnpack65285,
                          N2kProprietaryTemperature{3, 29315}));
  return rows;
}

}  // namespace

const std::vector<tFrameRow>& FrameTable() {
  // Built on the first call and kept for the rest of the run, so the reference stays valid and all
  // callers share the same rows. Being local, it also does not depend on the order in which
  // globals are initialised.
  static const std::vector<tFrameRow> rows = MakeTable();
  return rows;
}

}  // namespace n2ktest
