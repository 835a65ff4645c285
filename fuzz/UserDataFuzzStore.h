#pragma once
// A fresh, empty store for every input of the user-data fuzz targets: a
// small store file of its own, removed and started anew each time, so that
// what one input merged never meets the next.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

inline void FreshUserDataFuzzStore() {
  static const std::string path = [] {
    char folder[] = "/tmp/userdatafuzzXXXXXX";
    if (!mkdtemp(folder)) abort();
    return std::string(folder) + "/fuzz.dat";
  }();
  unlink(path.c_str());
  tPersistant::SetFileName(path.c_str());
  PersistantStore.ResetForTest();
  // The smallest store (four blocks): room for what an input merges, and
  // quick to make anew.
  PersistantStore.SetStoreSize(4 * 0x20000);
  DataStorage.ResetForTest();
  DataStorage.Start();
}
