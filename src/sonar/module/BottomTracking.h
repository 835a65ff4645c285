#pragma once
// Bottom tracking of one sonar channel: the depth finder keeps several
// competing bottom hypotheses (solutions), each with a confidence, confirms
// or weakens them with every ping's strongest echo and reports the depth of
// the most confident one, locking once it is sure. Beside it sit the
// automatic range the channel asks the module for, the clutter threshold
// of a column and the fish detector with its ring of found fish.
//
// Units: depths in feet; the solutions keep depths in hundredths of a foot.
// The ping figure stored with each depth is the ping's time in tenths of a
// second: the roughness allowed grows with the time between two depths, and
// a flat shallow bottom pinged faster than twice a second is doubted.
//
// Everything here belongs to one channel's processing state and runs on the
// "SonarSPI" thread.

#include <cstdint>
#include <vector>

#include "sonar/module/ColumnFilters.h"
#include "sonar/module/PingConfiguration.h"

inline constexpr int32_t kDepthFinderCells = 2000;
inline constexpr int32_t kMaxConfidence = 42;
inline constexpr int32_t kLockConfidence = 12;
inline constexpr int32_t kLostConfidence = 4;
inline constexpr int32_t kMaxSolutions = 20;

// The per-slot figures of the depth finder (slots 11, 12 and those outside
// the table are all 0).
struct tSlotDepthFigures {
  float SearchRange[3];
  float MinimumSurfaceDepth;
  float SurfaceClutterDepth;
};
const tSlotDepthFigures& SlotDepthFigures(int32_t slot);
// The deepest range of a chart source kind 0..7; 0 leaves the slot's own.
int32_t SourceMaximumRange(int32_t sourceKind);
// The minimum range that goes with a range x: the next smaller search range
// minus 1 once x reaches one of the slot's first two; below those, the
// minimum surface depth when the source reaches less than 100 feet, else 0.
float SearchStep(int32_t slot, float x, float sourceMaximumRange);

// One bottom hypothesis.
struct tBottomSolution {
  static constexpr int32_t kHistory = 8;

  int32_t Confidence = 3;
  int32_t Average = 0;  // hundredths of a foot
  int32_t Depths[kHistory] = {};
  int32_t Times[kHistory] = {};
  int32_t Next = 0;

  bool Matches(int32_t depth) const;
};
using tBottomSolutions = std::vector<tBottomSolution>;

// Feeds a raw bottom depth c (feet) into the solutions: joins the first
// solution within c/4 + 30 hundredths (and weakens it when its history is
// too rough or suspiciously still), or starts a new one beyond the limit b.
// With c at 0 or force set every solution loses 6. Answers the best
// solution's depth plus 4 x offset (0 without solutions) and its confidence.
float FindBottom(float minimumDepth, float limit, float rawDepth, tBottomSolutions& solutions, float offset,
                 int32_t pingFigure, bool force, int32_t& bestConfidence);

// The clutter threshold of length cells: the smallest of window maximum +
// (maximum - mean) / 2 over windows of max(length / 15, 50) cells, at
// least the smallest non-zero cell and, with nearRange, the first cell - 131.
int32_t ClutterThreshold(const uint8_t* cells, int32_t length, bool nearRange);

// What one ping gives the depth finder.
struct tDepthFinderPing {
  const uint8_t* Cells = nullptr;  // 2000 cells over 0 .. 2000 x Scale
  float Scale = 0.0f;              // feet per cell
  int32_t Slot = 0;
  int32_t GainOffset = 0;
  int32_t Noise = 0;              // the channel's noise level
  int32_t PingFigure = 0;         // tenths of a second
  float MaximumRange = 0.0f;      // of the slot (or the source), feet
  uint8_t ShortMaximumRange = 0;  // the deepest range is 100 feet or less
  uint8_t WantDisplayColumn = 0;
};

// What the depth finder reports of a channel.
struct tDepthFigures {
  uint8_t Valid = 0;
  float Depth = 0.0f;         // the reported depth, feet
  float TrackedDepth = 0.0f;  // the best solution's
  float SurfaceDepth = 0.0f;
  float BottomLimit = 0.0f;
  int32_t Confidence = 0;
  int32_t Strength = 0;   // the bottom echo's level
  int32_t MeanLevel = 0;  // between the minimum depth and the candidate
};

class tDepthFinder {
public:
  static constexpr int32_t kHistoryRows = 10;

  tDepthFinder();

  // One ping; false (and nothing changed) for a scale of 0 or less. Answers
  // whether the depth is valid (the lock is held).
  bool FindSurfaceAndDepth(const tDepthFinderPing& ping, tDepthFigures& figures);
  // The range the module is to sample next, given its current range.
  float AutomaticRange(int32_t slot, float range, float maximumRange) const;

