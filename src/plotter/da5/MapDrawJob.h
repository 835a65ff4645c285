#pragma once
// One job of the chart renderer: a chart layer of a plotter frame (queued by
// the "Database" task, drawn by "DatabaseDrawing"), the view preparation of
// a frame (layer -1), or one map object drawn at once for a page
// (tDatabase::DrawView). It carries the layer canvas and its view, where
// the answer goes, and everything the passes keep while they draw: the
// colour remap, the options of its view slot (read once per job), the
// integer projection of the region being drawn, the area clipper, the
// area fill batch, the deferred symbols and the relief statistics.
//
// The job's view slot is the "active" slot of every option it reads.
//
// Where the renderer lives: the view preparation (level choice, regions and
// their tiles, the base map and coarser levels drawn only where the regions
// over them leave room, the coverage background) in ViewPreparation.cpp;
// the passes and tile walk in DrawPasses.cpp; points and labels in
// PointFeatures.cpp and PointStyle.h, station symbols in StationSymbols.cpp,
// lines in LineFeatures.cpp, areas in AreaFeatures.cpp, rasters in
// RasterFeatures.cpp, the library outlines in DatabaseLayers.cpp, all
// reading their geometry through StepGeometry.h; the final pass of deferred
// symbols, single map objects and highlights in MapObjects.cpp; the
// searches (HitTest, FindNearestFeatures, FindFeatureByName, PrepareSearch)
// in FeatureSearch.cpp with their state in SearchState.h, the name and
// address records in NameRecords.cpp; a perspective frame's labels in
// LabelDrawing.h. The sonar's mode word reaches a job through
// ModeWordSource.h, which the program fills at start-up.
//
// Thread ownership: a queued job's abort flag and links change only under
// the database's drawing lock; a job taken by the drawing task (or made on
// a page's stack by DrawView) belongs to that thread, which draws it under
// its view slot's lock.

#include <cstdint>
#include <utility>
#include <vector>

#include "database/DrawingLists.h"
#include "database/GrowableArray.h"
#include "database/da5/DA5Tables.h"
#include "database/da5/LibraryIcons.h"
#include "graphics/PackageGraphics.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "plotter/PlotterOptions.h"
#include "plotter/Viewport.h"
#include "plotter/da5/AreaClipper.h"
#include "plotter/da5/ColourRemap.h"
#include "plotter/da5/FixedProjection.h"
#include "plotter/da5/RenderTextures.h"
#include "plotter/da5/SearchState.h"
#include "plotter/da5/StepGeometry.h"

class tAreaAttributes;
class tAreaStyleHeader;
class tDA5Library;
class tFileRead;
class tLineAttributes;
class tLineStyleAttributes;
class tPointAttributes;
class tPointStyleAttributes;
struct tRecordHeader;
template <class tStyle>
class tStyleHeader;
using tPointStyleHeader = tStyleHeader<tPointStyleAttributes>;
using tLineStyleHeader = tStyleHeader<tLineStyleAttributes>;

// What the drawing task sets in a job made from a layer request.
inline constexpr int16_t kJobFromLayerRequest = 2;
// The pass of the deferred symbols, after every numbered pass.
inline constexpr int16_t kFinalPass = 255;
// The image sets the renderer draws from.
inline constexpr int32_t kStationImageSet = 2;
inline constexpr int32_t kNoSymbol = 20000;
// The deferred symbols a job keeps at most.
inline constexpr int32_t kDeferredSymbolLimit = 3000;

// Road shields a line record places at most.
inline constexpr int32_t kShieldLimit = 30;

// A line style as the canvas draws it: its line style number (0..18) and
// its width in pixels.
struct tLineDrawStyle {
  int32_t CanvasStyle = 0;
  int32_t Width = 0;
  int32_t Scale = 0;   // the canvas's line width for the wide styles
  int32_t Offset = 0;  // the canvas's line offset (kind 2)
  bool Dashed = false;
};
// The width and canvas style of a line style entry at a view's ground
// scale (metres per pixel); false when it is not drawn there.
bool LineStyleAtScale(const tLineStyleAttributes& style, float groundMetresPerPixel, tLineDrawStyle& out);

