#pragma once
// The chart library's drawing front for one chart view. The host sets its
// options and layer states, gives it the view (two Mercator corners, then
// the rotation and its centre) and asks for a draw kind: 3 sea areas, 4
// lines and areas, 1 points, labels and chart outlines, then the item
// lists. Each kind sweeps the visible cells, each sweep with its class mask,
// through the core's cell renderer into the draw settings' 16-bit raster,
// which the host copies from. A cell that fails is disabled in its chart
// set and, when the host asked for a clear, the view is chosen again and
// drawn once more without it.
//
// Failures of the drawing run are NavInternalError with kNavDrawSource and
// kind 5 (the lines below); the run catches them and answers false. The
// constructor throws kNavDrawSetUpLine, kind 6, when the core refuses the
// drawing context.
//
// Thread ownership: none inside. The host calls it from its chart drawing
// task and its point-query handler under its drawing lock (database's
// Orvane claim), one call at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chartlib/NavCellChoice.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDrawSettings.h"
#include "chartlib/NavItemLists.h"
#include "chartlib/NavLayerStates.h"
#include "chartlib/NavView.h"

namespace Orvane {

class NavCodeMask;
struct NavFoundFeature;

// The raster the host's chart layers copy from.
inline constexpr int32_t kRasterWidth = 1280;
inline constexpr int32_t kRasterHeight = 768;
inline constexpr int32_t kRasterBytesPerPixel = 2;

inline constexpr const char* kNavDrawSource = "..\\NavInterface\\NavDraw";
inline constexpr int32_t kNavDrawSetUpLine = 470;
inline constexpr int32_t kNavSeaNoSlotLine = 1356;
inline constexpr int32_t kNavSeaRendererLine = 1376;
inline constexpr int32_t kNavSecondPassLine = 1420;
inline constexpr int32_t kNavLinesNoSlotLine = 1459;
inline constexpr int32_t kNavLinesRendererLine = 1480;
inline constexpr int32_t kNavPointsNoSlotLine = 1538;
inline constexpr int32_t kNavPointsRendererLine = 1559;
inline constexpr int32_t kNavTopNoSlotLine = 1624;
inline constexpr int32_t kNavTopRendererLine = 1645;

// Draw kinds.
inline constexpr int32_t kNavDrawPoints = 1;
inline constexpr int32_t kNavDrawSea = 3;
inline constexpr int32_t kNavDrawLinesAndAreas = 4;

// The layer state that shows the chart outlines.
inline constexpr int32_t kNavOutlineLayer = 13;
inline constexpr int32_t kNavCellLists = 3;

// An extent in the library's position units.
struct NavExtent {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Where the last drawing run failed: the line and kind caught, the list,
// and the cell's chart index and number. Line -1: none yet.
struct NavDrawFailure {
  int32_t Line = -1;
  int32_t Kind = -1;
  int32_t List = -1;
  int32_t ChartIndex = -1;
  int32_t CellNumber = -1;
};

class NavDraw {
public:
  // Over the data set (not owned; null gives the host's raster size and a
  // view that refuses every corner). simplify 1 lightens kind 1 and the
  // point queries; widen non-zero widens each cell by 64 pixels in kind 1's
  // last two sweeps.
  NavDraw(NavChartDataSet* dataSet, uint8_t simplify, uint8_t widen, int32_t queryLimit, int32_t detailMode);
  NavDraw(const NavDraw&) = delete;
  NavDraw& operator=(const NavDraw&) = delete;
  virtual ~NavDraw();

  // Option setters: true when the value changed, except SetDataSetOption,
  // which answers true when the byte already had the value (and changes
  // nothing) and false without a data set.
  bool SetIntOption(int32_t outlineMode);
  bool SetDataSetOption(uint8_t option);
  bool SetDisplayFlagA(uint8_t value);
  bool SetDisplayFlagB(uint8_t value);
  // The symbol style: 1 gives 1, anything else 2; the role colours follow.
  bool GetDisplayOption(int32_t n);

  // Appends the 49 layers from the chart mode's default states (which the
  // state table takes): the array's size.
  int32_t GetLayerStates(std::vector<NavLayerEntry>& layers);
  // Writes the layers' states into the table and hands it to the core;
  // false for an empty array.
  bool SetLayerStates(const std::vector<NavLayerEntry>& layers);

  // Chooses the cells of the view (Mercator metres, x2 < x1 crossing the
  // date line): the count of list 0, or 0.
  int32_t SetView(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t drawKind, uint8_t detailFlag);
  void SetViewCentre(int32_t rotationDegrees, int32_t centreX, int32_t centreY);
  bool Draw(int32_t drawKind, uint8_t maskFlag, uint8_t clearFlag);
  bool DrawPasses(int32_t drawKind, uint8_t maskFlag, uint8_t clearFlag);
  // Prepares the drawing context for one visible cell: its file slot, or -1.
  int32_t GetCellIndex(int32_t list, int32_t column, NavDrawSettings& settings);
  void DrawChartOutlines();
  const NavPixelPlane& GetLayerTable() const { return settings_->Raster; }

  // --- queries on the state of the last SetView (NavDrawQueries.cpp)

