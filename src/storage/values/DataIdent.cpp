/*
 * Converts item and device identities to and from a packed byte stream, and writes them as XML
 * elements. In both forms a combined identity is its device part followed by its data part, each
 * handled by its own routine, so a layout change in one part changes the combined form too. No
 * field names go into the packed form, so each reader must take the fields in the order and widths
 * its writer used.
 */
#include "storage/values/DataIdent.h"

#include <cstdio>
#include <cstring>

#include "kernel/HostFile.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"

// Classes 0 to 4 start with a NAME of zero, which differs from the all-ones NAME that means no
// device. Identities compare by NAME alone, so fresh ones of these classes equal each other,
// whatever their DeviceClass, until a real NAME is stored.
tDeviceIdent::tDeviceIdent(int32_t deviceClass) : DeviceClass(deviceClass) {
  switch (deviceClass) {
    case 0:
      DeviceType = 0;
      Name = tDeviceName::Zero();
      SourceAddress = 0;
      break;
    case 1:
      DeviceType = 10;
      Name = tDeviceName::Zero();
      SourceAddress = 0;
      break;
    case 2:
    case 3:
    case 4:
      DeviceType = 14;
      Name = tDeviceName::Zero();
      SourceAddress = 0;
      break;
    // Name and SourceAddress keep their member defaults, all ones and 255, so IsNone() holds for
    // the NAME.
    default:  // 5, 6 and anything else: no particular device
      DeviceType = 14;
      break;
  }
}

tDeviceDataIdent::tDeviceDataIdent(int32_t dataType, uint8_t modifier, bool anySource) : Device(4) {
  Data.DataType = dataType;
  Data.Modifier = modifier;
  Data.Instance = 0;
  Data.Flags = anySource ? kDataAnySource : 0;
}

tDeviceDataIdent::tDeviceDataIdent(const tDataIdent& data) : Device(4), Data(data) {}

// Packed forms ------------------------------------------------------------

void WriteDataIdent(tSerialize& stream, const tDataIdent& ident) {
  // Instance goes before modifier, unlike the member order in the struct. Types 0 to 161 and 163
  // for none fit in the 16 bits written.
  stream.WriteInt16(static_cast<int16_t>(ident.DataType))
      .WriteUInt8(ident.Instance)
      .WriteUInt8(ident.Modifier)
      .WriteUInt8(ident.Flags);
}

void ReadDataIdent(tSerialize& stream, tDataIdent& ident) {
  int16_t type = static_cast<int16_t>(ident.DataType);
  stream.ReadInt16(type).ReadUInt8(ident.Instance).ReadUInt8(ident.Modifier).ReadUInt8(ident.Flags);
  ident.DataType = type;
  // The writer stores the flags as they are, so a set valid bit can arrive here; 0x12 is read back
  // as 0x10, any source.
  ident.Flags &= static_cast<uint8_t>(~kDataValid);
}

void WriteDeviceIdent(tSerialize& stream, const tDeviceIdent& ident) {
  stream.WriteInt32(static_cast<int32_t>(ident.Name.Low))
      .WriteInt32(static_cast<int32_t>(ident.Name.High))
      .WriteUInt8(ident.SourceAddress)
      .WriteInt16(static_cast<int16_t>(ident.DeviceClass))
      .WriteUInt8(ident.DeviceFlags)
      .WriteInt16(static_cast<int16_t>(ident.DeviceType));
}

void ReadDeviceIdent(tSerialize& stream, tDeviceIdent& ident) {
  // The stream takes signed words, and the casts back keep the bits: a NAME word of 0xFFFFFFFF
  // travels as -1 and returns unchanged.
  int32_t low = static_cast<int32_t>(ident.Name.Low);
  int32_t high = static_cast<int32_t>(ident.Name.High);
  int16_t deviceClass = static_cast<int16_t>(ident.DeviceClass);
  int16_t deviceType = static_cast<int16_t>(ident.DeviceType);
  stream.ReadInt32(low)
      .ReadInt32(high)
      .ReadUInt8(ident.SourceAddress)
      .ReadInt16(deviceClass)
      .ReadUInt8(ident.DeviceFlags)
      .ReadInt16(deviceType);
  ident.Name.Low = static_cast<uint32_t>(low);
  ident.Name.High = static_cast<uint32_t>(high);
  ident.DeviceClass = deviceClass;
  ident.DeviceType = deviceType;
}

