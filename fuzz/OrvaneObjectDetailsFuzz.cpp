// The detail readers over fuzz bytes: a port's services, sub-services and
// value lines from a station component, or the texts of extra chart objects
// (text lines, name and value pairs, the first feature's information and
// the "more text" test) from an object area behind a written cell head with
// a text table. A reader either answers or fails with the library's
// exception (a byte the file does not have); every list stays bounded.
//
// Input: byte 0 options (bit 0: objects instead of a port; bits 1-2 the
// number of URL parts less one, up to three), then for objects three pairs
// of u16 offsets (object, feature) counted from the object area's start,
// then the component or the object area.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "chartlib/NavURL.h"
#include "chartlib/core/NavStationContext.h"
#include "chartlib/core/NavStationReaders.h"
#include "orvane/OrvaneWriter.h"

#include "ChartFuzzFolder.h"

namespace {

using namespace Orvane;

void DetailCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& DetailFolder() {
  static tChartFuzzFolder folder("orvanedetailsfuzz");
  return folder;
}

// The cell head with a few texts the attributes may name (ids 300 on).
const std::vector<uint8_t>& DetailHead() {
  static const std::vector<uint8_t> head = [] {
    orvane::tTextBlock block;
    block.Ranges.push_back({300, 303, {{300, "PIER HEAD"}, {301, "Fl(2)WR.10s"}, {303, ""}}});
    orvane::tComponent c;
    c.Cells = {{1000000, 2000000, 1200000, 2200000, 4, 4, 0, 0, 0}};
    c.TextBlocks = {block};
    c.Cells[0].FirstObject = static_cast<uint32_t>(orvane::WriteComponent(c).size());
    return orvane::WriteComponent(c);
  }();
  return head;
}

// The port's component is read as a chart set reads it, through a file
// slot's paged stream (the station kinds' caches).
void ReadPort(int32_t slot);

void FuzzPort(const uint8_t* data, size_t size) {
  const int32_t slot = DetailFolder().OpenSlot(data, size, {}, 3);
  DetailCheck(slot >= 0);
  try {
    ReadPort(slot);
  } catch (const NavException& e) {
    DetailCheck(e.Kind() == kNavErrorFileAccess);
  }
  NavChartCache::Instance().ReleaseSlot(slot);
}

void ReadPort(int32_t slot) {
  auto c = std::make_unique<NavStationContext>();
  NavCoreInitStationContext(*c);
  NavCoreSetIndexFormat(*c, 1, 64);
  if (NavCoreOpenStationTable(*c, slot) != 0x80000000u) return;
  NavCoreSelectStationList(*c, kNavListAll);
  const uint32_t records = std::min<uint32_t>(c->Sections[10].Count, 8);
  for (uint32_t n = 1; n <= records; ++n) {
    NavServiceEntries services;
    NavReadPortServices(*c, int32_t(n), services);
    DetailCheck(services.size() <= size_t(kNavMaxServicePairs));
    for (size_t i = 0; i < services.size() && i < 8; ++i) {
      NavServiceEntries subs;
      NavReadPortSubServices(*c, int32_t(n), services[i], subs);
    }
    for (const char* name : {"Hookups", "Lift"}) {
      NavServiceEntry service;
      service.Name = name;
      NavServiceEntries values;
      NavAppendPortValues(*c, int32_t(n), service, values);
      // At most the six value fields' 256 values each.
      DetailCheck(values.size() <= 6 * 256);
      for (const NavServiceEntry& v : values) DetailCheck(v.Name.size() <= 160);
    }
  }
}

template <class tReader>
void Guarded(tReader reader) {
  try {
    reader();
  } catch (const NavException&) {}
}

void FuzzObjects(uint8_t options, const uint8_t* data, size_t size) {
  constexpr size_t kOffsets = 12;
  if (size < kOffsets) return;
  const std::vector<uint8_t>& head = DetailHead();
  std::vector<uint8_t> file = head;
  file.insert(file.end(), data + kOffsets, data + size);
  tChartFuzzFolder& folder = DetailFolder();
  const int32_t slot = folder.OpenSlot(file);
  DetailCheck(slot >= 0);
  std::string url;
  const int32_t parts = 1 + (options >> 1) % 3;
  for (int32_t i = 0; i < parts; ++i) {
    const auto at = [&](size_t k) { return int32_t(head.size()) + int32_t(data[k] | data[k + 1] << 8); };
    if (i > 0) url += ' ';
    url += NavXF2URL::NavXF2URLFromValues(folder.Path, 71, 88, 0, at(4 * size_t(i)), at(4 * size_t(i) + 2), 0,
                                          -1, -1)
               .GetText();
  }
  std::unique_ptr<NavChartDataSet> dataSet = NavChartDataSet::NavChartDataSetPrivate(1);
  for (int32_t mode : {0, 1}) {
    Guarded([&] {
      std::vector<std::string> texts;
      std::vector<uint16_t> codes;
      if (NavReadXF2ObjectTexts(*dataSet, slot, mode, url, texts, codes)) DetailCheck(!texts.empty());
      // Pairs: one code for each name and value.
      if (mode == 0) DetailCheck(texts.size() == 2 * codes.size());
    });
  }
  Guarded([&] {
    NavFeatureInfo info;
    if (NavReadXF2ObjectInfo(*dataSet, slot, url, info)) DetailCheck(info.GetURL() == url);
  });
  Guarded([&] {
    std::string line;
    NavXF2ObjectHasMoreText(*dataSet, slot, url, "Light", "Pier Head", line);
  });
  dataSet.reset();
  NavChartCache::Instance().ReleaseSlot(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 100000) return 0;
  const uint8_t options = data[0];
  if ((options & 1) == 0)
    FuzzPort(data + 1, size - 1);
  else
    FuzzObjects(options, data + 1, size - 1);
  return 0;
}
