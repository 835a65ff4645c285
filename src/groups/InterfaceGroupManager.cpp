/*
 * Turns method calls into work for the group manager by three routes. Posting methods build a
 * message, fill in its fields and pass it to Post, the single place that sends. The stored
 * settings go through small templates that pack one value into a stream and write or read it as a
 * data storage object; their setters write first and then post the new value. A few methods skip
 * the mailbox and call the global group manager on the caller's thread. The current page lives in
 * two atomics shared by the whole process, so it can be read without a message.
 */
#include "groups/InterfaceGroupManager.h"

#include <atomic>
#include <utility>

#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"

namespace {
// No page yet.
constexpr int32_t kNoPage = 1000;
// Kept at file scope because the static accessors have no proxy to hold it. Both halves start at
// 1000, so a reader must take that value as "no page" and not use it as an index.
std::atomic<int32_t> CurrentPageMode{kNoPage};
std::atomic<int32_t> CurrentPageEntry{kNoPage};

// The send time-out the unit passes with every post (recorded, not enforced).
constexpr int32_t kPostTimeout = 1000;

// The result can be empty, so callers that set fields test it first; callers without fields leave
// that test to Post.
template <class T>
tRef<T> NewMessage() {
  return tRef<T>::New();
}

// A settings object of the group manager: read into the stream (true), or
// false when it is missing or cannot be read.
bool ReadOption(int32_t id, tPackedOptions& stream) {
  int32_t object = id;
  // Only a result of 0 counts as read. Any other result makes ReadOptionValue fall back to the
  // default.
  return tInterfaceDataStorage().ReadObject(object, 0, stream) == 0;
}

// Returns nothing, so a setter goes on to post its message whatever storage did with the record.
void WriteOption(int32_t id, const tPackedOptions& stream) {
  int32_t object = id;
  tInterfaceDataStorage().WriteObject(object, 0, stream);
}

// The record's one value, or the default, which is then stored as the
// record.
template <class T, class tRead, class tWrite>
void ReadOptionValue(int32_t id, T& value, const T& fallback, tRead read, tWrite write) {
  // The output is set before storage is touched, so the caller gets a usable value on every path,
  // including the early return for a store that is not loaded.
  value = fallback;
  tPackedOptions stream;
  if (ReadOption(id, stream)) {
    // Reads into a separate variable so that a record that ends too early cannot leave a half-read
    // value in the caller's output.
    T stored = fallback;
    read(stream, stored);
    // A record too short for the value is treated like a missing one: the default stays in place
    // and, once the store is loaded, replaces the record.
    if (stream.ReadPastEnd == 0) {
      value = stored;
      return;
    }
  }
  // A store not loaded yet keeps the user's record.
  if (!DataStorageLoaded()) return;
  // With no language record, for example, the caller gets 34 and object 64 is written with 34, so
  // the next read finds a record.
  tPackedOptions defaults;
  write(defaults, fallback);
  WriteOption(id, defaults);
}

// The reader and writer of a type must stay a matching pair, or records already stored stop
// reading back correctly. Here any nonzero byte is stored as true and comes back as 1: writing 5
// reads as 1.
void ReadByte(tSerialize& stream, uint8_t& value) {
  bool flag = false;
  stream.ReadBool(flag);
  value = flag ? 1 : 0;
}
void WriteByte(tSerialize& stream, const uint8_t& value) { stream.WriteBool(value != 0); }
// The record holds 16 bits while callers use 32; widening keeps the sign.
void ReadLanguage(tSerialize& stream, int32_t& value) {
  int16_t stored = 0;
  stream.ReadInt16(stored);
  value = stored;
}
// The value must fit in 16 bits. For example, 70000 would be stored as 4464, while the message
// from SetLanguage carries the full number.
void WriteLanguage(tSerialize& stream, const int32_t& value) { stream.WriteInt16(int16_t(value)); }
void ReadText(tSerialize& stream, tString& value) { stream.ReadString(value); }
void WriteText(tSerialize& stream, const tString& value) { stream.WriteString(value); }

template <class T, class tWrite>
void WriteOptionValue(int32_t id, const T& value, tWrite write) {
  tPackedOptions stream;
  write(stream, value);
  WriteOption(id, stream);
}

}  // namespace

