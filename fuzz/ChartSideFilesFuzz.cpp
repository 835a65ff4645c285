// The chart scan's side files from a card: the render settings (the layer
// elements and the version search) when the first byte is even, else the
// 3D base-map header. Whatever the bytes, the layer list stays within its
// room with one alpha per key, a version text lies inside the input, and an
// accepted base-map header has its value inside the file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/RenderSettings.h"
#include "database/da5/LayerNameKeys.h"
#include "kernel/Serialize.h"

namespace {

void RenderSettings(const uint8_t* data, int32_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  tLayerList& layers = GetLayerList();
  layers.Clear();
  ParseRenderSettings(text, size, layers);
  if (layers.Count < 0 || layers.Count > tLayerList::kCapacity) __builtin_trap();
  for (int32_t i = 0; i < layers.Count; ++i)
    for (int32_t j = i + 1; j < layers.Count; ++j)
      if (layers.Entries[i].Key == layers.Entries[j].Key) __builtin_trap();
  tString version;
  if (FindVersionString(text, size, version) && (version.IsEmpty() || version.Length() > size))
    __builtin_trap();
}

void BaseMap(const uint8_t* data, int32_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  bytes.resize(bytes.size() + 8, 0);  // the stream's readers may look ahead
  tReadStream stream(bytes.data(), int32_t(bytes.size()));
  tBaseMapFile file;
  if (!ReadBaseMapHeader(stream, size, file)) return;
  if (file.DataOffset == 0 || int64_t{file.DataOffset} + 4 > size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t length = size - 1 > (1u << 20) ? (1 << 20) : int32_t(size - 1);
  if ((data[0] & 1) == 0)
    RenderSettings(data + 1, length);
  else
    BaseMap(data + 1, length);
  return 0;
}