// A shield position along a line: the screen point and the angle.
struct tShieldPosition {
  tScreenPoint Point;
  int16_t Angle = 0;
};
// A segment's angle brought into -90..90 and snapped near the axes.
int32_t ShieldAngle(int32_t dx, int32_t dy);

// The squared pixel distance from p to the segment a-b, each axis's
// offset first reduced by half the line's width (not below 0); the nearest
// point of the segment is left in nearest.
int64_t SegmentDistance(tScreenPoint32 p, tScreenPoint32 a, tScreenPoint32 b, int32_t halfWidth,
                        tScreenPoint32& nearest);

// Names compare by the libraries' collation: a shorter filter as a prefix
// unless whole, with the accent-folded name as a second try.
bool CompareNamePrefix(const tString& name, const tString& filter, bool whole, bool secondTry);

// The name of a highway exit: "Exit" and its number, or "Mile" and its
// mile marker when it has no number, worded in the phrase table the
// selector picks (0: English). Any thread may build it.
tString BuildExitLabel(const tString& number, int32_t mileMarker, int32_t language);
tString BuildExitLabel(const tPointAttributes& exit, int32_t language);

// The depth between contours: the inverse-distance mean of the quadrants'
// values (8.8 fixed-point metres), in the height unit of a selector,
// rounded; false when no quadrant holds a contour. A contour at distance 0
// gives its own value.
bool ContourDepthEstimate(const tContourQuadrant (&quadrants)[4], int32_t heightSelector, int32_t& value);

// The house number at a point of a street: the numbers of the street run
// from first to last along its length; a street of no length gives first.
struct tHouseNumbers {
  int32_t First = 0, Last = 0;
  bool OneSided = false;
};
int32_t InterpolateHouseNumber(const tHouseNumbers& numbers, int64_t lengthBefore, int64_t length);

// Address entry index of a library, the entry of street index of its
// street index: the postal name text and the place record (city, county,
// state and country; bit 1 of its value puts the house number after the
// street name). False, with both left empty, when the library has no
// address entries or an index lies outside a table. The stream's position
// is kept.
struct tDA5NameRecord;
bool ReadNameRecordAt(const tDA5Library& library, tFileRead& stream, int32_t index, tString& name,
                      tDA5NameRecord& place);
// The texts a point record carries for its place card, into the feature
// built from it: the address entry's postal text and place names (texts 0
// and 1..4), the long name with the further names after it (further text
// 0; flag 1 marks a record that has further names), the phone and the
// address line (further texts 1 and 2), the record's own second and first
// texts standing for those two. libraryIndex: the library's place in the
// database's list, whose name tables the texts come from. The stream's
// position is kept.
class tDBPointFeature;
void AddPointPlaceCard(const tDA5Library& library, tFileRead& stream, int16_t libraryIndex,
                       tPointAttributes& point, tDBPointFeature& feature);
// A found street's address: the house number and the street name (in the
// order its place record asks), then the place line when the library
// carries place data for the street (street -1: none).
tString StreetAddressText(const tDA5Library& library, tFileRead& stream, int32_t street, int32_t number,
                          const tString& streetName);

// A symbol the line drawer leaves for the final pass.
struct tDeferredSymbol {
  tString Name;
  int32_t IconIndex = -1;  // -1: the definition's own symbol
  int32_t Library = 0;
  int16_t X = 0, Y = 0;
  int16_t FeatureCode = 0;
  uint16_t Angle = 0;
};

// A tide or current value predicted for a station, as the station symbols
// draw it.
struct tTideValue {
  bool Known = false;
  double Height = 0, Low = 0, High = 0;  // metres
};
struct tCurrentValue {
  bool Known = false;
  double Speed = 0;      // knots
  double Direction = 0;  // degrees
};

// What a job learnt of one feature code of a library (filled on first use).
struct tJobCode {
  bool Looked = false;
  bool HasInfo = false;
  tFeatureCachedInfo Info;
  bool DefinitionLooked = false;
  tRef<tFeatureDefinition> Definition;
  bool TextureLooked = false;
  int32_t TextureAlpha = kTextureNotListed;  // the render settings' alpha of its name
};

