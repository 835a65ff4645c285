/*
 * Forwards serial traffic to the running serial server and keeps the port and NMEA output settings
 * in stored records. A read starts from defaults, lays the stored fields over them and writes the
 * record back if it was missing or too short. A write stores the record and then hands the same
 * settings to the server.
 */
#include "gps/PackageSerialServer.h"

#include "device/ModelTable.h"
#include "gps/SerialServer.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// ReadObject reports success as 0, which becomes true here.
bool ReadRecord(int32_t id, tPackedOptions& stream) {
  return tInterfaceDataStorage().ReadObject(id, 0, stream) == 0;
}
void WriteStream(int32_t id, const tPackedOptions& stream) {
  tInterfaceDataStorage().WriteObject(id, 0, stream);
}

// The baud and bit-rate indices travel as 16 bits.
void ReadIndex(tPackedOptions& stream, int32_t& index) {
  // The local starts from the index's present value, because the stream reads 16 bits and cannot
  // fill the 32-bit field directly.
  int16_t value = static_cast<int16_t>(index);
  stream.ReadInt16(value);
  index = value;
}
void ReadFlag(tPackedOptions& stream, uint8_t& flag) {
  bool value = flag != 0;
  stream.ReadBool(value);
  flag = value ? 1 : 0;
}

// This sequence is the record's layout, and ReadPortSettings has to list the same fields in the
// same order. A new field belongs at the end, so that shorter records still line up.
void WriteFields(tPackedOptions& stream, const tSerialPortSettings& s) {
  stream.WriteInt16(static_cast<int16_t>(s.Port0Baud));
  for (uint8_t flag : {s.NmeaOutputOn, s.BinaryBeacon, s.TextBeacon}) stream.WriteBool(flag != 0);
  stream.WriteInt16(static_cast<int16_t>(s.Port1Baud));
  for (uint8_t flag : {s.Flag16, s.Flag18, s.Flag19, s.NmeaInputOn, s.ExternalGpsB, s.ExternalGpsA, s.Flag9,
                       s.Flag20, s.Flag10, s.Flag21})
    stream.WriteBool(flag != 0);
}

void WriteFields(tPackedOptions& stream, const tNmeaOutputSettings& s) {
  stream.WriteUInt32(s.SentenceMask);
  stream.WriteBool(s.BeaconAutomaticTuning != 0);
  stream.WriteInt16(static_cast<int16_t>(s.BeaconBitRateIndex));
  stream.WriteFloat(s.BeaconFrequency);
}

// The record's type selects the matching WriteFields overload, so a further kind of record needs
// only its own overload.
template <class tRecord>
void WriteRecord(int32_t id, const tRecord& record) {
  tPackedOptions stream;
  WriteFields(stream, record);
  WriteStream(id, stream);
}

}  // namespace

// The chart mask covers bits 0 to 6 and the sonar mask bits 7 to 12. A product with both gets all
// 32 bits, not just the 0x1FFF the two would make together.
uint32_t DefaultNmeaSentenceMask() {
  const bool chart = ProductHasChart() != 0;
  const bool sonar = ProductHasSonar() != 0;
  if (chart && sonar) return 0xFFFFFFFFu;
  if (chart) return 0x7Fu;
  if (sonar) return 0x1F80u;
  return 0;
}

void tPackageSerialServer::SendSentence(const tString& text) { GetSerialServer().SendSentence(text); }
void tPackageSerialServer::SendToReceiver(const tString& text) { GetSerialServer().SendToReceiver(text); }
void tPackageSerialServer::SetReceiverBaud(int32_t baud) { GetSerialServer().SetReceiverBaud(baud); }
void tPackageSerialServer::SendBytes(const uint8_t* bytes, int32_t length) {
  GetSerialServer().SendBytes(bytes, length);
}
eLoopbackResult tPackageSerialServer::LoopbackTest(int32_t port) {
  return GetSerialServer().LoopbackTest(port);
}

void tPackageSerialServer::ReadPortSettings(tSerialPortSettings& s) {
  // Older records end before flags 9 and 20; they read as clear.
  s = tSerialPortSettings();
  tPackedOptions stream;
  if (ReadRecord(kPortSettingsRecord, stream)) {
    ReadIndex(stream, s.Port0Baud);
    for (uint8_t* flag : {&s.NmeaOutputOn, &s.BinaryBeacon, &s.TextBeacon}) ReadFlag(stream, *flag);
    ReadIndex(stream, s.Port1Baud);
    for (uint8_t* flag : {&s.Flag16, &s.Flag18, &s.Flag19, &s.NmeaInputOn, &s.ExternalGpsB, &s.ExternalGpsA,
                          &s.Flag9, &s.Flag20, &s.Flag10, &s.Flag21})
      ReadFlag(stream, *flag);
    // A complete record ends the read here; a short one falls through and is written back in full
    // length, as a missing one is.
    if (!stream.ReadPastEnd) return;
  }
  WriteRecord(kPortSettingsRecord, s);
}

void tPackageSerialServer::WritePortSettings(const tSerialPortSettings& s) {
  WriteRecord(kPortSettingsRecord, s);
  // A receiver with a binary protocol would be told the port settings here;
  // this unit's receiver speaks NMEA 0183, so nothing goes to it.
  GetSerialServer().ApplyPortSettings(s);
}

void tPackageSerialServer::ReadNMEAOutputSettings(tNmeaOutputSettings& s) {
  s = tNmeaOutputSettings();
  // This default depends on the product, so it is set separately and must come before the read.
  s.SentenceMask = DefaultNmeaSentenceMask();
  tPackedOptions stream;
  if (ReadRecord(kNmeaOutputRecord, stream)) {
    stream.ReadUInt32(s.SentenceMask);
    ReadFlag(stream, s.BeaconAutomaticTuning);
    ReadIndex(stream, s.BeaconBitRateIndex);
    stream.ReadFloat(s.BeaconFrequency);
    if (!stream.ReadPastEnd) return;
  }
  WriteRecord(kNmeaOutputRecord, s);
}

void tPackageSerialServer::WriteNMEAOutputSettings(const tNmeaOutputSettings& s) {
  WriteRecord(kNmeaOutputRecord, s);
  // The server gets the settings directly and does not have to read the record again.
  GetSerialServer().SetOutputSettings(s);
}
