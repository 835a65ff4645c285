#pragma once
// One NMEA 2000 stack: the CAN transport, the port (channel 0) with the
// unit's two address sources, the message pools (64 single-frame, 32
// fast-packet, one multi-packet buffer), the receive table of 64 PGNs, the
// frame service with fast-packet assembly, the address claim, the address
// table, the ISO transport protocol, the dispatch to the receive handlers,
// the transmit registrations with their scheduler, the answers to ISO
// requests and the group function. Nothing is allocated after
// construction.
//
// The program has one (Process); the free functions of N2kApi.h act on it.
// Tests and benchmarks make more, each with its own transport (for example
// on the in-process bus). Single-threaded: every call into a stack comes
// from one thread at a time, in the program under the NMEA 2000 host lock
// (its guard, SetGuard); builds with assertions abort when two threads are
// inside one stack at once or a thread enters without the guard. Receive
// handlers run inside BusCheck, on the caller's thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "n2k/stack/AddressTable.h"
#include "n2k/stack/CanTransport.h"
#include "n2k/stack/N2kTypes.h"

class tN2kServices;

class tN2kStack {
public:
  static constexpr int kSingleFrameBuffers = 64;
  static constexpr int kFastPacketBuffers = 32;
  // Fast-packet buffers that messages being received never take, so that
  // the unit's own fast packets (its product information, its PGN lists,
  // its group-function answers) always find one; and the most messages
  // one sender may have open at once.
  static constexpr int kFastPacketSendReserve = 8;
  static constexpr int kAssembliesPerSender = 4;
  static constexpr int kReceiveEntries = 64;
  // Receive table index of PGNs the stack handles itself, and of none.
  static constexpr int16_t kStackHandled = -2;
  static constexpr int16_t kNotHandled = -1;

  tN2kStack();
  ~tN2kStack();
  tN2kStack(const tN2kStack&) = delete;
  tN2kStack& operator=(const tN2kStack&) = delete;

  // The program's stack.
  static tN2kStack& Process();
  // Replaces the program's stack by a new one; the old one closes its
  // channel first. Only while nothing runs on the stack.
  static void ResetProcessForTest();
  // The stack the calling thread is inside (innermost), or null.
  static tN2kStack* Active();

  // The lock its owner makes every call into the stack under, as a test of
  // whether the calling thread holds it; none (the tests' and tools' own
  // stacks): the stack is its one thread's. An entry without the guard is
  // counted and, in builds with assertions, stops the program.
  using tGuardHeld = bool (*)();
  void SetGuard(tGuardHeld held) { guard_.store(held, std::memory_order_release); }
  bool HasGuard() const { return guard_.load(std::memory_order_acquire) != nullptr; }
  uint32_t UnguardedEntries() const { return unguarded_.load(std::memory_order_relaxed); }

  // The CAN layer.
  CanStatus CanOpenTransport();
  CanStatus CanOpenChannel(int32_t channel);
  CanStatus CanBusOnOff(uint8_t port, bool on);
  CanStatus CanWrite(uint8_t port, const CanFrame* frame, uint8_t echo);
  CanStatus CanRead(uint8_t port, CanFrame* frame);
  CanStatus CanGetBusStatistics(uint8_t port, CanBusStatistics* statistics);
  CanStatus CanResetCounters();
  void CanSetTimeHook(uint32_t (*hook)());
  uint32_t CanGetTimeMs();
  // Settings that must precede Init (transport choice) and readings.
  tCanTransport& Transport() { return transport_; }

  // Resets the stack; the first call also builds the pools and chooses the
  // transport.
  void Init();
  // Opens the source the descriptor describes (active flag 1: it takes part
  // in the bus at once), registers its product information (the record
  // stays the caller's; none: requests for it are refused) and makes it the
  // main source when there is none.
  int16_t SetProductInfo(N2kSourceDescriptor* descriptor, const N2kProductInfo* product, uint8_t active);
  uint8_t SetMainSource(uint8_t port, uint8_t source);
  uint8_t GetMainSource(uint8_t port);
  int16_t SetDeviceName(uint8_t port, uint8_t source, const uint8_t name[8]);
  // kind 1: single frame; any other value: fast packet.
  void RegisterReceive(uint8_t port, uint32_t pgn, uint8_t kind, N2kReceiveHandler* handler);
  uint8_t SourceIndexOfAddress(uint8_t port, uint8_t address);
  // The address; 254 no address; 255 claim in progress.
  uint8_t GetClaimedAddress(uint8_t port, uint8_t source);
  uint8_t PortBusOff(uint8_t port);
  void ResetFastPacketErrors(uint8_t port);
  uint32_t GetFastPacketErrors(uint8_t port);
  // Advances every tick timer (claims, assemblies, transfers) by one.
  void TimerTick();
  // The port service: bus-off recovery, frame service, ageing, dispatch.
  void BusCheck();
  void DispatchReceived();

