/*
 * Turns text in logical order into code units ready to draw, in two passes. The first picks
 * contextual forms for Arabic letters, carrying a flag from letter to letter, and either appends
 * the units as they come or sorts them into directional runs held by a line builder, which is
 * emptied at a line feed and at the end. The second merges lam-alef pairs and has to come last,
 * because it recognises them by the forms the first pass chose.
 */
#include "graphics/Rtl.h"

#include <algorithm>
#include <vector>

#include "graphics/ArabicForms.h"

namespace {

using tCodes = std::vector<uint16_t>;

constexpr uint16_t kLineFeed = 0x000A;

// Characters that take the direction of the text around them.
constexpr uint16_t kNeutrals[] = {' ', ',', '.', ';', ':', '?', '\'', '\\', '/', '"', '!', '@',
                                  '#', '$', '%', '^', '&', '*', '-',  '=',  '_', '+', '~', 0x00B0};
static_assert(sizeof(kNeutrals) / sizeof(kNeutrals[0]) == 24);

bool IsNeutral(uint16_t c) {
  return std::find(std::begin(kNeutrals), std::end(kNeutrals), c) != std::end(kNeutrals);
}

// A binary search, so kArabicForms must stay sorted by ascending Letter.
const tArabicForms* FormsOf(uint16_t letter) {
  const auto* end = std::end(kArabicForms);
  const auto* it = std::lower_bound(std::begin(kArabicForms), end, letter,
                                    [](const tArabicForms& f, uint16_t l) { return f.Letter < l; });
  return it != end && it->Letter == letter ? it : nullptr;
}

uint16_t Mirrored(uint16_t c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    default: return c;
  }
}
bool IsOpening(uint16_t c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(uint16_t c) { return c == ')' || c == ']' || c == '}'; }

// The ligature of lam form `lam` with alef form `alef`, or 0.
uint16_t LamAlef(uint16_t lam, uint16_t alef) {
  // Only the initial (0xFEDF) and medial (0xFEE0) lam connect to a following alef. A medial lam is
  // also joined to the letter before it, so it takes the final ligature, one code above the
  // isolated one: 0xFEE0 with 0xFE8E gives 0xFEFC.
  if (lam != 0xFEDF && lam != 0xFEE0) return 0;
  const uint16_t finalForm = lam == 0xFEE0 ? 1 : 0;
  switch (alef) {
    case 0xFE8D:
    case 0xFE8E: return 0xFEFB + finalForm;
    case 0xFE87:
    case 0xFE88: return 0xFEF9 + finalForm;
    case 0xFE83:
    case 0xFE84: return 0xFEF7 + finalForm;
    case 0xFE81:
    case 0xFE82: return 0xFEF5 + finalForm;
    default: return 0;
  }
}

// One line laid out: runs are flushed in reading order and shown in reverse.
struct tLineBuilder {
  // At most one of Ltr and Rtl holds units at a time, since the caller flushes one before adding
  // to the other; that keeps Runs in reading order.
  std::vector<tCodes> Runs;
  tCodes Ltr;  // left-to-right run, in order
  tCodes Rtl;  // right-to-left run, in logical order (shown reversed)

  void FlushLtr() {
    if (Ltr.empty()) return;
    Runs.push_back(std::move(Ltr));
    // A moved-from vector has unspecified contents, so it is cleared before reuse.
    Ltr.clear();
  }
  void FlushRtl() {
    if (Rtl.empty()) return;
    std::reverse(Rtl.begin(), Rtl.end());
    Runs.push_back(std::move(Rtl));
    Rtl.clear();
  }
  // Pending units in Ltr or Rtl are not looked at, so flush them first.
  void EmitTo(tCodes& out) {
    for (auto run = Runs.rbegin(); run != Runs.rend(); ++run) out.insert(out.end(), run->begin(), run->end());
    Runs.clear();
  }
};

}  // namespace

