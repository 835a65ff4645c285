#include "gps/PackageSerialServer.h"

#include <cstdio>
#include <string>

#include "kernel/ComPort.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kPortSettingsRecord = 20;
constexpr int32_t kNmeaOutputRecord = 19;

bool ReadRecord(int32_t id, tPackedOptions& stream) {
  return tInterfaceDataStorage().ReadObject(id, 0, stream) == 0;
}
void WriteRecord(int32_t id, const tPackedOptions& stream) {
  tInterfaceDataStorage().WriteObject(id, 0, stream);
}

// The baud indices travel as 16 bits.
void ReadBaud(tPackedOptions& stream, int32_t& baud) {
  int16_t value = int16_t(baud);
  stream.ReadInt16(value);
  baud = value;
}
void ReadFlag(tPackedOptions& stream, uint8_t& flag) {
  bool value = flag != 0;
  stream.ReadBool(value);
  flag = value;
}

}  // namespace

void tPackageSerialServer::ReadPortSettings(tSerialPortSettings& s) {
  s = tSerialPortSettings();
  tPackedOptions stream;
  if (ReadRecord(kPortSettingsRecord, stream)) {
    ReadBaud(stream, s.Port0Baud);
    for (uint8_t* flag : {&s.NmeaOutputOn, &s.BinaryBeacon, &s.TextBeacon}) ReadFlag(stream, *flag);
    ReadBaud(stream, s.Port1Baud);
    for (uint8_t* flag : {&s.Flag16, &s.Flag18, &s.Flag19, &s.NmeaInputOn, &s.ExternalGpsB, &s.ExternalGpsA,
                          &s.Flag9, &s.Flag20, &s.Flag10, &s.Flag21})
      ReadFlag(stream, *flag);
    if (!stream.ReadPastEnd) return;
  }
  WritePortSettings(s);
}

void tPackageSerialServer::WritePortSettings(const tSerialPortSettings& s) {
  tPackedOptions stream;
  stream.WriteInt16(int16_t(s.Port0Baud));
  for (uint8_t flag : {s.NmeaOutputOn, s.BinaryBeacon, s.TextBeacon}) stream.WriteBool(flag);
  stream.WriteInt16(int16_t(s.Port1Baud));
  for (uint8_t flag : {s.Flag16, s.Flag18, s.Flag19, s.NmeaInputOn, s.ExternalGpsB, s.ExternalGpsA, s.Flag9,
                       s.Flag20, s.Flag10, s.Flag21})
    stream.WriteBool(flag);
  WriteRecord(kPortSettingsRecord, stream);
}

void tPackageSerialServer::ReadNMEAOutputSettings(tNmeaOutputSettings& s) {
  s = tNmeaOutputSettings();
  tPackedOptions stream;
  if (ReadRecord(kNmeaOutputRecord, stream)) {
    stream.ReadUInt32(s.SentenceMask);
    ReadFlag(stream, s.BeaconAutomaticTuning);
    ReadBaud(stream, s.BeaconBitRateIndex);
    stream.ReadFloat(s.BeaconFrequency);
    if (!stream.ReadPastEnd) return;
  }
  WriteNMEAOutputSettings(s);
}

void tPackageSerialServer::WriteNMEAOutputSettings(const tNmeaOutputSettings& s) {
  tPackedOptions stream;
  stream.WriteUInt32(s.SentenceMask);
  stream.WriteBool(s.BeaconAutomaticTuning);
  stream.WriteInt16(int16_t(s.BeaconBitRateIndex));
  stream.WriteFloat(s.BeaconFrequency);
  WriteRecord(kNmeaOutputRecord, stream);
}

void tPackageSerialServer::SendToReceiver(const char* text) {
  uint8_t checksum = 0;
  for (const char* p = text + (text[0] == '$' ? 1 : 0); *p != '\0'; ++p) checksum ^= static_cast<uint8_t>(*p);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
  const std::string sentence = std::string(text) + tail;
  Serial.Send(kReceiverPort, sentence.data(), static_cast<int32_t>(sentence.size()));
}

void tPackageSerialServer::SetReceiverBaud(int32_t baud) { Serial.SetBaudRate(kReceiverPort, baud, true); }

tSerialServer& GetSerialServer() {
  static tSerialServer* server = new tSerialServer;  // lives for the whole run
  return *server;
}
