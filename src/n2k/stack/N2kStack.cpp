/*
 * Runs one NMEA 2000 node with up to two sources on a single CAN port, from the frames read to the
 * application's callbacks. Init, SetProductInfo and RegisterReceive have to be called in that
 * order, as each refuses to work without the one before. After that BusCheck does the work: it
 * recovers the bus, reads and sorts frames, steps the address claims, sends what is queued and
 * dispatches what was received, while TimerTick just counts timers down. Messages live in fixed
 * pools and move by their Next link between free lists and queues, so a message can be on one list
 * at a time.
 */
#include "n2k/stack/N2kStack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "n2k/stack/N2kApi.h"
#include "n2k/stack/Services.h"
#include "platform/DebugOutput.h"

namespace {

// The stack this thread is inside, null outside any. It is per thread, so a callback's
// free-function calls find the stack that called it without being handed a pointer.
thread_local tN2kStack* ActiveStack = nullptr;

// Beyond this the bus is declared dead again and restarted.
constexpr uint32_t kBusOffRestartMs = 2000;
// First ageing pass after Init, and after a bus-off ended.
constexpr uint32_t kFirstAgeingMs = 1000;
constexpr uint32_t kAgeingAfterBusOffMs = 500;
// Unknown senders are asked who they are at most this often.
constexpr uint32_t kUnknownSenderRequestMs = 100;

// PGNs the stack needs for itself. LookUpReceive reports them as kStackHandled when no handler is
// registered, so ReceiveFrame lets them through all the same.
constexpr uint32_t kStackPgns[] = {kPgnIsoAcknowledgement,  kPgnIsoRequest,   kPgnTransportData,
                                   kPgnTransportConnection, kPgnAddressClaim, kPgnCommandedAddress,
                                   kPgnGroupFunction};

}  // namespace

// Marks the calling thread as inside the stack for the lifetime of this object. Entries nest: an
// operation may call another on the same stack, or a callback may enter a different stack, and
// previous_ brings back the outer one.
tN2kStackEntry::tN2kStackEntry(tN2kStack& stack) : stack_(stack), previous_(ActiveStack) {
  const tN2kStack::tGuardHeld guard = stack.guard_.load(std::memory_order_acquire);
  if (guard != nullptr && !guard()) {
    // A release build counts the unguarded entry and carries on; a debug build stops here.
    stack.unguarded_.fetch_add(1, std::memory_order_relaxed);
#ifndef NDEBUG
    std::fputs("NMEA 2000 stack entered without its guard (the NMEA 2000 host lock)\n", stderr);
    std::abort();
#endif
  }
#ifndef NDEBUG
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id expected{};
  // The exchange succeeds for the first entry, when owner_ is empty. A nested entry fails it but
  // finds its own id in expected, so just a different thread reaches the abort.
  if (!stack.owner_.compare_exchange_strong(expected, self) && expected != self) {
    std::fputs("NMEA 2000 stack entered by a second thread while another is inside it\n", stderr);
    std::abort();
  }
#endif
  ++stack.depth_;
  ActiveStack = &stack;
}

tN2kStackEntry::~tN2kStackEntry() {
  // Only the outermost entry gives up ownership. Clearing owner_ in a nested one would let a
  // second thread in while this one is still working.
  if (--stack_.depth_ == 0) stack_.owner_.store(std::thread::id{});
  ActiveStack = previous_;
}

// The message must already be off every other list, because its Next link is overwritten.
void tN2kStack::tQueue::Append(N2kMsg* message) {
  message->Next = nullptr;
  if (Tail != nullptr)
    Tail->Next = message;
  else
    Head = message;
  Tail = message;
}

N2kMsg* tN2kStack::tQueue::Pop() {
  N2kMsg* message = Head;
  if (message == nullptr) return nullptr;
  Head = message->Next;
  // Once the last message is gone Tail has to be cleared too, or the next Append would link behind
  // a message that has left the queue.
  if (Head == nullptr) Tail = nullptr;
  message->Next = nullptr;
  return message;
}

tN2kStack::tN2kStack() : services_(std::make_unique<tN2kServices>(*this)) {}

tN2kStack::~tN2kStack() {
  // The stack is made active so that code running during Close still finds it. The entry ends with
  // this body, before the members it refers to are destroyed.
  tN2kStackEntry entry(*this);
  transport_.Close();
}

namespace {
tN2kStack*& ProcessStack() {
  static tN2kStack* stack = new tN2kStack;  // lives as long as the process
  return stack;
}
}  // namespace

tN2kStack& tN2kStack::Process() { return *ProcessStack(); }

// References obtained from Process before this call are dangling afterwards.
void tN2kStack::ResetProcessForTest() {
  tN2kStack*& stack = ProcessStack();
  delete stack;
  stack = new tN2kStack;
}

tN2kStack* tN2kStack::Active() { return ActiveStack; }

