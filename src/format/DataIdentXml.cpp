#include "format/DataIdentXml.h"

#include <cstdint>

#include "format/DataCatalogue.h"
#include "kernel/String.h"
#include "kernel/XmlReader.h"
#include "storage/values/DataIdent.h"

namespace {

// A decimal integer at the start of text (after blanks, with a sign),
// saturated far outside every accepted range; digits tells whether any
// digit was read.
int64_t ParseDecimal(const char* text, bool* digits = nullptr) {
  if (digits) *digits = false;
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (digits) *digits = true;
    if (value < (int64_t{1} << 40)) value = value * 10 + (*text - '0');
  }
  return negative ? -value : value;
}

// Stores the value when it lies in low..high; otherwise the field keeps its
// previous value.
template <class T>
void SetInRange(T& field, const char* text, int64_t low, int64_t high) {
  const int64_t value = ParseDecimal(text);
  if (value >= low && value <= high) field = static_cast<T>(value);
}

void SetNameBits(uint32_t& word, const char* text, int64_t high, uint32_t mask, int32_t shift) {
  const int64_t value = ParseDecimal(text);
  if (value < 0 || value > high) return;
  word = (word & ~(mask << shift)) | ((static_cast<uint32_t>(value) & mask) << shift);
}

// Context casts: each table's handlers are reached only with their own kind
// of context, and a caller may pass none.
tDeviceDataIdent* Top(void* context) { return static_cast<tDeviceDataIdent*>(context); }
tDeviceIdent* Device(void* context) { return static_cast<tDeviceIdent*>(context); }
tDeviceName* Name(void* context) { return static_cast<tDeviceName*>(context); }
tDataIdent* Data(void* context) { return static_cast<tDataIdent*>(context); }

void* EnterDevice(const char*, void* c) { return Top(c) ? &Top(c)->Device : nullptr; }
void* EnterData(const char*, void* c) { return Top(c) ? &Top(c)->Data : nullptr; }
void* EnterName(const char*, void* c) { return Device(c) ? &Device(c)->Name : nullptr; }

// The element's value into field of the context (a tOwner, or none) when it
// lies in low..high.
template <class tOwner, auto Field, int64_t Low, int64_t High>
void* OnFieldInRange(const char* t, void* c) {
  if (c != nullptr) SetInRange(static_cast<tOwner*>(c)->*Field, t, Low, High);
  return c;
}

// The element's value into the bits mask << shift of a word of the NAME when
// it lies in 0..high.
template <uint32_t tDeviceName::*Word, int64_t High, uint32_t Mask, int32_t Shift>
void* OnNameBits(const char* t, void* c) {
  if (Name(c)) SetNameBits(Name(c)->*Word, t, High, Mask, Shift);
  return c;
}

void* OnSerialNumber(const char* t, void* c) {
  if (Device(c)) Device(c)->Name.Low = static_cast<uint32_t>(ParseDecimal(t));
  return c;
}

void* OnUniqueId(const char* t, void* c) {
  if (Name(c)) {
    const uint32_t value = static_cast<uint32_t>(ParseDecimal(t));
    Name(c)->Low = (Name(c)->Low & ~0x1FFFFFu) | (value & 0x1FFFFFu);
  }
  return c;
}

void* OnDataType(const char* t, void* c) {
  if (Data(c)) ParseDataTypeText(t, *Data(c));
  return c;
}
void* OnDataFlags(const char* t, void* c) {
  if (Data(c)) {
    const int64_t value = ParseDecimal(t);
    if (value >= 0 && value <= 255) Data(c)->Flags = static_cast<uint8_t>(value | kDataFromFile);
  }
  return c;
}

