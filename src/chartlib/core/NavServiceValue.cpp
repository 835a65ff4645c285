/*
 * Finds a named service among a port's blocks and decodes its value. NavCoreGetPortValue clears
 * the record, then NavFindServiceValue walks two streams in step: the header gives each service's
 * name and its encoding t and k, the value stream gives the bytes. A service that does not match
 * goes through NavSkipServiceValue, which has to consume the same bytes as NavReadServiceValue, or
 * later values are read from the wrong place. NavNextServiceBlock supplies the next pair of
 * streams when a header runs out. The stream positions live in the record and the selected text
 * table in the context, so both carry state between calls.
 */
#include "chartlib/core/NavServiceValue.h"

#include <cstring>

#include "chartlib/core/NavStationReaders.h"

namespace Orvane {

namespace {

constexpr uint32_t kValueOk = 0x80000000u;

// Reads of the value and header streams, bounded by the component; a
// read past it ends the value as an unknown encoding.
struct ValueStreams {
  const NavStationContext& C;
  NavServiceValue& R;
  // Sticky: a failed read yields 0 and still advances, so the decoders can run on and test this
  // once at the end.
  bool Failed = false;
  uint32_t Value8() { return Get(R.ValuePosition, 1); }
  uint32_t Value16() { return Get(R.ValuePosition, 2); }
  uint32_t Value32() { return Get(R.ValuePosition, 4); }
  uint32_t Header8() {
    // HeaderPosition is 64 bits wide because -1 stands for "no block yet"; the read works on a
    // 32-bit copy and stores it back.
    uint32_t p = uint32_t(R.HeaderPosition);
    const uint32_t v = Get(p, 1);
    R.HeaderPosition = p;
    return v;
  }
  uint32_t Get(uint32_t& at, uint32_t bytes) {
    uint32_t v = 0;
    const bool ok = bytes == 1   ? NavStationU8(C, at, v)
                    : bytes == 2 ? NavStationU16(C, at, v)
                                 : NavStationU32(C, at, v);
    if (!ok) Failed = true;
    at += bytes;
    return v;
  }
};

// The result is dropped on purpose: an index without a text leaves the slot as an empty string,
// and the value still counts.
void ValueText(const NavStationContext& c, uint32_t index, char* slot) {
  NavReadTextByIndex(c, index, slot, kNavServiceSlotBytes);
}

}  // namespace

uint32_t NavSelectTextTable(NavStationContext& c, int32_t n) {
  NavSection table;
  // The context is changed only after the table is found, so a failed call leaves the earlier
  // selection in place.
  if (NavLocatePositionedTable(c, kNavTextTableId + uint32_t(n), table) != kValueOk || table.Start == 0)
    return kNavSectionMissing;
  c.TextTable = table;
  return kValueOk;
}

uint32_t NavReadTextByIndex(const NavStationContext& c, uint32_t index, char* buffer, uint32_t length) {
  if (length > 0) buffer[0] = 0;
  const NavSection& t = c.TextTable;
  if (t.Start == 0) return kNavSectionMissing;
  if (index == 0 || index > t.Count) return kNavSectionMissing;
  // Indices count from 1 and the entries follow a 12-byte header. With Size 2, index 3 has its
  // 16-bit text offset at Start + 16; that offset is again relative to Start.
  const uint64_t at = uint64_t(t.Start) + 12 + uint64_t(index - 1) * t.Size;
  uint32_t offset = 0;
  if (at + 2 > t.End || !NavStationU16(c, uint32_t(at), offset)) return kNavSectionMissing;
  uint32_t i = 0;
  // One byte is kept for the closing 0, so a length of 128 holds 127 characters. The text also
  // ends at its own 0 or at the end of the table.
  for (; i + 1 < length; ++i) {
    uint32_t ch = 0;
    if (uint64_t(t.Start) + offset + i >= t.End || !NavStationU8(c, t.Start + offset + i, ch) || ch == 0)
      break;
    buffer[i] = char(ch);
  }
  if (length > 0) buffer[i] = 0;
  return kValueOk;
}

uint32_t NavScaleDivisor(uint32_t base, uint32_t scaleBits) {
  if (base == 0) return 0;
  if (scaleBits == 0) return 1;
  // Decimal places: 0x20 tenths, 0x40 hundredths, 0x60 thousandths.
  uint32_t d = 1;
  // The bits above the low five are the exponent: 0x40 >> 5 is 2, so base 10 gives 10 * 10 = 100.
  for (uint32_t i = 0; i < (scaleBits >> 5); ++i) d *= base;
  return d;
}

uint32_t NavFindServiceKind(const NavStationContext& c, uint32_t kind, uint32_t& index) {
  index = 0;
  const NavSection& list = c.Sections[kNavKindListSection];
  if (list.Start == 0) return kNavNoStationEntry;
  uint32_t count = 0;
  // The count comes from offset 10 of the section. Each 8-byte entry holds the kind and then the
  // offset of its header block; the index handed back counts from 1, with 0 for none.
  if (!NavStationU16(c, list.Start + 10, count)) return kNavNoStationEntry;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = uint64_t(list.Start) + 12 + uint64_t(i) * 8;
    uint32_t k = 0;
    if (at + 8 > list.End || !NavStationU32(c, uint32_t(at), k)) break;
    if (k == kind) {
      index = i + 1;
      return kValueOk;
    }
  }
  return kNavNoStationEntry;
}