  // Lists the charts whose cell components of kind 0 meet the view at
  // level 0: their number, 0 when none. Their cells stay readable while
  // the charts are open.
  int32_t QueryFeatures();
  // The cell count of listed chart n; 0 out of range.
  int32_t GetFoundKind(int32_t n) const;
  // Chart n's extent unwrapped against the view; false out of range or
  // when it does not meet the view.
  bool GetFoundExtent(int32_t n, int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const;
  // Cell descriptor m of listed chart n; null when either is out of range.
  const NavCellDescriptor* GetFoundAttribute(int32_t n, int32_t m) const;
  // The item lists' records whose symbols lie in the square of half side
  // radius about (x, y), at most 400: 1 when one was appended.
  int32_t QueryArea(int32_t x, int32_t y, int32_t radius, NavFeatureInfoList& results);
  // What lies within radius metres of (x, y): with options word 0 the item
  // lists first, then the points, lines and areas of the visible cells, one
  // info per distinct feature, points before lines before areas, at most
  // the query limit in all. True when results holds an entry. The layer
  // states, the class set and the view are left as they were.
  bool GetFeatureInfoAt(int32_t x, int32_t y, int32_t radius, NavFeatureInfoList& results,
                        const NavCodeMask& options);
  // Fills info from a hit in the cell component of list k on the file slot:
  // its URL names the chart file, the hit's class and code and map id;
  // false when the feature cannot be read.
  bool MakeFeatureInfo(const NavFoundFeature& hit, int32_t slot, int32_t mapId, int32_t list,
                       NavFeatureInfo& info);

  NavChartDataSet* DataSet() const { return dataSet_; }
  const NavView& View() const { return *view_; }
  NavDrawSettings& Settings() { return *settings_; }
  NavLayerStates& Layers() { return *layers_; }
  NavItemLists& Items() { return *items_; }
  int32_t CellCount(int32_t list) const;
  const NavVisibleCell* Cells(int32_t list) const;
  int32_t OutlineMode() const { return outlineMode_; }
  int32_t QueryLimit() const { return queryLimit_; }
  const NavDrawFailure& LastFailure() const { return failure_; }

  // The raster pixel placed on the view's anchor by the last draw.
  int32_t RasterAnchorX = kRasterWidth / 2;
  int32_t RasterAnchorY = kRasterHeight / 2;

private:
  struct tSweep {
    int32_t List = 0;
    int32_t NoSlotLine = 0;
    int32_t RendererLine = 0;
    bool ChartCellSlot = false;  // the chart context's cell, not the entry's
    bool Widen = false;
  };

  void CopyHostSettings();
  bool ClearRaster(int32_t drawKind);
  void RunKind(int32_t drawKind, uint8_t maskFlag);
  void DrawPoints();
  void DrawSea(uint8_t maskFlag);
  // Sweeps one list; notes (when given) take each column's second-pass flag.
  void Sweep(const tSweep& sweep, std::vector<uint8_t>* notes = nullptr);
  void DrawCellObjects(const tSweep& sweep, int32_t slot, std::array<int32_t, 3>& state);
  void DrawSecondPass(int32_t column);
  // The data set's text table for the slot, loaded; null when none.
  NavTextTable* LoadedTexts(int32_t slot);
  void WidenCell(NavChartContext& chart);
  void PrepareRotation();
  // The three lists chosen for the view over the reach; false when list 0
  // has no cell.
  bool ChooseCells(int32_t drawKind, const NavCellReach& reach);
  // Before a run: a turned view's cells chosen again over the ground its
  // raster shows (and the view's own again once it is no longer turned);
  // false when list 0 is then empty.
  bool FollowTurn();
  NavCellReach TurnedReach() const;
  void ReachTurnedGround(NavChartContext& chart) const;
  static void ReachPastRaster(NavRectList& rects, const NavDrawSettings& settings, const NavRect& border);
  void OutlineRect(NavRect rect);
  void DisableFailingCell(int32_t line, int32_t kind);

  struct tPointQuery;
  bool SearchCells(tPointQuery& q);
  bool SearchCell(tPointQuery& q, int32_t list, int32_t column);
  void TakeHits(tPointQuery& q, int32_t column, int32_t slot, int32_t list, int32_t count);
  void TakeInfo(tPointQuery& q, std::unique_ptr<NavFeatureInfo> info, const NavFoundFeature& hit,
                int32_t index, int32_t column, int32_t slot);
  void CloseChain(tPointQuery& q, int32_t column, int32_t slot, int32_t list);

  int32_t cellFilter_ = -1;
  NavChartDataSet* dataSet_;
  uint8_t simplify_;
  uint8_t widen_;
  int32_t queryLimit_;
  int32_t outlineMode_ = 2;
  int32_t detailMode_;
  std::array<std::vector<NavVisibleCell>, kNavCellLists> lists_;
  std::array<int32_t, kNavCellLists> counts_ = {0, 0, 0};
  std::unique_ptr<NavDrawSettings> settings_;
  std::unique_ptr<NavView> view_;
  std::unique_ptr<NavLayerStates> layers_;
  std::unique_ptr<NavItemLists> items_;
  int32_t rotation_ = 0;
  int32_t centreX_ = 0, centreY_ = 0;
  // What the lists were chosen over, and for which draw kind.
  NavCellReach reach_;
  int32_t chosenKind_ = 0;
  // The entry the run is on, for disabling it when the run fails.
  int32_t currentList_ = -1;
  int32_t currentColumn_ = -1;
  NavDrawFailure failure_;
  // The charts QueryFeatures listed: a copy, as the data set's list is
  // remade by every listing (a view, the chart outlines).
  std::vector<NavComponentSummary> found_;
};

}  // namespace Orvane
