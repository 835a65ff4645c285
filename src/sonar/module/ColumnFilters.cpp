/*
 * Cleans a sonar column in place, either against earlier pings or by its own level.
 * RejectInterference first makes the history fit the column's limits and length, by restarting or
 * rescaling it, and then either blends the column into a running average or stores it in the ring
 * and puts out the cleaned column of the ping before. The ring is filled downwards, so Position +
 * k is k pings older. Extra carries over from ping to ping how many more columns are compared.
 * SuppressNoise keeps nothing between calls.
 */
#include "sonar/module/ColumnFilters.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "kernel/Maths.h"

namespace {

// {rise, fall, run limit, level} of strengths 1..3.
struct tRejectionStrength {
  int32_t Rise;
  int32_t Fall;
  int32_t RunLimit;
  // Ceiling of the running limit in CleanPrevious; a quarter of it is the step by which that limit
  // falls.
  int32_t Level;
};
constexpr tRejectionStrength kRejectionStrengths[3] = {{5, 3, 100, 80}, {2, 2, 120, 20}, {1, 1, 140, 2}};

// The two largest excesses of a cell over the compared columns, with the
// columns they come from (0 the newest, larger numbers older).
struct tExcesses {
  int32_t Larger = 0;
  int32_t LargerColumn = 0;
  int32_t Smaller = 0;
  int32_t SmallerColumn = 0;
};

// Pointers into the history's own buffers, so the history must not be changed while one is in use.
// Index 0 is the newest column and index k the one k + 1 pings back; the previous column itself is
// not among them.
class tRejection {
public:
  tRejection(tColumnHistory& history, int32_t compared) : compared_(compared) {
    const int32_t newest = history.Position;
    previous_ = history.Columns[(newest + 1) % tColumnHistory::kColumns].Data;
    columns_[0] = history.Columns[newest].Data;
    for (int32_t k = 1; k <= compared; ++k)
      columns_[k] = history.Columns[(newest + 1 + k) % tColumnHistory::kColumns].Data;
  }

  uint8_t Previous(int32_t i) const { return previous_[i]; }

  tExcesses Excesses(int32_t i) const {
    const int32_t r = previous_[i];
    tExcesses e;
    e.Larger = r - columns_[0][i];
    // Column 1 is read whatever the count, so at least one compared column is needed;
    // CleanPrevious is reached only with a strength of 1 or more.
    e.Smaller = r - columns_[1][i];
    e.SmallerColumn = 1;
    if (e.Smaller > e.Larger) {
      std::swap(e.Larger, e.Smaller);
      std::swap(e.LargerColumn, e.SmallerColumn);
    }
    for (int32_t k = 2; k <= compared_; ++k) {
      const int32_t x = r - columns_[k][i];
      if (x > e.Larger) {
        e.Smaller = e.Larger;
        e.SmallerColumn = e.LargerColumn;
        e.Larger = x;
        e.LargerColumn = k;
      } else if (x > e.Smaller) {
        e.Smaller = x;
        e.SmallerColumn = k;
      }
    }
    return e;
  }

