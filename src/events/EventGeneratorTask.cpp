// The "EventGenerator" task: its start and the dispatch of what it receives,
// by package and message number.

#include <array>
#include <span>

#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "events/PeriodicSave.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2kAte.h"

namespace {

using tForeignHandler = void (*)(tEventGenerator&, int16_t number, const tMessageRef& message);

// One row holds what is taken from one foreign package. Dispatch compares a message's number with
// Numbers and calls Handler only on a match, so a handler sees no number its row does not list.
// Numbers only views its array, which therefore has to outlive the row.
struct tForeignRow {
  int32_t Package;
  std::span<const int16_t> Numbers;
  tForeignHandler Handler;
};

constexpr int16_t kComponentNotices[] = {kMsgCPNewPrimaryComponent};
constexpr int16_t kDataSearchReplies[] = {1,  3,  5,  7,  11, 14, 15, 19, 20, 23, 25, 28, 37, 39,  41, 44,
                                          47, 50, 53, 56, 64, 65, 76, 78, 82, 83, 87, 95, 98, 101, 105};
constexpr int16_t kFlashNotices[] = {14, 18, 21, 28};
constexpr int16_t kGpsBroadcasts[] = {1, 3, 4};
constexpr int16_t kNavigationUpdates[] = {0};
constexpr int16_t kPlotterFrameNotices[] = {6, 7, 8};
constexpr int16_t kSonarBroadcasts[] = {0, 1, 2, 3, 4, 33, 56, 65};
constexpr int16_t kSunMoonAnswers[] = {0, 1};

// The row lists a single number, so the message's class is settled before the cast and the number
// needs no second look.
void OnComponent(tEventGenerator& generator, int16_t, const tMessageRef& message) {
  const auto* notice = MessageAs<tMsgCPNewPrimaryComponent>(message);
  generator.HandleStartupProgress(notice->type, notice->address);
}

// The sub-objects' handlers run under the event generator's lock.
template <auto tHandler>
void Locked(tEventGenerator& generator, int16_t number, const tMessageRef& message) {
  tLockScope lock(generator.Lock);
  tHandler(generator, number, message);
}

// The flash, GPS, navigation and sonar rows take the lock themselves: their
// events go out after it is left.
constexpr tForeignRow kForeignRows[] = {
    {kComponentServerPackageId, kComponentNotices, &OnComponent},
    // Every package takes the lock itself, so that its events go out after it.
    {5, kDataSearchReplies,
     [](tEventGenerator& g, int16_t n, const tMessageRef& m) { g.ReplyCache.OnReply(n, m); }},
    {7, kFlashNotices,
     [](tEventGenerator& g, int16_t n, const tMessageRef& m) { g.StorageWatcher.OnFlashNotice(n, m); }},
    {8, kGpsBroadcasts,
     [](tEventGenerator& g, int16_t n, const tMessageRef& m) { g.Navigation.OnGpsMessage(n, m); }},
    {14, kNavigationUpdates,
     [](tEventGenerator& g, int16_t, const tMessageRef& m) { g.Navigation.OnNavigationUpdate(m); }},
    {15, kPlotterFrameNotices,
     [](tEventGenerator& g, int16_t n, const tMessageRef& m) { g.FrameTracker.OnFrameMessage(n, m); }},
    {18, kSonarBroadcasts,
     [](tEventGenerator& g, int16_t n, const tMessageRef& m) { g.SonarData.OnSonarMessage(n, m); }},
    {19, kSunMoonAnswers,
     [](tEventGenerator& g, int16_t n, const tMessageRef& m) { g.SunMoon.OnAnswer(n, m); }},
};

// The package's own messages, indexed by number.
using tOwnHandler = void (*)(tEventGenerator&, const tMessageRef& message);
// Valid numbers run from 0 to 75. A new message with a higher number needs a larger count here, or
// Dispatch drops it.
constexpr int32_t kOwnHandlerCount = 76;

// The result is dereferenced at once, so tMsg has to be the class that belongs to the table slot's
// message number.
template <class tMsg>
const tMsg& As(const tMessageRef& message) {
  return *MessageAs<tMsg>(message);
}

// The braces start every slot as null, and a slot left null means that Dispatch ignores that
// number.
constexpr std::array<tOwnHandler, kOwnHandlerCount> OwnHandlers() {
  std::array<tOwnHandler, kOwnHandlerCount> table{};
  table[kMsgEGDelayedCallback] = [](tEventGenerator& g, const tMessageRef& m) {
    // The key is compared there with the armed one-shots, so a callback that was replaced or
    // disarmed meanwhile has no effect.
    g.OnOwnDelayedCallback(As<tMsgEGDelayedCallback>(m).key);
  };
  // The NMEA 2000 node's production-test answers are made and sent here.
  table[kMsgEGAteCommand] = [](tEventGenerator&, const tMessageRef&) {
    // There may be no node to answer; the command is then dropped.
    if (tVekt2kAte* ate = GetNmea2000Ate()) ate->TransmitPending();
  };
  table[kMsgEGProcessInterval] = [](tEventGenerator& g, const tMessageRef& m) {
    g.ProcessIntervals(As<tMsgEGProcessInterval>(m));
  };
  table[kMsgEGRequestPulseUpdate] = [](tEventGenerator& g, const tMessageRef& m) {
    const auto& request = As<tMsgEGRequestPulseUpdate>(m);
    g.AddPulseUpdate(request.interval, request.requester);
  };
  table[kMsgEGCancelPulseUpdate] = [](tEventGenerator& g, const tMessageRef& m) {
    const auto& cancel = As<tMsgEGCancelPulseUpdate>(m);
    g.RemovePulseUpdate(cancel.interval, cancel.requester);
  };
  table[kMsgEGRequestDelayedCallback] = [](tEventGenerator& g, const tMessageRef& m) {
    const auto& request = As<tMsgEGRequestDelayedCallback>(m);
    g.AddDelayedCallback(uint32_t(request.delay), request.key, request.requester);
  };
  table[kMsgEGCancelDelayedCallback] = [](tEventGenerator& g, const tMessageRef& m) {
    const auto& cancel = As<tMsgEGCancelDelayedCallback>(m);
    // Requesters choose their own keys, so two of them may pick the same one; the address tells
    // their callbacks apart.
    g.RemoveDelayedCallback(cancel.key, cancel.requester);
  };
  table[kMsgEGNavigateRoute] = [](tEventGenerator& g, const tMessageRef& m) {
    const auto& route = As<tMsgEGNavigateRoute>(m);
    // The navigation state is guarded by this lock, and StartRoute is called with it already held.
    tLockScope lock(g.Lock);
    g.Navigation.StartRoute(route.route, route.leg, route.first, route.second, route.third);
  };
  table[kMsgEGRedrawEvent] = [](tEventGenerator&, const tMessageRef& m) {
    // NotifyEvent posts this message when its caller holds the event generator's lock. No lock may
    // be taken here: with it held, NotifyEvent would post the event again instead of delivering
    // it.
    tEventGenerator::NotifyEvent(As<tMsgEGRedrawEvent>(m).event);
  };
  table[kMsgEGSetDemoMode] = [](tEventGenerator& g, const tMessageRef& m) {
    g.SetDemoMode(As<tMsgEGSetDemoMode>(m).mode != 0);
  };
  return table;
}

// Built at compile time, so a slot index outside the table stops the build rather than writing
// past its end.
constexpr std::array<tOwnHandler, kOwnHandlerCount> kOwnHandlers = OwnHandlers();

}  // namespace

