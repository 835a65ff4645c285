// The parameter service: the unit's shared settings kept consistent with
// the other displays through queries, sets and reports (PGN 130845 and
// 130846), the numbered forms (61184 and 65480), and the list of requests
// waiting to be sent again.

#include <algorithm>
#include <cstring>

#include "n2k/stack/N2kStack.h"
#include "n2k/stack/NodePgns.h"
#include "n2k/stack/Payload.h"
#include "n2k/stack/Services.h"

namespace {

// Keeps a table of parameters in step with the other displays by queueing outgoing sets, queries
// and reports, and by judging what comes in against each parameter's mode. ParamCommand and
// ParamQuery only add to the pending list; StepParams, called once per tick, sends the entries
// that are due and drops the finished ones. Received messages go through Accepts, which may remove
// a pending entry, take over a counter or send the unit's own value back before the application's
// hook hears of the value. Values are not stored here: ReadValue fetches them through
// ParamReadHook whenever they are sent or compared. SetParamTable has to come first, since without
// a table no parameter index is valid.
constexpr uint16_t kMakersCode = 1857;
// Ten header bytes and four value bytes; the long form puts a length byte at offset 10, so its
// value begins at 11.
constexpr size_t kShortLength = 14;
constexpr size_t kLongHeader = 11;

enum : uint8_t {
  kQuery = 0,
  kSet = 1,
  kReport = 2,
};
enum : uint8_t {
  kPendingNone = 0,
  kPendingSet = 1,
  kPendingQuery = 2,
  kPendingOwnReport = 4,
};

// Repeats: a set goes three times 20 ticks apart, a query four times 16
// apart; a set of anything but a parameter owned at an address goes once.
constexpr uint8_t kSetSends = 3;
// An entry that starts with this count is finished after one send, because StepParams raises 2 to
// 3 and that reaches kSetSends.
constexpr uint8_t kOneSend = kSetSends - 1;
constexpr uint16_t kSetTicks = 20;
constexpr uint8_t kQuerySends = 4;
constexpr uint16_t kQueryTicks = 16;

// The numbered parameters (61184 and 65480) of code 3.
constexpr uint8_t kNumberedCode = 3;
constexpr uint16_t kNumberKey0 = 49;
constexpr uint16_t kNumberKey42 = 288;
// The low 14 bits of the word hold the number; the two bits above them are the flags below.
constexpr uint16_t kNumberMask = 0x3FFF;
constexpr uint16_t kNumberMarker = 0x4000;
constexpr uint16_t kNumberSet = 0x8000;
constexpr uint8_t kCodeNeverSent = 8;

}  // namespace

// Types 0 to 8 have a fixed size, so type 5 gives 4 bytes. Others give 0; type 9 carries its own
// length, which ReadValue handles.
uint8_t tN2kServices::TypeSize(uint8_t type) {
  constexpr uint8_t kSizes[] = {1, 1, 2, 2, 4, 4, 8, 8, 8};
  return type < sizeof kSizes ? kSizes[type] : 0;
}

// The table is kept by pointer, not copied, so it must outlive its use here. A null table leaves
// the count at 0, which makes ParamCommand and ParamQuery turn every index away.
void tN2kServices::SetParamTable(N2kParamEntry* table, uint16_t count) {
  params_ = table;
  paramCount_ = table != nullptr ? std::min<uint16_t>(count, kMostEntries) : 0;
  // Shared parameters tell the others the unit's values at once.
  for (uint16_t p = 0; p < paramCount_; ++p)
    if (params_[p].Mode == kN2kParamShared) ParamCommand(p, 255, 255);
}