tCanTransport* tCanTransport::Active() {
  return ActiveStack != nullptr ? &ActiveStack->Transport() : nullptr;
}

// Like the CAN operations below it, this adds just the entry around the transport's call: the
// guard and thread checks apply, and tCanTransport::Active finds this transport while the call
// runs.
CanStatus tN2kStack::CanOpenTransport() {
  tN2kStackEntry entry(*this);
  return transport_.OpenTransport();
}

CanStatus tN2kStack::CanOpenChannel(int32_t channel) {
  tN2kStackEntry entry(*this);
  return transport_.OpenChannel(channel);
}

CanStatus tN2kStack::CanBusOnOff(uint8_t port, bool on) {
  tN2kStackEntry entry(*this);
  return transport_.BusOnOff(port, on);
}

CanStatus tN2kStack::CanWrite(uint8_t port, const CanFrame* frame, uint8_t echo) {
  tN2kStackEntry entry(*this);
  return transport_.Write(port, frame, echo);
}

CanStatus tN2kStack::CanRead(uint8_t port, CanFrame* frame) {
  tN2kStackEntry entry(*this);
  return transport_.Read(port, frame);
}

CanStatus tN2kStack::CanGetBusStatistics(uint8_t port, CanBusStatistics* statistics) {
  tN2kStackEntry entry(*this);
  return transport_.GetBusStatistics(port, statistics);
}

CanStatus tN2kStack::CanResetCounters() {
  tN2kStackEntry entry(*this);
  return transport_.ResetCounters();
}

void tN2kStack::CanSetTimeHook(uint32_t (*hook)()) {
  tN2kStackEntry entry(*this);
  transport_.SetTimeHook(hook);
}

uint32_t tN2kStack::CanGetTimeMs() {
  tN2kStackEntry entry(*this);
  return transport_.GetTimeMs();
}

// Links every header to its own data block and puts it on the free list of its kind. The loops run
// downwards, so buffer 0 ends up at the head. Calling this while messages are in use would put
// them on a free list a second time, which is why Init does it just once.
void tN2kStack::BuildPools() {
  singleFree_ = fastFree_ = multiFree_ = nullptr;
  for (int i = kSingleFrameBuffers - 1; i >= 0; --i) {
    singleHeaders_[i] = N2kMsg();
    singleHeaders_[i].Data = singleData_[i];
    singleHeaders_[i].Kind = kN2kSingleFrame;
    singleHeaders_[i].Next = singleFree_;
    singleFree_ = &singleHeaders_[i];
  }
  for (int i = kFastPacketBuffers - 1; i >= 0; --i) {
    fastHeaders_[i] = N2kMsg();
    fastHeaders_[i].Data = fastData_[i];
    fastHeaders_[i].Kind = kN2kFastPacket;
    fastHeaders_[i].Next = fastFree_;
    fastFree_ = &fastHeaders_[i];
  }
  multiHeader_ = N2kMsg();
  multiHeader_.Data = multiData_;
  multiHeader_.Kind = kN2kMultiPacket;
  multiFree_ = &multiHeader_;
}

// The first call builds everything. A later call keeps the pools, queues, open sources and receive
// table, but clears the address table, the main source and the transmit registrations, which then
// have to be made again.
void tN2kStack::Init() {
  tN2kStackEntry entry(*this);
  if (!initialised_) {
    BuildPools();
    transmit_ = tQueue();
    received_ = tQueue();
    broadcastSends_ = tQueue();
    assemblies_ = broadcastReceptions_ = connectionSends_ = connectionReceptions_ = nullptr;
    for (tSource& source : sources_) source = tSource();
    for (tReceiveEntry& receive : receiveTable_) receive = tReceiveEntry();
    receiveCount_ = 0;
    lastReceiveIndex_ = -1;
    transport_.OpenTransport();
    initialised_ = true;
  }
  const uint32_t now = transport_.GetTimeMs();
  addressTable_.Clear(now, kFirstAgeingMs);
  lastUnknownRequest_ = now;
  mainSource_ = kN2kNoSource;
  busOffTiming_ = false;
  lastRestart_ = 0;
  transmitList_ = nullptr;
  transmitCount_ = 0;
  for (uint8_t i = 0; i < 2; ++i) {
    announce_[i] = true;
    sources_[i].Product = nullptr;
    sources_[i].GroupFunctionCounter = nullptr;
  }
  startTime_ = now;
}

