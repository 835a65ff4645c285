#pragma once
// The chart library's file object over the flash package's read stream
// (storage/flash/FileRead.h). Charts are only read: mode 1 ("rb") is the
// one mode; the write modes (2, 4, 8) answer false.
//
// A file opens by its flash file id, or by its path. A path is opened only
// inside a folder that holds a chart file (kind 12) listed on the Orvane map
// folder or the card, and its name may be in any letter case; the folder's
// other component files (".bp2", ".pp" ...) need not be listed themselves,
// since a chart folder lists its chart files alone. Any other path answers
// false: a name from a card never opens a file outside the chart folders.
//
// Read answers the bytes it got and zero-fills the rest of the buffer: a
// read that runs into the end of the file, or fails, is never answered as
// full.
//
// Thread ownership: one thread uses a file object at a time. Read, SeekStart
// and Close hold the port lock (6154), which every file object shares, so
// two files are never read at the same instant; Open and OpenIndex run
// without it.

#include <cstdint>
#include <string>

#include "chartlib/port/NavPimpl.h"

namespace Orvane {

namespace Detail {
class NavFileImpl;
}

class NavFile : public NavPimpl<Detail::NavFileImpl> {
public:
  static constexpr int32_t kModeRead = 1;

  // A closed file with an empty path.
  NavFile();
  // Constructs, then opens the path.
  NavFile(const std::string& path, int32_t mode);
  // Closes the file.
  ~NavFile() override;

  // Closes any open file, then opens the path for reading. The path is kept
  // when the file opened and emptied when it did not.
  bool Open(const std::string& path, int32_t mode);
  // Closes any open file, then opens the listed flash file with that id for
  // reading; the device id is not needed (ids are unique among the devices).
  bool OpenIndex(int32_t fileId, int32_t deviceId, int32_t mode);
  // Closes the file when one is open; the path stays. Always 0.
  int32_t Close();
  bool IsOpen() const;
  // The open file's size in bytes; 0 when none is open.
  uint32_t Size() const;

  // Stores a path without opening anything.
  void SetPath(const std::string& path);
  void GetPath(std::string& path) const;

  // Up to n bytes from the read position into buffer; the number read. The
  // rest of the n bytes are zeros. 0 when no file is open.
  int32_t Read(void* buffer, int32_t n);
  // Moves the read position to offset from the start: 0 when a file is
  // open, 1 when none is. A position past the end is accepted; reads there
  // bring nothing.
  int32_t SeekStart(uint32_t offset);
};

}  // namespace Orvane