// Takes over the caller's reference, so the message must be complete before this call. An empty
// reference is ignored, which lets the methods without fields pass a new message straight in.
void tInterfaceGroupManager::Post(tMessageRef message) {
  if (message) Send(std::move(message), kPostTimeout);
}

void tInterfaceGroupManager::OpenFirstGroup() { Post(tMessageRef(NewMessage<tMsgGMOpenFirstGroup>())); }

void tInterfaceGroupManager::OpenGroup(int32_t mode, int32_t entry) {
  tRef<tMsgGMOpenGroup> message = NewMessage<tMsgGMOpenGroup>();
  if (!message) return;
  message->Mode = mode;
  message->Entry = entry;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::OpenGroupFlutterSpecified(int32_t mode, int32_t entry, uint8_t parameter) {
  tRef<tMsgGMOpenGroupFlutterSpecified> message = NewMessage<tMsgGMOpenGroupFlutterSpecified>();
  if (!message) return;
  message->Mode = mode;
  message->Entry = entry;
  message->Parameter = parameter;
  Post(tMessageRef(std::move(message)));
}

// An empty parameter reference stands for a window opened without extra parameters.
void tInterfaceGroupManager::OpenWindow(const tInt32Pair& window) { OpenWindow(window, nullptr); }

void tInterfaceGroupManager::OpenWindow(const tInt32Pair& window,
                                        const tRef<tAdditionalWindowCreationParameters>& parameters) {
  tRef<tMsgGMOpenWindow> message = NewMessage<tMsgGMOpenWindow>();
  if (!message) return;
  // The pair is ordered group first, window id second, as in the other window methods: {1, 60}
  // means window 60 of group 1.
  message->Group = window.First;
  message->WindowId = window.Second;
  message->Parameters = parameters;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::OpenDataWindow(const tInt32Pair& window, const tDeviceDataIdent& dataSource) {
  tRef<tMsgGMOpenDataWindow> message = NewMessage<tMsgGMOpenDataWindow>();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->DataSource = dataSource;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::AddWindow(const tInt32Pair& window, const tWindowKey& key, uint8_t fullScreen) {
  tRef<tMsgGMAddWindow> message = NewMessage<tMsgGMAddWindow>();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->Key = key;
  message->FullScreen = fullScreen;
  Post(tMessageRef(std::move(message)));
}

// Needs an immediate answer, so it cannot be posted. The window may therefore be added ahead of
// messages sent earlier that still wait in the mailbox.
int32_t tInterfaceGroupManager::AddWindowDirect(const tRef<tWindow>& window, uint8_t hidden) {
  return tGroupManager::Global().AddBuiltWindow(window, hidden != 0);
}

void tInterfaceGroupManager::CloseWindow(const tInt32Pair& window) {
  tRef<tMsgGMCloseWindow> message = NewMessage<tMsgGMCloseWindow>();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::CloseAllWindows() { Post(tMessageRef(NewMessage<tMsgGMCloseAllWindows>())); }

void tInterfaceGroupManager::SetWindowVisible(const tInt32Pair& window, uint8_t visible) {
  tRef<tMsgGMSetWindowVisible> message = NewMessage<tMsgGMSetWindowVisible>();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->Visible = visible;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::SetAllWindowsVisible(uint8_t visible) {
  tRef<tMsgGMSetAllWindowsVisible> message = NewMessage<tMsgGMSetAllWindowsVisible>();
  if (!message) return;
  message->Visible = visible;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::SelectFocusedWindow() {
  Post(tMessageRef(NewMessage<tMsgGMSelectFocusedWindow>()));
}

void tInterfaceGroupManager::SelectWindowForReprogram(int16_t x, int16_t y) {
  tRef<tMsgGMSelectWindowForReprogram> message = NewMessage<tMsgGMSelectWindowForReprogram>();
  if (!message) return;
  message->X = x;
  message->Y = y;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::RequestRedraw(int32_t level) {
  tRef<tMsgGMRequestRedraw> message = NewMessage<tMsgGMRequestRedraw>();
  if (!message) return;
  message->Level = level;
  Post(tMessageRef(std::move(message)));
}

// The array reference fixes the length at three, so a call with another size does not compile. The
// order of the elements is kept.
void tInterfaceGroupManager::SetSoundOptions(const int32_t (&options)[3]) {
  tRef<tMsgGMSetSoundOptions> message = NewMessage<tMsgGMSetSoundOptions>();
  if (!message) return;
  for (int i = 0; i < 3; ++i) message->Options[i] = options[i];
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::KeyFlutter() { Post(tMessageRef(NewMessage<tMsgGMKeyFlutter>())); }

void tInterfaceGroupManager::OptionsChanged() { Post(tMessageRef(NewMessage<tMsgGMOptionsChanged>())); }

// Takes a key code, not a command number. The first repeat comes 500 ms after the press whatever
// the interval; with 100 the later ones follow every 100 ms. Keys held together repeat together
// only if the window allows diagonal keys and their intervals are equal.
void tInterfaceGroupManager::SetKeyRepeat(const tInt32Pair& window, int32_t keyCode, uint8_t on,
                                          int32_t intervalMs) {
  tRef<tMsgGMSetKeyRepeat> message = NewMessage<tMsgGMSetKeyRepeat>();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->KeyCode = keyCode;
  message->On = on;
  message->IntervalMs = intervalMs;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::AllowDiagonalKeys(const tInt32Pair& window, uint8_t allow) {
  tRef<tMsgGMAllowDiagonalKeys> message = NewMessage<tMsgGMAllowDiagonalKeys>();
  if (!message) return;
  message->Group = window.First;
  message->WindowId = window.Second;
  message->Allow = allow;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::SetToolTipOptions(uint8_t enabled) {
  // Written before the message is created, so the setting still goes to storage when no message
  // can be had. The message carries the caller's byte unchanged, while the record keeps only zero
  // or nonzero.
  WriteOptionValue(kToolTipOptionId, enabled, WriteByte);
  tRef<tMsgGMSetToolTipOptions> message = NewMessage<tMsgGMSetToolTipOptions>();
  if (!message) return;
  message->Enabled = enabled;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::GetToolTipOptions(uint8_t& enabled) {
  // The type is spelled out because the literal 1 is an int and would clash with the uint8_t
  // output when the template deduces its type.
  ReadOptionValue<uint8_t>(kToolTipOptionId, enabled, 1, ReadByte, WriteByte);
}

// The number is a command from key routing, not a key code. Press and release are separate
// commands: ENTER is 9 when pressed and 10 when released.
void tInterfaceGroupManager::ProcessKeyCommand(int32_t command) {
  tRef<tMsgGMProcessKeyCommand> message = NewMessage<tMsgGMProcessKeyCommand>();
  if (!message) return;
  message->Command = command;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::ShutDown() { Post(tMessageRef(NewMessage<tMsgGMShutDown>())); }

void tInterfaceGroupManager::EnterStandby(uint8_t shutDown) {
  tRef<tMsgGMEnterStandby> message = NewMessage<tMsgGMEnterStandby>();
  if (!message) return;
  message->ShutDown = shutDown;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::ExitStandby() { Post(tMessageRef(NewMessage<tMsgGMExitStandby>())); }

void tInterfaceGroupManager::SetLanguage(int32_t language) {
  // Stored first, as in SetToolTipOptions, so the choice does not depend on the message.
  WriteOptionValue(kLanguageOptionId, language, WriteLanguage);
  tRef<tMsgGMSetLanguage> message = NewMessage<tMsgGMSetLanguage>();
  if (!message) return;
  message->Language = language;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::GetLanguage(int32_t& language) {
  // The default is an int16_t and the output an int32_t, so the type must be named here too.
  ReadOptionValue<int32_t>(kLanguageOptionId, language, kLanguageNotChosen, ReadLanguage, WriteLanguage);
}

void tInterfaceGroupManager::SetInitialSetupComplete(uint8_t complete) {
  WriteOptionValue(kSetupCompleteOptionId, complete, WriteByte);
  tRef<tMsgGMSetInitialSetupComplete> message = NewMessage<tMsgGMSetInitialSetupComplete>();
  if (!message) return;
  message->Complete = complete;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::GetInitialSetupComplete(uint8_t& complete) {
  // A missing record reads as 0, so setup counts as not complete until a nonzero value has been
  // stored.
  ReadOptionValue<uint8_t>(kSetupCompleteOptionId, complete, 0, ReadByte, WriteByte);
}

void tInterfaceGroupManager::KeyBeep() { Post(tMessageRef(NewMessage<tMsgGMKeyBeep>())); }

void tInterfaceGroupManager::CycleFocusedWindow() {
  Post(tMessageRef(NewMessage<tMsgGMCycleFocusedWindow>()));
}

void tInterfaceGroupManager::RedrawWindow(tMailAddress factory, int32_t sequence, int32_t level) {
  tRef<tMsgGMRedrawWindow> message = NewMessage<tMsgGMRedrawWindow>();
  if (!message) return;
  message->Factory = factory;
  message->Sequence = sequence;
  message->Level = level;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::SendBuildContextMenuWindowCommand() {
  Post(tMessageRef(NewMessage<tMsgGMSendBuildContextMenuWindowCommand>()));
}

void tInterfaceGroupManager::UpdateSystemStatus(const tString& text, int32_t value) {
  tRef<tMsgGMUpdateSystemStatus> message = NewMessage<tMsgGMUpdateSystemStatus>();
  if (!message) return;
  message->Text = text;
  message->Value = value;
  Post(tMessageRef(std::move(message)));
}

// The message carries no value, so the text alone tells which status message to remove.
void tInterfaceGroupManager::RemoveSystemStatusMessage(const tString& text) {
  tRef<tMsgGMRemoveSystemStatusMessage> message = NewMessage<tMsgGMRemoveSystemStatusMessage>();
  if (!message) return;
  message->Text = text;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::SetVoiceFile(const tString& path) {
  WriteOptionValue(kVoiceFileOptionId, path, WriteText);
  tRef<tMsgGMSetVoiceFile> message = NewMessage<tMsgGMSetVoiceFile>();
  if (!message) return;
  message->Path = path;
  Post(tMessageRef(std::move(message)));
}

void tInterfaceGroupManager::GetVoiceFile(tString& path) {
  // The temporary default text lives until the call returns, long enough to be copied out and
  // written as the new record.
  ReadOptionValue<tString>(kVoiceFileOptionId, path, tString(kDefaultVoiceFile), ReadText, WriteText);
}

void tInterfaceGroupManager::CycleGroup() { Post(tMessageRef(NewMessage<tMsgGMCycleGroup>())); }

// Makes a direct call, so unlike RequestRedraw it does not wait behind posted messages.
void tInterfaceGroupManager::ForceFullRedraw() { tGroupManager::Global().RequestScreenCopy(); }

void tPackageGroupManager::OpenStartupWizardOnce() { tGroupManager::Global().OpenStartupWizardOnce(); }

void tPackageGroupManager::ClearStartupWizardGuard() { tGroupManager::Global().ClearStartupWizardGuard(); }

void tInterfaceGroupManager::GetCurrentPage(int32_t& mode, int32_t& entry) {
  mode = CurrentPageMode.load();
  entry = CurrentPageEntry.load();
}

// Acts without a message. While the mode is on and a page is open, OnKeyDown and OnKeyUp take
// their short path, which bypasses the power-hold timer and zoom pairing.
void tInterfaceGroupManager::SetKeyTestMode(uint8_t on) { tGroupManager::Global().SetKeyTestMode(on); }

int32_t tInterfaceGroupManager::CountActiveWindows() { return tGroupManager::Global().CountActiveWindows(); }

// Stores the mode first and the entry second, as two independent atomic steps without a lock.
// GetCurrentPage loads them in the same order.
void tInterfaceGroupManager::SetCurrentPage(int32_t mode, int32_t entry) {
  CurrentPageMode = mode;
  CurrentPageEntry = entry;
}
