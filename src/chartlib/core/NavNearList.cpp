#include "chartlib/core/NavNearList.h"

#include <cmath>

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

bool AtReference(float distance, float reference) {
  return std::fabs(distance - reference) <= kNavTieTolerance;
}

}  // namespace

uint32_t NavNearListStartRound(NavQueryRecord& q, int32_t first) {
  if (first != 0) {
    q.TieCount = 0;
    q.Reference = -1.0f;
  } else {
    if (q.Count <= 0) return kNavNoMoreHits;
    const float last = q.Slots[static_cast<size_t>(q.Count - 1)].Distance;
    if (AtReference(last, q.Reference)) {
      q.TieCount += q.Count;
    } else {
      q.Reference = last;
      q.TieCount = 0;
      for (int32_t i = 0; i < q.Count; ++i)
        if (AtReference(q.Slots[static_cast<size_t>(i)].Distance, last)) ++q.TieCount;
    }
  }
  q.Count = 0;
  q.ReadIndex = 0;
  q.TieIndex = 0;
  return kNavOk;
}

void NavNearListMakeRoom(NavQueryRecord& q, int32_t slot) {
  if (slot < 0 || slot >= kNavNearSlots) return;
  for (int32_t i = kNavNearSlots - 1; i > slot; --i)
    q.Slots[static_cast<size_t>(i)] = q.Slots[static_cast<size_t>(i - 1)];
}

uint32_t NavNearListInsert(NavQueryRecord& q, int32_t first, float distance, const NavNearHit& hit) {
  if (!(distance >= 0.0f)) return kNavOk;  // NaN and negatives are no candidates
  if (first == 0) {
    // Within the tolerance counts as the reference itself, as the tie count
    // was counted; a candidate just below it is then skipped only while
    // delivered ties remain.
    if (AtReference(distance, q.Reference)) {
      if (q.TieIndex < q.TieCount) {
        ++q.TieIndex;
        return kNavOk;
      }
    } else if (distance < q.Reference) {
      return kNavOk;
    }
  }
  int32_t at = q.Count;
  while (at > 0 && q.Slots[static_cast<size_t>(at - 1)].Distance > distance) --at;
  if (at >= kNavNearSlots) return kNavOk;  // at or beyond all 70
  NavNearListMakeRoom(q, at);
  q.Slots[static_cast<size_t>(at)] = NavNearSlot{hit, distance};
  if (q.Count < kNavNearSlots) ++q.Count;
  return kNavOk;
}

}  // namespace Orvane
