/*
 * Treats the named-record tables of several libraries as one alphabetic list without ever building
 * that list. Apart from the count, a query takes a read view, opens each eligible table through a
 * reader of its own, asks each table for its nearest record and picks among the answers by
 * comparing name keys. Callers name a record by library and record number, which is checked again
 * on entry, and the key is read afresh from the file. The queries that find or place a record
 * return 0 for success and 1 when nothing fits.
 */
#include "search/NamedRecords.h"

#include <memory>
#include <vector>

#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "database/da5/RecordReaders.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/HighwayExits.h"
#include "search/RoadNameTable.h"

namespace {

// The version limit applies only while RoadNameAccents() is on: a version 9 library passes with it
// off and is left out with it on.
bool NewFormatPasses(const tDA5Library& library) {
  return !(RoadNameAccents() && library.AtlasPreambleHeader.Version < 10);
}

// One library's named-record table through an open reader.
class tNamedTable {
public:
  // Any failure here leaves count_ at 0. Count() therefore doubles as the test for a usable table,
  // and Record refuses every index of an unusable one.
  tNamedTable(const txDA5Library& library, int16_t index) : library_(library), index_(index) {
    if (!library_ || library_->NamedRecordCount <= 0 || !OpenLibraryStream(*library_, stream_)) return;
    // The position one past the last offset serves as the end of the offset table, so this single
    // check covers the offset word of every record.
    const int64_t end = library_->NamedRecordOffsetPosition(library_->NamedRecordCount);
    if (library_->FirstNamedOffsetPosition <= 0 || end > stream_.FileSize) return;
    count_ = library_->NamedRecordCount;
  }
  int32_t Count() const { return count_; }
  int16_t Library() const { return index_; }

  // Reads in two steps: the record's offset word from the table, then the name texts at that
  // offset from the data position. A bad index, or an offset at or past the file's end, gives an
  // empty key and no error. Each call seeks for itself, so records may be asked for in any order.
  tNameKey Record(int32_t r) {
    tNameKey key;
    if (r < 0 || r >= count_) return key;
    stream_.Seek(int32_t(library_->NamedRecordOffsetPosition(r)));
    uint32_t offset = 0;
    stream_.ReadUInt32(offset);
    // The sum is made in 64 bits because the offset may use all 32: 0xFFFFFFF0 plus 0x20 would
    // wrap to 0x10 and slip past the size check.
    const int64_t at = int64_t{library_->NameRecordDataPosition} + offset;
    if (at >= stream_.FileSize) return key;
    stream_.Seek(int32_t(at));
    tDA5NameRecord record;
    ReadDA5NameRecord(stream_, record);
    key.Text1 = record.Names[0];
    key.Text2 = record.Names[1];
    key.Text3 = record.Names[2];
    key.Text4 = record.Names[3];
    return key;
  }

  // The neighbour search takes a plain function and a context pointer; the context must be the
  // tNamedTable itself, since the cast is unchecked.
  static void Fetch(void* context, int32_t r, tNameKey& key) {
    key = static_cast<tNamedTable*>(context)->Record(r);
  }
  static void FetchFirst(void* context, int32_t r, tString& text) {
    text = static_cast<tNamedTable*>(context)->Record(r).Text1;
  }

private:
  txDA5Library library_;
  int16_t index_ = 0;
  tFileRead stream_;
  int32_t count_ = 0;
};

// The tables sit behind unique_ptr so that their addresses hold while the vector grows or moves;
// cursors and fetch contexts keep raw pointers to them. A table that fails to open is dropped
// here.
std::vector<std::unique_ptr<tNamedTable>> OpenNamedTables(const tLibraryReadView& libraries) {
  std::vector<std::unique_ptr<tNamedTable>> tables;
  libraries.ForEach(NamedRecordLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    auto table = std::make_unique<tNamedTable>(library, i);
    if (table->Count() > 0) tables.push_back(std::move(table));
  });
  return tables;
}

// Checks a caller's record reference and opens its table, or gives null when the library or the
// record is out of range. An empty library slot has a count of 0, so it fails the record test.
std::unique_ptr<tNamedTable> OpenRecord(const tLibraryReadView& libraries, int32_t library, int32_t record) {
  if (library < 0 || library >= libraries.Count()) return {};
  auto table = std::make_unique<tNamedTable>(libraries.At(library), int16_t(library));
  if (record < 0 || record >= table->Count()) return {};
  return table;
}

// Position is the next record not yet listed and may be -1 or Count() once the table is used up.
// Step is how many records the entry being built takes from this table.
struct tNamedCursor {
  tNamedTable* Table = nullptr;
  int32_t Position = 0;
  int32_t Step = 0;
};

