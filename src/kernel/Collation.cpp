/*
 * Orders strings by two weight tables indexed by 16-bit code: table A gives an accented letter the
 * weight of its base letter, table B ranks it just behind. The comparisons look units up in these
 * tables, which are built on first use. FindInSortedList runs a binary search over a list it sees
 * only through a fetch callback, and StepAlphabeticSearchChar combines it with the
 * neighbouring-weight functions to change the character at a cursor to one that an entry offers.
 * The list must be sorted by the table that strict selects, or the search misses entries.
 */
#include "kernel/Collation.h"

#include <array>
#include <initializer_list>

namespace {

// The highest weight in the tables. The comparisons do not skip it, so in Compare such a unit
// sorts behind letters, digits and signs.
constexpr uint16_t kIgnoredWeight = 32767;

// A base letter, its weight, and its accented forms in table B order
// (acute, grave, circumflex, diaeresis, tilde, ring, macron, breve, ogonek,
// dot, caron, then ligatures and related letters), upper and lower case
// each.
struct tLetter {
  uint16_t Upper;
  uint16_t Lower;
  uint16_t Weight;
  // The position in the list, counted from 1, is added to Weight in table B, so a list must stay
  // shorter than the gap to the next letter: the 11 forms of A reach 481, below B at 490. A pair
  // of cases needs the same position in both lists to compare equal.
  std::initializer_list<uint16_t> UpperForms;
  std::initializer_list<uint16_t> LowerForms;
};

// Letters with many accented forms are followed by a gap of 20, the others
// by 10.
const tLetter kLatin[] = {
    {'A',
     'a',
     470,
     {0xC1, 0xC0, 0xC2, 0xC4, 0xC3, 0xC5, 0x100, 0x102, 0x104, 0x1CD, 0xC6},
     {0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0x101, 0x103, 0x105, 0x1CE, 0xE6}},
    {'B', 'b', 490, {}, {}},
    {'C', 'c', 500, {0x106, 0x108, 0x10A, 0x10C, 0xC7}, {0x107, 0x109, 0x10B, 0x10D, 0xE7}},
    {'D', 'd', 510, {0x10E, 0x110, 0xD0}, {0x10F, 0x111, 0xF0}},
    {'E',
     'e',
     520,
     {0xC9, 0xC8, 0xCA, 0xCB, 0x112, 0x114, 0x116, 0x118, 0x11A},
     {0xE9, 0xE8, 0xEA, 0xEB, 0x113, 0x115, 0x117, 0x119, 0x11B}},
    {'F', 'f', 540, {}, {}},
    {'G', 'g', 550, {0x11C, 0x11E, 0x120, 0x122, 0x1E6}, {0x11D, 0x11F, 0x121, 0x123, 0x1E7}},
    {'H', 'h', 570, {0x124, 0x126}, {0x125, 0x127}},
    {'I',
     'i',
     580,
     {0xCD, 0xCC, 0xCE, 0xCF, 0x128, 0x12A, 0x12C, 0x12E, 0x130, 0x1CF, 0x132},
     {0xED, 0xEC, 0xEE, 0xEF, 0x129, 0x12B, 0x12D, 0x12F, 0x131, 0x1D0, 0x133}},
    {'J', 'j', 600, {0x134}, {0x135}},
    {'K', 'k', 610, {0x136}, {0x137, 0x138}},
    {'L', 'l', 620, {0x139, 0x13D, 0x13B, 0x13F, 0x141}, {0x13A, 0x13E, 0x13C, 0x140, 0x142}},
    {'M', 'm', 640, {}, {}},
    {'N', 'n', 650, {0x143, 0xD1, 0x147, 0x145, 0x14A}, {0x144, 0xF1, 0x148, 0x146, 0x14B, 0x149}},
    {'O',
     'o',
     670,
     {0xD3, 0xD2, 0xD4, 0xD6, 0xD5, 0xD8, 0x14C, 0x14E, 0x150, 0x1D1, 0x152},
     {0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xF8, 0x14D, 0x14F, 0x151, 0x1D2, 0x153}},
    {'P', 'p', 690, {}, {}},
    {'Q', 'q', 700, {}, {}},
    {'R', 'r', 710, {0x154, 0x158, 0x156}, {0x155, 0x159, 0x157}},
    {'S', 's', 720, {0x15A, 0x15C, 0x160, 0x15E, 0x218}, {0x15B, 0x15D, 0x161, 0x15F, 0x219, 0xDF, 0x17F}},
    {'T', 't', 740, {0x164, 0x162, 0x166, 0x21A, 0xDE}, {0x165, 0x163, 0x167, 0x21B, 0xFE}},
    {'U',
     'u',
     750,
     {0xDA, 0xD9, 0xDB, 0xDC, 0x168, 0x16A, 0x16C, 0x16E, 0x170, 0x172, 0x1D3},
     {0xFA, 0xF9, 0xFB, 0xFC, 0x169, 0x16B, 0x16D, 0x16F, 0x171, 0x173, 0x1D4}},
    {'V', 'v', 770, {}, {}},
    {'W', 'w', 780, {0x174}, {0x175}},
    {'X', 'x', 790, {}, {}},
    {'Y', 'y', 800, {0xDD, 0x176, 0x178}, {0xFD, 0x177, 0xFF}},
    {'Z', 'z', 820, {0x179, 0x17B, 0x17D}, {0x17A, 0x17C, 0x17E}},
};

// Codes the constructor does not set, such as U+0000 and those above U+04FF, keep weight 0 and
// compare equal to one another. Later assignments overwrite earlier ones, so the order of the
// steps in the constructor matters.
struct tTables {
  std::array<uint16_t, 65536> A{};
  std::array<uint16_t, 65536> B{};

