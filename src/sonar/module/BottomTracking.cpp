/*
 * Finds the bottom in a sonar column and follows it from ping to ping, and separately picks out
 * fish echoes. FindSurfaceAndDepth stores the ping in a history, filters the newest rows for
 * rising edges, scores lines in them and picks a candidate cell. Confirm and FindBottom then raise
 * or lower the confidence of a small set of rival depths, and the best one's confidence switches
 * the finder between searching and locked. That state, with the last depth, steers the next ping's
 * search and AutomaticRange. The fish detector keeps its own adaptive threshold and joins echo
 * runs across pings.
 */
#include "sonar/module/BottomTracking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "kernel/Maths.h"
#include "sonar/SonarTables.h"

namespace {

// The three search ranges of a slot in use run from widest to narrowest; SearchStep tests them in
// that order and AutomaticRange indexes them by countdown level. The all-zero entries make both
// fall back.
constexpr tSlotDepthFigures kSlotDepthFigures[kFrequencySlotCount] = {
    {{1300, 130, 13}, 0.5f, 1.2f},   {{5000, 330, 33}, 2.0f, 3.0f},  {{1600, 130, 23}, 2.0f, 4.0f},
    {{300, 100, 13}, 1.0f, 1.0f},    {{200, 100, 13}, 1.0f, 1.0f},   {{7000, 500, 50}, 5.0f, 10.0f},
    {{10000, 500, 50}, 5.0f, 10.0f}, {{1300, 130, 13}, 0.5f, 1.2f},  {{2000, 200, 20}, 1.0f, 2.0f},
    {{5000, 330, 33}, 2.0f, 3.0f},   {{10000, 500, 50}, 5.0f, 8.0f}, {{0, 0, 0}, 0.0f, 0.0f},
    {{0, 0, 0}, 0.0f, 0.0f}};
constexpr tSlotDepthFigures kNoDepthFigures = {{0, 0, 0}, 0.0f, 0.0f};
constexpr int32_t kSourceMaximumRanges[8] = {1000, 60, 400, 0, 400, 400, 400, 400};

constexpr int32_t kFilteredRows = 4;
constexpr int32_t kLineWalk = 48;
constexpr int32_t kCandidateWindow = 200;
constexpr int32_t kRefineCells = 23;

int32_t CellOf(float depth, float scale) {
  // Written as a negated test so that a NaN scale is caught as well as zero or a negative one.
  if (!(scale > 0.0f) || !std::isfinite(depth)) return 0;
  return std::clamp(RoundToInt(double(depth) / scale), 0, kDepthFinderCells - 1);
}

int32_t LargestIn(const uint8_t* raw, int32_t from, int32_t to) {
  from = std::max(from, 0);
  to = std::min(to, kDepthFinderCells - 1);
  int32_t largest = 0;
  for (int32_t i = from; i <= to; ++i) largest = std::max<int32_t>(largest, raw[i]);
  return largest;
}

}  // namespace

const tSlotDepthFigures& SlotDepthFigures(int32_t slot) {
  return slot >= 0 && slot < kFrequencySlotCount ? kSlotDepthFigures[slot] : kNoDepthFigures;
}

int32_t SourceMaximumRange(int32_t kind) { return kind >= 0 && kind < 8 ? kSourceMaximumRanges[kind] : 0; }

float SearchStep(int32_t slot, float x, float sourceMaximumRange) {
  const tSlotDepthFigures& f = SlotDepthFigures(slot);
  // Steps down to just below the next range: with ranges 1300, 130 and 13, an x of 1400 gives 129
  // and an x of 200 gives 12.
  for (int32_t k = 0; k < 2; ++k)
    if (f.SearchRange[k] > 0.0f && x >= f.SearchRange[k]) return f.SearchRange[k + 1] - 1.0f;
  return sourceMaximumRange < 100.0f ? f.MinimumSurfaceDepth : 0.0f;
}

// Depths are in hundredths here. The tolerance follows the depth passed in, not the average: 2000
// (a depth of 20) matches averages less than 530 away.
bool tBottomSolution::Matches(int32_t depth) const { return std::abs(Average - depth) < depth / 4 + 30; }

