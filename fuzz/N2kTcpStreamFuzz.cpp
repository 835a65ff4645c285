// The CAN-over-TCP byte stream as a peer may send it: any bytes, cut into
// reads of any size. Every record that comes out is the next 12 bytes of
// the stream, in order; none comes out of a trailing fragment; and records
// sent back arrive whole.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/CanTcpLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  tCanTcpLink link;
  link.Adopt(pair[0]);
  size_t written = 0;
  size_t taken = 0;
  uint32_t cut = static_cast<uint32_t>(size) * 2654435761u;
  uint8_t record[kCanRecordSize];
  while (written < size) {
    cut = cut * 1103515245u + 12345u;
    size_t piece = (cut >> 16) % 31 + 1;
    if (piece > size - written) piece = size - written;
    if (write(pair[1], data + written, piece) != static_cast<ssize_t>(piece)) std::abort();
    written += piece;
    while (link.ReceiveRecord(record) == tCanReceive::Record) {
      if (taken + kCanRecordSize > written || std::memcmp(record, data + taken, kCanRecordSize) != 0)
        std::abort();
      taken += kCanRecordSize;
    }
  }
  if (taken != size / kCanRecordSize * kCanRecordSize) std::abort();
  // Back the other way: each record arrives whole.
  if (size >= kCanRecordSize) {
    if (link.SendRecord(data) != tCanSend::Sent) std::abort();
    uint8_t back[kCanRecordSize];
    if (read(pair[1], back, sizeof back) != static_cast<ssize_t>(sizeof back)) std::abort();
    if (std::memcmp(back, data, kCanRecordSize) != 0) std::abort();
  }
  close(pair[1]);
  if (link.ReceiveRecord(record) != tCanReceive::Closed) std::abort();
  return 0;
}
