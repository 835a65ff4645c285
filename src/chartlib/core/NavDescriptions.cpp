// Language tables, the feature attribute list, one attribute or value as
// text, and the description of one feature.

#include "chartlib/core/NavDescriptions.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavText.h"

namespace Orvane {

// Turns the decoded attributes of one chart object into readable text in one of five languages.
// Selecting a language points a NavTextLanguage at constant tables, and the other functions look
// names up through it. A feature's values are first gathered into a NavAttributeList, where an
// object entry opens a group and its attribute entries follow it; lookups and descriptions depend
// on that order. From the list come single values, name-and-value lines, a light's
// characteristics, or a whole sentence, which NavCoreDescribeFeature builds in its own buffer and
// copies out last. Shared state is limited to constant data, so the caller owns the list and the
// text buffers.
extern const NavComposer kNavComposers[5][kNavComposerSlots];

namespace {

// Bounds-checked row access behind the name and phrase lookups. A null table, as in a
// NavTextLanguage that has not been selected yet, reads as empty text, so callers need no null
// check.
const char* EntryText(const NavPhrase* table, int32_t count, int32_t i) {
  if (!table || i < 0 || i >= count) return "";
  return table[i].Text;
}

// The value name of a name number in the language; the error text where
// the language has none.
const char* DescValueName(const NavTextLanguage& language, int32_t n) {
  // Here n is the row itself, whereas NavCoreValueNameText subtracts one: n = 5 reads row 5, but
  // NavCoreValueNameText with 5 reads row 4. The fallback with 1 therefore reads row 0, which is
  // also why n = 0 is not looked up directly.
  const char* t = n > 0 ? EntryText(language.ValueNames, kNavValueNames, n) : "";
  return t[0] ? t : NavCoreValueNameText(language, 1);
}

// The value word carries the float's bit pattern, so it is reinterpreted; a numeric cast would
// turn 1.0f into 1065353216.
float EntryFloat(const NavValueRecord& v) { return std::bit_cast<float>(v.Value); }

void StoredText(const NavValueRecord& v, char* text) {
  int32_t n = static_cast<int32_t>(v.Value);
  // A word above the signed range turns negative in the cast and is clamped too. At most 30
  // characters are copied, which stays inside the 32 stored bytes, and text needs room for 31
  // bytes.
  if (n < 0 || n > kNavStoredTextMax) n = kNavStoredTextMax;
  std::memcpy(text, v.Bytes, static_cast<size_t>(n));
  text[n] = 0;
}

void JoinedValueNames(const NavTextLanguage& language, int32_t code, const NavValueRecord& v, char* text) {
  text[0] = 0;
  // The count is compared while still unsigned, so a word such as 0xFFFFFFFF becomes 32 instead of
  // a negative count.
  const int32_t count = v.Value > uint32_t(kNavValueBytes) ? kNavValueBytes : static_cast<int32_t>(v.Value);
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) NavTextAppend(text, ", ");
    // Each byte is a value of the attribute, not a name number; the code and the byte together
    // select the name.
    NavTextAppend(text, DescValueName(language, NavCoreValueNameNumber(code, v.Bytes[i])));
  }
}

}  // namespace

uint32_t NavCoreSelectTextLanguage(NavTextLanguage& language, int32_t kind) {
  // The checked kind indexes both table sets, so the names and the composers belong to the same
  // language. A kind of 7 or -1 selects row 0, English.
  const int32_t k = kind >= 1 && kind <= 4 ? kind : kNavEnglish;
  language.Kind = k;
  language.Phrases = kNavLanguageTables[k].Phrases;
  language.AttributeNames = kNavLanguageTables[k].AttributeNames;
  language.ValueNames = kNavLanguageTables[k].ValueNames;
  language.Composers = kNavComposers[k];
  return kNavDescribeOk;
}

