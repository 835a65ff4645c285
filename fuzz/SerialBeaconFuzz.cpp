// Bytes of a differential beacon receiver, in pieces of varying size,
// through the serial server's beacon parser: status frames among correction
// bytes, which collect for the receiver. The first byte is the size of the
// pieces; a pulse follows every piece.

#include <cstddef>
#include <cstdint>

#include "gps/SerialServer.h"
#include "platform/DebugOutput.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tSerialServer* server = [] {
    SetDebugOutputSink(Quiet);
    return new tSerialServer;
  }();
  if (size < 1 || size > 20000) return 0;
  const size_t piece = static_cast<size_t>(data[0]) + 1;
  for (size_t at = 1; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    server->ParseBeaconBytes(data + at, static_cast<int32_t>(n));
    const int32_t held = server->PassThroughBytes();
    Check(held >= 0 && held <= kPassThroughSize);
    server->Pulse();
  }
  return 0;
}
