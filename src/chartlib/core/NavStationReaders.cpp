/*
 * Decodes the packed tide and tidal stream records of a chart into NavTideStation and
 * NavStreamStation. A read by object number runs in fixed steps: the directory gives the table id
 * for a kind, the object's list gives its entry offset under that id, the entry leads to a record
 * block, and the high half of the type word's low byte picks the decoder. A secondary station's
 * record holds only differences, so its decoder also loads the reference record and takes units
 * and zone from it. Each step returns a status code that is passed up at once on failure, when the
 * output may be partly filled.
 */
#include "chartlib/core/NavStationReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chartlib/core/NavPackedDate.h"
#include "kernel/UnitFactors.h"

namespace Orvane {

namespace {

// Success is a nonzero code, so results are compared with this value and not tested as true or
// false. NavPackedToSeconds differs: it reports plain success as 0.
constexpr uint32_t kReaderOk = 0x80000000u;

// Float to int32 by truncation, holding at the range's ends.
int32_t ReaderTruncate(double v) {
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these tests
  // must come before the cast.
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give a negative
// number.
int16_t ReaderInt16(double v) {
  const int32_t i = ReaderTruncate(v);
  return int16_t(std::clamp(i, -32768, 32767));
}

// Fixed point with 65536 standing for 1, so 1.5 gives 98304. The half is added away from zero
// because the truncation that follows cuts towards zero.
NavFixed ReaderRatio(double v) { return ReaderTruncate(v >= 0 ? v * 65536.0 + 0.5 : v * 65536.0 - 0.5); }

// Minutes to whole seconds, held within ten days either way: no station
// differs from its reference by more, and later sums of times stay exact.
int32_t ReaderSeconds(double minutes) { return std::clamp(ReaderTruncate(minutes * 60), -864000, 864000); }

// A full circle is 65536 units, so 90 degrees gives 16384. The angle is not reduced to one turn:
// 360 gives 65536, and negative angles stay negative.
int32_t ReaderPhase(double degrees) {
  const double f = degrees / 360.0 * 65536.0;
  return ReaderTruncate(f >= 0 ? f + 0.5 : f - 0.5);
}

// A float of a record, read only inside the record's own bytes.
bool ReaderFloat(const NavStationContext& c, const NavStationEntry& e, uint32_t at, float& v) {
  // The sum is made in 64 bits so that a large offset cannot wrap and pass. When the record is too
  // short, v keeps its earlier value, and callers use that to supply defaults.
  if (uint64_t(at) + 4 > e.RecordSize) return false;
  return NavStationFloat(c, e.Record + at, v);
}

// Bytes 2 and 3 hold the zone as signed minutes, returned in seconds: -300 becomes -18000. A
// record too short to hold it gives 0, which looks the same as a true zone of 0.
int32_t ReaderZone(const NavStationContext& c, const NavStationEntry& e) {
  uint32_t z = 0;
  if (e.RecordSize < 4 || !NavStationU16(c, e.Record + 2, z)) return 0;
  // The 16-bit cast restores the sign, since the value was read into an unsigned word.
  return int32_t(int16_t(z)) * 60;
}

}  // namespace

// Writes seconds only on success. The lower limit is tested on the date's midnight at offset 0, so
// neither the caller's offset nor the time of day can move a date across it.
uint32_t NavCheckDateTime(int32_t callerOffset, int32_t date, int32_t time, int64_t& seconds) {
  if (!NavIsValidDate(date) || !NavIsValidTime(time)) return kNavDateConversionFailed;
  int64_t s = 0;
  const uint32_t r = NavPackedToSeconds(callerOffset, date, time, s);
  // Only the outright failure returns here. Any other nonzero result waits until the limit has
  // been tested, so that a date that is too early gets its own code.
  if (r == kNavDateConversionFailed) return r;
  int64_t midnight = 0;
  NavPackedToSeconds(0, date, 0, midnight);
  if (midnight < kNavFirstPredictedSecond) return kNavDateBeforeTables;
  if (r != 0) return kNavDateConversionFailed;
  seconds = s;
  return kReaderOk;
}

// Directory rows follow a 12-byte header and take 4 bytes each, kind then table id, so row 2
// starts 20 bytes into the section. The first row of the wanted kind wins, and id is left alone if
// there is none.
uint32_t NavFindTableId(const NavStationContext& c, int32_t kind, uint32_t& id) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kReaderOk) return r;
  const NavSection& d = c.Sections[kNavDirectorySection];
  if (d.Start == 0) return kNavNoDirectory;
  for (uint32_t i = 0; i < d.Count; ++i) {
    const uint64_t at = uint64_t(d.Start) + 12 + uint64_t(i) * 4;
    uint32_t k = 0, tableId = 0;
    // A row count larger than the section can hold ends the search here instead of reading beyond
    // the section's end.
    if (at + 4 > d.End || !NavStationU16(c, uint32_t(at), k) || !NavStationU16(c, uint32_t(at) + 2, tableId))
      break;
    if (int32_t(k) == kind) {
      id = tableId;
      return kReaderOk;
    }
  }
  return kNavNoTableKind;
}

