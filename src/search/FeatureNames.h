#pragma once
// The data search's name services that other code calls directly.
// - GetCachedFeatureName: a text of a library's name table through a
//   direct-mapped cache of 32 slots (name number mod 32), so that labels
//   drawn again and again are read once. The renderers, the exit services
//   and the feature builder call it from their own threads; the cache has a
//   lock of its own, under which a missing text is read.
// - ComposeFeatureName: a point feature's address line and phone text.
// - FindFeatureName: the map feature of a name at a position, through a
//   cache of the last 120 finds, most recent first (kernel lock). It takes
//   view slot 0's lock and keeps a shared hold of the library lock while it
//   runs.

#include <cstdint>

class tString;
class tResourceID;
struct tMercatorPoint;
class tDBPointFeature;

// The name text of a name number in the library of that index; library -1
// gives an empty text without a read. A text of more than two units that
// starts with "I- " loses the blank.
tString& GetCachedFeatureName(tString& text, int16_t library, int32_t nameNumber);

// Forgets every cached name (the chart rescan, before the libraries change).
void ResetFeatureNameCache();

// Texts read from the file to fill a slot since the start (measurements and
// tests tell hits from misses by it).
int64_t FeatureNameFileReads();

// Address line and phone text of a point feature (its last two further
// texts):
// a house number of -1 or more gives the street name, the number when not
// negative and the second name; -2 takes the phone text from the name table;
// a phone value of ten digits reads AAA-BBB-CCCC, 0 none.
void ComposeFeatureName(tDBPointFeature& feature, double phone, int16_t library, int32_t streetName,
                        int32_t houseNumber, int32_t secondName);

// 0 with the feature's id when a map feature of exactly that name lies at
// that position, else 1 with the id untouched.
int32_t FindFeatureName(const tMercatorPoint& position, const tString& name, tResourceID& feature);

// Empties the lookup cache of FindFeatureName (every search cancelled).
void EmptyFeatureLookupCache();

// The chart search behind a lookup-cache miss: true with the id when found.
// The renderer's name search plugs in here (the program installs it); until
// it does, nothing is found. It runs with view slot 0's lock and a shared
// hold of the library lock.
using tFeatureByNameSearch = bool (*)(const tMercatorPoint& position, const tString& name, int32_t language,
                                      tResourceID& feature);
void SetFeatureByNameSearch(tFeatureByNameSearch search);