bool IsRightToLeftCode(uint16_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool IsRightToLeftCharacter(const tUnit* unit) {
  return unit != nullptr && IsRightToLeftCode(UnitCode(*unit));
}

tString ShapeRightToLeftText(const tString& text, bool keepLogicalOrder) {
  const int32_t n = text.Length();
  if (n == 0) return text;
  const bool k = keepLogicalOrder;

  tCodes finished;  // w
  finished.reserve(static_cast<size_t>(n) + 1);
  tLineBuilder line;
  tCodes logical;  // u when k is set: the whole output
  // Set while the previous letter took a form that connects onwards; three letters with all their
  // forms become initial, medial, final.
  bool joined = false;

  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = text.CodeAt(i);
    const bool hasNext = i + 1 < n;
    const uint16_t next = hasNext ? text.CodeAt(i + 1) : 0;
    const uint16_t prev = i > 0 ? text.CodeAt(i - 1) : 0;
    const bool rtl = IsRightToLeftCode(c);
    const bool nextRtl = hasNext && IsRightToLeftCode(next);
    const bool prevRtl = i > 0 && IsRightToLeftCode(prev);

    if (rtl) {
      // Units that already are presentation forms fall outside this range: they pass unchanged and
      // end the join.
      const tArabicForms* forms = c >= 0x0621 && c <= 0x06D3 ? FormsOf(c) : nullptr;
      if (forms == nullptr) {
        joined = false;
      } else if (!joined) {
        if (forms->Initial != 0 && nextRtl) {
          c = forms->Initial;
          joined = true;
        } else if (forms->Isolated != 0) {
          c = forms->Isolated;
        }
      } else if (nextRtl && forms->Medial != 0) {
        c = forms->Medial;
      } else {
        joined = false;
        if (forms->Final != 0)
          c = forms->Final;
        else if (forms->Isolated != 0)
          c = forms->Isolated;
      }
    } else {
      joined = false;
      if (!k) {
        // Brackets are not neutral and land in left-to-right runs. With Arabic A and B, "(AB)"
        // gives the runs ")", "BA", "(", which reversed read "(BA)".
        if (IsOpening(c) && (!hasNext || nextRtl))
          c = Mirrored(c);
        else if (IsClosing(c) && (i == 0 || prevRtl))
          c = Mirrored(c);
      }
    }

    if (k) {
      logical.push_back(c);
      continue;
    }
    if (c == kLineFeed) {
      line.FlushLtr();
      line.FlushRtl();
      line.EmitTo(finished);
      finished.push_back(kLineFeed);
      continue;
    }
    // Only the immediate neighbours count, and the end tests mean the whole text, not the line.
    const bool neutralJoinsRtl = IsNeutral(c) && (i == 0 || !hasNext || prevRtl || nextRtl);
    if (rtl || neutralJoinsRtl) {
      line.FlushLtr();
      line.Rtl.push_back(c);
    } else {
      line.FlushRtl();
      line.Ltr.push_back(c);
    }
  }
  if (k) {
    finished = std::move(logical);
  } else {
    if (!line.Ltr.empty())
      line.FlushLtr();
    else
      line.FlushRtl();
    line.EmitTo(finished);
  }

  // Lam-alef ligatures: in visual order the alef stands before the lam.
  tString result;
  result.Reserve(static_cast<int32_t>(finished.size()));
  for (size_t i = 0; i < finished.size(); ++i) {
    if (i + 1 < finished.size()) {
      const uint16_t first = finished[i], second = finished[i + 1];
      // Visual 0xFE8E, 0xFEDF is swapped back to lam, alef and yields 0xFEFB.
      const uint16_t ligature = k ? LamAlef(first, second) : LamAlef(second, first);
      if (ligature != 0) {
        result.AppendUnit(MakeUnit(ligature));
        ++i;
        continue;
      }
    }
    result.AppendUnit(MakeUnit(finished[i]));
  }
  result.SetShapedFlag(2);
  return result;
}