const char* NavCoreAttributeNameText(const NavTextLanguage& language, int32_t code) {
  // The code is the row number without a shift, unlike phrases and value names. Code 0 is refused
  // although row 0 exists.
  return code >= 1 ? EntryText(language.AttributeNames, kNavAttributeNames, code) : "";
}
const char* NavCorePhraseText(const NavTextLanguage& language, int32_t n) {
  // Phrase numbers start at 1, so n = 1 reads row 0 and n = 0 becomes row -1, which gives empty
  // text.
  return EntryText(language.Phrases, kNavPhraseRows, n - 1);
}
const char* NavCoreValueNameText(const NavTextLanguage& language, int32_t n) {
  return EntryText(language.ValueNames, kNavValueNames, n - 1);
}

bool NavCoreAppendAttribute(NavAttributeList& list, uint8_t kind, uint16_t code,
                            const NavValueRecord& value) {
  // A negative count is refused as well, since it would index in front of the array. The entry is
  // copied, so the caller may reuse its record.
  if (list.Count < 0 || list.Count >= kNavMaxListEntries) return false;
  NavListEntry& e = list.Entries[list.Count++];
  e.Kind = kind;
  e.Code = code;
  e.Value = value;
  return true;
}

uint32_t NavCoreAddAttribute(NavAttributeList& list, const NavAttributeValue& value, uint32_t readerResult) {
  // Tested before the reader's result, so a full list is reported even for a value that would not
  // have been stored. It also means the appends below cannot fail, which is why their result is
  // ignored.
  if (list.Count < 0 || list.Count >= kNavMaxListEntries) return kNavListFull;
  NavValueRecord record;
  // Both markers are kept as entries, so a later line can say that the value is unknown or missing
  // instead of dropping the attribute.
  if (readerResult == kNavAttributeUnknown || readerResult == kNavAttributeUndefined) {
    record.Value = readerResult == kNavAttributeUnknown ? 1 : 2;
    NavCoreAppendAttribute(list, readerResult == kNavAttributeUnknown ? kNavEntryUnknown : kNavEntryNoValue,
                           value.Code, record);
    return kNavDescribeOk;
  }
  // Other reader results are skipped without an error, so one unreadable attribute does not stop
  // the gathering of the rest.
  if (readerResult != kNavOk) return kNavDescribeOk;
  uint8_t kind = kNavEntryValue;
  switch (value.Kind) {
    case kNavValueEnum:
      // This one value of attribute 103 is left out of the list on purpose, and the caller still
      // gets success.
      if (value.Code == 103 && value.Value == 11) return kNavDescribeOk;
      record.Type = 1;
      record.Value = value.Value & 0xFF;
      break;
    case kNavValueList: {
      // An oversized list is refused whole, not shortened: 33 entries give kNavListFull even when
      // the attribute list has room. Texts below are cut instead.
      if (value.Value > uint32_t(kNavValueBytes)) return kNavListFull;
      record.Type = 2;
      record.Value = value.Value;
      std::memcpy(record.Bytes, value.Payload.data(), value.Value);
      break;
    }
    case kNavValueFloat:
      record.Type = 4;
      record.Value = value.Value;
      // The unit shares the kind byte: unit 3, feet, gives 0x31. Code that tests such an entry
      // must mask the low nibble, because comparing the whole byte with kNavEntryValue fails once
      // a unit is present.
      kind = static_cast<uint8_t>(kNavEntryValue | (value.UnitKind & 0x0F) << 4);
      break;
    case kNavValueSigned:
    case kNavValueUnsigned:
    case kNavValueTextId:
      // The reader's kind number is stored as the record type, so these three kinds must keep the
      // numbers the formatters switch on.
      record.Type = value.Kind;
      record.Value = value.Value;
      break;
    case kNavValueText: {
      const uint32_t n = value.Value > uint32_t(kNavStoredTextMax) ? kNavStoredTextMax : value.Value;
      record.Type = 7;
      record.Value = n;
      std::memcpy(record.Bytes, value.Payload.data(), n);
      // With n at most 30, the terminator lands at index 30 or lower of the 32 bytes.
      record.Bytes[n] = 0;
      break;
    }
    default: return kNavDescribeOk;
  }
  NavCoreAppendAttribute(list, kind, value.Code, record);
  return kNavDescribeOk;
}