  void Both(uint32_t code, uint16_t weight) { A[code] = B[code] = weight; }
  void Letter(uint16_t upper, uint16_t lower, uint16_t weight, std::initializer_list<uint16_t> upperForms,
              std::initializer_list<uint16_t> lowerForms) {
    Both(upper, weight);
    Both(lower, weight);
    for (std::initializer_list<uint16_t> forms : {upperForms, lowerForms}) {
      // Ranks start afresh for the lower-case list, so U+00C1 and U+00E1 both get 470 in table A
      // and 471 in table B.
      uint16_t rank = 1;
      for (uint16_t c : forms) {
        A[c] = weight;
        B[c] = static_cast<uint16_t>(weight + rank++);
      }
    }
  }
  // Reads the base letter's weight from table A, so the base must already have its final weight.
  // U+0386 on base U+0391 gets 2470 in table A and 2471 in table B.
  void Variant(uint16_t upper, uint16_t lower, uint16_t base, uint16_t rank) {
    A[upper] = A[lower] = A[base];
    B[upper] = B[lower] = static_cast<uint16_t>(A[base] + rank);
  }

  tTables() {
    // Everything of U+0001..U+04FF first gets a weight of its own, ordered by
    // block and code; letters, digits and punctuation then take theirs.
    for (uint32_t c = 0x01; c <= 0x1F; ++c) Both(c, 1);
    for (uint32_t c = 0x80; c <= 0x9F; ++c) Both(c, 1);
    // Runs from 335 to 365; the multiplication and division signs follow at 366 and 367, still
    // below the digits.
    for (uint32_t c = 0xA1; c <= 0xBF; ++c) Both(c, static_cast<uint16_t>(335 + (c - 0xA1)));
    Both(0xD7, 366);
    Both(0xF7, 367);
    for (uint32_t c = 0x180; c <= 0x24F; ++c) Both(c, static_cast<uint16_t>(830 + (c - 0x180)));
    for (uint32_t c = 0x250; c <= 0x36F; ++c) Both(c, static_cast<uint16_t>(1100 + (c - 0x250)));
    for (uint32_t c = 0x370; c <= 0x3FF; ++c) Both(c, static_cast<uint16_t>(2300 + (c - 0x370)));
    for (uint32_t c = 0x400; c <= 0x4FF; ++c) Both(c, static_cast<uint16_t>(3900 + (c - 0x400)));

    Both(0x20, 10);
    Both(0x0A, 10);
    Both(0x0D, 10);
    Both(0x09, kIgnoredWeight);
    Both(0xA0, kIgnoredWeight);
    Both(0x7F, kIgnoredWeight);
    // With steps of ten these ranges join without overlap: 20 to 160, 170 to 230, 240 to 290 and
    // 300 to 330. The digits take 370 to 460, just below A at 470.
    for (uint32_t c = 0x21; c <= 0x2F; ++c) Both(c, static_cast<uint16_t>(20 + 10 * (c - 0x21)));
    for (uint32_t c = 0x3A; c <= 0x40; ++c) Both(c, static_cast<uint16_t>(170 + 10 * (c - 0x3A)));
    for (uint32_t c = 0x5B; c <= 0x60; ++c) Both(c, static_cast<uint16_t>(240 + 10 * (c - 0x5B)));
    for (uint32_t c = 0x7B; c <= 0x7E; ++c) Both(c, static_cast<uint16_t>(300 + 10 * (c - 0x7B)));
    for (uint32_t c = 0x30; c <= 0x39; ++c) Both(c, static_cast<uint16_t>(370 + 10 * (c - 0x30)));
    for (const tLetter& l : kLatin) Letter(l.Upper, l.Lower, l.Weight, l.UpperForms, l.LowerForms);

    // Greek: the 24 letters from 2470, accented forms after their base.
    uint16_t weight = 2470;
    for (uint16_t c = 0x391; c <= 0x3A9; ++c) {
      // U+03A2 is unassigned, and the code 0x20 above it is the final sigma, which is placed below
      // as a variant of sigma. Skipping it uses up no weight.
      if (c == 0x3A2) continue;
      Letter(c, static_cast<uint16_t>(c + 0x20), weight, {}, {});
      weight = static_cast<uint16_t>(weight + 10);
    }
    Variant(0x3C2, 0x3C2, 0x3A3, 1);  // final sigma
    Variant(0x386, 0x3AC, 0x391, 1);
    Variant(0x388, 0x3AD, 0x395, 1);
    Variant(0x389, 0x3AE, 0x397, 1);
    Variant(0x38A, 0x3AF, 0x399, 1);
    Variant(0x3AA, 0x3CA, 0x399, 2);
    Variant(0x390, 0x390, 0x399, 3);
    Variant(0x38C, 0x3CC, 0x39F, 1);
    Variant(0x38E, 0x3CD, 0x3A5, 1);
    Variant(0x3AB, 0x3CB, 0x3A5, 2);
    Variant(0x3B0, 0x3B0, 0x3A5, 3);
    Variant(0x38F, 0x3CE, 0x3A9, 1);

    // Cyrillic: the 32 letters from 3470; further letters of the national
    // alphabets after them, accented forms after their base.
    weight = 3470;
    for (uint16_t c = 0x410; c <= 0x42F; ++c) {
      Letter(c, static_cast<uint16_t>(c + 0x20), weight, {}, {});
      weight = static_cast<uint16_t>(weight + 10);
    }
    // Here the lower case lies 0x50 above the capital, not 0x20. The weights continue from 3790 to
    // 3870 and so stay below 3900, where the block's remaining codes begin.
    for (uint16_t c : {0x402, 0x404, 0x405, 0x406, 0x408, 0x409, 0x40A, 0x40B, 0x40F}) {
      Letter(c, static_cast<uint16_t>(c + 0x50), weight, {}, {});
      weight = static_cast<uint16_t>(weight + 10);
    }
    Variant(0x401, 0x451, 0x415, 1);
    Variant(0x400, 0x450, 0x415, 2);
    Variant(0x403, 0x453, 0x413, 1);
    Variant(0x40C, 0x45C, 0x41A, 1);
    Variant(0x40D, 0x45D, 0x418, 1);
    Variant(0x40E, 0x45E, 0x423, 1);
    Variant(0x407, 0x457, 0x406, 1);
  }
};

// A local static is constructed once, even when several threads arrive together, and is ready for
// callers that run during static initialisation.
const tTables& Tables() {
  static const tTables tables;
  return tables;
}

inline uint16_t WeightOf(const tTables& t, tUnit unit, bool strict) {
  const uint16_t c = UnitCode(unit);
  return strict ? t.B[c] : t.A[c];
}

inline bool IsDigitUnit(tUnit unit) {
  const uint16_t c = UnitCode(unit);
  return c >= '0' && c <= '9';
}

// Looks at the low byte alone, so U+0120 counts as a blank just like U+0020.
inline bool IsWhiteLowByte(tUnit unit) {
  const uint16_t low = UnitCode(unit) & 0xFF;
  return (low >= 9 && low <= 13) || low == 32;
}

inline int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// A run of digits at i: the start of its significant digits, their count
// (a run of only zeros counts as one digit) and the run's end.
struct tDigitRun {
  int32_t Significant;
  int32_t Count;
  int32_t End;
};

tDigitRun ScanDigitRun(const tString& s, int32_t i) {
  tDigitRun run{i, 0, i};
  // Without a digit at i the count stays 0 and End stays at i; CompareNatural relies on the 0 to
  // rank a non-digit before a number.
  if (i >= s.Length() || !IsDigitUnit(*s.UnitAt(i))) return run;
  int32_t end = i;
  while (end < s.Length() && IsDigitUnit(*s.UnitAt(end))) ++end;
  // Stopping one short of the end keeps the last zero of an all-zero run: "007" and "000" both
  // give Significant 2, Count 1 and End 3.
  int32_t first = i;
  while (first < end - 1 && UnitCode(*s.UnitAt(first)) == '0') ++first;
  return {first, end - first, end};
}

struct tEntry {
  int32_t Index = -1;
  tString Text;
};

}  // namespace

