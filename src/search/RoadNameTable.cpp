#include "search/RoadNameTable.h"

#include "database/LibraryReadView.h"
#include "database/da5/NumberReaders.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/SearchEntries.h"

namespace {

constexpr tUnit kOrdinalMark = MakeUnit(2);

bool IsRoadDigit(uint16_t code) { return code >= '0' && code <= '9'; }

uint16_t LowerRoadUnit(uint16_t code) { return code >= 'A' && code <= 'Z' ? uint16_t(code + 32) : code; }

}  // namespace

bool RoadNameAccents() { return DA5Version10Loaded.load() != 0; }

bool RoadLibraryEligible(const tDA5Library& library) {
  const int32_t version = library.AtlasPreambleHeader.Version;
  if (version < 3 || (RoadNameAccents() && version < 10)) return false;
  return library.BackgroundMap == 0;
}

tRoadNameTable::tRoadNameTable(const txDA5Library& library, int16_t libraryIndex)
    : library_(library), index_(libraryIndex) {
  if (!library_ || library_->AtlasHeader.StreetIndexCount < 2) return;
  if (!OpenLibraryStream(*library_, stream_)) return;
  // The offsets must lie inside the file.
  const int64_t end =
      int64_t{library_->AtlasHeader.StreetIndexOffset} + 4 * int64_t{library_->AtlasHeader.StreetIndexCount};
  if (library_->AtlasHeader.StreetIndexOffset <= 0 || end > stream_.FileSize) return;
  entries_ = library_->AtlasHeader.StreetIndexCount - 1;
}

bool tRoadNameTable::SeekRecord(int32_t n) {
  if (n < 0 || n >= entries_) return false;
  stream_.Seek(int32_t(int64_t{library_->AtlasHeader.StreetIndexOffset} + 4 + 4 * int64_t{n}));
  uint32_t offset = 0;
  stream_.ReadUInt32(offset);
  const int64_t at = int64_t{library_->DataBase} + offset;
  if (at >= stream_.FileSize) return false;
  stream_.Seek(int32_t(at));
  return true;
}

tString tRoadNameTable::Name(int32_t n) {
  tString name;
  if (!SeekRecord(n)) return name;
  ReadChartString(stream_, name);
  BlankLineBreaks(name);
  return name;
}

tTextPairKey tRoadNameTable::NamePair(int32_t n) {
  tTextPairKey key;
  if (!SeekRecord(n)) return key;
  ReadChartString(stream_, key.Text1);
  BlankLineBreaks(key.Text1);
  if (stream_.Version < 8) {
    ReadChartString(stream_, key.Text2);
    uint8_t codes = 0;
    stream_.ReadUInt8(codes);
    key.Number1 = codes >> 4;
    key.Number2 = codes & 0x0F;
  }
  return key;
}

bool tRoadNameTable::Entry(int32_t n, tRoadRecord& record) {
  record = tRoadRecord();
  if (!SeekRecord(n)) return false;
  ReadRoadRecord(stream_, record);
  BlankLineBreaks(record.Name);
  return true;
}

void tRoadNameTable::FetchName(void* context, int32_t n, tString& text) {
  text = static_cast<tRoadNameTable*>(context)->Name(n);
}

void tRoadNameTable::FetchNamePair(void* context, int32_t n, tTextPairKey& key) {
  key = static_cast<tRoadNameTable*>(context)->NamePair(n);
}

tString ReadLibraryName(const tLibraryReadView& libraries, int32_t libraryIndex, int32_t n) {
  if (libraryIndex < 0 || libraryIndex >= libraries.Count()) return {};
  tRoadNameTable table(libraries.At(libraryIndex), int16_t(libraryIndex));
  return table.Name(n);
}

tTextPairKey ReadLibraryNamePair(const tLibraryReadView& libraries, int32_t libraryIndex, int32_t n) {
  if (libraryIndex < 0 || libraryIndex >= libraries.Count()) return {};
  tRoadNameTable table(libraries.At(libraryIndex), int16_t(libraryIndex));
  return table.NamePair(n);
}

tString NormaliseOrdinalRoadName(const tString& name) {
  tString key = name;
  const int32_t n = name.Length();
  if (n < 3 || !IsRoadDigit(name.CodeAt(n - 3))) return key;
  bool ordinal = false;
  for (int32_t i = 0; i + 1 < n && !ordinal; ++i) {
    const uint16_t a = LowerRoadUnit(name.CodeAt(i)), b = LowerRoadUnit(name.CodeAt(i + 1));
    ordinal =
        (a == 's' && b == 't') || (a == 'n' && b == 'd') || (a == 'r' && b == 'd') || (a == 't' && b == 'h');
  }
  if (ordinal) key.InsertUnit(n - 2, kOrdinalMark);
  return key;
}