uint8_t tN2kServices::ParamCommand(uint16_t param, uint8_t address, uint8_t value) {
  if (param >= paramCount_ || pendingCount_ >= kMostPending) return kN2kParamRefused;
  const N2kParamEntry& entry = params_[param];
  // The last field is the countdown. Starting it at the list's current length spreads a burst:
  // entries 0 and 1 go in the next step, entry 2 in the one after, and so on.
  tPending pending{255, value, kPendingSet, 0, param, pendingCount_};
  uint8_t result = kN2kParamQueued;
  switch (entry.Mode) {
    case kN2kParamShared:
      pending.Value = 255;
      pending.Count = kOneSend;
      break;
    case kN2kParamSetByAnyone:
    case kN2kParamSentOnly: pending.Count = kOneSend; break;
    case kN2kParamOwnedAtAddress:
    case kN2kParamOwnedByKind:
      // For a parameter owned by kind the caller's address is ignored and the currently chosen
      // source is used. Count stays 0 in both owned modes, so the set is repeated up to three
      // times.
      pending.Address = entry.Mode == kN2kParamOwnedAtAddress ? address : ValueOf(entry.Code);
      // When the owner is one of the unit's own addresses there is nobody to ask, so a single
      // report to everybody replaces the set.
      if (stack_.SourceIndexOfAddress(0, pending.Address) != kN2kNoSource) {
        pending.Kind = kPendingOwnReport;
        result = kN2kParamOwnQueued;
      }
      break;
    default: return kN2kParamRefused;
  }
  pending_[pendingCount_++] = pending;
  return result;
}

void tN2kServices::ParamQuery(uint16_t param, uint8_t address, uint8_t value) {
  if (param >= paramCount_ || pendingCount_ >= kMostPending || params_[param].Mode == kN2kParamSentOnly)
    return;
  pending_[pendingCount_] = {address, value, kPendingQuery, 0, param, pendingCount_};
  ++pendingCount_;
}

bool tN2kServices::IsListed(uint16_t param) const {
  for (uint16_t i = 0; i < pendingCount_; ++i)
    if (pending_[i].Param == param && pending_[i].Address == 255) return true;
  return false;
}

// Keeps the order of the remaining entries. The index must be below pendingCount_, otherwise the
// size of the move goes negative and wraps.
void tN2kServices::RemovePending(uint16_t at) {
  std::memmove(pending_ + at, pending_ + at + 1, (pendingCount_ - at - 1) * sizeof(tPending));
  --pendingCount_;
}

void tN2kServices::StepParams() {
  for (uint16_t i = 0; i < pendingCount_;) {
    tPending& pending = pending_[i];
    // A countdown of 0 or 1 is due in this step. After a send it is set to 20 or 16, so the repeat
    // follows exactly that many steps later.
    if (pending.Countdown != 0 && --pending.Countdown != 0) {
      ++i;
      continue;
    }
    bool done = true;
    if (pending.Kind == kPendingSet) {
      SendSet(pending);
      pending.Countdown = kSetTicks;
      done = ++pending.Count >= kSetSends;
    } else if (pending.Kind == kPendingQuery) {
      SendQuery(pending);
      pending.Countdown = kQueryTicks;
      done = ++pending.Count >= kQuerySends;
    } else if (pending.Kind == kPendingOwnReport) {
      SendParameter(pending.Param, kReport, 255, pending.Value);
    }
    // Removal slides the next entry into slot i, so the index advances only when the entry stays;
    // otherwise that entry would miss a step.
    if (done)
      RemovePending(i);
    else
      ++i;
  }
}

void tN2kServices::SendSet(const tPending& pending) {
  const N2kParamEntry& entry = params_[pending.Param];
  // A source selection in these two modes goes out as an announcement of its kind. In other modes
  // it falls through to the ordinary set below.
  if (entry.Key == kN2kParamSourceSelection) {
    if (entry.Mode == kN2kParamShared || entry.Mode == kN2kParamSentOnly) {
      const uint16_t kind = KindOfParam(pending.Param);
      if (kind < kindCount_) Announce(kind);
      return;
    }
  }
  if (entry.Code == kNumberedCode && entry.Key == 0)
    SendNumbered(pending.Param, kNumberKey0, true, pending.Address);
  else if (entry.Code == kNumberedCode && entry.Key == 42)
    SendNumbered(pending.Param, kNumberKey42, true, pending.Address);
  else if (!(entry.Code == kCodeNeverSent && entry.Key == 0) && entry.Key != kN2kParamNotOnBus)
    SendParameter(pending.Param, kSet, pending.Address, pending.Value);
}