uint16_t CollationWeightA(tUnit unit) { return Tables().A[UnitCode(unit)]; }

uint16_t CollationWeightB(tUnit unit) { return Tables().B[UnitCode(unit)]; }

namespace {

// The lowest code whose table A weight lies nearest beyond own in direction
// (+1 above, -1 below); -1 when there is none.
int32_t NearestWeightCode(int32_t own, int32_t direction) {
  const tTables& t = Tables();
  int32_t bestDistance = 0x7FFFFFFF;
  int32_t bestCode = -1;
  for (int32_t c = 0; c < 65536; ++c) {
    // Multiplying by direction makes the distance positive only on the wanted side, so one loop
    // serves both searches.
    const int32_t distance = (t.A[c] - own) * direction;
    // Strictly smaller, so the lowest code wins among equal weights. Upwards from "a" at 470 the
    // accented forms are passed over and the answer is capital "B" at 490, not "b".
    if (distance > 0 && distance < bestDistance) {
      bestDistance = distance;
      bestCode = c;
      // Weights are whole numbers, so no later code can be nearer than 1.
      if (distance == 1) break;
    }
  }
  return bestCode;
}

}  // namespace

tUnit NextCollationUnit(tUnit unit) {
  int32_t own = Tables().A[UnitCode(unit)];
  // From the top weight the step starts over near the bottom, above weight 1, so repeated steps go
  // round.
  if (own > 32766) own = 1;
  const int32_t code = NearestWeightCode(own, 1);
  return code < 0 ? unit : MakeUnit(static_cast<uint16_t>(code));
}

