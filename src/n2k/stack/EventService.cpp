// The event service: events (PGN 130850) the unit sends for its table's
// entries, events it takes from others with their replies (PGN 130851).

#include <algorithm>
#include <cstring>

#include "n2k/stack/N2kStack.h"
#include "n2k/stack/NodePgns.h"
#include "n2k/stack/Payload.h"
#include "n2k/stack/Services.h"

namespace {

// Other makers use these PGNs with layouts of their own, so ReceiveEvent and ReceiveReply drop a
// message with another code before they read its fields.
constexpr uint16_t kMakersCode = 1857;
// Bytes 0..1 hold the maker's header, 2..4 the three values of HandleEntry, 5 the group, 6..7 the
// id and 8..11 the value; the receiving side reads the same places.
constexpr size_t kEventLength = 12;
// Group 28's pass-sequence events belong to the source selection.
constexpr uint8_t kSelectionGroup = 28;

enum : uint8_t {
  kFromOwner = 0,
  kToOwnerFromOwner = 1,
  kAnnounced = 2,
  kAddressed = 3,
};

// Id 251 is not among them and goes out as an ordinary event.
bool IsPassEvent(uint8_t group, uint32_t id) {
  return group == kSelectionGroup && (id == 250 || id == 252 || id == 253 || id == 254);
}

}  // namespace

// The table is kept by pointer and must stay valid while it is set. Only the Enabled flags are
// copied, and HandleEntry looks at the copy. Entries past kMostEntries are ignored.
void tN2kServices::SetEventTable(N2kEventEntry* table, uint16_t count) {
  events_ = table;
  eventCount_ = table != nullptr ? std::min<uint16_t>(count, kMostEntries) : 0;
  for (uint16_t e = 0; e < eventCount_; ++e) eventEnabled_[e] = events_[e].Enabled;
}

void tN2kServices::HandleEntry(uint16_t index, uint8_t first, uint8_t second, uint32_t value) {
  if (index >= eventCount_ || !eventEnabled_[index]) return;
  const N2kEventEntry& entry = events_[index];
  if (entry.Mode == kAnnounced) {
    first = second = 255;
  } else if (entry.Mode != kAddressed) {
    return;  // modes 0 and 1 only receive
  }
  const uint8_t third = EntryValue(index);
  if (IsPassEvent(entry.Group, entry.EventId)) {
    SendPassMessage(static_cast<uint8_t>(entry.EventId), third);
    return;
  }
  // Only sources 0 and 1 have a buffer. Pass events have left above, so this test does not hold
  // them back.
  if (entry.SourceIndex > 1) return;
  tOut& out = eventOut_[entry.SourceIndex];
  std::memcpy(out.Data, kN2kMakerHeaders[2].Bytes, 2);
  out.Data[2] = first;
  out.Data[3] = second;
  out.Data[4] = third;
  out.Data[5] = entry.Group;
  N2kPutValue(out.Data + 6, entry.EventId, 2);
  N2kPutValue(out.Data + 8, value, 4);
  out.Length = kEventLength;
  Send(out);
}

// Sends the event of the table's entry with that group and id, if any.
void tN2kServices::SendNamedEvent(uint8_t group, uint16_t id, uint32_t value) {
  const uint16_t index = MatchingEvent(group, id, 0);
  if (index < eventCount_) HandleEntry(index, 255, 255, value);
}

// Returns eventCount_ when no entry at or after from matches. Only the low 16 bits of an entry's
// id count, as the message carries no more.
uint16_t tN2kServices::MatchingEvent(uint8_t group, uint16_t id, uint16_t from) const {
  for (uint16_t e = from; e < eventCount_; ++e)
    if (events_[e].Group == group && (events_[e].EventId & 0xFFFF) == id) return e;
  return eventCount_;
}

bool tN2kServices::TakesEvent(const N2kEventEntry& entry, uint16_t index, uint8_t first, uint8_t third,
                              uint8_t sender) {
  const uint8_t own = entry.SourceIndex <= 1 ? AddressOf(entry.SourceIndex) : kN2kCannotClaim;
  switch (entry.Mode) {
    case kFromOwner: return ValueOf(entry.ValueIndex) == own;
    case kToOwnerFromOwner: return first == own && ValueOf(entry.ValueIndex) == sender;
    case kAnnounced: {
      // 255 on either side matches everything: with 3 here, a third byte of 3 or 255 is taken and
      // 4 is not.
      const uint8_t ours = EntryValue(index);
      return third == 255 || ours == 255 || ours == third;
    }
    case kAddressed: return first == own;
    default: return false;
  }
}

void tN2kServices::ReceiveEvent(const N2kMsg& message) {
  const tN2kPayload data(message);
  // A short event would be read from bytes an earlier message left.
  if (!data.Has(0, kEventLength) || N2kManufacturerCode(&message) != kMakersCode) return;
  const uint8_t group = data.Byte(5);
  const uint16_t id = data.U16(6);
  for (uint16_t e = MatchingEvent(group, id, 0); e < eventCount_; e = MatchingEvent(group, id, e + 1)) {
    const N2kEventEntry& entry = events_[e];
    if (!TakesEvent(entry, e, data.Byte(2), data.Byte(4), message.Source)) continue;
    // The notice lives for this turn of the loop only, so the hook must copy what it wants to
    // keep.
    const N2kEventNotice notice{e, data.U32(8), message.Source};
    if (NotifyHook != nullptr) NotifyHook(&notice);
    if (e >= kAnsweredEvents || entry.Mode == kAnnounced || entry.SourceIndex > 1) continue;
    tOut& out = replyOut_[entry.SourceIndex];
    // The reply is the event itself with byte 4 replaced by this unit's value.
    std::memcpy(out.Data, message.Data, kEventLength);
    out.Data[4] = EntryValue(e);
    out.Length = kEventLength;
    Send(out);
  }
}

void tN2kServices::ReceiveReply(const N2kMsg& message) {
  const tN2kPayload data(message);
  if (!data.Has(0, kEventLength) || N2kManufacturerCode(&message) != kMakersCode) return;
  const uint8_t group = data.Byte(5);
  const uint16_t id = data.U16(6);
  const uint16_t first = MatchingEvent(group, id, 0);
  const uint16_t next = first < eventCount_ ? MatchingEvent(group, id, first + 1) : eventCount_;
  if (ReplyHook == nullptr) return;
  // The hook runs twice for each reply, and eventCount_ stands for no entry: in a table of 5 with
  // one match at 2 it gets 2, then 5.
  const N2kEventReply replies[] = {{first, message.Source}, {next, message.Source}};
  for (const N2kEventReply& reply : replies) ReplyHook(&reply);
}
