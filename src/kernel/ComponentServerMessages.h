#pragma once
// The component server's notifications (package 1).

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

inline constexpr int32_t kComponentServerPackageId = 1;

enum : int16_t {
  kMsgCPNewComponent = 0,
  kMsgCPNewPrimaryComponent = 1,
  kMsgCPComponentRemoved = 2,
};

class tMsgCPComponent : public tMessage {
public:
  tMsgCPComponent(int16_t messageNumber, int32_t componentType = 0, tMailAddress componentAddress = {})
      : tMessage(kComponentServerPackageId, messageNumber), type(componentType), address(componentAddress) {}

  int32_t type;
  tMailAddress address;
};

// A registration of the type: the mailbox just registered, or one already
// registered (for a new subscriber).
class tMsgCPNewComponent : public tMsgCPComponent {
public:
  tMsgCPNewComponent(int32_t componentType = 0, tMailAddress componentAddress = {})
      : tMsgCPComponent(kMsgCPNewComponent, componentType, componentAddress) {}
};

// The type's primary component changed; {-1, 0} when the type has none.
class tMsgCPNewPrimaryComponent : public tMsgCPComponent {
public:
  tMsgCPNewPrimaryComponent(int32_t componentType = 0, tMailAddress componentAddress = {})
      : tMsgCPComponent(kMsgCPNewPrimaryComponent, componentType, componentAddress) {}
};

// Defined for completeness; registrations are never removed.
class tMsgCPComponentRemoved : public tMsgCPComponent {
public:
  tMsgCPComponentRemoved(int32_t componentType = 0, tMailAddress componentAddress = {})
      : tMsgCPComponent(kMsgCPComponentRemoved, componentType, componentAddress) {}
};

using tMsgCPNewComponentRef = tRef<tMsgCPNewComponent>;
using tMsgCPNewPrimaryComponentRef = tRef<tMsgCPNewPrimaryComponent>;
using tMsgCPComponentRemovedRef = tRef<tMsgCPComponentRemoved>;