// Own messages go straight to their slot by number, foreign ones through a search of the rows by
// package and then by number. An empty reference, or a number nobody handles, is dropped silently.
void tEventGenerator::Dispatch(const tMessageRef& message) {
  if (!message) return;
  const int32_t package = message->packageId;
  const int16_t number = message->number;
  if (package == kEventGeneratorPackage) {
    // The range is tested before the table is read, since the number is signed and comes from the
    // sender: -1 and 76 both stop here. The last test skips the null slots.
    if (number >= 0 && number < kOwnHandlerCount && kOwnHandlers[number])
      kOwnHandlers[number](*this, message);
    return;
  }
  for (const tForeignRow& row : kForeignRows) {
    // The first row of a package ends the search, whether or not it lists the number, so a second
    // row for the same package would never be reached. Package 14 with number 1, for example,
    // finds its row, matches nothing and is dropped.
    if (row.Package != package) continue;
    for (int16_t listed : row.Numbers)
      if (listed == number) row.Handler(*this, number, message);
    return;
  }
}

// The mail address is set before the start is signalled, and nothing is subscribed or registered
// until all tasks exist. From then on this task alone takes messages from the mailbox, one at a
// time.
void EventGeneratorTask(void*) {
  tEventGenerator& generator = EventGenerator();
  tMailboxRef mailbox = tMailboxRef::New();
  if (mailbox) generator.SetMailAddress(mailbox->Address());
  // Set even when no mailbox could be made, so that a waiter on this event is not held up; the
  // task then ends after the second event.
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  if (!mailbox) return;
  tPeriodicSave::Start();
  generator.SubscribeBroadcasts();
  ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, mailbox->Address());
  // After shutdown a wait returns at once and nothing can be taken: the task
  // ends rather than spin.
  while (!IsShuttingDown()) {
    // A failed wait goes back to the loop's condition, which is where a shutdown is noticed.
    if (mailbox->Wait() != kMailOk) continue;
    // Declared inside the loop, so this round's reference is gone before the next wait.
    tMessageRef message;
    if (mailbox->Receive(&message) != kMailOk) continue;
    generator.Dispatch(message);
    // Any message may have brought work forward (a pulse, demo mode, the
    // node's start).
    generator.PublishDueTick();
  }
}