// Walks the directory the other way, from id to kind, and uses the kind as an index into the
// context's sections. Callers get the table's bounds, row count and row size.
uint32_t NavLocateTable(const NavStationContext& c, uint32_t id, NavSection& table) {
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kReaderOk) return r;
  const NavSection& d = c.Sections[kNavDirectorySection];
  if (d.Start == 0) return kNavNoDirectory;
  for (uint32_t i = 0; i < d.Count; ++i) {
    const uint64_t at = uint64_t(d.Start) + 12 + uint64_t(i) * 4;
    uint32_t k = 0, tableId = 0;
    if (at + 4 > d.End || !NavStationU16(c, uint32_t(at), k) || !NavStationU16(c, uint32_t(at) + 2, tableId))
      break;
    if (tableId != id) continue;
    // The kind comes from the data, so it is checked against the array's length before it indexes
    // Sections. A kind without a loaded section is looked up by position instead.
    if (k < uint32_t(kNavSectionTypes) && c.Sections[k].Start != 0) {
      table = c.Sections[k];
      return kReaderOk;
    }
    // The first row with this id settles the matter: later rows are not tried even when the
    // positioned lookup fails.
    return NavLocatePositionedTable(c, id, table);
  }
  return kNavTableMissing;
}

// Fallback for tables without a section slot of their own. Section 17 lists them in 8-byte rows,
// with the id at byte 0 and, at byte 4, an offset counted from the context's Base.
uint32_t NavLocatePositionedTable(const NavStationContext& c, uint32_t id, NavSection& table) {
  const NavSection& d = c.Sections[17];
  if (d.Start == 0) return kNavTableMissing;
  for (uint32_t i = 0; i < d.Count; ++i) {
    const uint64_t at = uint64_t(d.Start) + 12 + uint64_t(i) * 8;
    uint32_t tableId = 0, offset = 0;
    if (at + 8 > d.End || !NavStationU16(c, uint32_t(at), tableId) ||
        !NavStationU32(c, uint32_t(at) + 4, offset))
      break;
    if (tableId != id) continue;
    const uint64_t start = uint64_t(c.Base) + offset;
    uint32_t end = 0, size = 0, count = 0;
    if (start > c.Size || !NavStationU32(c, uint32_t(start), end) ||
        !NavStationU16(c, uint32_t(start) + 8, size) || !NavStationU16(c, uint32_t(start) + 10, count))
      return kNavTableMissing;
    // The first word of the table is its length counted from its own start. It must cover at least
    // the 12-byte header and stay inside the data.
    if (end < 12 || start + end > c.Size) return kNavTableMissing;
    // The stored length becomes an absolute end here, matching the other sections, so later bounds
    // tests can compare positions directly.
    table = NavSection{uint32_t(start), uint32_t(start + end), count, size};
    return kReaderOk;
  }
  return kNavTableMissing;
}

