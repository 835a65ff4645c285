// The source-selection service: for each data kind the node lists, the bus
// device that supplies it, chosen in passes that the makers' displays run
// one after another (events of group 28), announced (PGN 130840) and asked
// for (PGN 65323), and kept in the node's parameters.

#include <algorithm>
#include <cstring>

#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/NodePgns.h"
#include "n2k/stack/Payload.h"
#include "n2k/stack/Services.h"

namespace {

// Runs a state machine, stepped once per tick, that finds and keeps one supplying device for each
// listed data kind. Data messages enter through Report as candidates or signs of life, address
// claims add the NAMEs, and StepCollecting picks the best candidate. Choices made here go through
// Select, ReceiveClaim or StoreEmptyChoice, which raise the change counter and notify the node;
// other displays' choices come in through ReceiveAnnouncement. The states share cursor_, the kind
// being worked on (kindCount_ for none), and ticks_, so a change of state has to leave both fit
// for the next one. Flags in each kind carry what is still awaited or already done.
constexpr uint16_t kMakersCode = 1857;
constexpr size_t kAnnouncementLength = 17;

// Kind flags.
enum : uint8_t {
  kAnnouncedInVerification = 0x01,
  kBeingCollected = 0x04,
  kWaitingForName = 0x08,
  kWaitingForProduct = 0x10,
  kVisited = 0x20,
  kCheckClaim = 0x40,
  kCheckProduct = 0x80,
};
// Candidate flags.
enum : uint8_t {
  kValidData = 0x02,
  kNameUnknown = 0x08,
  kProductWanted = 0x10,
};
// Pending actions, in the order they run.
enum : uint8_t {
  // The two own actions are the two ask actions shifted left by two bits (0x01 to 0x04, 0x02 to
  // 0x08). StepActions relies on this to turn requests to the unit itself into its own
  // transmissions, so the values must keep that distance.
  kAskClaim = 0x01,
  kAskProduct = 0x02,
  kOwnClaim = 0x04,
  kOwnProduct = 0x08,
};

// Ticks of the pass machine.
constexpr uint16_t kStartWait = 160;
constexpr uint16_t kBeforeVerifyingTicks = 20;
constexpr uint16_t kVerifyEvery = 4;
constexpr uint16_t kOtherPassTicks = 600;
constexpr uint16_t kNoAddressTicks = 80;
constexpr uint16_t kAskEvery = 20;
// With a request every 20 ticks, StepNormal asks at ticks 20, 40 and so on up to 220, eleven
// times, and gives up at 240.
constexpr uint16_t kAskGiveUp = 240;
constexpr uint16_t kCollectTicks = 20;
constexpr uint16_t kCollectTicksWithoutAddress = 50;
constexpr uint8_t kProductTries = 3;
constexpr uint8_t kActionEvery = 3;
constexpr uint8_t kVerifyCountdown = 40;
constexpr uint8_t kVerifyNext = 2;
constexpr uint8_t kTicksPerAddress = 8;

// A device the selection chose for position by itself that gives no valid
// position for as long as the GPS waits for a fix, or for as long as the
// node says its rhythm allows when that is longer, is replaced: by the last
// other sender with valid positions, else by the unit itself. The node
// feeds the GPS from another source with a fix meanwhile; a device the user
// picked stays chosen, however long it is quiet.
constexpr uint8_t kPositionCode = 2;
constexpr uint32_t kPositionLapseMs = 10000;

// The PGNs asked of every device when a pass reaches a data kind.
struct tKindPgns {
  uint8_t Code;
  uint32_t Pgn;
  uint32_t AlsoPgn;  // 0: none
};
// A code without a row, such as 17, is not asked for; its pass then collects just what senders
// transmit by themselves.
constexpr tKindPgns kKindPgns[] = {
    {0, 127250, 0},  {1, 129283, 0},      {2, 129025, 0},     {3, 130306, 0},  {4, 130306, 0},
    {5, 128259, 0},  {6, 130310, 130311}, {7, 65408, 128275}, {8, 128267, 0},  {9, 127245, 0},
    {10, 127237, 0}, {11, 130311, 0},     {12, 127488, 0},    {13, 127508, 0}, {14, 127489, 0},
    {15, 127505, 0}, {16, 127505, 0},     {18, 130576, 0},    {19, 127250, 0}, {20, 129025, 0},
    {21, 128259, 0}, {22, 130310, 0},     {28, 130310, 0},
};

// The device class (and function) a data kind prefers; 0: none.
struct tPreference {
  uint8_t FirstCode;
  uint8_t LastCode;
  uint8_t DeviceClass;
  uint8_t Function;
};
// The first row whose range holds the code decides and the search stops there, so ranges should
// not overlap. Code 0, for instance, prefers class 40 and, within equal class matches, function
// 160.
constexpr tPreference kPreferences[] = {
    {0, 0, 40, 160}, {1, 2, 60, 0},   {8, 8, 60, 0},     {3, 7, 80, 0},   {11, 11, 80, 0},
    {9, 9, 40, 0},   {18, 18, 40, 0}, {10, 10, 40, 150}, {12, 15, 50, 0},
};

// Byte 6 of a NAME holds the device class in its upper seven bits above a reserved bit, so 0x50
// gives class 40 and 0x78 class 60.
uint8_t ClassOf(const uint8_t name[8]) { return name[6] >> 1; }

// Whether NAME a is preferred to NAME b for data kind code.
bool Prefers(uint8_t code, const uint8_t a[8], const uint8_t b[8]) {
  // The rules apply in order, and the first one that tells the two apart decides: manufacturer,
  // preferred class, preferred function, lower class byte, lower function byte, then the higher
  // value among the remaining bytes. Equal NAMEs give false both ways, which lets BestCandidate
  // keep the earlier of two equal candidates.
  const bool makerA = N2kSplitName(a).ManufacturerCode == kMakersCode;
  const bool makerB = N2kSplitName(b).ManufacturerCode == kMakersCode;
  if (makerA != makerB) return makerA;
  for (const tPreference& preference : kPreferences) {
    if (code < preference.FirstCode || code > preference.LastCode) continue;
    const bool classA = ClassOf(a) == preference.DeviceClass;
    const bool classB = ClassOf(b) == preference.DeviceClass;
    if (classA != classB) return classA;
    if (preference.Function != 0) {
      const bool functionA = a[5] == preference.Function;
      const bool functionB = b[5] == preference.Function;
      if (functionA != functionB) return functionA;
    }
    break;
  }
  if (a[6] != b[6]) return a[6] < b[6];
  if (a[5] != b[5]) return a[5] < b[5];
  for (int at : {3, 2, 1, 0, 4, 7})
    if (a[at] != b[at]) return a[at] > b[at];
  return false;
}

constexpr uint8_t kNoName[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

// The table is kept by pointer and must outlive its use here. The count is cut to 255, the size of
// kinds_ and watches_. The kinds themselves are not cleared; Init does that.
void tN2kServices::SetSelectionTable(N2kSourceSelEntry* table, uint16_t count) {
  selection_ = table;
  kindCount_ = table != nullptr ? std::min<uint16_t>(count, kMostEntries) : 0;
  cursor_ = kindCount_;
}

// 255 stands for a kind whose parameter is outside the parameter table or is not a
// source-selection parameter, so the selection depends on the parameter table being installed too.
uint8_t tN2kServices::CodeOf(uint16_t kind) const {
  const uint16_t param = selection_[kind].ParamIndex;
  return param < paramCount_ && params_[param].Key == kN2kParamSourceSelection ? params_[param].Code : 255;
}

uint16_t tN2kServices::KindOfCode(uint8_t code) const {
  // The lowest matching index wins when two kinds share a code. The result kindCount_ means not
  // found, and callers must test for it before indexing.
  for (uint16_t k = 0; k < kindCount_; ++k)
    if (CodeOf(k) == code) return k;
  return kindCount_;
}

uint16_t tN2kServices::KindOfParam(uint16_t param) const {
  for (uint16_t k = 0; k < kindCount_; ++k)
    if (selection_[k].ParamIndex == param) return k;
  return kindCount_;
}

bool tN2kServices::HasName(const tKind& kind) const { return std::memcmp(kind.Name, kNoName, 8) != 0; }

bool tN2kServices::IsOwnName(const uint8_t name[8]) { return std::memcmp(name, OwnName(), 8) == 0; }

// A visited kind is done for this pass, which is what makes NextKind come to an end. Kinds of the
// mode kN2kSelectAutomaticAnswered join in once automatic_ is set.
bool tN2kServices::NeedsPass(uint16_t kind) const {
  const uint32_t mode = selection_[kind].Mode;
  return !(kinds_[kind].Flags & kVisited) &&
         (mode == kN2kSelectAutomatic || (automatic_ && mode == kN2kSelectAutomaticAnswered));
}

void tN2kServices::ClearKind(tKind& kind) {
  // 255 means no counter yet. NextCounter turns it into 0, so the first choice after clearing gets
  // counter 0.
  kind.Counter = 255;
  std::memcpy(kind.Name, kNoName, 8);
  kind.Reserved = 254;
  kind.Address = kN2kCannotClaim;
  kind.Instance = 255;
  kind.Flags = 0;
}

void tN2kServices::ReportKind(uint16_t kind) {
  if (ChangeHook == nullptr || kind >= kindCount_) return;
  const tKind& k = kinds_[kind];
  // A NAME alone is not enough for a source to count as found: its address must be below 252 as
  // well. In a pass run without an address of our own, the NAME suffices.
  const bool found = HasName(k) && (passWithoutAddress_ || k.Address < 252);
  ChangeHook(kind, found ? 1 : 0, k.Address);
}

void tN2kServices::ClearCandidates() {
  candidateCount_ = 0;
  roundRobin_ = 0;
}

uint8_t tN2kServices::RequestPgnOf(uint8_t code, uint32_t pgns[2]) const {
  for (const tKindPgns& row : kKindPgns)
    if (row.Code == code) {
      pgns[0] = row.Pgn;
      pgns[1] = row.AlsoPgn;
      return row.AlsoPgn != 0 ? 2 : 1;
    }
  return 0;
}

void tN2kServices::StepSelection() {
  const bool hasAddress = MainAddress() <= kN2kLastAddress;
  switch (state_) {
    case kStarting:
      // Both an address and a selection table are needed to go on. Otherwise the machine waits 160
      // ticks and then rests in kIdle, or in kNoAddress, from where a later address brings it back
      // here.
      if (hasAddress && kindCount_ > 0) {
        for (uint16_t k = 0; k < kindCount_; ++k)
          if (IsOwnName(kinds_[k].Name)) kinds_[k].Address = MainAddress();
        // Stored choices have a NAME but no address yet. The claims that answer this global
        // request let ReceiveClaim fill the addresses in, and the next state gives them 20 ticks
        // to arrive.
        stack_.SendIsoRequest(0, stack_.GetMainSource(0), kPgnAddressClaim, kN2kGlobal);
        ticks_ = 0;
        state_ = kBeforeVerifying;
      } else if (++ticks_ >= kStartWait) {
        ticks_ = 0;
        state_ = hasAddress ? kIdle : kNoAddress;
      }
      return;
    case kBeforeVerifying:
      if (++ticks_ >= kBeforeVerifyingTicks) {
        ticks_ = 0;
        cursor_ = 0;
        state_ = kVerifying;
      }
      return;
    case kVerifying: StepVerifying(); return;
    case kOtherPass:
      // Normally the other display's end message, 254, leaves this state. The limit of 600 ticks
      // covers a display that never sends it.
      if (++ticks_ >= kOtherPassTicks) {
        ticks_ = 0;
        state_ = kNormal;
      }
      return;
    case kBeforeOwnPass:
      // In this state cursor_ is 0 while the unit's turn is pending and kindCount_ once it turned
      // out that nothing was left to choose. The flags are cleared one tick after that.
      if (cursor_ >= kindCount_) {
        for (uint16_t k = 0; k < kindCount_; ++k) kinds_[k].Flags = 0;
        state_ = kNormal;
        return;
      }
      // The wait comes from the unit's address, so displays take their turns at different times.
      // Kinds that others announced meanwhile are marked visited, and a pass starts just for an
      // automatic kind nobody has covered.
      if (waitTicks_ > 0 && --waitTicks_ > 0) return;
      for (uint16_t k = 0; k < kindCount_; ++k)
        if (selection_[k].Mode == kN2kSelectAutomatic && !(kinds_[k].Flags & kVisited)) {
          StartPass();
          return;
        }
      for (uint16_t k = 0; k < kindCount_; ++k) ReportKind(k);
      cursor_ = kindCount_;
      return;
    case kNormal:
      StepLapses();
      StepNormal();
      return;
    case kCollecting: StepCollecting(); return;
    case kNoAddress:
      if (hasAddress) {
        // Addresses known from before may no longer hold, so they are dropped and learned again
        // from the claims requested in kStarting.
        for (uint16_t k = 0; k < kindCount_; ++k) kinds_[k].Address = kN2kCannotClaim;
        ticks_ = 0;
        state_ = kStarting;
      }
      return;
    default: return;  // idle
  }
}

// Handles one kind every 4 ticks to spread the requests, and needs one more step for the closing
// decision: ten kinds take 44 ticks.
void tN2kServices::StepVerifying() {
  if (++ticks_ < kVerifyEvery) return;
  ticks_ = 0;
  if (cursor_ < kindCount_) {
    const uint16_t k = cursor_++;
    tKind& kind = kinds_[k];
    // A kind that another display announced during the start is current already and uses up its
    // turn without a request.
    if (kind.Flags & kAnnouncedInVerification) return;
    const uint32_t mode = selection_[k].Mode;
    if (mode == kN2kSelectOwn && !IsOwnName(kind.Name))
      SelectOwn(k);
    else if (mode != kN2kSelectNotNegotiated)
      ParamCommand(selection_[k].ParamIndex, 255, 255);
    return;
  }
  bool named = false;
  bool automatic = false;
  for (uint16_t k = 0; k < kindCount_; ++k)
    if (selection_[k].Mode == kN2kSelectAutomatic) {
      automatic = true;
      named = named || HasName(kinds_[k]);
    }
  // With automatic kinds in the table but none of them named, there is nothing to maintain, so the
  // machine rests in kIdle until a pass is started. A table without automatic kinds goes on to
  // kNormal.
  state_ = !named && automatic ? kIdle : kNormal;
}

void tN2kServices::StepNormal() {
  const uint8_t own = MainAddress();
  for (uint16_t k = 0; k < kindCount_; ++k) {
    tKind& kind = kinds_[k];
    // A choice of the unit itself has to follow the unit to a new address. While a NAME is
    // awaited, Address belongs to the sender being asked and must not be overwritten. One kind is
    // corrected per tick, and Resting repeats this condition, so both have to change together.
    if (IsOwnName(kind.Name) && kind.Address != own && !(kind.Flags & kWaitingForName) && own <= 251) {
      kind.Address = own;
      kind.Instance = 255;
      stack_.TransmitRegistered(0, stack_.GetMainSource(0), kPgnProductInformation, 0);
      break;
    }
  }
  if (own > kN2kLastAddress) {
    // A short loss of the address, as while claiming a new one, is tolerated: the state changes on
    // the 81st tick in a row without an address.
    if (++noAddressTicks_ > kNoAddressTicks) {
      noAddressTicks_ = 0;
      state_ = kNoAddress;
      return;
    }
  } else {
    noAddressTicks_ = 0;
  }
  if (cursor_ >= kindCount_) return;
  tKind& kind = kinds_[cursor_];
  const uint8_t waiting = kBeingCollected | kWaitingForName | kWaitingForProduct;
  if (!(kind.Flags & waiting)) return;
  ++ticks_;
  if (ticks_ >= kAskGiveUp) {
    // Dropping the wait frees the kind: if it still has no NAME and is automatic, the next sender
    // with valid data can be taken in Report.
    kind.Flags &= ~waiting;
    cursor_ = kindCount_;
    return;
  }
  if (ticks_ % kAskEvery != 0) return;
  const uint8_t main = stack_.GetMainSource(0);
  if (kind.Flags & kBeingCollected) {
    // Sends at most one request per turn and remembers where to go on, so a silent candidate
    // cannot keep the others from being asked. The loop does not run with zero candidates, which
    // also keeps the modulo from dividing by zero.
    for (uint8_t tried = 0; tried < candidateCount_; ++tried) {
      tCandidate& candidate = candidates_[roundRobin_];
      roundRobin_ = static_cast<uint8_t>((roundRobin_ + 1) % candidateCount_);
      if (candidate.Flags & kNameUnknown) {
        stack_.SendIsoRequest(0, main, kPgnAddressClaim, candidate.Address);
        break;
      }
      if (candidate.Flags & kProductWanted) {
        stack_.SendIsoRequest(0, main, kPgnProductInformation, candidate.Address);
        break;
      }
    }
  } else {
    const uint32_t pgn = (kind.Flags & kWaitingForName) ? kPgnAddressClaim : kPgnProductInformation;
    stack_.SendIsoRequest(0, main, pgn, kind.Address);
  }
}

void tN2kServices::StepCollecting() {
  if (cursor_ >= kindCount_) {
    state_ = kNormal;
    return;
  }
  if (++ticks_ < (passWithoutAddress_ ? kCollectTicksWithoutAddress : kCollectTicks)) return;
  ticks_ = 0;
  const uint16_t k = cursor_;
  tKind& kind = kinds_[k];
  const uint16_t param = selection_[k].ParamIndex;
  // Marked before any path reaches NextKind, which would otherwise find the same kind again and
  // collect it without end.
  kind.Flags |= kVisited;
  if (kind.Flags & kWaitingForProduct) {
    if (productRetries_ < kProductTries) {
      ++productRetries_;
      stack_.SendIsoRequest(0, stack_.GetMainSource(0), kPgnProductInformation, kind.Address);
      return;
    }
    NextKind();
    return;
  }
  // A kind that has a counter had a choice before. If that device is among the candidates with
  // valid data it stays, without a new counter, and its claim and product information are asked
  // for again. Otherwise the choice is emptied, so that Select below treats any pick as a new one.
  if (kind.Counter != 255) {
    for (uint8_t i = 0; i < candidateCount_; ++i)
      if ((candidates_[i].Flags & kValidData) && std::memcmp(candidates_[i].Name, kind.Name, 8) == 0) {
        AskFor(k, kAskClaim | kAskProduct);
        ParamCommand(param, 255, 255);
        NextKind();
        return;
      }
    std::memcpy(kind.Name, kNoName, 8);
    kind.Address = kN2kCannotClaim;
  }
  // A sender without valid data of the kind is no source: with none that
  // has them, the choice stays empty.
  const int best = candidateCount_ > 0 ? BestCandidate() : -1;
  // BestCandidate ranks valid data above every preference, so when the best has none, no candidate
  // has. The NAME is copied because Select calls the node's hook, which may call back into the
  // services and change the candidates.
  if (best >= 0 && (candidates_[best].Flags & kValidData)) {
    uint8_t name[8];
    std::memcpy(name, candidates_[best].Name, 8);
    Select(k, candidates_[best].Address, name);
  } else {
    StoreEmptyChoice(k);
  }
  NextKind();
}

// Stores whatever kind.Name holds at this point, so a caller dropping a choice, such as
// MoveLapsedChoice, has to empty the NAME first. If the parameter command is not queued, neither
// the counter nor the node's value changes.
void tN2kServices::StoreEmptyChoice(uint16_t k) {
  tKind& kind = kinds_[k];
  const uint16_t param = selection_[k].ParamIndex;
  if (ParamCommand(param, 255, 255) != kN2kParamQueued) return;
  kind.Counter = NextCounter(kind.Counter);
  SetCounter(param, kind.Counter);
  const tReceivedValue empty{255, 255, 255, kind.Counter, 1, MainAddress(), kind.Name, 8, true};
  Notify(ParamNotifyHook, param, empty);
}

void tN2kServices::StepLapses() {
  const uint32_t now = stack_.CanGetTimeMs();
  for (uint16_t k = 0; k < kindCount_; ++k) {
    const tKind& kind = kinds_[k];
    tChoiceWatch& watch = watches_[k];
    if (std::memcmp(watch.Name, kind.Name, 8) != 0) {
      // A new choice has its whole time to show valid data.
      std::memcpy(watch.Name, kind.Name, 8);
      watch.ValidAt = now;
      watch.OtherHeard = false;
      continue;
    }
    // The remaining steps apply to a position device the selection picked by itself. Choices of
    // the user or of another display, empty choices and the unit itself do not lapse.
    if (CodeOf(k) != kPositionCode || !watch.OwnChoice || !HasName(kind) || IsOwnName(kind.Name)) continue;
    const uint32_t quiet = QuietHook != nullptr ? QuietHook(kind.Name) : 0;
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFFB to 5
    // is 10 ms. The longer time counts, so a hook answer of 3000 still gives 10000 and one of
    // 25000 gives 25000.
    if (now - watch.ValidAt <= std::max(kPositionLapseMs, quiet)) continue;
    const bool otherSinceChoice = watch.OtherHeard && int32_t(watch.OtherAt - watch.ValidAt) > 0;
    // Restarts the time whether or not the move succeeds; without it the parameter would be read
    // and the move tried again on every tick. It has to come after the comparison with OtherAt
    // above.
    watch.ValidAt = now;
    // A choice the node has since replaced in the parameter (the automatic
    // choice, the unit itself) is no longer the selection's to move.
    if (!ParamHoldsChoice(k)) continue;
    MoveLapsedChoice(k, otherSinceChoice);
  }
}

void tN2kServices::MoveLapsedChoice(uint16_t k, bool otherSinceChoice) {
  tKind& kind = kinds_[k];
  const tChoiceWatch& watch = watches_[k];
  // The other sender counts if it was heard after the choice's last valid data and its address is
  // in the table, since Select needs a NAME. In all other cases the choice becomes empty, and
  // Report may later take the next valid sender.
  const tN2kAddressTable::tEntry* other =
      otherSinceChoice ? stack_.AddressTable().Find(watch.OtherAddress) : nullptr;
  if (other != nullptr) {
    // Straight to the sender that has valid data: one change, announced once.
    Select(k, watch.OtherAddress, other->Name);
    return;
  }
  std::memcpy(kind.Name, kNoName, 8);
  kind.Address = kN2kCannotClaim;
  StoreEmptyChoice(k);
}

// The node can write the parameter without telling the selection, so the stored value's first
// eight bytes are compared with the NAME kept here.
bool tN2kServices::ParamHoldsChoice(uint16_t k) {
  const uint16_t param = selection_[k].ParamIndex;
  if (param >= paramCount_) return false;
  uint8_t buffer[256];
  ReadValue(param, buffer);
  return std::memcmp(buffer, kinds_[k].Name, 8) == 0;
}

// Needs at least one candidate, as index 0 is the starting best. A later one replaces it just by
// being strictly better, so a tie stays with the earlier entry, and Report puts the present choice
// first for that reason.
int tN2kServices::BestCandidate() const {
  int best = 0;
  const uint8_t code = CodeOf(cursor_);
  for (int i = 1; i < candidateCount_; ++i) {
    const bool valid = candidates_[i].Flags & kValidData;
    const bool bestValid = candidates_[best].Flags & kValidData;
    if (valid != bestValid) {
      if (valid) best = i;
    } else if (Prefers(code, candidates_[i].Name, candidates_[best].Name)) {
      best = i;
    }
  }
  return best;
}

void tN2kServices::StartPass() {
  switch (state_) {
    case kIdle:
    case kBeforeOwnPass: automatic_ = true; break;
    case kNormal: break;
    case kNoAddress: passWithoutAddress_ = true; break;
    default:
      // A pass is refused while the machine is starting, verifying, collecting or waiting for
      // another display's pass; the hook's 1 tells the node so.
      if (PassHook != nullptr) PassHook(1);
      return;
  }
  uint16_t first = 0;
  for (; first < kindCount_ && !NeedsPass(first); ++first) ReportKind(first);
  if (first >= kindCount_) {
    EndPass();
    return;
  }
  // The message must be chosen before Collect changes state_. 250 announces a turn taken after
  // another display's pass, and sends displays still waiting for theirs back to kOtherPass. 252
  // makes the receivers clear their choices too and is used once after SelectionStart(0); 253 just
  // makes them wait.
  if (state_ == kBeforeOwnPass) {
    SendNamedEvent(28, 250, 0);
  } else if (passType_ == 0) {
    SendNamedEvent(28, 252, 0);
    passType_ = 2;
  } else {
    SendNamedEvent(28, 253, 0);
  }
  Collect(first);
}

void tN2kServices::Collect(uint16_t kind) {
  cursor_ = kind;
  // This flag opens the candidate part of Report for the kind. It is set along with an empty
  // candidate list, so the answers to the requests below start from nothing.
  kinds_[kind].Flags |= kBeingCollected;
  state_ = kCollecting;
  ticks_ = 0;
  productRetries_ = 0;
  ClearCandidates();
  uint32_t pgns[2];
  const uint8_t count = RequestPgnOf(CodeOf(kind), pgns);
  const uint8_t main = stack_.GetMainSource(0);
  // Each PGN is asked of all devices twice; code 6 has two PGNs and so causes four requests.
  for (uint8_t i = 0; i < count; ++i)
    for (int twice = 0; twice < 2; ++twice) stack_.SendIsoRequest(0, main, pgns[i], kN2kGlobal);
}

void tN2kServices::NextKind() {
  // Reports the outcome while cursor_ still names the finished kind. The search then restarts from
  // the first kind and relies on kVisited to skip those already done.
  ReportKind(cursor_);
  if (cursor_ < kindCount_) kinds_[cursor_].Flags &= ~kBeingCollected;
  ClearCandidates();
  for (uint16_t k = 0; k < kindCount_; ++k)
    if (NeedsPass(k)) {
      Collect(k);
      return;
    }
  EndPass();
}

void tN2kServices::EndPass() {
  state_ = kNormal;
  cursor_ = kindCount_;
  ticks_ = 0;
  // Displays waiting in kOtherPass take 254 as the signal that their turns begin. Clearing the
  // flags afterwards makes every kind unvisited for the next pass.
  SendNamedEvent(28, 254, 0);
  for (uint16_t k = 0; k < kindCount_; ++k) kinds_[k].Flags = 0;
  if (PassHook != nullptr) PassHook(0);
  passWithoutAddress_ = false;
}

void tN2kServices::Select(uint16_t k, uint8_t address, const uint8_t name[8], bool byNode) {
  tKind& kind = kinds_[k];
  // Choosing the same device again keeps the counter and the address and sends no notice; it just
  // refreshes the product information, and the claim when the address is unknown.
  if (std::memcmp(name, kind.Name, 8) == 0) {
    // The user picking what the selection had chosen makes it the user's.
    if (byNode) watches_[k].OwnChoice = false;
    AskFor(k, kind.Address > kN2kLastAddress ? kAskClaim | kAskProduct : kAskProduct);
    return;
  }
  const uint16_t param = selection_[k].ParamIndex;
  // Nothing has been changed up to here, so a refused parameter leaves the old choice, its counter
  // and its watch intact.
  if (ParamCommand(param, 255, 255) == kN2kParamRefused) return;
  watches_[k].OwnChoice = !byNode;
  // A sender the selection was about to take, once its NAME came, is no
  // longer wanted: the user's pick, or this choice, comes first.
  kind.Flags &= ~kWaitingForName;
  std::memcpy(kind.Name, name, 8);
  kind.Address = address;
  kind.Instance = 255;
  // Counters run from 0 to 249 and then start over, so 249 is followed by 0. The counter is stored
  // before the hook learns of the choice.
  kind.Counter = NextCounter(kind.Counter);
  SetCounter(param, kind.Counter);
  const tReceivedValue chosen{255, 255, 255, kind.Counter, 1, address, kind.Name, 8, true};
  Notify(ParamNotifyHook, param, chosen);
  AskFor(k, kAskClaim | kAskProduct);
}

void tN2kServices::SelectOwn(uint16_t kind) {
  uint8_t name[8];
  std::memcpy(name, OwnName(), 8);
  Select(kind, MainAddress(), name);
}

void tN2kServices::AskFor(uint16_t kind, uint8_t actions) {
  // Actions are held for one kind at a time: a request for another kind drops what was still open,
  // while one for the same kind adds to it.
  if (kind != actionKind_) actions_ = 0;
  actionKind_ = kind;
  actions_ |= actions;
}

void tN2kServices::StepActions() {
  // One action runs on every third tick. The divider counts just while something is pending,
  // because the earlier conditions end the test first.
  if (actions_ == 0 || actionKind_ >= kindCount_ || ++actionDivider_ < kActionEvery) return;
  actionDivider_ = 0;
  tKind& kind = kinds_[actionKind_];
  const uint8_t main = stack_.GetMainSource(0);
  if (IsOwnName(kind.Name)) {
    // Requests to the unit itself become its own transmissions: 0x03, ask claim and product, turns
    // into 0x0C, send both. The address is refreshed because it may have changed since the choice.
    actions_ = static_cast<uint8_t>((actions_ & (kOwnClaim | kOwnProduct)) |
                                    ((actions_ & (kAskClaim | kAskProduct)) << 2));
    kind.Address = MainAddress();
    kind.Instance = 255;
  }
  const uint8_t to = kind.Address <= kN2kLastAddress ? kind.Address : kN2kGlobal;
  if (actions_ & kAskClaim) {
    actions_ &= ~kAskClaim;
    stack_.SendIsoRequest(0, main, kPgnAddressClaim, to);
  } else if (actions_ & kAskProduct) {
    actions_ &= ~kAskProduct;
    stack_.SendIsoRequest(0, main, kPgnProductInformation, to);
  } else if (actions_ & kOwnClaim) {
    actions_ &= ~kOwnClaim;
    stack_.ResendAddressClaim(0, main);
  } else if (actions_ & kOwnProduct) {
    actions_ &= ~kOwnProduct;
    stack_.TransmitRegistered(0, main, kPgnProductInformation, 0);
  }
}

// Does one check each time the countdown ends and rearms it with 2 while it finds work. A kind
// announced with an address thus has its claim checked after 40 ticks and its product information
// requested 2 ticks later, unless that information arrived before.
void tN2kServices::StepVerificationCountdown() {
  if (verifyCountdown_ == 0 || --verifyCountdown_ != 0) return;
  for (uint16_t k = 0; k < kindCount_; ++k) {
    tKind& kind = kinds_[k];
    if (kind.Flags & kCheckClaim) {
      kind.Flags &= ~kCheckClaim;
      if (kind.Address > kN2kLastAddress) {
        if (IsOwnName(kind.Name))
          kind.Address = MainAddress();
        else
          stack_.SendIsoRequest(0, stack_.GetMainSource(0), kPgnAddressClaim, kN2kGlobal);
      }
    } else if (kind.Flags & kCheckProduct) {
      kind.Flags &= ~kCheckProduct;
      if (kind.Address != MainAddress())
        stack_.SendIsoRequest(0, stack_.GetMainSource(0), kPgnProductInformation, kind.Address);
    } else {
      continue;
    }
    verifyCountdown_ = kVerifyNext;
    return;
  }
}

// The body is the two maker bytes, 255, the kind's code, its group, the address, 255, the counter,
// the NAME in bytes 8 to 15 and a last 255, 17 bytes in all. ReceiveSelection expects this layout,
// including the 255 in byte 2.
void tN2kServices::Announce(uint16_t k) {
  const tKind& kind = kinds_[k];
  tOut& out = announceOut_;
  std::memcpy(out.Data, kN2kMakerHeaders[2].Bytes, 2);
  out.Data[2] = 255;
  out.Data[3] = CodeOf(k);
  out.Data[4] = GroupOf(selection_[k].ParamIndex);
  out.Data[5] = kind.Address;
  out.Data[6] = 255;
  out.Data[7] = kind.Counter;
  std::memcpy(out.Data + 8, kind.Name, 8);
  out.Data[16] = 255;
  out.Length = kAnnouncementLength;
  Send(out);
}

void tN2kServices::SendPassMessage(uint8_t id, uint8_t value) {
  if (value == 0) return;
  tOut& out = announceOut_;
  std::memcpy(out.Data, kN2kMakerHeaders[2].Bytes, 2);
  std::memset(out.Data + 2, 0xFF, kAnnouncementLength - 2);
  out.Data[3] = id;
  out.Data[4] = value;
  out.Length = kAnnouncementLength;
  Send(out);
}

bool tN2kServices::SelectionQuery(uint8_t code, uint8_t value) {
  tOut& out = queryOut_;
  std::memcpy(out.Data, kN2kMakerHeaders[2].Bytes, 2);
  std::memset(out.Data + 2, 0xFF, 6);
  out.Data[3] = code;
  out.Data[4] = value;
  out.Length = 8;
  return Send(out) == kN2kOk;
}

void tN2kServices::SelectionStart(uint8_t type) {
  cursor_ = kindCount_;
  state_ = kIdle;
  ticks_ = 0;
  ClearCandidates();
  for (uint16_t k = 0; k < kindCount_; ++k) {
    const uint16_t param = selection_[k].ParamIndex;
    if (selection_[k].Mode == kN2kSelectOwn) {
      // Own kinds keep their NAME and just lose the counter, while the other kinds are emptied
      // completely and the node is told so with counter 255.
      kinds_[k].Counter = 255;
      ParamCommand(param, 255, 255);
      continue;
    }
    ClearKind(kinds_[k]);
    if (param >= paramCount_) continue;
    SetCounter(param, 255);
    const tReceivedValue empty{255, 255, 255, 255, 1, MainAddress(), kNoName, 8, true};
    Notify(ParamNotifyHook, param, empty);
  }
  if (MainAddress() > kN2kLastAddress) {
    state_ = kNoAddress;
  } else if (type == 2 || type == 3) {
    // Types 2 and 3 check the existing choices with the other displays first. Other types stay in
    // kIdle and are remembered for the next pass, where 0 leads to message 252. Without an address
    // neither happens and kNoAddress takes over.
    cursor_ = 0;
    state_ = kVerifying;
  } else {
    passType_ = type;
  }
  if (type == 0) SendNamedEvent(255, 40, 0);
}

void tN2kServices::SelectionRun() {
  // StartPass sets this flag by itself in some states but not in kNormal, so it is set here for
  // the answered kinds to take part from there too.
  automatic_ = true;
  StartPass();
}

bool tN2kServices::Resting() {
  if (actions_ != 0 || verifyCountdown_ != 0 || pendingCount_ != 0) return false;
  const uint8_t own = MainAddress();
  const bool addressed = own <= kN2kLastAddress;
  switch (state_) {
    case kIdle: return addressed;
    case kNoAddress: return !addressed;
    case kNormal:
      if (!addressed || cursor_ < kindCount_) return false;
      for (uint16_t k = 0; k < kindCount_; ++k)
        if (IsOwnName(kinds_[k].Name) && kinds_[k].Address != own && !(kinds_[k].Flags & kWaitingForName))
          return false;
      return true;
    default: return false;
  }
}

bool tN2kServices::SelectionIsIdle() { return MainAddress() <= kN2kLastAddress && state_ == kIdle; }

void tN2kServices::SetSource(uint16_t kind, uint8_t address, const uint8_t name[8]) {
  // A pick made while the machine is starting, verifying or waiting for another display is dropped
  // without notice to the caller.
  if (kind >= kindCount_ || name == nullptr || (state_ != kNormal && state_ != kCollecting)) return;
  uint8_t copy[8];
  std::memcpy(copy, name, 8);
  Select(kind, address, copy, true);
}

void tN2kServices::Report(uint8_t code, uint8_t sender, uint8_t instance, bool valid) {
  const uint16_t k = KindOfCode(code);
  if (k >= kindCount_) return;
  tKind& kind = kinds_[k];
  tChoiceWatch& watch = watches_[k];
  // Until StepLapses has copied a new choice's NAME into the watch, that device's data are filed
  // as another sender's. This does no harm, as the same step clears OtherHeard and starts the new
  // choice's time.
  if (valid && sender == kind.Address && std::memcmp(watch.Name, kind.Name, 8) == 0) {
    watch.ValidAt = stack_.CanGetTimeMs();
  } else if (valid) {
    watch.OtherHeard = true;
    watch.OtherAddress = sender;
    watch.OtherAt = stack_.CanGetTimeMs();
  }
  const uint8_t own = MainAddress();
  if (state_ == kNoAddress) {
    if (kind.Address > kN2kLastAddress && sender == own) kind.Address = sender;
    return;
  }
  if (!HasName(kind) && selection_[k].Mode == kN2kSelectAutomatic && !(kind.Flags & kBeingCollected)) {
    // Only a sender with valid data is taken, the unit or another: one
    // without (a receiver before its fix) would displace a working source.
    if (state_ != kNormal || !valid) return;
    if (sender == own) {
      SelectOwn(k);
      return;
    }
    // One sender at a time is asked for its NAME, because the retries in StepNormal share cursor_
    // and ticks_. Senders for other kinds are passed over and can be taken on a later report.
    for (uint16_t other = 0; other < kindCount_; ++other)
      if (kinds_[other].Flags & kWaitingForName) return;
    cursor_ = k;
    ticks_ = 0;
    kind.Address = sender;
    kind.Instance = instance;
    // Only the address is known now; the NAME stays empty until ReceiveClaim matches a claim from
    // this address and completes the choice.
    kind.Flags |= kWaitingForName;
    stack_.SendIsoRequest(0, stack_.GetMainSource(0), kPgnAddressClaim, sender);
    return;
  }
  if (!(kind.Flags & kBeingCollected) || (state_ != kNormal && state_ != kCollecting)) return;
  for (uint8_t i = 0; i < candidateCount_; ++i)
    if (candidates_[i].Address == sender && candidates_[i].Instance == instance) {
      // The latest report decides, so a sender whose data become invalid loses the flag again. The
      // same address with another instance is a separate candidate.
      candidates_[i].Flags = valid ? candidates_[i].Flags | kValidData : candidates_[i].Flags & ~kValidData;
      return;
    }
  if (candidateCount_ >= kMostCandidates) return;
  tCandidate& added = candidates_[candidateCount_++];
  added.Address = sender;
  added.Instance = instance;
  added.Flags = valid ? kValidData : 0;
  if (sender == own) {
    std::memcpy(added.Name, OwnName(), 8);
  } else {
    std::memcpy(added.Name, kNoName, 8);
    added.Flags |= kNameUnknown;
    stack_.SendIsoRequest(0, stack_.GetMainSource(0), kPgnAddressClaim, sender);
  }
  // The present choice goes first, so that an equal candidate keeps it.
  for (uint8_t i = 1; i < candidateCount_; ++i)
    if (HasName(kind) && std::memcmp(candidates_[i].Name, kind.Name, 8) == 0) {
      const tCandidate chosen = candidates_[i];
      std::memmove(candidates_ + 1, candidates_, i * sizeof(tCandidate));
      candidates_[0] = chosen;
      break;
    }
}

void tN2kServices::ReceiveClaim(const N2kMsg& message) {
  const tN2kPayload data(message);
  if (!data.Has(0, 8)) return;
  const uint8_t sender = message.Source;
  const uint8_t* name = message.Data;
  for (uint16_t k = 0; k < kindCount_; ++k) {
    tKind& kind = kinds_[k];
    if ((kind.Flags & kWaitingForName) && kind.Address == sender) {
      // Cleared before the command, so that a refused parameter leaves the kind free for another
      // sender instead of waiting on.
      kind.Flags &= ~kWaitingForName;
      const uint16_t param = selection_[k].ParamIndex;
      if (ParamCommand(param, 255, 255) != kN2kParamRefused) {
        watches_[k].OwnChoice = true;
        std::memcpy(kind.Name, name, 8);
        kind.Counter = NextCounter(kind.Counter);
        SetCounter(param, kind.Counter);
        const tReceivedValue chosen{255, 255, 255, kind.Counter, 1, sender, kind.Name, 8, true};
        Notify(ParamNotifyHook, param, chosen);
        AskFor(k, kAskProduct);
      }
    } else if (std::memcmp(kind.Name, name, 8) == 0) {
      // The NAME identifies the device and the address may change, so a known choice follows its
      // device to the address it now claims.
      kind.Address = sender;
    }
  }
  if (cursor_ >= kindCount_ || !(kinds_[cursor_].Flags & kBeingCollected)) return;
  for (uint8_t i = 0; i < candidateCount_; ++i) {
    tCandidate& candidate = candidates_[i];
    if ((candidate.Flags & kNameUnknown) && candidate.Address == sender) {
      std::memcpy(candidate.Name, name, 8);
      candidate.Flags &= ~kNameUnknown;
      // Product information is asked of candidates by StepNormal, so it is marked as wanted just
      // in that state, and not for the unit itself.
      if (state_ == kNormal && sender != MainAddress()) candidate.Flags |= kProductWanted;
    } else if (std::memcmp(candidate.Name, name, 8) == 0) {
      candidate.Address = sender;
    }
  }
}

void tN2kServices::ReceiveProductInfo(const N2kMsg& message) {
  // The arrival alone settles the open checks for this sender; the contents are not read here.
  for (uint16_t k = 0; k < kindCount_; ++k)
    if (kinds_[k].Address == message.Source) kinds_[k].Flags &= ~(kCheckProduct | kWaitingForProduct);
  for (uint8_t i = 0; i < candidateCount_; ++i)
    if (candidates_[i].Address == message.Source) candidates_[i].Flags &= ~kProductWanted;
}

void tN2kServices::ReceiveSelection(const N2kMsg& message) {
  const tN2kPayload data(message);
  // Requiring 17 bytes up front lets the two receivers below index message.Data directly, up to
  // the NAME's last byte at 15.
  if (!data.Has(0, kAnnouncementLength) || N2kManufacturerCode(&message) != kMakersCode ||
      data.Byte(2) != 255)
    return;
  const uint8_t code = data.Byte(3);
  if (code >= 250 && code <= 254)
    ReceivePassMessage(message, code);
  else if (code <= 33 || (code >= 50 && code <= 58) || (code >= 100 && code <= 108))
    ReceiveAnnouncement(message);
}

void tN2kServices::ReceiveAnnouncement(const N2kMsg& message) {
  const uint16_t k = KindOfCode(message.Data[3]);
  if (k >= kindCount_) return;
  tKind& kind = kinds_[k];
  // These marks are set before the announcement is accepted or not: the first spares the kind its
  // request in StepVerifying, the second takes it out of the unit's own pass after another
  // display's.
  if (state_ == kStarting || state_ == kVerifying) kind.Flags |= kAnnouncedInVerification;
  if (state_ == kOtherPass) kind.Flags |= kVisited;
  const uint32_t mode = selection_[k].Mode;
  const bool accepted = state_ == kVerifying || state_ == kOtherPass || state_ == kNormal ||
                        mode == kN2kSelectNotNegotiated || mode == kN2kSelectOwn;
  const uint16_t param = selection_[k].ParamIndex;
  if (!accepted || param >= paramCount_) return;
  const tReceivedValue received{
      message.Data[4], 255, message.Data[6], message.Data[7], 1, message.Source, message.Data + 8, 8, false};
  if (!Accepts(param, received)) return;
  // Another display's choice: that display moves it when it lapses.
  watches_[k].OwnChoice = false;
  std::memcpy(kind.Name, message.Data + 8, 8);
  kind.Address = message.Data[5];
  kind.Instance = message.Data[6];
  Notify(ParamNotifyHook, param, received);
  if (kind.Address != kN2kCannotClaim) {
    // The announced address may be out of date, so it is checked later. Each further announcement
    // restarts the 40 ticks, which holds the checks back until a run of announcements is over.
    kind.Flags |= kCheckClaim | kCheckProduct;
    verifyCountdown_ = kVerifyCountdown;
  }
}

void tN2kServices::ReceivePassMessage(const N2kMsg& message, uint8_t id) {
  bool taken = false;
  // Pass messages count as events of group 28, and the event table decides: if no entry takes the
  // message, the pass machine ignores it. Every matching entry that takes it is notified.
  for (uint16_t e = MatchingEvent(28, id, 0); e < eventCount_; e = MatchingEvent(28, id, e + 1)) {
    if (!TakesEvent(events_[e], e, message.Data[2], message.Data[5], message.Source)) continue;
    taken = true;
    const N2kEventNotice notice{e, message.Data[4], message.Source};
    if (NotifyHook != nullptr) NotifyHook(&notice);
  }
  if (!taken) return;
  if ((id == 252 || id == 253) && TakeOverHook != nullptr) TakeOverHook();
  if (id == 251) return;
  if (state_ == kOtherPass && id == 254) {
    // Turns are spread by address at 8 ticks each: address 3 waits 24 ticks and address 10 waits
    // 80. A 250 from a display whose turn came earlier puts this unit back to waiting.
    waitTicks_ = static_cast<uint16_t>(MainAddress() * kTicksPerAddress);
    cursor_ = 0;
    state_ = kBeforeOwnPass;
  } else if (state_ == kBeforeOwnPass && id == 250) {
    ticks_ = 0;
    state_ = kOtherPass;
  } else if (id == 253) {
    ticks_ = 0;
    cursor_ = kindCount_;
    state_ = kOtherPass;
  } else if (id == 252) {
    // SelectionStart clears the choices and leaves a state of its own, so kOtherPass has to be set
    // after it.
    SelectionStart(1);
    ticks_ = 0;
    state_ = kOtherPass;
  }
}

void tN2kServices::ReceiveSelectionQuery(const N2kMsg& message) {
  const tN2kPayload data(message);
  if (!data.Has(0, 5) || N2kManufacturerCode(&message) != kMakersCode) return;
  if (state_ != kNormal && state_ != kIdle) return;
  const uint16_t k = KindOfCode(data.Byte(3));
  // The group must match as well, so a display answers just for the group its own parameter
  // belongs to.
  if (k >= kindCount_ || data.Byte(4) != GroupOf(selection_[k].ParamIndex)) return;
  const uint32_t mode = selection_[k].Mode;
  // An automatic kind is answered for once it has a choice, the answered and own modes even when
  // empty, and a kind that is not negotiated not at all.
  const bool answered = (mode == kN2kSelectAutomatic && HasName(kinds_[k])) ||
                        mode == kN2kSelectAutomaticAnswered || mode == kN2kSelectOwn;
  if (answered) Announce(k);
}
