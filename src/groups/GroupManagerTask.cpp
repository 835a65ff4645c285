// The "GroupManager" task: its start, its loop and the handler table of the
// package's messages.

#include "groups/GroupManagerTask.h"
#include "groups/WndMenuItem.h"

#include "events/Messages.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "groups/KeyServerMessages.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "storage/flash/FlashMessages.h"

namespace {

using tHandler = void (*)(tGroupManager& manager, const tMessageRef& message);

// The caller names T and nothing here tests it against the message. A handler is right only
// because its place in kHandlers matches the number of the type it asks for, and Dispatch tests
// the number before it calls this itself. The result is a reference and not a copy, so it is used
// while the message is still held.
template <class T>
const T& As(const tMessageRef& message) {
  return *MessageAs<T>(message);
}

void OpenFirstGroup(tGroupManager& m, const tMessageRef&) { m.OnOpenFirstGroupMessage(); }
void OpenGroup(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMOpenGroup>(r);
  // The same path as OpenGroupFlutterSpecified with the parameter fixed at 0. OpenGroupFromLayout
  // still wraps that 0 in creation parameters for each window it builds from the layout.
  m.OpenGroupFromLayout(message.Mode, message.Entry, 0);
}
void OpenGroupFlutterSpecified(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMOpenGroupFlutterSpecified>(r);
  m.OpenGroupFromLayout(message.Mode, message.Entry, message.Parameter);
}
void OpenWindow(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMOpenWindow>(r);
  m.OpenOverlayDefault(message.Pair(), message.Parameters);
}
void OpenDataWindow(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMOpenDataWindow>(r);
  // The counterpart of OpenWindow: this message brings a data source and no creation parameters,
  // while OpenWindow passes parameters and leaves the data source at its default.
  m.OpenOverlay(message.Pair(), message.DataSource, nullptr);
}
void AddWindow(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMAddWindow>(r);
  // The message carries the key of a window, so AddOverlay puts that key in a holder on the
  // overlay stack instead of asking the factory to build one. The full-screen byte is the sender's
  // until the window has opened and the factory can report its own.
  m.AddOverlay(message.Pair(), message.Key, message.FullScreen);
}
void CloseWindow(tGroupManager& m, const tMessageRef& r) { m.OnCloseWindow(As<tMsgGMCloseWindow>(r).Pair()); }
// A page change closes every window; the simulator keys come back while
// the simulator runs.
void CloseAllWindows(tGroupManager& m, const tMessageRef&) {
  // The order matters: the stack must be empty before the simulator keys are looked for. The other
  // way round they would be found on the stack, left alone, and then closed with the rest.
  m.OnCloseAllWindows();
  m.ShowSimulatorKeysWhileSimulating();
}
void SetWindowVisible(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMSetWindowVisible>(r);
  m.SetWindowVisible(message.Pair(), message.Visible);
}
void SetAllWindowsVisible(tGroupManager& m, const tMessageRef& r) {
  // Overlays added as hidden have KeepHidden set and are passed over, so showing all windows does
  // not bring them up.
  m.SetAllWindowsVisible(uint8_t(As<tMsgGMSetAllWindowsVisible>(r).Visible));
}
void SelectFocusedWindow(tGroupManager& m, const tMessageRef&) { m.SelectFocusedWindow(); }
void SelectWindowForReprogram(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMSelectWindowForReprogram>(r);
  m.SelectWindowForReprogram(message.X, message.Y);
}
void RequestRedraw(tGroupManager& m, const tMessageRef& r) {
  m.OnRequestRedraw(As<tMsgGMRequestRedraw>(r).Level);
}
void SetSoundOptions(tGroupManager& m, const tMessageRef& r) {
  m.SetSoundOptions(As<tMsgGMSetSoundOptions>(r).Options);
}
void KeyFlutter(tGroupManager& m, const tMessageRef&) { m.KeyFlutter(); }
void OptionsChanged(tGroupManager& m, const tMessageRef&) { m.OnOptionsChanged(); }
void SetKeyRepeat(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMSetKeyRepeat>(r);
  m.SetKeyRepeat(message.Pair(), message.KeyCode, message.On, message.IntervalMs);
}
void AllowDiagonalKeys(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMAllowDiagonalKeys>(r);
  m.AllowDiagonalKeys(message.Pair(), message.Allow);
}
void SetToolTipOptions(tGroupManager& m, const tMessageRef& r) {
  m.SetToolTipOptions(As<tMsgGMSetToolTipOptions>(r).Enabled);
}
void ProcessKeyCommand(tGroupManager& m, const tMessageRef& r) {
  m.ProcessKeyCommand(As<tMsgGMProcessKeyCommand>(r).Command);
}
void ShutDown(tGroupManager& m, const tMessageRef&) { m.OnShutDown(); }
void EnterStandby(tGroupManager& m, const tMessageRef& r) {
  m.OnEnterStandby(As<tMsgGMEnterStandby>(r).ShutDown);
}
void ExitStandby(tGroupManager& m, const tMessageRef&) { m.OnExitStandby(); }
void SetLanguage(tGroupManager& m, const tMessageRef& r) {
  m.OnSetLanguage(As<tMsgGMSetLanguage>(r).Language);
}
void SetInitialSetupComplete(tGroupManager& m, const tMessageRef& r) {
  m.SetInitialSetupComplete(As<tMsgGMSetInitialSetupComplete>(r).Complete);
}
void KeyBeep(tGroupManager& m, const tMessageRef&) { m.KeyBeep(); }
void CycleFocusedWindow(tGroupManager& m, const tMessageRef&) { m.CycleFocusedWindow(); }
void RedrawWindow(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMRedrawWindow>(r);
  // The message holds the two parts of the key as separate fields, so the key is put together
  // here. It names the window by key, where SetWindowVisible and CloseWindow look up the topmost
  // overlay of a pair.
  tWindowKey key;
  key.Factory = message.Factory;
  key.Sequence = message.Sequence;
  m.OnRedrawWindow(key, message.Level);
}
void SendBuildContextMenuWindowCommand(tGroupManager& m, const tMessageRef&) {
  m.SendBuildContextMenuWindowCommand();
}
void UpdateSystemStatus(tGroupManager& m, const tMessageRef& r) {
  const auto& message = As<tMsgGMUpdateSystemStatus>(r);
  m.OnUpdateSystemStatus(message.Text, message.Value);
}
void RemoveSystemStatusMessage(tGroupManager& m, const tMessageRef& r) {
  m.OnRemoveSystemStatusMessage(As<tMsgGMRemoveSystemStatusMessage>(r).Text);
}
void SetVoiceFile(tGroupManager& m, const tMessageRef& r) { m.SetVoiceFile(As<tMsgGMSetVoiceFile>(r).Path); }
void CycleGroup(tGroupManager&, const tMessageRef&) {}

// Empty slots: 5 and 33 have no message.
constexpr tHandler kHandlers[kGroupManagerMessageSlots] = {
    &OpenFirstGroup,                     // 0
    &OpenGroup,                          // 1
    &OpenGroupFlutterSpecified,          // 2
    &OpenWindow,                         // 3
    &OpenDataWindow,                     // 4
    nullptr,                             // 5
    &AddWindow,                          // 6
    &CloseWindow,                        // 7
    &CloseAllWindows,                    // 8
    &SetWindowVisible,                   // 9
    &SetAllWindowsVisible,               // 10
    &SelectFocusedWindow,                // 11
    &SelectWindowForReprogram,           // 12
    &RequestRedraw,                      // 13
    &SetSoundOptions,                    // 14
    &KeyFlutter,                         // 15
    &OptionsChanged,                     // 16
    &SetKeyRepeat,                       // 17
    &AllowDiagonalKeys,                  // 18
    &SetToolTipOptions,                  // 19
    &ProcessKeyCommand,                  // 20
    &ShutDown,                           // 21
    &EnterStandby,                       // 22
    &ExitStandby,                        // 23
    &SetLanguage,                        // 24
    &SetInitialSetupComplete,            // 25
    &KeyBeep,                            // 26
    &CycleFocusedWindow,                 // 27
    &RedrawWindow,                       // 28
    &SendBuildContextMenuWindowCommand,  // 29
    &UpdateSystemStatus,                 // 30
    &RemoveSystemStatusMessage,          // 31
    &SetVoiceFile,                       // 32
    nullptr,                             // 33
    &CycleGroup,                         // 34
};

}  // namespace