// Finds where an object's entry lies in the table with this id. The object's row in section 10
// points to a body, which holds a class word, a count at byte 6 and then 6-byte pairs of table id
// and entry offset.
uint32_t NavStationEntryOffset(const NavStationContext& c, uint32_t object, uint32_t id, uint32_t& offset) {
  offset = 0;
  if (const uint32_t r = NavCheckHandle(0, c.Slot); r != kReaderOk) return r;
  const NavSection& s = c.Sections[10];
  // Object numbers start at 1, so 0 is refused before the subtraction below could wrap.
  if (object == 0 || object > s.Count) return kNavEntryOutside;
  const uint64_t at = uint64_t(s.Start) + 12 + uint64_t(object - 1) * s.Size;
  uint32_t body = 0, word = 0, count = 0;
  if (at + 4 > s.End || !NavStationU32(c, uint32_t(at), body)) return kNavServicesPastSection;
  const uint64_t p = uint64_t(s.Start) + body;
  if (p + 8 > s.End || !NavStationU16(c, uint32_t(p), word) || !NavStationU16(c, uint32_t(p) + 6, count))
    return kNavServicesPastSection;
  // The whole pair list is checked once here, which is why the loop below ignores the results of
  // its reads.
  if (p + 8 + uint64_t(count) * 6 > s.End) return kNavServicesPastSection;
  int32_t cls = 0;
  NavCoreStationClassOfWord(word, cls);
  // A context limited to one class hides objects of the others, with a code distinct from a
  // missing entry.
  if (c.List != kNavListAll && c.List != cls) return kNavOtherClass;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t tableId = 0, value = 0;
    NavStationU16(c, uint32_t(p) + 8 + 6 * i, tableId);
    NavStationU32(c, uint32_t(p) + 10 + 6 * i, value);
    if (tableId == id) {
      offset = value;
      // A pair with offset 0 counts as no entry. Real offsets start at 12, after the table's
      // header.
      return value == 0 ? kNavNoStationEntry : kReaderOk;
    }
  }
  return kNavNoStationEntry;
}

// Follows two steps inside one table: the entry at offset holds a type word and the position of a
// block, and the block's 8-byte head gives the reference and the record's size. The output is
// cleared first and filled only after every check has passed.
uint32_t NavReadStationEntry(const NavStationContext& c, uint32_t id, uint32_t offset,
                             NavStationEntry& entry) {
  entry = NavStationEntry{};
  NavSection t;
  if (const uint32_t r = NavLocateTable(c, id, t); r != kReaderOk) return r;
  // Offsets count from the table's start, header included. With 10 rows of 6 bytes, 12 to 71 are
  // accepted.
  if (t.Size < 6 || offset < 12 || uint64_t(offset) >= uint64_t(t.Count) * t.Size + 12)
    return kNavEntryOutside;
  const uint64_t e = uint64_t(t.Start) + offset;
  uint32_t word = 0, g = 0;
  // The range test runs first in 64 bits, so the narrowing casts after it work on positions
  // already known to lie inside the table.
  if (e + 6 > t.End || !NavStationU16(c, uint32_t(e), word) || !NavStationU32(c, uint32_t(e) + 2, g))
    return kNavEntryOutside;
  const uint64_t block = uint64_t(t.Start) + g;
  uint32_t kind = 0, reference = 0, size = 0;
  if (block + 8 > t.End || !NavStationU16(c, uint32_t(block), kind) ||
      !NavStationU32(c, uint32_t(block) + 2, reference) || !NavStationU16(c, uint32_t(block) + 6, size))
    return kNavServicesPastSection;
  // A record must hold at least its zone and lie inside its table.
  if (size < 4 || block + 8 + size > t.End) return kNavServicesPastSection;
  entry.TypeWord = word;
  entry.ReferenceKind = kind;
  entry.ReferenceOffset = reference;
  entry.RecordSize = size;
  entry.Record = uint32_t(block) + 8;
  return kReaderOk;
}

// ---- Harmonic tides -------------------------------------------------------

