#pragma once
// The chart library's recursive mutex: a critical section of the kernel
// (number 6149), so it does nothing once the program shuts down. The chart
// cache and the library settings own one each.
//
// Any thread; the holder may lock again.

#include "chartlib/port/NavPimpl.h"

namespace Orvane {

namespace Detail {
class NavMutexImpl;
}

class NavMutex : public NavPimpl<Detail::NavMutexImpl> {
public:
  NavMutex();
  ~NavMutex() override;
  void Lock();
  void Unlock();
};

// Holds a NavMutex for a scope.
class NavMutexScope {
public:
  explicit NavMutexScope(NavMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~NavMutexScope() { mutex_.Unlock(); }
  NavMutexScope(const NavMutexScope&) = delete;
  NavMutexScope& operator=(const NavMutexScope&) = delete;

private:
  NavMutex& mutex_;
};

}  // namespace Orvane