// Routes by package first, because message numbers have a meaning only within their package, and
// then by number. An empty reference, an unlisted package or an unhandled number is dropped
// without a reply. The handlers run to their end on the calling thread, so the next message waits
// until this one is done.
void tGroupManager::Dispatch(const tMessageRef& message) {
  if (!message) return;
  const int16_t number = message->number;
  switch (message->packageId) {
    case kGroupManagerPackageId:
      // The number is signed and comes from the message, so both ends are tested before it indexes
      // the table, and the entry is tested before it is called. Number 7 runs CloseWindow, 33 is
      // in range but stops at its null entry, and -1 never reaches the table. A new message needs
      // its handler at exactly its own number.
      if (number >= 0 && number < kGroupManagerMessageSlots && kHandlers[number])
        kHandlers[number](*this, message);
      break;
    case kComponentServerPackageId:
      // The number is tested before the cast, since only this message of the package is read as a
      // tMsgCPNewPrimaryComponent.
      if (number == kMsgCPNewPrimaryComponent) {
        const auto& notice = As<tMsgCPNewPrimaryComponent>(message);
        OnComponentReady(notice.type, notice.address);
      }
      break;
    case kEventGeneratorPackage:
      if (number == kMsgEGDelayedCallback) QueueTimerEvent(As<tMsgEGDelayedCallback>(message).key);
      if (number == kMsgEGPulseEvent) OnTick();
      break;
    case kFlashPackageId:
      if (number == kMsgFLFlashFilesChanged) OnFlashFilesChanged();
      break;
    case kKeyServerPackageId:
      // Key down and key up are separate message types, so each branch casts to its own even
      // though both read the same two fields.
      if (number == kMsgKYKeyDown) {
        const auto& key = As<tMsgKYKeyDown>(message);
        OnKeyDownMessage(key.SubscriberKey, key.KeyCode);
      } else if (number == kMsgKYKeyUp) {
        const auto& key = As<tMsgKYKeyUp>(message);
        OnKeyUpMessage(key.SubscriberKey, key.KeyCode);
      }
      break;  // the pointer status is ignored
    default: break;
  }
}

