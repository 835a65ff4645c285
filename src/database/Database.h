#pragma once
// The chart database's one state object: the loaded DA5 libraries and what
// depends on them (the layer-kind table, the overlay categories), the
// drawing state of the four view slots, the draw-job queue, the selected
// features and the Orvane chart objects with their claim. The "Database"
// task serves package 4, rescans and queues the plotter's layer jobs;
// "DatabaseDrawing" draws them; pages draw single map objects (DrawView)
// and read features on their own threads.
//
// Locks, in the order a thread may take them:
// - the view-slot locks 6100..6103, in slot order: one view's drawing
//   state (visible regions, labels, chart options); held for the whole
//   drawing of a job of that slot, and by DrawView;
// - the library lock 6110 (LibraryLock()): the library list and everything
//   loaded from it; readers hold it shared for one read through a
//   tLibraryReadView, the rescan exclusively after taking all four
//   view-slot locks, so no drawing runs while libraries change;
// - the drawing lock 6111: the queue, the queued-job count, the own
//   address, the Orvane claim, the selected and the found features; held
//   only for short updates, never across a draw.
// The Orvane chart objects belong to whoever holds the claim. The per-view
// flags are atomic: the renderer sets them while drawing, LayerDone and the
// pages read them.

#include <atomic>
#include <cstdint>
#include <vector>

#include "database/ChartNotices.h"
#include "database/DrawJobQueue.h"
#include "database/DrawingLists.h"
#include "database/EventLock.h"
#include "database/GrowableArray.h"
#include "database/PoiFiles.h"
#include "database/RenderSettings.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LayerNameKeys.h"
#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "plotter/PlotterOptions.h"
#include "plotter/Viewport.h"

class tMapDrawJob;
struct tFlashFileInfo;
class tInterfaceDataStorage;
struct tMapFeatureInfo;
struct tOrvanePortInformation;
struct tOrvanePointInformation;
struct tNearestListItem;
namespace Orvane {
class NavChartDataSet;
class NavDraw;
struct NavLayerEntry;
}  // namespace Orvane

inline constexpr int32_t kViewSlotCount = 4;
inline bool IsViewSlot(int32_t slot) { return slot >= 0 && slot < kViewSlotCount; }

inline constexpr int32_t kFirstViewSlotLockNumber = 6100;
inline constexpr int32_t kDrawingLockNumber = 6111;

// The layer kinds the database owns besides those its libraries list.
enum : int16_t {
  kViewPreparationLayer = -1,
  kOrvaneLayerMode3 = 277,
  kLibraryOutlineLayer1 = 278,
  kOrvaneLayerMode4 = 398,
  kLibraryOutlineLayer2 = 399,
  kChartLayer = 400,
  kEmptyLayer1 = 900,
  kFeatureOutlineLayer = 901,
  kOrvaneLayerMode1 = 902,
  kEmptyLayer2 = 1400,
};
// Registered in this order, before the libraries' kinds.
inline constexpr int16_t kFixedLayerKinds[] = {-1, 278, 399, 1400, 400, 277, 398, 900, 901, 902};

// The layer-kind table: {kind, largest pass count} sorted by kind, each kind
// once; the renderer reads each kind's pass count from it.
inline constexpr int32_t kLayerKindRoom = 600;
struct tLayerKindTable {
  int16_t Count = 0;
  tRef<tLayerKindEntry> Entries;
};

// Per view slot: the renderer's coverage flags (the view is zoomed past
// the charts' detail; a listed library has the optional header section; a
// listed chart region fills part of the view, the coverage its preparation
// draws), whether the view is drawn from Orvane charts, and whether it was
// prepared since the last rescan.
struct tViewFlags {
  std::atomic<uint8_t> ZoomedPastDetail{0};
  std::atomic<uint8_t> OptionalSectionListed{0};
  std::atomic<uint8_t> RegionsCover{0};
  std::atomic<uint8_t> OrvaneInUse{0};
  std::atomic<uint8_t> ViewPrepared{0};
};

// The Orvane claim: which activity has the chart data set and draw context.
enum eOrvaneClaim : int32_t {
  kOrvaneClosed = 0,
  kOrvaneOutlinesOrSetUp = 1,
  kOrvaneMapDrawing = 2,
  kOrvaneFree = 3,
  kOrvanePointQuery = 4,
  kOrvaneOptions = 5,
};

// The part of the chart library's raster that a view shows.
struct tViewRasterRect {
  int32_t SourceX = 0, SourceY = 0;
  int32_t Width = 0, Height = 0;
  int32_t DestinationX = 0, DestinationY = 0;
  int16_t AnchorX = 0, AnchorY = 0;
};

