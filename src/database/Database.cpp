#include "database/Database.h"

tDatabase& GetDatabase() {
  // Built on first use and never destroyed: threads may still read it while
  // static destructors run.
  static tDatabase* const database = [] {
    auto* made = new tDatabase();
    // Loading libraries take definitions over from the earlier ones listed.
    SetDA5SharingList(&made->Libraries);
    return made;
  }();
  return *database;
}
