#pragma once
// The per-slot processors the scroll step runs over a new column before it
// enters the chart: the ping filter and the surface filter (one filter
// object per chart slot) and the fish detector (one per slot), which
// follows echo targets from column to column and files each one that ends
// as a fish symbol of one of four sizes in a ring the chart drawing reads.
//
// Rows are cells of a 1920-cell column, row 0 at the chart's upper limit;
// depths are in feet. Owned by the sonar package object and used under its
// lock; the objects themselves hold no lock.

#include <cstdint>

class tPackageGraphics;

inline constexpr int32_t kSonarFilterRows = 1920;
inline constexpr int32_t kSonarPingHistory = 8;
inline constexpr int32_t kFishRingSize = 300;
inline constexpr int32_t kMaxFishTargets = 30;
inline constexpr int32_t kFishSymbolImages = 6;
inline constexpr int32_t kFishSymbolSet = 1;
// The detection threshold after configuration, and its bounds.
inline constexpr int32_t kFishStartThreshold = 250;
inline constexpr int32_t kFishLowestThreshold = 15;
inline constexpr int32_t kFishHighestThreshold = 254;

class tSonarColumnFilter {
public:
  tSonarColumnFilter();

  // Depth per row and the chart's upper limit and middle in feet, the
  // surface filter level 0..3. Both filters start again at their next run.
  void Configure(float depthPerRow, float upper, float middle, int32_t surfaceLevel);
  // Combines the newest column with the slot's last ones: count further
  // columns (0 passes the column). Shallow charts keep the smallest echo of
  // the window, deep ones a running average.
  void PingFilter(uint8_t* cells, int32_t count);
  // Takes the surface clutter out of the fish copy of a column: a band from
  // the surface down to where the echo first stays below threshold has a
  // running background subtracted. rows: the bottom row (1920 without a
  // depth).
  void SurfaceFilter(uint8_t* cells, int32_t threshold, int32_t rows);

  int32_t SurfaceLevel() const { return surfaceLevel_; }
  // The averaged row where the last surface band ended.
  int32_t SurfaceEnd() const { return surfaceEnd_; }
  float Middle() const { return middle_; }

private:
  // The band end averaged over the last ten columns.
  void AddSurfaceEnd(int32_t end, bool restart);

  uint8_t history_[kSonarPingHistory][kSonarFilterRows] = {};
  uint8_t work_[kSonarFilterRows] = {};
  uint8_t ringReset_ = 1;
  int16_t ringIndex_ = 0;
  int32_t surfaceLevel_ = 0;
  int32_t surfaceReset_ = 1;
  int32_t background_[kSonarFilterRows];  // 16 x the row's running level
  int32_t ends_[10] = {};
  int32_t endIndex_ = -1;  // -1: the next end fills every sample
  int32_t surfaceEnd_ = 0;
  float middle_ = 0.0f;
  float upper_ = 0.0f;
  float depthPerRow_ = 0.0f;
};

// One echo target being followed down the columns.
struct tFishTarget {
  uint8_t Continued = 0;  // the target took a run of this column
  int16_t Top = 0;
  int16_t Bottom = 0;
  int16_t Columns = 0;
  int32_t Sum = 0;  // echo above threshold, over all its columns
  int16_t Shallowest = 0;
};

// A fish found: the column it ended before, its depth below the upper limit
// the detector was configured with, its size class 0..3.
struct tFishSymbol {
  int32_t ColumnId = 0;
  float Depth = 0.0f;  // feet
  int32_t SizeClass = 0;
  uint8_t Drawn = 0;
};

// Where the fish symbols of a display window go.
struct tFishDrawRequest {
  tPackageGraphics* Graphics = nullptr;
  int32_t FirstColumnId = 0;  // the used-column id shown at OriginX
  int32_t LastColumnId = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  int32_t TopOffset = 0;  // the first row of the window
  int32_t Height = 0;     // rows of the target
  float DepthPerPixel = 1.0f;
  int32_t SymbolOffset = 0;  // 0..2: which of the six images a class takes
  int32_t VerticalZoom = 1;
};

// Alarms a detection run asks for; the caller raises them once the package
// lock is left (the alarms take the event generator's lock, which comes
// before the package's).
struct tFishAlarms {
  static constexpr int32_t kCapacity = 8;
  int32_t Numbers[kCapacity] = {};
  int32_t Count = 0;
  void Add(int32_t number) {
    if (Count < kCapacity) Numbers[Count++] = number;
  }
};

class tSonarFishDetector {
public:
  // The alarm of a size class: 3 for the two smallest, then 4 and 5.
  static int32_t AlarmOf(int32_t sizeClass);
  // The size class of an ended target, or -1 when it is no fish.
  static int32_t SizeClassOf(int32_t sum, int32_t columns);

  // Depth per row and upper limit in feet, the installation's depth offset,
  // whether labels are drawn. Stored fish keep their absolute depth.
  void Configure(float depthPerRow, float upper, float depthOffset, bool fishDepth);
  // One column's runs above threshold between firstRow and endRow matched to
  // the open targets; targets that ended become fish filed under columnId
  // (when store is set) and ask for their alarm (when alarm is set).
  void Detect(const uint8_t* cells, int32_t thresholdBase, int32_t firstRow, int32_t endRow, int32_t columnId,
              bool store, bool alarm, tFishAlarms& alarms);

  // The first fish at or after the column id (bisection over the ring); -1
  // when none.
  int32_t Find(int32_t columnId) const;
  // Up to n fish from the column id on: size classes and depths (below the
  // surface: the upper limit added). Answers how many.
  int32_t Get(float* depths, uint8_t* classes, int32_t n, int32_t columnId) const;
  // Forgets the fish before the column id (all of them when none is at or
  // after it).
  void Trim(int32_t columnId);
  // Draws the fish of the request's columns.
  void Draw(const tFishDrawRequest& request);
  // The sizes of the six symbol images, read when the package starts.
  void PrepareSymbols();

  int32_t Threshold() const { return threshold_; }
  int32_t OpenTargets() const { return count_; }
  const tFishTarget& Target(int32_t k) const { return targets_[k]; }
  int32_t StoredCount() const { return (head_ - tail_ + kFishRingSize) % kFishRingSize; }
  const tFishSymbol& Entry(int32_t index) const { return ring_[index]; }
  bool FishDepth() const { return fishDepth_ != 0; }
  float UpperLimit() const { return upper_; }

private:
  void Open(int32_t top, int32_t bottom, int32_t sum);
  void Remove(int32_t k);
  void Store(int32_t columnId, float depth, int32_t sizeClass);
  int32_t Next(int32_t index) const { return (index + 1) % kFishRingSize; }

  struct tSize {
    int16_t Width = 0;
    int16_t Height = 0;
  };
  tSize sizes_[kFishSymbolImages];
  tFishTarget targets_[kMaxFishTargets];
  int16_t count_ = 0;
  tFishSymbol ring_[kFishRingSize];
  int16_t head_ = 0;
  int16_t tail_ = 0;
  float depthPerRow_ = 0.0f;
  float upper_ = 0.0f;
  float depthOffset_ = 0.0f;
  uint8_t fishDepth_ = 0;
  int32_t threshold_ = kFishStartThreshold;
};
