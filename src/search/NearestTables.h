#pragma once
// The search tables a nearest search or an alphabetic list walks: which
// tables of the loaded libraries qualify for a category, and for the
// nearest search the range of entries each contributes (all of them, or
// those that carry a name) and the walk that takes one entry of every
// table per step, so that a long table cannot starve the others.
//
// Used on the thread of the search, under a shared hold on the library
// lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/MercatorPoint.h"
#include "kernel/String.h"
#include "search/SearchEntries.h"

class tDA5Library;
class tFileRead;
struct tSearchTableEntry;

// A name text as a key: the text before a '*' past its first unit finds
// every name beginning with it; otherwise the names equal to the text.
struct tNameRange {
  tString Prefix;
  bool Exact = true;
};
tNameRange NameRangeOf(const tString& text);

// The canonical names of the alias table whose aliases match the name key;
// only a search of a "Cities" category (or subcategory) with a name looks.
std::vector<tString> AliasedNames(const tString& category, const tString& subcategory, bool nameFlag,
                                  const tNameRange& keys);

// Libraries below format 10 are passed over once a version-10 library is
// loaded.
bool SearchLibraryPassedOver(const tDA5Library& library);
bool SearchTableQualifies(const tDA5Library& library, const tSearchTableEntry& table, int32_t listIndex,
                          const tString& category, const tString& subcategory, bool subcategoryFlag);

// The first index of an open table whose name does not sort before the key
// (over the key's length for a prefix); n when none.
int32_t LowerNameBound(tEntryNameFetch& fetch, int32_t n, const tString& key, bool prefix);
// The first index whose name sorts after the key (over its length for a
// prefix).
int32_t UpperNameBound(tEntryNameFetch& fetch, int32_t n, const tString& key, bool prefix);

class tNearestTables {
public:
  tNearestTables(int32_t listIndex, const tString& category, const tString& subcategory,
                 bool subcategoryFlag);

  struct tStep {
    tSearchEntryRef Entry;
    int32_t Start = 0;   // the range's first index
    int32_t Offset = 0;  // the step
    tMercatorPoint Position;
  };

  // Sets up the range of every table of the view's libraries (of names only
  // when given) and answers the longest range; the caller keeps the view
  // open for the steps. Before a table's range is bound, each aliased name that
  // the table holds exactly is handed to add with its place; an entry that
  // cannot be read ends that table's aliases.
  int32_t Bound(const tLibraryReadView& libraries, const tNameRange* names,
                const std::vector<tString>& aliased = {}, const std::function<void(const tStep&)>& add = {});
  // Step r of the walk: each table with an entry left reads it; an entry
  // that cannot be read ends its table. False when no table had one.
  bool Step(int32_t r, bool nameCheck, const tString& name, const std::function<void(const tStep&)>& add);

private:
  struct tRange {
    int32_t Walk = 0, First = 0, End = 0, Format = 0;
  };
  int32_t listIndex_;
  tString category_, subcategory_;
  bool subcategoryFlag_;
  int32_t tables_ = 0;
  std::vector<std::vector<tRange>> ranges_;  // by library, then table
  // One reader per library for the whole walk.
  std::vector<std::unique_ptr<tFileRead>> streams_;
};
