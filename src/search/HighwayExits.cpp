/*
 * Reads the exit index of one DA5 library and merges the sorted name tables of several libraries
 * into single alphabetical lists. A search opens a library view, builds its readers under it and
 * hands them to the merge as count, context pointer and fetch callback, so highways and road names
 * share one merge. Around a centre entry the merge runs outwards in two passes, and the window
 * rules then decide how much of each pass is listed. A reader that finds no usable index reports
 * zero highways, which the searches test before fetching. The views and readers must outlive the
 * tables made from them.
 */
#include "search/HighwayExits.h"

#include <algorithm>
#include <memory>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/da5/FeatureAttributes.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

constexpr int64_t kExitReferenceSize = 8;

// One library's sorted name-pair table as the merged lists walk it.
struct tPairTable {
  int16_t Library = 0;
  int32_t Count = 0;
  // Borrowed pointer to the reader, handed back to Fetch on every read. The reader must stay alive
  // and at the same address as long as the table is used.
  void* Context = nullptr;
  tNeighbourFetch<tTextPairKey> Fetch = nullptr;
  tTextPairKey Read(int32_t n) const {
    tTextPairKey key;
    Fetch(Context, n, key);
    return key;
  }
};

// A merge cursor: its position and the entry there, read once per move.
struct tPairCursor {
  const tPairTable* Table = nullptr;
  int32_t Position = 0;
  bool Read = false;
  tTextPairKey Key;
  // Marks the cursors that stand on the same key as the best one in the current round; they all
  // step together.
  bool Grouped = false;
  // Position must lie inside the table before this is called, and whoever moves Position must
  // clear Read, or the key of the old position comes back.
  const tTextPairKey& At() {
    if (!Read) {
      Key = Table->Read(Position);
      Read = true;
    }
    return Key;
  }
};

// One pass direction of the merge: up to room entries, the largest first
// (before) or the smallest first (after). Ties: the earliest library stands
// for the group, which moves on as one.
std::vector<tTextPairListItem> MergePass(std::vector<tPairCursor> cursors, int32_t room, bool before,
                                         bool accents) {
  std::vector<tTextPairListItem> out;
  while (int32_t(out.size()) < room) {
    tPairCursor* best = nullptr;
    for (tPairCursor& c : cursors) {
      c.Grouped = false;
      // A finished cursor rests at -1 (before) or at Count (after). It must be skipped before At()
      // would fetch from there.
      if (c.Position < 0 || c.Position >= c.Table->Count) continue;
      if (!best) {
        best = &c;
        c.Grouped = true;
        continue;
      }
      const int32_t order = c.At().Compare(best->At(), accents);
      if (order == 0) {
        c.Grouped = true;
      } else if (before ? order > 0 : order < 0) {
        // A better key drops the group gathered so far. Its cursors do not move and compete again
        // next round: with keys B, B, A in an ascending pass only the third table steps now, and
        // both B entries are merged in the next item.
        for (tPairCursor& other : cursors) other.Grouped = false;
        best = &c;
        c.Grouped = true;
      }
    }
    if (!best) break;
    // The item is filled before the group steps, because best is itself in the group and its
    // Position changes in the loop below.
    tTextPairListItem item;
    item.Key = best->At();
    item.Library = best->Table->Library;
    item.Index = best->Position;
    for (tPairCursor& c : cursors) {
      if (!c.Grouped) continue;
      ++item.Libraries;
      c.Position += before ? -1 : 1;
      c.Read = false;
    }
    out.push_back(std::move(item));
  }
  return out;
}