  bool Searching() const { return searching_ != 0; }
  int32_t Confidence() const { return confidence_; }
  int32_t SearchCountdown() const { return searchCountdown_; }
  int32_t PingCount() const { return pingCount_; }
  float LastDepth() const { return lastDepth_; }
  const tBottomSolutions& Solutions() const { return solutions_; }
  // The depth finder's own view of the last ping (when asked for).
  const uint8_t* DisplayColumn() const { return display_.data(); }

private:
  void StoreRow(const uint8_t* cells, float scale);
  void BuildFilteredCells(float scale, const uint8_t* raw);
  void FindLines(const uint8_t* raw);
  float FindSurface(const tDepthFinderPing& ping, const uint8_t* raw);
  struct tCandidate {
    int32_t Cell = 0;
    int32_t Strength = 0;
    int32_t Quality = 3;
    float SurfaceEnd = 0.0f;
  };
  tCandidate FindCandidate(const tDepthFinderPing& ping, const uint8_t* raw, int32_t start, int32_t level);
  bool Confirm(const tDepthFinderPing& ping, const uint8_t* raw, float depth, int32_t strength,
               float minimumDepth, float maximumDepth);
  float ReportedDepth(const tDepthFinderPing& ping, const uint8_t* raw, float tracked, int32_t strength);
  void BuildDisplayColumn();

  int32_t pingCount_ = 0;
  int32_t searchCountdown_ = 30;
  int32_t position_ = 0;
  std::vector<int32_t> history_;  // rows x 2000
  float rowScale_[kHistoryRows] = {};
  float lastScale_ = 0.0f;
  std::vector<int32_t> filtered_;
  std::vector<int32_t> lineStrength_;
  std::vector<int32_t> linePosition_;
  std::vector<uint8_t> display_;
  int32_t displayShift_ = 0;
  int32_t shiftCounter_ = 50000;
  uint8_t work_[kDepthFinderCells] = {};
  tColumnHistory interference_;

  int32_t confidence_ = 0;
  uint8_t searching_ = 1;
  int32_t lockPings_ = 0;
  int32_t digital_ = 0;
  float lastDepth_ = 0.0f;
  float surfaceDepth_ = 0.0f;
  float bottomLimit_ = 0.0f;
  float previousSurface_ = 0.0f;
  tBottomSolutions solutions_;
  float smoothFirst_ = 0.0f;
  float smoothSecond_ = 0.0f;
  uint8_t smoothing_ = 0;
  uint32_t random_ = 1;
};

// One channel's fish detector: follows echo runs from column to column and
// turns a target that lasted more than 4 columns with a strength above 799
// into a fish of size class 0..3, kept in a ring of 300.
class tPingFishDetector {
public:
  static constexpr int32_t kMaxTargets = 30;
  static constexpr int32_t kRing = 300;
  static constexpr int32_t kLongestRun = 60;

  // Size class of a fish of that strength: 0 up to 1600, 1 above, 2 above
  // 6400, 3 above 12800.
  static int32_t SizeClass(int32_t strength);

  // The column's range: a change of the scale or upper limit moves the
  // stored fish with the upper limit and drops the open targets.
  void SetRange(float scale, float upper, float lower);
  // One column: cells first..last of it (last exclusive), threshold the
  // caller's base level; fish that end are stored when symbols is set.
  void Detect(const uint8_t* cells, int32_t length, int32_t first, int32_t last, int32_t threshold,
              bool symbols);
  // Up to n fish stored after the given column number, oldest first; the
  // newest column number seen goes to newest.
  int32_t FishAfter(int32_t column, tSonarFish* out, int32_t n, int32_t& newest) const;

  int32_t Threshold() const { return threshold_; }
  int32_t OpenTargets() const { return int32_t(targets_.size()); }
  int32_t ColumnCounter() const { return column_; }

private:
  struct tTarget {
    uint8_t Seen = 0;
    int32_t First = 0;
    int32_t Last = 0;
    int32_t Columns = 0;
    int32_t Strength = 0;
    int32_t Top = 0;
  };
  struct tFish {
    int32_t Column = 0;
    float Depth = 0.0f;  // below the upper limit
    int32_t SizeClass = 0;
    uint8_t Flag = 0;
  };
  static int32_t Offset(int32_t i, int32_t length) { return length > 0 ? 15 - 15 * i / length : 0; }

  std::vector<tTarget> targets_;
  int32_t threshold_ = 250;
  int32_t column_ = 0;
  tFish ring_[kRing];
  int32_t write_ = 0;
  int32_t count_ = 0;
  float scale_ = 0.0f;
  float upper_ = 0.0f;
  float lower_ = 0.0f;
};
