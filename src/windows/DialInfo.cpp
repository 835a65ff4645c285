/*
 * Moves a tDialInfo between memory and two outside forms, XML text and a binary stream. For XML
 * input, the tables pair element names with handlers, and the tDialInfo passed to Parse as context
 * travels through them, so each handler writes straight into the caller's object and elements that
 * do not occur leave their fields alone. XML output is made one numbered line at a time, with
 * WriteDialInfoXml asking for lines until the formatter returns a negative number. The stream pair
 * has no names or tags, so WriteDialInfo and ReadDialInfo must keep the same fields, widths and
 * order.
 */
#include "windows/DialInfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/HostFile.h"
#include "kernel/Serialize.h"
#include "kernel/XmlReader.h"

namespace {

// The cast is unchecked: the context must be the tDialInfo given to Parse. The handlers return the
// pointer they received, which keeps this true for nested elements.
tDialInfo& Info(void* context) { return *static_cast<tDialInfo*>(context); }

// A decimal number alone (blanks around it allowed); false for anything
// else, so that a stray text changes nothing.
bool ParseNumber(const char* text, long& value) {
  // value is written only on success, so callers can keep their old setting on false. "12 " gives
  // 12, while "12px", an empty text and null are refused.
  if (!text) return false;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // strtol leaves end at the start when it found no digits, which would otherwise look like a
  // valid 0.
  if (end == text) return false;
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end) return false;
  value = parsed;
  return true;
}

// Fields with a range: a number outside it leaves the field as it was.
void SetRanged(const char* text, int32_t& field, long low, long high) {
  // Both bounds are inclusive. With 0 to 4, "4" is stored while "5" and "-1" change nothing; a
  // number too large for long is clamped by strtol and fails the same test.
  long value = 0;
  if (ParseNumber(text, value) && value >= low && value <= high) field = int32_t(value);
}

// The writer escapes &, < and >; the reader does not expand entities, so
// the texts do it here.
tString Unescaped(const char* text) {
  if (!text) return tString();
  // No entity here is the beginning of another, so the order of the rows does not affect which one
  // matches.
  static constexpr struct {
    const char* Entity;
    char Character;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  const size_t length = std::strlen(text);
  tCharRef plain;
  // The input length plus a terminator is always enough, because a replacement only shortens the
  // text: the five characters of "&amp;" become one.
  char* out = plain.Allocate(int32_t(length + 1));
  if (!out) return tString();
  size_t n = 0;
  // One pass, and the output is never scanned again, so "&amp;lt;" becomes the text "&lt;" and not
  // "<". That makes this the exact reverse of the writer's escaping.
  for (size_t i = 0; i < length;) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& entity : kEntities) {
        const size_t entityLength = std::strlen(entity.Entity);
        if (std::strncmp(text + i, entity.Entity, entityLength) == 0) {
          out[n++] = entity.Character;
          i += entityLength;
          replaced = true;
          break;
        }
      }
    }
    // An ampersand that starts none of the known entities is copied as it stands, like any other
    // character.
    if (!replaced) out[n++] = text[i++];
  }
  out[n] = 0;
  return tString(out, int32_t(n));
}

// Only the lower-case word "false", with blanks around it allowed, turns a flag off. A missing or
// empty text, "0" and "FALSE" all count as true.
bool IsTrue(const char* text) {
  if (!text) return true;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  size_t length = std::strlen(text);
  while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  // The length test comes first because strncmp over five characters alone would also accept
  // "falsehood".
  return !(length == 5 && std::strncmp(text, "false", 5) == 0);
}

