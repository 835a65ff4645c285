// What the chart library scan hands the renderer: the raster scale limits
// of the loaded libraries' raster definitions (rasters are drawn only
// between them) and the render settings of "da5.xml", which decide by
// their alpha what is drawn over the texture band once a 3D texture file
// is listed. The demo library is scanned from the card as the unit finds
// it and drawn as the database's drawing task draws a frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LibraryScanSupport.h"
#include "da5/DA5DemoLibrary.h"
#include "database/da5/RasterTiles.h"
#include "graphics/CanvasFixture.h"
#include "graphics/PackageGraphics.h"
#include "plotter/da5/ChartRig.h"
#include "plotter/da5/MapDrawJob.h"

namespace render_settings_drawing {

using namespace library_scan;
using chart_rig::kHarbourE;
using chart_rig::kHarbourN;
using chart_rig::ViewAt;

// The render settings the demo configuration carries, with the shore
// photograph's alpha left to the case ("" leaves it unlisted).
std::string RenderSettings(const std::string& photoAlpha) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<da5><renderSettings><layersOver3D>\n"
      "<layer tagName=\"Land\" alpha=\"255\"/><layer tagName=\"Depth area\" alpha=\"255\"/>\n"
      "<layer tagName=\"Shallow area\" alpha=\"255\"/><layer tagName=\"Shore relief\" alpha=\"255\"/>\n"
      "<layer tagName=\"Shoal area\" alpha=\"255\"/><layer tagName=\"Deep area\" alpha=\"255\"/>\n";
  if (!photoAlpha.empty()) text += "<layer tagName=\"Shore photograph\" alpha=\"" + photoAlpha + "\"/>\n";
  return text + "</layersOver3D></renderSettings></da5>\n";
}

class RenderSettingsDrawingTest : public tScanTest {
protected:
  // The demo library on the card, listed again with the given side files
  // and scanned. Side files take new names each time (the device keeps what
  // it read of a name); those of the time before are taken away.
  void ScanDemo(const std::string& settings, bool textureFile) {
    if (scans_ == 0) Write("Tembra.da5", WriteDemoLibrary());
    for (const std::string& name : sideFiles_) std::remove((folders_[3] + name).c_str());
    sideFiles_.clear();
    const std::string tag = "s" + std::to_string(++scans_);
    if (!settings.empty()) sideFiles_.push_back(tag + "da5.xml");
    if (textureFile) sideFiles_.push_back(tag + "_3DTexture_.txt");
    for (const std::string& name : sideFiles_)
      Write(name, name.find("xml") != std::string::npos ? settings : tag);
    GetFlashStore().ResetForTest();
    GetFlashStore().Start();
    tEventLockExclusive hold(LibraryLock());
    database.ScanChartLibraries();
    database.RegisterLayerKinds();
  }

  // The view prepared, then each chart kind drawn, as a frame's layers are.
  static std::vector<uint16_t> Draw(const tViewport& view) {
    tTestCanvas canvas(800, 480);
    tDatabase& database = GetDatabase();
    const auto job = [&](int16_t kind) {
      tRef<tMapDrawJob> j = tRef<tMapDrawJob>::New();
      j->LayerKind = kind;
      j->Viewport = view;
      j->Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
      return j;
    };
    {
      tLockScope lock(database.ViewSlotLocks[0]);
      job(-1)->PrepareView();
    }
    for (int32_t i = 0; i < database.LayerKinds.Count; ++i) {
      const int16_t kind = int16_t(database.LayerKinds.Entries[i].LayerKind);
      if (kind < 400 || kind >= 900) continue;
      tLockScope lock(database.ViewSlotLocks[0]);
      job(kind)->DrawPasses();
    }
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) pixels.push_back(canvas.At(x, y));
    return pixels;
  }
  static int32_t Differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }

  int32_t scans_ = 0;
  std::vector<std::string> sideFiles_;
};

