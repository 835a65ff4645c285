// One-line object labels: the class text, the quoted name and the values in
// parentheses, in the forms the object routes choose.

#include <cstring>

#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavText.h"

namespace Orvane {

namespace {

// The list's value at i as text ("" when absent or empty).
void LabelValueText(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                    int32_t objectClass, int32_t i, char* out) {
  // Clearing first means that a bad index or an unhandled kind leaves a valid empty string, which
  // the label builders test for.
  out[0] = 0;
  // Count alone is not relied on: the index must also lie below the capacity limit
  // kNavMaxListEntries.
  if (i < 0 || i >= list.Count || i >= kNavMaxListEntries) return;
  const NavListEntry& e = list.Entries[i];
  // Only the low four bits select the kind; higher bits are ignored here.
  switch (e.Kind & 0x0F) {
    case kNavEntryValue: NavCoreFormatValue(c, l, objectClass, e.Code, e.Value, out); return;
    case kNavEntryUnknown:
    case kNavEntryNoValue:
      // The two kinds without a value are shown by fixed value names, 3 for unknown and 2 for no
      // value. NavTextLowerChar is then applied except for object classes 30, 208 and 214.
      NavTextCopy(out, NavCoreValueNameText(l, (e.Kind & 0x0F) == kNavEntryUnknown ? 3 : 2));
      if (objectClass != 30 && objectClass != 208 && objectClass != 214) NavTextLowerChar(out);
      return;
    default: return;
  }
}

// "number unit" (or the number alone without a unit); false when none.
bool Measure(const NavDescribeContext& c, const NavAttributeList& list, int32_t i, char* number, char* unit) {
  // Both outputs are emptied before the index test, so a caller may still append or test the unit
  // after a false result.
  number[0] = unit[0] = 0;
  int32_t u = 0;
  if (i < 0 || NavCoreNumberWithUnit(c, list, i, number, u) != kNavDescribeOk) return false;
  NavTextCopy(unit, NavUnitSuffix(u));
  return number[0] != 0;
}

// Starts the label afresh, since NavObjectClassText overwrites the buffer; it therefore has to run
// before anything is appended. A null name leaves out the quotes as well.
void ClassAndName(const NavDescribeContext& c, const NavLabelArgs& a, char* text) {
  NavObjectClassText(c, a.ObjectClass, text);
  if (!a.Name) return;
  NavTextAppend(text, " \"");
  NavTextAppend(text, a.Name);
  NavTextAppend(text, "\"");
}

// Appends the attribute's name, a colon, the number, a space and the unit, as in "Name:12 m". It
// adds nothing when there is no number, so callers must pass an already terminated buffer and can
// test it afterwards for emptiness.
void NamedMeasure(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                  int32_t i, char* text) {
  char number[kNavBufferBytes], unit[16];
  if (!Measure(c, list, i, number, unit)) return;
  NavTextAppend(text, NavCoreAttributeNameText(l, list.Entries[i].Code));
  NavTextAppend(text, ":");
  NavTextAppend(text, number);
  NavTextAppend(text, " ");
  NavTextAppend(text, unit);
}

}  // namespace

int32_t NavObjectClassText(const NavDescribeContext& context, int32_t objectClass, char* text) {
  text[0] = 0;
  if (!context.Texts) return 0;
  // The length goes in as the room available and is brought into 0 ... kNavTextMax before it
  // places the terminator, so the buffer needs kNavTextMax + 1 bytes.
  int32_t length = kNavTextMax;
  NavCoreClassLongName(*context.Texts, objectClass, text, length);
  if (length < 0) length = 0;
  text[length > kNavTextMax ? kNavTextMax : length] = 0;
  return static_cast<int32_t>(std::strlen(text));
}

uint32_t NavLabelValueMeasureValue(const NavDescribeContext& c, const NavTextLanguage& l,
                                   const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  ClassAndName(c, a, text);
  NavTextAppend(text, " (");
  char value[kNavBufferBytes];
  LabelValueText(c, l, list, a.ObjectClass, a.First, value);
  NavTextAppend(text, value);
  // Must start out empty, because NamedMeasure appends and leaves the buffer alone when it finds
  // no number.
  char measure[kNavBufferBytes] = {};
  NamedMeasure(c, l, list, a.Second, measure);
  if (measure[0]) {
    NavTextAppend(text, ", ");
    NavTextAppend(text, measure);
  }
  // The buffer of the first value is reused; LabelValueText clears it, so the test below sees only
  // the third value.
  LabelValueText(c, l, list, a.ObjectClass, a.Third, value);
  if (value[0]) {
    NavTextAppend(text, ", ");
    NavTextAppend(text, value);
  }
  NavTextAppend(text, ")");
  return kNavDescribeOk;
}

uint32_t NavLabelTwoMeasures(const NavDescribeContext& c, const NavTextLanguage& l,
                             const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  ClassAndName(c, a, text);
  NavTextAppend(text, " (");
  // Each measure is built in its own buffer, so the comma is written only once the second is known
  // to exist.
  char first[kNavBufferBytes] = {}, second[kNavBufferBytes] = {};
  NamedMeasure(c, l, list, a.First, first);
  NamedMeasure(c, l, list, a.Second, second);
  NavTextAppend(text, first);
  if (second[0]) {
    NavTextAppend(text, ", ");
    NavTextAppend(text, second);
  }
  NavTextAppend(text, ")");
  return kNavDescribeOk;
}

// Builds a span with its unit written once, at the end: 2 m and 5 m give "(2-5 m)", and a third
// value goes between the numbers and the unit.
uint32_t NavLabelRange(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                       const NavLabelArgs& a, char* text) {
  ClassAndName(c, a, text);
  NavTextAppend(text, " (");
  char number[kNavBufferBytes], unit[16] = {}, other[16] = {}, value[kNavBufferBytes];
  if (Measure(c, list, a.First, number, unit)) NavTextAppend(text, number);
  // The number buffer can be reused because the first number is already in the text, but the unit
  // needs its own buffer so that the first one survives.
  if (Measure(c, list, a.Second, number, other)) {
    NavTextAppend(text, "-");
    NavTextAppend(text, number);
    // The second unit serves only when the first measure supplied none.
    if (!unit[0]) NavTextCopy(unit, other);
  }
  LabelValueText(c, l, list, a.ObjectClass, a.Third, value);
  if (value[0]) {
    NavTextAppend(text, " ");
    NavTextAppend(text, value);
  }
  NavTextAppend(text, " ");
  NavTextAppend(text, unit);
  NavTextAppend(text, ")");
  return kNavDescribeOk;
}

// Writes the value straight into the label without the class text; LabelValueText terminates the
// buffer even when the value is absent, so the name can be appended safely.
uint32_t NavLabelValueName(const NavDescribeContext& c, const NavTextLanguage& l,
                           const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  LabelValueText(c, l, list, a.ObjectClass, a.First, text);
  if (a.Name) {
    NavTextAppend(text, " \"");
    NavTextAppend(text, a.Name);
    NavTextAppend(text, "\"");
  }
  return kNavDescribeOk;
}

uint32_t NavLabelClassValue(const NavDescribeContext& c, const NavTextLanguage& l,
                            const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  ClassAndName(c, a, text);
  char value[kNavBufferBytes];
  LabelValueText(c, l, list, a.ObjectClass, a.First, value);
  // The parentheses belong to the value, so without one the label ends after the class and name.
  if (value[0]) {
    NavTextAppend(text, " (");
    NavTextAppend(text, value);
    NavTextAppend(text, ")");
  }
  return kNavDescribeOk;
}

uint32_t NavLabelTwoValues(const NavDescribeContext& c, const NavTextLanguage& l,
                           const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  ClassAndName(c, a, text);
  NavTextAppend(text, " (");
  char value[kNavBufferBytes];
  LabelValueText(c, l, list, a.ObjectClass, a.First, value);
  // Remembered before the buffer is overwritten by the second value: the comma is wanted only
  // between two present values, so a lone second value gives "(b)", not "(, b)".
  const bool first = value[0] != 0;
  NavTextAppend(text, value);
  LabelValueText(c, l, list, a.ObjectClass, a.Second, value);
  if (value[0]) {
    if (first) NavTextAppend(text, ", ");
    NavTextAppend(text, value);
  }
  NavTextAppend(text, ")");
  return kNavDescribeOk;
}

// The value stands between the number and its unit: 12, "x" and "m" give "(12 x m)".
uint32_t NavLabelMeasureValue(const NavDescribeContext& c, const NavTextLanguage& l,
                              const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  ClassAndName(c, a, text);
  NavTextAppend(text, " (");
  char number[kNavBufferBytes], unit[16] = {}, value[kNavBufferBytes];
  if (Measure(c, list, a.First, number, unit)) NavTextAppend(text, number);
  LabelValueText(c, l, list, a.ObjectClass, a.Second, value);
  if (value[0]) {
    NavTextAppend(text, " ");
    NavTextAppend(text, value);
  }
  NavTextAppend(text, " ");
  NavTextAppend(text, unit);
  NavTextAppend(text, ")");
  return kNavDescribeOk;
}

// Takes the same parameters as the other label builders and succeeds with an empty text.
uint32_t NavLabelEmpty(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                       const NavLabelArgs&, char* text) {
  text[0] = 0;
  return kNavDescribeOk;
}

uint32_t NavLabelClassName(const NavDescribeContext& c, const NavTextLanguage&, const NavAttributeList&,
                           const NavLabelArgs& a, char* text) {
  constexpr int32_t kMost = 252;  // class, quote and name; the closing quote follows
  NavObjectClassText(c, a.ObjectClass, text);
  if (!a.Name) return kNavDescribeOk;
  NavTextAppend(text, " \"");
  int32_t at = static_cast<int32_t>(std::strlen(text));
  // The limit counts the class text and opening quote too. With a class of 10 characters, copying
  // starts at 12 and leaves room for 240 of the name; the closing quote makes 253 characters
  // before the terminator. If the text already reaches the limit, no character of the name is
  // copied.
  for (const char* p = a.Name; *p && at < kMost; ++p) text[at++] = *p;
  text[at] = 0;
  NavTextAppend(text, "\"");
  return kNavDescribeOk;
}

uint32_t NavLabelValueNameValue(const NavDescribeContext& c, const NavTextLanguage& l,
                                const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  // Lets NavLabelValueName write the start of the label, which overwrites the buffer, then adds
  // the second value in parentheses if there is one.
  NavLabelValueName(c, l, list, a, text);
  char value[kNavBufferBytes];
  LabelValueText(c, l, list, a.ObjectClass, a.Second, value);
  if (value[0]) {
    NavTextAppend(text, " (");
    NavTextAppend(text, value);
    NavTextAppend(text, ")");
  }
  return kNavDescribeOk;
}

// The label is a fixed text looked up by number rather than the class text, and the object's name
// is not used.
uint32_t NavLabelFixedText(const NavDescribeContext& c, const NavTextLanguage& l,
                           const NavAttributeList& list, const NavLabelArgs& a, char* text) {
  constexpr uint32_t kFixedText = 1408;
  NavCoreNameText(c, l, a.ObjectClass, kFixedText, text);
  if (a.First < 0 || a.First >= list.Count) return kNavDescribeOk;
  const NavListEntry& e = list.Entries[a.First];
  // Only values 3, 4 and 5 of type 1 are added in parentheses; for others the fixed text stands
  // alone.
  if (e.Value.Type != 1 || e.Value.Value < 3 || e.Value.Value > 5) return kNavDescribeOk;
  char value[kNavBufferBytes];
  LabelValueText(c, l, list, a.ObjectClass, a.First, value);
  NavTextAppend(text, " (");
  NavTextAppend(text, value);
  NavTextAppend(text, ")");
  return kNavDescribeOk;
}

// The bare value is the whole label, so an absent one gives an empty text and still
// kNavDescribeOk.
uint32_t NavLabelValue(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                       const NavLabelArgs& a, char* text) {
  LabelValueText(c, l, list, a.ObjectClass, a.First, text);
  return kNavDescribeOk;
}

}  // namespace Orvane
