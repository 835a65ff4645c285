/*
 * Reads line features by taking from the stream just the fields whose bits are set, in a fixed
 * order, and builds a label from the result. A line record holds style headers and each header a
 * style, and both nested levels choose their layout for themselves. Because a feature is read into
 * a copy of its definition, a field missing from its flags keeps the definition's value, except
 * for the short list. The label comes last, since it uses the name, value and unit that were read.
 */
#include "database/da5/LineAttributes.h"

#include "database/da5/LabelText.h"
#include "database/da5/NumberReaders.h"
#include "database/da5/PointAttributes.h"
#include "kernel/Serialize.h"

void tLineStyleAttributes::Read(tSerialize& stream, int32_t flags) {
  if (flags & 0x1) stream.ReadUInt8(WidthMode);
  if (flags & 0x2) stream.ReadUInt16(Width);
  if (flags & 0x4) stream.ReadUInt16(MinimumWidth);
  if (flags & 0x8) stream.ReadUInt16(Inset);
  if (flags & 0x10) stream.ReadUInt8(Colour);
  if (flags & 0x20) stream.ReadUInt32(DashPattern);
  if (flags & 0x40) stream.ReadUInt8(DashLength);
  if (flags & 0x80) stream.ReadUInt8(LineKind);
  if (flags & 0x100) stream.ReadUInt8(SecondColour);
  if (flags & 0x200) stream.ReadInt32(Value);
  if (flags & 0x400) stream.ReadUInt32(Values[0]);
  if (flags & 0x800) stream.ReadUInt32(Values[1]);
  // Bit 31 is still clear during a definition's own read, so later reads leave this value alone.
  if (!IsRead()) FlagsRead = static_cast<int16_t>(flags);
}

template <class tStyle>
void tStyleHeader<tStyle>::Read(tSerialize& stream, int32_t flags) {
  if (flags & 0x1) Read248(stream, FirstScale);
  if (flags & 0x2) Read248(stream, SecondScale);
  if (flags & 0x4) stream.ReadUInt8(Byte);
  // The style goes by its own read bit, not by the header's.
  if (flags & 0x8) ReadFeatureAttributes(stream, Style);
}

// The template's body is visible only here, so each style type in use needs its own instantiation.
template class tStyleHeader<tLineStyleAttributes>;
template class tStyleHeader<tPointStyleAttributes>;

int16_t tLineAttributes::ShortAt(int32_t n) const {
  const int16_t* value = ShortList.At(n);
  return value != nullptr ? *value : 0;
}

void tLineAttributes::Read(tSerialize& stream, int32_t flags) {
  Version = stream.Version;
  if (flags & kName) ReadChartString(stream, Name);
  if (flags & kNumber) stream.ReadCompactInt32(Number);
  if (flags & kValueList) {
    if (flags & kDropValues) {
      // Still read in full, because the stream must move past the list to reach the next field.
      tCountedArray<int32_t> dropped;
      ReadCompactInt32List(stream, dropped);
    } else {
      ReadCompactInt32List(stream, ValueList);
    }
  }
  if (flags & kValue) {
    if (Version >= 12)
      stream.ReadDouble(Value);
    else
      Read88FixedAsDouble(stream, Value);
  }
  if (flags & kStyles) {
    int32_t count = 0;
    stream.ReadCompactInt32(count);
    ReadNestedAttributes(stream, Styles, count);
  }
  if (flags & kPoints) ReadPointLayoutOrList(stream, Points);
  // With both bits set only the pair is in the stream, and SingleValue stays as it was.
  if (flags & kTwoValues) {
    stream.ReadCompactInt32(TwoValues[0]).ReadCompactInt32(TwoValues[1]);
  } else if (flags & kSingleValue) {
    stream.ReadCompactInt32(SingleValue);
  }
  if (flags & kNameReference) {
    int32_t reference = 0;
    stream.ReadCompactInt32(reference);
    if (!(flags & kDropValues) && NameReferences.Allocate(1)) NameReferences.Elements[0] = reference;
  }
  if (flags & kNameReferences) ReadCompactInt32List(stream, NameReferences);
  if (flags & kMultiplier) stream.ReadUInt16(Points.Template.Multiplier);
  // Emptied whatever the flags say, so a feature never inherits the definition's short list.
  ShortList.Release();
  if (flags & kShortList) {
    tCountedArray<int32_t> values;
    ReadCompactInt32List(stream, values);
    if (values.Count > 0 && ShortList.Allocate(values.Count)) {
      for (int32_t i = 0; i < values.Count; ++i)
        ShortList.Elements[i] = static_cast<int16_t>(values.Elements[i]);
    }
  }
  if (flags & kDropped) {
    uint16_t dropped = 0;
    stream.ReadUInt16(dropped);
  }
  if (flags & kValueUnit) stream.ReadUInt8(ValueUnit);
  if (!IsRead()) FlagsRead = static_cast<int16_t>(flags);
}

// Works on Name in place, so call it once per read: a second call would append the reference texts
// again. With no name and a value of 0 the label is empty.
tString tLineAttributes::GetLabelText(int32_t depthUnit) {
  if (!Name.IsEmpty()) {
    AppendNameTexts(Name, NameReferences, LibraryNumber, false);
  } else if (Value != 0) {
    const int32_t unit = (Flags & kValueUnit) ? ValueUnit : 0;
    AppendValueText(Name, Value, Version, unit, depthUnit);
  }
  return Name;
}