// Feeds one measured depth c into the set of solutions and returns the best average as a depth. A
// forced call, or one without a usable depth, takes 6 from the confidence of every solution and
// adds nothing. Otherwise the first matching solution takes the depth into its ring, and a new one
// is made only when none matches, c lies below b and there is room. Spent solutions stay in the
// set until Confirm removes them.
float FindBottom(float a, float b, float c, tBottomSolutions& solutions, float d, int32_t figure, bool force,
                 int32_t& bestConfidence) {
  const int32_t C = std::isfinite(c) ? RoundToInt(100.0 * c) : 0;
  if (C < 1 || force) {
    for (tBottomSolution& s : solutions) s.Confidence -= 6;
  } else if (a < c) {
    bool matched = false;
    for (tBottomSolution& s : solutions) {
      if (!s.Matches(C)) continue;
      matched = true;
      const int32_t previous = s.Times[(s.Next + tBottomSolution::kHistory - 1) % tBottomSolution::kHistory];
      s.Depths[s.Next] = C;
      s.Times[s.Next] = figure;
      s.Next = (s.Next + 1) % tBottomSolution::kHistory;
      int32_t n = 0;
      int64_t sum = 0;
      for (int32_t depth : s.Depths) {
        // A depth of 0 marks an unused ring entry. C is at least 1 on this path, so a stored depth
        // is not mistaken for one.
        n += depth != 0;
        sum += depth;
      }
      s.Average = int32_t(sum / std::max(n, 1));
      // Oldest to newest round the ring.
      int32_t roughness = 0, spread = 0, lastDepth = 0, lastTime = 0;
      for (int32_t k = 0; k < tBottomSolution::kHistory; ++k) {
        const int32_t at = (s.Next + k) % tBottomSolution::kHistory;
        if (s.Depths[at] == 0) continue;
        if (lastDepth != 0) {
          roughness += std::abs(s.Depths[at] - lastDepth) / 10;
          spread += std::abs(s.Times[at] - lastTime);
        }
        lastDepth = s.Depths[at];
        lastTime = s.Times[at];
      }
      // The jumps allowed grow with the depth, with the time since the last match and with a
      // confidence above 10. Average 3000, confidence 20 and 10 time units since the last match
      // give X = 9 and W = 2, so a mean jump of up to 18 tenths passes.
      const int32_t W = std::clamp((s.Confidence > 10 ? 1 : 0) + (figure - previous) / 10, 1, 4);
      const int32_t X = s.Average / 600 + 4 + (s.Confidence > 10 ? 4 : 0);
      if (X * W < roughness / std::max(n, 1))
        s.Confidence -= 6;
      else if (roughness == 0 && n > 7 && s.Average < 200 && spread / n < 5 && s.Confidence > 4)
        s.Confidence -= 4;
      break;
    }
    if (!matched && c > b && int32_t(solutions.size()) < kMaxSolutions) {
      tBottomSolution fresh;
      fresh.Average = C;
      fresh.Depths[0] = C;
      fresh.Times[0] = figure;
      fresh.Next = 1;
      solutions.push_back(fresh);
    }
  }
  // The best is the most confident (the first of equals); a later solution
  // at the very same depth as the best so far is a duplicate.
  const tBottomSolution* best = nullptr;
  for (size_t i = 0; i < solutions.size();) {
    // Erasing moves the entries after i, while the best lies before it; its index therefore still
    // holds and the pointer is taken afresh from it.
    if (best != nullptr && solutions[i].Average == best->Average) {
      const int32_t bestIndex = int32_t(best - solutions.data());
      solutions.erase(solutions.begin() + std::ptrdiff_t(i));
      best = &solutions[size_t(bestIndex)];
      continue;
    }
    if (best == nullptr || solutions[i].Confidence > best->Confidence) best = &solutions[i];
    ++i;
  }
  bestConfidence = best != nullptr ? best->Confidence : 0;
  return best != nullptr ? float(best->Average) / 100.0f + 4.0f * d : 0.0f;
}

// Slides a window down the column and takes the lowest value of maximum + (maximum - mean) / 2, so
// the quietest stretch decides: maximum 40 and mean 30 give 45. A column no longer than the window
// yields no value and leaves 255. The result is then raised to at least the smallest non-zero
// cell.
int32_t ClutterThreshold(const uint8_t* cells, int32_t length, bool nearRange) {
  if (cells == nullptr || length < 1) return 255;
  const int32_t w = std::max(length / 15, 50);
  int32_t threshold = 255;
  std::deque<int32_t> maxima;  // indexes of falling cells in the window
  int32_t sum = 0;
  for (int32_t i = 0; i < length; ++i) {
    while (!maxima.empty() && cells[maxima.back()] <= cells[i]) maxima.pop_back();
    // The indexes wait in order of falling level, so the front is the window's maximum without a
    // rescan; an equal or weaker older cell can no longer become it and has been dropped.
    maxima.push_back(i);
    sum += cells[i];
    if (i >= w) {
      sum -= cells[i - w];
      if (maxima.front() <= i - w) maxima.pop_front();
    }
    if (i >= w) {
      const int32_t maximum = cells[maxima.front()];
      threshold = std::min(threshold, maximum + (maximum - sum / w) / 2);
    }
  }
  int32_t smallest = 256;
  for (int32_t i = 0; i < length; ++i)
    if (cells[i] != 0) smallest = std::min<int32_t>(smallest, cells[i]);
  if (smallest < 256) threshold = std::max(threshold, smallest);
  if (nearRange) threshold = std::max(threshold, int32_t(cells[0]) - 131);
  return std::clamp(threshold, 0, 255);
}

tDepthFinder::tDepthFinder()
    : history_(size_t(kHistoryRows) * kDepthFinderCells, 0),
      filtered_(kDepthFinderCells, 0),
      lineStrength_(kDepthFinderCells, 0),
      linePosition_(kDepthFinderCells, 0),
      display_(kDepthFinderCells, 0) {}