const tXmlElement kNameTable[] = {
    {"uniqueid", nullptr, OnUniqueId, nullptr},
    {"mancode", nullptr, OnNameBits<&tDeviceName::Low, 2047, 0x7FFu, 21>, nullptr},
    {"instance", nullptr, OnNameBits<&tDeviceName::High, 255, 0xFFu, 0>, nullptr},
    {"function", nullptr, OnNameBits<&tDeviceName::High, 255, 0xFFu, 8>, nullptr},
    {"classcode", nullptr, OnNameBits<&tDeviceName::High, 255, 0x7Fu, 17>, nullptr},
    {"systeminstance", nullptr, OnNameBits<&tDeviceName::High, 255, 0xFu, 24>, nullptr},
    {"industrygroup", nullptr, OnNameBits<&tDeviceName::High, 255, 0x7u, 28>, nullptr},
    {"reserved", nullptr, OnNameBits<&tDeviceName::High, 255, 0x1u, 16>, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kDeviceTable[] = {
    {"deviceclass", nullptr, OnFieldInRange<tDeviceIdent, &tDeviceIdent::DeviceClass, 0, 6>, nullptr},
    {"devicetype", nullptr, OnFieldInRange<tDeviceIdent, &tDeviceIdent::DeviceType, 0, 15>, nullptr},
    {"serialnum", nullptr, OnSerialNumber, nullptr},
    {"deviceflags", nullptr, OnFieldInRange<tDeviceIdent, &tDeviceIdent::DeviceFlags, 0, 15>, nullptr},
    {"devicename", kNameTable, EnterName, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kDataTable[] = {
    {"datatype", nullptr, OnDataType, nullptr},
    {"datainstance", nullptr, OnFieldInRange<tDataIdent, &tDataIdent::Instance, 0, 255>, nullptr},
    {"datamodifier", nullptr, OnFieldInRange<tDataIdent, &tDataIdent::Modifier, 0, 255>, nullptr},
    {"dataflags", nullptr, OnDataFlags, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

const tXmlElement DeviceDataIdentXmlTable[] = {
    {"deviceident", kDeviceTable, EnterDevice, nullptr},
    {"dataident", kDataTable, EnterData, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {
void* EnterTop(const char*, void* c) { return c; }
const tXmlElement kDocumentTable[] = {
    {"devicedataident", DeviceDataIdentXmlTable, EnterTop, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

bool ReadDeviceDataIdentXml(const void* data, int32_t size, tDeviceDataIdent& ident) {
  tXmlReader reader;
  const bool opened = size > 0 && reader.OpenBuffer(data, size);
  if (opened) reader.Parse(kDocumentTable, &ident, nullptr, nullptr);
  reader.Close();
  return opened;
}

void ParseDataTypeText(const char* text, tDataIdent& ident) {
  bool digits = false;
  const int64_t number = ParseDecimal(text, &digits);
  if (digits && number >= 0 && number < kDataTypeCount) {
    ident.DataType = static_cast<int32_t>(number);
    return;
  }
  // Not a type number: look the text up by the English long captions. A
  // text without any digits has no number to fall back on and reads as 0.
  const int32_t fallback = number < -2147483647  ? -2147483647 - 1
                           : number > 2147483647 ? 2147483647
                                                 : static_cast<int32_t>(number);
  tString wanted(text != nullptr ? text : "");
  wanted.ToUpper();
  int32_t found = -1;
  for (int32_t type = 0; type < kDataTypeCount && found < 0; ++type) {
    tDataIdent probe;
    probe.DataType = type;
    tString caption = GetDataCaption(probe, tString(), 0, false, false);
    if (caption.IsEmpty()) continue;  // an empty caption would match anything
    caption.ToUpper();
    if (wanted.FindString(caption, 0) >= 0) found = type;
  }
  if (found < 0) {
    ident.DataType = fallback;
    return;
  }
  ident.DataType = found;
  tDataIdent probe;
  probe.DataType = found;
  int32_t best = -1;
  int32_t bestLength = -1;
  for (int32_t modifier = 0; modifier <= 255; ++modifier) {
    probe.Modifier = static_cast<uint8_t>(modifier);
    tString modifierText = probe.GetModifierText(0, false);
    if (modifierText.IsEmpty()) break;
    modifierText.ToUpper();
    const int32_t shared = wanted.CommonPrefixLength(modifierText);
    if (shared > bestLength) {
      bestLength = shared;
      best = modifier;
    }
  }
  if (best >= 0) ident.Modifier = static_cast<uint8_t>(best);
}
