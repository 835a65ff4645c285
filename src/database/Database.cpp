#include "database/Database.h"

tDatabase& GetDatabase() {
  // Built on first use and never destroyed: threads may still read it while
  // static destructors run.
  static tDatabase* const database = new tDatabase();
  return *database;
}