void WriteDeviceDataIdent(tSerialize& stream, const tDeviceDataIdent& ident) {
  WriteDeviceIdent(stream, ident.Device);
  WriteDataIdent(stream, ident.Data);
}

void ReadDeviceDataIdent(tSerialize& stream, tDeviceDataIdent& ident) {
  ReadDeviceIdent(stream, ident.Device);
  ReadDataIdent(stream, ident.Data);
}

void WriteInt32Pair(tSerialize& stream, const tInt32Pair& pair) {
  stream.WriteInt32(pair.First).WriteInt32(pair.Second);
}
void ReadInt32Pair(tSerialize& stream, tInt32Pair& pair) {
  stream.ReadInt32(pair.First).ReadInt32(pair.Second);
}

// XML form -------------------------------------------------------------------

namespace {

void WriteElement(tFileWriteBuffer& buffer, int32_t handle, const char* name, long value) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "<%s>%ld</%s>\n", name, value, name);
  // snprintf returns the length the whole line would have had, so a longer one is cut to the 95
  // characters that fit before the terminating zero. A negative result is a formatting error and
  // writes nothing.
  if (n > 0)
    buffer.Write(handle, line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
}

void OpenElement(tFileWriteBuffer& buffer, int32_t handle, const char* name, bool closing) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, closing ? "</%s>\n" : "<%s>\n", name);
  // The name must keep the line under 64 characters; the longest used here, devicedataident, makes
  // 19 with its closing tag and newline.
  if (n > 0) buffer.Write(handle, line, n);
}

}  // namespace

void tDeviceName::WriteXml(tFileWriteBuffer& buffer, int32_t handle) const {
  OpenElement(buffer, handle, "devicename", false);
  WriteElement(buffer, handle, "uniqueid", static_cast<long>(UniqueNumber()));
  WriteElement(buffer, handle, "mancode", static_cast<long>(ManufacturerCode()));
  WriteElement(buffer, handle, "instance", static_cast<long>(DeviceInstance()));
  WriteElement(buffer, handle, "function", static_cast<long>(DeviceFunction()));
  WriteElement(buffer, handle, "classcode", static_cast<long>(DeviceClassCode()));
  WriteElement(buffer, handle, "systeminstance", static_cast<long>(SystemInstance()));
  WriteElement(buffer, handle, "industrygroup", static_cast<long>(IndustryGroup()));
  WriteElement(buffer, handle, "reserved", static_cast<long>(Reserved()));
  OpenElement(buffer, handle, "devicename", true);
}

void tDeviceIdent::WriteXml(tFileWriteBuffer& buffer, int32_t handle) const {
  OpenElement(buffer, handle, "deviceident", false);
  Name.WriteXml(buffer, handle);
  // SourceAddress gets no element; the packed form does carry it.
  WriteElement(buffer, handle, "deviceclass", DeviceClass);
  WriteElement(buffer, handle, "devicetype", DeviceType);
  WriteElement(buffer, handle, "deviceflags", DeviceFlags);
  OpenElement(buffer, handle, "deviceident", true);
}

void tDataIdent::WriteXml(tFileWriteBuffer& buffer, int32_t handle) const {
  OpenElement(buffer, handle, "dataident", false);
  WriteElement(buffer, handle, "datatype", DataType);
  WriteElement(buffer, handle, "datainstance", Instance);
  WriteElement(buffer, handle, "datamodifier", Modifier);
  // The valid bit tells the state of a reading, not which item is meant, so it stays out of the
  // XML.
  WriteElement(buffer, handle, "dataflags", Flags & ~kDataValid);
  OpenElement(buffer, handle, "dataident", true);
}

void tDeviceDataIdent::WriteXml(tFileWriteBuffer& buffer, int32_t handle) const {
  OpenElement(buffer, handle, "devicedataident", false);
  Device.WriteXml(buffer, handle);
  Data.WriteXml(buffer, handle);
  OpenElement(buffer, handle, "devicedataident", true);
}
