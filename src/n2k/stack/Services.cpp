// The display services' start, tick and outgoing messages, and the free
// functions the node calls them by.

#include "n2k/stack/Services.h"

#include <algorithm>
#include <cstring>

#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Payload.h"

// Sets up the three services on their stack, steps them once per tick and lends them one way of
// sending. A service writes its bytes into a tOut and calls Send, and the stack fetches them
// through FillOut when it builds the message. Received messages arrive through plain callbacks
// that look up the active stack's services object, as the free functions at the end do. Init reads
// the parameter, selection and event tables, so they have to be installed before it for stored
// choices and enable flags to be picked up.
tN2kServices::tN2kServices(tN2kStack& stack) : stack_(stack) {
  for (tKind& kind : kinds_) ClearKind(kind);
}

// The registration's Data points back to its tOut, which is how a static callback finds the bytes
// to send. The length is cut to the message's capacity, so a 17-byte body offered to an 8-byte
// message copies 8 bytes and reports a length of 8.
void tN2kServices::FillOut(N2kTransmitRegistration* registration, N2kMsg* message) {
  const tOut& out = *static_cast<const tOut*>(registration->Data);
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(out.Length, N2kCapacity(*message)));
  message->Priority = out.Priority;
  message->Pgn = out.PgnField;
  message->Length = length;
  std::memcpy(message->Data, out.Data, length);
}

void tN2kServices::RegisterOut(tOut& out, uint8_t source, uint32_t pgn, uint8_t kind, uint8_t priority) {
  out.Registration = N2kTransmitRegistration();
  out.Registration.SourceIndex = source;
  // The stack gets the addresses of this tOut and of the registration inside it, so the object has
  // to stay in place for as long as it is registered.
  out.Registration.Data = &out;
  out.Registration.Fill = &FillOut;
  out.Registration.Kind = kind;
  out.Registration.Pgn = pgn;
  // This interval keeps the stack from repeating the message by itself; it goes out when Send asks
  // for it. The number returned by RegisterTransmit below is what Send hands back to name this
  // registration.
  out.Registration.Interval = kN2kIntervalRefused;
  out.Priority = priority;
  out.PgnField = pgn;
  out.N = static_cast<uint8_t>(stack_.RegisterTransmit(&out.Registration));
}

int16_t tN2kServices::Send(tOut& out) {
  return stack_.TransmitRegistered(0, out.Registration.SourceIndex, out.Registration.Pgn, out.N);
}

uint8_t tN2kServices::AddressOf(uint8_t source) { return stack_.GetClaimedAddress(0, source); }

// A main source index above 1 yields the cannot-claim address, which callers comparing with
// kN2kLastAddress treat like having no address. OwnName has to return a NAME in that case too and
// falls back to source 0.
uint8_t tN2kServices::MainAddress() {
  const uint8_t main = stack_.GetMainSource(0);
  return main <= 1 ? AddressOf(main) : kN2kCannotClaim;
}

const uint8_t* tN2kServices::OwnName() {
  const uint8_t main = stack_.GetMainSource(0);
  return stack_.OwnName(main <= 1 ? main : 0);
}

namespace {

// A receive callback is a plain function pointer without an object, so the member function is
// fixed as a template argument and the object is found through the stack that is active when the
// message is dispatched.
template <void (tN2kServices::*Receive)(const N2kMsg&)>
void Handle(N2kMsg* message) {
  (ActiveN2kStack().Services().*Receive)(*message);
}

void Register(N2kReceiveHandler& handler, uint8_t source, uint32_t pgn, uint8_t kind,
              void (*callback)(N2kMsg*)) {
  handler = N2kReceiveHandler();
  handler.SourceIndex = source;
  handler.Callback = callback;
  ActiveN2kStack().RegisterReceive(0, pgn, kind, &handler);
}

constexpr uint32_t kPgnEvent = 130850;
constexpr uint32_t kPgnEventReply = 130851;
constexpr uint32_t kPgnParameter = 130845;
constexpr uint32_t kPgnLongParameter = 130846;
// 0xEF00 is 61184. Its PDU format byte, 0xEF or 239, is below 240, so the message carries a
// destination address, while 65480 (0xFFC8) goes to everybody. ReceiveNumbered takes both.
constexpr uint32_t kPgnNumbered = 0xEF00;
constexpr uint32_t kPgnBroadcastNumbered = 65480;
constexpr uint32_t kPgnSelection = 130840;
constexpr uint32_t kPgnSelectionQuery = 65323;

}  // namespace