bool TakeSteppedCandidate(bool forward, const tString& typed, int32_t cursor, const tTextPairKey& candidate,
                          const tTextPairKey& best, bool accents) {
  return TakeSteppedText(forward, typed, cursor, candidate.Text1, best.Text1,
                         candidate.Compare(best, accents) < 0, accents);
}

bool TakeSteppedText(bool forward, const tString& typed, int32_t cursor, const tString& candidate,
                     const tString& best, bool candidateFirst, bool accents) {
  const int32_t k = cursor + 1;
  if (candidate.Equals(best)) return candidateFirst;
  const int32_t candidateVsTyped = candidate.Compare(typed, k, accents);
  const int32_t bestVsTypedPrefix = best.Compare(typed, k, accents);
  const int32_t bestVsTyped = CompareSearchTexts(best, typed, accents);
  if (forward) {
    if (candidateVsTyped > 0) return bestVsTyped <= 0 || candidateFirst;
    if (candidateVsTyped == 0) return bestVsTypedPrefix == 0 && candidateFirst;
    // Past the end of the alphabet.
    return bestVsTyped <= 0 && candidateFirst;
  }
  if (candidateVsTyped == 0) return candidateFirst && bestVsTypedPrefix == 0;
  const int32_t candidateVsBest = candidate.Compare(best, k, accents);
  const auto byPrefix = [&] { return candidateVsBest > 0 || (candidateVsBest == 0 && candidateFirst); };
  if (candidateVsTyped > 0) {
    // Back past the start of the alphabet.
    if (bestVsTyped < 0) return false;
    return byPrefix();
  }
  if (bestVsTyped >= 0) return true;
  return byPrefix();
}

// --- Queries -------------------------------------------------------------------

int32_t CountRoadNames(int32_t& total) {
  total = 0;
  // Never waits: a rescan holding the lock answers 0 at once.
  const tLibraryReadView libraries = tLibraryReadView::Try();
  libraries.ForEach(RoadLibraryEligible, [&](const txDA5Library& library, int16_t) {
    if (library->AtlasHeader.StreetIndexCount > 0) total += library->AtlasHeader.StreetIndexCount - 1;
  });
  return 0;
}

int32_t GetAlphabeticRoadNamePosition(int32_t library, int32_t entry, int32_t& position) {
  position = 0;
  const tLibraryReadView libraries;
  const tTextPairKey key = ReadLibraryNamePair(libraries, library, entry);
  position = MergedNamePosition<tRoadNameTable>(libraries, key, library, entry, &RoadLibraryEligible,
                                                &tRoadNameTable::Entries);
  return 0;
}

int32_t FindRoadNameByText(tString text, tRoadNameEntry& entry) {
  tTextPairKey key;
  key.Text1 = NormaliseOrdinalRoadName(text);
  const bool accents = RoadNameAccents();
  const tLibraryReadView libraries;
  bool held = false, found = false;
  tString candidate;
  libraries.ForEachWhile(RoadLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    tRoadNameTable table(library, i);
    if (table.Entries() == 0) return true;
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(key, table.Entries(), false, &table, &tRoadNameTable::FetchNamePair, accents, lo,
                             before, hi, after);
    if (hi >= 0 && CompareSearchTexts(after.Text1, key.Text1, accents) == 0) {
      entry = {i, hi};
      found = true;
    } else if (lo >= 0 && CompareSearchTexts(before.Text1, key.Text1, accents) == 0) {
      entry = {i, lo};
      found = true;
    } else if (hi >= 0 && !after.Text1.IsEmpty() &&
               (!held || CompareSearchTexts(after.Text1, candidate, accents) < 0)) {
      candidate = after.Text1;
      entry = {i, hi};
      held = true;
    }
    return !found;
  });
  return 0;
}

int32_t StepRoadNameSearchChar(int32_t forward, tRoadNameEntry current, int32_t cursor,
                               tRoadNameEntry& entry) {
  const tLibraryReadView libraries;
  const tString typed = ReadLibraryName(libraries, current.Library, current.Entry);
  StepNameAcrossLibraries<tRoadNameTable>(libraries, forward != 0, typed, cursor, current.Library,
                                          current.Entry, &RoadLibraryEligible, &tRoadNameTable::Entries,
                                          &tRoadNameTable::FetchName, entry.Library, entry.Entry);
  return 0;
}

int32_t FindRoadNameByPair(const tTextPairKey& road, tRoadNameEntry& entry) {
  const tLibraryReadView libraries;
  bool found = false;
  libraries.ForEachWhile(RoadLibraryEligible, [&](const txDA5Library& library, int16_t i) {
    tRoadNameTable table(library, i);
    if (table.Entries() == 0) return true;
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(road, table.Entries(), false, &table, &tRoadNameTable::FetchNamePair,
                             RoadNameAccents(), lo, before, hi, after);
    if (lo >= 0 && lo == hi) {
      entry = {i, lo};
      found = true;
    }
    return !found;
  });
  if (found) return 0;
  entry = {0, 0};
  return 1;
}
