// The outlines of the loaded libraries' chart regions (layers 278 and
// 399): each region's outline points joined, an equal pair of points
// breaking the outline, clipped across the date line.

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

constexpr int32_t kOutlineColour = 69;
constexpr uint8_t kOutlineSkippedLevel = 2;

}  // namespace

void tDatabase::DrawLibraryOutlines(tMapDrawJob& job) {
  if (job.Aborted || !IsViewSlot(job.ViewSlot) || !job.Graphics || job.Viewport.IsEmpty()) return;
  const tLibraryReadView libraries;
  // Fills Options for this view, so it has to run before the two chart options are tested.
  job.LoadJobOptions();
  if (!job.Options.chartOption1 || !job.Options.chartOption2 || ViewFlags[job.ViewSlot].OrvaneInUse.load())
    return;
  tPackageGraphics& graphics = *job.Graphics;
  const tViewport& view = job.Viewport;
  graphics.SetColour(kSlotDraw, kOutlineColour);
  for (int32_t i = 0; i < libraries.Count(); ++i) {
    const txDA5Library library = libraries.At(i);
    if (!library || !library->IsUsable() || library->BackgroundMap || library->RomBackgroundMap) continue;
    if (!view.IntersectsRectWrapped(library->AtlasHeader.Bounds)) continue;
    for (int32_t r = 0; r < library->Blocks.Count; ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (region.Kind == kOutlineSkippedLevel || region.Points.Count < 2) continue;
      bool broken = false;
      // Each point is joined to the one before it, and the last is not joined back to the first:
      // an outline closes only if its points end where they began.
      for (int32_t p = 1; p < region.Points.Count; ++p) {
        const tMercatorPoint& a = region.Points.Elements[p - 1];
        const tMercatorPoint& b = region.Points.Elements[p];
        // A repeated point also drops the pair that follows it. With points A, B, B, C, D, the
        // line A-B is drawn, B-B sets broken, B-C is skipped and clears it, and C-D is drawn.
        if (a == b) {
          broken = true;
          continue;
        }
        if (broken) {
          broken = false;
          continue;
        }
        bool visible1 = false, visible2 = false;
        tScreenPoint first[2], second[2];
        // A segment that crosses the date line can show as two pieces, so each piece has its own
        // flag, and its end points are read only when that flag is set.
        view.ClipWorldSegmentWrapped(a, b, visible1, first, visible2, second);
        if (visible1) graphics.DrawLine(first[0].x, first[0].y, first[1].x, first[1].y, 0, true);
        if (visible2) graphics.DrawLine(second[0].x, second[0].y, second[1].x, second[1].y, 0, true);
      }
    }
  }
}
