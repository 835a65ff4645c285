#pragma once
// The chart-library fuzz targets' one library: the bytes of a whole library
// held in a memory file, installed as the database's only library for one
// input and taken away after it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "database/Database.h"
#include "database/EventLock.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LibraryIcons.h"
#include "kernel/Mailbox.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FileRead.h"

class tFuzzLibraryFile {
public:
  // The bytes held for this input; false when no memory file could be made.
  bool Hold(const std::vector<uint8_t>& bytes) {
    Release();
    fd_ = memfd_create("fuzzlibrary", 0);
    if (fd_ < 0) return false;
    if (write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) return true;
    Release();
    return false;
  }
  // A stream over the held bytes from their start (the stream closes it).
  bool Open(tFileRead& stream) const {
    const int fd = dup(fd_);
    if (fd < 0) return false;
    lseek(fd, 0, SEEK_SET);
    stream.OpenHandle(fd);
    return true;
  }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
};

inline tFuzzLibraryFile& FuzzLibraryFile() {
  static tFuzzLibraryFile file;
  return file;
}

inline bool OpenFuzzLibrary(const tDA5Library&, tFileRead& stream) { return FuzzLibraryFile().Open(stream); }

// The held bytes loaded as the database's one library (listed only when
// usable); false when the library list had no room.
inline bool InstallFuzzLibrary() {
  SetLibraryStreamOpener(OpenFuzzLibrary);
  ClearLibraryIcons();
  tDatabase& database = GetDatabase();
  tEventLockExclusive libraries(LibraryLock());
  if (!AllocateDA5LibraryList(database.Libraries, 1) ||
      !AllocateDA5Library(database.Libraries.Libraries[0], 1))
    return false;
  SetDA5SharingList(&database.Libraries);
  tFileRead stream;
  if (FuzzLibraryFile().Open(stream)) database.Libraries.Libraries[0]->LoadFromStream(stream, false, false);
  if (!database.Libraries.Libraries[0]->IsUsable()) database.Libraries = {};
  return true;
}

// The libraries taken away and the held bytes released.
inline void RemoveFuzzLibraries() {
  {
    tDatabase& database = GetDatabase();
    tEventLockExclusive libraries(LibraryLock());
    database.Libraries = {};
  }
  FuzzLibraryFile().Release();
}

// Every reply waiting in the inbox dropped.
inline void DrainFuzzInbox(tMailbox& inbox) {
  while (inbox.QueueCount() > 0) {
    tMessageRef message;
    inbox.Receive(&message);
  }
}