void* OnDialSize(const char* t, void* c) {
  const tLongPair p = ParseLongPair(t);
  Info(c).DialWidth = int16_t(p.First);
  Info(c).DialHeight = int16_t(p.Second);
  return c;
}
// Unlike the fields set through SetRanged, this one takes whatever number parses, negative ones
// included; a text that is no number leaves it unchanged.
void* OnBezelThickness(const char* t, void* c) {
  long v = 0;
  if (ParseNumber(t, v)) Info(c).BezelThickness = int32_t(v);
  return c;
}
void* OnMinorTickRadius(const char* t, void* c) {
  long v = 0;
  if (ParseNumber(t, v)) Info(c).MinorTickRadius = int32_t(v);
  return c;
}
void* OnMajorTickRadius(const char* t, void* c) {
  long v = 0;
  if (ParseNumber(t, v)) Info(c).MajorTickRadius = int32_t(v);
  return c;
}
// Sets the first needle's length only; the other entries of the array keep their values.
void* OnNeedleLength(const char* t, void* c) {
  long v = 0;
  if (ParseNumber(t, v)) Info(c).NeedleLength[0] = int32_t(v);
  return c;
}
void* OnNeedleCentre(const char* t, void* c) {
  const tLongPair p = ParseLongPair(t);
  Info(c).NeedleCentreX = int16_t(p.First);
  Info(c).NeedleCentreY = int16_t(p.Second);
  return c;
}
// An element without text stores an empty string, so it clears the name instead of keeping the
// earlier one.
void* OnImageName(const char* t, void* c) {
  Info(c).ImageName = Unescaped(t);
  return c;
}
void* OnDialText(const char* t, void* c) {
  Info(c).DialText = Unescaped(t);
  return c;
}
void* OnUnitsText(const char* t, void* c) {
  Info(c).UnitsText = Unescaped(t);
  return c;
}
// The first number is the start and the second the end, the same order in which
// FormatDialInfoXmlLine writes them.
void* OnAngleRange(const char* t, void* c) {
  const tLongPair p = ParseLongPair(t);
  Info(c).AngleStart = int32_t(p.First);
  Info(c).AngleEnd = int32_t(p.Second);
  return c;
}
void* OnValueRange(const char* t, void* c) {
  const tLongPair p = ParseLongPair(t);
  Info(c).Minimum = int32_t(p.First);
  Info(c).Maximum = int32_t(p.Second);
  return c;
}
void* OnTickMarks(const char* t, void* c) {
  const tLongPair p = ParseLongPair(t);
  Info(c).MinorStep = int32_t(p.First);
  Info(c).MajorStep = int32_t(p.Second);
  return c;
}
void* OnShowBezel(const char* t, void* c) {
  Info(c).ShowBezel = IsTrue(t) ? 1 : 0;
  return c;
}
void* OnShowTicks(const char* t, void* c) {
  Info(c).ShowTicks = IsTrue(t) ? 1 : 0;
  return c;
}
void* OnShowUnits(const char* t, void* c) {
  Info(c).ShowUnits = IsTrue(t) ? 1 : 0;
  return c;
}
void* OnTickStyle(const char* t, void* c) {
  SetRanged(t, Info(c).TickStyle, 0, 4);
  return c;
}
void* OnNeedleDirection(const char* t, void* c) {
  SetRanged(t, Info(c).NeedleDirection, 0, 2);
  return c;
}
void* OnNeedleType(const char* t, void* c) {
  SetRanged(t, Info(c).NeedleType, 0, 3);
  return c;
}
void* OnDialStyle(const char* t, void* c) {
  SetRanged(t, Info(c).DialStyle, 0, 1);
  return c;
}
void* OnTransparency(const char* t, void* c) {
  SetRanged(t, Info(c).Transparency, 0, 100);
  return c;
}
void* OnColourScheme(const char* t, void* c) {
  SetRanged(t, Info(c).ColourScheme, 0, 4);
  return c;
}
void* OnTextPlacement(const char* t, void* c) {
  SetRanged(t, Info(c).TextPlacement, 0, 3);
  return c;
}
// Any non-zero number counts as shown and is stored as exactly 1, so "1,0,5" gives 1, 0, 1.
void SetShown(const char* t, uint8_t* shown) {
  const tLongTriple v = ParseLongTriple(t);
  shown[0] = v.First != 0 ? 1 : 0;
  shown[1] = v.Second != 0 ? 1 : 0;
  shown[2] = v.Third != 0 ? 1 : 0;
}
void SetTriple(const char* t, int32_t* values) {
  const tLongTriple v = ParseLongTriple(t);
  values[0] = int32_t(v.First);
  values[1] = int32_t(v.Second);
  values[2] = int32_t(v.Third);
}
void* OnShownLower(const char* t, void* c) {
  SetShown(t, Info(c).ThresholdShown);
  return c;
}
// The threshold arrays hold both sets in one run: entries 0 to 2 are the lower set and 3 to 5 the
// upper one, hence the offset of 3 in each upper handler.
void* OnShownUpper(const char* t, void* c) {
  SetShown(t, Info(c).ThresholdShown + 3);
  return c;
}
void* OnMinimumLower(const char* t, void* c) {
  SetTriple(t, Info(c).ThresholdMinimum);
  return c;
}
void* OnMinimumUpper(const char* t, void* c) {
  SetTriple(t, Info(c).ThresholdMinimum + 3);
  return c;
}
void* OnMaximumLower(const char* t, void* c) {
  SetTriple(t, Info(c).ThresholdMaximum);
  return c;
}
void* OnMaximumUpper(const char* t, void* c) {
  SetTriple(t, Info(c).ThresholdMaximum + 3);
  return c;
}
// For elements that only group others: they have no value of their own, and the description goes
// on unchanged to the handlers of their children.
void* PassContext(const char*, void* c) { return c; }

