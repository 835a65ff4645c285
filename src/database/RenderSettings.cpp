// The render settings and the 3D base-map header (see RenderSettings.h).

#include "database/RenderSettings.h"

#include <cstring>
#include <string_view>

#include "database/da5/LayerNameKeys.h"
#include "database/da5/NumberReaders.h"
#include "kernel/Serialize.h"
#include "kernel/XmlReader.h"

namespace {

constexpr std::string_view kVersionElement = "versionString";
// A version text longer than this is not a version; it is cut.
constexpr int32_t kLongestVersionText = 63;
constexpr std::string_view kEuropeRegion = "EUROPE";

// The "layer" element being read: its two attributes until its end.
struct tLayerContext {
  tLayerList* Layers = nullptr;
  tLayerAlpha Entry;
  bool HasName = false;
};

void* OnLayer(const char*, void* context) {
  auto* layer = static_cast<tLayerContext*>(context);
  layer->Entry = tLayerAlpha{};
  layer->HasName = false;
  return context;
}
void* OnTagName(const char* text, void* context) {
  auto* layer = static_cast<tLayerContext*>(context);
  MakeLayerNameKey(text, layer->Entry.Key);
  layer->HasName = true;
  return context;
}
void* OnAlpha(const char* text, void* context) {
  ParseLayerAlpha(text, static_cast<tLayerContext*>(context)->Entry);
  return context;
}
void OnLayerEnd(void* context) {
  auto* layer = static_cast<tLayerContext*>(context);
  // A layer without a name keys nothing; the list keeps the first alpha of a
  // key and stops taking entries when full.
  if (layer->HasName) layer->Layers->Add(layer->Entry);
  layer->HasName = false;
}

constexpr tXmlElement kLayerAttributes[] = {
    {"tagName", nullptr, &OnTagName, nullptr},
    {"alpha", nullptr, &OnAlpha, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
constexpr tXmlElement kLayersOver3D[] = {
    {"layer", kLayerAttributes, &OnLayer, &OnLayerEnd},
    {nullptr, nullptr, nullptr, nullptr},
};
constexpr tXmlElement kRenderSettings[] = {
    {"layersOver3D", kLayersOver3D, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
constexpr tXmlElement kDa5[] = {
    {"renderSettings", kRenderSettings, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
constexpr tXmlElement kDocument[] = {
    {"da5", kDa5, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bool FindVersionString(const char* data, int32_t size, tString& text) {
  text.Clear();
  if (data == nullptr || size <= 0) return false;
  const std::string_view all(data, static_cast<size_t>(size));
  const size_t first = all.find(kVersionElement);
  if (first == std::string_view::npos) return false;
  // The content starts one character (the tag's '>') after the name and ends
  // before the "</" in front of the name's next occurrence.
  const size_t start = first + kVersionElement.size() + 1;
  const size_t next = all.find(kVersionElement, first + kVersionElement.size());
  if (next == std::string_view::npos || next < start + 2) return false;
  const size_t end = next - 2;
  size_t length = end - start;
  if (length > size_t{kLongestVersionText}) length = kLongestVersionText;
  text = tString(data + start, static_cast<int32_t>(length));
  return !text.IsEmpty();
}

bool ParseRenderSettings(const char* data, int32_t size, tLayerList& layers) {
  if (data == nullptr || size <= 0) return false;
  tXmlReader reader;
  if (!reader.OpenBuffer(data, size)) {
    reader.Close();
    return false;
  }
  tLayerContext context;
  context.Layers = &layers;
  reader.Parse(kDocument, &context, nullptr, nullptr);
  reader.Close();
  return true;
}

bool ReadBaseMapHeader(tSerialize& stream, int64_t fileSize, tBaseMapFile& out) {
  uint32_t offset = 0;
  uint16_t versionLength = 0;
  stream.ReadUInt32(offset).ReadCompactUInt16(versionLength);
  if (versionLength != std::strlen(kBaseMapVersion)) return false;
  char version[8] = {};
  if (stream.ReadBytes(version, static_cast<int32_t>(versionLength)) != versionLength ||
      std::string_view(version) != kBaseMapVersion)
    return false;
  tString region;
  ReadChartString(stream, region);
  // The value at the data offset is read too: all four of its bytes must be
  // in the file.
  if (offset == 0 || int64_t{offset} + 4 > fileSize) return false;
  out.DataOffset = offset;
  out.Version = tString(kBaseMapVersion);
  out.Region = region;
  out.Europe = region.FindString(tString(kEuropeRegion.data(), int32_t(kEuropeRegion.size())), 0) >= 0;
  return true;
}
