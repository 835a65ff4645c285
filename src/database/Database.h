#pragma once
// The database package's state object, least version: only the list of
// loaded DA5 chart libraries, which the name lookups of the data search
// read by library number. The registry, its locks and the rescan come with
// the database task.
//
// Thread ownership: the rescan replaces the list under the library lock held
// exclusively; readers hold it shared.

#include <cstdint>

#include "database/da5/DA5Library.h"

class tDatabase {
public:
  int16_t LibraryCount = 0;
  tDA5LibraryList Libraries;
};

tDatabase& GetDatabase();