  // With the newest column among the two, the mean of both is taken away;
  // else the excess over the more recent of the two columns.
  uint8_t Replacement(int32_t i, const tExcesses& e) const {
    // A previous cell of 200 against 40 in the newest column and 60 in another has excesses 160
    // and 140, and becomes 200 - 150 = 50.
    const int32_t r = previous_[i];
    int32_t v;
    if (e.LargerColumn == 0 || e.SmallerColumn == 0)
      v = r - (e.Larger + e.Smaller) / 2;
    else if (e.LargerColumn < e.SmallerColumn)
      v = r - e.Larger;
    else
      v = r - e.Smaller;
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
  }

private:
  int32_t compared_;
  const uint8_t* previous_;
  const uint8_t* columns_[tColumnHistory::kMaxCompared + 1] = {};
};

void Rescale(tRangeCellArray& column, double ratio, bool growing) {
  uint8_t* cells = column.Data;
  const int32_t last = column.Length - 1;
  auto source = [&](int32_t i) {
    const int32_t from = RoundToInt(double(i) * ratio);
    // Beyond the old range the last cell repeats: from 100 to 200 feet the ratio is 2, cell 10
    // takes cell 20, and in a column of 1920 cells those from 960 on take cell 1919.
    return cells[from < last ? from : last];
  };
  // Growing reads cells above i, shrinking below: walked so that no cell is
  // read after it was overwritten.
  if (growing) {
    for (int32_t i = 0; i <= last; ++i) cells[i] = source(i);
  } else {
    for (int32_t i = last; i >= 0; --i) cells[i] = source(i);
  }
}

// False when memory ran out: the history then starts again next time.
bool StartAgain(tColumnHistory& history, const tRangeCellArray& column) {
  bool whole = true;
  history.Average = column;
  whole = whole && history.Average.Length == column.Length;
  for (tRangeCellArray& c : history.Columns) {
    c = column;
    whole = whole && c.Length == column.Length;
  }
  history.Position = 0;
  history.Reinitialise = whole ? 0 : 1;
  if (!whole) history.Average = tRangeCellArray();
  return whole;
}

void Average(tColumnHistory& history, tRangeCellArray& column, int32_t weight) {
  if (weight < 0) weight = 0;
  uint8_t* average = history.Average.Data;
  for (int32_t i = 0; i < column.Length; ++i) {
    // Both terms are truncated separately, so the sum stays within a byte but may lose one: weight
    // 3 with 10 and 10 gives 7 + 2 = 9.
    const int32_t v = weight * average[i] / (weight + 1) + column.Data[i] / (weight + 1);
    average[i] = column.Data[i] = uint8_t(v);
  }
}

void CleanPrevious(tColumnHistory& history, tRangeCellArray& column, int32_t strength) {
  const tRejectionStrength& s = kRejectionStrengths[(strength > 3 ? 3 : strength) - 1];
  int32_t compared = strength + history.Extra / 100;
  if (compared > tColumnHistory::kMaxCompared) compared = tColumnHistory::kMaxCompared;
  const tRejection rejection(history, compared);
  uint8_t* out = column.Data;
  int32_t limit = 0, run = 0, longest = 0, lastQuiet = 0;
  for (int32_t i = 0; i < column.Length; ++i) {
    const tExcesses e = rejection.Excesses(i);
    if (e.Larger > limit && e.Smaller > limit) {
      out[i] = rejection.Replacement(i, e);
      ++run;
      if (lastQuiet < i - 1) {
        // The cells since the last quiet one were kept only because the limit was still high, so
        // they are replaced now. At strength 1 an excess of 50 passes at limits 80 and 60, is
        // caught at 40, and both earlier cells are redone.
        for (int32_t k = lastQuiet + 1; k < i; ++k) out[k] = rejection.Replacement(k, rejection.Excesses(k));
        lastQuiet = i;
        limit = 0;
      }
      continue;
    }
    out[i] = rejection.Previous(i);
    if (run > longest) longest = run;
    run = 0;
    if (e.Smaller > s.Level / 4) {
      limit = limit - s.Level / 4 < 0 ? 0 : limit - s.Level / 4;
    } else {
      limit = limit + s.Rise > s.Level ? s.Level : limit + s.Rise;
      lastQuiet = i;
    }
  }
  if (run > longest) longest = run;
  // At strength 1 a ping with a run over 100 cells adds 7 and another takes 3; each full 100 adds
  // one compared column.
  int32_t extra = history.Extra + (longest > s.RunLimit ? 10 : 0) - s.Fall;
  history.Extra = extra < 0 ? 0 : (extra > tColumnHistory::kMaxExtra ? tColumnHistory::kMaxExtra : extra);
}

bool UsableLimit(float x) { return std::isfinite(x) && x > 0.0f; }

}  // namespace

void RejectInterference(tColumnHistory& history, tRangeCellArray& column, float upper, float lower,
                        int32_t strength, bool averaging) {
  const int32_t length = column.Length;
  if (history.UpperLimit != upper || length != history.Average.Length ||
      (upper != 0.0f && lower != history.LowerLimit)) {
    history.UpperLimit = upper;
    history.LowerLimit = lower;
    history.Reinitialise = 1;
  } else if (history.LowerLimit != lower) {
    // Only with the upper limit at 0: the same cells now span 0..lower. A
    // limit that gives no ratio starts the history again instead.
    if (UsableLimit(history.LowerLimit) && UsableLimit(lower)) {
      const double ratio = double(lower) / double(history.LowerLimit);
      const bool growing = lower > history.LowerLimit;
      for (tRangeCellArray& c : history.Columns) Rescale(c, ratio, growing);
      Rescale(history.Average, ratio, growing);
    } else {
      history.Reinitialise = 1;
    }
    history.LowerLimit = lower;
  }
  // After a restart the whole ring equals this column, so no excess is above 0 and the column
  // comes out unchanged.
  if (history.Reinitialise && !StartAgain(history, column)) return;
  if (averaging) {
    Average(history, column, strength);
    return;
  }
  history.Position = (history.Position + tColumnHistory::kColumns - 1) % tColumnHistory::kColumns;
  // Stored before the cleaning, which writes its output over the column.
  if (length > 0) std::memcpy(history.Columns[history.Position].Data, column.Data, size_t(length));
  if (strength < 1) return;
  CleanPrevious(history, column, strength);
}

void SuppressNoise(tRangeCellArray& column, int32_t f0, int32_t strength, int32_t scale, int32_t count) {
  if (scale <= 0) return;
  int32_t bits = 0;
  for (uint32_t d = count > 0 ? uint32_t(count) : 0; d != 0; d >>= 1) ++bits;
  // With f0 200, strength 12, scale 140 and count 100 (7 bits) this is 200 - 70 * 255 / 140 = 73.
  const int64_t cutOff = int64_t(f0) + (9 - 6 * int64_t(strength) - bits) * 255 / scale;
  if (cutOff < 0) return;
  int64_t running = f0;
  for (int32_t i = 0; i < column.Length; ++i) {
    uint8_t& cell = column.Data[i];
    // Fed with the cell's original value, replaced or not. For a steady cell c it settles at 100 *
    // c, hence the division by 100.
    running = running * 8 / 10 + 20 * int64_t(cell);
    if (cell < cutOff) {
      const int64_t v = running / 100;
      cell = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
}
