/*
 * Selects the search tables of the loaded libraries that fit a category, narrows each to a run of
 * entry indices by binary search over its sorted names, and reads the runs side by side, one entry
 * per table and step. Bound comes first: it opens a reader per usable library and fills the ranges
 * that Step then walks, both indexed by library. Found entries leave only through the add
 * callback, and only when they have a position. The free functions supply the name key, the
 * aliased names and the bounds.
 */
#include "search/NearestTables.h"

#include <algorithm>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/SearchRecords.h"
#include "storage/flash/FileRead.h"

namespace {

// A feature type without the first bit never qualifies; one with the second qualifies only when a
// subcategory is given.
constexpr uint8_t kSearchableCode = 0x2, kNamedOnlyCode = 0x4;

bool TableAccents() { return DA5Version10Loaded.load() != 0; }

// Negative, zero or positive as the name sorts before, with or after the key. For a prefix only
// the key's length counts, so the key "Mar" gives zero for "Marina".
int32_t CompareKey(const tString& name, const tString& key, bool prefix) {
  return prefix ? name.Compare(key, key.Length(), TableAccents())
                : CompareSearchTexts(name, key, TableAccents());
}

// The first index in 0..n whose name passes the test (names are sorted, so
// the test fails before it and holds after).
template <class tTest>
int32_t FirstIndex(tEntryNameFetch& fetch, int32_t n, tTest passes) {
  // The answer stays within low..high: a passing mid may itself be the first, so high moves onto
  // it, while a failing one is ruled out. With n = 5 and the first pass at 3, mid runs 2, 4, 3 and
  // 3 is returned; with no pass the result is n, and with n = 0 nothing is read.
  int32_t low = 0, high = n;
  tString name;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    ReadFeatureNameCallback(&fetch, mid, name);
    if (passes(name))
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

// The entries of an open table named exactly by an aliased name.
void AddAliased(tEntryNameFetch& fetch, tFileRead& stream, int32_t n, const std::vector<tString>& aliased,
                const std::function<void(const tNearestTables::tStep&)>& add) {
  tString name;
  for (const tString& canonical : aliased) {
    // The bound only says where the name would stand, so the entry there is read and compared; of
    // several equal names the first is taken.
    const int32_t m = LowerNameBound(fetch, n, canonical, false);
    if (m >= n) continue;
    ReadFeatureNameCallback(&fetch, m, name);
    if (CompareSearchTexts(name, canonical, TableAccents()) != 0) continue;
    tNearestTables::tStep step;
    step.Entry = {fetch.Library, fetch.Format, fetch.Offset, m};
    step.Start = 0;
    // Start plus Offset is the entry's index, as in Step.
    step.Offset = m;
    bool placed = false;
    if (!ReadSearchEntryPositionOn(stream, step.Entry, false, tString(), step.Position, &placed)) return;
    if (placed) add(step);
  }
}

}  // namespace

// "Mar*" has its star at 3 and becomes the prefix "Mar"; a star at 0 leaves the whole text an
// exact key.
tNameRange NameRangeOf(const tString& text) {
  tNameRange range;
  const int32_t star = text.Find(MakeUnit('*'));
  if (star > 0) {
    range.Prefix = text.SubString(0, star - 1);
    range.Exact = false;
  } else {
    range.Prefix = text;
  }
  return range;
}

std::vector<tString> AliasedNames(const tString& category, const tString& subcategory, bool nameFlag,
                                  const tNameRange& keys) {
  std::vector<tString> names;
  if (!nameFlag || !HasCitiesPrefix(category, subcategory)) return names;
  const tNameAliasTable& aliases = NameAliasTable();
  for (int32_t i = 0; i < aliases.Count; ++i) {
    const tStringPair& pair = *aliases.Pairs.At(i);
    if (CompareKey(pair.Second, keys.Prefix, !keys.Exact) == 0) names.push_back(pair.First);
  }
  return names;
}

bool SearchLibraryPassedOver(const tDA5Library& library) {
  return TableAccents() && library.AtlasPreambleHeader.Version < 10;
}

bool SearchTableQualifies(const tDA5Library& library, const tSearchTableEntry& table, int32_t listIndex,
                          const tString& category, const tString& subcategory, bool subcategoryFlag) {
  if (listIndex < 0 || listIndex >= table.NameIndexCount || table.NameIndex.BaseOffset == 0) return false;
  if (table.EndRecord <= table.FirstRecord) return false;
  const int32_t code = table.FirstFeatureDefinition;
  // The upper limit keeps the narrowing to int16_t below from changing the code.
  if (code > INT16_MAX || code >= library.NumFeatureDefinitions) return false;
  const uint8_t flags = FeatureFlags(GetDatabase(), library, int16_t(code));
  if (!(flags & kSearchableCode)) return false;
  if (!subcategoryFlag && (flags & kNamedOnlyCode)) return false;
  if (CompareSearchTexts(table.CategoryName, category, TableAccents()) != 0) return false;
  return !subcategoryFlag || CompareSearchTexts(table.SecondText, subcategory, TableAccents()) == 0;
}

int32_t LowerNameBound(tEntryNameFetch& fetch, int32_t n, const tString& key, bool prefix) {
  return FirstIndex(fetch, n, [&](const tString& name) { return CompareKey(name, key, prefix) >= 0; });
}

int32_t UpperNameBound(tEntryNameFetch& fetch, int32_t n, const tString& key, bool prefix) {
  return FirstIndex(fetch, n, [&](const tString& name) { return CompareKey(name, key, prefix) > 0; });
}

tNearestTables::tNearestTables(int32_t listIndex, const tString& category, const tString& subcategory,
                               bool subcategoryFlag)
    : listIndex_(listIndex),
      category_(category),
      subcategory_(subcategory),
      subcategoryFlag_(subcategoryFlag) {}

int32_t tNearestTables::Bound(const tLibraryReadView& libraries, const tNameRange* names,
                              const std::vector<tString>& aliased,
                              const std::function<void(const tStep&)>& add) {
  const int32_t count = libraries.Count();
  ranges_.assign(size_t(count), {});
  streams_.clear();
  streams_.resize(ranges_.size());
  int32_t longest = 0;
  for (int32_t l = 0; l < count; ++l) {
    tDA5Library* library = SearchLibraryAt(libraries, l);
    if (!library || SearchLibraryPassedOver(*library)) continue;
    streams_[size_t(l)] = std::make_unique<tFileRead>();
    tFileRead& stream = *streams_[size_t(l)];
    if (!OpenSearchLibrary(*library, stream)) {
      // Its row of ranges stays empty, so Step never reaches the missing reader.
      streams_[size_t(l)].reset();
      continue;
    }
    std::vector<tRange>& ranges = ranges_[size_t(l)];
    ranges.resize(size_t(library->SearchTables.Count));
    tables_ = std::max(tables_, library->SearchTables.Count);
    for (int32_t t = 0; t < library->SearchTables.Count; ++t) {
      const tSearchTableEntry& table = library->SearchTables.Elements[t];
      // A table that does not qualify keeps its default range 0..0, which Step sees as used up.
      if (!SearchTableQualifies(*library, table, listIndex_, category_, subcategory_, subcategoryFlag_))
        continue;
      tRange& range = ranges[size_t(t)];
      range.Format = table.NameIndex.RecordKind;
      range.Walk = SearchTableWalkOffset(*library, table);
      const int32_t n = table.EndRecord - table.FirstRecord;
      if (!names) {
        range.End = n;
      } else {
        tEntryNameFetch fetch{int16_t(l), &stream, range.Format, range.Walk};
        if (add) AddAliased(fetch, stream, n, aliased, add);
        // The two bounds give a half-open run: among Mara, Marb and Mast the prefix "Mar" gives
        // First 0 and End 2.
        range.First = LowerNameBound(fetch, n, names->Prefix, !names->Exact);
        range.End = UpperNameBound(fetch, n, names->Prefix, !names->Exact);
        if (range.End <= range.First) range.First = range.End = 0;
      }
      // The walk needs this many steps: with ranges of 3 and 7 entries, steps 3 to 6 read the
      // second table alone.
      longest = std::max(longest, range.End - range.First);
    }
  }
  return longest;
}

bool tNearestTables::Step(int32_t r, bool nameCheck, const tString& name,
                          const std::function<void(const tStep&)>& add) {
  bool any = false;
  for (int32_t t = 0; t < tables_; ++t)
    for (size_t l = 0; l < ranges_.size(); ++l) {
      if (t >= int32_t(ranges_[l].size())) continue;
      tRange& range = ranges_[l][size_t(t)];
      if (range.First + r >= range.End) continue;
      // Set before the read, so a step whose reads all fail still answers true.
      any = true;
      tStep step;
      step.Entry = {int16_t(l), range.Format, range.Walk, range.First + r};
      step.Start = range.First;
      step.Offset = r;
      bool placed = false;
      tFileRead* stream = streams_[l].get();
      if (!stream ||
          !ReadSearchEntryPositionOn(*stream, step.Entry, nameCheck, name, step.Position, &placed)) {
        // First + r is never below an End of 0, so later steps skip the table.
        range.End = 0;
        continue;
      }
      // An entry that names no place cannot be ranked by distance.
      if (placed) add(step);
    }
  return any;
}
