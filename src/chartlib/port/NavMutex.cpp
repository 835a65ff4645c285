/*
 * Forwards Lock and Unlock to a kernel critical section that each mutex object owns, so every Lock
 * needs a matching Unlock from its holder.
 */
#include "chartlib/port/NavMutex.h"

#include "kernel/CriticalSection.h"

namespace Orvane::Detail {

class NavMutexImpl : public NavImplBase {
public:
  tCriticalSection Section{6149, "ComponentServer"};
};

}  // namespace Orvane::Detail

namespace Orvane {

NavMutex::NavMutex() : NavPimpl(new Detail::NavMutexImpl) {}

NavMutex::~NavMutex() = default;

void NavMutex::Lock() { Impl()->Section.Enter(); }

void NavMutex::Unlock() { Impl()->Section.Leave(); }

}  // namespace Orvane