namespace {

// The constituent pairs of a harmonic record from byte `first`.
uint32_t ReaderPairs(const NavStationContext& c, const NavStationEntry& e, uint32_t first, uint32_t n,
                     double factor, bool keepAbove0Only, NavConstituentSet& set) {
  set.Count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // The constituent table has 133 rows: a pair beyond its last is dropped.
    if (i >= uint32_t(kNavConstituentCount)) break;
    float amplitude = 0, phase = 0;
    if (!ReaderFloat(c, e, first + 8 * i, amplitude) || !ReaderFloat(c, e, first + 8 * i + 4, phase))
      continue;
    // Amplitudes become whole units by truncation: 1.2345 with a factor of 1000 is kept as 1234,
    // and anything that scales below 1 is dropped as 0.
    const double a = double(amplitude) * factor;
    const int32_t ai = ReaderTruncate(a);
    // Tides keep only positive amplitudes, while streams also accept negative ones. Values that do
    // not fit 16 bits are left out, not clamped.
    if (keepAbove0Only ? !(ai > 0 && ai <= 32767) : (ai == 0 || ai > 32767 || ai < -32768)) continue;
    NavConstituentEntry& entry = set.Entries[set.Count++];
    entry.Amplitude = int16_t(ai);
    entry.Phase = ReaderPhase(phase);
    // Kept entries are packed together, so Index records the constituent's row. If pairs 0 and 2
    // survive, they sit in slots 0 and 1 with indices 0 and 2.
    entry.Index = uint16_t(i);
  }
  return set.Count == 0 ? kNavValueMissing : kReaderOk;
}

}  // namespace

// A station with its own constituents and a secondary one share this path. The secondary takes its
// time and height corrections from its own record, and the constituents, levels and zone from its
// reference.
uint32_t NavReadHarmonicTide(const NavStationContext& c, uint32_t id, const NavStationEntry& entry,
                             NavTideStation& station) {
  station = NavTideStation{};
  // Starts as the station's own entry and is replaced by the reference when there is one, so the
  // code after that reads from a single place.
  NavStationEntry harmonic = entry;
  station.Family = kNavFamilyHarmonic;
  station.Zone = ReaderZone(c, entry);
  float v[6] = {};
  if (entry.ReferenceOffset != 0) {
    station.Family = kNavFamilySecondaryHarmonic;
    for (int32_t i = 0; i < 6; ++i) station.Present[i] = ReaderFloat(c, entry, 4 + 4 * i, v[i]);
    if (const uint32_t r = NavReadStationEntry(c, id, entry.ReferenceOffset, harmonic); r != kReaderOk)
      return r;
    // A low byte under 16 means the high half is 0, so only that harmonic family may serve as a
    // reference; 0x40 is refused. The reference's own reference is not followed.
    if ((harmonic.TypeWord & 0xFF) >= 16) return kNavReferenceFamily;
  }
  // Scales feet or metres to millimetres. It is chosen after the reference is loaded because a
  // secondary's height differences are in the reference's unit.
  const double factor = (harmonic.TypeWord & 3) == 1 ? 304.8 : 1000.0;
  if (station.Family == kNavFamilySecondaryHarmonic) {
    station.HighTime = ReaderSeconds(v[0]);
    station.HighRatio = v[1];
    // Back from millimetres to metres for the float fields: a difference of 2 feet gives 609.6,
    // then 0.6096.
    station.HighDifference = float(double(v[2]) * factor * 0.001);
    station.LowTime = ReaderSeconds(v[3]);
    station.LowRatio = v[4];
    station.LowDifference = float(double(v[5]) * factor * 0.001);
    NavTideCorrections& k = station.Corrections;
    k.HighTimeDifference = station.HighTime;
    k.HighRatio = ReaderRatio(v[1]);
    k.HighHeightDifference = ReaderInt16(double(v[2]) * factor + 0.5);
    k.LowTimeDifference = station.LowTime;
    k.LowRatio = ReaderRatio(v[4]);
    k.LowHeightDifference = ReaderInt16(double(v[5]) * factor + 0.5);
  }
  // Pairs of 8 bytes start at byte 36, so a 100-byte record holds 8. The size is compared first
  // because the unsigned subtraction would wrap on a shorter record.
  const uint32_t n = harmonic.RecordSize < 36 ? 0 : (harmonic.RecordSize - 36) / 8;
  if (n > uint32_t(kNavMaxConstituents)) return kNavTooManyConstituents;
  station.ReferenceZone = ReaderZone(c, harmonic);
  NavConstituentSet& set = station.Set;
  set.ZoneOffset = station.ReferenceZone;
  // Seconds to add to go from the reference's zone to the caller's: a caller at 7200 and a
  // reference at 3600 give 3600.
  set.ZoneDifference = c.CallerOffset - station.ReferenceZone;
  for (int32_t i = 0; i < 4; ++i)
    if (ReaderFloat(c, harmonic, 16 + 4 * i, station.Levels[i]))
      station.Levels[i] = float(station.Levels[i] * factor * 0.001);
  float z0 = 0;
  if (ReaderFloat(c, harmonic, 32, z0)) set.Z0 = ReaderInt16(double(z0) * factor);
  if (station.Family == kNavFamilySecondaryHarmonic) {
    station.Corrections.ZoneOffset = station.ReferenceZone;
    station.Corrections.ZoneDifference = set.ZoneDifference;
  }
  return ReaderPairs(c, harmonic, 36, n, factor, true, set);
}