// One pass direction: a cursor reads on past records equal to the best, so
// equal records of one library come out as one entry counting them all.
std::vector<tNameKeyListItem> NamedPass(std::vector<tNamedCursor> cursors, int32_t room, bool before,
                                        bool accents) {
  std::vector<tNameKeyListItem> out;
  const int32_t direction = before ? -1 : 1;
  while (int32_t(out.size()) < room) {
    bool held = false;
    tNameKeyListItem best;
    for (tNamedCursor& c : cursors) {
      c.Step = 0;
      for (int32_t at = c.Position; at >= 0 && at < c.Table->Count(); at += direction) {
        const tNameKey key = c.Table->Record(at);
        const int32_t order = held ? key.Compare(best.Names, accents) : 0;
        if (!held || (before ? order > 0 : order < 0)) {
          // A better key cancels what other tables gave to the old best, so their cursors stay put
          // for a later round. If one table stands at Ash, Ash, Elm and another at Ash, with equal
          // keys for Ash, the entry counts 3 and the cursors move on by 2 and 1.
          for (tNamedCursor& other : cursors) other.Step = 0;
          c.Step = 1;
          best.Names = key;
          best.Library = c.Table->Library();
          best.Index = c.Position;
          best.Count = 1;
          held = true;
        } else if (order == 0) {
          ++best.Count;
          ++c.Step;
        } else {
          // The table is sorted, so the first key worse than the best ends the reading of this
          // table for the round.
          break;
        }
      }
    }
    if (!held) break;
    out.push_back(best);
    for (tNamedCursor& c : cursors) c.Position += direction * c.Step;
  }
  return out;
}

}  // namespace

bool NamedRecordLibraryEligible(const tDA5Library& library) {
  return library.AtlasPreambleHeader.Version >= 3 && NewFormatPasses(library) && library.BackgroundMap == 0 &&
         library.NamedRecordCount > 0;
}

// Sums by the format test alone, so background maps and versions below 3 count here although
// OpenNamedTables leaves them out.
int32_t CountNamedRecords(int32_t& total) {
  total = 0;
  // Never waits: a rescan holding the lock answers 0 at once.
  const tLibraryReadView libraries = tLibraryReadView::Try();
  libraries.ForEach(NewFormatPasses, [&](const txDA5Library& library, int16_t) {
    if (library->NamedRecordCount > 0) total += library->NamedRecordCount;
  });
  return 0;
}

// Since each table is sorted, comparing record 0 of each is enough. On equal keys the table met
// first stays.
int32_t FindFirstAlphabeticNamedRecord(tNamedRecordEntry& entry) {
  entry = {};
  const tLibraryReadView libraries;
  bool found = false;
  tNameKey best;
  for (auto& table : OpenNamedTables(libraries)) {
    const tNameKey key = table->Record(0);
    if (!found || key.Compare(best, RoadNameAccents()) < 0) {
      best = key;
      entry = {table->Library(), 0};
      found = true;
    }
  }
  return found ? 0 : 1;
}

// Gives the record's zero-based place in the merged order: its own index plus, for each other
// eligible library, the number of records that come before it. Equal records are ordered by
// library number, which is why the loop notes when it has passed the record's own library.
int32_t GetAlphabeticNamedRecordPosition(int32_t library, int32_t record, int32_t& position) {
  position = 0;
  const tLibraryReadView libraries;
  const std::unique_ptr<tNamedTable> own = OpenRecord(libraries, library, record);
  if (!own) return 1;
  const tNameKey key = own->Record(record);
  bool passed = false;
  for (int32_t i = 0; i < libraries.Count(); ++i) {
    if (i == library) {
      position += record;
      passed = true;
      continue;
    }
    const txDA5Library other = libraries.At(i);
    if (!other || !NamedRecordLibraryEligible(*other)) continue;
    tNamedTable table(other, int16_t(i));
    if (table.Count() == 0) continue;
    int32_t lo = -1, hi = -1;
    tNameKey before, after;
    FindNeighboursByNameKey(key, table.Count(), false, &table, &tNamedTable::Fetch, RoadNameAccents(), lo,
                            before, hi, after);
    // Equal neighbours mean an exact match, which counts as before the record only in a lower
    // library. For record 5 of library 1 with a match at 3 in libraries 0 and 2, library 0 adds 4
    // and library 2 adds 3, giving 12.
    const int32_t at = lo == hi && passed ? lo - 1 : lo;
    if (at >= 0) position += at + 1;
  }
  return 0;
}

