/*
 * Draws a chart set into one raster and returns its pixels with the view and cell counts.
 * RenderChartSet adds the chart to the shared cache under a data set of its own, passes that set
 * to Draw and closes the chart again before the set goes out of scope. Draw settles the view,
 * writes the unit and colours to the shared settings, then draws the asked kinds in order through
 * one NavDraw. Failures it handles come back as text with Ok left false.
 */
#include "orvane/OrvaneRender.h"

#include <algorithm>
#include <memory>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavException.h"
#include "chartlib/NavSettings.h"

namespace orvane {

namespace {

// The cell components (kinds 0, 1 and 2) and the station components (3 in
// the ".nv2", 4 and 5 the ".bp2" and ".bp3" beside it), as the host opens a
// set: the stations' symbols are drawn after kind 1. A set without one of
// them opens without it.
constexpr uint32_t kSetKinds = 0x07 | 0x08 | 0x20 | 0x40;
constexpr int32_t kOpenFileLimit = 2;

// The set's kind-0 extent, widened about its middle to the raster's
// proportions.
bool SetExtent(Orvane::NavChartDataSet& set, int32_t width, int32_t height, tRenderResult& out) {
  const Orvane::NavComponentSummary* summaries = nullptr;
  int32_t count = 0;
  if (!set.ListCellComponents(0, nullptr, 0, summaries, count)) return false;
  Orvane::NavRect e = summaries[0].Extent;
  for (int32_t i = 1; i < count; ++i) {
    const Orvane::NavRect& r = summaries[i].Extent;
    e = Orvane::NavRect{std::min(e.X0, r.X0), std::min(e.Y0, r.Y0), std::max(e.X1, r.X1),
                        std::max(e.Y1, r.Y1)};
  }
  // Each edge becomes a double before the subtraction, as the difference of two int32 values can
  // overflow int32.
  const double across = double(e.X1) - e.X0, up = double(e.Y1) - e.Y0;
  // The coarser of the two scales fits both axes. For 1280x768 and an extent of 128000 by 38400,
  // 100 beats 50 metres per pixel, so the view becomes 128000 by 76800.
  const double metres = std::max(across / width, up / height);
  const double cx = (double(e.X0) + e.X1) / 2, cy = (double(e.Y0) + e.Y1) / 2;
  out.X1 = int32_t(cx - metres * width / 2);
  out.X2 = int32_t(cx + metres * width / 2);
  out.Y1 = int32_t(cy - metres * height / 2);
  out.Y2 = int32_t(cy + metres * height / 2);
  return true;
}

void SetLayers(Orvane::NavDraw& draw, bool allLayers) {
  std::vector<Orvane::NavLayerEntry> layers;
  draw.GetLayerStates(layers);
  if (allLayers)
    for (Orvane::NavLayerEntry& layer : layers) layer.State = 1;
  draw.SetLayerStates(layers);
}

// Two pixels share a 32-bit word, the even x in the low half: x = 5 is the upper half of word 2.
// Rows advance by BytesPerRow, so padding past Width is left out.
std::vector<uint16_t> RasterPixels(const Orvane::NavPixelPlane& plane) {
  std::vector<uint16_t> pixels;
  pixels.reserve(size_t(plane.Width) * size_t(plane.Height));
  const size_t words = size_t(plane.BytesPerRow() / 4);
  for (int32_t row = 0; row < plane.Height; ++row)
    for (int32_t x = 0; x < plane.Width; ++x)
      pixels.push_back(uint16_t(plane.Data[size_t(row) * words + size_t(x >> 1)] >> ((x & 1) * 16)));
  return pixels;
}

tRenderResult Draw(Orvane::NavChartDataSet& set, const tRenderRequest& request) {
  tRenderResult out;
  out.X1 = request.X1, out.Y1 = request.Y1, out.X2 = request.X2, out.Y2 = request.Y2;
  // Four zeros mean that no view was given; only then does SetExtent run and fill the corners.
  if (out.X1 == 0 && out.Y1 == 0 && out.X2 == 0 && out.Y2 == 0 &&
      !SetExtent(set, request.Width, request.Height, out)) {
    out.Error = "the set has no chart cells";
    return out;
  }
  // Set on every call that reaches here, so a request doesn't inherit the values of an earlier
  // one.
  Orvane::NavSettings& settings = GetOrvaneSettings();
  settings.SetValue40(request.DepthUnit);
  settings.SetValue48(request.ColourScheme);
  std::unique_ptr<Orvane::NavDraw> draw;
  try {
    draw = std::make_unique<Orvane::NavDraw>(&set, 0, 1, 20, 1);
  } catch (const Orvane::NavException&) {
    out.Error = "the drawing context could not be set up";
    return out;
  }
  // The chart page's options.
  draw->SetIntOption(request.OutlineMode);
  draw->SetDisplayFlagA(10);
  draw->SetDisplayFlagB(255);
  draw->GetDisplayOption(2);
  SetLayers(*draw, request.AllLayers);
  // Summed in 64 bits, as two large corners can overflow int32.
  const int32_t cx = request.CentreGiven ? request.CentreX : int32_t((int64_t(out.X1) + out.X2) / 2);
  const int32_t cy = request.CentreGiven ? request.CentreY : int32_t((int64_t(out.Y1) + out.Y2) / 2);
  bool drawn = false;
  for (int32_t kind : request.Kinds) {
    const int32_t cells = draw->SetView(out.X1, out.Y1, out.X2, out.Y2, kind, 0);
    out.CellCounts.push_back(cells);
    draw->SetViewCentre(request.Rotation, cx, cy);
    // Draw stands left of the || so that it runs for each kind; the other way round, the first
    // success would skip the rest.
    drawn = draw->Draw(kind, 0, kind == Orvane::kNavDrawSea ? 1 : 0) || drawn;
  }
  out.Width = set.RasterWidth();
  out.Height = set.RasterHeight();
  out.Pixels = RasterPixels(draw->GetLayerTable());
  out.Ok = drawn;
  if (!drawn) out.Error = "no cell of the set was drawn for this view";
  return out;
}

}  // namespace

tRenderResult RenderChartSet(const tRenderRequest& request) {
  Orvane::NavChartDataSet set(request.Width, request.Height, kOpenFileLimit);
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t chart = cache.AddChart(set, request.SetPath, -1, -1, kSetKinds, 0);
  if (chart < 0) {
    tRenderResult out;
    out.Error = "cannot open the chart set " + request.SetPath;
    return out;
  }
  tRenderResult out = Draw(set, request);
  cache.CloseChart(set, chart);
  return out;
}

std::vector<uint8_t> WidenRgb565(const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint16_t p : pixels) {
    const uint8_t red = uint8_t(p >> 11), green = uint8_t((p >> 5) & 63), blue = uint8_t(p & 31);
    // Repeating the top bits maps full scale to 255, not 248: red 31 gives 248 | 7, and red 16
    // gives 128 | 4 = 132.
    rgb.insert(rgb.end(), {uint8_t(red << 3 | red >> 2), uint8_t(green << 2 | green >> 4),
                           uint8_t(blue << 3 | blue >> 2)});
  }
  return rgb;
}

}  // namespace orvane