// The merged window around a centre entry over the tables.
int32_t BuildPairWindow(const tTextPairKey& centreKey, int32_t l0, int32_t i0,
                        const std::vector<tPairTable>& tables, int32_t length, int32_t centre,
                        tTextPairWindow& list, int16_t& count, int16_t& centrePosition) {
  if (length < 1 || centre < 0 || centre >= length) return 1;
  // Taken once, so that the neighbour search and both passes order names by the same rule.
  const bool accents = RoadNameAccents();
  std::vector<tPairCursor> lower, upper;
  int32_t occurrences = 0;
  for (const tPairTable& table : tables) {
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(centreKey, table.Count, false, table.Context, table.Fetch, accents, lo, before,
                             hi, after);
    // Equal indices mean the table holds the key itself. Stepping off it on both sides keeps the
    // centre from being listed twice: a match at 9 in a table of 10 gives lo 8 and hi 10, and the
    // upper cursor is then finished.
    if (lo == hi && lo >= 0) {
      ++occurrences;
      --lo;
      ++hi;
    }
    if (hi < 0) hi = table.Count;  // nothing after the key here
    lower.push_back({&table, lo});
    upper.push_back({&table, hi});
  }
  // Each side collects up to length - 1 entries, not just its share around the centre, because the
  // window shifts towards the fuller side when the other runs short.
  const std::vector<tTextPairListItem> before = MergePass(lower, length - 1, true, accents);
  const std::vector<tTextPairListItem> after = MergePass(upper, length - 1, false, accents);
  // The centre keeps the library and index the caller asked for, even if an earlier library has
  // the same name; only the number of tables holding it is added.
  tTextPairListItem middle;
  middle.Key = centreKey;
  middle.Library = l0;
  middle.Index = i0;
  middle.Libraries = occurrences;
  return LayOutAlphabeticWindow(before, middle, after, length, centre, list, count, centrePosition);
}

// The open exit indices of the eligible libraries with highways.
struct tExitIndices {
  // Held by pointer because Tables stores the raw address of each index, which must not change
  // when the vector grows.
  std::vector<std::unique_ptr<tExitIndex>> Indices;
  std::vector<tPairTable> Tables;
  void Open(const tLibraryReadView& libraries) {
    libraries.ForEach(ExitLibraryEligible, [&](const txDA5Library& library, int16_t i) {
      auto index = std::make_unique<tExitIndex>(library, i);
      if (index->Highways() > 0) Indices.push_back(std::move(index));
    });
    // The tables keep the order in which the view visited the libraries, and MergePass settles
    // ties by that order.
    for (auto& index : Indices)
      Tables.push_back({index->LibraryIndex(), index->Highways(), index.get(), &tExitIndex::FetchNamePair});
  }
};

// The road-name counterpart of tExitIndices, with the same ownership: Pairs points into the
// objects that Tables owns.
struct tRoadTables {
  std::vector<std::unique_ptr<tRoadNameTable>> Tables;
  std::vector<tPairTable> Pairs;
  void Open(const tLibraryReadView& libraries) {
    libraries.ForEach(RoadLibraryEligible, [&](const txDA5Library& library, int16_t i) {
      auto table = std::make_unique<tRoadNameTable>(library, i);
      if (table->Entries() > 0) Tables.push_back(std::move(table));
    });
    for (auto& table : Tables)
      Pairs.push_back({table->LibraryIndex(), table->Entries(), table.get(), &tRoadNameTable::FetchNamePair});
  }
};

// The highway {library, h} when it exists: its index opened.
std::unique_ptr<tExitIndex> OpenHighway(const tLibraryReadView& libraries, int32_t library, int32_t h) {
  const txDA5Library found = libraries.At(library);
  if (!found || found->AtlasPreambleHeader.Version < 3) return {};
  auto index = std::make_unique<tExitIndex>(found, int16_t(library));
  // The index is tested against the count just read from the file, so a stale highway number gives
  // an empty pointer.
  if (h < 0 || h >= index->Highways()) return {};
  return index;
}

}  // namespace

bool ExitLibraryEligible(const tDA5Library& library) {
  const int32_t version = library.AtlasPreambleHeader.Version;
  if (version < 3 || (RoadNameAccents() && version < 10)) return false;
  return !(library.BackgroundMap && DA5BackgroundMapsExcluded.load() != 0);
}