  // The address claim.
  void ClaimStep(uint8_t address, uint8_t source, uint8_t port, const CanFrame* frame, uint8_t request);
  void ActivateSource(uint8_t port, uint8_t source, bool on);
  void ResendAddressClaim(uint8_t port, uint8_t source);
  int16_t SendIsoRequest(uint8_t port, uint8_t source, uint32_t pgn, uint8_t destination);

  // Transmit registrations. RegisterTransmit answers how many registrations
  // of that PGN and source were in the list already (the n to send it by).
  int16_t RegisterTransmit(N2kTransmitRegistration* registration);
  int16_t TransmitRegistered(uint8_t port, uint8_t source, uint32_t pgn, uint8_t n);
  // The scheduler: periodic sends, and the announcement after the claim.
  void TransmitTick(uint8_t port);
  // The sending context, valid while a pre-send hook runs (the address is
  // 254 otherwise).
  uint8_t CurrentPort();
  uint8_t CurrentSource();
  uint8_t CurrentAddress();

  // Buffers. Each queueing call owns the buffer from then on and clears the
  // caller's pointer; on a failure the buffer goes back to its pool.
  int16_t TakeBuffer(uint8_t kind, N2kMsg** message);
  void ReleaseBuffer(N2kMsg* message);
  int16_t QueueSingleFrame(N2kMsg** message);
  int16_t QueueFastPacket(N2kMsg** message, uint8_t* sequenceCounter);
  int16_t QueueMultiPacket(uint8_t port, N2kMsg** message, uint8_t destination, int16_t* result);
  int16_t TakeReceived(N2kMsg** message);

  // Whether a step could do more than count: frames queued either way or
  // waiting in the transport, a multi-frame transfer or an address claim
  // under way, announcements not yet made, a service inside an exchange.
  // While it answers false the steps change nothing but their counts until
  // a frame arrives, a message is queued or a periodic send falls due.
  bool HasPendingWork();
  // Milliseconds from now until the next periodic send of a registration
  // falls due (0: due now); -1 when none is registered.
  int32_t MsUntilPeriodicSend(uint32_t now);

  // Readings for the diagnostics and the tests.
  int FreeBuffers(uint8_t kind) const;
  const tN2kAddressTable& AddressTable() const { return addressTable_; }
  uint8_t ClaimState(uint8_t source) const { return source < 2 ? sources_[source].ClaimState : 0; }
  bool IsInitialised() const { return initialised_; }
  // The NAME a source claims with.
  const uint8_t* OwnName(uint8_t source) const { return sources_[source > 1 ? 0 : source].Name; }
  // The display services (events, parameters, source selection).
  tN2kServices& Services() { return *services_; }
  uint16_t TransmitCount() const { return transmitCount_; }

private:
  friend class tN2kStackEntry;

  // Whether a claim state is one a source rests in (claimed, or cannot
  // claim): its claim steps then wait for a frame or a request.
  static bool ClaimSettled(uint8_t claimState);

