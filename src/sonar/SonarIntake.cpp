// Column intake: live conventional and imaging columns from the sonar
// master's thread and replayed or synthetic columns from the Sonar task land
// in a chart slot's newest-column buffer under the package lock; the scroll
// message is posted after the lock is left.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/ModelTable.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"

namespace {

bool IsChartSlot(int32_t slot) { return slot >= 0 && slot < kSonarChartSlotCount; }

// When no message can be made nothing is sent; the column stays in its buffer with Pending set.
void PostScroll(tMailAddress address) {
  tRef<tMsgSNScrollChart> message = tRef<tMsgSNScrollChart>::New();
  if (message) MailboxTable.Send(address, tMessageRef(std::move(message)), kSonarSendWait);
}

}  // namespace

// Spreads the cells with a running remainder instead of a division per cell. Shrinking keeps the
// largest echo of each group, so a thin strong echo survives; stretching repeats cells.
void ResampleColumn(int32_t n, const uint8_t* source, int32_t m, uint8_t* target) {
  if (n < 1 || m < 1 || source == nullptr || target == nullptr) return;
  if (n == m) {
    std::memmove(target, source, size_t(n));
    return;
  }
  int32_t s = 0;
  int32_t accumulator = 0;
  if (m < n) {
    for (int32_t t = 0; t < m; ++t) {
      accumulator += n;
      uint8_t largest = 0;
      // With 5 cells into 2, the first target cell takes 2 source cells and carries 1 over, and
      // the second takes the other 3.
      while (accumulator >= m && s < n) {
        largest = std::max(largest, source[s++]);
        accumulator -= m;
      }
      target[t] = largest;
    }
    return;
  }
  int32_t t = 0;
  for (; s < n; ++s) {
    accumulator += m;
    // With 2 cells into 5, the first source cell is written twice and the second three times.
    while (accumulator >= n && t < m) {
      target[t++] = source[s];
      accumulator -= n;
    }
  }
}

void tSonar::StorePingParameters(const uint8_t (&block)[kSonarPingParameterBytes], int32_t slot) {
  if (!IsChartSlot(slot)) return;
  tLockScope lock(lock_);
  if (replayActive_) return;
  std::memcpy(pingParameters_[slot], block, sizeof block);
}

void tSonar::AddColumn(int32_t slot, float lowerLimit, const tRangeCellArray& cells, int32_t sequence) {
  if (!IsChartSlot(slot)) return;
  tMailAddress address;
  {
    tLockScope lock(lock_);
    // A live sonar is looked for even while a demo replays on the chart.
    const int32_t near = std::clamp(cells.Length, 0, kSonarInterferenceCells);
    if (near > 0) std::memcpy(interferenceCells_, cells.Bytes(), size_t(near));
    // Clearing the rest keeps a short column from adding an earlier column's cells to the
    // interference sum.
    std::memset(interferenceCells_ + near, 0, size_t(kSonarInterferenceCells - near));
    CheckInterference();
    if (replayActive_) return;
    tSonarColumnBuffer& b = buffers_[slot];
    b.LowerAtStore = lowerLimit;
    b.SequenceNumber = sequence;
    const int32_t n = std::clamp(cells.Length, 0, kSonarColumnCells);
    if (n > 0) std::memcpy(b.Cells, cells.Bytes(), size_t(n));
    std::memset(b.Cells + n, 0, size_t(kSonarColumnCells - n));
    b.Pending = 1;
    // Copied while locked, because the post below runs without the lock.
    address = ownAddress_;
  }
  PostScroll(address);
}

void tSonar::CheckInterference() {
  // AddColumn already holds this lock, so it has to be one its owner can take again.
  tLockScope lock(lock_);
  int32_t sum = 0;
  for (const uint8_t cell : interferenceCells_) sum += cell;
  if (sum > kSonarInterferenceSum) {
    // The first second after the chart settings changed does not count.
    if (GetMilliseconds() - timeBase_ > kSonarInterferenceSettleMs &&
        interferenceCount_ <= kSonarInterferenceColumns) {
      // Noisy columns have to follow one another, since one quiet column resets the count below.
      // The flag goes up on the first column counted beyond kSonarInterferenceColumns, and
      // counting then stops.
      if (++interferenceCount_ > kSonarInterferenceColumns) {
        DebugPrint("***** Snr NumInt: %i > %i, %i ******", int(sum), int(kSonarInterferenceSum),
                   int(interferenceCount_));
        // interferenceSeen_ stays set when a quiet column clears interference_.
        interference_ = interferenceSeen_ = 1;
      }
    }
  } else if (interferenceCount_ > 0) {
    DebugPrint("Snr NumInt: %i <= %i", int(sum), int(kSonarInterferenceSum));
    interferenceCount_ = 0;
    interference_ = 0;
  }
  stub_.SetInterference(interference_);
}