// --- The index ---------------------------------------------------------------------

tExitIndex::tExitIndex(const txDA5Library& library, int16_t libraryIndex)
    : library_(library), index_(libraryIndex), names_(library, libraryIndex) {
  // Each early return leaves highways_ at 0, so a failed open looks like an index without highways
  // and later calls are refused by the range test.
  if (!library_ || library_->AtlasPreambleHeader.Version < 3 || library_->AtlasHeader.ExitIndexOffset <= 0)
    return;
  if (!OpenLibraryStream(*library_, stream_)) return;
  const int64_t at = int64_t{library_->DataBase} + library_->AtlasHeader.ExitIndexOffset;
  if (at >= stream_.FileSize) return;
  stream_.Seek(int32_t(at));
  int32_t count = 0;
  stream_.ReadCompactInt32(count);
  table_ = stream_.GetPosition();
  // The offsets must lie inside the file.
  if (count <= 0 || table_ + 4 * int64_t{count} > stream_.FileSize) return;
  // Offsets are four bytes each: a table at 5000 with 100 highways puts the record base at 5400.
  recordBase_ = table_ + 4 * int64_t{count};
  // Set last, so a nonzero count implies that the whole offset table lies inside the file.
  highways_ = count;
}

bool tExitIndex::Highway(int32_t h, tExitHighway& highway) {
  highway = tExitHighway();
  if (h < 0 || h >= highways_) return false;
  stream_.Seek(int32_t(table_ + 4 * int64_t{h}));
  uint32_t offset = 0;
  stream_.ReadUInt32(offset);
  const int64_t at = recordBase_ + offset;
  if (at >= stream_.FileSize) return false;
  stream_.Seek(int32_t(at));
  int32_t exits = 0;
  stream_.ReadCompactInt32(highway.NameNumber).ReadCompactInt32(exits);
  highway.References = stream_.GetPosition();
  // References that run past the end of the file leave ExitCount at 0 while the highway keeps its
  // name and the call succeeds. Three references at 1000 need a file of at least 1024 bytes.
  if (exits > 0 && highway.References + kExitReferenceSize * exits <= stream_.FileSize)
    highway.ExitCount = exits;
  return true;
}

tTextPairKey tExitIndex::NamePair(int32_t h) {
  if (const auto known = namePairs_.find(h); known != namePairs_.end()) return known->second;
  tExitHighway highway;
  tTextPairKey key;
  // Name numbers in the record start at 1, the name table's entries at 0.
  if (Highway(h, highway)) key = names_.NamePair(highway.NameNumber - 1);
  // An empty key from a failed read is kept as well, so a bad record is not tried again by this
  // index.
  namePairs_.emplace(h, key);
  return key;
}

tString tExitIndex::FirstName(int32_t h) {
  if (const auto known = firstNames_.find(h); known != firstNames_.end()) return known->second;
  tExitHighway highway;
  tString name;
  if (Highway(h, highway)) name = names_.Name(highway.NameNumber - 1);
  firstNames_.emplace(h, name);
  return name;
}

// The highway must come from Highway() of this same index: References is a position in this
// stream, and ExitCount is nonzero only when all references fit in the file.
bool tExitIndex::Reference(const tExitHighway& highway, int32_t e, tExitIndexEntry& reference) {
  reference = tExitIndexEntry();
  if (e < 0 || e >= highway.ExitCount) return false;
  stream_.Seek(int32_t(highway.References + kExitReferenceSize * e));
  ReadExitIndexEntry(stream_, reference);
  return true;
}

