#pragma once
// The road-name tables of the DA5 chart libraries, as the address, road-list
// and intersection searches read them: entry n's offset lies at the table's
// position + 4 + 4n (entries 0..count-2), its record at the library's
// feature-record base plus that offset: a name, below version 8 a second
// text and a code byte, then the features filed under the name.
//
// Every position comes from the file and is tested against the file's size
// before the stream goes there; an entry outside reads as empty.
//
// Thread ownership: the caller's thread, inside the caller's
// tLibraryReadView; each reader is the caller's own.

#include <cstdint>

#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "database/da5/RecordReaders.h"
#include "kernel/Collation.h"
#include "kernel/String.h"
#include "search/SearchRecords.h"
#include "storage/flash/FileRead.h"

class tDatabase;

// The accent flag of every road-name comparison: set once a library of
// version 10 or later is loaded.
bool RoadNameAccents();
// Versions 3 and up, 10 and up once the new format is loaded, no background
// map.
bool RoadLibraryEligible(const tDA5Library& library);

// One library's road-name table through an open reader.
class tRoadNameTable {
public:
  // Opens the library's file; Entries() is 0 when it cannot be read or the
  // table has fewer than two elements.
  explicit tRoadNameTable(const txDA5Library& library, int16_t libraryIndex);
  tRoadNameTable(const tRoadNameTable&) = delete;
  tRoadNameTable& operator=(const tRoadNameTable&) = delete;

  int32_t Entries() const { return entries_; }
  int16_t LibraryIndex() const { return index_; }
  tDA5Library& Library() { return *library_; }
  tFileRead& Stream() { return stream_; }

  // The name of entry n (line breaks as blanks); empty outside.
  tString Name(int32_t n);
  tTextPairKey NamePair(int32_t n);
  // The whole entry: name, second text and codes, feature references.
  bool Entry(int32_t n, tRoadRecord& record);

  // Fetches for the sorted-list searches (context: the table).
  static void FetchName(void* context, int32_t n, tString& text);
  static void FetchNamePair(void* context, int32_t n, tTextPairKey& key);

private:
  bool SeekRecord(int32_t n);

  txDA5Library library_;
  int16_t index_ = 0;
  tFileRead stream_;
  int32_t entries_ = 0;
};

// ReadLibraryName and ReadLibraryNamePair: one read of the view's library
// through a reader of their own; empty outside the list or the table.
tString ReadLibraryName(const tLibraryReadView& libraries, int32_t libraryIndex, int32_t n);
tTextPairKey ReadLibraryNamePair(const tLibraryReadView& libraries, int32_t libraryIndex, int32_t n);

// 21st becomes 21, unit 2, st: an ordinal road name as the tables file it.
tString NormaliseOrdinalRoadName(const tString& name);

// The choice between the answers of several libraries when a typed name's
// character steps: true when candidate (the answer of a later library)
// replaces best. typed is the current text, cursor the stepped position.
bool TakeSteppedCandidate(bool forward, const tString& typed, int32_t cursor, const tTextPairKey& candidate,
                          const tTextPairKey& best, bool accents);
// The same over first texts; candidateFirst tells whether the candidate's
// whole key sorts before the best's.
bool TakeSteppedText(bool forward, const tString& typed, int32_t cursor, const tString& candidate,
                     const tString& best, bool candidateFirst, bool accents);

// Where entry `entry` of library `library` stands among the names of every
// eligible library's table of the view taken together (key is its name
// pair): the names before it in each other table,
// an equal name counting before the key in earlier libraries and after it
// in later ones. tTable is built on a library and its index, and reads its
// name pairs through its FetchNamePair.
template <class tTable>
int32_t MergedNamePosition(const tLibraryReadView& libraries, const tTextPairKey& key, int32_t library,
                           int32_t entry, bool (*eligible)(const tDA5Library&),
                           int32_t (tTable::*count)() const) {
  int32_t position = 0;
  bool passed = false;
  for (int32_t i = 0; i < libraries.Count(); ++i) {
    if (i == library) {
      position += entry;
      passed = true;
      continue;
    }
    const txDA5Library other = libraries.At(i);
    if (!other || !eligible(*other)) continue;
    tTable table(other, int16_t(i));
    const int32_t n = (table.*count)();
    if (n == 0) continue;
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(key, n, false, &table, &tTable::FetchNamePair, RoadNameAccents(), lo, before, hi,
                             after);
    const int32_t at = lo == hi && passed ? lo - 1 : lo;
    if (at >= 0) position += at + 1;
  }
  return position;
}

// The name a typed character steps to across every eligible library's
// table: each table steps from the typed name (the current entry its
// default in its own library), and of the candidates the one
// TakeSteppedCandidate keeps wins.
// Leaves foundLibrary and foundEntry untouched when no table answers.
template <class tTable>
void StepNameAcrossLibraries(const tLibraryReadView& libraries, bool forward, const tString& typed,
                             int32_t cursor, int32_t library, int32_t entry,
                             bool (*eligible)(const tDA5Library&), int32_t (tTable::*count)() const,
                             tSortedListFetch fetchName, int16_t& foundLibrary, int32_t& foundEntry) {
  const bool accents = RoadNameAccents();
  bool held = false;
  tTextPairKey best;
  libraries.ForEach(eligible, [&](const txDA5Library& other, int16_t i) {
    tTable table(other, i);
    const int32_t n = (table.*count)();
    if (n == 0) return;
    tString text = typed;
    const int32_t answer = StepAlphabeticSearchChar(forward ? 1 : -1, n, i == library ? entry : -1, text,
                                                    cursor, &table, fetchName, accents);
    if (answer < 0 || answer >= n) return;
    const tTextPairKey candidate = table.NamePair(answer);
    if (!held || TakeSteppedCandidate(forward, typed, cursor, candidate, best, accents)) {
      best = candidate;
      foundLibrary = i;
      foundEntry = answer;
      held = true;
    }
  });
}

// {library, entry} of one road name.
struct tRoadNameEntry {
  int16_t Library = 0;
  int32_t Entry = 0;
};

// The synchronous road-name queries (the proxy's methods call them).
// Each answers 0, or another value with its outputs left as the proxy
// empties them.
int32_t CountRoadNames(int32_t& total);
int32_t GetAlphabeticRoadNamePosition(int32_t library, int32_t entry, int32_t& position);
int32_t FindRoadNameByText(tString text, tRoadNameEntry& entry);
int32_t StepRoadNameSearchChar(int32_t forward, tRoadNameEntry current, int32_t cursor,
                               tRoadNameEntry& entry);
int32_t FindRoadNameByPair(const tTextPairKey& road, tRoadNameEntry& entry);