// Adds the ping to the ring of rows. BuildFilteredCells sums the same cell index over several
// rows, so the old rows must be brought to a new scale before this one is stored.
void tDepthFinder::StoreRow(const uint8_t* cells, float scale) {
  if (lastScale_ > 0.0f && scale != lastScale_) {
    // Each row follows the new scale: a finer one spreads the old row
    // (and leaves its far end empty), a coarser one compresses it.
    const int64_t oldScale = std::max<int64_t>(1, RoundToInt(double(lastScale_) * 50.0 * 1000.0));
    const int64_t newScale = std::max<int64_t>(1, RoundToInt(double(scale) * 50.0 * 1000.0));
    std::vector<int32_t> row(kDepthFinderCells);
    for (int32_t r = 0; r < kHistoryRows; ++r) {
      int32_t* h = &history_[size_t(r) * kDepthFinderCells];
      for (int32_t i = 0; i < kDepthFinderCells; ++i) {
        // Halving the scale makes new cell 100 read old cell 50; doubling it makes cell 100 read
        // cell 200, and cells that would read beyond the old row become 0. The lower limit of 1 on
        // both scales keeps the divisor from being 0.
        const int64_t from = int64_t(i) * newScale / oldScale;
        row[size_t(i)] = from < kDepthFinderCells ? h[from] : 0;
      }
      std::copy(row.begin(), row.end(), h);
      rowScale_[r] = scale;
    }
  }
  lastScale_ = scale;
  position_ = (position_ + 1) % kHistoryRows;
  int32_t* h = &history_[size_t(position_) * kDepthFinderCells];
  for (int32_t i = 0; i < kDepthFinderCells; ++i) h[i] = cells[i];
  rowScale_[position_] = scale;
}

// Makes an edge measure from the four newest rows: the three cells from i + 3 less the three from
// i, so it is positive where the echo gets stronger with depth. StoreRow must have run for this
// ping, since position_ has to point at its row.
void tDepthFinder::BuildFilteredCells(float scale, const uint8_t* raw) {
  const float R = scale * kDepthFinderCells;
  const int32_t* rows[kFilteredRows];
  for (int32_t k = 0; k < kFilteredRows; ++k)
    rows[k] = &history_[size_t((position_ - k + kHistoryRows) % kHistoryRows) * kDepthFinderCells];
  const int32_t bottom = CellOf(lastDepth_, scale);
  // The last bottom is favoured only while confidence is high and its cell is at least as strong
  // as the one at half its depth; a stronger echo half way up would suggest that it is a second
  // echo.
  const bool weighBottom = confidence_ >= 16 && bottom > 0 && raw[bottom] >= raw[std::max(bottom / 2, 0)];
  for (int32_t i = 0; i < kDepthFinderCells; ++i) {
    if (i > kDepthFinderCells - 7) {
      filtered_[size_t(i)] = 0;
      continue;
    }
    int32_t edge = 0;
    for (const int32_t* c : rows) edge += (c[i + 3] + c[i + 4] + c[i + 5]) - (c[i] + c[i + 1] + c[i + 2]);
    // R / kDepthFinderCells is the scale, so the gain rises from 1 at the top to nearly 1 + 2 x
    // scale at the end of the column.
    double value = double(edge) * (1.0 + 2.0 * R * i / kDepthFinderCells / kDepthFinderCells);
    // At confidence 24 the factor is 1 + 9 x 3 / 27 = 2 on the bottom cell, 1.5 at 125 cells away
    // and back to 1 at 250.
    if (weighBottom && std::abs(i - bottom) < 250)
      value *= 1.0 + (confidence_ - 15) * 3.0 / 27.0 * (250.0 - std::abs(i - bottom)) / 250.0;
    filtered_[size_t(i)] = int32_t(std::clamp(value, -1.0e9, 1.0e9));
  }
}

// Scores a line starting at each cell by walking up to 48 cells down the filtered column. The
// score is the largest running sum times the strongest raw cell met, and that raw cell becomes the
// line's position. A start whose first filtered value is below 5 stops at once and scores 0.
void tDepthFinder::FindLines(const uint8_t* raw) {
  for (int32_t i = 0; i < kDepthFinderCells; ++i) {
    int64_t sum = 0, largestSum = 0;
    int32_t quiet = 0, largestRaw = -1, at = i;
    for (int32_t k = 0; k < kLineWalk && i + k < kDepthFinderCells; ++k) {
      const int32_t f = filtered_[size_t(i + k)];
      quiet = f <= 1 ? quiet + 1 : 0;
      sum += f;
      // Five quiet cells in a row, or a mean below 5 over the cells walked so far, end the line,
      // so separate echoes do not add up to one.
      if (quiet >= 5 || sum < 2 || sum / (k + 1) < 5) break;
      largestSum = std::max(largestSum, sum);
      if (raw[i + k] > largestRaw) {
        largestRaw = raw[i + k];
        at = i + k;
      }
    }
    lineStrength_[size_t(i)] =
        largestRaw > 0 ? int32_t(std::min<int64_t>(largestRaw * largestSum, INT32_MAX)) : 0;
    linePosition_[size_t(i)] = at;
  }
}

// Returns the depth at which the surface clutter ends: the first cell from the starting depth on
// that is quiet, or, from cell 101, has a weak edge. The walk stops at the last known depth, and
// the starting depth is the answer when no cell qualifies.
float tDepthFinder::FindSurface(const tDepthFinderPing& ping, const uint8_t* raw) {
  const tSlotDepthFigures& f = SlotDepthFigures(ping.Slot);
  float s = f.SurfaceClutterDepth;
  if (!searching_) s = lastDepth_ > 10.0f ? f.SurfaceClutterDepth : f.MinimumSurfaceDepth;
  // The start is at least a fifteenth of the range and, below, at least 20 cells down.
  s = std::max(s, ping.Scale * kDepthFinderCells / 15.0f);
  const int32_t from = std::max(20, int32_t(s / ping.Scale));
  const int32_t to = lastDepth_ > 0.0f ? std::min(CellOf(lastDepth_, ping.Scale), kDepthFinderCells - 1)
                                       : kDepthFinderCells - 1;
  for (int32_t i = from; i <= to; ++i)
    if (raw[i] < 10 || (i >= 101 && filtered_[size_t(i)] < 5000)) return float(i) * ping.Scale;
  return float(std::min(from, kDepthFinderCells - 1)) * ping.Scale;
}