  struct tSource {
    uint8_t Name[8] = {};
    uint32_t Random = 0;
    uint8_t Timer = 0;
    uint8_t ClaimState = 0;
    uint8_t FirstAddress = 0;
    uint8_t Address = 0;
    uint8_t Flags = 0;
    uint8_t SequenceCounter = 0;
    uint8_t* GroupFunctionCounter = nullptr;
    N2kSourceDescriptor* Descriptor = nullptr;
    const N2kProductInfo* Product = nullptr;
    N2kTransmitRegistration ProductRegistration;
  };
  enum : uint8_t {
    kSourceOpen = 0x01,
    kSourceActive = 0x02,
    kSourceClaiming = 0x10,
    kSourceRequestHandler = 0x20,
    kSourceGroupFunctionHandler = 0x40,
  };
  enum : uint8_t {
    kPortOpen = 0x01,
    kPortBusOff = 0x02,
    kPortRestarted = 0x04,
  };
  struct tQueue {
    N2kMsg* Head = nullptr;
    N2kMsg* Tail = nullptr;
    void Append(N2kMsg* message);
    N2kMsg* Pop();
  };
  // PGN list kinds (byte 0 of PGN 126464), and both of them.
  enum : uint8_t {
    kTransmitList = 0,
    kReceiveList = 1,
    kBothLists = 255,
  };
  struct tSendingContext {
    uint8_t Port = 0;
    uint8_t Source = 0;
    uint8_t Address = kN2kCannotClaim;
  };
  struct tReceiveEntry {
    uint32_t Pgn = 0xFFFFFFFF;
    uint8_t Kind = 0;
    N2kReceiveHandler* Handlers = nullptr;
  };

  // Stack core.
  void BuildPools();
  int16_t LookUpReceive(uint32_t pgn);
  N2kReceiveHandler* HandlersOf(int16_t index) const {
    return index >= 0 ? receiveTable_[index].Handlers : nullptr;
  }
  bool IsHandled(uint32_t pgn, uint8_t forSource);
  bool HasAddress(uint8_t source) const;
  uint8_t ActiveSourcesMask() const;
  void RecoverBusOff(uint32_t now);
  void FrameService();
  // own: the frame came back from the loop-back stack (the unit sent it).
  void ReceiveFrame(const CanFrame& frame, bool own);
  void ReceiveSingleFrame(const CanFrame& frame, int16_t index, bool own);
  void QueueReceivedFrame(const CanFrame& frame, int16_t index);
  void SendTransmitQueue();
  CanStatus SendMessage(N2kMsg* message);
  CanStatus WriteFrom(uint8_t source, uint8_t priority, uint32_t pgnField, const uint8_t* data,
                      uint8_t length, uint8_t echo = 0);
  void FlushQueues();
  void DispatchOne(N2kMsg* message, uint8_t activeAtStart);
  static bool RequestClaimFor(void* context, uint8_t address);

  // Transmit registrations and ISO requests.
  uint8_t AddressForSending(uint8_t source) const;
  N2kTransmitRegistration* FindRegistration(uint8_t source, uint32_t pgn, int n);
  int16_t SendRegistration(N2kTransmitRegistration& registration);
  uint8_t AnswerRequestFor(uint8_t source, uint32_t pgn);
  void AnswerIsoRequest(const N2kMsg& message);
  void SendAcknowledgement(uint8_t source, uint8_t requester, uint8_t control, uint32_t pgn);
  int16_t SendPgnList(uint8_t source, uint8_t requester, uint8_t list);
  void SendPgnLists(uint8_t source, uint8_t requester, uint8_t which);

  // The group function.
  bool HandleGroupFunction(const N2kMsg& message);
  void CheckNameRequest(const N2kMsg& message, uint8_t source);
  bool AnswerGroupRequest(const N2kMsg& message, uint8_t source, bool onlyWhenFailed);
  void RefuseGroupFunction(const N2kMsg& message, uint8_t source);
  void QueueGroupReply(uint8_t source, uint8_t requester, N2kMsg* reply);

  // Fast packets.
  void ReceiveFastPacket(const CanFrame& frame, int16_t index);
  // A buffer for a new assembly from the sender, making room when the
  // sender or all receptions hold their share: the assembly heard from
  // longest ago gives way. False when none may be taken.
  bool TakeAssemblyBuffer(uint8_t sender, N2kMsg** assembly);
  // The sender's (-1: anybody's) assembly heard from longest ago, or null.
  N2kMsg* StalestAssembly(int sender) const;
  void DiscardAssembly(N2kMsg* assembly);
  int FreeFastBuffersUpTo(int limit) const;
  uint32_t& HeardStamp(const N2kMsg* assembly) { return assemblyHeard_[assembly - fastHeaders_]; }
  void ExpireAssemblies();
  CanStatus SendFastPacket(N2kMsg* message);

  // Address claim.
  uint8_t RandomDelay(tSource& source);
  bool SendClaim(uint8_t source);
  bool WinsAgainst(const tSource& source, const uint8_t name[8]) const;
  void DiscardQueuedFrom(uint8_t source);
  void ActOnCommandedAddress(const N2kMsg& message);

