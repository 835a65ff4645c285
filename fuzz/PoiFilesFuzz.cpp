// A POI file from a card: an OV2 index when the first byte is even, else CSV
// lines. The index walk ends on every input, its nesting bounded; CSV
// columns stay within ten fields and every accepted record lies on the
// chart's world.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/PoiFiles.h"
#include "gps/Positions.h"
#include "storage/flash/FileRead.h"

namespace {

int Depth(const tRef<tOv2BlockNode>& node) {
  if (!node) return 0;
  const int a = Depth(node->Child1), b = Depth(node->Child2);
  return 1 + (a > b ? a : b);
}

void Ov2(const uint8_t* data, size_t size) {
  const int fd = memfd_create("ov2", 0);
  if (fd < 0) return;
  if (size > 0 && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return;
  }
  tFileRead stream;
  stream.OpenHandle(fd);  // closed by the stream
  tOv2BlockNode root;
  IndexOv2Stream(stream, root);
  stream.Close();
  if (root.FirstPoiOffset < -1 || int64_t{root.FirstPoiOffset} >= int64_t(size) + 1) __builtin_trap();
  if (Depth(root.Child1) > kOv2DeepestBlock || Depth(root.Child2) > kOv2DeepestBlock) __builtin_trap();
}

void Csv(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  bool first = true;
  tPoiColumns columns;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, std::min<size_t>(end - start, kPoiLineRoom));
    line = line.c_str();  // the line reader stops at nothing, a C string at a zero byte
    start = end + 1;
    if (first) {
      first = false;
      if (ReadPoiHeader(line.c_str(), columns)) continue;
    }
    if (columns.Count < 0 || columns.Count > kPoiMostFields) __builtin_trap();
    tPoiTextRecord record;
    if (!ReadPoiLine(line.c_str(), columns, record)) continue;
    if (record.Position.y > kMercatorPoleY || record.Position.y < -kMercatorPoleY) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  if ((data[0] & 1) == 0)
    Ov2(data + 1, size - 1);
  else
    Csv(data + 1, size - 1);
  return 0;
}
