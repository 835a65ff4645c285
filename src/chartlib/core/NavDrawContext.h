#pragma once
// The chart drawing context: the raster over the caller's pixels, the
// view's rotation and second store, the fonts, the layer states the user's
// chart options set, and what the area and line drawing keep between
// features (the fill's edge table, the kept rings, the line decorations).
// Beside it, the draw options the chart drawing hands to every object.
//
// Thread ownership: a drawing context and its options belong to one drawing
// job at a time. The font, symbol and pattern registries are process-wide
// and filled once, whichever set-up comes first (std::call_once); later
// set-ups only link them, so two tasks may each set up and draw their own
// context at once.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chartlib/NavCellChoice.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavViewTurn.h"

namespace Orvane {

inline constexpr int32_t kNavLayerStates = 50;
inline constexpr int32_t kNavRoleColours = 11;  // role colour n in slot n (1..10)
inline constexpr int32_t kNavPaletteColours = 30;

// Chart modes: 2 normal; 3 and 4 change symbol choice and layer defaults;
// 5 counts as 2 wherever 2 is not tested for itself.
inline constexpr int32_t kNavChartModeNormal = 2;

struct NavDrawOptions {
  int32_t DepthUnit = 1;       // 1 metres, 2 feet, 3 fathoms
  uint8_t DisplayFlagB = 255;  // deepest contour shown (255 all, 0 none)
  uint8_t DisplayFlagA = 20;   // shade depth
  uint8_t Reserved[2] = {0, 0};
  int32_t ThirdValue = 2;    // 1: no light symbols
  int32_t SymbolSize = 1;    // 2 large
  int32_t SymbolStyle = 2;   // 1 plain, 2 full
  int32_t SeabedValue = 1;   // 1: no seabed areas
  int32_t ColourScheme = 1;  // 2 the second scheme
  int32_t SchemeValue = 1;   // 4: two-layer depth contours; not 2: shoreline-lake fills dropped
  int32_t Spare = 1;
  std::array<uint16_t, kNavRoleColours> Roles = {};
  int32_t ChartMode = kNavChartModeNormal;
  double SoundingLimit = -1.0;  // negative: none
  double SecondLimit = -1.0;
  std::array<uint16_t, kNavPaletteColours> Palette = {};
};

// The decorations a line style asks of the chunk drawing, per feature.
struct NavLineDecorations {
  bool Arrows = false;
  bool Symbols = false;
  bool TextLabel = false;
  int32_t EndSymbol = 0;  // 0, 11, 12 or 13
};

struct NavDrawContext {
  NavRasterContext Raster;
  NavViewBlock View;
  const NavFontSlots* Fonts = nullptr;
  std::array<int32_t, kNavLayerStates> LayerStates = {};
  // The view's mapping of the current cell's grid units onto pixels and the
  // pixel rectangles where that cell is drawn (the view set-up's).
  NavPixelTransform Transform;
  NavRectList CellRects;
  NavLineDecorations Decorations;
  std::unique_ptr<NavAreaFill> Fill;
  std::unique_ptr<NavRingBuffer> Rings;
  // One line of a feature in pixels, {count of ints, x0, y0, ...}, and the
  // visible cells' outlines (both rebuilt per object).
  std::vector<int32_t> Line;
  std::array<NavCellOutline, kNavCellRectangles> Outlines = {};
  int32_t OutlineCount = 0;
};

inline constexpr std::array<uint16_t, 16> kNavSymbolPalette = {0x0000, 0x8000, 0x0400, 0x8400, 0x0010, 0x8010,
                                                               0x0410, 0xC618, 0x8410, 0xF800, 0x07E0, 0xFFE0,
                                                               0x001F, 0xF81F, 0x07FF, 0xFFFF};

// The raster on pixels (width × height 16-bit pixels, rows of whole 32-bit
// words), the rotation centred on it, the symbol palette, the second store
// and the fill's tables; the first set-up of the process registers the six
// fonts from baseFontSlot, the symbol and pattern sets. A later set-up with
// another base links the first one's slots. The first error is returned.
uint32_t NavCoreInitDrawContext(NavDrawContext& context, uint32_t* pixels, int32_t width, int32_t height,
                                int32_t baseFontSlot);

// Whether the view is turned far enough for the drawing to turn points.
bool NavDrawTurned(const NavDrawContext& context);
// The outlines of the visible cells: their rectangles, or the rectangles
// turned with the view.
void NavDrawBuildOutlines(NavDrawContext& context);
// The current line (context.Line) as a polyline within each cell's outline.
uint32_t NavDrawLineInCells(NavDrawContext& context);

// Walks the runs of a feature line by line: the points of one line (its
// batches joined) are mapped to pixels through the transform, turned with
// the view, left in context.Line and handed to onLine(flag), flag being
// the run flag of the line. Lines of fewer than two points are passed
// over. The first error of onLine ends the walk.
template <typename F>
uint32_t NavDrawFeatureLines(NavDrawContext& context, NavChartContext& chart, NavObjectRecord& object,
                             NavFeatureRecord& feature, F&& onLine);
uint32_t NavDrawMapBatch(NavDrawContext& context, const NavRunBatch& batch);
uint32_t NavDrawFinishLine(NavDrawContext& context);

template <typename F>
uint32_t NavDrawFeatureLines(NavDrawContext& context, NavChartContext& chart, NavObjectRecord& object,
                             NavFeatureRecord& feature, F&& onLine) {
  NavPointRun run;
  NavRunBatch batch{};
  context.Line.assign(1, 0);
  // Every call reads at least one entry or ends the runs; the guard only
  // bounds a reader that would not.
  for (int32_t guard = 0; guard < (1 << 24); ++guard) {
    const uint32_t result = NavCoreNextPointRun(chart, object, feature, run, batch);
    if (NavIsError(result)) return result;
    NavDrawMapBatch(context, batch);
    const bool finished = object.State == kNavRunsFinished || object.State == kNavObjectNone;
    if (result == kNavRunNewLine || finished) {
      if (NavDrawFinishLine(context) == kNavOk) {
        const uint32_t drawn = onLine(run.Flag);
        if (NavIsError(drawn)) return drawn;
      }
      context.Line.assign(1, 0);
    }
    if (finished) break;
  }
  return kNavOk;
}

}  // namespace Orvane
