/*
 * Reads point styles and point records from the chart stream and builds the label text of a point.
 * Both Read methods test the flag bits from low to high and consume a field only when its bit is
 * set, so the order of the tests is the file layout and must not change. Reading leaves name
 * references as numbers; GetLabelText later resolves them into Name, which then serves as the
 * cached label, and falls back to the depth when no name results.
 */
#include "database/da5/PointAttributes.h"

#include "database/da5/LabelText.h"
#include "database/da5/NumberReaders.h"
#include "kernel/Serialize.h"

namespace {

// The point-label name converter: names stay as they are.
void CopyStringStub(tString&) {}

// A detail entry is at least five one-byte compact values and a byte.
constexpr int64_t kLeastDetailSize = 6;

// The caller passes its IsRead() state, so entry icons are marked under the same condition as the
// point's own symbol icon.
void ReadDetailEntry(tSerialize& stream, tPointDetailEntry& entry, bool alreadyRead) {
  ReadCompactInt32List(stream, entry.FirstValues);
  stream.ReadChar(entry.SignedByte).ReadCompactInt32(entry.Value);
  ReadCompactInt32List(stream, entry.SecondValues);
  stream.ReadCompactInt32(entry.Icon);
  if (alreadyRead) entry.Icon |= tFeatureAttributes::kDefaultIconSetBit;
}

}  // namespace

void tPointStyleAttributes::Read(tSerialize& stream, int32_t flags) {
  if (flags & 0x1) stream.ReadUInt8(Value1);
  if (flags & 0x2) stream.ReadUInt16(Value2);
  // Four consecutive bits, 0x4, 0x8, 0x10 and 0x20, each bring one byte; a clear bit leaves its
  // byte unchanged and consumes nothing.
  for (int i = 0; i < 4; ++i)
    if (flags & (0x4 << i)) stream.ReadUInt8(Bytes[i]);
  if (flags & 0x40) ReadInt16Pair(stream, FirstPair);
  if (flags & 0x80) ReadInt16Pair(stream, SecondPair);
  if (flags & 0x100) {
    uint16_t icon = 0;
    stream.ReadUInt16(icon);
    // The file's 16-bit icon replaces the whole field, so a mark from an earlier read does not
    // linger.
    SymbolIcon = icon | (IsRead() ? kDefaultIconSetBit : 0);
  }
  if (flags & 0x200) stream.ReadUInt8(Value3);
  if (flags & 0x400) ReadInt64Pair(stream, FirstPoint);
  if (flags & 0x800) ReadInt64Pair(stream, SecondPoint);
  for (int i = 0; i < 3; ++i)
    if (flags & (0x1000 << i)) stream.ReadUInt8(MoreBytes[i]);
  for (int i = 0; i < 4; ++i)
    if (flags & (0x8000 << i)) stream.ReadUInt32(Words[i]);
  // Only the low 16 bits are kept, so bits from 0x10000 up do not show in FlagsRead.
  if (!IsRead()) FlagsRead = static_cast<int16_t>(flags);
}

