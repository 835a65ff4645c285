/*
 * Turns the features named in an object's URL, and the port records of a station component, into
 * names, descriptions and value lists. For features, PrepareTexts sets up the formatter,
 * ReadFeature resolves one URL part, and the attributes pass through a NavAttributeList whose
 * entries are formatted singly or described as a whole. For ports, service pairs are listed, named
 * and cleaned, with extra values appended for two services. The methods of NavPortInfo and
 * NavXF2Object wrap these functions and answer a NavException by releasing the chart.
 */
#include "chartlib/NavObjectDetails.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavURL.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavServiceValue.h"
#include "chartlib/core/NavStationContext.h"
#include "chartlib/core/NavTextTable.h"

namespace Orvane {

namespace {

constexpr uint16_t kUniqueIdAttribute = 191;  // uniqid
constexpr uint16_t kNameAttribute = 109;      // OBJNAM
constexpr uint16_t kFunctionAttribute = 89;   // FUNCTN
constexpr uint16_t kDatumAttribute = 149;     // VERDAT
constexpr uint16_t kAbridgedAttribute = 152;  // abrchr
constexpr uint8_t kRoadEdgeClass = 208;
constexpr uint16_t kRoadCategory = 158;
constexpr uint16_t kStreetKind = 230;
constexpr uint8_t kLightClass = 71;
constexpr uint8_t kFogClass = 56;
constexpr uint8_t kTopmarkClass = 143;
constexpr uint8_t kDescribedObjectByte = 88;
constexpr uint8_t kListItemsShown = 15;

// The one attribute that says what an object of the class is.
struct tKindAttribute {
  uint8_t Class;
  uint16_t Code;
};
constexpr tKindAttribute kKindAttributes[] = {
    {30, 16}, {76, 36}, {94, 39}, {128, 59}, {kRoadEdgeClass, kRoadCategory}, {214, 204},
};

// What the formatter needs for one data set's file slot.
struct tDetailTexts {
  NavDescribeContext Describe;
  NavTextLanguage Language;
};

// Fills out for one slot and leaves the chart's stream set to that slot. The text table is
// borrowed from the data set, and it is loaded only if its key is not already this slot. Display
// units other than feet and fathoms become metres.
bool PrepareTexts(NavChartDataSet& dataSet, int32_t slot, tDetailTexts& out) {
  NavChartContext* chart = dataSet.GetChartContext();
  if (chart == nullptr) return false;
  chart->Stream.Slot = slot;
  NavTextTable* table = dataSet.GetCellSlot(slot);
  if (table == nullptr) return false;
  int32_t count = 0;
  if (table->Key != slot) NavCoreLoadCell(*table, slot, count);  // a chart without texts still describes
  NavSettings& settings = GetOrvaneSettings();
  const int32_t unit = settings.GetValue40();
  out.Describe.Texts = table;
  out.Describe.DepthUnit = unit == kNavDisplayFeet || unit == kNavDisplayFathoms ? unit : kNavDisplayMetres;
  NavCoreSelectTextLanguage(out.Language, settings.GetTextLanguage());
  return true;
}

std::string FormatEntry(const tDetailTexts& t, const NavAttributeList& list, int32_t index) {
  char text[kNavBufferBytes] = {};
  NavCoreFormatAttribute(t.Describe, t.Language, list, index, false, text);
  text[kNavBufferBytes - 1] = 0;
  return text;
}

bool ReadFeature(const std::string& part, int32_t slot, NavObjectRecord& object, NavFeatureRecord& feature) {
  const NavXF2Offsets at = NavXF2URL(part).GetOffsets();
  const NavFeatureRef ref{static_cast<uint32_t>(at.Layer), static_cast<uint32_t>(at.Feature),
                          static_cast<uint32_t>(at.Entry)};
  return NavCoreReadFeatureAt(ref, slot, object, feature) == kNavOk;
}

// The list index of the kind text's entry (0: the class itself).
int32_t AddKindEntry(int32_t slot, const NavFeatureRecord& feature, NavAttributeList& list) {
  const tKindAttribute* kind = nullptr;
  for (const tKindAttribute& k : kKindAttributes)
    if (k.Class == feature.FeatureClass) kind = &k;
  if (kind == nullptr) return 0;
  NavAttributeValue value;
  const uint32_t r = NavCoreGetSlotAttribute(slot, feature, value, kind->Code);
  if (r != kNavOk) return 0;
  // For a road edge of category 8 the street kind is listed in place of the category. Count - 1
  // still fits if nothing was added, because the caller's list then holds only the class entry and
  // the result is 0.
  if (kind->Class == kRoadEdgeClass && value.Value == 8) {
    NavAttributeValue street;
    NavCoreAddAttribute(list, street, NavCoreGetSlotAttribute(slot, feature, street, kStreetKind));
    return list.Count - 1;
  }
  const int32_t before = list.Count;
  NavCoreAddAttribute(list, value, r);
  return list.Count > before ? list.Count - 1 : 0;
}

// Appends the feature's attributes to the list (uniqid and values that are
// unknown or undefined left out, long lists cut); false when the list is full.
bool AddAttributes(int32_t slot, NavFeatureRecord& feature, NavAttributeList& list) {
  // Every call moves past one presence bit, so 65 calls see them all.
  for (int32_t i = 0; i <= 64; ++i) {
    NavAttributeValue value;
    const uint32_t r = NavCoreNextAttribute(slot, feature, value, i == 0);
    if (r == kNavNoMoreAttributes) break;
    if (r == kNavAttributeUnknown || r == kNavAttributeUndefined) continue;
    if (value.Code == kUniqueIdAttribute) continue;
    // For a list, Value is its length: 20 items are cut to 15, shorter lists stay as they are.
    if (value.Kind == kNavValueList && value.Value >= kListItemsShown) value.Value = kListItemsShown;
    if (NavCoreAddAttribute(list, value, r) == kNavListFull) return false;
  }
  return true;
}

bool IsValueEntry(const NavListEntry& entry) { return (entry.Kind & 0x0F) == kNavEntryValue; }

// The first values of OBJNAM, VERDAT and abrchr: shown once, at the front.
struct tHeldValue {
  uint16_t Code;
  std::string Value;
  std::string Name;
};

std::string LowerText(std::string text) {
  // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
  // be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void EraseFirst(std::string& text, const std::string& part) {
  if (part.empty()) return;
  const size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
}

// A value of the port value record as the unit shows it. Numbers are the
// record's 32-bit values; a text never reaches past its 128-byte slot.
std::string FormatPortValue(const NavServiceValue& record, int32_t i) {
  const NavServiceValue::Slot& slot = record.Values[i];
  char text[160] = {};
  switch (record.Type) {
    case 0: std::snprintf(text, sizeof text, "%" PRId32, slot.Integer); break;
    case 1: std::snprintf(text, sizeof text, "%f", static_cast<double>(slot.Float)); break;
    case 2:
    case 3: std::snprintf(text, sizeof text, "%" PRIu32, slot.Unsigned); break;
    case 4: return std::string(slot.Text, strnlen(slot.Text, sizeof slot.Text));
    case 5: std::snprintf(text, sizeof text, "%c", static_cast<signed char>(slot.Text[0])); break;
    case 6: std::snprintf(text, sizeof text, "%c", static_cast<unsigned char>(slot.Text[0])); break;
    default: break;
  }
  return text;
}

NavServiceEntry MakeEntry(int32_t code, int32_t subCode, std::string name) {
  NavServiceEntry entry;
  entry.Code = code;
  entry.SubCode = subCode;
  entry.Name = std::move(name);
  return entry;
}

// Expects a size of at least 1; the forced closing zero keeps NavCleanText inside the buffer even
// if the text filled it completely.
std::string CleanBuffer(char* buffer, size_t size) {
  buffer[size - 1] = 0;
  std::string text;
  NavCleanText(buffer, text);
  return text;
}

}  // namespace

// Starts from empty masks each time, so a new call replaces the old options. With options 2, the
// class bytes 25 and 26 share base bit 6 and set geometry bits 1 and 2, which makes geometries_ 6.
void NavCodeMask::SetOptions(uint32_t options) {
  options_ = options;
  baseClasses_ = 0;
  geometries_ = 0;
  if ((options & 1) != 0) Add(121);
  if ((options & 2) != 0) {
    Add(25);
    Add(26);
  }
}

// Splits the class byte into its upper six bits and its lower two: 121 sets base bit 30 and
// geometry bit 1. The masks do not record which base came with which geometry.
void NavCodeMask::Add(uint8_t classByte) {
  baseClasses_ |= uint64_t{1} << ((classByte >> 2) & 63);
  geometries_ = static_cast<uint8_t>(geometries_ | 1u << (classByte & 3));
}

bool NavReadPortServices(NavStationContext& context, int32_t port, NavServiceEntries& out) {
  out.clear();
  NavPortRecord record;
  uint32_t count = 0;
  std::vector<NavServicePair> pairs(kNavMaxServicePairs);
  if (NavCoreReadPortRecord(context, static_cast<uint32_t>(port), record) != kNavOk) return false;
  if (NavCoreListPortServices(record, count, pairs.data(), kNavMaxServicePairs) != kNavOk) return false;
  const int32_t language = GetOrvaneSettings().GetTextLanguage();
  // The language has to be set on the context before the names are fetched, and this function does
  // not set it back.
  NavCoreSetRecordLanguage(context, static_cast<uint32_t>(NavCoreLanguageId(language)));
  for (uint32_t i = 0; i < count && i < uint32_t(kNavMaxServicePairs); ++i) {
    char buffer[128] = {};
    if (NavCoreGetServiceName(context, pairs[i].Code, pairs[i].SubCode, buffer, sizeof buffer) != kNavOk)
      continue;
    std::string name = CleanBuffer(buffer, sizeof buffer);
    if (!NavCoreIsShownServiceName(1, name.c_str(), language)) continue;
    out.push_back(MakeEntry(pairs[i].Code, pairs[i].SubCode, std::move(name)));
  }
  return true;
}

// Works like NavReadPortServices with two differences: names come in whatever language the context
// already has, and a pair stays in the list even when its name cannot be fetched.
bool NavReadPortSubServices(NavStationContext& context, int32_t port, const NavServiceEntry& service,
                            NavServiceEntries& out) {
  out.clear();
  NavPortRecord record;
  uint32_t count = 0;
  std::vector<NavServicePair> pairs(kNavMaxServicePairs);
  if (NavCoreReadPortRecord(context, static_cast<uint32_t>(port), record) != kNavOk) return false;
  if (NavCoreListPortSubServices(record, static_cast<uint16_t>(service.Code),
                                 static_cast<uint16_t>(service.SubCode), count, pairs.data(),
                                 kNavMaxServicePairs) != kNavOk)
    return false;
  for (uint32_t i = 0; i < count && i < uint32_t(kNavMaxServicePairs); ++i) {
    char buffer[40] = {};
    NavCoreGetServiceName(context, pairs[i].Code, pairs[i].SubCode, buffer, sizeof buffer);
    out.push_back(MakeEntry(pairs[i].Code, pairs[i].SubCode, CleanBuffer(buffer, sizeof buffer)));
  }
  NavAppendPortValues(context, port, service, out);
  return true;
}

void NavAppendPortValues(NavStationContext& context, int32_t port, const NavServiceEntry& service,
                         NavServiceEntries& out) {
  if (service.Name != "Hookups" && service.Name != "Lift") return;
  auto record = std::make_unique<NavServiceValue>();
  for (const char* field : kNavPortValueFields) {
    const uint32_t r = NavCoreGetPortValue(context, static_cast<uint32_t>(port), field, *record);
    // An error ends the walk but keeps the values already appended; a field without an entry or
    // value is just skipped.
    if (NavIsError(r)) return;
    if (r == kNavNoStationEntry || r == kNavValueMissing) continue;
    // A count the record cannot hold is refused rather than read past it.
    if (record->Count < 0 || record->Count > kNavServiceSlots) continue;
    // Values carry -1 for both codes because they belong to no service pair.
    for (int32_t i = 0; i < record->Count; ++i) out.push_back(MakeEntry(-1, -1, FormatPortValue(*record, i)));
  }
}

// Reads only the first part of the URL, so an object of several features takes its position, kind
// and name from the first. The position is set before the texts are prepared, so info can be
// partly filled when the result is false.
bool NavReadXF2ObjectInfo(NavChartDataSet& dataSet, int32_t slot, const std::string& url,
                          NavFeatureInfo& info) {
  std::vector<std::string> parts;
  NavSplitAtBlanks(url, parts);
  NavObjectRecord object;
  NavFeatureRecord feature;
  if (!ReadFeature(parts.front(), slot, object, feature)) return false;
  info.SetPosition(feature.Point.X, feature.Point.Y);
  tDetailTexts texts;
  if (!PrepareTexts(dataSet, slot, texts)) return false;
  auto list = std::make_unique<NavAttributeList>();
  // The class must be entry 0, because AddKindEntry returns 0 to mean the class text.
  NavCoreAppendAttribute(*list, kNavEntryObject, feature.FeatureClass, NavValueRecord{});
  const std::string kind = FormatEntry(texts, *list, AddKindEntry(slot, feature, *list));
  info.SetText2(kind);
  // The object name is tried first and the function second. The first one present ends the search
  // even if it yields no text, and the kind text then serves as the name.
  for (uint16_t code : {kNameAttribute, kFunctionAttribute}) {
    NavAttributeValue value;
    const uint32_t r = NavCoreGetSlotAttribute(slot, feature, value, code);
    if (r != kNavOk) continue;
    const int32_t before = list->Count;
    NavCoreAddAttribute(*list, value, r);
    if (list->Count > before) {
      std::string name;
      NavCleanText(FormatEntry(texts, *list, list->Count - 1), name);
      info.SetName(std::move(name));
    }
    break;
  }
  if (info.GetName().empty()) info.SetName(kind);
  info.SetURL(url);
  return true;
}

// Mode 1 writes one description for each feature, or one for a whole group, and leaves codes
// empty. Mode 0 writes pairs: texts[2 * i] is the name and texts[2 * i + 1] the value for
// codes[i]. A part that cannot be read ends the call with false, and texts may then already hold
// output of earlier parts.
bool NavReadXF2ObjectTexts(NavChartDataSet& dataSet, int32_t slot, int32_t mode, const std::string& url,
                           std::vector<std::string>& texts, std::vector<uint16_t>& codes) {
  texts.clear();
  codes.clear();
  std::vector<tHeldValue> held = {
      {kNameAttribute, {}, {}}, {kDatumAttribute, {}, {}}, {kAbridgedAttribute, {}, {}}};
  bool anyHeld = false;
  bool pending = false;
  tDetailTexts t;
  if (!PrepareTexts(dataSet, slot, t)) return false;
  std::vector<std::string> parts;
  NavSplitAtBlanks(url, parts);
  auto list = std::make_unique<NavAttributeList>();
  bool grouping = false;
  for (const std::string& part : parts) {
    NavObjectRecord object;
    NavFeatureRecord feature;
    if (!ReadFeature(part, slot, object, feature)) return false;
    // The group opens at the first feature with TagFlag 1 and lasts to the final part. The opening
    // feature sets none of the Seen flags; only those after it do.
    if (!grouping && feature.TagFlag == 1) {
      grouping = true;
      list->LightGroup = true;
    } else if (grouping) {
      list->SeenFog = list->SeenFog || feature.FeatureClass == kFogClass;
      list->SeenLight = list->SeenLight || feature.FeatureClass == kLightClass;
      list->SeenTopmark = list->SeenTopmark || feature.FeatureClass == kTopmarkClass;
    }
    if (!NavCoreAppendAttribute(*list, kNavEntryObject, feature.FeatureClass, NavValueRecord{})) return false;
    if (!AddAttributes(slot, feature, *list)) return false;
    if (mode == 1) {
      // Grouped features pile up in one list without a reset, because the description needs all of
      // them and their Seen flags together; it is written after the loop.
      if (grouping) {
        pending = true;
        continue;
      }
      char text[kNavBufferBytes] = {};
      bool extra = object.ClassByte == kDescribedObjectByte;
      NavCoreDescribeFeature(t.Describe, t.Language, *list, text, extra, 0);
      text[kNavBufferBytes - 1] = 0;
      texts.emplace_back(text);
      *list = NavAttributeList{};
      continue;
    }
    // For a light or a grouped feature the held codes are set aside: with OBJNAM values A, A, B
    // the first A is held, the second is dropped and B is listed in place as an ordinary pair.
    // Other features list these codes directly.
    const bool holding = feature.FeatureClass == kLightClass || grouping;
    for (int32_t i = 0; i < list->Count; ++i) {
      const NavListEntry& entry = list->Entries[i];
      if (!IsValueEntry(entry)) continue;
      const std::string value = FormatEntry(t, *list, i);
      const std::string name = NavCoreAttributeNameText(t.Language, entry.Code & 0xFF);
      if (holding) {
        auto h =
            std::find_if(held.begin(), held.end(), [&](const tHeldValue& x) { return x.Code == entry.Code; });
        if (h != held.end() && h->Value.empty()) {
          h->Value = value;
          h->Name = name;
          anyHeld = true;
          continue;
        }
        if (h != held.end() && h->Value == value) continue;
      }
      texts.push_back(name);
      texts.push_back(value);
      codes.push_back(entry.Code);
    }
    // LightGroup is set only when the group opens, so it has to be carried over the reset; the
    // Seen flags start again with each feature.
    const bool keepGroup = list->LightGroup;
    *list = NavAttributeList{};
    list->LightGroup = keepGroup;
  }
  if (mode == 0 && anyHeld) {
    // Each insertion goes to the front, so this order comes out reversed: with all three present
    // the codes begin 109, 152, 149.
    for (uint16_t code : {kDatumAttribute, kAbridgedAttribute, kNameAttribute}) {
      const tHeldValue& h =
          *std::find_if(held.begin(), held.end(), [&](const tHeldValue& x) { return x.Code == code; });
      if (h.Value.empty()) continue;
      texts.insert(texts.begin(), {h.Name, h.Value});
      codes.insert(codes.begin(), h.Code);
    }
  }
  if (mode == 1 && pending) {
    char text[kNavBufferBytes] = {};
    bool extra = false;
    NavCoreDescribeFeature(t.Describe, t.Language, *list, text, extra, 0);
    text[kNavBufferBytes - 1] = 0;
    texts.emplace_back(text);
  }
  return !texts.empty();
}

// Tells whether the description says more than the kind and name the caller already has. For kind
// Buoy and name North 1, the line Buoy "North 1". leaves nothing and gives false, while Buoy
// "North 1", red leaves ,red and gives true. firstLine is set in both cases.
bool NavXF2ObjectHasMoreText(NavChartDataSet& dataSet, int32_t slot, const std::string& url,
                             const std::string& kindText, const std::string& name, std::string& firstLine) {
  firstLine.clear();
  std::vector<std::string> texts;
  std::vector<uint16_t> codes;
  if (!NavReadXF2ObjectTexts(dataSet, slot, 1, url, texts, codes)) return false;
  firstLine = texts.front();
  std::string key = LowerText(firstLine);
  // Kind and name go first, while the blanks and dots inside them still match; after the stripping
  // below, north1 would no longer contain north 1.
  EraseFirst(key, LowerText(kindText));
  EraseFirst(key, LowerText(name));
  key.erase(std::remove(key.begin(), key.end(), '"'), key.end());
  key.erase(std::remove_if(key.begin(), key.end(),
                           [](char c) { return c == '.' || c == ' ' || c == '(' || c == ')'; }),
            key.end());
  return !key.empty();
}

// A missing context counts as failure. After a NavException, out may still hold the entries read
// up to then.
bool NavPortInfo::ReadServiceEntries(NavServiceEntries& out) {
  out.clear();
  if (context_ == nullptr) return false;
  try {
    return NavReadPortServices(*context_, GetCode(), out);
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

bool NavPortInfo::ReadServiceEntriesFor(const NavServiceEntry& service, NavServiceEntries& out) {
  out.clear();
  if (context_ == nullptr) return false;
  try {
    return NavReadPortSubServices(*context_, GetCode(), service, out);
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

// Unlike the two methods above it does not clear out, because it adds to the caller's list, and a
// failure shows only as missing values.
void NavPortInfo::AppendServiceValues(const NavServiceEntry& service, NavServiceEntries& out) {
  if (context_ == nullptr) return;
  try {
    NavAppendPortValues(*context_, GetCode(), service, out);
  } catch (const NavException&) {
    ReleaseChart();
  }
}

bool NavXF2Object::GetText(std::string& text) {
  text.clear();
  try {
    const int32_t slot = SlotOrNone();
    if (slot < 0) return false;
    std::vector<std::string> texts;
    std::vector<uint16_t> codes;
    const bool read = NavReadXF2ObjectTexts(DataSet(), slot, 1, GetURL(), texts, codes);
    // The lines are joined even when read is false, so text can hold the features that came before
    // a failing one.
    for (const std::string& line : texts) text += line + "\n";
    return read;
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

// Uses mode 0, the value pairs. Without a slot, both vectors stay as the caller passed them.
bool NavXF2Object::GetServices(std::vector<std::string>& texts, std::vector<uint16_t>& codes) {
  try {
    const int32_t slot = SlotOrNone();
    if (slot < 0) return false;
    return NavReadXF2ObjectTexts(DataSet(), slot, 0, GetURL(), texts, codes);
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

}  // namespace Orvane