// A view slot's Orvane draw settings: the show flags of the chart overlay
// sublayers by byte (OrvaneHelpers.h names the bytes), filled before each
// Orvane draw of the slot.
struct tOrvaneDrawSettings {
  uint8_t Bytes[28] = {};
};

// Set once the chart set-up has added the demo chart set: Orvane charts are
// then used at every scale.
extern std::atomic<uint8_t> OrvaneDemoChartFlag;

// A library the scan has listed, with its edition when it is dated.
struct tListedLibrary {
  txDA5Library Library;
  bool Dated = false;
  int32_t Edition = 0;
};

class tDatabase {
public:
  tDatabase();
  ~tDatabase();
  tDatabase(const tDatabase&) = delete;
  tDatabase& operator=(const tDatabase&) = delete;

  // --- the task ("Database")
  void SetOwnAddress(tMailAddress address);
  tMailAddress OwnAddress();
  // Subscribes to the registrations of the plotter, the flash package and
  // the graphics package.
  void SubscribeToPackages();
  // A package registered: the flash package's file notices are asked for,
  // the graphics package gets the chart symbols (image set 2).
  void OnComponentReady(int32_t packageId, tMailAddress address);
  // The rescan: every queued job aborted, searches cancelled, the chart
  // options loaded, then under every lock the libraries, layer kinds,
  // overlay categories and POI files built again.
  void Reload();

  // --- layer jobs (LayerDrawing.cpp)
  // Rebuilds the layer-kind table from the loaded libraries and registers
  // the database's kinds with the plotter. Library lock held exclusively.
  void RegisterLayerKinds();
  void QueueDrawJob(int16_t jobNumber, int16_t kind, int16_t viewSlot, const tResourceID& canvas,
                    const tResourceID& second, const tResourceID& third, const tViewport& viewport,
                    tMailAddress replyAddress, uint8_t flag, int32_t value);
  void AbortDrawJob(int16_t jobNumber, int16_t kind);
  void AbortAllDrawJobs();
  // Body of "DatabaseDrawing"; never returns.
  void DrawingTask();
  // Answers the job's layer (LayerDone) and lets the job go.
  void CompleteDrawJob(tMapDrawJob& job);
  // Draws one map object into a canvas on the caller's thread; 0, or 1 for
  // a view slot outside 0..3.
  int32_t DrawView(int16_t viewSlot, const tResourceID& canvas, tScreenPoint offset,
                   const tViewport& viewport, const tResourceID& object, int32_t extra);
  // Layer 901.
  void DrawOrvaneFeatureOutlines(tMapDrawJob& job);
  // A world segment (Mercator metres) clipped to the job's view on both
  // sides of the date line, drawn as plain lines.
  void DrawWorldSegment(tMapDrawJob& job, const tMercatorPoint& from, const tMercatorPoint& to);
  // The renderer's (plotter/da5): the selected features to highlight (the
  // drawing lock held), and layers 278 and 399.
  void CollectHighlightedFeatures(tMapDrawJob& job);
  // The job's highlighted features, as a layer job of its view would draw
  // them; takes the drawing lock.
  void HighlightSelectedFeatures(tMapDrawJob& job);
  void DrawLibraryOutlines(tMapDrawJob& job);