// Turns the strongest line, at cell s with raw level A, into a bottom candidate. It finds where
// the surface clutter ends, halves s if it looks like a second echo, weighs it against the
// strongest window of the column and settles on the strongest raw cell nearby. A Quality of 0
// tells the caller not to trust the result.
tDepthFinder::tCandidate tDepthFinder::FindCandidate(const tDepthFinderPing& ping, const uint8_t* raw,
                                                     int32_t s, int32_t A) {
  const float e = ping.Scale;
  tCandidate out;
  // The surface end.
  const int32_t L = std::max(A > 100 ? A - 20 : A * 7 / 10, 230);
  int32_t start = 100;
  if (ping.Slot == 2 && e * 100.0f < 2.0f) start = RoundToInt(2.0 / e);
  start = std::max(start, RoundToInt(double(previousSurface_) / e) + 100);
  random_ = random_ * 1103515245u + 12345u;
  // Limits the walk for the surface end: two thirds of the last depth when locked, or a varying
  // cell from 1000 to 1099 when searching. c also serves as the answer when the walk finds
  // nothing, which the last Quality test relies on.
  int32_t c = searching_ ? 1000 + int32_t((random_ >> 16) % 100) : CellOf(lastDepth_, e) * 2 / 3;
  c = std::min(c, kDepthFinderCells - 1);
  int32_t p = c, quietRun = 0;
  for (int32_t i = std::max(start, 1); i < c; ++i) {
    if (raw[i] >= 250) {
      quietRun = 0;
      continue;
    }
    ++quietRun;
    // The surface ends where the level rises again after a stretch without cells of 250 or more
    // that is at least a sixth of the depth walked: 50 cells at cell 300. When locked, the cell
    // must also not exceed the usual bottom strength.
    if (quietRun >= i / 6 && raw[i] > raw[i - 1] + 1 && raw[i] <= L && (searching_ || raw[i] <= digital_)) {
      p = i;
      break;
    }
  }
  p = std::min(p, s);
  out.SurfaceEnd = float(p) * e;

  // A strong echo half way down makes s doubtful: s may be the second echo.
  bool agree = false;
  if (float(s) * e > 2.6f) {
    const int32_t n = std::min(ping.Slot == 2 ? A + 30 : A + 10, 255);
    const int32_t low = std::max(s / 2 - RoundToInt(1.0 / e), p);
    bool doubtful = false;
    for (int32_t i = std::min(s / 2 + 12, kDepthFinderCells - 1); i >= low && !doubtful; --i)
      doubtful = raw[i] >= n;
    if (doubtful && n > A) {
      const int32_t w = RoundToInt(1.5 / e) + 40;
      // With the bottom at s / 2, echoes repeat at that spacing, so 3 x (s / 2) holds one; with
      // the bottom at s, the next is at 2 x s. For s = 800 the peaks around 1200 and 1600 are
      // compared, and s is halved if 1200 is stronger or 1600 lies beyond the column.
      const bool taken =
          2 * s >= kDepthFinderCells ||
          LargestIn(raw, 2 * s - w / 2, 2 * s + w) < LargestIn(raw, 3 * (s / 2) - w / 4, 3 * (s / 2) + w / 2);
      if (taken) s /= 2;
    }
  }

  // The strongest 200-cell window below the surface end.
  int64_t bestSum = -1;
  int32_t bestCentre = -1;
  for (int32_t i = p; i < kDepthFinderCells; ++i) {
    if (raw[i] * 2 <= A) continue;
    const int32_t from = std::max(0, i - kCandidateWindow / 2);
    const int32_t to = std::min(kDepthFinderCells, from + kCandidateWindow);
    int64_t sum = 0;
    for (int32_t k = from; k < to; ++k) sum += raw[k];
    if (sum > bestSum) {
      bestSum = sum;
      bestCentre = i;
    }
    // With the loop's own increment, the next window tried is centred at least 26 cells further
    // down.
    i += 25;
  }
  int64_t U = 0;
  for (int32_t k = s; k < std::min(kDepthFinderCells, s + kCandidateWindow); ++k) U += raw[k];
  int32_t b = s;
  int32_t V = 0;
  if (bestCentre >= 0) {
    const int32_t from = std::max(0, bestCentre - kCandidateWindow / 2);
    const int32_t to = std::min(kDepthFinderCells, from + kCandidateWindow);
    for (int32_t k = from; k < to; ++k) V = std::max<int32_t>(V, raw[k]);
    // The window's echo: its first cell near the window's top level, then
    // up while the cell above stays near it.
    b = from;
    while (b < to - 1 && raw[b] < V - 8) ++b;
    while (b - 1 > p && raw[b - 1] >= V - 8) --b;
  }
  // Window levels below 11 carry no echo worth weighing, so s stands. Below, b counts as near
  // twice s within a fifth: for s = 500, from 800 to 1200.
  if (V < 11) {
    agree = true;
    b = s;
  } else if ((bestSum < U && bestSum > 1) || V < A) {
    // A weak window near twice s is s's second echo.
    if (std::abs(b - 2 * s) * 5 <= 2 * s) b /= 2;
  }
  // d is the gap in percent of s. A window echo more than 4 percent above s is set aside and s
  // kept. One below s replaces it, though while searching only if more than 4 percent away. d
  // keeps its value after b is reset, so the tests further down still see the original gap.
  const int32_t d = s > 0 ? std::abs(s - b) * 100 / s : 0;
  if ((d < 5 && agree) || (b < s && d > 4)) {
    agree = true;
    out.Quality = (d < 20 || (bestSum > 100 && U * 10 > bestSum * 8)) ? 3 : 2;
    b = s;
  } else {
    agree = false;
    out.Quality = 3;
  }
  if (searching_) {
    out.Quality = 1;
    if (d > 4) s = b;
  } else {
    s = b;
  }
  // No surface end was found and the two estimates lie far apart, as with s = 500 and b = 900 (d =
  // 80): the candidate counts as unconfirmed.
  if (p >= c && d > 60 && !agree) out.Quality = 0;

  // The candidate is the strongest raw cell near it.
  int32_t best = s;
  for (int32_t i = std::max(0, s - kRefineCells); i <= std::min(kDepthFinderCells - 1, s + kRefineCells); ++i)
    if (raw[i] > raw[best]) best = i;
  out.Cell = best;
  out.Strength = raw[best];
  return out;
}

