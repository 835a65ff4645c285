// A chart library's tables over outside bytes, each behind a valid
// container: the first byte picks the table (symbol sets, icons, feature
// definitions, blocks) and the format version; the rest replaces that table
// of a small library. The library is loaded twice, the second time as a
// later library that takes definitions over from the first, and then every
// lookup runs over it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/FeatureDefinitionCache.h"
#include "database/da5/LibraryIcons.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr eDA5Section kTables[] = {kSymbolSets, kIcons, kFeatureDefinitions, kBlocks};
constexpr uint16_t kVersions[] = {2, 5, 6, 12};

void Exercise(tDA5Library& library) {
  for (int16_t d = 0; d < library.NumFeatureDefinitions; ++d) {
    (void)library.GetFeatureDefinition(d);
    tFeatureCachedInfo info;
    (void)library.GetFeatureCachedInfo(d, info);
    (void)library.GetFeatureProperty(d);
    for (int16_t icon : {int16_t(-1), int16_t(0), int16_t(3), int16_t(0x8000), int16_t(0x8002)})
      (void)library.GetIconIndex(icon, d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint16_t version = kVersions[(data[0] >> 2) % 4];
  tDA5FileSpec spec = MakeSmallLibrary(version);
  spec.Sections[kTables[data[0] % 4]].Data.assign(data + 1, data + size);
  const std::vector<uint8_t> file = WriteDA5File(spec);
  const int fd = memfd_create("tables", 0);
  if (fd < 0) return 0;
  if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    close(fd);
    return 0;
  }
  ClearLibraryIcons();
  tDA5LibraryList list;
  if (!AllocateDA5LibraryList(list, 2)) return 0;
  SetDA5SharingList(&list);
  tFileRead stream;
  stream.OpenHandle(fd);  // the stream closes it
  for (int32_t n = 0; n < 2; ++n) {
    if (!AllocateDA5Library(list.Libraries[n], 1)) break;
    tDA5Library& library = *list.Libraries[n];
    library.LibraryNumber = int16_t(n);
    library.FileName = tString("fuzz.da5");
    stream.Seek(0);
    library.LoadFromStream(stream, false, false);
    Exercise(library);
  }
  SetDA5SharingList(nullptr);
  ResetFeatureDefinitionCache();
  return 0;
}