void tN2kServices::Init() {
  tN2kStackEntry entry(stack_);
  // Registrations need a usable source index, so anything but 0 or 1 becomes 0 here. Handlers and
  // the selection's messages use this one source, while parameters and events get a tOut for each
  // of the two.
  const uint8_t main = stack_.GetMainSource(0) <= 1 ? stack_.GetMainSource(0) : 0;

  // Parameters: what N2kParamsSetTable queued stays queued.
  Register(shortHandler_, main, kPgnParameter, kN2kFastPacket, &Handle<&tN2kServices::ReceiveParameter>);
  Register(longHandler_, main, kPgnLongParameter, kN2kFastPacket, &Handle<&tN2kServices::ReceiveParameter>);
  Register(numberedHandler_, main, kPgnNumbered, kN2kSingleFrame, &Handle<&tN2kServices::ReceiveNumbered>);
  Register(broadcastNumberedHandler_, main, kPgnBroadcastNumbered, kN2kSingleFrame,
           &Handle<&tN2kServices::ReceiveNumbered>);
  for (uint8_t source = 0; source < 2; ++source) {
    RegisterOut(shortOut_[source], source, kPgnParameter, kN2kFastPacket, 3);
    RegisterOut(longOut_[source], source, kPgnLongParameter, kN2kFastPacket, 3);
    RegisterOut(numberedOut_[source], source, kPgnNumbered, kN2kSingleFrame, 3);
  }

  // Source selection.
  for (uint16_t k = 0; k < kindCount_; ++k) {
    tKind& kind = kinds_[k];
    ClearKind(kind);
    // A stored choice may be the user's: the selection never moves it.
    watches_[k] = tChoiceWatch();
    const uint16_t param = selection_[k].ParamIndex;
    if (param < paramCount_) {
      uint8_t buffer[256];
      // The read hook gets no buffer size, hence the full 256 bytes. They are preset to 0xFF so
      // that a hook that writes nothing leaves eight 0xFF bytes, which HasName takes as no choice.
      // The first eight bytes are the stored NAME; the address stays unknown until the device's
      // claim is heard.
      if (ParamReadHook != nullptr) {
        std::memset(buffer, 0xFF, sizeof buffer);
        ParamReadHook(buffer, param);
        std::memcpy(kind.Name, buffer, 8);
      }
      kind.Counter = CounterOf(param);
    }
  }
  ClearCandidates();
  state_ = kStarting;
  ticks_ = 0;
  passType_ = 2;
  // A cursor equal to kindCount_ means that no kind is being worked on; StepNormal and
  // StepCollecting test for it before indexing kinds_.
  cursor_ = kindCount_;
  actions_ = 0;
  verifyCountdown_ = 0;
  passWithoutAddress_ = false;
  Register(selectionHandler_, main, kPgnSelection, kN2kFastPacket, &Handle<&tN2kServices::ReceiveSelection>);
  Register(queryHandler_, main, kPgnSelectionQuery, kN2kSingleFrame,
           &Handle<&tN2kServices::ReceiveSelectionQuery>);
  Register(claimHandler_, main, kPgnAddressClaim, kN2kSingleFrame, &Handle<&tN2kServices::ReceiveClaim>);
  Register(productHandler_, main, kPgnProductInformation, kN2kFastPacket,
           &Handle<&tN2kServices::ReceiveProductInfo>);
  RegisterOut(announceOut_, main, kPgnSelection, kN2kFastPacket, 3);
  RegisterOut(queryOut_, main, kPgnSelectionQuery, kN2kSingleFrame, 3);

  // Events.
  for (uint16_t e = 0; e < eventCount_; ++e) eventEnabled_[e] = events_[e].Enabled;
  Register(eventHandler_, main, kPgnEvent, kN2kFastPacket, &Handle<&tN2kServices::ReceiveEvent>);
  Register(replyHandler_, main, kPgnEventReply, kN2kFastPacket, &Handle<&tN2kServices::ReceiveReply>);
  for (uint8_t source = 0; source < 2; ++source) {
    // On the CAN bus the lower priority number wins arbitration, so events at 2 go ahead of the
    // parameter and selection messages at 3, and replies at 7 give way to both.
    RegisterOut(eventOut_[source], source, kPgnEvent, kN2kFastPacket, 2);
    RegisterOut(replyOut_[source], source, kPgnEventReply, kN2kFastPacket, 7);
  }
}

// The order lets work move on within one tick: actions queued by the selection step are seen by
// StepActions, and parameter commands it queued are already pending when StepParams runs. The
// entry object comes first because hooks called from these steps may use the free functions.
void tN2kServices::Tick() {
  tN2kStackEntry entry(stack_);
  StepSelection();
  StepActions();
  StepVerificationCountdown();
  StepParams();
  ++callCounter_;
}

// The free functions.

void N2kServicesInit() { ActiveN2kStack().Services().Init(); }
void N2kStackTick() { ActiveN2kStack().Services().Tick(); }