// Judges the candidate depth a of strength p and moves the confidence of the stored solutions to
// suit. Matching ones gain 3, stay as they are above the minimum depth c, or lose 4 or 6; the
// others lose a little or a lot by how well their own echo compares. The result is true only for
// the gain of 3.
bool tDepthFinder::Confirm(const tDepthFinderPing& ping, const uint8_t* raw, float a, int32_t p, float c,
                           float dMax) {
  const int32_t u = RoundToInt(100.0 * a);
  int32_t T;
  // The strength needed falls with depth: 140 down to a depth of 2 (170 with a short maximum
  // range), 41 at 10, and 1 from 25 on.
  if (a < 5.0f)
    T = (ping.ShortMaximumRange ? 90 : 60) + int32_t(80.0f * (1.0f - (std::max(a, 2.0f) - 2.0f) / 5.0f));
  else
    T = std::max(1, int32_t((1.0f - a / 25.0f) * 69.0f));
  int32_t A = 3;
  if (a < c)
    A = 0;
  else if (a > dMax || p < T)
    A = -6;

  const float e = ping.Scale;
  const int32_t candidate = CellOf(a, e);
  int32_t nearCandidate = 0;
  for (int32_t i = std::max(0, candidate - std::max(1, RoundToInt(0.25 / e))); i <= candidate; ++i)
    nearCandidate = std::max(nearCandidate, filtered_[size_t(i)]);
  for (tBottomSolution& s : solutions_) {
    if (s.Matches(u)) continue;
    if (a >= c) {
      const int32_t cell = RoundToInt(double(s.Average) / 100.0 / e);
      if (cell < 0 || cell >= kDepthFinderCells) continue;
      int32_t strongest = INT32_MIN;
      for (int32_t i = std::max(0, cell - 5); i <= std::min(kDepthFinderCells - 1, cell + 5); ++i)
        strongest = std::max(strongest, filtered_[size_t(i)]);
      const int32_t peak = LargestIn(raw, cell - kRefineCells, cell + kRefineCells);
      const int64_t difference = std::llabs(int64_t(strongest) - nearCandidate);
      // A deeper rival with almost the same edge and a comparable peak makes the ping ambiguous,
      // so the candidate's own solution loses 4 instead of gaining 3 and the ping is not
      // confirmed.
      if (difference <= 100 && peak > p - 20 && s.Average > 1000 && A >= -3) A = -4;
      s.Confidence -= (difference > 2000 || peak < p - 20) ? 5 : 1;
    } else if (searching_) {
      s.Confidence -= 1;
    }
  }
  for (tBottomSolution& s : solutions_)
    if (s.Matches(u)) s.Confidence = std::min(s.Confidence + A, kMaxConfidence);
  // Removal waits until the loops are done. It also clears solutions that FindBottom took to 0 or
  // below on an earlier ping.
  solutions_.erase(std::remove_if(solutions_.begin(), solutions_.end(),
                                  [](const tBottomSolution& s) { return s.Confidence <= 0; }),
                   solutions_.end());
  return A >= 2;
}

