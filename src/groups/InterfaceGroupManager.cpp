#include "groups/InterfaceGroupManager.h"

int32_t tInterfaceGroupManager::OptionsChanged() {
  tRef<tMsgGMOptionsChanged> message = tRef<tMsgGMOptionsChanged>::New();
  if (!message) return kMailNoDestination;
  return Send(tMessageRef(std::move(message)), 1000);
}
