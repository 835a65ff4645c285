#pragma once
// The display services of one stack: events (130850, 130851), parameters
// (130845, 130846, 61184, 65480) and source selection (130840, 65323), with
// the tables and hooks the node installs. The three call one another, so
// they are one object, split over EventService.cpp, ParamService.cpp and
// SourceSelection.cpp.
//
// Owned by its stack and used on the stack's thread only (in the program
// under the NMEA 2000 host lock); the receive handlers run inside the
// stack's dispatch.

#include <cstdint>

#include "n2k/stack/N2kServices.h"

class tN2kStack;

class tN2kServices {
public:
  static constexpr uint16_t kMostEntries = 255;
  static constexpr uint16_t kAnsweredEvents = 80;
  static constexpr uint16_t kMostPending = 130;
  static constexpr uint8_t kMostCandidates = 20;

  explicit tN2kServices(tN2kStack& stack);

  void Init();
  void Tick();

  // The event service.
  void SetEventTable(N2kEventEntry* table, uint16_t count);
  void HandleEntry(uint16_t entry, uint8_t first, uint8_t second, uint32_t value);
  N2kValueHook ValueHook = nullptr;
  N2kEntryHook EntryHook = nullptr;
  N2kEventNotifyHook NotifyHook = nullptr;
  N2kEventReplyHook ReplyHook = nullptr;

  // The parameter service.
  void SetParamTable(N2kParamEntry* table, uint16_t count);
  uint8_t ParamCommand(uint16_t param, uint8_t address, uint8_t value);
  void ParamQuery(uint16_t param, uint8_t address, uint8_t value);
  bool IsListed(uint16_t param) const;
  uint16_t PendingCount() const { return pendingCount_; }
  N2kParamNotifyHook ParamNotifyHook = nullptr;
  N2kParamNotifyHook ParamRefusedHook = nullptr;
  N2kParamReadHook ParamReadHook = nullptr;
  N2kParamCounterHook ParamCounterHook = nullptr;
  N2kParamSetCounterHook ParamSetCounterHook = nullptr;
  N2kParamGroupHook ParamGroupHook = nullptr;

  // The source-selection service.
  void SetSelectionTable(N2kSourceSelEntry* table, uint16_t count);
  void SelectionStart(uint8_t type);
  void SelectionRun();
  bool SelectionIsIdle();
  void SetSource(uint16_t kind, uint8_t address, const uint8_t name[8]);
  bool SelectionQuery(uint8_t code, uint8_t value);
  // A data message of a kind's code from a sender, valid or not.
  void Report(uint8_t code, uint8_t sender, uint8_t instance, bool valid);
  N2kSelChangeHook ChangeHook = nullptr;
  N2kSelPassHook PassHook = nullptr;
  N2kSelTakeOverHook TakeOverHook = nullptr;
  N2kSelQuietHook QuietHook = nullptr;

  // True while no service is inside an exchange: no parameter command or
  // query waits for its answer, no action or verification is counted down,
  // and the source selection rests (idle, or normal with nothing to ask),
  // so that its steps only count.
  bool Resting();

  // Readings for the tests.
  uint8_t SelectionState() const { return state_; }
  struct tKind {
    uint8_t Counter = 255;
    uint8_t Name[8];
    uint8_t Reserved = 254;
    uint8_t Address = 254;
    uint8_t Instance = 255;
    uint8_t Flags = 0;
  };
  const tKind& Kind(uint16_t kind) const { return kinds_[kind]; }

  // The receive handlers.
  void ReceiveEvent(const N2kMsg& message);
  void ReceiveReply(const N2kMsg& message);
  void ReceiveParameter(const N2kMsg& message);
  void ReceiveNumbered(const N2kMsg& message);
  void ReceiveSelection(const N2kMsg& message);
  void ReceiveSelectionQuery(const N2kMsg& message);
  void ReceiveClaim(const N2kMsg& message);
  void ReceiveProductInfo(const N2kMsg& message);

private:
  // A message the services send through a transmit registration of their
  // own (interval 0xDDDDDDDD: only when they send it).
  struct tOut {
    N2kTransmitRegistration Registration;
    uint8_t Priority = 3;
    uint32_t PgnField = 0;
    uint16_t Length = 0;
    uint8_t Data[224] = {};
    uint8_t N = 0;
  };
  static void FillOut(N2kTransmitRegistration* registration, N2kMsg* message);
  void RegisterOut(tOut& out, uint8_t source, uint32_t pgn, uint8_t kind, uint8_t priority);
  int16_t Send(tOut& out);