  // --- Orvane charts (OrvaneCharts.cpp)
  // Claims the chart objects for an activity (see eOrvaneClaim); take and
  // release say how the drawing lock is treated: {1, 0} enter and keep it
  // for the caller's next calls, {0, 1} enter and leave, {1, 1} leave the
  // lock an earlier request kept, {0, 0} leave it alone. A refused request
  // changes nothing and keeps no lock.
  bool RequestOrvaneState(int32_t requested, uint8_t take, uint8_t release);
  // Closes the chart objects now (when free) or when the claim is next
  // released; drawing lock held or taken.
  void CloseOrvaneObjects();
  int32_t SetOrvaneView(tMapDrawJob& job, int32_t drawKind);
  uint8_t UseOrvaneCharts(tMapDrawJob& job, int16_t viewSlot);
  bool GetLayerEntries(std::vector<Orvane::NavLayerEntry>& entries);
  // The data set's option byte (1: the ".nv3" sets' own class of charts),
  // set under a claim, waiting for a frame or a set-up to let the objects
  // go; nothing while they are closed.
  void SetOrvaneDataSetOption(uint8_t option);
  // Reads the view slot's draw settings from the overlay sublayer flags of
  // data storage (OrvaneHelpers.cpp); takes the slot's lock.
  void LoadOrvaneDrawSettings(int16_t viewSlot);
  void GetViewRasterRect(tViewRasterRect& rect, const tMapDrawJob& job);
  // Builds or drops the Orvane chart objects for the chart source stored,
  // and triggers a card scan for a card source (OrvaneSetup.cpp).
  void LoadChartOptions();
  // The card scan: opens the card's chart sets for the chart source; true
  // when it ended normally and opened at least one.
  bool SetupMaps();
  // Layers 277, 398 and 902: the Orvane charts of the job's view in draw
  // mode 3, 4 or 1 (OrvaneLayers.cpp).
  void DrawOrvaneMaps(tMapDrawJob& job, int32_t drawMode);
  // --- Orvane objects' information (OrvaneObjectTexts.cpp, OrvaneTideInfo.cpp)
  // A port's name and service sections; 1 when the id names no port.
  int32_t GetOrvanePortInformation(const tResourceID& feature, tOrvanePortInformation& information);
  // The entries that travel with a chart point feature; 1 without.
  int32_t GetOrvanePointInformation(const tResourceID& feature, tRef<tOrvanePointInformation>& entries,
                                    int32_t& count);
  // What lies within pixelRadius of the position on the job's view: the
  // cursor text and a feature; refused (found 0) while a frame draws.
  bool GetOrvaneObjectInfo(const tMapDrawJob& job, int32_t pixelRadius, const tMercatorPoint& position,
                           tString& text, tResourceID& feature, uint8_t& found);
  // The tide and current stations of the last drawn card view within 20 nm
  // of a position: the count of the list left in stations. Waits for a
  // frame to let the chart objects go.
  int16_t FindNearestOrvaneStations(bool tides, bool currents, const tLatLon& position, int16_t maximum,
                                    tRef<tNearestListItem>& stations);
  // Post the station's day (time: local seconds since 2000) to reply; the
  // tide answers whether its curve was read.
  bool GetOrvaneTideInformation(const tResourceID& station, int32_t time, int16_t wanted, uint16_t sequence,
                                tMailAddress reply);
  void GetOrvaneCurrentInformation(const tResourceID& station, int32_t time, int16_t wanted,
                                   uint16_t sequence, tMailAddress reply);

  // --- features and views (Database.cpp)
  void SetSelectedFeatures(int32_t count, const tRef<tResourceID>& features);
  // The selected features (shared, not copied) and their count; takes the
  // drawing lock.
  int32_t GetSelectedFeatures(tRef<tResourceID>& features);
  // Appends the view slot's label list of its last drawn perspective frame
  // to labels, element by element and as far as labels takes them, under
  // the slot's lock: the slot's next frame clears its list. Nothing for a
  // slot outside 0..3.
  void CopyViewLabels(int32_t viewSlot, tMapLabelArray& labels);
  // A size scaled by the view slot's line-scaling mode: doubled in mode 1,
  // halved in mode 3 unless keep is set. Under the view slot's lock.
  float ScaleForView(float size, int16_t viewSlot, uint8_t keep);
  int32_t GetObjectKind(const tResourceID& object, int32_t& kind);
  int32_t GetFeatureInfo(const tResourceID& object, tMapFeatureInfo& info);

  // --- the rescan's steps, library lock held exclusively
  // The chart libraries the chart source allows, newest edition, in order,
  // with the render settings, the 3D base map and the notices
  // (LibraryScan.cpp).
  void ScanChartLibraries();
  // The overlay categories of the loaded charts and the category state
  // table (OverlayCategories.cpp).
  void BuildOverlayCategories();
  // The user's POI files (PoiFiles.cpp).
  void ScanOv2Folder();
  void LoadPoiFile(const char* path);
  int32_t ReadOv2File(const char* path);
  int32_t ReadPoiTextFile(const char* path);