tUnit PrevCollationUnit(tUnit unit) {
  int32_t own = Tables().A[UnitCode(unit)];
  // Weight 0 has nothing below it, so the step back starts again from the top: above the highest
  // ordinary weight, 4155, but below 32767.
  if (own == 0) own = 32766;
  const int32_t code = NearestWeightCode(own, -1);
  return code < 0 ? unit : MakeUnit(static_cast<uint16_t>(code));
}

int32_t tString::Compare(const tString& other, int32_t n, bool strict) const {
  const tTables& t = Tables();
  const int32_t shorter = Length() < other.Length() ? Length() : other.Length();
  const int32_t count = n < shorter ? n : shorter;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t a = WeightOf(t, *UnitAt(i), strict);
    const int32_t b = WeightOf(t, *other.UnitAt(i), strict);
    if (a != b) return a < b ? -1 : 1;
  }
  // Length decides only when n reaches past the shorter string: "abc" and "abcd" are equal for n =
  // 3, while for n = 4 the first is less.
  if (count < n && Length() != other.Length()) return Length() < other.Length() ? -1 : 1;
  return 0;
}

int32_t tString::CompareSkippingBlanks(const tString& other) const {
  const tTables& t = Tables();
  int32_t i = 0, j = 0;
  for (;;) {
    while (i < Length() && IsWhiteLowByte(*UnitAt(i))) ++i;
    while (j < other.Length() && IsWhiteLowByte(*other.UnitAt(j))) ++j;
    // Blanks were skipped on both sides just before this test, so trailing blanks never count as a
    // remainder: "a b" equals "ab ".
    if (i >= Length() || j >= other.Length()) break;
    const int32_t a = t.B[UnitCode(*UnitAt(i)) & 0xFF];
    const int32_t b = t.B[UnitCode(*other.UnitAt(j)) & 0xFF];
    if (a != b) return b - a;
    ++i;
    ++j;
  }
  if (i < Length()) return 1;
  if (j < other.Length()) return -1;
  return 0;
}

