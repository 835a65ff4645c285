#include "groups/InterfaceGroupManager.h"

#include <atomic>
#include <utility>

#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"

namespace {
// The send time-out the unit passes with every post (recorded, not enforced).
constexpr int32_t kPostTimeout = 1000;
// No page yet.
constexpr int32_t kNoPage = 1000;
std::atomic<int32_t> CurrentPageMode{kNoPage};
std::atomic<int32_t> CurrentPageEntry{kNoPage};
}  // namespace

void tInterfaceGroupManager::Post(tMessageRef message) {
  if (message) Send(std::move(message), kPostTimeout);
}

int32_t tInterfaceGroupManager::OptionsChanged() {
  tRef<tMsgGMOptionsChanged> message = tRef<tMsgGMOptionsChanged>::New();
  if (!message) return kMailNoDestination;
  return Send(tMessageRef(std::move(message)), kPostTimeout);
}

void tInterfaceGroupManager::OpenFirstGroup() { Post(tMessageRef(tRef<tMsgGMOpenFirstGroup>::New())); }

void tInterfaceGroupManager::OpenGroup(int32_t mode, int32_t entry) {
  tRef<tMsgGMOpenGroup> message = tRef<tMsgGMOpenGroup>::New();
  if (!message) return;
  message->Mode = mode;
  message->Entry = entry;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::OpenGroupFlutterSpecified(int32_t mode, int32_t entry, uint8_t flutter) {
  tRef<tMsgGMOpenGroupFlutterSpecified> message = tRef<tMsgGMOpenGroupFlutterSpecified>::New();
  if (!message) return;
  message->Mode = mode;
  message->Entry = entry;
  message->Parameter = flutter;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::OpenWindow(const tInt32Pair& window) {
  tRef<tMsgGMOpenWindow> message = tRef<tMsgGMOpenWindow>::New();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::CloseAllWindows() { Post(tMessageRef(tRef<tMsgGMCloseAllWindows>::New())); }

void tInterfaceGroupManager::GetCurrentPage(int32_t& mode, int32_t& entry) {
  mode = CurrentPageMode.load();
  entry = CurrentPageEntry.load();
}

void tInterfaceGroupManager::SetCurrentPage(int32_t mode, int32_t entry) {
  CurrentPageMode = mode;
  CurrentPageEntry = entry;
}

void tInterfaceGroupManager::AddWindow(const tInt32Pair& window, const tWindowKey& key, uint8_t fullScreen) {
  tRef<tMsgGMAddWindow> message = tRef<tMsgGMAddWindow>::New();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->Key = key;
  message->FullScreen = fullScreen;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::CloseWindow(const tInt32Pair& window) {
  tRef<tMsgGMCloseWindow> message = tRef<tMsgGMCloseWindow>::New();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::RequestRedraw(int32_t level) { tGroupManager::RequestRedraw(level); }

void tInterfaceGroupManager::KeyFlutter() { Post(tMessageRef(tRef<tMsgGMKeyFlutter>::New())); }

void tInterfaceGroupManager::SetKeyRepeat(const tInt32Pair& window, int32_t keyCode, uint8_t on,
                                          int32_t intervalMs) {
  tRef<tMsgGMSetKeyRepeat> message = tRef<tMsgGMSetKeyRepeat>::New();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->KeyCode = keyCode;
  message->On = on;
  message->IntervalMs = intervalMs;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::RedrawWindow(tMailAddress factory, int32_t sequence, int32_t level) {
  tRef<tMsgGMRedrawWindow> message = tRef<tMsgGMRedrawWindow>::New();
  if (!message) return;
  message->Factory = factory;
  message->Sequence = sequence;
  message->Level = level;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::GetLanguage(int32_t& language) {
  language = kLanguageNotChosen;
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t id = kLanguageOptionId;
  if (storage.ReadObject(id, 0, options) == 0) {
    int16_t stored = kLanguageNotChosen;
    options.ReadInt16(stored);
    if (options.ReadPastEnd == 0) {
      language = stored;
      return;
    }
  }
  tPackedOptions defaults;
  defaults.WriteInt16(kLanguageNotChosen);
  id = kLanguageOptionId;
  storage.WriteObject(id, 0, defaults);
}

int32_t tInterfaceGroupManager::SetSoundOptions(const int32_t (&options)[3]) {
  tRef<tMsgGMSetSoundOptions> message = tRef<tMsgGMSetSoundOptions>::New();
  if (!message) return kMailNoDestination;
  for (int i = 0; i < 3; ++i) message->Options[i] = options[i];
  return Send(tMessageRef(std::move(message)), 1000);
}