// The all-null row marks the end of a table, since no row count is passed along; new rows go above
// it.
const tXmlElement kShownTable[] = {
    {"showthreshlower", nullptr, OnShownLower, nullptr},
    {"showthreshupper", nullptr, OnShownUpper, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
const tXmlElement kMinimumTable[] = {
    {"threshminlower", nullptr, OnMinimumLower, nullptr},
    {"threshminupper", nullptr, OnMinimumUpper, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
const tXmlElement kMaximumTable[] = {
    {"threshmaxlower", nullptr, OnMaximumLower, nullptr},
    {"threshmaxupper", nullptr, OnMaximumUpper, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// The reader is closed whether or not it opened. The result says only that the source could be
// opened; it does not report which elements were found.
bool ReadDocument(tXmlReader& reader, bool opened, tDialInfo& info) {
  if (opened) reader.Parse(DialInfoXmlTable, &info, nullptr, nullptr);
  reader.Close();
  return opened;
}

// Texts with &, < and > escaped, cut to fit size bytes with the terminator.
void EscapeInto(const tString& text, char* out, size_t size) {
  // This holder must outlive the loop, because p walks through its bytes.
  const tCharRef utf8 = text.ToUtf8();
  size_t n = 0;
  // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all above 127
  // and cannot be mistaken for one of the three escaped characters.
  for (const char* p = utf8.Get(); *p && size > 0; ++p) {
    const char* piece = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
    const size_t length = piece ? std::strlen(piece) : 1;
    // Stops before a piece that does not fit whole, so an entity is never cut in half, and one
    // byte stays free for the terminator. With size 8, "ab&cd" gives "ab&amp;": seven characters,
    // and the c no longer fits.
    if (n + length >= size) break;
    if (piece)
      std::memcpy(out + n, piece, length);
    else
      out[n] = *p;
    n += length;
  }
  if (size > 0) out[n] = 0;
}

// Size of the stack buffer for one escaped text, terminator included; EscapeInto cuts longer texts
// to fit.
constexpr int32_t kTextRoom = 1024;

}  // namespace

// The reader knows more elements than the writer produces: dialsize, bezelthickness, the two tick
// radii, needlelength and needlecenter are accepted here but have no line in
// FormatDialInfoXmlLine.
const tXmlElement DialInfoXmlChildren[] = {
    {"dialsize", nullptr, OnDialSize, nullptr},
    {"bezelthickness", nullptr, OnBezelThickness, nullptr},
    {"minortickradius", nullptr, OnMinorTickRadius, nullptr},
    {"majortickradius", nullptr, OnMajorTickRadius, nullptr},
    {"needlelength", nullptr, OnNeedleLength, nullptr},
    {"needlecenter", nullptr, OnNeedleCentre, nullptr},
    {"imagename", nullptr, OnImageName, nullptr},
    {"dialtext", nullptr, OnDialText, nullptr},
    {"unitstext", nullptr, OnUnitsText, nullptr},
    {"anglerange", nullptr, OnAngleRange, nullptr},
    {"valuerange", nullptr, OnValueRange, nullptr},
    {"tickmarks", nullptr, OnTickMarks, nullptr},
    {"showbezel", nullptr, OnShowBezel, nullptr},
    {"showticks", nullptr, OnShowTicks, nullptr},
    {"showunits", nullptr, OnShowUnits, nullptr},
    {"tickstyle", nullptr, OnTickStyle, nullptr},
    {"needledir", nullptr, OnNeedleDirection, nullptr},
    {"needletype", nullptr, OnNeedleType, nullptr},
    {"dialstyle", nullptr, OnDialStyle, nullptr},
    {"transparency", nullptr, OnTransparency, nullptr},
    {"colorscheme", nullptr, OnColourScheme, nullptr},
    {"textplacement", nullptr, OnTextPlacement, nullptr},
    {"showthresh", kShownTable, PassContext, nullptr},
    {"threshmin", kMinimumTable, PassContext, nullptr},
    {"threshmax", kMaximumTable, PassContext, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement DialInfoXmlTable[] = {
    {"dialinfo", DialInfoXmlChildren, PassContext, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

bool ReadDialInfoXml(const void* data, int32_t size, tDialInfo& info) {
  tXmlReader reader;
  // The tests run left to right, so null or empty data never reaches OpenBuffer and simply yields
  // false.
  const bool opened = data != nullptr && size > 0 && reader.OpenBuffer(data, size);
  return ReadDocument(reader, opened, info);
}

bool ReadDialInfoXmlFile(int32_t file, tDialInfo& info) {
  tXmlReader reader;
  const bool opened = file >= 0 && reader.Open(file);
  return ReadDocument(reader, opened, info);
}

// Returns the number of characters placed in the buffer without the terminator, or -1 when there
// is no usable buffer or no such line. WriteDialInfoXml takes -1 as the end of the document.
int32_t FormatDialInfoXmlLine(const tDialInfo& info, int32_t line, char* buffer, int32_t bufferSize) {
  if (!buffer || bufferSize <= 0) return -1;
  // The words must stay ones that IsTrue understands; "false" in particular has to match exactly.
  auto truth = [](uint8_t flag) { return flag ? "true" : "false"; };
  const uint8_t* shown = info.ThresholdShown;
  const int32_t* low = info.ThresholdMinimum;
  const int32_t* high = info.ThresholdMaximum;
  char text[kTextRoom];
  const size_t size = size_t(bufferSize);
  int written = 0;
  // Line numbers must run from 0 without a gap, since the first unknown number ends the document.
  // A new element in the middle means renumbering the cases after it, and the opening and closing
  // lines of a group must stay around its members.
  switch (line) {
    case 0: written = std::snprintf(buffer, size, "<dialinfo>\n"); break;
    case 1:
      EscapeInto(info.ImageName, text, sizeof text);
      written = std::snprintf(buffer, size, "<imagename>%s</imagename>\n", text);
      break;
    case 2:
      EscapeInto(info.DialText, text, sizeof text);
      written = std::snprintf(buffer, size, "<dialtext>%s</dialtext>\n", text);
      break;
    case 3:
      EscapeInto(info.UnitsText, text, sizeof text);
      written = std::snprintf(buffer, size, "<unitstext>%s</unitstext>\n", text);
      break;
    case 4:
      written = std::snprintf(buffer, size, "<anglerange>%ld,%ld</anglerange>\n", long(info.AngleStart),
                              long(info.AngleEnd));
      break;
    case 5:
      written = std::snprintf(buffer, size, "<valuerange>%ld,%ld</valuerange>\n", long(info.Minimum),
                              long(info.Maximum));
      break;
    case 6:
      written = std::snprintf(buffer, size, "<tickmarks>%ld,%ld</tickmarks>\n", long(info.MinorStep),
                              long(info.MajorStep));
      break;
    case 7:
      written = std::snprintf(buffer, size, "<showbezel>%s</showbezel>\n", truth(info.ShowBezel));
      break;
    case 8:
      written = std::snprintf(buffer, size, "<showticks>%s</showticks>\n", truth(info.ShowTicks));
      break;
    case 9:
      written = std::snprintf(buffer, size, "<showunits>%s</showunits>\n", truth(info.ShowUnits));
      break;
    case 10:
      written = std::snprintf(buffer, size, "<tickstyle>%ld</tickstyle>\n", long(info.TickStyle));
      break;
    case 11:
      written = std::snprintf(buffer, size, "<needledir>%ld</needledir>\n", long(info.NeedleDirection));
      break;
    case 12:
      written = std::snprintf(buffer, size, "<needletype>%ld</needletype>\n", long(info.NeedleType));
      break;
    case 13:
      written = std::snprintf(buffer, size, "<dialstyle>%ld</dialstyle>\n", long(info.DialStyle));
      break;
    case 14:
      written = std::snprintf(buffer, size, "<transparency>%ld</transparency>\n", long(info.Transparency));
      break;
    case 15:
      written = std::snprintf(buffer, size, "<colorscheme>%ld</colorscheme>\n", long(info.ColourScheme));
      break;
    case 16:
      written = std::snprintf(buffer, size, "<textplacement>%ld</textplacement>\n", long(info.TextPlacement));
      break;
    case 17: written = std::snprintf(buffer, size, "<showthresh>\n"); break;
    case 18:
      written = std::snprintf(buffer, size, "<showthreshlower>%d,%d,%d</showthreshlower>\n", shown[0],
                              shown[1], shown[2]);
      break;
    case 19:
      written = std::snprintf(buffer, size, "<showthreshupper>%d,%d,%d</showthreshupper>\n", shown[3],
                              shown[4], shown[5]);
      break;
    case 20: written = std::snprintf(buffer, size, "</showthresh>\n"); break;
    case 21: written = std::snprintf(buffer, size, "<threshmin>\n"); break;
    case 22:
      written = std::snprintf(buffer, size, "<threshminlower>%ld,%ld,%ld</threshminlower>\n", long(low[0]),
                              long(low[1]), long(low[2]));
      break;
    case 23:
      written = std::snprintf(buffer, size, "<threshminupper>%ld,%ld,%ld</threshminupper>\n", long(low[3]),
                              long(low[4]), long(low[5]));
      break;
    case 24: written = std::snprintf(buffer, size, "</threshmin>\n"); break;
    case 25: written = std::snprintf(buffer, size, "<threshmax>\n"); break;
    case 26:
      written = std::snprintf(buffer, size, "<threshmaxlower>%ld,%ld,%ld</threshmaxlower>\n", long(high[0]),
                              long(high[1]), long(high[2]));
      break;
    case 27:
      written = std::snprintf(buffer, size, "<threshmaxupper>%ld,%ld,%ld</threshmaxupper>\n", long(high[3]),
                              long(high[4]), long(high[5]));
      break;
    case 28: written = std::snprintf(buffer, size, "</threshmax>\n"); break;
    case 29: written = std::snprintf(buffer, size, "</dialinfo>\n"); break;
    default: return -1;
  }
  // A formatting error gives an empty line and 0, not -1, so the writer carries on with the next
  // line instead of taking this for the end.
  if (written < 0) {
    buffer[0] = 0;
    return 0;
  }
  // snprintf returns the length the whole line would need, even when it was cut. With a bufferSize
  // of 16, the 29 characters of "<showbezel>false</showbezel>" and its newline are reported as 15,
  // which is what the buffer really holds.
  return written < bufferSize ? written : bufferSize - 1;
}

// The buffer is reused for each line, so it needs room for the longest line and not for the
// document.
bool WriteDialInfoXml(const tDialInfo& info, int32_t file, char* buffer, int32_t bufferSize) {
  for (int32_t line = 0;; ++line) {
    const int32_t length = FormatDialInfoXmlLine(info, line, buffer, bufferSize);
    if (length < 0) return true;
    // A partial write counts as failure and ends the work at once; the lines written before it
    // stay in the file.
    if (PosixWrite(file, buffer, length) != length) return false;
  }
}

void WriteDialInfo(tSerialize& stream, const tDialInfo& info) {
  stream.WriteInt16(int16_t(info.Preset));
  // A plain dial is stored as its preset number alone. ReadDialInfo returns at the same point, so
  // the two tests must agree or whatever follows in the stream would be read out of step.
  if (info.Preset == kDialPresetPlain) return;
  stream.WriteInt16(int16_t(info.DialStyle));
  stream.WriteInt16(int16_t(info.Transparency));
  stream.WriteInt16(int16_t(info.ColourScheme));
  stream.WriteInt16(int16_t(info.NeedleType));
  stream.WriteString(info.DialText);
  for (int32_t value :
       {info.AngleStart, info.AngleEnd, info.Minimum, info.Maximum, info.MinorStep, info.MajorStep})
    stream.WriteInt32(value);
  stream.WriteInt16(int16_t(info.TickStyle));
  stream.WriteInt16(int16_t(info.NeedleDirection));
  stream.WriteInt16(int16_t(info.TextPlacement));
  stream.WriteBool(info.ShowBezel != 0);
  stream.WriteBool(info.ShowUnits != 0);
  // Each threshold is stored as its flag, minimum and maximum together, not as three separate
  // arrays; the loop in ReadDialInfo relies on that grouping.
  for (int32_t i = 0; i < kDialThresholds; ++i) {
    stream.WriteBool(info.ThresholdShown[i] != 0);
    stream.WriteInt32(info.ThresholdMinimum[i]);
    stream.WriteInt32(info.ThresholdMaximum[i]);
  }
  stream.WriteString(info.ImageName);
}

void ReadDialInfo(tSerialize& stream, tDialInfo& info) {
  // Starts from the defaults so that nothing of an earlier description survives. Fields the stream
  // does not carry, such as UnitsText and ShowTicks, therefore end up at their defaults too.
  info = tDialInfo();
  int16_t preset = kDialPresetPlain;
  stream.ReadInt16(preset);
  info.Preset = preset;
  if (preset == kDialPresetPlain) return;
  int16_t small = 0;
  // A short stream leaves the rest at the defaults: a read that finds no
  // bytes changes nothing.
  auto read16 = [&](int32_t& field) {
    // Loading the current value first means that a read finding no bytes writes the same value
    // back, instead of what the previous field left in small.
    small = int16_t(field);
    stream.ReadInt16(small);
    field = small;
  };
  read16(info.DialStyle);
  read16(info.Transparency);
  read16(info.ColourScheme);
  read16(info.NeedleType);
  stream.ReadString(info.DialText);
  for (int32_t* field :
       {&info.AngleStart, &info.AngleEnd, &info.Minimum, &info.Maximum, &info.MinorStep, &info.MajorStep})
    stream.ReadInt32(*field);
  read16(info.TickStyle);
  read16(info.NeedleDirection);
  read16(info.TextPlacement);
  bool flag = false;
  stream.ReadBool(flag);
  info.ShowBezel = flag ? 1 : 0;
  // Set again before the read because flag still holds the bezel's value. If the stream has ended,
  // the units count as shown, while the bezel above counts as hidden.
  flag = true;
  stream.ReadBool(flag);
  info.ShowUnits = flag ? 1 : 0;
  for (int32_t i = 0; i < kDialThresholds; ++i) {
    // Cleared on each round so that, in a stream that ends early, a threshold does not inherit the
    // flag of the one before it.
    flag = false;
    stream.ReadBool(flag);
    info.ThresholdShown[i] = flag ? 1 : 0;
    stream.ReadInt32(info.ThresholdMinimum[i]);
    stream.ReadInt32(info.ThresholdMaximum[i]);
  }
  stream.ReadString(info.ImageName);
}