int16_t tN2kStack::TakeBuffer(uint8_t kind, N2kMsg** message) {
  tN2kStackEntry entry(*this);
  if (message == nullptr) return kN2kBadArgument;
  *message = nullptr;
  // An unknown kind is refused, whereas an empty pool gives kN2kNoBuffer, which can pass once
  // buffers are released.
  N2kMsg** pool = kind == kN2kSingleFrame   ? &singleFree_
                  : kind == kN2kFastPacket  ? &fastFree_
                  : kind == kN2kMultiPacket ? &multiFree_
                                            : nullptr;
  if (pool == nullptr) return kN2kBadArgument;
  if (*pool == nullptr) return kN2kNoBuffer;
  N2kMsg* taken = *pool;
  *pool = taken->Next;
  // The header is reset but its data block must stay with it, so the pointer is saved across the
  // reset. The payload bytes are not cleared and still hold the previous message.
  uint8_t* data = taken->Data;
  *taken = N2kMsg();
  taken->Data = data;
  taken->Kind = kind;
  taken->SourceIndex = kN2kNoSource;
  *message = taken;
  return kN2kOk;
}

// Returns the buffer to the pool its Kind names, so Kind must not change between taking and
// releasing. The message must be off every queue first, since Next becomes the free-list link.
// Null is ignored.
void tN2kStack::ReleaseBuffer(N2kMsg* message) {
  tN2kStackEntry entry(*this);
  if (message == nullptr) return;
  N2kMsg** pool = message->Kind == kN2kSingleFrame  ? &singleFree_
                  : message->Kind == kN2kFastPacket ? &fastFree_
                                                    : &multiFree_;
  message->Next = *pool;
  *pool = message;
}

int tN2kStack::FreeBuffers(uint8_t kind) const {
  const N2kMsg* message = kind == kN2kSingleFrame  ? singleFree_
                          : kind == kN2kFastPacket ? fastFree_
                                                   : multiFree_;
  int count = 0;
  for (; message != nullptr; message = message->Next) ++count;
  return count;
}

// Opens the port if needed and one source on it, which starts out claiming its address. The
// descriptor and the product record are kept by pointer, so both must outlive the source.
int16_t tN2kStack::SetProductInfo(N2kSourceDescriptor* descriptor, const N2kProductInfo* product,
                                  uint8_t active) {
  tN2kStackEntry entry(*this);
  if (!initialised_) return kN2kNotInitialised;
  if (descriptor == nullptr) return kN2kBadArgument;
  if (descriptor->Port != 0) return kN2kBadOpenPort;
  if (descriptor->Address > kN2kLastAddress) return kN2kBadArgument;
  const CanStatus opened = transport_.OpenChannel(descriptor->Port);
  // The second source finds the channel open already and goes on without touching the port's
  // flags, so a working port is not marked bus-off again.
  if (opened == kCanOk) {
    // Bus-off and restarted start set: the port counts as working once the
    // first frame is read (the unit's own claim through the loop-back).
    portFlags_ |= kPortOpen | kPortBusOff | kPortRestarted;
    channel_ = descriptor->Port;
  } else if (opened != kCanChannelOpen) {
    return static_cast<int16_t>(opened);
  }
  const uint8_t index = descriptor->SourceIndex;
  if (index > 1 || (sources_[index].Flags & kSourceOpen)) return kN2kBadSource;
  tSource& source = sources_[index];
  source.Address = source.FirstAddress = descriptor->Address;
  source.Flags = kSourceOpen | kSourceClaiming | (active == 1 ? kSourceActive : 0);
  std::memcpy(source.Name, descriptor->Name, 8);
  source.Descriptor = descriptor;
  // Starting from the NAME's unique number gives units with different numbers different values.
  source.Random = N2kSplitName(source.Name).UniqueNumber;
  source.Product = product;
  // Without a record there is nothing to send: requests for it hear no.
  if (product != nullptr) {
    N2kTransmitRegistration& registration = source.ProductRegistration;
    registration = N2kTransmitRegistration();
    registration.SourceIndex = index;
    registration.Data = const_cast<N2kProductInfo*>(product);  // only read
    registration.Fill = &N2kFillProductInfo;
    registration.Kind = kN2kFastPacket;
    registration.Pgn = kPgnProductInformation;
    registration.Interval = kN2kIntervalOnRequest;
    RegisterTransmit(&registration);
  }
  // The first source opened becomes the main one, whichever index it has; SetMainSource can change
  // that later.
  if (mainSource_ == kN2kNoSource) mainSource_ = index;
  return kN2kOk;
}

uint8_t tN2kStack::SetMainSource(uint8_t port, uint8_t source) {
  tN2kStackEntry entry(*this);
  if (port != 0 || source > 1 || !(sources_[source].Flags & kSourceOpen)) return 0;
  mainSource_ = source;
  return 1;
}

uint8_t tN2kStack::GetMainSource(uint8_t port) {
  tN2kStackEntry entry(*this);
  return port == 0 ? mainSource_ : kN2kNoSource;
}