// Moves the tracked depth up to the top edge of its echo and smooths it. The walk goes upwards
// from cell t and ends at a quiet gap or at a long stretch of middling levels; if neither turns
// up, it is repeated with a limit 15 higher, up to 16 rounds. Without a find, t itself is used.
float tDepthFinder::ReportedDepth(const tDepthFinderPing& ping, const uint8_t* raw, float tracked,
                                  int32_t strength) {
  const float e = ping.Scale;
  const tSlotDepthFigures& f = SlotDepthFigures(ping.Slot);
  const int32_t t = CellOf(tracked, e);
  const int32_t top = std::max({t - 1000, CellOf(f.MinimumSurfaceDepth, e), 50});
  int32_t v, m, step;
  const int32_t noise = ping.Noise;
  if (ping.Slot == 0) {
    v = (noise + 3 * strength) / 4;
    m = 25;
    step = 2;
  } else if (ping.Slot == 3 || ping.Slot == 4) {
    v = (noise + strength) / 2;
    m = tracked > lastDepth_ + 1.0f ? 80 : 45;
    step = 0;
  } else {
    v = (noise + 2 * strength) / 3;
    m = 45;
    step = 0;
  }
  if (ping.Slot != 3 && ping.Slot != 4 && tracked > 10.0f) v = std::max(v, strength - m);
  int32_t q = std::max({noise + 15, 15, strength - m, noise});
  int32_t found = -1;
  for (int32_t round = 0; round < 16 && found < 0 && t > top; ++round, q += 15) {
    int32_t quiet = 0, between = 0;
    for (int32_t i = t; i >= top; --i) {
      const int32_t level = raw[i] - step;
      quiet = raw[i] < q ? quiet + 1 : 0;
      if (quiet > 5) {
        // i is the top of a gap of six cells, so i + quiet is the echo's first cell below it: a
        // gap from 480 up to 475 gives 481.
        found = i + quiet;
        break;
      }
      between = (level >= q && level < v) ? between + 1 : 0;
      if (between > 20) {
        // The 21 middling cells run from i to i + 20; the lowest of them is taken, which leaves
        // the weak band above the edge out.
        found = i + 20;
        break;
      }
    }
  }
  if (found < 0) found = t;
  const float depth = float(std::min(found, kDepthFinderCells - 1)) * e;
  // The first depth fills both stages, otherwise the result would creep up from 0. Later a jump
  // from 10 to 20 gives 14 in the first stage and 11.6 in the second.
  if (!smoothing_) {
    smoothFirst_ = smoothSecond_ = depth;
    smoothing_ = 1;
  }
  smoothFirst_ = 0.4f * depth + 0.6f * smoothFirst_;
  smoothSecond_ = 0.4f * smoothFirst_ + 0.6f * smoothSecond_;
  return std::max(smoothSecond_, f.MinimumSurfaceDepth);
}

void tDepthFinder::BuildDisplayColumn() {
  int32_t large = 0, small = 0;
  for (int32_t i = 0; i < kDepthFinderCells; ++i) {
    const int32_t value = std::max(0, filtered_[size_t(i)]) >> displayShift_;
    display_[size_t(i)] = uint8_t(std::min(value, 255));
    if (value >= 65) ++large;
    if (value < 2) ++small;
  }
  // The counter gathers bright cells less dark ones over many pings. At either end the shift
  // changes by one, which halves or doubles the brightness, and the counter returns to the middle
  // so that the next change needs a new build-up.
  shiftCounter_ = std::clamp(shiftCounter_ + large - small, 0, 100000);
  if (shiftCounter_ >= 100000 && displayShift_ < 24) {
    ++displayShift_;
    shiftCounter_ = 50000;
  } else if (shiftCounter_ <= 0 && displayShift_ > 0) {
    --displayShift_;
    shiftCounter_ = 50000;
  }
}