namespace {
// Makes the stack the active one while a service runs, so that hooks calling
// the free functions reach it.
template <typename F>
auto OnServices(F f) {
  tN2kStack& stack = ActiveN2kStack();
  tN2kStackEntry entry(stack);
  // The result of f is passed through, so the same helper serves calls with and without a return
  // value, and the entry lasts until f has finished.
  return f(stack.Services());
}
}  // namespace

void N2kEventsSetTable(N2kEventEntry* table, uint16_t count) {
  OnServices([&](tN2kServices& s) { s.SetEventTable(table, count); });
}
void N2kEventsHandleEntry(uint16_t entry, uint8_t first, uint8_t second, uint32_t value) {
  OnServices([&](tN2kServices& s) { s.HandleEntry(entry, first, second, value); });
}
// Hook setters just store a pointer and run no service code, so they go without OnServices.
// Passing nullptr removes the hook and brings back the default, for example 255 from EntryValue or
// 254 from ValueOf.
void N2kEventsSetFilterHook(N2kEntryHook hook) { ActiveN2kStack().Services().EntryHook = hook; }
void N2kEventsSetNotifyHook(N2kEventNotifyHook hook) { ActiveN2kStack().Services().NotifyHook = hook; }
void N2kEventsSetIdleHook(N2kEventReplyHook hook) { ActiveN2kStack().Services().ReplyHook = hook; }

void N2kParamsSetTable(N2kParamEntry* table, uint16_t count) {
  OnServices([&](tN2kServices& s) { s.SetParamTable(table, count); });
}
uint8_t N2kParamsCommand(uint16_t param, uint8_t address, uint8_t value) {
  return OnServices([&](tN2kServices& s) { return s.ParamCommand(param, address, value); });
}
// A request is a command with the value 255; the selection uses the same form, with address 255 as
// well, to request a kind's parameter.
uint8_t N2kParamsRequest(uint16_t param, uint8_t address) { return N2kParamsCommand(param, address, 255); }
void N2kParamsQuery(uint16_t param, uint8_t address, uint8_t value) {
  OnServices([&](tN2kServices& s) { s.ParamQuery(param, address, value); });
}
bool N2kDeviceIsListed(uint16_t param) { return ActiveN2kStack().Services().IsListed(param); }
void N2kParamsSetHook1(N2kParamNotifyHook hook) { ActiveN2kStack().Services().ParamNotifyHook = hook; }
void N2kParamsSetHook2(N2kParamNotifyHook hook) { ActiveN2kStack().Services().ParamRefusedHook = hook; }
void N2kParamsSetHook3(N2kParamReadHook hook) { ActiveN2kStack().Services().ParamReadHook = hook; }
// Despite its name, this installs the reader of a parameter's change counter. The hook that reads
// the value itself is set by N2kParamsSetHook3, and the one that stores a counter by
// N2kParamsSetUpdateHook.
void N2kParamsSetReadHook(N2kParamCounterHook hook) { ActiveN2kStack().Services().ParamCounterHook = hook; }
void N2kParamsSetUpdateHook(N2kParamSetCounterHook hook) {
  ActiveN2kStack().Services().ParamSetCounterHook = hook;
}
void N2kParamsSetHook8(N2kParamGroupHook hook) { ActiveN2kStack().Services().ParamGroupHook = hook; }
void N2kParamsSetGetValueHook(N2kValueHook hook) { ActiveN2kStack().Services().ValueHook = hook; }

void N2kSourceSelSetTable(N2kSourceSelEntry* table, uint16_t count) {
  OnServices([&](tN2kServices& s) { s.SetSelectionTable(table, count); });
}
void N2kSourceSelStart(uint8_t type) {
  OnServices([&](tN2kServices& s) { s.SelectionStart(type); });
}
void N2kSourceSelRun() {
  OnServices([&](tN2kServices& s) { s.SelectionRun(); });
}
bool N2kSourceSelIsIdle() {
  return OnServices([&](tN2kServices& s) { return s.SelectionIsIdle(); });
}
void N2kSourceSelSetSource(uint16_t kind, uint8_t address, const uint8_t name[8]) {
  OnServices([&](tN2kServices& s) { s.SetSource(kind, address, name); });
}
bool N2kSourceSelQuery(uint8_t code, uint8_t value) {
  return OnServices([&](tN2kServices& s) { return s.SelectionQuery(code, value); });
}
void N2kSourceSelSetChangeHook(N2kSelChangeHook hook) { ActiveN2kStack().Services().ChangeHook = hook; }
void N2kSourceSelSetHook1(N2kSelPassHook hook) { ActiveN2kStack().Services().PassHook = hook; }
void N2kSourceSelSetHook3(N2kSelTakeOverHook hook) { ActiveN2kStack().Services().TakeOverHook = hook; }
void N2kSourceSelSetQuietHook(N2kSelQuietHook hook) { ActiveN2kStack().Services().QuietHook = hook; }