// Mirrors the harmonic tide reader, with two additions: a station may carry two constituent sets,
// and its flood and ebb directions may come from either its own record or the reference.
uint32_t NavReadHarmonicStream(const NavStationContext& c, uint32_t id, const NavStationEntry& entry,
                               NavStreamStation& station) {
  station = NavStreamStation{};
  NavStationEntry harmonic = entry;
  station.Zone = ReaderZone(c, entry);
  float v[6] = {};
  if (entry.ReferenceOffset != 0) {
    station.Family = kNavFamilySecondaryHarmonic;
    for (int32_t i = 0; i < 6; ++i) station.Present[i] = ReaderFloat(c, entry, 4 + 4 * i, v[i]);
    float flood = 0, ebb = 0;
    // The station's own directions count only as a pair. If either cannot be read, both come from
    // the reference.
    if (entry.RecordSize > 28 && ReaderFloat(c, entry, 44, flood) && ReaderFloat(c, entry, 60, ebb)) {
      station.OwnDirections = true;
      station.FloodDirection = flood;
      station.EbbDirection = ebb;
    }
    if (const uint32_t r = NavReadStationEntry(c, id, entry.ReferenceOffset, harmonic); r != kReaderOk)
      return r;
    if ((harmonic.TypeWord & 0xFF) >= 16) return kNavReferenceFamily;
  }
  const bool root = (harmonic.TypeWord & 3) == 2;
  const double factor = root ? 100.0 : 1000.0;
  station.StreamKind = harmonic.TypeWord & 0x0C;
  const bool two = station.StreamKind != 0;
  station.Rotary = station.StreamKind == 8 || station.StreamKind == 12;
  const uint32_t base = two ? 48 : 44;
  // Each pair takes 8 bytes per set. With two sets the base of 48 includes both mean values, so a
  // 208-byte record gives n = 10, with the second mean at byte 124 and its pairs from 128.
  const uint32_t n = harmonic.RecordSize < base ? 0 : (harmonic.RecordSize - base) / (two ? 16 : 8);
  if (n > uint32_t(kNavMaxConstituents)) return kNavTooManyConstituents;
  station.ReferenceZone = ReaderZone(c, harmonic);
  // These defaults stand when the reads below find the record too short.
  float flood = 0, ebb = 180;
  ReaderFloat(c, harmonic, 20, flood);
  ReaderFloat(c, harmonic, 36, ebb);
  if (!station.OwnDirections) {
    station.FloodDirection = flood;
    station.EbbDirection = ebb;
  }
  auto minutes = [](float degrees) {
    // Directions are kept as minutes of arc from 0 to 21599: 370 degrees is 22200 and wraps to
    // 600. Adding 21600 before the second remainder brings negative values into range.
    const int32_t m = ReaderTruncate(double(degrees) * 60 + 0.5);
    return uint16_t(((m % 21600) + 21600) % 21600);
  };
  NavConstituentSet* sets[2] = {two ? &station.RotaryStation.Sets[0] : &station.Set,
                                &station.RotaryStation.Sets[1]};
  // One set with at least one constituent is enough for success; the other may end up empty.
  uint32_t result = kNavValueMissing;
  for (int32_t k = 0; k < (two ? 2 : 1); ++k) {
    NavConstituentSet& set = *sets[k];
    set.ZoneOffset = station.ReferenceZone;
    set.ZoneDifference = c.CallerOffset - station.ReferenceZone;
    // The sets always take the reference's directions, which belong to its constituents. A
    // secondary's own directions go only into the station fields and the corrections.
    set.FloodDirection = minutes(flood);
    set.EbbDirection = minutes(ebb);
    set.SquareRoot = root;
    const uint32_t z0At = k == 0 ? 40 : 44 + 8 * n;
    float z0 = 0;
    if (ReaderFloat(c, harmonic, z0At, z0)) set.Z0 = ReaderInt16(double(z0) * factor);
    const uint32_t r = ReaderPairs(c, harmonic, z0At + 4, n, factor, false, set);
    if (r == kReaderOk) result = kReaderOk;
  }
  if (two) {
    NavRotaryStation& rs = station.RotaryStation;
    rs.FloodDirection = minutes(flood);
    rs.EbbDirection = minutes(ebb);
    rs.DirectionOffset = station.StreamKind == 8 ? 0 : minutes(flood);
  }
  NavStreamCorrections& k = station.Corrections;
  k.SlackBeforeFloodDifference = ReaderSeconds(v[0]);
  k.FloodTimeDifference = ReaderSeconds(v[1]);
  k.SlackBeforeEbbDifference = ReaderSeconds(v[2]);
  k.EbbTimeDifference = ReaderSeconds(v[3]);
  for (int32_t i = 0; i < 4; ++i) station.Times[i] = ReaderSeconds(v[i]);
  // These fields fall back to 1 when the ratio was not read, which includes every station without
  // a reference.
  station.FloodRatio = station.Present[4] ? v[4] : 1;
  station.EbbRatio = station.Present[5] ? v[5] : 1;
  // For the square-root kind the ratio is squared to match the form the set is kept in, so 0.5 is
  // applied as 0.25.
  const double fr = root ? double(v[4]) * v[4] : v[4];
  const double er = root ? double(v[5]) * v[5] : v[5];
  k.FloodRatio = ReaderRatio(fr);
  k.EbbRatio = ReaderRatio(er);
  k.FloodDirection = int16_t(minutes(station.FloodDirection));
  k.EbbDirection = int16_t(minutes(station.EbbDirection));
  k.ZoneOffset = station.ReferenceZone;
  k.ZoneDifference = c.CallerOffset - station.ReferenceZone;
  return result;
}