// Runs the whole chain for one ping and returns whether the finder is locked. An unusable ping is
// refused before any state changes, with figures left as they were. The order matters: the history
// feeds the filter, the filter feeds the lines, and the lock is decided from the confidence that
// Confirm and FindBottom leave behind.
bool tDepthFinder::FindSurfaceAndDepth(const tDepthFinderPing& ping, tDepthFigures& figures) {
  if (!(ping.Scale > 0.0f) || !std::isfinite(ping.Scale) || ping.Cells == nullptr) return false;
  const float e = ping.Scale;
  const float R = e * kDepthFinderCells;
  std::copy(ping.Cells, ping.Cells + kDepthFinderCells, work_);
  if (confidence_ >= kMaxConfidence) {
    tRangeCellArray column = tRangeCellArray::Over(work_, kDepthFinderCells);
    RejectInterference(interference_, column, 1, 0.0f, R, false);
  }
  const uint8_t* raw = work_;

  pingCount_ = std::min(pingCount_ + 1, 100);
  // Runs from 29 down to 1 and round again, which takes AutomaticRange through its narrow, middle
  // and wide search ranges in turn.
  searchCountdown_ = searchCountdown_ <= 1 ? 29 : searchCountdown_ - 1;
  StoreRow(raw, e);
  BuildFilteredCells(e, raw);
  FindLines(raw);

  const tSlotDepthFigures& f = SlotDepthFigures(ping.Slot);
  const float surface = FindSurface(ping, raw);
  float searchFrom = surface;
  // When locked, lines are sought from 0.7 of the last depth at full confidence, and from nearer
  // 0.4 as confidence falls: a depth of 20 starts the search at 14.
  if (!searching_)
    searchFrom = std::max(lastDepth_ * (0.7f - 0.3f * float(kMaxConfidence - confidence_) / kMaxConfidence),
                          f.MinimumSurfaceDepth);
  const int32_t from = std::min(CellOf(searchFrom, e), kDepthFinderCells - 1);
  int32_t line = -1;
  for (int32_t i = from; i < kDepthFinderCells; ++i)
    if (lineStrength_[size_t(i)] > 0 && (line < 0 || lineStrength_[size_t(i)] > lineStrength_[size_t(line)]))
      line = i;

  float tracked = 0.0f;
  tCandidate candidate;
  int32_t best = 0;
  if (line >= 0) {
    const int32_t s = linePosition_[size_t(line)];
    candidate = FindCandidate(ping, raw, s, raw[s]);
    const float depth = float(candidate.Cell) * e;
    const float maximumDepth = std::min(R, ping.MaximumRange > 0.0f ? ping.MaximumRange : R);
    // Confirm must stay the first operand: it updates the solutions, and a Quality of 0 tested
    // first would skip that.
    const bool confirmed =
        Confirm(ping, raw, depth, candidate.Strength, f.MinimumSurfaceDepth, maximumDepth) &&
        candidate.Quality > 0;
    tracked = FindBottom(f.MinimumSurfaceDepth, std::max(surface, f.MinimumSurfaceDepth), depth, solutions_,
                         0.0f, ping.PingFigure, !confirmed, best);
    // The mean level above the candidate, for the diagnostics.
    int64_t sum = 0;
    const int32_t top = CellOf(f.MinimumSurfaceDepth, e);
    for (int32_t i = top; i < candidate.Cell; ++i) sum += raw[i];
    figures.MeanLevel = candidate.Cell > top ? int32_t(sum / (candidate.Cell - top)) : 0;
  } else {
    tracked = FindBottom(f.MinimumSurfaceDepth, surface, 0.0f, solutions_, 0.0f, ping.PingFigure, true, best);
  }
  confidence_ = std::clamp(best, 0, kMaxConfidence);
  previousSurface_ = candidate.SurfaceEnd;

  // A running mean with one eighth weight for the new strength; FindCandidate uses it as a
  // ceiling. While searching, a ping without a solution goes on with the last depth.
  if (!searching_)
    digital_ = (candidate.Strength + 7 * digital_) / 8;
  else if (tracked <= 0.0f)
    tracked = lastDepth_;

  float reported = lastDepth_;
  if (tracked > 0.0f) reported = ReportedDepth(ping, raw, std::min(tracked, R), candidate.Strength);

  // Two limits on confidence govern the change between locked and searching. After a lock of at
  // least 41 pings the countdown starts higher, so AutomaticRange stays near the lost depth until
  // it drops below 30; the shallower that depth, the longer the stay.
  if (!searching_) {
    ++lockPings_;
    if (confidence_ < kLostConfidence) {
      searching_ = 1;
      pingCount_ = 0;
      if (lockPings_ >= 41)
        searchCountdown_ = lastDepth_ > 800.0f   ? 50
                           : lastDepth_ > 200.0f ? 70
                           : lastDepth_ > 100.0f ? 230
                                                 : 430;
      else
        searchCountdown_ = 30;
      lockPings_ = 0;
    }
  } else if (confidence_ >= kLockConfidence) {
    searching_ = 0;
    lockPings_ = 0;
    digital_ = candidate.Strength;
  }
  // Without a tracked depth the last one is kept, so figures.Depth can hold an older value while
  // Valid is 0.
  if (tracked > 0.0f) lastDepth_ = reported;
  if (!searching_) {
    surfaceDepth_ = surface;
    bottomLimit_ = std::min(R, reported * 2.0f);
  }
  if (ping.WantDisplayColumn) BuildDisplayColumn();

  figures.Valid = searching_ ? 0 : 1;
  figures.Depth = lastDepth_;
  figures.TrackedDepth = tracked;
  figures.SurfaceDepth = surface;
  figures.BottomLimit = bottomLimit_;
  figures.Confidence = confidence_;
  figures.Strength = candidate.Strength;
  return figures.Valid != 0;
}

// Proposes a range from the finder's state. Soon after a loss it stays around the last depth,
// later it goes through the slot's search ranges, and when locked it leaves a margin below the
// bottom that widens as confidence falls.
float tDepthFinder::AutomaticRange(int32_t slot, float R, float maximumRange) const {
  const tSlotDepthFigures& f = SlotDepthFigures(slot);
  const float most = maximumRange > 0.0f ? maximumRange : float(SlotMaximumRange(slot));
  const float D = lastDepth_;
  const int32_t level = searchCountdown_ / 10;
  float x;
  if (searching_ && level >= 3) {
    // Odd levels widen with the pings since the loss and even ones stay tight. For D = 40, an odd
    // level after 12 pings adds 3 x 5 = 15 and an even one adds 7.
    const float margin = (level % 2) == 1 ? std::clamp(float(pingCount_ / 4) * (D / 8.0f), 10.0f, 100.0f)
                                          : std::trunc(2.0f + D / 8.0f);
    x = std::min(D + margin, most);
  } else if (searching_) {
    const float range = f.SearchRange[std::clamp(level, 0, 2)];
    if (!(range > 0.0f)) return std::min(R, most);
    x = std::min(range, most);
    if (level == 0) x = std::max(x, 1.1f * R);
    x = std::min(x, most);
  } else {
    // D = 20 at full confidence gives 24 + 15 = 39. A wider present range is kept until it exceeds
    // four times that: R = 100 stays 100, while R = 200 becomes 156.
    x = (float(kMaxConfidence - confidence_) / kMaxConfidence + 1.2f) * D + (D < 5.0f    ? 5.0f
                                                                             : D < 10.0f ? 10.0f
                                                                                         : 15.0f);
    x = std::min(x, D + 500.0f);
    if (x < R) x = std::min(4.0f * x, R);
    x = std::min(x, 1.4f * f.SearchRange[0]);
  }
  return x;
}