uint32_t NavNextServiceBlock(const NavStationContext& c, uint32_t port, NavServiceValue& r) {
  const NavSection& list = c.Sections[kNavDirectorySection];
  if (list.Start == 0) return kNavNoDirectory;
  // The search resumes at TableEntry, so repeated calls with one record visit the port's blocks in
  // directory order. A directory entry is a 16-bit kind followed by a 16-bit table id.
  for (uint32_t i = r.TableEntry; i < list.Count; ++i) {
    const uint64_t at = uint64_t(list.Start) + 12 + uint64_t(i) * 4;
    uint32_t kind = 0, id = 0;
    if (at + 4 > list.End || !NavStationU16(c, uint32_t(at), kind) || !NavStationU16(c, uint32_t(at) + 2, id))
      break;
    uint32_t kindIndex = 0;
    // Kinds up to 255 and kinds without a header block in the kind list are not service tables and
    // are passed over.
    if (kind <= 255 || NavFindServiceKind(c, kind, kindIndex) != kValueOk) continue;
    uint32_t offset = 0;
    const uint32_t found = NavStationEntryOffset(c, port, id, offset);
    if (found == kNavNoStationEntry && offset == 0) continue;  // no entry in this table: the next one
    if (found != kValueOk) return found;
    // Set before the checks below, so a further call moves on to the next directory entry even
    // when this one ends in an error.
    r.TableEntry = uint16_t(i + 1);
    NavSection table;
    if (const uint32_t located = NavLocateTable(c, id, table); located != kValueOk) return located;
    if (table.Start == 0) return kNavSectionMissing;
    // The port's offset has to fall among the records, past the 12-byte header: with Size 4 and
    // Count 10 it may be 12 to 51.
    if (offset < 12 || uint64_t(offset) >= 12 + uint64_t(table.Size) * table.Count) return kNavEntryOutside;
    uint32_t first = 0;
    if (uint64_t(table.Start) + offset + 8 > table.End || !NavStationU32(c, table.Start + offset, first))
      return kNavEntryOutside;
    // The record's first 4 bytes are an offset from the table's start to the port's values.
    r.ValueStart = r.ValuePosition = table.Start + first;
    const NavSection& kinds = c.Sections[kNavKindListSection];
    uint32_t headerOffset = 0, nextOffset = 0;
    // The header of one kind ends where that of the next begins. For kindIndex 3 the entry is at
    // Start + 28, its header offset at + 32 and the next entry's at + 40. If the latter cannot be
    // read or is lower, the header is taken to run to the end of the section.
    const uint32_t entry = kinds.Start + 12 + (kindIndex - 1) * 8;
    if (!NavStationU32(c, entry + 4, headerOffset)) return kNavEntryOutside;
    if (!NavStationU32(c, entry + 12, nextOffset) || nextOffset < headerOffset)
      nextOffset = kinds.End - kinds.Start;
    r.HeaderStart = kinds.Start + headerOffset;
    r.HeaderEnd = kinds.Start + nextOffset;
    r.HeaderPosition = r.HeaderStart;
    return kValueOk;
  }
  return kNavNoBlockLeft;
}

