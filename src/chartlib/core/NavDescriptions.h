#pragma once
// What a chart object is, in the unit's language: the language tables
// (phrases, attribute names, value names and the 22 sentence composers of
// English, French, Spanish, German and Italian), the attribute list that
// gathers one feature's decoded values, one attribute or value as text, the
// object texts routed by feature class, the composed description of an aid
// to navigation with its light, fog signal and topmark, and the one-line
// label builders those routes use.
//
// Every text is an 8-bit (Windows-1252) string in a caller's buffer of 256
// bytes: none passes 255 characters and its terminator. Phrase rows are
// reached by arithmetic on chart bytes; a row outside 1..198 gives an empty
// piece. A decoded number that is not finite formats as nothing.
//
// Plain functions over caller data and constant tables, no allocation; any
// thread, as long as each caller owns its list, context and buffers.

#include <cstdint>

#include "chartlib/core/NavTextTable.h"

namespace Orvane {

inline constexpr uint32_t kNavDescribeOk = 0x80000000u;
inline constexpr uint32_t kNavListFull = 0x10040002u;
inline constexpr uint32_t kNavNoUsableValue = 0x10040003u;
inline constexpr uint32_t kNavNoObjectEntry = 0x811Fu;  // the list lacks the object asked for

inline constexpr int32_t kNavPhraseRows = 198;
inline constexpr int32_t kNavAttributeNames = 261;
inline constexpr int32_t kNavValueNames = 2511;
inline constexpr int32_t kNavComposerSlots = 22;
inline constexpr int32_t kNavMaxListEntries = 100;
inline constexpr int32_t kNavValueBytes = 32;
inline constexpr int32_t kNavStoredTextMax = 30;
inline constexpr int32_t kNavBufferBytes = 256;

struct NavPhrase {
  uint8_t Length;
  const char* Text;
};
struct NavLanguageTables {
  const NavPhrase* Phrases;         // kNavPhraseRows
  const NavPhrase* AttributeNames;  // kNavAttributeNames, by attribute code
  const NavPhrase* ValueNames;      // kNavValueNames, by name number
};
extern const NavLanguageTables kNavLanguageTables[5];  // English, French, Spanish, German, Italian

// What the describing side needs of the query: the component's texts (null:
// no chart texts) and the display depth unit (1 metres, 2 feet, 3 fathoms).
struct NavDescribeContext {
  const NavTextTable* Texts = nullptr;
  int32_t DepthUnit = 1;
};

struct NavAttributeList;
struct NavTextLanguage;
// A composer writes its text into buffer (emptied first) and returns the
// length.
using NavComposer = int32_t (*)(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                                char* buffer);

enum NavLanguageKind : int32_t {
  kNavEnglish = 0,
  kNavFrench = 1,
  kNavSpanish = 2,
  kNavGerman = 3,
  kNavItalian = 4
};

struct NavTextLanguage {
  int32_t Kind = kNavEnglish;
  const NavPhrase* Phrases = nullptr;
  const NavPhrase* AttributeNames = nullptr;
  const NavPhrase* ValueNames = nullptr;
  const NavComposer* Composers = nullptr;  // kNavComposerSlots
};

// Kind 1 French, 2 Spanish, 3 German, 4 Italian, anything else English.
uint32_t NavCoreSelectTextLanguage(NavTextLanguage& language, int32_t kind);
// The attribute name of a code ("" outside 1..260); phrase and value name n
// are entries n - 1 ("" outside the table).
const char* NavCoreAttributeNameText(const NavTextLanguage& language, int32_t code);
const char* NavCorePhraseText(const NavTextLanguage& language, int32_t n);
const char* NavCoreValueNameText(const NavTextLanguage& language, int32_t n);

// One value: its type (1 byte, 2 byte list, 4 number, 5 and 6 integer, 7
// integer and text, 8 text id), the value word (a number's float bits, a
// list's count) and the bytes (list entries or a text of at most 30
// characters, terminated).
struct NavValueRecord {
  uint32_t Type = 0;
  uint32_t Value = 0;
  uint8_t Bytes[kNavValueBytes] = {};
};
// Kind byte: low nibble 0 the object (class) entry, 1 a value, 2 unknown,
// 3 no value; for numbers the high nibble holds the value's unit (2 metres,
// 3 feet, 4 fathoms).
enum : uint8_t { kNavEntryObject = 0, kNavEntryValue = 1, kNavEntryUnknown = 2, kNavEntryNoValue = 3 };
struct NavListEntry {
  uint8_t Kind = 0;
  uint16_t Code = 0;
  NavValueRecord Value;
};
struct NavAttributeList {
  int32_t Count = 0;
  NavListEntry Entries[kNavMaxListEntries];
  bool LightGroup = false;   // compose the aid's description from its parts
  bool SeenLight = false;    // class 71
  bool SeenFog = false;      // class 56
  bool SeenTopmark = false;  // class 143
};

struct NavAttributeValue;
// Stores the reader's value (kNavListFull when the list is full or a byte
// list does not fit; other reader failures store nothing).
uint32_t NavCoreAddAttribute(NavAttributeList& list, const NavAttributeValue& value, uint32_t readerResult);
// Appends one entry (an object entry has kind 0); false when full.
bool NavCoreAppendAttribute(NavAttributeList& list, uint8_t kind, uint16_t code, const NavValueRecord& value);
// The entry of an attribute that follows the first object entry of a class.
int32_t NavCoreFindAttribute(int32_t featureClass, int32_t code, const NavAttributeList& list, int32_t& index,
                             bool& found);
// One line, name and value (or the value alone: kind 0 or no name flag).
uint32_t NavCoreFormatAttribute(const NavDescribeContext& context, const NavTextLanguage& language,
                                const NavAttributeList& list, int32_t index, bool nameFlag, char* text);
// A value alone; the first letter in lower case except for classes 30, 208
// and 214.
uint32_t NavCoreFormatValue(const NavDescribeContext& context, const NavTextLanguage& language,
                            int32_t featureClass, int32_t code, const NavValueRecord& value, char* text);
// A number in the display depth unit, and that unit's suffix index (0 none,
// 2 m, 3 ft, 4 fms). Nothing for a value that is not finite.
uint32_t NavCoreNumberWithUnit(const NavDescribeContext& context, const NavAttributeList& list, int32_t index,
                               char* text, int32_t& unit);
const char* NavUnitSuffix(int32_t unit);
// A chart text by its id, at most 255 characters; false (empty) when none.
bool NavCoreNameText(const NavDescribeContext& context, const NavTextLanguage& language, int32_t featureClass,
                     uint32_t textId, char* text);

struct NavLightValues {
  bool HasCharacter = false, HasColours = false, HasPeriod = false, HasRange = false;
  uint8_t Character = 0;
  int32_t ColourCount = 0;
  const uint8_t* Colours = nullptr;
  float Period = 0.0f, Range = 0.0f;
};
// The light's characteristic (101), colours (72), period (128) and range (142).
NavLightValues NavCoreLightAttributes(const NavAttributeList& list);

// The base object class a feature class belongs to (255: none).
int32_t NavCoreFeatureObjectClass(int32_t featureClass);

// The sentence for the list's feature (or the composed description of a
// light group), closed by the language's sentence end. When extra is set on
// entry it is cleared, the sentence capitalised, and, when the feature
// carries attribute 152, that chart text and `spaces` spaces are put before
// it and extra set again.
uint32_t NavCoreDescribeFeature(const NavDescribeContext& context, const NavTextLanguage& language,
                                const NavAttributeList& list, char* text, bool& extra, int32_t spaces);

// The object text of a class, by its route; the composed description from
// the three part flags.
uint32_t NavCoreObjectText(const NavDescribeContext& context, const NavTextLanguage& language,
                           int32_t objectClass, const NavAttributeList& list, char* text);
uint32_t NavCoreComposedDescription(const NavDescribeContext& context, const NavTextLanguage& language,
                                    const NavAttributeList& list, bool light, bool fog, bool topmark,
                                    char* text);

// The route of an object class: what its text is and which attributes it
// shows. One table serves the object texts and the feature descriptions.
enum class NavRouteKind : uint8_t {
  ClassName,
  ClassValue,
  ValueName,
  TwoValues,
  TwoMeasures,
  Range,
  MeasureValue,
  ValueMeasureValue,
  Empty,
  FixedText,
  CardinalBeacon,
  Beacon,
  CardinalBuoy,
  Buoy,
  Daymark,
  FogSignal,
  Light,
  Topmark,
  Landmark,  // 76: its function, name and category
  Road,      // 208
  Route,     // 115
  Address,   // 214
};
struct NavRoute {
  NavRouteKind Kind = NavRouteKind::ClassName;
  uint16_t A = 0, B = 0, C = 0;
};
NavRoute NavObjectRoute(int32_t objectClass);

// The light's composer slot (3-8, 17-20), or -1: a colour list without an
// entry, which takes the class text.
int32_t NavLightSlot(const NavLightValues& light);

// Label builders. Each gets the object class, its name (null: none) and the
// list indices of the values it shows (-1: absent).
struct NavLabelArgs {
  int32_t ObjectClass = 0;
  const char* Name = nullptr;
  int32_t First = -1, Second = -1, Third = -1;
};
using NavLabelBuilder = uint32_t (*)(const NavDescribeContext&, const NavTextLanguage&,
                                     const NavAttributeList&, const NavLabelArgs&, char* text);
uint32_t NavLabelValueMeasureValue(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                                   const NavLabelArgs&, char* text);
uint32_t NavLabelTwoMeasures(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                             const NavLabelArgs&, char* text);
uint32_t NavLabelRange(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                       const NavLabelArgs&, char* text);
uint32_t NavLabelValueName(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                           const NavLabelArgs&, char* text);
uint32_t NavLabelClassValue(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                            const NavLabelArgs&, char* text);
uint32_t NavLabelTwoValues(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                           const NavLabelArgs&, char* text);
uint32_t NavLabelMeasureValue(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                              const NavLabelArgs&, char* text);
uint32_t NavLabelEmpty(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                       const NavLabelArgs&, char* text);
uint32_t NavLabelClassName(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                           const NavLabelArgs&, char* text);
uint32_t NavLabelValueNameValue(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                                const NavLabelArgs&, char* text);
uint32_t NavLabelFixedText(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                           const NavLabelArgs&, char* text);
uint32_t NavLabelValue(const NavDescribeContext&, const NavTextLanguage&, const NavAttributeList&,
                       const NavLabelArgs&, char* text);

// The class text the labels start with: the class's long name through the
// name numbers ("" without chart texts).
int32_t NavObjectClassText(const NavDescribeContext& context, int32_t objectClass, char* text);

}  // namespace Orvane