// Adds a handler to the table, which is kept sorted by PGN with one entry per PGN and a chain of
// handlers behind it. The handler is linked in, not copied, so it must stay in place. Nothing is
// reported back when the port or source is not open or the table is full.
void tN2kStack::RegisterReceive(uint8_t port, uint32_t pgn, uint8_t kind, N2kReceiveHandler* handler) {
  tN2kStackEntry entry(*this);
  if (handler == nullptr || port != 0 || !(portFlags_ & kPortOpen) || handler->SourceIndex > 1 ||
      !(sources_[handler->SourceIndex].Flags & kSourceOpen))
    return;
  pgn = N2kPgnOfField(pgn);
  if (pgn == kPgnIsoRequest) sources_[handler->SourceIndex].Flags |= kSourceRequestHandler;
  if (pgn == kPgnGroupFunction) sources_[handler->SourceIndex].Flags |= kSourceGroupFunctionHandler;
  handler->Next = nullptr;
  // Finds the first entry whose PGN is not below the new one. With 59904, 126208 and 129025 in the
  // table, 127250 first meets 126208 and sets low to 2, then meets 129025 and sets high to 2, so
  // it goes in at index 2.
  int low = 0;
  int high = receiveCount_;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (receiveTable_[middle].Pgn < pgn)
      low = middle + 1;
    else
      high = middle;
  }
  // A known PGN keeps the kind of its first registration; the kind passed now is ignored. The new
  // handler goes to the end, so callbacks run in order of registration.
  if (low < receiveCount_ && receiveTable_[low].Pgn == pgn) {
    N2kReceiveHandler** link = &receiveTable_[low].Handlers;
    for (; *link != nullptr; link = &(*link)->Next)
      if (*link == handler) return;  // already in the chain
    *link = handler;
    return;
  }
  if (receiveCount_ >= kReceiveEntries) return;
  // Moving from the end down keeps each entry from being overwritten before it has been copied.
  for (int i = receiveCount_; i > low; --i) receiveTable_[i] = receiveTable_[i - 1];
  receiveTable_[low] = tReceiveEntry{pgn, kind, handler};
  ++receiveCount_;
}

// Returns the table index of a PGN, kStackHandled or kNotHandled. The table is searched before the
// stack's own list, so a stack PGN with a registered handler yields its index.
int16_t tN2kStack::LookUpReceive(uint32_t pgn) {
  // Frames of one PGN often come in a row, so the last hit is tried first. Registrations may have
  // shifted the entries since, which is why the PGN is compared again and not just the index
  // trusted.
  if (lastReceiveIndex_ >= 1 && lastReceiveIndex_ < receiveCount_ &&
      receiveTable_[lastReceiveIndex_].Pgn == pgn)
    return lastReceiveIndex_;
  int low = 0;
  int high = receiveCount_ - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const uint32_t found = receiveTable_[middle].Pgn;
    if (found == pgn) {
      lastReceiveIndex_ = static_cast<int16_t>(middle);
      return lastReceiveIndex_;
    }
    if (found < pgn)
      low = middle + 1;
    else
      high = middle - 1;
  }
  for (uint32_t handled : kStackPgns)
    if (handled == pgn) return kStackHandled;
  return kNotHandled;
}

bool tN2kStack::IsHandled(uint32_t pgn, uint8_t forSource) {
  const int16_t index = LookUpReceive(pgn);
  if (index == kStackHandled) return true;
  if (index == kNotHandled) return false;
  // kN2kNoSource asks whether anyone handles the PGN; a source index asks for a handler of that
  // source. PGNs the stack handles itself count for both, as returned above.
  if (forSource == kN2kNoSource) return true;
  for (const N2kReceiveHandler* handler = HandlersOf(index); handler != nullptr; handler = handler->Next)
    if (handler->SourceIndex == forSource) return true;
  return false;
}

// True once the source may send and be addressed: active, done claiming, and not left without an
// address.
bool tN2kStack::HasAddress(uint8_t source) const {
  if (source > 1) return false;
  const tSource& s = sources_[source];
  return (s.Flags & kSourceActive) && !(s.Flags & kSourceClaiming) && s.Address != kN2kCannotClaim;
}

// Bit i stands for source i, so with just source 1 active the mask is 2.
uint8_t tN2kStack::ActiveSourcesMask() const {
  uint8_t mask = 0;
  for (int i = 0; i < 2; ++i)
    if ((sources_[i].Flags & (kSourceOpen | kSourceActive)) == (kSourceOpen | kSourceActive)) mask |= 1 << i;
  return mask;
}

uint8_t tN2kStack::SourceIndexOfAddress(uint8_t port, uint8_t address) {
  tN2kStackEntry entry(*this);
  if (port != 0 || address >= kN2kCannotClaim) return kN2kNoSource;
  for (uint8_t i = 0; i < 2; ++i)
    if (HasAddress(i) && sources_[i].Address == address) return i;
  return kN2kNoSource;
}

