#include "gps/PackageSerialServer.h"

#include "device/ModelTable.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

bool ReadRecord(int32_t id, tPackedOptions& stream) {
  return tInterfaceDataStorage().ReadObject(id, 0, stream) == 0;
}

void WriteRecord(int32_t id, const tPackedOptions& stream) {
  tInterfaceDataStorage().WriteObject(id, 0, stream);
}

bool ReadFlag(tSerialize& stream, uint8_t& flag) {
  bool value = false;
  stream.ReadBool(value);
  flag = value ? 1 : 0;
  return value;
}

uint32_t DefaultSentenceMask() {
  const bool chart = ProductHasChart() != 0;
  const bool sonar = ProductHasSonar() != 0;
  if (chart && sonar) return 0xFFFFFFFFu;
  if (chart) return 0x7F;
  if (sonar) return 0x1F80;
  return 0;
}

}  // namespace

void tPackageSerialServer::ReadPortSettings(tSerialPortSettings& record) {
  record = tSerialPortSettings();
  tPackedOptions stream;
  if (!ReadRecord(kSerialPortSettingsId, stream)) return;
  tSerialPortSettings stored;
  int16_t baud0 = 0, baud1 = 0;
  stream.ReadInt16(baud0);
  ReadFlag(stream, stored.NmeaOutput);
  ReadFlag(stream, stored.BinaryBeacon);
  ReadFlag(stream, stored.TextBeacon);
  stream.ReadInt16(baud1);
  for (uint8_t* flag :
       {&stored.Flag16, &stored.Flag18, &stored.Flag19, &stored.NmeaInput, &stored.ExternalGpsB,
        &stored.ExternalGpsA, &stored.Flag9, &stored.Flag20, &stored.Flag10, &stored.Flag21})
    ReadFlag(stream, *flag);
  if (stream.ReadPastEnd) return;
  stored.Port0BaudIndex = baud0;
  stored.Port1BaudIndex = baud1;
  record = stored;
}

void tPackageSerialServer::WritePortSettings(const tSerialPortSettings& r) {
  tPackedOptions stream;
  stream.WriteInt16(int16_t(r.Port0BaudIndex));
  stream.WriteBool(r.NmeaOutput).WriteBool(r.BinaryBeacon).WriteBool(r.TextBeacon);
  stream.WriteInt16(int16_t(r.Port1BaudIndex));
  for (uint8_t flag : {r.Flag16, r.Flag18, r.Flag19, r.NmeaInput, r.ExternalGpsB, r.ExternalGpsA, r.Flag9,
                       r.Flag20, r.Flag10, r.Flag21})
    stream.WriteBool(flag != 0);
  WriteRecord(kSerialPortSettingsId, stream);
}

void tPackageSerialServer::ReadNMEAOutputSettings(tNMEAOutputSettings& record) {
  record = tNMEAOutputSettings();
  record.SentenceMask = DefaultSentenceMask();
  tPackedOptions stream;
  if (!ReadRecord(kNMEAOutputSettingsId, stream)) return;
  tNMEAOutputSettings stored;
  int16_t bitRate = 0;
  stream.ReadUInt32(stored.SentenceMask).ReadBool(stored.AutomaticTuning).ReadInt16(bitRate);
  stream.ReadFloat(stored.Frequency);
  if (stream.ReadPastEnd) return;
  stored.BitRateIndex = bitRate;
  record = stored;
}

void tPackageSerialServer::WriteNMEAOutputSettings(const tNMEAOutputSettings& record) {
  tPackedOptions stream;
  stream.WriteUInt32(record.SentenceMask).WriteBool(record.AutomaticTuning);
  stream.WriteInt16(int16_t(record.BitRateIndex)).WriteFloat(record.Frequency);
  WriteRecord(kNMEAOutputSettingsId, stream);
}