// Searches just the group behind the first object entry of the class. In a list of object 71, 101,
// 72, object 56, 72, a search for 72 under class 56 gives index 4, and a search for 128 under 71
// stops at index 3 and gives -1. Unknown and missing markers match as well, so a caller must check
// the entry's kind and type before reading its value.
int32_t NavCoreFindAttribute(int32_t featureClass, int32_t code, const NavAttributeList& list, int32_t& index,
                             bool& found) {
  found = false;
  index = -1;
  const int32_t count = list.Count < kNavMaxListEntries ? list.Count : kNavMaxListEntries;
  int32_t i = 0;
  while (i < count && !(list.Entries[i].Kind == kNavEntryObject && list.Entries[i].Code == featureClass)) ++i;
  // The first step moves past the object entry. When the class was not found, i already equals
  // count, so the loop does not run and index stays -1.
  for (++i; i < count && list.Entries[i].Kind != kNavEntryObject; ++i) {
    if (list.Entries[i].Code == code) {
      found = true;
      index = i;
      break;
    }
  }
  return index;
}

bool NavCoreNameText(const NavDescribeContext& context, const NavTextLanguage&, int32_t, uint32_t textId,
                     char* text) {
  text[0] = 0;
  // Without a chart text table, ids below kNavBuiltInTexts can still be answered; the empty table
  // then stands in for the reference the call needs.
  if (!context.Texts && textId >= kNavBuiltInTexts) return false;
  static const NavTextTable kNoTexts{};
  int32_t length = kNavTextMax;
  const uint32_t r = NavCoreGetText(textId, context.Texts ? *context.Texts : kNoTexts, text, length);
  // Codes such as kNavTextNotFound are conditions that NavIsError lets through, so the length has
  // to be tested too.
  if (NavIsError(r) || length <= 0) {
    text[0] = 0;
    return false;
  }
  // The length is clamped again before it is used as an index, which keeps the terminator inside a
  // 256-byte buffer.
  text[length > kNavTextMax ? kNavTextMax : length] = 0;
  return true;
}

uint32_t NavCoreFormatValue(const NavDescribeContext& context, const NavTextLanguage& language,
                            int32_t featureClass, int32_t code, const NavValueRecord& value, char* text) {
  text[0] = 0;
  char number[64];
  switch (value.Type) {
    case 1:
      NavTextCopy(text,
                  DescValueName(language, NavCoreValueNameNumber(code, static_cast<int32_t>(value.Value))));
      break;
    case 2: JoinedValueNames(language, code, value, text); break;
    case 4: {
      const float f = EntryFloat(value);
      // Leaving the text empty makes the final return answer kNavNoUsableValue.
      if (!std::isfinite(f)) break;
      // Whole numbers print without decimals and others with two: 12 gives 12, 12.5 gives 12.50.
      // The blank that the format's space flag puts before a positive number is stripped below.
      if (f != std::trunc(f))
        NavFormatFixed(number, sizeof number, "% 4.2f", f);
      else
        NavFormatFixed(number, sizeof number, "%01.0f", f);
      const char* p = number;
      while (*p == ' ') ++p;
      NavTextCopy(text, p);
      break;
    }
    case 5: NavTextCopy(text, NavIntegerText(static_cast<int32_t>(value.Value), number, 10)); break;
    case 6:
      std::snprintf(number, sizeof number, "%u", value.Value);
      NavTextCopy(text, number);
      break;
    case 7: StoredText(value, text); break;
    case 8: NavCoreNameText(context, language, featureClass, value.Value, text); break;
    default: break;
  }
  if (featureClass != 30 && featureClass != 208 && featureClass != 214) NavTextLowerChar(text);
  // kNavNoUsableValue lies above the error range, so NavIsError does not catch it; callers must
  // compare the code or look at the text.
  return text[0] ? kNavDescribeOk : kNavNoUsableValue;
}

