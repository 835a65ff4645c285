#include "groups/InterfaceGroupManager.h"

#include <utility>

int32_t tInterfaceGroupManager::OptionsChanged() {
  tRef<tMsgGMOptionsChanged> message = tRef<tMsgGMOptionsChanged>::New();
  if (!message) return kMailNoDestination;
  return Send(tMessageRef(std::move(message)), 1000);
}

int32_t tInterfaceGroupManager::SetSoundOptions(const int32_t (&options)[3]) {
  tRef<tMsgGMSetSoundOptions> message = tRef<tMsgGMSetSoundOptions>::New();
  if (!message) return kMailNoDestination;
  for (int i = 0; i < 3; ++i) message->Options[i] = options[i];
  return Send(tMessageRef(std::move(message)), 1000);
}