bool tExitIndex::Attributes(const tExitIndexEntry& reference, tPointAttributes& attributes) {
  // A negative definition count is raised to 0 before the cast; -1 would otherwise become 65535
  // and let nearly every number through.
  if (reference.FeatureDefinition >= uint16_t(std::max<int16_t>(library_->NumFeatureDefinitions, 0)))
    return false;
  const tRef<tFeatureDefinition> definition =
      library_->GetFeatureDefinition(int16_t(reference.FeatureDefinition));
  // The cast gives null for a definition whose attributes are not point attributes, and such a
  // reference is refused below.
  const auto* prototype =
      definition ? dynamic_cast<const tPointAttributes*>(definition->Attributes.Get()) : nullptr;
  const int64_t at = int64_t{library_->DataBase} + reference.Offset;
  if (!prototype || at >= stream_.FileSize) return false;
  // The record is read into a copy, so the definition's prototype stays unchanged for the next
  // feature. The library number is set afterwards because the copy overwrites it.
  attributes = *prototype;
  attributes.LibraryNumber = uint16_t(index_);
  stream_.Seek(int32_t(at));
  ReadFeatureAttributes(stream_, attributes);
  return true;
}

// When only the attributes fail, the reference is already filled in; when the reference fails, the
// attributes are left untouched.
bool tExitIndex::ExitAttributes(const tExitHighway& highway, int32_t e, tExitIndexEntry& reference,
                                tPointAttributes& attributes) {
  return Reference(highway, e, reference) && Attributes(reference, attributes);
}

// The context must be the tExitIndex itself, as the tables store it; nothing checks the type.
void tExitIndex::FetchNamePair(void* context, int32_t h, tTextPairKey& key) {
  key = static_cast<tExitIndex*>(context)->NamePair(h);
}

void tExitIndex::FetchFirstName(void* context, int32_t h, tString& text) {
  text = static_cast<tExitIndex*>(context)->FirstName(h);
}

bool FitAlphabeticWindow(int32_t before, int32_t after, int32_t& length, int32_t& centre) {
  if (length < 1 || centre < 0 || centre >= length) return false;
  int32_t f = before, e = after, l = length, c = centre;
  // 2, not 1: when the entries after run out the list ends one short.
  if (c < l - e - 2) c = l - e - 2;
  // Comes after the raise above, so the centre never exceeds the entries before it. With 10
  // before, 1 after, length 7 and centre 3, the centre rises to 4 and the list ends with 6
  // entries.
  if (c > f) c = f;
  if (e > l - c - 1) e = l - c - 1;
  if (f > c) f = c;
  // From here length - centre - 1 is at most the entries after, which LayOutAlphabeticWindow
  // relies on when it indexes both vectors.
  if (e + f + 1 < l) l = e + f + 1;
  length = l;
  centre = c;
  return true;
}

// --- Highway lists ---------------------------------------------------------------------

int32_t CountExitHighways(int32_t& total) {
  total = 0;
  // Never waits: a rescan holding the lock answers 0 at once.
  const tLibraryReadView libraries = tLibraryReadView::Try();
  libraries.ForEach(ExitLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    // Counts per library: a highway found in two libraries adds two.
    total += tExitIndex(library, i).Highways();
  });
  return 0;
}

int32_t FindFirstAlphabeticExitHighway(tExitHighwayEntry& entry) {
  entry = {};
  const tLibraryReadView libraries = tLibraryReadView::Try();
  if (!libraries.Held()) return 1;
  bool found = false;
  tTextPairKey best;
  const bool accents = RoadNameAccents();
  libraries.ForEach(ExitLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    tExitIndex index(library, i);
    if (index.Highways() == 0) return;
    // The highways are sorted by name pair, so entry 0 is the smallest of its library and one read
    // per library is enough.
    const tTextPairKey key = index.NamePair(0);
    if (!found || key.Compare(best, accents) < 0) {
      best = key;
      entry = {i, 0};
      found = true;
    }
  });
  return found ? 0 : 1;
}

int32_t GetAlphabeticExitHighwayPosition(int32_t library, int32_t highway, int32_t& position) {
  position = 0;
  const tLibraryReadView libraries;
  const std::unique_ptr<tExitIndex> own = OpenHighway(libraries, library, highway);
  if (!own) return 1;
  const tTextPairKey key = own->NamePair(highway);
  position = MergedNamePosition<tExitIndex>(libraries, key, library, highway, &ExitLibraryEligible,
                                            &tExitIndex::Highways);
  return 0;
}