class tMapDrawJob : private tPolygonOutput {
public:
  tMapDrawJob() : ColourRemap(kStandardColourRemap) {}
  tMapDrawJob(const tMapDrawJob&) = delete;
  tMapDrawJob& operator=(const tMapDrawJob&) = delete;

  // --- entry points
  // Layer -1: decides whether the view slot is drawn from Orvane charts
  // and, for DA5, chooses the visible regions, loads their tiles and fills
  // their coverage.
  void PrepareView();
  // The drawing passes of the job's layer kind.
  void DrawPasses();
  // One map object at a screen offset (DrawView); extra is the halo flag.
  void DrawMapObject(const tResourceID& object, tScreenPoint offset, int32_t extra);

  // --- passes (DrawPasses.cpp)
  void DrawPass();
  // Reads the view slot's options and unit options once for the job.
  void LoadJobOptions();

  // --- projection and area clipping
  void SetProjection(int32_t extent, int32_t step);
  void SetProjectionForRegion(const tDA5Block& region);
  // Fixed-point screen point of (y, x) relative to the view origin.
  tScreenPoint32 ProjectPoint(int32_t y, int32_t x) const { return Projection.Project(y, x); }
  tScreenPoint32 ProjectViewPoint(const tMercatorPoint& world) const;
  void BeginClippedArea(tScreenPoint32 first, int32_t fillMode);
  void ClippedAreaLineTo(tScreenPoint32 p);
  void EndClippedArea(int32_t fillMode);
  bool IsNearView(tScreenPoint32 p) const;
  bool IsNearViewForText(tScreenPoint32 p) const;

  // --- point features (PointFeatures.cpp)
  void DrawPointFeatures(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                         const tFeatureDefinition& definition);
  // The style of a list for the view's scale and the job's pass, or null.
  const tPointStyleHeader* SelectStyleForScale(const tPointStyleHeader* styles, int32_t count) const;
  struct tPointText {
    bool HasText = false;
    bool HasSymbol = false;
    int32_t Symbol = kNoSymbol;
    uint32_t Flags = 0;
  };
  // The label's font and colours of a style; the canvas takes them at once
  // or, without applyNow, at ApplyLabelState.
  tPointText SetupPointText(const tDA5Library* library, int16_t code, const tPointStyleHeader& style,
                            bool applyNow = true);
  void ApplyLabelState();
  void DrawPointLabel(const tString& text, const tPointStyleHeader& style, tScreenPoint point, uint32_t flags,
                      bool rotate, int32_t angle);
  // The final pass and what the line drawer adds to it.
  void DrawDeferredSymbols();
  void AddDeferredSymbol(const tString& name, int32_t library, int32_t iconIndex, int16_t code,
                         tScreenPoint point, uint16_t angle);
  // Station symbols (StationSymbols.cpp).
  void DrawTideStation(tScreenPoint point, const tTideValue& value, int32_t variant);
  void DrawCurrentArrow(tScreenPoint point, const tCurrentValue& value, bool halo);
  // Whether a point record at a position is one of the highlighted
  // features (the chart page draws those).
  bool IsHighlighted(const tMercatorPoint& position, const tString& label) const;

  // --- lines (LineFeatures.cpp), areas (AreaFeatures.cpp), rasters
  // (RasterFeatures.cpp)
  // The style of a list for the view's scale and the job's pass, or null.
  const tLineStyleHeader* SelectLineStyle(const tLineStyleHeader* styles, int32_t count) const;
  const tAreaStyleHeader* SelectAreaStyle(const tAreaStyleHeader* styles, int32_t count) const;
  tString DepthRangeLabel(const tAreaAttributes& record) const;
  // Sets the canvas up for a line style; false when it is not drawn.
  bool SetupLineStyle(const tLineStyleAttributes& style, tLineDrawStyle& out);
  // Fills the open area batch (the passes end with it).
  void FlushFillBatch();
  // Fills the open batch before its key changes: at a clipped region's
  // end, or where an area of the layer is left out. The outlines' second
  // sweep still runs.
  void CloseFillBatch();
  // The name of street n of a library's street index, with its prefix
  // and suffix phrases (empty when there is none).
  tString BuildStreetName(tDA5Library& library, tFileRead& stream, int32_t street);