const char* NavUnitSuffix(int32_t unit) {
  // The index equals the unit nibble of an entry's kind byte, so 2, 3 and 4 must stay metres, feet
  // and fathoms. The byte 0xB0 is the degree sign in Windows-1252.
  static const char* const kSuffixes[8] = {"", "'", "m", "ft", "fms", "\xB0", "", "NM"};
  return unit >= 0 && unit < 8 ? kSuffixes[unit] : "";
}

uint32_t NavCoreNumberWithUnit(const NavDescribeContext& context, const NavAttributeList& list, int32_t index,
                               char* text, int32_t& unit) {
  text[0] = 0;
  unit = 0;
  if (index < 0 || index >= list.Count || index >= kNavMaxListEntries) return kNavNoUsableValue;
  const NavListEntry& e = list.Entries[index];
  double v = 0;
  if (e.Value.Type == 4)
    v = EntryFloat(e.Value);
  else if (e.Value.Type == 5)
    v = static_cast<int32_t>(e.Value.Value);
  else if (e.Value.Type == 6)
    v = e.Value.Value;
  else
    return kNavNoUsableValue;
  // The low nibble is compared because the high one may hold a unit. Infinity and NaN stop here,
  // before the split into whole and decimal parts.
  if ((e.Kind & 0x0F) != kNavEntryValue || !std::isfinite(v)) return kNavNoUsableValue;
  // Only lengths follow the display's depth unit: an angle, a time, a speed
  // or a range in miles keeps its stored value and its own unit.
  const int32_t from = e.Kind >> 4;
  // An entry without a unit counts as a length, so it goes through the conversion and gets the
  // display's suffix.
  const bool length =
      from == kNavUnitNone || from == kNavUnitMetres || from == kNavUnitFeet || from == kNavUnitFathoms;
  const int32_t to = NavDepthUnitOfDisplay(context.DepthUnit);
  NavSoundingParts parts;
  // For anything but a length both units are metres, so the split leaves its scale alone. An entry
  // of kind 0x31 shown with depth unit 1 is converted from feet to metres and reports unit 2.
  NavSoundingSplit(v, length ? NavDepthUnitOfKind(from) : kNavMetres, length ? to : kNavMetres, parts);
  char digits[40];
  // The sign comes from the flags because a whole part of 0 cannot carry one, as with -0.5.
  if (parts.flags & kNavSoundingNegative) NavTextAppend(text, "-");
  NavTextAppend(text, NavIntegerText(parts.whole, digits, 10));
  if (!(parts.flags & kNavSoundingNoDecimal)) {
    NavTextAppend(text, ".");
    NavTextAppend(text, NavIntegerText(parts.decimal, digits, 10));
  }
  // Depth units 1, 2 and 3 map to suffixes 2, 3 and 4; another display value leaves the number
  // without a suffix.
  if (length)
    unit = context.DepthUnit == 1 ? 2 : context.DepthUnit == 2 ? 3 : context.DepthUnit == 3 ? 4 : 0;
  else
    unit = from;
  return kNavDescribeOk;
}

