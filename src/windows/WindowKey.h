#pragma once
// The name under which the group manager, the event generator's listeners
// and the plotter keep a registered window: the window's resource id, the
// window factory's mail address and the running number the factory stamped
// on it. A new key is {empty id, {-1, 0}, 0}.
//
// Thread ownership: a key belongs to whoever keeps it (the group manager's
// window slot); copies share the id's client counter under the kernel lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/ResourceID.h"

struct tWindowKey {
  tResourceID Window;
  tMailAddress Factory;
  int32_t Sequence = 0;
};
