// orvanerender <set.nv2> <out.png> [options]: draws a chart set of the second
// format as the chart page would and writes the raster as a PNG.
//   --view X1,Y1,X2,Y2  corners in the library's Mercator metres (default:
//                       the whole set)
//   --size WxH          raster size (default 1280x768)
//   --rotation D        whole degrees; --centre X,Y its centre (default the
//                       view's middle)
//   --kinds 341         draw kinds in the order asked (default 3, 4, 1)
//   --scheme N          colour scheme 1..3; --depth m|ft|fm
//   --outlines N        chart outline mode 0..4 (default 3)
//   --all-layers        every layer on (the outlines' too)
// The set's component files are copied into a chart folder of its own, as
// the chart library reads only listed chart folders.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/PathsConfig.h"
#include "orvane/OrvaneRender.h"
#include "platform/PngImage.h"
#include "storage/flash/FlashStore.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::fprintf(stderr,
               "usage: orvanerender <set.nv2> <out.png> [--view X1,Y1,X2,Y2] [--size WxH] [--rotation D]\n"
               "       [--centre X,Y] [--kinds 341] [--scheme 1|2|3] [--depth m|ft|fm] [--outlines 0-4]\n"
               "       [--all-layers]\n");
  return 2;
}

bool Numbers(const char* text, char separator, std::vector<long>& out) {
  out.clear();
  const char* p = text;
  for (;;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    out.push_back(v);
    if (*end == '\0') return true;
    if (*end != separator) return false;
    p = end + 1;
  }
}

bool ParseOption(const std::string& name, const char* value, orvane::tRenderRequest& r) {
  std::vector<long> n;
  if (name == "--view" && Numbers(value, ',', n) && n.size() == 4) {
    r.X1 = int32_t(n[0]), r.Y1 = int32_t(n[1]), r.X2 = int32_t(n[2]), r.Y2 = int32_t(n[3]);
    return true;
  }
  if (name == "--size" && Numbers(value, 'x', n) && n.size() == 2 && n[0] > 0 && n[1] > 0 && n[0] <= 4096 &&
      n[1] <= 4096) {
    r.Width = int32_t(n[0]), r.Height = int32_t(n[1]);
    return true;
  }
  if (name == "--rotation" && Numbers(value, ',', n) && n.size() == 1) {
    r.Rotation = int32_t(n[0]);
    return true;
  }
  if (name == "--centre" && Numbers(value, ',', n) && n.size() == 2) {
    r.CentreGiven = true;
    r.CentreX = int32_t(n[0]), r.CentreY = int32_t(n[1]);
    return true;
  }
  if (name == "--kinds" && std::strlen(value) > 0 && std::strspn(value, "01234") == std::strlen(value)) {
    r.Kinds.clear();
    for (const char* p = value; *p; ++p) r.Kinds.push_back(*p - '0');
    return true;
  }
  if (name == "--scheme" && Numbers(value, ',', n) && n.size() == 1 && n[0] >= 1 && n[0] <= 3) {
    r.ColourScheme = int32_t(n[0]);
    return true;
  }
  if (name == "--depth") {
    const std::string unit = value;
    r.DepthUnit = unit == "m" ? 1 : unit == "ft" ? 2 : unit == "fm" ? 3 : 0;
    return r.DepthUnit != 0;
  }
  if (name == "--outlines" && Numbers(value, ',', n) && n.size() == 1 && n[0] >= 0 && n[0] <= 4) {
    r.OutlineMode = int32_t(n[0]);
    return true;
  }
  return false;
}

// A chart folder under /tmp holding copies of the set's component files (its
// base name with any extension); the flash store lists it as the Orvane map
// folder. The main component's copy, or empty.
std::string MakeChartFolder(const fs::path& set, std::string& root) {
  std::string pattern = "/tmp/orvanerender-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  root = pattern;
  const fs::path charts = fs::path(root) / "Orvane" / "Charts";
  std::error_code error;
  fs::create_directories(charts, error);
  fs::create_directories(fs::path(root) / "empty", error);
  if (error) return {};
  const fs::path folder = set.has_parent_path() ? set.parent_path() : fs::path(".");
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().stem() == set.stem())
      fs::copy_file(entry.path(), charts / entry.path().filename(), error);
  if (error) return {};
  for (int slot : {4, 6, 8})
    std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", root.c_str());
  std::snprintf(GlobalPathsConfig.Slots[5], kPathsSlotSize, "%s/", charts.c_str());
  GetFlashStore().Start();
  return (charts / set.filename()).string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  orvane::tRenderRequest request;
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--all-layers") {
      request.AllLayers = true;
      continue;
    }
    if (i + 1 >= argc || !ParseOption(name, argv[i + 1], request)) return Usage();
    ++i;
  }
  if (!fs::is_regular_file(argv[1])) {
    std::fprintf(stderr, "orvanerender: no chart set at %s\n", argv[1]);
    return 1;
  }
  std::string root;
  request.SetPath = MakeChartFolder(fs::absolute(argv[1]), root);
  orvane::tRenderResult result;
  if (request.SetPath.empty())
    result.Error = "cannot make a chart folder under /tmp";
  else
    result = orvane::RenderChartSet(request);
  std::error_code ignored;
  if (!root.empty()) fs::remove_all(root, ignored);
  if (!result.Ok) {
    std::fprintf(stderr, "orvanerender: %s (view %d,%d,%d,%d)\n", result.Error.c_str(), result.X1, result.Y1,
                 result.X2, result.Y2);
    return 1;
  }
  std::vector<uint8_t> png;
  const std::vector<uint8_t> rgb = orvane::WidenRgb565(result.Pixels);
  if (!platform::EncodePngRgb(rgb.data(), result.Width, result.Height, png)) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  if (!out) {
    std::fprintf(stderr, "orvanerender: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %dx%d, view %d,%d,%d,%d\n", argv[2], result.Width, result.Height, result.X1, result.Y1,
              result.X2, result.Y2);
  return 0;
}