  // --- state
  int32_t FirstValue = -1;
  tMapLabelArray Labels[kViewSlotCount];  // view slot's lock
  tCriticalSection ViewSlotLocks[kViewSlotCount] = {
      tCriticalSection{kFirstViewSlotLockNumber, "ComponentServer"},
      tCriticalSection{kFirstViewSlotLockNumber + 1, "ComponentServer"},
      tCriticalSection{kFirstViewSlotLockNumber + 2, "ComponentServer"},
      tCriticalSection{kFirstViewSlotLockNumber + 3, "ComponentServer"},
  };
  int16_t VisibleRegionCount[kViewSlotCount] = {};  // view slot's lock
  tRef<tVisibleRegion> VisibleRegions[kViewSlotCount];
  tPlotterOptions32 ViewOptions[kViewSlotCount];  // view slot's lock
  // The listed libraries (library lock); read from outside the database
  // through a tLibraryReadView (LibraryReadView.h).
  tDA5LibraryList Libraries;
  // Set by the scan, library lock. The Europe byte is RegionFlag
  // (RegionFlag.h), which the unit defaults read without this lock.
  int32_t NewestEdition = 0;
  int32_t NewestChartDate = -1;  // seconds since 2000; -1 without a dated library
  uint8_t OtherRegion = 0;
  uint8_t IndexedTextLibrary = 0;  // a chart library (not a background map) with indexed second texts
  uint8_t BuiltInLibrary = 0;      // a chart library of the built-in chart folder
  uint8_t NoticeListPresent = 0;   // some library carries notices
  uint8_t NoticesShown = 0;        // once per run, never cleared
  uint8_t DemoMode = 0;            // the event generator's demo mode at the last rescan
  tBaseMapFile BaseMap;
  tLayerList RenderSettings;  // layer key -> alpha, for the renderer's 3D passes
  tString RenderVersionText;  // "versionString" of the render settings
  int32_t SecondValue = -1;
  tString Texts[2];
  tLayerKindTable LayerKinds;  // library lock
  // One row per library, one byte per feature definition.
  tCountedArray<tCountedArray<uint8_t>> CategoryStates;  // library lock
  tViewFlags ViewFlags[kViewSlotCount];
  // Each view slot's Orvane draw settings, under the slot's lock.
  tOrvaneDrawSettings OrvaneDrawSettings[kViewSlotCount];
  // RGB of the chart library's colours 0..14 (OrvaneColourComponent),
  // filled before any draw.
  uint8_t OrvaneColours[15][3] = {};
  tCriticalSection DrawingLock{kDrawingLockNumber, "ComponentServer"};
  // The POI files of the last rescan (library lock).
  tGrowableArray<tPoiTextRecord> PoiTexts;
  tGrowableArray<tOv2FileRecord> Ov2Files;
  int32_t OrvaneClaim = kOrvaneClosed;  // drawing lock
  tFoundFeatureArray FoundFeatures;     // drawing lock
  tDrawJobQueue Jobs;                   // drawing lock
  tEvent JobWaiting;
  tEvent OrvaneFree;
  int16_t QueuedJobs = 0;  // drawing lock
  int32_t SelectedFeatureCount = 0;
  tRef<tResourceID> SelectedFeatures;                // drawing lock
  uint8_t DeferredClose = 0;                         // drawing lock
  Orvane::NavChartDataSet* OrvaneDataSet = nullptr;  // owned; the claim's holder
  Orvane::NavDraw* OrvaneDraw = nullptr;             // owned; the claim's holder
  // Set once a background chart set was opened, never cleared.
  std::atomic<uint8_t> OrvaneBackgroundChart{0};
  // Each view slot's last answer of UseOrvaneCharts, kept while the chart
  // objects are claimed by another activity.
  std::atomic<uint8_t> OrvaneDecision[kViewSlotCount] = {};
  // The canvas a frame's Orvane layers bind, made by draw mode 3 and
  // emptied after draw mode 1 ("DatabaseDrawing" only).
  tResourceID OrvaneRasterCanvas;

  // Tests: called with each job right before it is drawn, inside its view
  // slot's lock (DrawView's too).
  using tDrawHook = void (*)(const tMapDrawJob& job);
  std::atomic<tDrawHook> DrawHookForTest{nullptr};

private:
  // The scan's steps (LibraryScan.cpp).
  void LoadChartLibrary(const tFlashFileInfo& info, std::vector<tListedLibrary>& listed);
  void RetireUndatedLibraries(std::vector<tListedLibrary>& listed);
  void ReadRenderSettingsFile(const tFlashFileInfo& info);
  void ReadBaseMapFile(const tFlashFileInfo& info);
  void ShowChartNotices();
  // One definition's category state byte, its categories marked in the
  // layer flags (OverlayCategories.cpp).
  uint8_t CategoryStateOf(tDA5Library& library, int16_t d, tInterfaceDataStorage& storage,
                          int32_t interfaceMode);
  // The job's layer, by kind.
  void DrawLayer(tMapDrawJob& job);
  bool TakeJob(tRef<tMapDrawJob>& job);
  // The claim table; drawing lock held.
  bool ApplyOrvaneClaim(int32_t requested);
  // Claims the chart objects for a point query, waiting for a frame to let
  // them go; false when they are closed. The drawing lock is kept.
  bool ClaimForPointQuery();
  void DeleteOrvaneObjects();

  tMailAddress ownAddress_;  // drawing lock
};

// The one database object, built on first use and kept to the end of the run.
tDatabase& GetDatabase();