// ---- Standard and secondary ports ----------------------------------------

namespace {

// Fills the port data from one of two layouts: type 0x80 has fixed positions for thirteen single
// values, and the other has counted groups laid end to end. Family and Zone are left to the
// caller.
uint32_t ReaderStandardPort(const NavStationContext& c, const NavStationEntry& e, NavTideStation& station) {
  NavPortStation& p = station.Port;
  p = NavPortStation{};
  station.PortType = e.TypeWord;
  p.ZoneOffset = ReaderZone(c, e);
  station.ReferenceZone = p.ZoneOffset;
  const bool feet = (e.TypeWord & 3) == 1;
  for (int32_t i = 0; i < 4; ++i) {
    float level = 0;
    if (ReaderFloat(c, e, 16 + 4 * i, level)) p.Levels[i] = feet ? float(FeetToMetres(level)) : level;
    station.Levels[i] = p.Levels[i];
  }
  if ((e.TypeWord & 0xF0) == 0x80) {
    // Mean level, then {phase, amplitude} of M2, S2, K1, O1, F4/f4, F6/f6.
    static constexpr int32_t kGroups[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int32_t i = 0; i < 13; ++i) {
      float value = 0;
      const bool present = ReaderFloat(c, e, 32 + 4 * i, value);
      p.Values[kGroups[i]][0] = present ? value : 0;
      // The shallow-water terms default to 0 when missing.
      p.Count[kGroups[i]] = present || i >= 9 ? 1 : 0;
    }
    // Twelve monthly values may follow from byte 88 and go into group 13. A month that cannot be
    // read is stored as 0 and still counted.
    if (e.RecordSize > 88) {
      int32_t read = 0;
      for (int32_t m = 0; m < 12; ++m) {
        float value = 0;
        if (!ReaderFloat(c, e, 88 + 4 * m, value)) value = 0;
        p.Values[13][m] = value;
        ++read;
      }
      p.Count[13] = uint8_t(read);
      p.VariationMask |= 1u << 13;
    }
    return kReaderOk;
  }
  // Monthly data: fourteen counted groups.
  uint32_t at = 32;
  // Each group is a count byte followed by that many floats, so positions depend on what came
  // before: one value in group 0 fills bytes 32 to 36 and puts the next count at 37. Stopping
  // early still returns success, with the remaining counts at 0.
  for (int32_t g = 0; g < kNavPortGroups; ++g) {
    uint32_t n = 0;
    if (at >= e.RecordSize || !NavStationU8(c, e.Record + at, n)) break;
    if (n > uint32_t(g == 0 ? 10 : 12)) break;
    ++at;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i, at += 4) {
      float value = 0;
      if (uint64_t(at) + 4 > e.RecordSize) break;
      p.Values[g][i] = NavStationFloat(c, e.Record + at, value) ? value : 0;
      ++kept;
    }
    p.Count[g] = uint8_t(kept);
    // A group with a single value is constant over the year; two or more set its bit in the mask.
    if (n >= 2) p.VariationMask |= 1u << g;
    if (kept < n) break;
  }
  return kReaderOk;
}

}  // namespace