  // ISO transport protocol.
  void ReceiveTransportConnection(const CanFrame& frame);
  void ReceiveTransportData(const CanFrame& frame);
  void ReceiveBroadcastAnnounce(const CanFrame& frame);
  void ReceiveRequestToSend(const CanFrame& frame, uint8_t source);
  void ReceiveSenderReply(const CanFrame& frame, uint8_t source);
  void StepTransport();
  void StepBroadcastSend();
  void StepConnectionSends();
  void StepConnectionReceptions();
  void ExpireBroadcastReceptions();
  bool SendDataPacket(N2kMsg* message, uint8_t destination);
  bool SendConnectionFrame(uint8_t source, uint8_t peer, uint8_t control, const uint8_t bytes[4],
                           uint32_t pgnField);
  bool SendClearToSend(N2kMsg* message);
  void SendAbort(uint8_t source, uint8_t peer, uint32_t pgnField);
  bool StoreDataPacket(N2kMsg* message, const CanFrame& frame);
  void CompleteReception(N2kMsg* message, N2kMsg** list);
  void FinishSend(N2kMsg* message, N2kMsg** list, int16_t result);
  static N2kMsg* FindBySource(N2kMsg* list, uint8_t address);
  static void InsertSorted(N2kMsg** list, N2kMsg* message);
  static void Unlink(N2kMsg** list, N2kMsg* message);

  tCanTransport transport_;
  std::unique_ptr<tN2kServices> services_;
  bool initialised_ = false;
  bool poolsBuilt_ = false;

  // The port.
  tSource sources_[2];
  uint8_t portFlags_ = 0;
  uint8_t channel_ = 0;
  uint8_t singleData_[kSingleFrameBuffers][kN2kSingleFrameSize] = {};
  N2kMsg singleHeaders_[kSingleFrameBuffers];
  N2kMsg* singleFree_ = nullptr;
  uint8_t fastData_[kFastPacketBuffers][kN2kFastPacketSize] = {};
  N2kMsg fastHeaders_[kFastPacketBuffers];
  N2kMsg* fastFree_ = nullptr;
  uint8_t multiData_[kN2kMultiPacketSize] = {};
  N2kMsg multiHeader_;
  N2kMsg* multiFree_ = nullptr;
  tQueue transmit_;
  N2kMsg* assemblies_ = nullptr;
  // Per fast-packet buffer: when its assembly last took a frame (a count of
  // the frames assemblies took).
  uint32_t assemblyHeard_[kFastPacketBuffers] = {};
  uint32_t assemblyFrames_ = 0;
  uint32_t fastPacketErrors_ = 0;
  tQueue broadcastSends_;
  N2kMsg* broadcastReceptions_ = nullptr;
  N2kMsg* connectionSends_ = nullptr;
  N2kMsg* connectionReceptions_ = nullptr;
  tQueue received_;
  tReceiveEntry receiveTable_[kReceiveEntries];
  uint8_t receiveCount_ = 0;
  int16_t lastReceiveIndex_ = -1;

  // Port values of the address table and the bus-off recovery.
  tN2kAddressTable addressTable_;
  uint8_t mainSource_ = kN2kNoSource;
  uint32_t lastUnknownRequest_ = 0;
  bool busOffTiming_ = false;
  uint32_t lastRestart_ = 0;
  uint32_t startTime_ = 0;

  // Transmit registrations, sorted by PGN; a source announces itself once
  // after its claim (its flag is clear until then).
  N2kTransmitRegistration* transmitList_ = nullptr;
  uint16_t transmitCount_ = 0;
  bool announce_[2] = {true, true};
  tSendingContext context_;

  // Who is inside (assertion builds) and how deep.
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
  std::atomic<tGuardHeld> guard_{nullptr};
  std::atomic<uint32_t> unguarded_{0};
};

// Entered by every public operation: makes the stack the thread's active
// one, counts an entry without the stack's guard and, in builds with
// assertions, stops the program on that or when another thread is inside
// it.
class tN2kStackEntry {
public:
  explicit tN2kStackEntry(tN2kStack& stack);
  ~tN2kStackEntry();
  tN2kStackEntry(const tN2kStackEntry&) = delete;
  tN2kStackEntry& operator=(const tN2kStackEntry&) = delete;

private:
  tN2kStack& stack_;
  tN2kStack* previous_;
};