// Tells three states apart: kN2kCannotClaim for a source that is inactive or found no address,
// kN2kGlobal while the claim is running, otherwise the address held.
uint8_t tN2kStack::GetClaimedAddress(uint8_t port, uint8_t source) {
  tN2kStackEntry entry(*this);
  if (port != 0 || source > 1 || !(sources_[source].Flags & kSourceActive)) return kN2kCannotClaim;
  if (sources_[source].Flags & kSourceClaiming) return kN2kGlobal;
  return sources_[source].Address;
}

// A port that is not open counts as off. An open one reports off until a frame has been read, not
// merely until the restart.
uint8_t tN2kStack::PortBusOff(uint8_t port) {
  tN2kStackEntry entry(*this);
  if (port != 0 || !(portFlags_ & kPortOpen)) return 1;
  return (portFlags_ & kPortBusOff) ? 1 : 0;
}

void tN2kStack::ResetFastPacketErrors(uint8_t port) {
  tN2kStackEntry entry(*this);
  if (port == 0) fastPacketErrors_ = 0;
}

uint32_t tN2kStack::GetFastPacketErrors(uint8_t port) {
  tN2kStackEntry entry(*this);
  return port == 0 && (portFlags_ & kPortOpen) ? fastPacketErrors_ : 0;
}

// Timers stop at zero and nothing is acted on here. The messages in transmit_ and received_ have
// no running timers, so those two queues are left out.
void tN2kStack::TimerTick() {
  tN2kStackEntry entry(*this);
  auto tick = [](N2kMsg* list) {
    for (; list != nullptr; list = list->Next)
      if (list->Timer > 0) --list->Timer;
  };
  for (tSource& source : sources_)
    if (source.Timer > 0) --source.Timer;
  tick(assemblies_);
  tick(broadcastSends_.Head);
  tick(broadcastReceptions_);
  tick(connectionSends_);
  tick(connectionReceptions_);
}

// Tells whether anything still needs BusCheck or TimerTick to be called. It must name every list
// and timer that makes progress there; one left out could stall while the caller rests.
bool tN2kStack::HasPendingWork() {
  if (transmit_.Head != nullptr || received_.Head != nullptr || assemblies_ != nullptr ||
      broadcastSends_.Head != nullptr || broadcastReceptions_ != nullptr || connectionSends_ != nullptr ||
      connectionReceptions_ != nullptr || transport_.HasWaitingFrames())
    return true;
  for (uint8_t i = 0; i < 2; ++i) {
    const tSource& source = sources_[i];
    if (source.Timer > 0 || !announce_[i]) return true;
    // An active source rests once its address is settled either way.
    if ((source.Flags & kSourceActive) && !ClaimSettled(source.ClaimState)) return true;
  }
  return services_ != nullptr && !services_->Resting();
}

void tN2kStack::FlushQueues() {
  while (N2kMsg* message = transmit_.Pop()) ReleaseBuffer(message);
  while (N2kMsg* message = received_.Pop()) ReleaseBuffer(message);
}

// Called on every BusCheck. It times how long the port has been off and restarts it each time
// kBusOffRestartMs has been exceeded.
void tN2kStack::RecoverBusOff(uint32_t now) {
  if (!(portFlags_ & kPortBusOff)) {
    // The bus has just come back: the ageing pass is put off by kAgeingAfterBusOffMs, giving
    // devices time to be heard again before they are judged.
    if (busOffTiming_) {
      busOffTiming_ = false;
      addressTable_.ScheduleAgeing(now, kAgeingAfterBusOffMs);
    }
    return;
  }
  // The first pass that sees the bus off just starts the clock. Seen at 10000 ms, the restart
  // comes once the time is past 12000, and the next one more than 2000 ms after that.
  if (!busOffTiming_) {
    busOffTiming_ = true;
    lastRestart_ = now;
  }
  if (now - lastRestart_ <= kBusOffRestartMs) return;
  for (uint8_t i = 0; i < 2; ++i) {
    // An inactive source is skipped, otherwise the switch off and on would activate it.
    if ((sources_[i].Flags & (kSourceOpen | kSourceActive)) != (kSourceOpen | kSourceActive)) continue;
    ActivateSource(0, i, false);
    ActivateSource(0, i, true);
  }
  FlushQueues();
  addressTable_.ClearAgeingDone();
  transport_.BusOnOff(channel_, true);
  // kPortBusOff stays set beside kPortRestarted. The pair lets BusCheck go on to read; the first
  // frame then clears both, while another bus-off result clears just kPortRestarted. If neither
  // comes, the restart is repeated.
  portFlags_ |= kPortRestarted;
  lastRestart_ = now;
}

