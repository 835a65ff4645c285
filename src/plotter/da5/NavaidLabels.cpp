// Navaid labels: the mark prefix, the light character and colour, and the
// symbol a record is drawn with.

#include "plotter/da5/NavaidLabels.h"

#include <string_view>

#include "chartlib/NavRasterCopy.h"

namespace {

// A raster pixel of this value marks a symbol drawn at the point already.
constexpr uint32_t kNavaidSeenColour = 14;

// What TakeNavaidMark does beyond copying the row: kMorse looks for a following "(A", kRangeLights
// sets a red light at once.
enum class eNavaidMarkExtra { kNone, kMorse, kRangeLights };

// One row of the mark table. Text must be in capitals, because Take raises only the label's
// letters before comparing.
struct tNavaidMarkPrefix {
  std::string_view Text;
  int32_t Kind;
  int32_t Colours[3];
  eNavaidMarkExtra Extra;
};

// First match wins, so longer prefixes stand before their shorter starts.
constexpr int32_t kNoMarkColour = kNavaidNoColour;
// With "R" ahead of "RW", the label "RW" would become a plain red mark and leave the W unread; in
// the same way "YBY" must precede "YB", and "YB" must precede "Y".
constexpr tNavaidMarkPrefix kNavaidMarkPrefixes[] = {
    {"!", kNavaidExclamation, {kNoMarkColour, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"MB", kNavaidMB, {kNavaidBlack, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"TANK", kNavaidTank, {kNavaidBlack, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"MO", kNavaidNone, {kNoMarkColour, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kMorse},
    {"ROT", kNavaidLight, {kNavaidBlack, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"RACON", kNavaidRacon, {kNavaidMarkerColour, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"G", kNavaidOneColour, {kNavaidGreen, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"R LTS",
     kNavaidRangeLights,
     {kNoMarkColour, kNoMarkColour, kNoMarkColour},
     eNavaidMarkExtra::kRangeLights},
    {"R TR",
     kNavaidRangeLights,
     {kNoMarkColour, kNoMarkColour, kNoMarkColour},
     eNavaidMarkExtra::kRangeLights},
    {"LFL", kNavaidMultiColour, {kNavaidRed, kNavaidWhite, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"OR", kNavaidOneColour, {kNavaidOrange, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"RW", kNavaidMultiColour, {kNavaidRed, kNavaidWhite, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"R", kNavaidOneColour, {kNavaidRed, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"YBY", kNavaidMultiColour, {kNavaidYellow, kNavaidBlack, kNavaidYellow}, eNavaidMarkExtra::kNone},
    {"YB", kNavaidMultiColour, {kNavaidYellow, kNavaidBlack, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"YR", kNavaidMultiColour, {kNavaidYellow, kNavaidRed, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"Y", kNavaidOneColour, {kNavaidYellow, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"BYB", kNavaidMultiColour, {kNavaidBlack, kNavaidYellow, kNavaidBlack}, eNavaidMarkExtra::kNone},
    // Black, red, black, as its letters say.
    {"BRB", kNavaidMultiColour, {kNavaidBlack, kNavaidRed, kNavaidBlack}, eNavaidMarkExtra::kNone},
    {"BY", kNavaidMultiColour, {kNavaidBlack, kNavaidYellow, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"BW", kNavaidMultiColour, {kNavaidBlack, kNavaidWhite, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"B", kNavaidOneColour, {kNavaidBlack, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
    {"LT MARKER", kNavaidLight, {kNavaidMarkerColour, kNoMarkColour, kNoMarkColour}, eNavaidMarkExtra::kNone},
};

// "FL" stands before "F", which would otherwise match it and leave the L where the colour letter
// is expected.
constexpr std::string_view kNavaidLightCharacters[] = {"FL", "F", "ISO", "Q", "VQ", "OC"};

struct tNavaidLightColour {
  char Letter;
  int32_t Kind;
  int32_t Colour;
};
// W alone has a light kind of its own, and it is stored with black, which NavaidSymbolIndex turns
// into symbol 20.
constexpr tNavaidLightColour kNavaidLightColours[] = {
    {'W', kNavaidWhiteLight, kNavaidBlack},
    {'G', kNavaidSomeLight, kNavaidGreen},
    {'R', kNavaidSomeLight, kNavaidRed},
    {'Y', kNavaidSomeLight, kNavaidYellow},
};

// Changes only a to z, independent of locale; other bytes pass through as they are.
char NavaidUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A cursor over the label.
struct tNavaidCursor {
  // Borrows the caller's label, so the label must outlive the cursor.
  std::string_view text;
  size_t at = 0;

  bool AtEnd() const { return at >= text.size(); }
  // The '\0' at the end lets callers compare a character without a bounds check.
  char Peek() const { return AtEnd() ? '\0' : text[at]; }
  // Takes prefix (any letter case) when the text goes on with it.
  bool Take(std::string_view prefix) {
    // The subtraction is unsigned and relies on at never passing the end of the text; each step
    // forward is taken only after a check that a character is there.
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (NavaidUpper(text[at + i]) != prefix[i]) return false;
    // Moved only after a full match, so a failed Take leaves the cursor in place for the next
    // candidate.
    at += prefix.size();
    return true;
  }
  int32_t SkipBlanks() {
    int32_t n = 0;
    for (; Peek() == ' '; ++at) ++n;
    return n;
  }
  // A group "(...)" up to its closing bracket, or to the end without one.
  void SkipGroup() {
    if (Peek() != '(') return;
    while (!AtEnd() && text[at] != ')') ++at;
    // Steps over the bracket itself; an unclosed group leaves the cursor at the end.
    if (!AtEnd()) ++at;
  }
};

// Looks at the point and its four direct neighbours, because the symbol may miss the exact pixel.
// The first pixel that is not 0 decides: with 0 in the centre, 5 on the right and 14 on the left
// the answer is false. No raster means not seen.
bool NavaidSeenOnChart(const Orvane::NavRasterContext* raster, int32_t x, int32_t y) {
  if (!raster) return false;
  const int32_t offsets[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : offsets) {
    const uint32_t pixel = Orvane::NavRasterPixelAt(*raster, x + d[0], y + d[1]);
    if (pixel != 0) return pixel == kNavaidSeenColour;
  }
  return false;
}

// Without a matching row both cursor and record stay as they were, so a label may go straight on
// to its light.
void TakeNavaidMark(tNavaidCursor& cursor, tNavaidRecord& record) {
  for (const tNavaidMarkPrefix& mark : kNavaidMarkPrefixes) {
    if (!cursor.Take(mark.Text)) continue;
    record.Kind = mark.Kind;
    record.Colour1 = mark.Colours[0];
    record.Colour2 = mark.Colours[1];
    record.Colour3 = mark.Colours[2];
    const std::string_view rest = cursor.text.substr(cursor.at);
    // "MO(A)" becomes a red and white mark and its group is consumed. Any other "MO" keeps
    // kNavaidNone, with the cursor still on what follows.
    if (mark.Extra == eNavaidMarkExtra::kMorse && rest.size() >= 2 && rest[0] == '(' &&
        NavaidUpper(rest[1]) == 'A') {
      record.Kind = kNavaidMultiColour;
      record.Colour1 = kNavaidRed;
      record.Colour2 = kNavaidWhite;
      cursor.SkipGroup();
    } else if (mark.Extra == eNavaidMarkExtra::kRangeLights) {
      // Set here because these labels need no light character. TakeNavaidLight runs later and
      // leaves both values alone when it finds none.
      record.LightKind = kNavaidSomeLight;
      record.LightColour = kNavaidRed;
    }
    return;
  }
}

void TakeNavaidLight(tNavaidCursor& cursor, tNavaidRecord& record) {
  bool light = false;
  for (std::string_view character : kNavaidLightCharacters)
    if (cursor.Take(character)) {
      light = true;
      break;
    }
  if (!light) return;
  // Set before the colour is known, so a light without a colour letter still counts as one;
  // LightColour then keeps its earlier value.
  record.LightKind = kNavaidSomeLight;
  cursor.SkipGroup();
  // In "FL(2)R" the group "(2)" has been skipped by now, so the letter read is R and the light
  // becomes red.
  const char letter = NavaidUpper(cursor.Peek());
  for (const tNavaidLightColour& colour : kNavaidLightColours)
    if (colour.Letter == letter) {
      record.LightKind = colour.Kind;
      record.LightColour = colour.Colour;
      ++cursor.at;
      return;
    }
}

}  // namespace

// Reads the label strictly left to right: lead-in, mark, closing bracket, light. Then it settles
// the kind against what the chart already shows. For "[RW] FL(2)R" TextStart is 1, PrefixLength is
// 3 for "RW]", the mark is red and white and the light red. A null label is read as an empty one.
void ParseNavaidLabel(const Orvane::NavRasterContext* raster, const char* label, int32_t x, int32_t y,
                      tNavaidRecord& record) {
  record = tNavaidRecord{};
  record.SeenOnChart = NavaidSeenOnChart(raster, x, y) ? 1 : 0;
  tNavaidCursor cursor{label ? std::string_view(label) : std::string_view()};

  cursor.SkipBlanks();
  // At most one leading digit is passed over.
  if (cursor.Peek() >= '0' && cursor.Peek() <= '9') ++cursor.at;
  cursor.SkipBlanks();
  if (cursor.Peek() == '[' || cursor.Peek() == '(') {
    ++cursor.at;
    cursor.SkipBlanks();
  }
  // Taken after the digit and opening bracket, so PrefixLength counts from the mark itself.
  record.TextStart = int32_t(cursor.at);

  TakeNavaidMark(cursor, record);
  record.PrefixLength = int32_t(cursor.at) - record.TextStart;
  // Blanks before the closing bracket count towards the prefix; those skipped after it do not.
  record.PrefixLength += cursor.SkipBlanks();
  if (cursor.Peek() == ']' || cursor.Peek() == ')') {
    ++cursor.at;
    ++record.PrefixLength;
  }
  cursor.SkipBlanks();

  TakeNavaidLight(cursor, record);

  const bool hasLight = record.LightKind != kNavaidNoLight;
  // A light with no mark is shown as a light. The range test below depends on the numeric order of
  // the kinds, so a kind inserted between kNavaidMB and kNavaidMultiColour would fall under it
  // too.
  if (hasLight && record.Kind == kNavaidNone) {
    record.Kind = kNavaidLight;
  } else if (record.SeenOnChart && record.Kind >= kNavaidMB && record.Kind <= kNavaidMultiColour) {
    // The chart draws this mark itself: only its light is left to show.
    if (hasLight) {
      record.Kind = kNavaidLight;
      record.Colour1 = kNavaidBlack;
      // The mark is no longer shown, so none of its text counts as prefix; TextStart stays. In the
      // "[RW] FL(2)R" example the symbol changes from 3 to 22.
      record.PrefixLength = 0;
    } else {
      record.Kind = kNavaidNone;
    }
  }
}

// Depends on the record alone, and each switch has a fallback, so any record yields an index.
int32_t NavaidSymbolIndex(const tNavaidRecord& r) {
  switch (r.Kind) {
    case kNavaidExclamation: return 15;
    case kNavaidMB: return 16;
    case kNavaidOneColour:
      switch (r.Colour1) {
        case kNavaidRed: return 14;
        case kNavaidGreen: return 12;
        case kNavaidOrange: return 13;
        case kNavaidYellow: return 11;
        default: return 10;
      }
    case kNavaidMultiColour: {
      if (r.Colour1 == kNavaidNoColour) return 3;
      // Of the three-colour marks only black, yellow, black has its own symbol, 7; "YBY" and "BRB"
      // share 4.
      if (r.Colour3 != kNavaidNoColour)
        return r.Colour1 == kNavaidBlack && r.Colour2 == kNavaidYellow && r.Colour3 == kNavaidBlack ? 7 : 4;
      struct tPair {
        int32_t First, Second, Index;
      };
      // The order of colours matters: yellow over black gives 5, black over yellow 8. A pair not
      // listed falls back to 3, the red and white symbol.
      constexpr tPair kPairs[] = {{kNavaidRed, kNavaidWhite, 3},
                                  {kNavaidYellow, kNavaidBlack, 5},
                                  {kNavaidYellow, kNavaidRed, 6},
                                  {kNavaidBlack, kNavaidYellow, 8},
                                  {kNavaidBlack, kNavaidWhite, 9}};
      for (const tPair& p : kPairs)
        if (r.Colour1 == p.First && r.Colour2 == p.Second) return p.Index;
      return 3;
    }
    case kNavaidLight:
      // Goes by LightColour; Colour1 plays no part for a light.
      switch (r.LightColour) {
        case kNavaidBlack: return 20;
        case kNavaidRed: return 22;
        case kNavaidGreen: return 21;
        case kNavaidYellow: return 23;
        default: return 24;
      }
    case kNavaidRacon: return 18;
    case kNavaidRangeLights: return 19;
    // Reached by kNavaidNone and also by kNavaidTank, which has no case of its own.
    default: return 17;
  }
}