  // --- searches (FeatureSearch.cpp); each on a job of its own
  // The map feature under the cursor; found, with its id, names, kind and
  // flags, or a value text (a depth between contours, a height).
  struct tHitResult {
    bool Found = false;
    tResourceID Id;
    tString Name, SecondName;
    int32_t Kind = 15;
    int32_t Flags = 1;
    tString ValueText;
  };
  tHitResult HitTest(const tMercatorPoint& position, tScreenPoint offset, int32_t pointTolerance,
                     int32_t lineTolerance);
  bool FindFeatureByName(const tMercatorPoint& position, const tString& name, tResourceID& id);
  void FindNearestFeatures(const tLatLon& position, const tMercatorPoint& mercator, const tString& category,
                           const tString& subcategory, const tString& nameFilter, bool nameFilterFlag,
                           bool wholeName, tNearestCallback callback, double maximumMiles);
  // The nearest street within radius metres: its library and name indices.
  bool PrepareSearch(const tMercatorPoint& position, int32_t radius, int16_t& library,
                     std::vector<int32_t>& names);
  void SearchFeatures();
  std::vector<int16_t> SearchedLibraries() const;

  // --- what the layer request gives
  tResourceID Canvas;  // emptied when the job completes
  int16_t LayerJobNumber = 0;
  int16_t LayerKind = 0;
  int16_t ViewSlot = 0;
  tResourceID ExtraResource;
  int16_t JobState = 0;
  uint8_t PerspectiveFlag = 0;
  uint8_t SymbolInProgress = 0;
  // Tests: a flat view's symbols and labels are collected in the label
  // list, as a perspective view's are, instead of drawn, so that where
  // they stand can be measured.
  uint8_t CollectsLabels = 0;
  uint8_t FrameFlag = 0;
  int32_t FrameValue = 0;
  int32_t Language = 0;
  tViewport Viewport;
  tMailAddress ReplyAddress;
  uint8_t Aborted = 0;
  tRef<tPackageGraphics> Graphics;
  tRef<tMapDrawJob> Next;
  tRef<tMapDrawJob> Previous;

  // --- drawing state
  tColourRemap ColourRemap;
  tPlotterOptions32 Options;  // the view slot's record 32, read once per job
  tUnitOptions Units;
  float ViewScale = 0;  // the view's metres per pixel as the size mode makes it
  // The raster scale limits and the render settings, read with the options.
  tRenderTextures Textures;
  int16_t Pass = 0;
  uint8_t SecondSweep = 0;
  uint8_t FillBatchOpen = 0;
  // A batch was filled before the passes' end (CloseFillBatch): the
  // outlines' second sweep still runs.
  uint8_t SweepAfterEarlyFill = 0;
  // The listed region being drawn: a region under others leaves the points
  // that lie in their part of the view to them.
  const tVisibleRegion* DrawingEntry = nullptr;
  int16_t FillBatchLibrary = 0;
  uint8_t FillBatchColour = 0;
  int16_t FillBatchPattern = 0;
  int32_t ReliefLow = 0, ReliefHigh = 10000;
  int32_t ReliefReference = 0;
  uint8_t Fast = 0;
  int32_t RasterCount = 0;
  tGrowableArray<tDeferredSymbol> Deferred;
  tFixedProjection Projection;
  tAreaClipper Clipper;
  // The font and colours the last point text chose (for the label list).
  int32_t LabelFont = 13;
  uint8_t LabelTextColour = 0, LabelOutlineColour = 0;
  // The view slot's label list (perspective views), set by the passes.
  tMapLabelArray* Labels = nullptr;
  // Searches (the data search's jobs) set this; the readers then measure
  // against Search instead of drawing.
  uint8_t Searching = 0;
  tSearchState Search;
  // The running length of lines toward the next road shield (pixels).
  int32_t ShieldRun = 0;
  // The shared mode word (2 leaves view slots 2 and 3 without rasters).
  int32_t ModeWord = 0;
  // Lines and areas emitted (counted for the tests).
  int32_t SegmentsDrawn = 0;
  int32_t BatchFills = 0;
  // The selected features that lie in the view.
  tGrowableArray<tResourceID> Highlighted;
  // Counted for the tests: records read and tile bytes sought.
  int32_t RecordsRead = 0;

private:
  // The stream the clipper writes into.
  void SetFillMode(int32_t mode) override;
  void LineTo(int32_t x, int32_t y) override;
  void Close() override;