bool tSonar::InterferenceSeen() {
  tLockScope lock(lock_);
  return interferenceSeen_ != 0;
}

void tSonar::AddImagingColumn(float lowerLimit, const tRangeCellArray& cells, int32_t sequence) {
  constexpr int32_t kImagingSlot = 2;
  tMailAddress address;
  {
    tLockScope lock(lock_);
    if (replayActive_) return;
    tSonarColumnBuffer& b = buffers_[kImagingSlot];
    b.LowerAtStore = lowerLimit;
    b.SequenceNumber = sequence;
    ++imagingColumns_;
    uint8_t source[kSonarColumnCells] = {};
    const int32_t n = std::clamp(cells.Length, 0, kSonarColumnCells);
    if (n > 0) std::memcpy(source, cells.Bytes(), size_t(n));
    const float upper = copies_.Chart.UpperLimit;
    if (upper > 0.0f && lowerLimit > 0.0f) {
      // The column spans 0..lower; the chart starts further down.
      const int32_t k = std::clamp(RoundToInt(double(upper) / (double(lowerLimit) / kSonarColumnCells)), 0,
                                   kSonarColumnCells - 1);
      // With an upper limit of 25 and a lower limit of 100 feet, k is a quarter of the column, and
      // the other three quarters are stretched over the whole buffer. The clamp leaves at least
      // one source cell.
      ResampleColumn(kSonarColumnCells - k, source + k, kSonarColumnCells, b.Cells);
    } else {
      std::memcpy(b.Cells, source, sizeof source);
    }
    b.Pending = 1;
    address = ownAddress_;
  }
  PostScroll(address);
}

void tSonar::StoreReplayColumn(int32_t slot, int32_t channel, float u, float l, const uint8_t* cells,
                               int32_t n) {
  if (!IsChartSlot(slot)) return;
  tLockScope lock(lock_);
  // Only slots 2 and 3 advance the number, and they do so even when the product check below turns
  // the column away.
  if (slot >= 2) ++replayColumns_;
  if (ProductHasSonar() == 0 || !HasProductFeature(channel)) return;
  tSonarColumnBuffer& b = buffers_[slot];
  const float U = copies_.Chart.UpperLimit, L = copies_.Chart.LowerLimit;
  b.Pending = 1;
  b.SequenceNumber = replayColumns_;
  // A column without cells or without a positive span, or one outside the
  // chart, leaves an empty buffer: it is never divided by.
  if (cells == nullptr || n < 1 || !(l - u > 0.0f) || !(L - U > 0.0f) || U >= l || L < u) {
    std::memset(b.Cells, 0, sizeof b.Cells);
    b.ColumnLowerLimit = l;
    b.LowerAtStore = L;
    return;
  }
  const double c = (double(l) - u) / n;
  const double B = (double(L) - U) / kSonarColumnCells;
  // s0..s1 is the part of the source inside the chart and d0..d1 the chart rows it fills. For 200
  // cells over 0 to 100 feet and a chart from 20 to 60, c is 0.5, s0 is 40 and s1 is 119, so 80
  // cells fill the whole column.
  int32_t s0 = 0, d0 = 0, s1 = n - 1, d1 = kSonarColumnCells - 1;
  if (U > u)
    s0 = RoundToInt((double(U) - u) / c);
  else
    d0 = RoundToInt((double(u) - U) / B);
  if (l > L)
    s1 = n - 1 - RoundToInt((double(l) - L) / c);
  else
    d1 = kSonarColumnCells - 1 - RoundToInt(std::trunc(double(L) - l) / B);
  // Rounding can push an index past its end; the clamped indices keep the clearing and the
  // resampling below inside both buffers.
  s0 = std::clamp(s0, 0, n - 1);
  s1 = std::clamp(s1, 0, n - 1);
  d0 = std::clamp(d0, 0, kSonarColumnCells - 1);
  d1 = std::clamp(d1, 0, kSonarColumnCells - 1);
  std::memset(b.Cells, 0, size_t(d0));
  if (s1 >= s0 && d1 >= d0) ResampleColumn(s1 - s0 + 1, cells + s0, d1 - d0 + 1, b.Cells + d0);
  std::memset(b.Cells + d1 + 1, 0, size_t(kSonarColumnCells - 1 - d1));
  b.ColumnLowerLimit = l;
  b.LowerAtStore = L;
}

// While this is set, AddColumn, AddImagingColumn and StorePingParameters leave the slots
// untouched.
void tSonar::SetReplayActive(bool active) {
  tLockScope lock(lock_);
  replayActive_ = active ? 1 : 0;
}

bool tSonar::IsReplayActive() {
  tLockScope lock(lock_);
  return replayActive_ != 0;
}
