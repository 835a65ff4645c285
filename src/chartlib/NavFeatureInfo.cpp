/*
 * Turns a URL text into a filled information object. NavCreateDetailedInfo picks the class from
 * the URL's category and calls Load, which opens the named chart through the shared NavChartCache
 * into the object's own data set and then reads name and position from it. Stations and ports keep
 * their chart open between loads and reopen it when the URL names another file, while an extra
 * object reads once until it is released. The derived destructors close the chart themselves,
 * because the data set it belongs to goes away with the base class.
 */
#include "chartlib/NavFeatureInfo.h"

#include <cctype>
#include <cstring>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavURL.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavStationContext.h"

namespace Orvane {

namespace {

// Takes the raw byte before a letter. An apostrophe is not in the set, so "O'NEIL" becomes
// "O'neil".
bool StartsWord(uint8_t before) {
  switch (before) {
    case ' ':
    case '"':
    case '(':
    case '+':
    case '-':
    case '.':
    case '/':
    case '[':
    case '\\':
    case '_': return true;
    default: return false;
  }
}

// In Latin-1 the accented small letters lie 0x20 above their capitals, as in ASCII: 0xE9 becomes
// 0xC9.
uint8_t Upper(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || c >= 0xE0) return static_cast<uint8_t>(c - 0x20);
  return c;
}

uint8_t Lower(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return static_cast<uint8_t>(c + 0x20);
  return c;
}

// The chart feature classes with details, as ranges.
struct tClassRange {
  // Both ends belong to the range, so {59, 59} stands for one class.
  uint8_t First, Last;
};
constexpr tClassRange kDetailRanges[] = {
    {1, 2},     {4, 9},     {11, 17},   {19, 21},   {24, 26},   {30, 32},   {34, 35},   {37, 38},
    {40, 43},   {46, 49},   {51, 53},   {56, 57},   {59, 59},   {61, 63},   {65, 67},   {71, 73},
    {75, 78},   {80, 91},   {94, 96},   {99, 99},   {103, 104}, {106, 107}, {109, 109}, {111, 112},
    {115, 120}, {124, 124}, {126, 126}, {128, 130}, {134, 134}, {136, 136}, {139, 139}, {141, 144},
    {149, 149}, {151, 152}, {154, 155}, {157, 157}, {159, 159}, {200, 206}, {208, 209}, {211, 217},
};

// Runs at compile time, so a look-up costs one array read. The range {4, 9} sets entries 4 to 9,
// and entry 3, which no range covers, stays 0.
constexpr std::array<uint8_t, 256> MakeDetailsTable() {
  std::array<uint8_t, 256> table = {};
  for (const tClassRange& r : kDetailRanges)
    for (int c = r.First; c <= r.Last; ++c) table[static_cast<size_t>(c)] = 1;
  return table;
}
constexpr std::array<uint8_t, 256> kDetailsTable = MakeDetailsTable();

// Chart set rank of an information object's own opening.
constexpr int32_t kPrivateRank = 2;
constexpr int32_t kStationKind = 3;
constexpr uint32_t kStationFlags = 0x08;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 0x7F may have.
std::string LowerFileType(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Language, name and position of a station or port record.
bool ReadRecordHead(NavStationContext& context, int32_t code, NavFeatureInfo& info) {
  // The record language is selected before the name is read. The info changes only after all core
  // calls have succeeded, so a failure leaves its earlier name and position in place.
  const int32_t language = GetOrvaneSettings().GetTextLanguage();
  if (NavCoreSetRecordLanguage(context, static_cast<uint32_t>(NavCoreLanguageId(language))) != kNavOk)
    return false;
  char buffer[128] = {};
  int32_t x = 0, y = 0;
  if (NavCoreGetRecordName(context, static_cast<uint32_t>(code), buffer, sizeof buffer) != kNavOk)
    return false;
  if (NavCoreGetRecordPosition(context, static_cast<uint32_t>(code), x, y) != kNavOk) return false;
  // Ends the text inside the buffer even if the name filled all 128 bytes, since NavCleanText
  // receives it as a C string.
  buffer[sizeof buffer - 1] = 0;
  std::string name;
  NavCleanText(buffer, name);
  info.SetName(std::move(name));
  info.SetPosition(x, y);
  return true;
}

// The first URL of a blank-separated list.
NavFeatureURL FirstURL(const std::string& text) {
  const size_t blank = text.find(' ');
  return NavFeatureURL(blank == std::string::npos ? std::string_view(text)
                                                  : std::string_view(text).substr(0, blank));
}

}  // namespace

// The range test comes before the table read, so a negative category or one from 256 up answers
// false without indexing the table.
bool NavClassHasDetails(int32_t category) {
  return category >= 0 && category < 256 && kDetailsTable[static_cast<size_t>(category)] != 0;
}

int32_t NavFeatureInfo::GetCategory() const {
  if (url_.empty()) return 0;
  return FirstURL(url_).GetCategory();
}

int32_t NavFeatureInfo::GetCode() const {
  if (url_.empty()) return -1;
  return FirstURL(url_).GetCode();
}

// Categories from 257 up are answered without asking the core. Below that the code is cut to its
// low byte, and the core's kinds 2 and 3 both count as an area.
int32_t NavFeatureInfo::GetGeometryKind() const {
  if (GetCategory() >= kNavPortCategory) return 0;
  switch (NavCoreGeometryKind(static_cast<uint8_t>(GetCode()))) {
    case 1: return 1;
    case 2:
    case 3: return 2;
    default: return 0;
  }
}

// Category 261 is tested by itself because the class table is consulted only below 257. Ports and
// stations therefore depend on the flag alone.
bool NavFeatureInfo::HasDetails() const {
  const int32_t category = GetCategory();
  if (category == kNavServicesOnlyCategory) return false;
  if (category < kNavPortCategory && !NavClassHasDetails(category)) return false;
  return details_ != 0;
}

// New texts go to the end, so a URL that was not empty keeps its category and code: "A" with "B"
// and "C" becomes "A B C", and A still answers.
void NavAppendToFeatureURL(NavFeatureInfo& info, const std::vector<std::string>& texts) {
  std::string url = info.GetURL();
  for (const std::string& text : texts) {
    url.push_back(' ');
    url += text;
  }
  info.SetURL(std::move(url));
}

NavFeatureDetailedInfo::NavFeatureDetailedInfo() : dataSet_(NavChartDataSet::NavChartDataSetPrivate(1)) {}

// Defined here, where NavChartDataSet is a complete type, as the unique_ptr needs that to delete
// it.
NavFeatureDetailedInfo::~NavFeatureDetailedInfo() = default;

// The offset is read once, so a later change of the setting does not reach a station that already
// exists.
NavStation::NavStation() : utcOffset_(GetOrvaneSettings().GetUtcOffset()) {}

NavStation::~NavStation() { ReleaseChart(); }

// May be called repeatedly: the index of -1 turns a second call into a no-op. The context belongs
// to the data set, so the pointer is dropped together with the chart.
void NavStation::ReleaseChart() {
  if (chartIndex_ >= 0) NavChartCache::Instance().CloseChart(DataSet(), chartIndex_);
  chartIndex_ = -1;
  context_ = nullptr;
}

bool NavStation::Load(const std::string& url) {
  try {
    return LoadChecked(url);
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

bool NavStation::LoadChecked(const std::string& url) {
  const NavFeatureURL next(url);
  // The old URL has to be taken before SetURL replaces it, or the comparison below would find no
  // change.
  const NavFeatureURL old(GetURL());
  SetURL(url);
  const std::string name = next.GetFileName();
  const std::string oldName = old.GetFileName();
  // File ids matter only when both names are empty. Two URLs with the same non-empty name share
  // the open chart even if their ids differ.
  const bool reopen = name != oldName || (name.empty() && next.GetFileId() != old.GetFileId());
  if (reopen) {
    ReleaseChart();
    NavChartCache& cache = NavChartCache::Instance();
    chartIndex_ =
        cache.AddChart(DataSet(), name, next.GetFileId(), next.GetDeviceId(), kStationFlags, kPrivateRank);
    if (chartIndex_ < 0) return false;
    cache.ActivateComponents(DataSet(), chartIndex_, kStationFlags);
    context_ = DataSet().GetComponent(chartIndex_, kStationKind);
  }
  if (context_ == nullptr) return false;
  int32_t list = 0;
  // The category picks the core's station list, 6 for currents and 5 for tides. Any other category
  // fails here, with the chart left open for the next load.
  switch (next.GetCategory()) {
    case kNavCurrentCategory: list = 6; break;
    case kNavTideCategory: list = 5; break;
    default: return false;
  }
  if (NavCoreSelectStationList(*context_, list) != kNavOk) return false;
  return ReadRecordHead(*context_, next.GetCode(), *this);
}

NavPortInfo::~NavPortInfo() { ReleaseChart(); }

void NavPortInfo::ReleaseChart() {
  if (chartIndex_ >= 0) NavChartCache::Instance().CloseChart(DataSet(), chartIndex_);
  chartIndex_ = -1;
  context_ = nullptr;
}

bool NavPortInfo::Load(const std::string& url) {
  try {
    return LoadChecked(url);
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

bool NavPortInfo::LoadChecked(const std::string& url) {
  const NavFeatureURL next(url);
  const NavFeatureURL old(GetURL());
  const std::string name = next.GetFileName();
  // The URL names the port whose services are read later, so it follows
  // every load, not only those that reopen the chart.
  SetURL(url);
  if (name != old.GetFileName()) {
    ReleaseChart();
    // The type is compared in lower case, so "NV2" and "nv2" both select kind 3. An unknown type
    // fails after the previous chart has been closed.
    const std::string type = LowerFileType(NavPath::Of(name).Type);
    int32_t kind = 0;
    uint32_t flags = 0;
    if (type == "nv2") {
      kind = 3, flags = 0x08;
    } else if (type == "bp2") {
      kind = 4, flags = 0x26;
    } else if (type == "bp3") {
      kind = 5, flags = 0x46;
    } else {
      return false;
    }
    NavChartCache& cache = NavChartCache::Instance();
    chartIndex_ = cache.AddChart(DataSet(), name, next.GetFileId(), next.GetDeviceId(), flags, kPrivateRank);
    if (chartIndex_ < 0) return false;
    cache.ActivateComponents(DataSet(), chartIndex_, flags);
    context_ = DataSet().GetComponent(chartIndex_, kind);
  }
  if (context_ == nullptr) return false;
  // Categories without a case of their own, such as 257, use list 1.
  int32_t list = 1;
  switch (next.GetCategory()) {
    case 260: list = 7; break;
    case 261: list = 9; break;
    case 262: list = 10; break;
    case 263: list = 3; break;
    default: break;
  }
  NavCoreSelectStationList(*context_, list);  // a port of another list still reads
  return ReadRecordHead(*context_, next.GetCode(), *this);
}

NavXF2Object::~NavXF2Object() { ReleaseChart(); }

void NavXF2Object::ReleaseChart() {
  if (chartIndex_ >= 0) NavChartCache::Instance().CloseChart(DataSet(), chartIndex_);
  chartIndex_ = -1;
  loaded_ = 0;
}

// The slot is asked from the cache at each call instead of being stored, so a caller must be ready
// for a negative answer even after a successful load.
int32_t NavXF2Object::SlotOrNone() {
  if (loaded_ == 0) return -1;
  return NavChartCache::Instance().GetComponentSlot(DataSet(), chartIndex_, kind_);
}

bool NavXF2Object::Load(const std::string& url) {
  try {
    return LoadChecked(url);
  } catch (const NavException&) {
    ReleaseChart();
    return false;
  }
}

bool NavXF2Object::LoadChecked(const std::string& url) {
  if (loaded_ != 0) return true;
  std::vector<std::string> parts;
  NavSplitAtBlanks(url, parts);
  // The split yields at least one part, even for an empty text, so front() is valid here. The
  // first URL alone decides which file is opened.
  const NavXF2URL first(parts.front());
  const std::string name = first.GetFileName();
  const std::string type = LowerFileType(NavPath::Of(name).Type);
  uint32_t flags = 0x01;
  kind_ = 0;
  if (type == "pp") {
    kind_ = 1, flags = 0x02;
  } else if (type == "psg") {
    kind_ = 2, flags = 0x04;
  }
  NavChartCache& cache = NavChartCache::Instance();
  // A chart bound before (a slot that went missing) is closed first, so
  // that a retry does not leave it open behind the new one.
  ReleaseChart();
  // Must follow ReleaseChart, which sets the flag to 0. From here on each failing path clears it
  // again, and an exception does so through Load.
  loaded_ = 1;
  chartIndex_ = cache.AddChart(DataSet(), name, first.GetFileId(), first.GetDeviceId(), flags, kPrivateRank);
  if (chartIndex_ < 0) {
    loaded_ = 0;
    return false;
  }
  cache.ActivateComponents(DataSet(), chartIndex_, flags);
  const int32_t slot = cache.GetComponentSlot(DataSet(), chartIndex_, kind_);
  if (slot < 0) {
    loaded_ = 0;
    return false;
  }
  loaded_ = NavReadXF2ObjectInfo(DataSet(), slot, url, *this) ? 1 : 0;
  return loaded_ != 0;
}

// Ports are category 257 and 260 to 265. Whatever is not a port, a station or 215 becomes an extra
// object. If Load fails, the unique_ptr deletes the object, whose destructor closes any chart it
// had opened.
NavFeatureDetailedInfo* NavCreateDetailedInfo(const std::string& url) {
  const int32_t category = NavFeatureURL(url).GetCategory();
  std::unique_ptr<NavFeatureDetailedInfo> info;
  if (category == kNavNoDetailsCategory) return nullptr;
  if (category == kNavPortCategory || (category >= kNavPortCategoryFirst && category <= kNavPortCategoryLast))
    info = std::make_unique<NavPortInfo>();
  else if (category == kNavTideCategory)
    info = std::make_unique<NavTideInfo>();
  else if (category == kNavCurrentCategory)
    info = std::make_unique<NavCurrentInfo>();
  else
    info = std::make_unique<NavXF2Object>();
  if (!info->Load(url)) return nullptr;
  return info.release();
}

// The destination is cleared before the source is read, so the two must be different strings. Word
// starts are judged on the source, not on the output: after a blank and a dropped 0x01, an "N"
// comes out as "n".
void NavCleanText(const std::string& source, std::string& destination) {
  destination.clear();
  for (size_t i = 0; i < source.size(); ++i) {
    const auto c = static_cast<uint8_t>(source[i]);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    const bool first = i == 0 || StartsWord(static_cast<uint8_t>(source[i - 1]));
    destination.push_back(static_cast<char>(first ? Upper(c) : Lower(c)));
  }
}

// For "a b" the first turn stores "a" and moves the start to 2, and the second finds no blank and
// stores "b". After a trailing blank the start equals the text's length, which substr accepts and
// answers with an empty part.
void NavSplitAtBlanks(const std::string& text, std::vector<std::string>& parts) {
  parts.clear();
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(' ', start);
    if (blank == std::string::npos) {
      parts.push_back(text.substr(start));
      return;
    }
    parts.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
}

}  // namespace Orvane