void ServeGroupManagerMailbox(tMailbox& mailbox) {
  tGroupManager& manager = tGroupManager::Global();
  for (;;) {
    // Tested before each message, so a shutdown ends the loop even while messages are still
    // waiting. The caller makes the same test again and stops the task.
    if (IsShuttingDown()) return;
    // Declared inside the loop, so each turn starts with an empty reference and the last message
    // is let go before the next is received.
    tMessageRef message;
    if (mailbox.Receive(&message) == kMailOk && message) {
      // Going straight back to the mailbox keeps the idle step for when nothing is waiting.
      // OpenGroup, CloseWindow and the like are therefore all handled before deferred work, such
      // as a held first-start window, is done.
      manager.Dispatch(message);
      continue;
    }
    // True means nothing was deferred, so the task may sleep. On false the mailbox is looked at
    // again before the next idle step, so a new message waits for one step at most.
    if (manager.IdleStep()) return;
  }
}

void GroupManagerTask(void*) {
  tMailboxRef mailbox = tMailboxRef::New();
  tGroupManager& manager = tGroupManager::Global();
  // The address is set before the started event, so whoever waits for that event finds it in
  // place.
  if (mailbox) manager.SetAddress(mailbox->Address());
  TaskStartedEvent.Set();
  // Subscribing and registering wait for this event, so that neither happens while tasks are still
  // being created.
  AllTasksCreatedEvent.Wait();
  if (mailbox) {
    manager.SubscribeComponents();
    ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, mailbox->Address());
  }
  for (;;) {
    // Once the unit shuts down every wait returns at once: the task stops.
    if (IsShuttingDown() || !mailbox) StopTaskForShutdown();
    // A wait that fails goes back to the shutdown test at the top of the loop and not on to
    // serving.
    if (mailbox->Wait() != kMailOk) continue;
    // Serves until both the mailbox and the deferred work are used up, so one wake-up may cover
    // several messages.
    ServeGroupManagerMailbox(*mailbox);
  }
}

// Runs no loop and makes no mailbox: the function returns once the package is registered.
void MenuServerTask(void* record) {
  // The menu windows must be buildable before the group manager, which
  // waits for this registration, can open one.
  RegisterMenuWindowClasses();
  RegisterCallbackPackage(record, 13, false);
}
