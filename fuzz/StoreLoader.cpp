// The start-up loader on arbitrary store images (a store of eight blocks;
// the input fills it from the start, the rest stays erased).

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    char folder[] = "/tmp/storefuzzXXXXXX";
    if (!mkdtemp(folder)) abort();
    path = std::string(folder) + "/fuzz.dat";
  }
  constexpr size_t kSize = 8 * kStoreBlockSize;
  std::vector<uint8_t> image(kSize, 0xFF);
  memcpy(image.data(), data, size < kSize ? size : kSize);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(image.data(), 1, kSize, file);
  fclose(file);
  tPersistant::SetFileName(path.c_str());
  PersistantStore.ResetForTest();
  PersistantStore.SetStoreSize(static_cast<int32_t>(kSize));
  DataStorage.ResetForTest();
  DataStorage.Start();
  DataStorage.SaveAll();
  PersistantStore.ResetForTest();
  return 0;
}