  // Shared.
  uint8_t AddressOf(uint8_t source);
  uint8_t MainAddress();
  bool HasAddress(uint8_t source) { return AddressOf(source) <= 251; }
  const uint8_t* OwnName();
  uint8_t ValueOf(uint8_t code) const { return ValueHook != nullptr ? ValueHook(code) : 254; }
  uint8_t EntryValue(uint16_t entry) const { return EntryHook != nullptr ? EntryHook(entry) : 255; }

  // Events.
  bool TakesEvent(const N2kEventEntry& entry, uint16_t index, uint8_t first, uint8_t third, uint8_t sender);
  uint16_t MatchingEvent(uint8_t group, uint16_t id, uint16_t from) const;
  void SendNamedEvent(uint8_t group, uint16_t id, uint32_t value);

  // Parameters.
  struct tPending {
    uint8_t Address;
    uint8_t Value;
    uint8_t Kind;  // 1 set, 2 query, 4 report own value
    uint8_t Count;
    uint16_t Param;
    uint16_t Countdown;
  };
  struct tReceivedValue {
    uint8_t Group;
    uint8_t Target;
    uint8_t ValueByte;
    uint8_t Counter;
    uint8_t Operation;
    uint8_t Sender;
    const uint8_t* Data;
    uint8_t Length;
    bool Numbered;  // 61184 and 65480: no group byte, no counter
  };
  static uint8_t TypeSize(uint8_t type);
  static uint8_t NextCounter(uint8_t counter) { return counter >= 249 ? 0 : counter + 1; }
  uint8_t GroupOf(uint16_t param) const { return ParamGroupHook != nullptr ? ParamGroupHook(param) : 255; }
  uint8_t CounterOf(uint16_t param) const {
    return ParamCounterHook != nullptr ? ParamCounterHook(param) : 255;
  }
  void SetCounter(uint16_t param, uint8_t counter);
  uint8_t ReadValue(uint16_t param, uint8_t buffer[256]);
  void StepParams();
  void SendSet(const tPending& pending);
  void SendQuery(const tPending& pending);
  void SendParameter(uint16_t param, uint8_t operation, uint8_t target, uint8_t value);
  void SendNumbered(uint16_t param, uint16_t number, bool set, uint8_t destination);
  bool Accepts(uint16_t param, const tReceivedValue& received);
  // A shared parameter's value (or source choice) sent to everybody.
  void SendShared(uint16_t param);
  // Whether a received value equals the unit's, over the parameter type's
  // size.
  bool SameValue(uint16_t param, const tReceivedValue& received);
  void Notify(N2kParamNotifyHook hook, uint16_t param, const tReceivedValue& received);
  void RemovePending(uint16_t at);