// Steps the character at the cursor in each table separately, then lets TakeSteppedText choose
// between the answers. When no table has an answer the result is still 0 and entry keeps the
// caller's value; 1 means that current names no record.
int32_t StepNamedRecordSearchChar(int32_t forward, tNamedRecordEntry current, int32_t cursor,
                                  tNamedRecordEntry& entry) {
  const tLibraryReadView libraries;
  const std::unique_ptr<tNamedTable> own = OpenRecord(libraries, current.Library, current.Record);
  if (!own) return 1;
  const tString typed = own->Record(current.Record).Text1;
  const bool accents = RoadNameAccents();
  bool held = false;
  tNameKey best;
  for (auto& table : OpenNamedTables(libraries)) {
    tString text = typed;
    const int32_t answer = StepAlphabeticSearchChar(
        forward != 0 ? 1 : -1, table->Count(), table->Library() == current.Library ? current.Record : -1,
        text, cursor, table.get(), &tNamedTable::FetchFirst, accents);
    if (answer < 0 || answer >= table->Count()) continue;
    const tNameKey candidate = table->Record(answer);
    if (!held || TakeSteppedText(forward != 0, typed, cursor, candidate.Text1, best.Text1,
                                 candidate.Compare(best, accents) < 0, accents)) {
      best = candidate;
      entry = {table->Library(), answer};
      held = true;
    }
  }
  return 0;
}

int32_t BuildAlphabeticNamedRecordList(int32_t library, int32_t record, int32_t length, int32_t centre,
                                       tNameKeyWindow& list, int16_t& count, int16_t& centrePosition) {
  if (length < 1) return 1;
  if (centre < 0) centre = 0;
  if (centre >= length) centre = length - 1;
  const tLibraryReadView libraries;
  const std::unique_ptr<tNamedTable> own = OpenRecord(libraries, library, record);
  if (!own) return 1;
  const tNameKey key = own->Record(record);
  const bool accents = RoadNameAccents();
  std::vector<std::unique_ptr<tNamedTable>> tables = OpenNamedTables(libraries);
  std::vector<tNamedCursor> lower, upper;
  int32_t occurrences = 0;
  for (auto& table : tables) {
    int32_t lo = -1, hi = -1;
    tNameKey before, after;
    FindNeighboursByNameKey(key, table->Count(), false, table.get(), &tNamedTable::Fetch, accents, lo, before,
                            hi, after);
    // The run is taken out of both passes, as the middle entry stands for it. A match at 7 with
    // the same text up to 9 adds 3 occurrences, and the passes start at 6 and 10.
    if (lo == hi && hi >= 0) {
      // The centre's run: records of the same first text, unit for unit.
      int32_t next = hi + 1;
      ++occurrences;
      while (next < table->Count() && table->Record(next).Text1.Equals(key.Text1)) {
        ++occurrences;
        ++next;
      }
      lower.push_back({table.get(), hi - 1});
      upper.push_back({table.get(), next});
    } else {
      lower.push_back({table.get(), lo});
      // No record after the key starts the upper cursor at Count(), where it yields nothing.
      upper.push_back({table.get(), hi < 0 ? table->Count() : hi});
    }
  }
  // Either side may have to fill the window alone, when the centre is at an edge or the other side
  // runs out, so each pass collects up to length - 1 entries.
  const std::vector<tNameKeyListItem> before = NamedPass(lower, length - 1, true, accents);
  const std::vector<tNameKeyListItem> after = NamedPass(upper, length - 1, false, accents);
  tNameKeyListItem middle;
  middle.Names = key;
  middle.Library = library;
  middle.Index = record;
  middle.Count = occurrences;
  return LayOutAlphabeticWindow(before, middle, after, length, centre, list, count, centrePosition);
}

int32_t FindNamedRecordByText(const tNameKey& key, tNamedRecordEntry& entry) {
  entry = {};
  const tLibraryReadView libraries;
  const bool accents = RoadNameAccents();
  bool held = false;
  tString candidate;
  for (auto& table : OpenNamedTables(libraries)) {
    int32_t lo = -1, hi = -1;
    tNameKey before, after;
    FindNeighboursByNameKey(key, table->Count(), false, table.get(), &tNamedTable::Fetch, accents, lo, before,
                            hi, after);
    if (hi >= 0 && hi < table->Count() && CompareSearchTexts(after.Text1, key.Text1, accents) == 0) {
      entry = {table->Library(), hi};
      return 0;
    }
    // The neighbour before the key may carry the same first text too, so it is tried before
    // settling for a later name.
    if (lo >= 0 && CompareSearchTexts(before.Text1, key.Text1, accents) == 0) {
      entry = {table->Library(), lo};
      return 0;
    }
    // With no exact match so far, the nearest following name over the tables is kept. An empty
    // text may not replace a candidate, as it would sort ahead of any name.
    if (hi >= 0 && hi < table->Count() &&
        (!held || (!after.Text1.IsEmpty() && CompareSearchTexts(after.Text1, candidate, accents) < 0))) {
      candidate = after.Text1;
      entry = {table->Library(), hi};
      held = true;
    }
  }
  if (held) return 0;
  entry = {};
  return 1;
}