int32_t tString::CompareNatural(const tString& other) const {
  const tTables& t = Tables();
  int32_t i = 0, j = 0;
  while (i < Length() && j < other.Length()) {
    const tUnit a = *UnitAt(i);
    const tUnit b = *other.UnitAt(j);
    // One digit is enough to leave this branch. A non-digit facing a digit then has a run of count
    // 0 and sorts first, and since the counts differ the comparison ends there.
    if (!IsDigitUnit(a) && !IsDigitUnit(b)) {
      const int32_t wa = t.A[UnitCode(a)];
      const int32_t wb = t.A[UnitCode(b)];
      if (wa != wb) return wa < wb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    const tDigitRun ra = ScanDigitRun(*this, i);
    const tDigitRun rb = ScanDigitRun(other, j);
    // Without leading zeros the longer run is the larger number, so "9" comes before "10" and
    // "007" equals "7". No value is computed, so long runs cannot overflow.
    if (ra.Count != rb.Count) return ra.Count < rb.Count ? -1 : 1;
    for (int32_t k = 0; k < ra.Count; ++k) {
      const int32_t wa = t.A[UnitCode(*UnitAt(ra.Significant + k))];
      const int32_t wb = t.A[UnitCode(*other.UnitAt(rb.Significant + k))];
      if (wa != wb) return wa < wb ? -1 : 1;
    }
    i = ra.End;
    j = rb.End;
  }
  if (i < Length()) return 1;
  if (j < other.Length()) return -1;
  return 0;
}

int32_t CompareCStringsByCollation(const char* a, const char* b, int32_t n) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const tTables& t = Tables();
  int32_t i = 0;
  for (; i < n; ++i) {
    const auto ca = static_cast<uint8_t>(a[i]);
    const auto cb = static_cast<uint8_t>(b[i]);
    // Tested before the weights, so that neither string is read past its terminator.
    if (ca == 0 || cb == 0) {
      if (ca == cb) return 0;
      return ca == 0 ? -1 : 1;
    }
    // Each byte is looked up as a code from 1 to 255, and table B always tells accents apart.
    const int32_t wa = t.B[ca];
    const int32_t wb = t.B[cb];
    if (wa != wb) return Sign(wa - wb);
  }
  return 0;
}