  // Source selection.
  enum : uint8_t {
    kStarting = 0,
    kIdle = 1,
    kBeforeVerifying = 2,
    kVerifying = 3,
    kOtherPass = 4,
    kBeforeOwnPass = 5,
    kNormal = 6,
    kCollecting = 7,
    kNoAddress = 8,
  };
  struct tCandidate {
    uint8_t Name[8];
    uint8_t Address;
    uint8_t Instance;
    uint8_t Flags;
  };
  uint8_t CodeOf(uint16_t kind) const;
  uint16_t KindOfCode(uint8_t code) const;
  uint16_t KindOfParam(uint16_t param) const;
  bool HasName(const tKind& kind) const;
  bool IsOwnName(const uint8_t name[8]);
  bool NeedsPass(uint16_t kind) const;
  void ClearKind(tKind& kind);
  void ReportKind(uint16_t kind);
  void StepSelection();
  void StepVerifying();
  void StepNormal();
  void StepCollecting();
  void StepActions();
  void StepVerificationCountdown();
  // Moves a position choice the selection made itself once its device sent
  // no valid position for the lapse time.
  void StepLapses();
  // The lapsed choice moves to the last other sender with valid data, when
  // that is known by NAME, else to the empty choice.
  void MoveLapsedChoice(uint16_t kind, bool otherSinceChoice);
  // Whether the kind's parameter still holds the kind's choice.
  bool ParamHoldsChoice(uint16_t kind);
  // Requests the kind's parameter and, when queued, stores an empty choice
  // under the next change counter.
  void StoreEmptyChoice(uint16_t kind);
  void StartPass();
  void Collect(uint16_t kind);
  void NextKind();
  void EndPass();
  // byNode: the node's choice (the user's pick), which the selection never
  // moves by itself; otherwise the selection's own.
  void Select(uint16_t kind, uint8_t address, const uint8_t name[8], bool byNode = false);
  void SelectOwn(uint16_t kind);
  void Announce(uint16_t kind);
  void SendPassMessage(uint8_t id, uint8_t value);
  void AskFor(uint16_t kind, uint8_t actions);
  void ClearCandidates();
  int BestCandidate() const;
  void ReceivePassMessage(const N2kMsg& message, uint8_t id);
  void ReceiveAnnouncement(const N2kMsg& message);
  uint8_t RequestPgnOf(uint8_t code, uint32_t pgns[2]) const;

  tN2kStack& stack_;

  // Events.
  N2kEventEntry* events_ = nullptr;
  uint16_t eventCount_ = 0;
  uint8_t eventEnabled_[kMostEntries] = {};
  tOut eventOut_[2];
  tOut replyOut_[2];
  N2kReceiveHandler eventHandler_;
  N2kReceiveHandler replyHandler_;

  // Parameters.
  N2kParamEntry* params_ = nullptr;
  uint16_t paramCount_ = 0;
  tPending pending_[kMostPending] = {};
  uint16_t pendingCount_ = 0;
  tOut shortOut_[2];
  tOut longOut_[2];
  tOut numberedOut_[2];
  N2kReceiveHandler shortHandler_;
  N2kReceiveHandler longHandler_;
  N2kReceiveHandler numberedHandler_;
  N2kReceiveHandler broadcastNumberedHandler_;

  // Source selection.
  N2kSourceSelEntry* selection_ = nullptr;
  uint16_t kindCount_ = 0;
  tKind kinds_[kMostEntries];
  tCandidate candidates_[kMostCandidates] = {};
  // Each kind's choice as watched for its lapse: its NAME as last seen,
  // when it last gave valid data (or was taken), whether the selection made
  // the choice itself (in a pass, or by taking the first sender with valid
  // data) rather than the node or another display, and the last other
  // sender with valid data of the kind; by the stack's clock. How long the
  // choice may be quiet, the node tells (QuietHook): it learns each
  // device's rhythm from every valid position.
  struct tChoiceWatch {
    uint8_t Name[8] = {};
    uint32_t ValidAt = 0;
    bool OwnChoice = false;
    bool OtherHeard = false;
    uint8_t OtherAddress = 0;
    uint32_t OtherAt = 0;
  };
  tChoiceWatch watches_[kMostEntries];
  uint8_t candidateCount_ = 0;
  uint8_t roundRobin_ = 0;
  uint8_t state_ = kStarting;
  uint16_t ticks_ = 0;
  uint16_t waitTicks_ = 0;
  uint16_t noAddressTicks_ = 0;
  uint16_t cursor_ = 0;
  uint8_t productRetries_ = 0;
  uint16_t actionKind_ = 0;
  uint8_t actions_ = 0;
  uint8_t actionDivider_ = 0;
  uint8_t verifyCountdown_ = 0;
  bool passWithoutAddress_ = false;
  bool automatic_ = false;
  uint8_t passType_ = 2;
  uint16_t callCounter_ = 0;
  tOut announceOut_;
  tOut queryOut_;
  N2kReceiveHandler selectionHandler_;
  N2kReceiveHandler queryHandler_;
  N2kReceiveHandler claimHandler_;
  N2kReceiveHandler productHandler_;
};
