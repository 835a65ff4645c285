#pragma once
// The store benchmarks' shared set-up: a store file in a temporary folder of
// its own, and a fresh, started store on it.

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

// A store file's path in a new folder made from the template (e.g.
// "/tmp/storebenchXXXXXX").
inline std::string MakeBenchStorePath(const char* folderTemplate) {
  std::string folder(folderTemplate);
  if (!mkdtemp(folder.data())) abort();
  return folder + "/bench.dat";
}

// Removes the store file and starts an empty store on it.
inline void FreshBenchStore(const std::string& path) {
  unlink(path.c_str());
  tPersistant::SetFileName(path.c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
}