// One pass of the stack's work. Single frames queued by the ageing pass or by callbacks come after
// this pass's sending, so they wait in the transmit queue.
void tN2kStack::BusCheck() {
  tN2kStackEntry entry(*this);
  if (!initialised_ || !(portFlags_ & kPortOpen)) return;
  const uint32_t now = transport_.GetTimeMs();
  RecoverBusOff(now);
  // Off and not restarted yet: nothing is read, sent or dispatched until RecoverBusOff restarts
  // the bus.
  if ((portFlags_ & kPortBusOff) && !(portFlags_ & kPortRestarted)) return;
  FrameService();
  addressTable_.Age(transport_.GetTimeMs(), &RequestClaimFor, this);
  DispatchReceived();
}

// The address table's way to ask a device for its claim. False means the request was not queued,
// for instance because the main source is still claiming or no buffer is free.
bool tN2kStack::RequestClaimFor(void* context, uint8_t address) {
  tN2kStack* stack = static_cast<tN2kStack*>(context);
  return stack->SendIsoRequest(0, stack->mainSource_, kPgnAddressClaim, address) == kN2kOk;
}

void tN2kStack::FrameService() {
  CanFrame frame;
  CanStatus result;
  // The loop-back stack is read first: while it holds frames, what is read
  // is the unit's own.
  bool own = transport_.LoopBackIndex() >= 0;
  while ((result = transport_.Read(channel_, &frame)) == kCanOk) {
    ReceiveFrame(frame, own);
    own = transport_.LoopBackIndex() >= 0;
  }
  if (result == kCanBusOffCode) {
    // Leaving here skips claims and sending, so the queued messages stay where they are. Clearing
    // kPortRestarted holds further passes back until the next restart.
    portFlags_ = (portFlags_ | kPortBusOff) & ~kPortRestarted;
    return;
  }
  // Claims are stepped ahead of the transmit queue, so a source whose claim settles now can send
  // in this same pass.
  for (uint8_t i = 0; i < 2; ++i)
    if (sources_[i].Flags & kSourceActive) ClaimStep(kN2kGlobal, i, 0, nullptr, 0);
  ExpireAssemblies();
  SendTransmitQueue();
  StepTransport();
}

void tN2kStack::ReceiveFrame(const CanFrame& frame, bool own) {
  // Any frame read shows that the bus works, even one nobody handles, so this stands before the
  // filters.
  if (portFlags_ & kPortRestarted) portFlags_ &= ~(kPortBusOff | kPortRestarted);
  const uint32_t field = N2kPgnField(frame.Identifier);
  const uint32_t pgn = N2kPgnOfField(field);
  const uint8_t destination = N2kDestination(field);
  const int16_t index = LookUpReceive(pgn);
  // A source that is still claiming has no address yet for SourceIndexOfAddress, so frames
  // addressed to it are dropped as well.
  if (index == kNotHandled) return;
  // Frames to other devices are dropped before a buffer is taken.
  if (destination != kN2kGlobal && SourceIndexOfAddress(0, destination) == kN2kNoSource) return;
  // Without a registered handler the group function is the one stack PGN sent as a fast packet.
  // For registered PGNs the entry's kind decides, and anything but a single frame goes to the
  // fast-packet side.
  const bool fast =
      index == kStackHandled ? pgn == kPgnGroupFunction : receiveTable_[index].Kind != kN2kSingleFrame;
  if (fast)
    ReceiveFastPacket(frame, index);
  else
    ReceiveSingleFrame(frame, index, own);
}

// Handles what the protocol itself needs at once and queues the frame for DispatchReceived. Claims
// and claim requests are acted on here, so they work even when no buffer is free for the queue.
void tN2kStack::ReceiveSingleFrame(const CanFrame& frame, int16_t index, bool own) {
  const uint32_t field = N2kPgnField(frame.Identifier);
  const uint32_t pgn = N2kPgnOfField(field);
  const uint8_t destination = N2kDestination(field);
  const uint8_t sender = N2kIdentifierSource(frame.Identifier);
  if (pgn == kPgnIsoRequest && frame.Length >= 3) {
    // The requested PGN comes lowest byte first: 00 EE 00 gives 0xEE00, which is 60928, the
    // address claim.
    const uint32_t asked =
        frame.Data[0] | (frame.Data[1] << 8) | (static_cast<uint32_t>(frame.Data[2]) << 16);
    if (asked == kPgnAddressClaim) {
      if (destination == kN2kGlobal) {
        for (uint8_t i = 0; i < 2; ++i)
          if (sources_[i].Flags & kSourceActive) ClaimStep(kN2kGlobal, i, 0, nullptr, 1);
      } else {
        const uint8_t source = SourceIndexOfAddress(0, destination);
        if (source != kN2kNoSource) ClaimStep(kN2kGlobal, source, 0, nullptr, 1);
      }
    }
  }
  if (pgn == kPgnTransportData || pgn == kPgnTransportConnection) {
    // A connection message to everybody whose first byte is not 32 is no business of the transport
    // and is queued like any other frame. The rest of the transport frames end here and never
    // reach the received queue.
    const bool otherToAll =
        pgn == kPgnTransportConnection && destination == kN2kGlobal && frame.Data[0] != 32;
    if (!otherToAll) {
      if (pgn == kPgnTransportData)
        ReceiveTransportData(frame);
      else
        ReceiveTransportConnection(frame);
      return;
    }
  }
  if (pgn == kPgnAddressClaim) {
    for (uint8_t i = 0; i < 2; ++i) {
      const tSource& source = sources_[i];
      // Only a claim for an address one of the sources uses is a conflict. Own frames with a
      // different NAME count too, so the unit's two sources settle a shared address between
      // themselves.
      if (!(source.Flags & kSourceActive) || source.Address != sender) continue;
      if (std::memcmp(source.Name, frame.Data, 8) == 0) {
        // The source's own claim coming back, or another device with the
        // same NAME: two devices would answer at one address unnoticed.
        // An equal NAME loses, so the source moves on and claims again.
        if (own) continue;
        char text[128];
        std::snprintf(text, sizeof text,
                      "NMEA 2000: another device claims address %u with this unit's NAME %016llX; "
                      "claiming another address\n",
                      static_cast<unsigned>(sender),
                      static_cast<unsigned long long>(N2kNameValue(source.Name)));
        WriteUserOutput(text);
      }
      ClaimStep(kN2kGlobal, i, 0, &frame, 0);
    }
  }
  QueueReceivedFrame(frame, index);
}