void FindInSortedList(const tString& key, int32_t count, bool wrap, void* context, tSortedListFetch fetch,
                      int32_t& foundIndex, tString& textBefore, int32_t& foundIndex2, tString& textAfter,
                      bool strict) {
  // Reset first, so an early return reports nothing found. The key must not be one of the two
  // output strings, as they are emptied before it is read.
  foundIndex = foundIndex2 = -1;
  textBefore = tString();
  textAfter = tString();
  if (count <= 0 || fetch == nullptr) return;

  // The last entry that sorts before the key over the shorter length.
  int32_t lo = 0, hi = count - 1, before = -1;
  tString entry;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    fetch(context, mid, entry);
    const int32_t shorter = entry.Length() < key.Length() ? entry.Length() : key.Length();
    // An entry that begins with the key compares equal here, so the search ends in front of the
    // first such entry. In Aden, Bali, Bari the key "Ba" gives before 0 and after 1.
    if (entry.Compare(key, shorter, strict) < 0) {
      before = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  int32_t after = before + 1;
  // The list is treated as a ring: a key in front of it gets the last entry as before, and a key
  // behind it gets the first as after. In a list of one, both can be the same entry.
  if (wrap) {
    if (before < 0) before = count - 1;
    if (after >= count) after = 0;
  }

  // Fetches entry index into text; an entry equal to the key is reported in
  // both outputs.
  auto isKey = [&](int32_t index, tString& text) {
    fetch(context, index, text);
    // The large limit makes the length count too, so an entry that merely begins with the key is
    // not a match.
    if (text.Compare(key, 32767, strict) != 0) return false;
    foundIndex = foundIndex2 = index;
    textBefore = text;
    textAfter = text;
    return true;
  };
  tString beforeText;
  // The entry found by the search sorts below the key and cannot equal it, but one reached by
  // wrapping can, as in a list of one.
  if (before >= 0 && isKey(before, beforeText)) return;
  tString afterText;
  if (after < count) {
    if (isKey(after, afterText)) return;
  } else {
    after = -1;
  }
  foundIndex = before;
  textBefore = beforeText;
  foundIndex2 = after;
  textAfter = afterText;
}

namespace {

// Bundles the arguments that stay the same between searches, with wrapping on. Run overwrites
// Before and After, so a candidate is copied out before the next search.
struct tSearch {
  int32_t Count;
  void* Context;
  tSortedListFetch Fetch;
  bool Strict;
  tEntry Before;
  tEntry After;

  void Run(const tString& key) {
    FindInSortedList(key, Count, true, Context, Fetch, Before.Index, Before.Text, After.Index, After.Text,
                     Strict);
  }
};

// The candidate begins with every unit of the prefix.
bool StartsWith(const tEntry& e, const tString& prefix, bool strict) {
  return e.Index >= 0 && e.Text.Length() >= prefix.Length() &&
         e.Text.Compare(prefix, prefix.Length(), strict) == 0;
}

// The candidate is longer than the cursor and agrees with the prefix before it.
bool FitsBeforeCursor(const tEntry& e, const tString& prefix, int32_t cursor, bool strict) {
  return e.Index >= 0 && e.Text.Length() > cursor && e.Text.Compare(prefix, cursor, strict) == 0;
}

}  // namespace

int32_t StepAlphabeticSearchChar(int32_t direction, int32_t entryCount, int32_t defaultIndex, tString& text,
                                 int32_t cursor, void* context, tSortedListFetch fetch, bool strict) {
  if (entryCount <= 0 || fetch == nullptr || cursor < 0) return defaultIndex;
  // The caller's text itself grows to cursor + 1 units and stays that long. The added zero units
  // have the lowest weight.
  if (cursor >= text.Length()) {
    while (text.Length() < cursor) text.AppendUnit(0);
    text.AppendUnit(0);
  }
  tString prefix = text.SubString(0, cursor);
  // The steps below rely on prefix ending with the unit at cursor, which they change through this
  // pointer. prefix is not resized afterwards, so the pointer stays valid.
  tUnit* last = prefix.UnitAt(cursor);
  tSearch search{entryCount, context, fetch, strict, {}, {}};
  tEntry candidate;

  if (direction > 0) {
    *last = NextCollationUnit(*last);
    // In Bali, Bari, Bonn with cursor 1, stepping on from Bali searches for "B" followed by the
    // next weight, "B". Both entries in "Ba" sort before that, so After is Bonn.
    search.Run(prefix);
    candidate = search.After;
    // In Aden, Bali, Bonn a step on from Bonn wraps to Aden, which does not share the "B" before
    // the cursor. The retry with unit 0, the lowest weight, finds Bali, the first entry that does.
    if (!StartsWith(candidate, prefix, strict) && !FitsBeforeCursor(candidate, prefix, cursor, strict)) {
      *last = 0;
      search.Run(prefix);
      candidate = search.After;
    }
  } else {
    *last = PrevCollationUnit(*last);
    search.Run(prefix);
    candidate = search.After;
    // If an entry has exactly the preceding letter, After is already the first one with it;
    // otherwise the nearest entry below is in Before.
    if (!StartsWith(candidate, prefix, strict)) {
      if (!FitsBeforeCursor(search.Before, prefix, cursor, strict)) {
        *last = MakeUnit(0x0001);
        search.Run(prefix);
      }
      candidate = search.Before;
      if (candidate.Text.Length() > cursor) {
        // Before is the last entry with its letter, so a second search with its own beginning goes
        // to the first. In Bali, Bari, Bonn a step back from Bonn at cursor 1 meets Bari, then
        // searches "Ba" and ends on Bali.
        search.Run(candidate.Text.SubString(0, cursor));
        candidate = search.After;
      }
    }
  }
  // A step may change the unit at the cursor and what follows, but not what stands before it; a
  // candidate that differs there or is too short gives defaultIndex.
  if (!FitsBeforeCursor(candidate, prefix, cursor, strict)) return defaultIndex;
  return candidate.Index;
}
