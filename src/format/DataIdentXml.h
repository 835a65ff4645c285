#pragma once
// The XML form of data identities as overlay files carry them: the reader's
// element tables and the data type named by a caption. Reading a caption
// needs the data catalogue, so this half sits with the value formatting.

#include <cstdint>

struct tXmlElement;
struct tDataIdent;
struct tDeviceDataIdent;

// The XML reader's element table of a "devicedataident" element's children
// ("deviceident", "dataident"); the context is the tDeviceDataIdent filled.
extern const tXmlElement DeviceDataIdentXmlTable[];
// A whole document whose root is "devicedataident": the identity starts at
// its default and keeps it for every field missing or out of range. False
// when the text is not an XML document.
bool ReadDeviceDataIdentXml(const void* data, int32_t size, tDeviceDataIdent& ident);
// The data type named by an element text: a number 0..161, else the data
// type whose English long caption the text contains (with its modifier).
void ParseDataTypeText(const char* text, tDataIdent& ident);