  // Tile walking (DrawPasses.cpp).
  void DrawTileTree(tTileNode& node, tFileRead& stream, tDA5Library& library, int32_t depth);
  void DrawClippedEntry(tVisibleRegion& entry, tFileRead& stream, tDA5Library& library);
  bool LeftToRegionsOver(const tMercatorPoint* world, const tScreenPoint& screen) const;
  void ProjectCovers();
  // The pieces of a segment (pixels) outside the covers of the region being
  // drawn, in coverPieces_; false when no cover meets it (draw it whole).
  bool SplitOutsideCovers(tScreenPoint32 p, tScreenPoint32 q);
  void DrawRecords(tTileNode& node, tFileRead& stream, tDA5Library& library);
  void DrawRecord(tDA5Library& library, tFileRead& stream, const tRecordHeader& header,
                  const tFeatureDefinition& definition);
  // The cached information and definition of a code, kept for the job.
  tJobCode* CodeOf(tDA5Library& library, int16_t code);
  // The definition stays owned by the job's code table until the job ends.
  const tFeatureDefinition* DefinitionOf(tDA5Library& library, int16_t code);
  const tFeatureDefinition* DefinitionOf(tDA5Library& library, tJobCode& entry, int16_t code);
  // The texture band's verdict on a code's definition (sets textureArea_).
  bool TextureAllows(tJobCode& entry, const tFeatureDefinition& definition);
  // Lines, areas and rasters.
  void DrawLineFeatures(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                        const tFeatureDefinition& definition);
  void DrawAreaFeatures(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                        const tFeatureDefinition& definition, bool textureArea);
  void DrawRasterFeature(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                         const tFeatureDefinition& definition);
  void DrawLineRecord(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                      const tLineAttributes& definitionAttributes, const tLineStyleHeader* style,
                      bool searchable);
  void MeasureStreet(tDA5Library& library, tFileRead& stream, int32_t recordEnd,
                     const tLineAttributes& definitionAttributes);
  // Shield positions along a drawn segment, spacing pixels apart along
  // the drawn length.
  void PlaceShields(tScreenPoint32 from, tScreenPoint32 to, int32_t spacing,
                    std::vector<tShieldPosition>& shields);
  // The street index's flag word of a road name (LookUpNamedRecord), looked
  // up once per job.
  uint32_t NamedRecordFlags(const tString& name);
  // Where along a searched line (pixels) the nearest point lies, and the
  // length walked so far.
  struct tStreetAlong {
    int64_t Nearest = 0;
    int64_t Length = 0;
  };
  void MeasureLineSegment(tScreenPoint32 from, tScreenPoint32 to, int32_t width, tDA5Library& library,
                          tFileRead& stream, int16_t code, tLineAttributes& record, bool& taken,
                          tStreetAlong& along);
  // The found street's address text, once its whole length is known.
  void SetStreetAddress(const tDA5Library& library, tFileRead& stream, const tLineAttributes& record,
                        const tStreetAlong& along);
  bool FillAreaFeature(const tAreaStyleHeader* style, tFileRead& stream, int32_t recordEnd,
                       tDA5Library& owner, int16_t code, int32_t rings);
  void DrawAreaOutline(const tAreaStyleHeader& style, tFileRead& stream, int32_t recordEnd, int32_t rings);
  bool AreaContainsSearchPoint(tFileRead& stream, int32_t recordEnd, int32_t rings);
  tStepTerms StepTerms() const;
  // Search of the point records (FeatureSearch.cpp).
  // recordOffset: the file position of the record's attributes.
  // A name search's point carries the record's place card and its
  // definition's names (read through stream).
  void SearchPointRecord(tDA5Library& library, tFileRead& stream, const tFeatureDefinition& definition,
                         tPointAttributes& record, int16_t code, int64_t recordOffset,
                         const tPointStyleHeader* style);
  bool TakeCandidate(const tRef<tDBMapFeature>& feature);
  void SearchTileTree(tTileNode& node, tFileRead& stream, tDA5Library& library, int32_t depth);
  bool CategoryAllows(tDA5Library& library, int16_t code, const tFeatureDefinition& definition);
  // One point record's positions (PointFeatures.cpp).
  void DrawPointPositions(tDA5Library& library, tPointAttributes& record, const tPointStyleHeader& style,
                          int32_t symbol, const tPointText& text);
  void DrawStation(tDA5Library& library, tPointAttributes& record, tScreenPoint point, bool tide);
  void PlaceSymbol(tScreenPoint point, int32_t symbol, int32_t imageSet);

