#pragma once
// The data search's feature names, least version: GetCachedFeatureName
// reads the text straight from the library's name-text table, without the
// 32-slot cache.
//
// Thread ownership: runs on the caller's thread with its own file stream.

#include <cstdint>

class tString;

// The name text of a name number in the library of that number; library -1
// gives an empty text without a read. A text of more than two units that
// starts with "I- " loses the blank.
tString& GetCachedFeatureName(tString& text, int16_t library, int32_t nameNumber);

// Forgets every cached name (the chart rescan, before the libraries change).
// Nothing is cached yet, so nothing is forgotten.
void ResetFeatureNameCache();
