#pragma once
// The alphabetic queries over the named-record tables of the DA5 libraries
// (records of four name texts, sorted by their first text; the records with
// an empty first text are left out at the load). They follow the highway
// queries: count, first, position, step, merged window, find by text.
//
// Thread ownership: the caller's thread; each query takes its own shared
// hold of the library lock (the count only tries it).

#include <cstdint>

#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "search/SearchRecords.h"

class tDA5Library;

// {library, record} of one named record.
struct tNamedRecordEntry {
  int16_t Library = 0;
  int32_t Record = 0;
};

struct tNameKeyWindow {
  int16_t Count = 0;
  tRef<tNameKeyListItem> Items;
};

// Versions 3 and up, 10 and up once the new format is loaded, never a
// background map, and at least one named record.
bool NamedRecordLibraryEligible(const tDA5Library& library);

int32_t CountNamedRecords(int32_t& total);
int32_t FindFirstAlphabeticNamedRecord(tNamedRecordEntry& entry);
int32_t GetAlphabeticNamedRecordPosition(int32_t library, int32_t record, int32_t& position);
int32_t StepNamedRecordSearchChar(int32_t forward, tNamedRecordEntry current, int32_t cursor,
                                  tNamedRecordEntry& entry);
// The wanted centre position is first brought into 0..length-1; a length
// below 1 or a centre that names no record gives 1 and no list.
int32_t BuildAlphabeticNamedRecordList(int32_t library, int32_t record, int32_t length, int32_t centre,
                                       tNameKeyWindow& list, int16_t& count, int16_t& centrePosition);
// The record whose first text equals key's, else the nearest one after it.
int32_t FindNamedRecordByText(const tNameKey& key, tNamedRecordEntry& entry);
