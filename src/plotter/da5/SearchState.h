#pragma once
// What a draw job keeps while it searches instead of drawing: where the
// search point is, what was found best so far and how near, the filters of
// the name and category searches, the squares of the nearest search
// already covered, the contour values around the cursor and the nearest
// street. The readers of each feature kind measure against it.
//
// A plain value of its job (the data search's thread); the cancel mark is
// read atomically, the other tasks raise it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "database/MapFeatures.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "plotter/Viewport.h"

// The nearest search's callback: given a candidate, it answers the
// distance (nautical miles) beyond which no candidate is kept any more.
using tNearestCallback = std::function<double(const tRef<tDBMapFeature>& candidate)>;

// The rectangle already searched starts empty.
inline constexpr tMercatorRect kNothingSearched{(1 << 30) - 1, 19970325, (1 << 30) - 1, 19970325};

struct tContourQuadrant {
  int32_t Distance = INT32_MAX;  // squared pixels
  int32_t Value = 0;             // 8.8 fixed-point metres
};

struct tSearchState {
  uint8_t Found = 0;
  tRef<tDBMapFeature> Feature;  // the best so far (kind 0: nothing)
  tScreenPoint32 ViewPoint;     // the search position on the screen
  uint8_t PerspectiveOk = 1;
  tScreenPoint Offset;
  tScreenPoint32 Point;  // ViewPoint + Offset, in perspective when tilted
  int32_t BestPointDistance = INT32_MAX;
  int32_t BestLineDistance = INT32_MAX;
  uint8_t NameCompare = 0;
  tMercatorPoint Position;
  tString NameFilter;
  uint8_t WholeName = 0;
  uint8_t NameFilterFlag = 0;
  uint8_t Category = 0;
  tString CategoryText;
  tString SubcategoryText;
  tMercatorRect Rect;
  tMercatorRect Searched = kNothingSearched;
  tNearestCallback Callback;
  double WorstDistance = 0;
  // Candidates of a category search without a callback.
  std::vector<tRef<tDBMapFeature>> FoundList;
  tString ValueText;
  tContourQuadrant Quadrants[4];
  // The nearest street.
  uint8_t Streets = 0;
  int16_t StreetLibrary = -1;
  std::vector<int32_t> StreetNames;
  int32_t StreetRadius = 0;
  int64_t StreetDistance = 0;  // the best so far, metres
  int32_t StreetStep = 1;      // the region's coordinate step
  // Raised by a newer request: the search stops at the next record.
  const std::atomic<int32_t>* CancelMark = nullptr;
  int32_t CancelSeen = 0;

  bool Cancelled() const { return CancelMark && CancelMark->load(std::memory_order_relaxed) != CancelSeen; }
  // The kind of the best feature so far, 0 when none.
  int32_t FoundKind() const { return Feature ? Feature->Kind : 0; }
};