int32_t tPingFishDetector::SizeClass(int32_t strength) {
  if (strength > 12800) return 3;
  if (strength > 6400) return 2;
  if (strength > 1600) return 1;
  return 0;
}

void tPingFishDetector::SetRange(float scale, float upper, float lower) {
  if (scale != scale_ || upper != upper_) {
    const float moved = upper - upper_;
    // Fish depths are stored relative to the upper limit, so they move against it: with the limit
    // going from 10 to 20, a fish at 15 becomes 5 and is still reported at 25. This needs the old
    // upper_, hence the assignment further down.
    for (int32_t k = 0; k < count_; ++k) ring_[(write_ - 1 - k + kRing) % kRing].Depth -= moved;
    // Running targets are held as cell numbers, which mean other depths under the new range.
    targets_.clear();
    column_ = 250;
  }
  scale_ = scale;
  upper_ = upper;
  lower_ = lower;
}

// Follows echo runs across pings. Runs above the adaptive threshold are joined to the targets of
// earlier pings, and a target that gets no run in this ping has ended; only then is it judged as a
// fish, so its column is that of the ending. The column count goes on even when there are no
// cells.
void tPingFishDetector::Detect(const uint8_t* cells, int32_t length, int32_t first, int32_t last,
                               int32_t threshold, bool symbols) {
  ++column_;
  if (cells == nullptr || length < 1) return;
  first = std::clamp(first, 0, length);
  last = std::clamp(last, first, length);
  // Past the surface: 60 quiet cells, the threshold creeping up meanwhile.
  int32_t i = first, quiet = 0;
  // The quiet cells are counted in total and need not be adjacent. If 60 are not reached, i ends
  // at last and no run is looked for.
  for (int32_t walked = 0; i < last && quiet < 60; ++i, ++walked) {
    if (cells[i] <= Offset(i, length) + threshold_) ++quiet;
    if (walked > 0 && walked % 61 == 0) ++threshold_;
  }
  for (tTarget& t : targets_) t.Seen = 0;
  while (i < last) {
    if (cells[i] <= Offset(i, length) + threshold_) {
      ++i;
      continue;
    }
    const int32_t start = i;
    int32_t strength = 0;
    while (i < last && cells[i] > Offset(i, length) + threshold_) {
      strength += cells[i] - Offset(i, length) - threshold_;
      ++i;
    }
    const int32_t end = i - 1;
    // A run this long is no fish but a sign that the threshold is too low, so it is raised by one
    // for the cells that follow.
    if (end - start + 1 > kLongestRun) {
      threshold_ = std::min(threshold_ + 1, 254);
      continue;
    }
    bool matched = false;
    for (size_t k = 0; k < targets_.size(); ++k) {
      tTarget& t = targets_[k];
      // One edge within 5 cells is enough for a match, so an echo may grow or shrink at its other
      // end.
      if (std::abs(start - t.First) > 5 && std::abs(end - t.Last) > 5) continue;
      matched = true;
      if (start <= first || end >= last - 1) {
        // An echo cut by the column's ends is never a fish.
        targets_.erase(targets_.begin() + std::ptrdiff_t(k));
      } else {
        t.Strength += strength;
        ++t.Columns;
        t.Seen = 1;
        t.First = start;
        t.Last = end;
        t.Top = std::min(t.Top, start);
      }
      break;
    }
    if (!matched && int32_t(targets_.size()) < kMaxTargets)
      targets_.push_back({1, start, end, 1, strength, start});
  }
  // Moves an eighth of the way towards the caller's threshold, a little higher with many targets:
  // 80 with no targets and an own value of 40 give 10 + 35 = 45.
  threshold_ = std::clamp((threshold + int32_t(targets_.size())) / 8 + threshold_ * 7 / 8, 15, 254);
  for (size_t k = 0; k < targets_.size();) {
    const tTarget& t = targets_[k];
    if (t.Seen) {
      ++k;
      continue;
    }
    if (t.Strength > 799 && t.Columns > 4 && symbols) {
      ring_[write_] = {column_, float(t.Top) * scale_, SizeClass(t.Strength), 0};
      write_ = (write_ + 1) % kRing;
      count_ = std::min(count_ + 1, kRing);
    }
    targets_.erase(targets_.begin() + std::ptrdiff_t(k));
  }
}

int32_t tPingFishDetector::FishAfter(int32_t column, tSonarFish* out, int32_t n, int32_t& newest) const {
  int32_t copied = 0;
  newest = column;
  // Goes from the oldest fish to the newest. newest also moves past fish that did not fit into
  // out, so a caller who passes it back as column will not get those later.
  for (int32_t k = count_ - 1; k >= 0; --k) {
    const tFish& fish = ring_[(write_ - 1 - k + kRing) % kRing];
    if (fish.Column <= column) continue;
    if (copied < n && out != nullptr) out[copied++] = {upper_ + fish.Depth, uint8_t(fish.SizeClass)};
    newest = std::max(newest, fish.Column);
  }
  return copied;
}
