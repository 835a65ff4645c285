#pragma once
// The street index of road charts (the chart folder's ".bin" file): its
// states, the cities of a state and the roads of a city, each table sorted
// by the full form of its first name, and the two walks over such a sorted
// index that the place requests run: the names that begin with a typed text,
// and an alphabetic window of names around a key.
//
// Every table offset and count comes from the file, so each read is bounded
// by the file's size: a table that would reach past the end holds no entries,
// and a full text outside the file reads as empty (passed over by the walks).
//
// Thread ownership: the requests run in the "DataSearch" task; the index
// objects are per request. LookUpNamedRecord runs in the caller's thread.

#include <cstdint>
#include <vector>

#include "database/da5/RecordReaders.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "search/NamedRecordLookup.h"
#include "search/SearchRecords.h"
#include "storage/flash/FileRead.h"

enum class eStreetLevel : uint8_t { kState, kCity, kRoad };

// The record behind a place entry's id: the next step's request names it as
// its context.
class tStreetRecord : public tRecordEntry {
public:
  eStreetLevel Level = eStreetLevel::kState;
  tAddressDetailEntry State;  // a state's three names, flags and city table
  tAddressSingleEntry City;   // a city's name and road table
};

// One level of the index, read through an open file. Count is 0 for a
// table that does not lie whole inside the file.
class tStreetTable {
public:
  // The state table of the open file (at its table offset).
  static tStreetTable States(tFileRead& file, int32_t tableOffset);
  // The cities of a state, the roads of a city.
  static tStreetTable Cities(tFileRead& file, const tAddressDetailEntry& state);
  static tStreetTable Roads(tFileRead& file, const tAddressSingleEntry& city);

  eStreetLevel Level() const { return level_; }
  int32_t Count() const { return count_; }
  tString ShortName(int32_t n);
  tString FullName(int32_t n);
  // The road's display name; the others have none.
  bool HasDisplay() const { return level_ == eStreetLevel::kRoad; }
  tString DisplayName(int32_t n);
  // The entry's record for its id (none for roads).
  tRef<tStreetRecord> Accept(int32_t n);
  // Full texts read (the eight-unit rule and the walks), for the benchmark.
  int32_t FullTextReads() const { return fullReads_; }

private:
  tStreetTable(tFileRead* file, eStreetLevel level, int64_t base, int32_t entrySize);
  tString ShortOf(const tText8& text) const;
  tString FullOf(const tText8& text, uint32_t offset);

  tFileRead* file_ = nullptr;
  eStreetLevel level_ = eStreetLevel::kState;
  int32_t base_ = 0;  // the table's count word
  int32_t count_ = 0;
  int32_t fullReads_ = 0;
};

// The street index of the chart database, opened for one request; empty
// (no states) when the database has none or its file cannot be opened.
class tStreetIndex {
public:
  // Opens the file from elsewhere (the fuzzing harness): fileId and the
  // stream to open; null restores the flash file.
  using tOpener = bool (*)(int32_t fileId, tFileRead& stream);
  static void SetOpener(tOpener opener);

  tStreetIndex();
  bool IsOpen() const { return open_; }
  tFileRead& File() { return file_; }
  tStreetTable States() { return tStreetTable::States(file_, open_ ? tableOffset_ : -1); }

private:
  tFileRead file_;
  bool open_ = false;
  int32_t tableOffset_ = -1;
};

// The neighbours of a key in a sorted name index: both the exact entry when
// one equals the key, else the entries just before and after it (-1 and
// Count with empty names outside).
struct tNameNeighbours {
  int32_t Before = -1;
  tString BeforeName;
  int32_t After = 0;
  tString AfterName;
};
tNameNeighbours FindNeighboursInNameIndex(const tString& key, tStreetTable& table);

// A list kept ascending by text 1 (strict collation); equal texts are kept
// once, and a name that collates equal to a listed one goes before it.
class tPlaceNameList {
public:
  int32_t Size() const { return int32_t(items_.size()); }
  const std::vector<tNameListItem>& Items() const { return items_; }
  // False when the name is listed already (code unit for code unit).
  bool Insert(tNameListItem item);

private:
  std::vector<tNameListItem> items_;
};

// Adds the entries whose full name begins with text, up to limit entries.
void CollectMatchingNames(tStreetTable& table, int32_t limit, const tString& text, tPlaceNameList& list);
// Adds up to limit entries from the key in a direction; the bounds are as
// the walk leaves them (see the data search's notes in architecture.md).
void WalkNameIndex(bool forward, tStreetTable& table, int32_t limit, const tString& key, tString& lower,
                   tString& upper, tPlaceNameList& list);
// The alphabetic window: N names around the key, reversing when fewer
// were found in the requested direction. limitScale is 2 for states and
// cities (their second walk's limit is 2N + 2), 1 for roads.
std::vector<tNameListItem> AlphabeticWindow(tStreetTable& table, bool forward, int32_t n, const tString& key,
                                            int32_t limitScale);

// The place a request names by its context id: the record at that level,
// or null when the id names nothing or an entry of another level.
tRef<tStreetRecord> StreetRecordOf(const tResourceID& id, eStreetLevel level);

// The six place requests of the "DataSearch" task. The city and road
// requests and the lists are cancellable: a cancelled one gets no reply.
void FindMatchingStates(const tMsgDRFindMatchingStates& request);
void FindMatchingCities(const tMsgDRFindMatchingCities& request);
void FindMatchingRoads(const tMsgDRFindMatchingRoads& request);
void CreateAlphabeticRoadList(const tMsgDRCreateAlphabeticRoadList& request);
void CreateAlphabeticStateList(const tMsgDRCreateAlphabeticStateList& request);
void CreateAlphabeticCityList(const tMsgDRCreateAlphabeticCityList& request);