// With the pool empty the frame is lost to the application. Pgn keeps the whole field including
// the destination, so readers have to pass it through N2kPgnOfField before comparing.
void tN2kStack::QueueReceivedFrame(const CanFrame& frame, int16_t index) {
  N2kMsg* message = nullptr;
  if (TakeBuffer(kN2kSingleFrame, &message) != kN2kOk) return;
  message->Priority = N2kIdentifierPriority(frame.Identifier);
  message->Pgn = N2kPgnField(frame.Identifier);
  message->Source = N2kIdentifierSource(frame.Identifier);
  message->Length = frame.Length > 8 ? 8 : frame.Length;
  std::memcpy(message->Data, frame.Data, 8);
  // The chain is stored rather than the index, since a registration made before the dispatch can
  // shift the table's entries.
  message->Handlers = HandlersOf(index);
  received_.Append(message);
}

// The sender address is filled in at this moment, so a message queued before a change of address
// leaves with the new one. The source index must be 0 or 1 and is not checked.
CanStatus tN2kStack::WriteFrom(uint8_t source, uint8_t priority, uint32_t pgnField, const uint8_t* data,
                               uint8_t length, uint8_t echo) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(priority, pgnField, sources_[source].Address);
  frame.Length = length > 8 ? 8 : length;
  // Bytes past the length are filled with 0xFF; for a 3-byte request those are bytes 3 to 7.
  std::memset(frame.Data, 0xFF, 8);
  std::memcpy(frame.Data, data, frame.Length);
  return transport_.Write(channel_, &frame, echo);
}

CanStatus tN2kStack::SendMessage(N2kMsg* message) {
  if (message->Kind == kN2kFastPacket) return SendFastPacket(message);
  // A source that lost its address meanwhile may not send; the message waits.
  if (!HasAddress(message->SourceIndex)) return kCanNoSocket;
  const uint8_t destination = N2kDestination(message->Pgn);
  // A request to everybody, or to one of the unit's own addresses, is written with echo set so
  // that the unit hears it too. The low byte of the PGN field is the destination: 0xEA23 shifted
  // down by 8 gives 0xEA.
  const bool ownRequest = ((message->Pgn >> 8) & 0xFF) == 0xEA &&
                          (destination == kN2kGlobal || SourceIndexOfAddress(0, destination) != kN2kNoSource);
  return WriteFrom(message->SourceIndex, message->Priority, message->Pgn, message->Data,
                   static_cast<uint8_t>(message->Length > 8 ? 8 : message->Length), ownRequest ? 1 : 0);
}

// A message leaves the queue only after it was written. One that cannot go out stays at the head
// and is tried again later, and those behind it wait, which keeps the order.
void tN2kStack::SendTransmitQueue() {
  while (N2kMsg* message = transmit_.Head) {
    const CanStatus result = SendMessage(message);
    if (result != kCanOk) {
      if (result == kCanBusOffCode) portFlags_ = (portFlags_ | kPortBusOff) & ~kPortRestarted;
      return;
    }
    ReleaseBuffer(transmit_.Pop());
  }
}

