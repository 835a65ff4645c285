/*
 * Converts a 64-bit device NAME between its eight bytes, one integer and separate fields;
 * splitting and joining both go through the integer, so only two loops fix the byte order.
 */
#include "n2k/stack/N2kTypes.h"

uint64_t N2kNameValue(const uint8_t name[8]) {
  uint64_t value = 0;
  // Running from byte 7 down leaves name[0] lowest on any host: 01 02 followed by zeros gives
  // 0x0201.
  for (int i = 7; i >= 0; --i) value = (value << 8) | name[i];
  return value;
}

void N2kNameBytes(uint64_t value, uint8_t name[8]) {
  for (int i = 0; i < 8; ++i) name[i] = static_cast<uint8_t>(value >> (8 * i));
}

N2kNameFields N2kSplitName(const uint8_t name[8]) {
  const uint64_t v = N2kNameValue(name);
  N2kNameFields fields;
  fields.UniqueNumber = static_cast<uint32_t>(v & 0x1FFFFF);
  fields.ManufacturerCode = static_cast<uint16_t>((v >> 21) & 0x7FF);
  fields.InstanceLower = static_cast<uint8_t>((v >> 32) & 7);
  fields.InstanceUpper = static_cast<uint8_t>((v >> 35) & 0x1F);
  fields.Function = static_cast<uint8_t>((v >> 40) & 0xFF);
  // Bit 48 belongs to no field: it is dropped here, and N2kJoinName leaves it 0.
  fields.DeviceClass = static_cast<uint8_t>((v >> 49) & 0x7F);
  fields.SystemInstance = static_cast<uint8_t>((v >> 56) & 0x0F);
  fields.IndustryGroup = static_cast<uint8_t>((v >> 60) & 7);
  fields.SelfConfigurable = static_cast<uint8_t>(v >> 63);
  return fields;
}

void N2kJoinName(const N2kNameFields& f, uint8_t name[8]) {
  uint64_t v = f.UniqueNumber & 0x1FFFFFull;
  // Masking keeps an oversized value out of the next field; widening must precede the shift, since
  // shifting a 32-bit int by 32 or more is undefined.
  v |= static_cast<uint64_t>(f.ManufacturerCode & 0x7FF) << 21;
  v |= static_cast<uint64_t>(f.InstanceLower & 7) << 32;
  v |= static_cast<uint64_t>(f.InstanceUpper & 0x1F) << 35;
  v |= static_cast<uint64_t>(f.Function) << 40;
  v |= static_cast<uint64_t>(f.DeviceClass & 0x7F) << 49;
  v |= static_cast<uint64_t>(f.SystemInstance & 0x0F) << 56;
  v |= static_cast<uint64_t>(f.IndustryGroup & 7) << 60;
  v |= static_cast<uint64_t>(f.SelfConfigurable & 1) << 63;
  N2kNameBytes(v, name);
}