// Steps over one value without storing it. Any change to an encoding here has to be matched in
// NavReadServiceValue, since both streams must end up at the same place.
uint32_t NavSkipServiceValue(const NavStationContext& c, NavServiceValue& r, uint32_t t, uint32_t k) {
  ValueStreams s{c, r};
  if (t == 0) {
    const uint32_t n = s.Header8();
    if (k == 0)
      r.ValuePosition += 1;
    else if (k == 128) {
      const uint32_t m = s.Value8();
      r.ValuePosition += m;
    } else
      return kNavUnknownEncoding;
    // The header lists n text indices of 2 bytes each after the count; they are passed over
    // whether or not the value used them.
    r.HeaderPosition += 2 * n;
  } else if (t == 1 && (k == 0 || k == 6)) {
    const uint32_t length = s.Value8();
    r.ValuePosition += length;
  } else if (t == 1 && k == 1) {
    r.ValuePosition += 2;
  } else if (t == 2 || t == 4) {
    // For t 2 the bits 0x60 only carry the scale and do not alter the size, so they are masked off
    // before the width is chosen.
    const uint32_t form = t == 2 ? k & ~0x60u : k;
    const uint32_t single = form & 0x7F;
    const uint32_t width = t == 2 ? (single == 1 || single == 3   ? 2
                                     : single == 2 || single == 4 ? 4
                                                                  : 0)
                                  : (single == 1   ? 2
                                     : single == 2 ? 4
                                                   : 0);
    if (width == 0 || (form & 0x80 && form > (t == 2 ? 132u : 130u))) return kNavUnknownEncoding;
    if (form & 0x80) {
      const uint32_t n = s.Value8();
      r.ValuePosition += n * width;
    } else {
      r.ValuePosition += width;
    }
  } else {
    return kNavUnknownEncoding;
  }
  return s.Failed ? kNavUnknownEncoding : kValueOk;
}

// Decodes one value into the slots and leaves both streams just behind it. The result is
// kNavValueRead, a marker for a missing or not applicable value, or an error; Count is then the
// number of slots filled.
uint32_t NavReadServiceValue(const NavStationContext& c, NavServiceValue& r, uint32_t t, uint32_t k) {
  ValueStreams s{c, r};
  uint32_t marker = 0;
  r.Count = 0;
  if (t == 0) {
    r.Type = kNavServiceText;
    const uint32_t n = s.Header8();
    const uint32_t list = uint32_t(r.HeaderPosition);
    // The value bytes pick from the header's list, counting from 1. With the indices 40, 41, 42 in
    // the header, a value byte of 2 reads the entry at list + 2 and so text 41. A pick of 0 or
    // above n is refused.
    auto item = [&](uint32_t i) -> bool {
      if (i == 0 || i > n) return false;
      uint32_t at = list + 2 * (i - 1);
      ValueText(c, s.Get(at, 2), r.Values[r.Count++].Text);
      return true;
    };
    if (k == 0) {
      if (!item(s.Value8())) return kNavEntryOutside;
    } else if (k == 128) {
      const uint32_t m = s.Value8();
      for (uint32_t j = 0; j < m && r.Count < kNavServiceSlots; ++j)
        if (!item(s.Value8())) return kNavEntryOutside;
    } else {
      return kNavUnknownEncoding;
    }
    r.HeaderPosition += 2 * n;
  } else if (t == 1 && (k == 0 || k == 6)) {
    r.Type = kNavServiceText;
    const uint32_t length = s.Value8();
    char* text = r.Values[0].Text;
    uint32_t i = 0;
    // The loop runs over the full length even when the slot is full, so that the value stream ends
    // behind the text. Of 200 characters the first 127 are kept.
    for (; i < length; ++i) {
      const uint32_t ch = s.Value8();
      if (i + 1 < uint32_t(kNavServiceSlotBytes)) text[i] = char(ch);
    }
    text[i < uint32_t(kNavServiceSlotBytes) ? i : kNavServiceSlotBytes - 1] = 0;
    r.Count = 1;
  } else if (t == 1 && k == 1) {
    r.Type = kNavServiceText;
    const uint32_t index = s.Value16();
    if (index == 0xFFFF)
      marker = kNavValueMissing;
    else if (index == 0xFFFE)
      marker = kNavValueNotApplicable;
    else
      ValueText(c, index, r.Values[0].Text);
    r.Count = 1;
  } else if (t == 2 || t == 4) {
    // An example for t 2: k 0x43 splits into scale 0x40 and form 3, a signed 16-bit number with
    // divisor 100. Raw 0xFF38 is -200 and is stored as the float -2.0.
    const uint32_t scale = t == 2 ? k & 0x60 : 0;
    const uint32_t form = t == 2 ? k & ~0x60u : k;
    const uint32_t single = form & 0x7F;
    const bool list = (form & 0x80) != 0;
    const uint32_t width = t == 2 ? (single == 1 || single == 3   ? 2
                                     : single == 2 || single == 4 ? 4
                                                                  : 0)
                                  : (single == 1   ? 2
                                     : single == 2 ? 4
                                                   : 0);
    if (width == 0 || (list && form > (t == 2 ? 132u : 130u))) return kNavUnknownEncoding;
    const bool isSigned = t == 2 && (single == 3 || single == 4);
    r.Type = t == 4       ? kNavServiceInteger
             : scale != 0 ? kNavServiceFloat
             : isSigned   ? kNavServiceSigned
                          : kNavServiceUnsigned;
    const uint32_t n = list ? s.Value8() : 1;
    const uint32_t divisor = NavScaleDivisor(10, scale);
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t raw = width == 2 ? s.Value16() : s.Value32();
      if (r.Count >= kNavServiceSlots) continue;
      auto& slot = r.Values[r.Count++];
      const int32_t value = isSigned ? (width == 2 ? int32_t(int16_t(raw)) : int32_t(raw)) : int32_t(raw);
      if (scale != 0) {
        slot.Float = float((isSigned ? double(value) : double(raw)) / divisor);
        continue;
      }
      slot.Unsigned = raw;
      if (isSigned) slot.Integer = value;
      // The highest number of the type means missing and the one below it not applicable: 0x7FFF
      // and 0x7FFE for signed 16 bits, 0xFFFF and 0xFFFE for unsigned. In a list, one such item
      // marks the whole value.
      const uint32_t missing =
          isSigned ? (width == 2 ? 0x7FFFu : 0x7FFFFFFFu) : (width == 2 ? 0xFFFFu : 0xFFFFFFFFu);
      if (raw == missing)
        marker = kNavValueMissing;
      else if (raw == missing - 1)
        marker = kNavValueNotApplicable;
    }
  } else {
    return kNavUnknownEncoding;
  }
  if (s.Failed) return kNavUnknownEncoding;
  return marker != 0 ? marker : kNavValueRead;
}