// Over the shore photograph north of the harbour, at 10 m per pixel.
const tViewport kPhotoView = ViewAt(kHarbourE + 5000, kHarbourN + 6000, 10);

TEST_F(RenderSettingsDrawingTest, TheTextureBandDrawsARasterOnlyWhenTheSettingsAllowIt) {
  ScanDemo("", false);
  const std::vector<uint16_t> plain = Draw(kPhotoView);
  const struct {
    const char* What;
    std::string Settings;
    bool TextureFile;
    bool PhotoDrawn;
  } cases[] = {
      {"alpha 255", RenderSettings("255"), true, true},
      {"alpha -1", RenderSettings("-1"), true, true},
      {"not listed", RenderSettings(""), true, true},
      {"alpha 0", RenderSettings("0"), true, false},
      {"alpha 128", RenderSettings("128"), true, false},
      {"alpha 0 without a 3D texture file", RenderSettings("0"), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ScanDemo(c.Settings, c.TextureFile);
    const int32_t changed = Differing(plain, Draw(kPhotoView));
    if (c.PhotoDrawn)
      EXPECT_EQ(changed, 0);
    else
      EXPECT_GT(changed, 100000) << "the photograph fills most of the view";
  }
}

// Unlisted areas are left out over the band; a texture area keeps only
// its outline.
TEST_F(RenderSettingsDrawingTest, OverTheTextureBandUnlistedAreasAreLeftOut) {
  ScanDemo("", false);
  const tViewport harbour = ViewAt(kHarbourE + 2000, kHarbourN, 3);  // the marina and the shore
  const std::vector<uint16_t> plain = Draw(harbour);
  ScanDemo(RenderSettings("255"), true);
  EXPECT_EQ(Differing(plain, Draw(harbour)), 0) << "every area listed with 255";
  std::string withoutLand = RenderSettings("255");
  withoutLand.erase(withoutLand.find("<layer tagName=\"Land\""), 35);
  ScanDemo(withoutLand, true);
  EXPECT_GT(Differing(plain, Draw(harbour)), 20000) << "the land is not filled";
}

// The demo's raster definitions put the upper raster limit at 150 m per
// pixel: the lake's relief draws at 100 and not at 200, where the lake is
// still listed; a lower limit above the view's scale keeps the shore
// photograph out as well.
TEST_F(RenderSettingsDrawingTest, RastersAreDrawnOnlyBetweenTheRasterScaleLimits) {
  ScanDemo("", false);
  EXPECT_EQ(GetRasterScaleLimits().Upper, 150.0f);
  EXPECT_EQ(GetRasterScaleLimits().Lower, 0.0f);
  const struct {
    const char* What;
    tViewport View;
    float Lower;
    bool RasterDrawn;
  } cases[] = {
      {"the relief at 100 m", ViewAt(kHarbourE + 12000, kHarbourN + 18000, 100), 0.0f, true},
      {"the relief at 200 m", ViewAt(kHarbourE + 12000, kHarbourN + 18000, 200), 0.0f, false},
      {"the photograph at 10 m", kPhotoView, 0.0f, true},
      {"the photograph below the lower limit", kPhotoView, 20.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ResetRasterScaleLimits();
    LowerRasterLowerLimit(0.0f);
    WidenRasterUpperLimit(100.0f);
    const std::vector<uint16_t> with = Draw(c.View);
    ResetRasterScaleLimits();  // no raster at any scale
    const std::vector<uint16_t> without = Draw(c.View);
    if (c.Lower > 0) {
      ResetRasterScaleLimits();
      LowerRasterLowerLimit(c.Lower);
      WidenRasterUpperLimit(100.0f);
      EXPECT_EQ(Differing(without, Draw(c.View)), 0);
      continue;
    }
    // The relief is drawn only along the shore, the photograph whole.
    if (c.RasterDrawn)
      EXPECT_GT(Differing(with, without), 3000);
    else
      EXPECT_EQ(Differing(with, without), 0);
  }
}

}  // namespace render_settings_drawing