void tN2kServices::SendQuery(const tPending& pending) {
  const N2kParamEntry& entry = params_[pending.Param];
  if (entry.Key == kN2kParamSourceSelection) {
    SelectionQuery(entry.Code, GroupOf(pending.Param));
  } else if (entry.Code == kNumberedCode && entry.Key == 0) {
    SendNumbered(pending.Param, kNumberKey0, false, pending.Address);
  } else if (!(entry.Code == kCodeNeverSent && entry.Key == 0) && entry.Key != kN2kParamNotOnBus) {
    SendParameter(pending.Param, kQuery, pending.Address, pending.Value);
  }
}

// Returns the value's length and leaves 0xFF in every byte the hook doesn't write, which is what
// pads short values on the bus. For type 9 the hook puts the length in the buffer's last byte.
uint8_t tN2kServices::ReadValue(uint16_t param, uint8_t buffer[256]) {
  std::memset(buffer, 0xFF, 256);
  if (ParamReadHook != nullptr) ParamReadHook(buffer, param);
  const uint8_t type = params_[param].Type;
  return type == 9 ? buffer[255] : TypeSize(type);
}

void tN2kServices::SendParameter(uint16_t param, uint8_t operation, uint8_t target, uint8_t value) {
  const N2kParamEntry& entry = params_[param];
  if (entry.Source > 1) return;
  // Only the low 16 bits of the key travel on the bus, so they alone choose between the short and
  // the long form.
  const bool longForm = (entry.Key & 0xFFFF) >= kN2kParamLongKeys;
  tOut& out = longForm ? longOut_[entry.Source] : shortOut_[entry.Source];
  std::memcpy(out.Data, kN2kMakerHeaders[2].Bytes, 2);
  out.Data[2] = target;
  out.Data[3] = value;
  out.Data[4] = GroupOf(param);
  out.Data[5] = operation == kQuery ? 255 : CounterOf(param);
  out.Data[6] = entry.Code;
  N2kPutValue(out.Data + 7, entry.Key, 2);
  out.Data[9] = operation;
  uint8_t buffer[256];
  // A query carries no value: the long form then ends after its 11 header bytes with length 0, and
  // the short form fills its four value bytes with 0xFF.
  const uint8_t length = operation == kQuery ? 0 : ReadValue(param, buffer);
  if (longForm) {
    // The hook may claim more than a fast packet holds: nothing is sent.
    if (length > kN2kParamLongValue) return;
    out.Data[10] = length;
    std::memcpy(out.Data + kLongHeader, buffer, length);
    out.Length = static_cast<uint16_t>(kLongHeader + length);
  } else {
    if (operation == kQuery)
      std::memset(out.Data + 10, 0xFF, 4);
    else
      std::memcpy(out.Data + 10, buffer, 4);
    out.Length = kShortLength;
  }
  Send(out);
}

void tN2kServices::SendNumbered(uint16_t param, uint16_t number, bool set, uint8_t destination) {
  const N2kParamEntry& entry = params_[param];
  if (entry.Source > 1) return;
  tOut& out = numberedOut_[entry.Source];
  std::memcpy(out.Data, kN2kMakerHeaders[2].Bytes, 2);
  // Number 49 (0x0031) becomes 0xC031 as a set and 0x4031 as a query.
  N2kPutValue(out.Data + 2, (number & kNumberMask) | kNumberMarker | (set ? kNumberSet : 0), 2);
  uint8_t buffer[256];
  if (set)
    ReadValue(param, buffer);
  else
    std::memset(buffer, 0xFF, 4);
  std::memcpy(out.Data + 4, buffer, 4);
  out.Length = 8;
  // The destination is part of the PGN here, not a data byte as in SendParameter.
  out.PgnField = N2kPgnTo(0xEF00, destination);
  Send(out);
}

void tN2kServices::SendShared(uint16_t param) {
  // A source choice goes out as the choice it is (130840), so that the
  // other displays' selections take it; a value as a set to everybody.
  if (params_[param].Key == kN2kParamSourceSelection) {
    const uint16_t kind = KindOfParam(param);
    if (kind < kindCount_) Announce(kind);
    return;
  }
  SendParameter(param, kSet, 255, 255);
}

