#pragma once
// The free-number pool that numbers chart sets and file slots: released
// numbers come back smallest first, and only when none is waiting does a
// new number follow the highest handed out.
//
// Thread ownership: the chart cache's, under its mutex.

#include <cstdint>
#include <vector>

namespace Orvane {

class NavIndexPool {
public:
  // The smallest released number, else the next new one (0, 1, 2 ...).
  int32_t Acquire();
  // Gives a number back. A number released twice is handed out twice: the
  // pool trusts its owner.
  void Release(int32_t number);

private:
  std::vector<int32_t> released_;  // ascending
  int32_t next_ = 0;
};

}  // namespace Orvane
