/*
 * Finds an icon by a plain substring scan over a fixed table. The text is copied, lower-cased and
 * converted to UTF-8 once, then the rows are tried in order until a name matches. The order of the
 * rows is therefore part of the result, and an edit to the table can change which icon a text
 * gets.
 */
#include "search/PoiIcons.h"

#include <cstring>
#include <iterator>

#include "kernel/String.h"

namespace {

// Name has to be in lower case: the text is lower-cased before the search and the comparison is
// exact.
struct tIconName {
  const char* Name;
  int32_t Icon;
};

// Searched in order: the first name found decides, so "multi" wins over
// "geocache", "man" over "camera", "fish2" over "fish". The spellings and
// the second "camera" (never reached) are as the icon set was named.
constexpr tIconName kIconNames[] = {
    {"puzzle", 10068},       {"mystery", 10068},     {"locaitionless", 10063},
    {"earthcache", 10062},   {"webcam", 10070},      {"letterbox", 10066},
    {"event", 10064},        {"multi", 10067},       {"virtual", 10065},
    {"traditional", 10069},  {"catch-all", 10068},   {"geocache", 10069},
    {"unknown", 10000},      {"diamond1", 10000},    {"diamond2", 10001},
    {"diamond3", 10002},     {"x1", 10003},          {"x2", 10004},
    {"x3", 10005},           {"medical", 10006},     {"house", 10007},
    {"car", 10008},          {"store", 10009},       {"gas", 10010},
    {"food", 10011},         {"phone", 10012},       {"plane", 10013},
    {"exit", 10014},         {"stop", 10015},        {"caution", 10016},
    {"trafficlight", 10017}, {"usaflag", 10018},     {"man", 10019},
    {"restroom", 10020},     {"tree", 10021},        {"mountains", 10022},
    {"campsite", 10023},     {"picnic", 10024},      {"deertrack", 10026},
    {"deer", 10025},         {"turkeytrack", 10027}, {"stand", 10028},
    {"bridge", 10029},       {"skull", 10030},       {"fish2", 10032},
    {"fish", 10031},         {"dive", 10033},        {"wreck", 10034},
    {"anchor", 10035},       {"boatramp", 10037},    {"boat", 10036},
    {"buoy", 10038},         {"dam", 10039},         {"swimmer", 10040},
    {"pier", 10041},         {"temporary", 10043},   {"atv", 10044},
    {"groundblind", 10045},  {"oaktree", 10046},     {"windmill", 10047},
    {"camera", 10048},       {"rub", 10049},         {"scrape", 10050},
    {"dropping", 10051},     {"roostree", 10052},    {"animalbed", 10053},
    {"feeder", 10054},       {"foodplot", 10055},    {"turkey", 10056},
    {"duck", 10057},         {"upland", 10058},      {"rabbit", 10059},
    {"paw", 10060},          {"blood", 10061},       {"sun", 10071},
    {"musicnote", 10072},    {"camera", 10073},      {"star", 10074},
    {"mug", 10075},          {"books", 10076},       {"historical", 10077},
    {"tools", 10078},        {"heart", 10079},       {"arena", 10080},
    {"golf", 10081},         {"money", 10082},       {"weeds", 10083},
    {"rocks", 10084},        {"dock", 10085},        {"hump", 10086},
    {"ditch", 10087},        {"brush", 10088},
};
// Counts both "camera" rows; adding or removing a row means changing this number too.
static_assert(std::size(kIconNames) == 92);

}  // namespace

// Word boundaries play no part: "Boat Ramp" misses "boatramp" because of the space and gets 10036
// from "boat", while "carpet" gets 10008 from "car".
int32_t IconForTypeText(const tString& text) {
  tString lower(text);
  lower.ToLower();
  const tCharRef utf8 = lower.ToUtf8();
  // A name that contains another must stand ahead of it, as "turkeytrack" does before "turkey", or
  // its row is never reached.
  for (const tIconName& row : kIconNames)
    if (std::strstr(utf8.Get(), row.Name) != nullptr) return row.Icon;
  // An empty text ends here as well, since no name in the table is empty.
  return kNoIconForType;
}