  // A theme colour index resolved once for the job (-1: not yet).
  uint16_t LabelColour(uint8_t index);

  std::vector<std::vector<tJobCode>> codes_;  // by library number, then code
  // The row of codes_ the last lookup used: a tile's records mostly share
  // one library.
  const tDA5Library* codesLibrary_ = nullptr;
  std::vector<tJobCode>* codesRow_ = nullptr;
  std::vector<std::pair<tString, uint32_t>> namedRecords_;
  std::vector<int32_t> resolvedColours_;
  // The regions over the one being drawn in a turned or tilted view, as
  // pixel quadrilaterals of the flat view, with their bounds; and the pieces
  // of the last segment split around them.
  struct tCoverShape {
    double X[4], Y[4];
    double Left, Top, Right, Bottom;
  };
  std::vector<tCoverShape> coverShapes_;
  std::vector<std::pair<tScreenPoint32, tScreenPoint32>> coverPieces_;
  // The positions of one point record, kept for the job: a dense tile's
  // records then allocate no list of their own.
  std::vector<tMercatorPoint> positions_;
  // The text set-up of the last drawn point style: the records of one code
  // come in runs.
  struct tPointSetup {
    const tDA5Library* Library = nullptr;
    int16_t Code = -1;
    const tPointStyleHeader* Style = nullptr;
    tPointText Text;
    int32_t Font = 13;
    uint8_t TextColour = 0, OutlineColour = 0;
  } pointSetup_;
  // The point attributes of the last point definition drawn.
  const tFeatureDefinition* pointDefinition_ = nullptr;
  const tPointAttributes* pointAttributes_ = nullptr;
  // The font the job last gave the canvas (-1: none yet).
  int32_t appliedFont_ = -1;
  bool walkStopped_ = false;
  bool textureArea_ = false;
};

// The texts beside the station symbols: a tide height in the user's unit
// ("%.1f" inside (-10, 10), else "%.0f"), and a current's speed in knots
// written in the unit of a distance selector (0 mph, 1 kn, 2 km/h; none
// from 100 on) with its abbreviation.
tString TideHeightText(double height);
tString CurrentSpeedText(double knots, int32_t selector, int32_t language);

// A code's byte of the database's feature flag table (bit 0 drawn, bit 1
// searchable, bit 2 only with a subcategory); drawn and searchable when
// the table has none. Under the library lock.
class tDatabase;
uint8_t FeatureFlags(const tDatabase& database, const tDA5Library& library, int16_t code);

// The data search's feature lookup behind FindFeatureName
// (search/FeatureNames.h), which the program installs: the chart feature of
// exactly that name within 500 m of the position, among the libraries view
// slot 0 shows, on a job in that language. The caller holds view slot 0's
// lock and a shared hold of the library lock.
bool FindMapFeatureByName(const tMercatorPoint& position, const tString& name, int32_t language,
                          tResourceID& feature);

// The stream of a library's file: the library's own file by default; the
// tests and the fuzzing harness may open it from elsewhere.
using tLibraryStreamOpener = bool (*)(const tDA5Library& library, tFileRead& stream);
void SetLibraryStreamOpener(tLibraryStreamOpener opener);
bool OpenLibraryStream(const tDA5Library& library, tFileRead& stream);
