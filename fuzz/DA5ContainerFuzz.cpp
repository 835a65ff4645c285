// A chart library's load over outside bytes: the container checks, the atlas
// header, the search, name and text tables, on a file stream over memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "database/da5/DA5Library.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("chart", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  tFileRead stream;
  stream.OpenHandle(fd);  // the stream closes it
  tDA5Library library;
  library.FileName = tString("fuzz.da5");
  library.LoadFromStream(stream, false, false);
  // A reload with reuse walks the second path.
  stream.Seek(0);
  library.LoadFromStream(stream, true, false);
  for (int32_t i = 0; i < library.SearchTables.Count; ++i) (void)library.SearchTableAt(i)->EndRecord;
  return 0;
}