bool tN2kServices::SameValue(uint16_t param, const tReceivedValue& received) {
  uint8_t buffer[256];
  const uint8_t size = ReadValue(param, buffer);
  // A type 9 value has no fixed size, so the lengths must agree before the bytes are compared.
  if (params_[param].Type == 9)
    return size == received.Length && std::memcmp(buffer, received.Data, size) == 0;
  // A value is its type's bytes, whatever else the message carries (the
  // short form always 4); the short form holds only the first 4 of 8.
  const size_t compared = std::min<size_t>(size, received.Length);
  // Fewer than four bytes suffice only when the type itself is shorter. A 4-byte type received
  // with 2 bytes differs, while an 8-byte type received with 4 is judged on those 4.
  if (compared < std::min<size_t>(size, 4)) return false;
  return std::memcmp(buffer, received.Data, compared) == 0;
}

// Where the parameter stands for a source selection, the counter of that kind is updated too, so
// both places agree.
void tN2kServices::SetCounter(uint16_t param, uint8_t counter) {
  if (ParamSetCounterHook != nullptr) ParamSetCounterHook(param, counter);
  for (uint16_t k = 0; k < kindCount_; ++k)
    if (selection_[k].ParamIndex == param) kinds_[k].Counter = counter;
}

void tN2kServices::Notify(N2kParamNotifyHook hook, uint16_t param, const tReceivedValue& received) {
  if (hook == nullptr) return;
  // Missing bytes read as 0xFF, so a single byte 0x05 reaches the hook as 0xFFFFFF05. The notice
  // and the data it points to belong to this call; a hook that needs them later must copy them.
  uint8_t value[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(value, received.Data, std::min<size_t>(received.Length, 4));
  const N2kParamNotice notice{param, tN2kPayload(value, 4).U32(0), received.Sender, received.Data,
                              received.Length};
  hook(&notice);
}

// Decides whether a received value is taken. It is more than a test: it can remove a pending
// entry, change the counter and send, so call it once per message and parameter.
bool tN2kServices::Accepts(uint16_t param, const tReceivedValue& received) {
  const N2kParamEntry& entry = params_[param];
  const uint8_t group = GroupOf(param);
  // A parameter of group 255 takes any group; otherwise the groups must match and not be 0. The
  // numbered form carries no group and skips this.
  if (!received.Numbered && group != 255 && (received.Group != group || received.Group == 0)) return false;
  if (entry.Mode == kN2kParamSentOnly) return false;
  if (!received.Numbered)
    for (uint16_t i = 0; i < pendingCount_; ++i) {
      // The first entry for this parameter whose address equals the message's value byte is
      // settled, which stops its repeats. A pending set or query accepts the value at once,
      // without the mode rules; a pending own report is dropped and those rules still apply.
      if (pending_[i].Param != param || pending_[i].Address != received.ValueByte) continue;
      const uint8_t kind = pending_[i].Kind;
      RemovePending(i);
      if (kind == kPendingSet || kind == kPendingQuery) return true;
      break;
    }
  const uint8_t own = entry.Source <= 1 ? AddressOf(entry.Source) : kN2kCannotClaim;
  switch (entry.Mode) {
    case kN2kParamOwnedAtAddress:
    case kN2kParamOwnedByKind:
      return received.Target == own || (received.Operation == kReport && entry.Mode == kN2kParamOwnedByKind &&
                                        ValueOf(entry.Code) == received.Sender);
    case kN2kParamShared: {
      const uint8_t theirs = received.Counter;
      const uint8_t ours = CounterOf(param);
      // The 8-bit counter wraps, so a large step backwards counts as forwards. With ours at 250,
      // theirs at 3 is 247 behind and therefore newer; with ours at 3, theirs at 250 is older.
      const bool theirsNewer =
          (theirs > ours && theirs - ours < 125) || (theirs < ours && ours - theirs >= 125);
      if (ours == 255 || theirsNewer) {
        SetCounter(param, theirs);
        return true;
      }
      // The sender is behind, so it is sent the unit's value and counter instead of being
      // followed.
      if (theirs != ours) {
        SendShared(param);
        return false;
      }
      // Equal counters with different values are a tie, which the lower address wins. The counter
      // has to be raised before sending, because the outgoing message reads it afresh and the
      // others must see it as newer. With the higher address the unit takes the received value.
      if (!SameValue(param, received) && own < received.Sender) {
        SetCounter(param, NextCounter(theirs));
        SendShared(param);
        return false;
      }
      return true;
    }
    case kN2kParamSetByAnyone:
    case kN2kParamTakenOnly: return received.Operation != kReport;
    default: return false;
  }
}

void tN2kServices::ReceiveParameter(const N2kMsg& message) {
  const tN2kPayload data(message);
  if (N2kManufacturerCode(&message) != kMakersCode) return;
  const bool longForm = N2kPgnOfField(message.Pgn) == 130846;
  // The offsets mirror those SendParameter writes. The value is not copied; it points into the
  // message.
  tReceivedValue received{data.Byte(4), data.Byte(2),   data.Byte(3), data.Byte(5),
                          data.Byte(9), message.Source, nullptr,      0,
                          false};
  if (longForm) {
    // A length past the message or past what a fast packet holds is no value.
    if (!data.Has(0, kLongHeader) || data.Byte(10) > kN2kParamLongValue ||
        !data.Has(kLongHeader, data.Byte(10)))
      return;
    received.Data = message.Data + kLongHeader;
    received.Length = data.Byte(10);
  } else {
    if (!data.Has(0, kShortLength)) return;
    received.Data = message.Data + 10;
    received.Length = 4;
  }
  const uint8_t code = data.Byte(6);
  const uint16_t key = data.U16(7);
  // The loop doesn't stop at a match, since several entries may share code and key and differ in
  // group.
  for (uint16_t p = 0; p < paramCount_; ++p) {
    const N2kParamEntry& entry = params_[p];
    if (entry.Code != code || (entry.Key & 0xFFFF) != key) continue;
    if (received.Operation == kQuery) {
      const bool owned = entry.Mode == kN2kParamOwnedAtAddress || entry.Mode == kN2kParamOwnedByKind;
      // Only the owner answers a query, and only when it was addressed to the entry's own source.
      if (owned && entry.Source <= 1 && received.Target == AddressOf(entry.Source) &&
          key != kN2kParamNotOnBus && key != kN2kParamSourceSelection)
        SendParameter(p, kReport, 255, received.ValueByte);
      continue;
    }
    if (received.Operation != kSet && received.Operation != kReport) continue;
    if (!Accepts(p, received)) {
      // A refused report on such a parameter still shows another device's value, so it goes to a
      // separate hook.
      if (received.Operation == kReport && entry.Mode == kN2kParamOwnedAtAddress)
        Notify(ParamRefusedHook, p, received);
      continue;
    }
    // The hook runs before the report below, which reads the value back through ParamReadHook and
    // so can carry what the application just stored.
    Notify(ParamNotifyHook, p, received);
    if (received.Operation == kSet && entry.Source <= 1 && received.Target == AddressOf(entry.Source))
      SendParameter(p, kReport, 255, received.ValueByte);
  }
}

void tN2kServices::ReceiveNumbered(const N2kMsg& message) {
  const tN2kPayload data(message);
  if (!data.Has(0, 8) || N2kManufacturerCode(&message) != kMakersCode) return;
  const uint16_t word = data.U16(2);
  if ((word & kNumberMask) != kNumberKey0) return;
  const bool addressed = N2kPgnOfField(message.Pgn) == 0xEF00;
  // Of the addressed messages only the word 0x4031 passes; messages to everybody pass with any
  // flag bits.
  if (addressed && ((word & kNumberSet) || !(word & kNumberMarker))) return;
  // Group, value byte and counter don't exist in this form and are given as 255; the message is
  // treated as a set.
  const tReceivedValue received{
      255, N2kDestination(message.Pgn), 255, 255, kSet, message.Source, message.Data + 4, 4, true};
  for (uint16_t p = 0; p < paramCount_; ++p)
    if (params_[p].Code == kNumberedCode && params_[p].Key == 0 && Accepts(p, received))
      Notify(ParamNotifyHook, p, received);
}
