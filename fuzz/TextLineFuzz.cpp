// POI text lines over outside bytes: the first byte sets the line capacity.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/da5/LayerNameKeys.h"
#include "kernel/Ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int fd = memfd_create("lines", 0);
  if (fd < 0) return 0;
  if (size > 1 && write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
    close(fd);
    return 0;
  }
  lseek(fd, 0, SEEK_SET);
  const int32_t capacity = data[0];
  std::vector<char> line(static_cast<size_t>(capacity) + 1);
  tRef<uint8_t> buffer;
  int32_t filled = 0, position = 0;
  // Every call takes at least one byte or ends the file.
  for (size_t calls = 0; calls <= size + 1; ++calls)
    if (ReadTextLine(line.data(), capacity, fd, buffer, filled, position)) break;
  close(fd);
  return 0;
}