// Without a reference the record must itself be a standard port. With one, times and height
// differences come from this record, and the port values from the reference.
uint32_t NavReadPortTide(const NavStationContext& c, uint32_t id, const NavStationEntry& entry,
                         NavTideStation& station) {
  station = NavTideStation{};
  station.Zone = ReaderZone(c, entry);
  if (entry.ReferenceOffset == 0) {
    station.Family = kNavFamilyStandardPort;
    if ((entry.TypeWord & 0xF0) != 0x80 && (entry.TypeWord & 0xF0) != 0x90) return kNavFamilyUnhandled;
    return ReaderStandardPort(c, entry, station);
  }
  station.Family = kNavFamilySecondaryPort;
  station.TwoTimes = (entry.TypeWord & 8) != 0;
  for (int32_t i = 0; i < 8; ++i) {
    station.TimePresent[i] = ReaderFloat(c, entry, 16 + 4 * i, station.TimePoints[i]);
    // Minutes to seconds, held within ten days either way so that every
    // later sum of times stays exact in 64 bits.
    station.TimePoints[i] = std::clamp(station.TimePoints[i] * 60.0f, -864000.0f, 864000.0f);
  }
  NavStationEntry standard;
  if (const uint32_t r = NavReadStationEntry(c, id, entry.ReferenceOffset, standard); r != kReaderOk)
    return r;
  const uint32_t family = standard.TypeWord & 0xF0;
  if (family != 0x80 && family != 0x90) return kNavReferenceFamily;
  // Height differences carry no unit of their own, so the standard port has to be loaded before
  // they can be converted.
  const bool feet = (standard.TypeWord & 3) == 1;
  for (int32_t i = 0; i < 4; ++i) {
    station.HeightPresent[i] = ReaderFloat(c, entry, 48 + 4 * i, station.HeightDifferences[i]);
    if (feet) station.HeightDifferences[i] = float(FeetToMetres(station.HeightDifferences[i]));
  }
  // Twelve floats from byte 64 end at 112, so the monthly corrections count as present only when
  // the record holds them all.
  if (entry.RecordSize >= 112) {
    station.HasMonthly = true;
    for (int32_t m = 0; m < 12; ++m)
      if (!ReaderFloat(c, entry, 64 + 4 * m, station.MonthlyCorrections[m]))
        station.MonthlyCorrections[m] = 0;
  }
  const NavStationFamily keep = station.Family;
  const int32_t zone = station.Zone;
  // From here Port, PortType, Levels and ReferenceZone describe the standard port, while the times
  // and differences read above remain the secondary's.
  const uint32_t r = ReaderStandardPort(c, standard, station);
  station.Family = keep;
  station.Zone = zone;
  return r;
}

// ---- Dispatch ------------------------------------------------------------

uint32_t NavReadTideStation(const NavStationContext& c, uint32_t object, NavTideStation& station) {
  uint32_t id = 0, offset = 0;
  if (const uint32_t r = NavFindTableId(c, kNavTideTable, id); r != kReaderOk) return r;
  // An object with no entry in the tide table is reported as a missing value, so callers see the
  // same code as for a record without usable constituents.
  if (const uint32_t r = NavStationEntryOffset(c, object, id, offset); r != kReaderOk)
    return r == kNavNoStationEntry ? kNavValueMissing : r;
  NavStationEntry entry;
  if (const uint32_t r = NavReadStationEntry(c, id, offset, entry); r != kReaderOk) return r;
  return NavReadTideFamily(c, id, entry, station);
}