// Splits on the entry's kind first and, for a plain value, on the attribute's type letter, not on
// the stored record type. Text must hold kNavBufferBytes. An entry that produces no value gives no
// line at all, not a bare name.
uint32_t NavCoreFormatAttribute(const NavDescribeContext& context, const NavTextLanguage& language,
                                const NavAttributeList& list, int32_t index, bool nameFlag, char* text) {
  text[0] = 0;
  if (index < 0 || index >= list.Count || index >= kNavMaxListEntries) return kNavNoUsableValue;
  const NavListEntry& e = list.Entries[index];
  char value[kNavBufferBytes] = {};
  char name[kNavBufferBytes] = {};
  const int32_t kind = e.Kind & 0x0F;
  switch (kind) {
    case kNavEntryObject: NavObjectClassText(context, e.Code, value); break;
    case kNavEntryValue: {
      NavTextCopy(name, NavCoreAttributeNameText(language, e.Code));
      switch (NavCoreAttributeType(e.Code)) {
        case 'A':
        case 'S':
          // The type letter belongs to the attribute code, so the record is checked before its
          // bytes are read as text; the list case below does the same.
          if (e.Value.Type == 7) StoredText(e.Value, value);
          break;
        case 'B':
        case 'T': NavCoreNameText(context, language, 0, e.Value.Value, value); break;
        case 'E':
          NavTextCopy(value,
                      DescValueName(language, NavCoreValueNameNumber(e.Code, int32_t(e.Value.Value & 0xFF))));
          break;
        case 'G': NavTextCopy(value, NavCoreValueNameText(language, 3)); break;
        case 'H':
        case 'J':
        case 'K':
        case 'M': {
          int32_t unit = 0;
          // The test on value[0] does the real filtering: kNavNoUsableValue passes NavIsError, and
          // without the test a suffix would be printed with no number.
          if (!NavIsError(NavCoreNumberWithUnit(context, list, index, value, unit)) && value[0]) {
            NavTextAppend(value, " ");
            NavTextAppend(value, NavUnitSuffix(unit));
          }
          break;
        }
        case 'I':
        case 'N': {
          char digits[40];
          NavTextCopy(value, NavIntegerText(static_cast<int32_t>(e.Value.Value), digits, 10));
          break;
        }
        case 'O':
        case 'P': std::snprintf(value, sizeof value, "%u", e.Value.Value); break;
        case 'L':
          if (e.Value.Type == 2) JoinedValueNames(language, e.Code, e.Value, value);
          break;
        default: return kNavNoUsableValue;
      }
      break;
    }
    case 4: {
      char acronym[16] = {};
      // Class names are fixed eight-byte fields padded with blanks. The zeroed 16-byte buffer
      // supplies the terminator, and the loop below cuts the padding, so a six-letter name loses
      // two blanks.
      std::memcpy(acronym, NavCoreClassName(static_cast<uint8_t>(e.Code)), 8);
      for (int32_t i = 7; i >= 0 && acronym[i] == ' '; --i) acronym[i] = 0;
      NavTextCopy(name, acronym);
      NavTextCopy(value, DescValueName(language, static_cast<int32_t>(e.Value.Value)));
      break;
    }
    case 5: {
      char acronym[16] = {};
      // A code without a name leaves the acronym empty, so the line still carries its value.
      if (const char* a = NavCoreAttributeName(e.Code)) std::memcpy(acronym, a, 8);
      for (int32_t i = 7; i >= 0 && acronym[i] == ' '; --i) acronym[i] = 0;
      NavTextCopy(name, acronym);
      const float f = EntryFloat(e.Value);
      if (std::isfinite(f)) NavFormatFixed(value, sizeof value, "% 1.0f", f);
      break;
    }
    default:
      // Unknown and missing values: the reader's two markers.
      NavTextCopy(name, NavCoreAttributeNameText(language, e.Code));
      // The kind alone picks the wording, row 2 for unknown and row 1 otherwise; the number stored
      // in the marker is not read.
      NavTextCopy(value, EntryText(language.ValueNames, kNavValueNames, kind == kNavEntryUnknown ? 2 : 1));
      break;
  }
  if (!value[0]) return kNavNoUsableValue;
  const bool plain = kind == kNavEntryObject || !nameFlag;
  NavDescriptionLine(plain ? nullptr : name, value, plain ? 0 : 1, text, kNavBufferBytes);
  return kNavDescribeOk;
}

