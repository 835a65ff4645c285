// A chart library's address entries, name texts and name records over
// outside bytes, behind a valid container: the first byte picks the table,
// the rest replaces it in a small library that has all three; then every
// entry near the front is read, as a found street's address reads it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LibraryIcons.h"
#include "database/da5/RecordReaders.h"
#include "kernel/String.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr eDA5Section kTables[] = {kAddressEntries, kNameTexts, kNameRecords};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tDA5FileSpec spec = MakeSmallLibrary(12);
  spec.Sections[kAddressEntries] = WriteAddressEntries({{0, 1}, {2, 2}, {1, 0}});
  spec.Sections[kTables[data[0] % 3]].Data.assign(data + 1, data + size);
  const std::vector<uint8_t> file = WriteDA5File(spec);
  const int fd = memfd_create("addresses", 0);
  if (fd < 0) return 0;
  if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    close(fd);
    return 0;
  }
  ClearLibraryIcons();
  txDA5Library handle;
  if (!AllocateDA5Library(handle, 1)) {
    close(fd);
    return 0;
  }
  tDA5Library& library = *handle;
  tFileRead stream;
  stream.OpenHandle(fd);  // the stream closes it
  library.LoadFromStream(stream, false, false);
  if (!library.IsUsable()) return 0;
  for (int32_t index = -1; index < 8; ++index) {
    tString name;
    tDA5NameRecord place;
    (void)ReadNameRecordAt(library, stream, index, name, place);
    (void)StreetAddressText(library, stream, index, 12, tString("Main"));
  }
  return 0;
}