uint32_t NavReadTideFamily(const NavStationContext& c, uint32_t tableId, const NavStationEntry& entry,
                           NavTideStation& station) {
  // Only the upper half of the byte selects the family; the low bits carry units and flags. 0x91,
  // for example, goes to the port reader as 0x90 with heights in feet.
  switch (entry.TypeWord & 0xF0) {
    case 0x00:
    case 0x40: return NavReadHarmonicTide(c, tableId, entry, station);
    case 0x20:
    case 0x80:
    case 0x90: return NavReadPortTide(c, tableId, entry, station);
    default: return kNavFamilyUnhandled;
  }
}

uint32_t NavReadStreamStation(const NavStationContext& c, uint32_t object, NavStreamStation& station) {
  uint32_t id = 0, offset = 0;
  if (const uint32_t r = NavFindTableId(c, kNavStreamTable, id); r != kReaderOk) return r;
  if (const uint32_t r = NavStationEntryOffset(c, object, id, offset); r != kReaderOk)
    return r == kNavNoStationEntry ? kNavValueMissing : r;
  NavStationEntry entry;
  if (const uint32_t r = NavReadStationEntry(c, id, offset, entry); r != kReaderOk) return r;
  return NavReadStreamFamily(c, id, entry, station);
}

uint32_t NavReadStreamFamily(const NavStationContext& c, uint32_t tableId, const NavStationEntry& entry,
                             NavStreamStation& station) {
  // The same code can mean something else here: 0x20 is a table of stream rows, while in the tide
  // table it leads to the port reader.
  switch (entry.TypeWord & 0xF0) {
    case 0x00:
    case 0x40: return NavReadHarmonicStream(c, tableId, entry, station);
    case 0x20: return NavReadStreamTable(c, entry, station);
    default: return kNavFamilyUnhandled;
  }
}

// Reads thirteen rows of directions and rates, then the standard port they refer to, which ends up
// in station.Standard. It takes no table id because the reference lies in the tide table, not in
// the stream's own.
uint32_t NavReadStreamTable(const NavStationContext& c, const NavStationEntry& entry,
                            NavStreamStation& station) {
  station = NavStreamStation{};
  station.Family = kNavFamilyStreamTable;
  // The zone is in minutes, as in every other record.
  station.Zone = ReaderZone(c, entry);
  for (int32_t i = 0; i < 13; ++i) {
    // Rows are 13 bytes long and start at byte 8. The last begins at 164, so a record under 177
    // bytes fails; unlike the port groups, a partial table is not accepted.
    const uint32_t at = 8 + 13 * uint32_t(i);
    uint32_t direction = 0;
    if (uint64_t(at) + 13 > entry.RecordSize || !NavStationU16(c, entry.Record + at + 1, direction))
      return kNavValueMissing;
    NavStreamRowValues& row = station.Rows[i];
    row.Direction = int16_t(direction);
    if (!NavStationFloat(c, entry.Record + at + 3, row.RateA) ||
        !NavStationFloat(c, entry.Record + at + 9, row.RateB))
      return kNavValueMissing;
  }
  if (const uint32_t r = NavStreamTableCheck(station); r != kReaderOk) return r;
  if (entry.ReferenceKind != uint32_t(kNavTideTable) || entry.ReferenceOffset == 0)
    return kNavReferenceFamily;
  uint32_t tideId = 0;
  // The reference offset counts from the start of the tide table, so that table's id has to be
  // looked up before the entry can be read.
  if (const uint32_t r = NavFindTableId(c, kNavTideTable, tideId); r != kReaderOk) return r;
  NavStationEntry standard;
  if (const uint32_t r = NavReadStationEntry(c, tideId, entry.ReferenceOffset, standard); r != kReaderOk)
    return r;
  // A secondary port is refused as the reference. This also ensures that the call below takes its
  // standard port branch, where the type is checked.
  if (standard.ReferenceOffset != 0) return kNavReferenceFamily;
  return NavReadPortTide(c, tideId, standard, station.Standard);
}

}  // namespace Orvane