uint32_t NavFindServiceValue(NavStationContext& c, uint32_t port, NavServiceValue& r, const char* name) {
  // Names are matched in text table 1, which is selected for the comparison; the caller's table is
  // kept here to be put back afterwards.
  const NavSection previous = c.TextTable;
  // Every step advances the header by at least 4 bytes or takes the next
  // block, so the walk ends within the component's bytes.
  for (uint32_t steps = 0; steps <= c.Size; ++steps) {
    // A new block is needed at the start (-1), when the header is used up, or when fewer than 8
    // bytes of the component are left.
    if (r.HeaderPosition == -1 || r.HeaderPosition >= int64_t(r.HeaderEnd) ||
        r.HeaderPosition + 8 > int64_t(c.Size)) {
      const uint32_t next = NavNextServiceBlock(c, port, r);
      if (next == kNavNoBlockLeft || next == kNavNoStationTable || next == kNavNoDirectory) {
        c.TextTable = previous;
        return kNavNoStationEntry;
      }
      if (next != kValueOk) {
        c.TextTable = previous;
        return next;
      }
      // The first service description begins 2 bytes into the header.
      r.HeaderPosition = r.HeaderStart + 2;
      continue;
    }
    ValueStreams s{c, r};
    const uint32_t t = s.Header8(), k = s.Header8();
    uint32_t at = uint32_t(r.HeaderPosition);
    const uint32_t index = s.Get(at, 2);
    r.HeaderPosition = at;
    if (s.Failed) break;
    if (const uint32_t sel = NavSelectTextTable(c, 1); sel != kValueOk) return sel;
    if (const uint32_t got = NavReadTextByIndex(c, index, r.Name, sizeof r.Name); got != kValueOk) return got;
    c.TextTable = previous;
    if (std::strcmp(r.Name, name) == 0) {
      // After a match the name is read again from the caller's table, so the record shows it in
      // that language. Without such a table, table 1 stays selected for the texts of the value.
      if (previous.Start != 0)
        NavReadTextByIndex(c, index, r.Name, sizeof r.Name);
      else
        NavSelectTextTable(c, 1);
      const uint32_t read = NavReadServiceValue(c, r, t, k);
      c.TextTable = previous;
      return read == kNavValueRead ? kValueOk : read;
    }
    if (const uint32_t skipped = NavSkipServiceValue(c, r, t, k); skipped != kValueOk) return skipped;
  }
  c.TextTable = previous;
  return kNavNoStationEntry;
}

uint32_t NavCoreGetPortValue(NavStationContext& c, uint32_t port, const char* name, NavServiceValue& record) {
  // The cleared record has HeaderPosition -1 and TableEntry 0, which makes the search start at the
  // first directory entry.
  record = NavServiceValue{};
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kValueOk) return r;
  return NavFindServiceValue(c, port, record, name);
}

}  // namespace Orvane