// Reads the group of class 71 and fills just the fields whose entries have the expected type, so
// unknown and missing markers leave the flags false. Test each flag before its value.
NavLightValues NavCoreLightAttributes(const NavAttributeList& list) {
  NavLightValues light;
  int32_t i = -1;
  bool found = false;
  NavCoreFindAttribute(71, 101, list, i, found);
  if (found && list.Entries[i].Kind == kNavEntryValue && list.Entries[i].Value.Type == 1) {
    light.HasCharacter = true;
    light.Character = static_cast<uint8_t>(list.Entries[i].Value.Value);
  }
  NavCoreFindAttribute(71, 72, list, i, found);
  if (found && list.Entries[i].Kind == kNavEntryValue && list.Entries[i].Value.Type == 2) {
    light.HasColours = true;
    const uint32_t n = list.Entries[i].Value.Value;
    light.ColourCount = n > uint32_t(kNavValueBytes) ? kNavValueBytes : static_cast<int32_t>(n);
    // This points into the list's own bytes, so the result must not outlive the list or be used
    // after the entry changes. ColourCount can be 0 while HasColours is true.
    light.Colours = list.Entries[i].Value.Bytes;
  }
  // A period or range that is not finite counts as absent: nothing to say.
  auto number = [&](int32_t code, bool& has, float& out) {
    NavCoreFindAttribute(71, code, list, i, found);
    // Masking is needed here because a range or period may carry a unit in the high nibble, unlike
    // the byte and list entries above.
    if (!found || (list.Entries[i].Kind & 0x0F) != kNavEntryValue || list.Entries[i].Value.Type != 4) return;
    const float f = EntryFloat(list.Entries[i].Value);
    if (!std::isfinite(f)) return;
    has = true;
    out = f;
  };
  number(128, light.HasPeriod, light.Period);
  number(142, light.HasRange, light.Range);
  return light;
}

uint32_t NavCoreDescribeFeature(const NavDescribeContext& context, const NavTextLanguage& language,
                                const NavAttributeList& list, char* text, bool& extra, int32_t spaces) {
  if (list.Count <= 0) return kNavNoObjectEntry;
  // The first entry is taken as the feature's object entry, so it must be appended before the
  // attributes.
  const int32_t featureClass = list.Entries[0].Code;
  char work[kNavBufferBytes] = {};
  uint32_t r;
  if (list.LightGroup) {
    r = NavCoreComposedDescription(context, language, list, list.SeenLight, list.SeenFog, list.SeenTopmark,
                                   work);
  } else {
    r = NavCoreObjectText(context, language, featureClass, list, work);
    if (!NavIsError(r)) {
      // Slot 16 writes the language's sentence end. The length test keeps work + have - n inside
      // the buffer: with an end of one full stop and a text of five characters, the last character
      // is compared and the end is added when it differs.
      char end[kNavBufferBytes];
      // A text that closes its own sentence (the topmark's) is not closed twice.
      const int32_t n = language.Composers[16](context, language, list, end);
      const int32_t have = static_cast<int32_t>(std::strlen(work));
      if (n == 0 || have < n || std::strcmp(work + have - n, end) != 0) NavTextAppend(work, end);
    }
  }
  // On an error the caller's text and extra are both left untouched.
  if (NavIsError(r)) return r;
  if (extra) {
    extra = false;
    // Capitalising comes before the join, so it changes the sentence's first letter and not that
    // of the chart text put in front.
    NavTextUpperChar(work);
    int32_t i = -1;
    bool found = false;
    NavCoreFindAttribute(featureClass, 152, list, i, found);
    char prefix[kNavBufferBytes] = {};
    if (found && list.Entries[i].Value.Type == 8 &&
        NavCoreNameText(context, language, featureClass, list.Entries[i].Value.Value, prefix)) {
      const int32_t length = static_cast<int32_t>(std::strlen(prefix));
      // A negative number of spaces counts as none. A prefix of 4 characters with 2 spaces is
      // padded to 6, capped at kNavTextMax.
      NavTextPad(prefix, length + (spaces > 0 ? spaces : 0), ' ', kNavTextMax);
      NavTextAppend(prefix, work);
      NavTextCopy(work, prefix);
      extra = true;
    }
  }
  NavTextCopy(text, work);
  return r;
}