void tPointAttributes::Read(tSerialize& stream, int32_t flags) {
  // Kept because GetLabelText needs the version for the depth text, when the stream is no longer
  // at hand.
  Version = stream.Version;
  if (flags & kName) ReadChartString(stream, Name);
  if (flags & kSymbolIcon) {
    stream.ReadCompactInt32(SymbolIcon);
    if (IsRead()) SymbolIcon |= kDefaultIconSetBit;
  }
  if (flags & kStyles) {
    int32_t count = 0;
    stream.ReadCompactInt32(count);
    ReadNestedAttributes(stream, Styles, static_cast<int16_t>(count));
  }
  if (flags & kPoints) ReadPointLayoutOrList(stream, Points);
  if (flags & kShapePoint) {
    // The same point list as kPoints, one point without a count.
    if (!Points.HasLayout())
      ReadFeatureAttributes(stream, Points.Template);
    else
      ReadShapePointList(stream, Points.Template.Flags, Points, false);
  }
  if (flags & kValue20) stream.ReadCompactInt32(Value20);
  if (flags & kValue40) stream.ReadCompactInt32(Value40);
  if (flags & kFiveValues) {
    stream.ReadCompactInt32(FiveFirst);
    Read40Bit(stream, FiveDouble);
    stream.ReadCompactInt32(FiveThird).ReadCompactSInt32(FiveSigned).ReadCompactInt32(FiveLast);
  }
  if (flags & kDetail) {
    ReadChartString(stream, DetailText1);
    ReadChartString(stream, DetailText2);
    stream.ReadCompactInt32(DetailValue1).ReadCompactInt32(DetailValue2);
    int32_t count = 0;
    stream.ReadCompactInt32(count);
    // Old entries go before the count is judged, so a refused count leaves an empty list. A count
    // of 100 needs at least 600 bytes left in the stream.
    Details.Release();
    if (count > 0 && CountFits(stream, count, kLeastDetailSize) && Details.Allocate(count)) {
      for (int32_t i = 0; i < count; ++i) ReadDetailEntry(stream, Details.Elements[i], IsRead());
    }
  }
  // A single reference is stored as a list of one, so GetLabelText has just one form to handle. It
  // is read into a local first, which moves the stream on even if the allocation fails.
  if (flags & kNameReference) {
    int32_t reference = 0;
    stream.ReadCompactInt32(reference);
    if (NameReferences.Allocate(1)) NameReferences.Elements[0] = reference;
  }
  if (flags & kNameReferences) ReadCompactInt32List(stream, NameReferences);
  if (flags & kSecondNameReferences) ReadCompactInt32List(stream, SecondNameReferences);
  if (flags & kValue2000) stream.ReadCompactInt32(Value2000);
  if (flags & kValue4000) stream.ReadCompactInt32(Value4000);
  if (flags & kLabelFlags) stream.ReadUInt32(LabelFlags);
  if (flags & kText1) ReadChartString(stream, Text1);
  if (flags & kText2) ReadChartString(stream, Text2);
  // Without its bit the depth is reset rather than kept, since GetLabelText takes 0 to mean that
  // there is no depth to show.
  if (flags & kDepth)
    stream.ReadDouble(Depth);
  else
    Depth = 0;
  if (flags & kValueUnit) stream.ReadUInt8(ValueUnit);
  if (!IsRead()) FlagsRead = static_cast<int16_t>(flags);
}

// Once Name holds text, later calls skip both the references and the depth, so depthUnit matters
// only in the call that builds the label.
tString tPointAttributes::GetLabelText(int32_t depthUnit) {
  const bool convert = (LabelFlags & kConvertNames) && !(LabelFlags & kLabelBuilt);
  if (Name.IsEmpty()) {
    for (int32_t i = 0; i < NameReferences.Count; ++i) {
      tString text = NameText(LibraryNumber, NameReferences.Elements[i]);
      if (convert) CopyStringStub(text);
      if (i > 0) Name.AppendChar(' ');
      Name.Append(text);
    }
    // Marks the names as converted, so that a later call does not pass the finished label through
    // the converter again.
    LabelFlags |= kLabelBuilt;
  } else if (convert) {
    CopyStringStub(Name);
    LabelFlags |= kLabelBuilt;
  }
  if (Name.IsEmpty() && Depth != 0) {
    // Tests Flags because kValueUnit, 0x80000, does not fit the 16 bits of FlagsRead; without the
    // bit the unit is 0.
    const int32_t unit = (Flags & kValueUnit) ? ValueUnit : 0;
    AppendValueText(Name, Depth, Version, unit, depthUnit);
  }
  return Name;
}

tString tPointAttributes::GetSecondNames() const {
  tString names;
  AppendNameTexts(names, SecondNameReferences, LibraryNumber, false);
  return names;
}
