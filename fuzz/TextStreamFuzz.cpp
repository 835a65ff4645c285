// Outside bytes through the stream readers the chart files, the store file
// and the settings records use: every primitive, the compact forms, byte
// blocks and texts, in an order the input itself chooses.

#include <cstddef>
#include <cstdint>

#include "kernel/ByteBlock.h"
#include "kernel/DateTime.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* script = data;
  const size_t steps = size < 16 ? size : 16;
  tReadStream stream(data + steps, static_cast<int32_t>(size - steps));
  for (size_t i = 0; i < steps; ++i) {
    switch (script[i] % 12) {
      case 0: {
        int16_t v = 0;
        stream.ReadInt16(v);
        break;
      }
      case 1: {
        int32_t v = 0;
        stream.ReadInt32(v);
        break;
      }
      case 2: {
        double v = 0;
        stream.ReadDouble(v);
        break;
      }
      case 3: {
        int16_t v = 0;
        stream.ReadCompactInt16(v);
        break;
      }
      case 4: {
        uint16_t v = 0;
        stream.ReadCompactUInt16(v);
        break;
      }
      case 5: {
        int16_t a = 0, b = 0;
        stream.ReadCompactInt16Pair(a, b);
        break;
      }
      case 6: {
        int32_t v = 0;
        stream.ReadCompactInt32(v);
        break;
      }
      case 7: {
        int32_t v = 0;
        stream.ReadCompactSInt32(v);
        break;
      }
      case 8: {
        tByteBlock b;
        stream.ReadByteBlock(b);
        break;
      }
      case 9: {
        tString s;
        stream.ReadString(s);
        tPackedOptions out;
        out.WriteString(s);  // what was read can always be written back
        break;
      }
      case 10: {
        tDstRule r{};
        ReadDstRule(stream, r);
        tDateTime t;
        (void)t.GetDstOffset(r);
        break;
      }
      default: {
        uint8_t buf[64];
        stream.ReadBytes(buf, script[i] % 64);
        break;
      }
    }
  }
  return 0;
}