// Takes the buffer over in every case: the caller's pointer is cleared, and a refused message goes
// back to its pool. The caller must not use or release it afterwards, whatever the result.
int16_t tN2kStack::QueueSingleFrame(N2kMsg** message) {
  tN2kStackEntry entry(*this);
  if (message == nullptr || *message == nullptr) return kN2kBadArgument;
  N2kMsg* queued = *message;
  *message = nullptr;
  int16_t result = kN2kOk;
  if (queued->Kind != kN2kSingleFrame || queued->SourceIndex > 1 ||
      !(sources_[queued->SourceIndex].Flags & kSourceActive))
    result = kN2kBadArgument;
  else if (sources_[queued->SourceIndex].Flags & kSourceClaiming)
    result = kN2kClaiming;
  else if (sources_[queued->SourceIndex].Address == kN2kCannotClaim)
    result = kN2kNoAddress;
  if (result != kN2kOk) {
    ReleaseBuffer(queued);
    return result;
  }
  transmit_.Append(queued);
  return kN2kOk;
}

// Hands the oldest message over to the caller, who has to release it. A message taken this way
// skips DispatchOne, so neither the address table nor any handler hears of it.
int16_t tN2kStack::TakeReceived(N2kMsg** message) {
  tN2kStackEntry entry(*this);
  if (message == nullptr) return kN2kBadArgument;
  *message = received_.Pop();
  return *message != nullptr ? kN2kOk : kN2kNothingReceived;
}

int16_t tN2kStack::SendIsoRequest(uint8_t port, uint8_t source, uint32_t pgn, uint8_t destination) {
  tN2kStackEntry entry(*this);
  if (port != 0) return kN2kBadPort;
  if (source > 1 || !(sources_[source].Flags & kSourceActive)) return kN2kBadArgument;
  if (sources_[source].Flags & kSourceClaiming) return kN2kClaiming;
  if (sources_[source].Address == kN2kCannotClaim) return kN2kNoAddress;
  // Nobody answers at 252..254: the null address names no one device.
  if (destination > kN2kLastAddress && destination != kN2kGlobal) return kN2kBadArgument;
  N2kMsg* message = nullptr;
  const int16_t taken = TakeBuffer(kN2kSingleFrame, &message);
  if (taken != kN2kOk) return taken;
  message->Priority = 6;
  message->Pgn = N2kPgnTo(kPgnIsoRequest, destination);
  message->SourceIndex = source;
  message->Length = 3;
  // Lowest byte first: a request for 126996, which is 0x1F014, goes out as 14 F0 01.
  message->Data[0] = pgn & 0xFF;
  message->Data[1] = (pgn >> 8) & 0xFF;
  message->Data[2] = (pgn >> 16) & 0xFF;
  return QueueSingleFrame(&message);
}

void tN2kStack::DispatchReceived() {
  tN2kStackEntry entry(*this);
  if (!initialised_) return;
  // The mask is taken once for the whole pass, so a source that a callback activates gets its
  // first messages in the next pass.
  const uint8_t activeAtStart = ActiveSourcesMask();
  while (N2kMsg* message = received_.Pop()) {
    DispatchOne(message, activeAtStart);
    // The buffer goes back to its pool as soon as the callbacks return; a handler that needs the
    // content later has to copy it.
    ReleaseBuffer(message);
  }
}

void tN2kStack::DispatchOne(N2kMsg* message, uint8_t activeAtStart) {
  const uint32_t now = transport_.GetTimeMs();
  if (N2kPgnOfField(message->Pgn) == kPgnAddressClaim) {
    // A claim too short to hold the 8-byte NAME is not noted, but the handlers still get it.
    if (message->Length >= 8) addressTable_.NoteClaim(message->Source, message->Data, now);
  } else {
    // Device stays null for a sender whose claim is not known yet, and callbacks have to expect
    // that.
    message->Device = addressTable_.NoteMessage(message->Source, now);
    // Who is this? Asked of the sender alone: a request to everybody would
    // make every device claim again. A sender without an address (254, or
    // a reserved one) has no claim to give and cannot be asked.
    if (message->Device == nullptr && message->Source <= kN2kLastAddress &&
        now - lastUnknownRequest_ >= kUnknownSenderRequestMs) {
      SendIsoRequest(0, mainSource_, kPgnAddressClaim, message->Source);
      // The time is noted even if the request could not be queued. With one sender asked at 500
      // ms, another unknown one heard at 550 is passed over and can be asked from 600 on, when it
      // sends again.
      lastUnknownRequest_ = now;
    }
  }
  const uint32_t pgn = N2kPgnOfField(message->Pgn);
  // Unlike a group function the stack has handled, an ISO request goes on to the registered
  // handlers after the answer.
  if (pgn == kPgnIsoRequest) AnswerIsoRequest(*message);
  // Requests the stack answers itself do not reach the application.
  if (pgn == kPgnGroupFunction && HandleGroupFunction(*message)) return;
  for (N2kReceiveHandler* handler = message->Handlers; handler != nullptr; handler = handler->Next)
    if (handler->Callback != nullptr && (activeAtStart & (1 << handler->SourceIndex)))
      handler->Callback(message);
}
