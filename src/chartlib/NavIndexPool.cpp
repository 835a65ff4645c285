/*
 * Keeps released numbers sorted ascending, so taking the front gives back the smallest, and counts
 * upward when none waits.
 */
#include "chartlib/NavIndexPool.h"

#include <algorithm>

namespace Orvane {

int32_t NavIndexPool::Acquire() {
  if (released_.empty()) return next_++;
  const int32_t number = released_.front();
  released_.erase(released_.begin());
  return number;
}

void NavIndexPool::Release(int32_t number) {
  released_.insert(std::upper_bound(released_.begin(), released_.end(), number), number);
}

}  // namespace Orvane