// Steps by the first name alone, while the lists order by the whole name pair. The entry is left
// untouched when the current highway does not exist.
int32_t StepExitHighwaySearchChar(int32_t forward, tExitHighwayEntry current, int32_t cursor,
                                  tExitHighwayEntry& entry) {
  const tLibraryReadView libraries;
  const std::unique_ptr<tExitIndex> own = OpenHighway(libraries, current.Library, current.Highway);
  if (!own) return 1;
  const tString typed = own->FirstName(current.Highway);
  StepNameAcrossLibraries<tExitIndex>(libraries, forward != 0, typed, cursor, current.Library,
                                      current.Highway, &ExitLibraryEligible, &tExitIndex::Highways,
                                      &tExitIndex::FetchFirstName, entry.Library, entry.Highway);
  return 0;
}

int32_t BuildAlphabeticExitHighwayList(int32_t library, int32_t highway, int32_t length, int32_t centre,
                                       tTextPairWindow& list, int16_t& count, int16_t& centrePosition) {
  const tLibraryReadView libraries;
  const std::unique_ptr<tExitIndex> own = OpenHighway(libraries, library, highway);
  if (!own) return 1;
  const tTextPairKey key = own->NamePair(highway);
  // Opened only after the centre proved valid, since this opens the index of each eligible
  // library.
  tExitIndices indices;
  indices.Open(libraries);
  return BuildPairWindow(key, library, highway, indices.Tables, length, centre, list, count, centrePosition);
}

int32_t FindExitHighwayByName(const tTextPairKey& name, tExitHighwayEntry& entry) {
  const tLibraryReadView libraries;
  bool found = false;
  libraries.ForEachWhile(ExitLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    tExitIndex index(library, i);
    if (index.Highways() == 0) return true;
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(name, index.Highways(), false, &index, &tExitIndex::FetchNamePair,
                             RoadNameAccents(), lo, before, hi, after);
    if (lo >= 0 && lo == hi) {
      entry = {i, lo};
      found = true;
    }
    // Returning false ends the walk, so the first library with the exact name pair gives the
    // entry.
    return !found;
  });
  if (found) return 0;
  // The cleared entry is {0, 0}, which also names a real position, so callers must go by the
  // return value.
  entry = {};
  return 1;
}

// --- Road names ------------------------------------------------------------------------

int32_t FindFirstAlphabeticRoadName(tRoadNameEntry& entry) {
  entry = {};
  const tLibraryReadView libraries;
  tRoadTables tables;
  tables.Open(libraries);
  bool found = false;
  tTextPairKey best;
  for (const tPairTable& table : tables.Pairs) {
    // Entry 0 exists in each table here, because Open keeps only tables with entries.
    const tTextPairKey key = table.Read(0);
    if (!found || key.Compare(best, RoadNameAccents()) < 0) {
      best = key;
      entry = {table.Library, 0};
      found = true;
    }
  }
  return found ? 0 : 1;
}

int32_t BuildAlphabeticRoadNameList(int32_t library, int32_t entry, int32_t length, int32_t centre,
                                    tTextPairWindow& list, int16_t& count, int16_t& centrePosition) {
  const tLibraryReadView libraries;
  // Tested before the index is narrowed to 16 bits, where a large value could turn into another
  // library's number.
  if (library < 0 || library >= libraries.Count()) return 1;
  tRoadNameTable own(libraries.At(library), int16_t(library));
  if (entry < 0 || entry >= own.Entries()) return 1;
  const tTextPairKey key = own.NamePair(entry);
  tRoadTables tables;
  tables.Open(libraries);
  return BuildPairWindow(key, library, entry, tables.Pairs, length, centre, list, count, centrePosition);
}
