// The scripted bus device's script on arbitrary text: a script that reads
// keeps every field and message inside what the bus can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PeerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tPeerScript script;
  std::string why;
  if (!ParsePeerScript(text, script, why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (script.Address > kN2kLastAddress || script.Name.UniqueNumber > 0x1FFFFF ||
      script.Name.ManufacturerCode > 2047)
    std::abort();
  for (const char* t : {script.Product.ModelId, script.Product.SoftwareVersion, script.Product.SerialCode})
    if (std::strlen(t) >= sizeof script.Product.ModelId) std::abort();
  for (const tPeerMessage& message : script.Messages) {
    if (message.Bytes.empty() || message.Bytes.size() > kN2kFastPacketSize || message.Priority > 7 ||
        message.Pgn > 0x1FFFF || (message.Repeats && message.Milliseconds < 10))
      std::abort();
  }
  return 0;
}