int32_t NavCoreFeatureObjectClass(int32_t c) {
  // Classes 1 to 159 and 200 to 217 go on to the table; anything else has no object class.
  if (c <= 0 || c >= 218 || (c >= 160 && c <= 199)) return 255;
  struct Range {
    uint8_t first, last, objectClass;
  };
  static constexpr Range kRanges[] = {
      {200, 200, 4},   {3, 3, 8},       {31, 32, 8},     {38, 38, 8},     {51, 51, 8},     {64, 64, 8},
      {139, 139, 8},   {142, 142, 8},   {1, 2, 12},      {137, 137, 12},  {201, 201, 16},  {202, 202, 20},
      {24, 26, 24},    {30, 30, 24},    {35, 35, 28},    {4, 4, 32},      {17, 18, 32},    {108, 108, 32},
      {125, 125, 32},  {151, 151, 32},  {41, 42, 36},    {46, 46, 36},    {204, 204, 40},  {53, 53, 44},
      {59, 61, 48},    {92, 92, 48},    {20, 21, 52},    {203, 203, 52},  {70, 70, 56},    {29, 29, 60},
      {74, 74, 60},    {77, 77, 60},    {132, 133, 60},  {19, 19, 64},    {57, 57, 64},    {76, 76, 64},
      {107, 107, 64},  {128, 128, 64},  {78, 78, 68},    {91, 91, 68},    {206, 206, 72},  {81, 90, 76},
      {212, 212, 76},  {93, 93, 80},    {126, 126, 84},  {135, 135, 84},  {138, 138, 84},  {158, 158, 84},
      {5, 9, 88},      {11, 16, 88},    {40, 40, 88},    {56, 56, 88},    {71, 73, 88},    {109, 112, 88},
      {118, 118, 88},  {121, 121, 88},  {124, 124, 88},  {143, 143, 88},  {205, 205, 88},  {96, 96, 92},
      {97, 99, 96},    {102, 104, 100}, {113, 113, 108}, {75, 75, 112},   {120, 120, 116}, {207, 207, 116},
      {208, 208, 120}, {154, 154, 124}, {27, 28, 128},   {100, 100, 128}, {123, 123, 128}, {129, 130, 128},
      {134, 134, 128}, {209, 209, 132}, {131, 131, 136}, {136, 136, 140}, {37, 37, 144},   {144, 144, 144},
      {157, 157, 144}, {34, 34, 148},   {48, 49, 148},   {52, 52, 148},   {69, 69, 148},   {95, 95, 148},
      {106, 106, 148}, {115, 117, 148}, {119, 119, 148}, {140, 140, 148}, {145, 150, 148}, {152, 152, 148},
      {210, 210, 148}, {211, 211, 152}, {153, 153, 156}, {36, 36, 160},   {55, 55, 160},   {67, 67, 160},
      {79, 79, 160},   {127, 127, 160}, {155, 155, 164}, {44, 44, 168},   {68, 68, 168},   {22, 22, 172},
      {39, 39, 172},   {43, 43, 172},   {62, 62, 172},   {114, 114, 172}, {122, 122, 172}, {156, 156, 172},
      {159, 159, 176}, {213, 213, 176}, {141, 141, 180}, {215, 215, 184}, {214, 214, 188}, {216, 216, 192},
      {217, 217, 196},
  };
  // The first range that holds the class wins, both ends included: 6 falls in 5 to 9 and gives 88.
  for (const Range& r : kRanges)
    if (c >= r.first && c <= r.last) return r.objectClass;
  // A class inside the accepted limits that no range covers, such as 10, ends up here, so leaving
  // a row out gives 104 and not 255.
  return 104;
}

}  // namespace Orvane
