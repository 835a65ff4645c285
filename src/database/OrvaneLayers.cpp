// Layers 277, 398 and 902: the user's chart settings turned into the chart
// library's layer states and display settings, the library's drawing of
// the view into its own raster, and the view's part of that raster copied
// into the layer canvas. "DatabaseDrawing" task, inside the job's view-slot
// lock; the library is used under the map-drawing claim.

#include <vector>

#include "chartlib/NavDraw.h"
#include "chartlib/NavRasterCopy.h"
#include "chartlib/NavSettings.h"
#include "chartlib/core/NavRasterContext.h"
#include "database/Database.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "graphics/Colours.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "kernel/UnitOptions.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

constexpr uint8_t kFirstDisplayFlag = 10;
constexpr uint8_t kSecondDisplayFlag = 255;

// The entries the chart page shows unless the user's settings say
// otherwise: 0..17, 24, 25, 28..32, 36..44, 47 and 48.
bool ShownByDefault(int32_t entry) {
  return entry <= 17 || entry == 24 || entry == 25 || (entry >= 28 && entry <= 32) ||
         (entry >= 36 && entry <= 44) || entry == 47 || entry == 48;
}

// Which entries a byte of the view slot's draw settings decides, applied
// after the defaults in this order (byte 9 overrides byte 3's entry 8).
struct tEntryByte {
  int32_t Byte;
  int32_t Entries[3];
};
constexpr tEntryByte kEntriesOfBytes[] = {
    {0, {5, -1, -1}},   {3, {8, -1, -1}},   {7, {0, -1, -1}},   {8, {1, 30, 44}},
    {9, {8, -1, -1}},   {16, {45, -1, -1}}, {17, {24, -1, -1}}, {19, {13, -1, -1}},
    {21, {16, -1, -1}}, {23, {15, -1, -1}}, {24, {36, 41, -1}},
};

// The chart library's display unit of the user's depth selector.
int32_t LibraryDepthUnit(int32_t selector) {
  if (selector == kDepthSelectorFeet) return Orvane::kNavDisplayFeet;
  if (selector == kDepthSelectorFathoms) return Orvane::kNavDisplayFathoms;
  return Orvane::kNavDisplayMetres;
}

}  // namespace

void ApplyOrvaneLayerSettings(std::vector<Orvane::NavLayerEntry>& entries,
                              const tOrvaneDrawSettings& settings) {
  for (size_t i = 0; i < entries.size(); ++i) entries[i].State = ShownByDefault(int32_t(i)) ? 1 : 0;
  for (const tEntryByte& row : kEntriesOfBytes)
    for (int32_t entry : row.Entries)
      if (entry >= 0 && entry < int32_t(entries.size()))
        entries[size_t(entry)].State = settings.Bytes[row.Byte] ? 1 : 0;
}

int32_t OrvaneDepthUnitOf(const tUnitOptions& units) { return LibraryDepthUnit(units.S[kDepthSelector]); }

void tDatabase::DrawOrvaneMaps(tMapDrawJob& job, int32_t drawMode) {
  if (!IsViewSlot(job.ViewSlot) || job.Aborted || !ViewFlags[job.ViewSlot].OrvaneInUse.load()) return;
  {
    tLockScope lock(DrawingLock);
    if (!OrvaneDraw || !OrvaneDataSet || OrvaneDataSet->Busy) return;
  }
  if (!RequestOrvaneState(kOrvaneMapDrawing, 0, 1)) return;
  Orvane::NavDraw* draw = nullptr;
  {
    tLockScope lock(DrawingLock);
    draw = OrvaneDraw;  // the claim keeps it from here on
  }
  if (draw) {
    std::vector<Orvane::NavLayerEntry> entries;
    draw->GetLayerStates(entries);
    draw->SetDisplayFlagA(kFirstDisplayFlag);
    Orvane::NavSettings& settings = GetOrvaneSettings();
    settings.SetValue40(OrvaneDepthUnitOf(GetUnitOptions()));
    draw->SetDisplayFlagB(kSecondDisplayFlag);
    tDisplaySettings display;
    tInterfaceGraphics().LoadDisplaySettings(display);
    settings.SetValue48(display.ColourScheme == kNightTheme ? kOrvaneNightPalette : kOrvaneDayPalette);
    draw->GetDisplayOption(2);
    ApplyOrvaneLayerSettings(entries, OrvaneDrawSettings[job.ViewSlot]);
    draw->SetLayerStates(entries);

    const int16_t width = job.Viewport.screenSize.first, height = job.Viewport.screenSize.second;
    if (drawMode == Orvane::kNavDrawSea) {
      int32_t mode = 0;
      OrvaneRasterCanvas = tResourceID();
      tInterfaceGraphics().CreateCanvas(job.Viewport.screenSize, 0, mode, 0, OrvaneRasterCanvas);
    }
    BindChartCanvas(drawMode == Orvane::kNavDrawSea ? 1 : 0, OrvaneRasterCanvas, width, height);
    const int32_t charts = SetOrvaneView(job, drawMode);
    if (charts <= 0) {
      DebugPrint("no nav charts found\n");
      ViewFlags[job.ViewSlot].OrvaneInUse.store(0);
    } else {
      tMercatorPoint centre = job.Viewport.rotationCentre;
      MakeAbsolute(centre, job.Viewport.origin);
      Orvane::NavGeoPoint place;
      ToOrvanePosition(centre, place);
      draw->SetViewCentre(job.Viewport.rotationDegrees, place.X, place.Y);
      const uint32_t drawStart = GetMilliseconds();
      if (draw->Draw(drawMode, 0, drawMode == Orvane::kNavDrawSea ? 1 : 0)) {
        DebugPrint("Draw Maps time=%ldms %i %i\n", long(GetMilliseconds() - drawStart), int(drawMode),
                   int(charts));
        SetChartOverlayCanvas(job.Canvas);
        tViewRasterRect rect;
        GetViewRasterRect(rect, job);
        tChartRasterPort& port = ChartRasterPort();
        const Orvane::NavPixelPlane& plane = draw->GetLayerTable();
        Orvane::NavRasterInit(*port.Library, plane.Width, plane.Height,
                              const_cast<uint32_t*>(plane.Data.data()));
        Orvane::NavRasterCopyRect(*port.Library, rect.SourceX, rect.SourceY, rect.Width, rect.Height,
                                  *port.Screen, rect.DestinationX, rect.DestinationY);
      }
    }
    ReleaseChartCanvases();
    if (drawMode == Orvane::kNavDrawPoints) OrvaneRasterCanvas = tResourceID();
  }
  RequestOrvaneState(kOrvaneFree, 0, 1);
  OrvaneFree.Set();
}
