#include "groups/InterfaceGroupManager.h"

#include "groups/GroupManager.h"

int32_t tInterfaceGroupManager::OptionsChanged() {
  tRef<tMsgGMOptionsChanged> message = tRef<tMsgGMOptionsChanged>::New();
  if (!message) return kMailNoDestination;
  return Send(tMessageRef(std::move(message)), 1000);
}

void tInterfaceGroupManager::RequestRedraw(int32_t level) { tGroupManager::RequestRedraw(level); }

int32_t tInterfaceGroupManager::GetLanguage(int32_t& language) {
  // No language option is kept yet.
  language = kNoLanguageChosenOption;
  return 0;
}
