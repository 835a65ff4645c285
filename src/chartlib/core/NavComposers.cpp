// The sentence composers of the five languages: 22 slots each, sharing one
// operation where the word order agrees. A phrase row comes from a chart
// byte by arithmetic; a byte outside its range gives no piece rather than
// another row's words.

#include <array>
#include <cstring>

#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavText.h"

namespace Orvane {

namespace {

// Word-order families.
enum Family { kEn, kFr, kEs, kDe, kIt };

// Appends pieces to the caller's buffer, which must already hold a terminated string; each
// composer therefore clears b[0] before its first Put. It owns neither the buffer nor the language
// table.
struct Sentence {
  char* b;
  const NavTextLanguage& l;
  void Put(const char* s) { NavTextAppend(b, s); }
  void P(int32_t row) { Put(NavCorePhraseText(l, row)); }
  int32_t Length() const { return static_cast<int32_t>(std::strlen(b)); }
};

// A row from a chart byte: `base` + v (wrapping as a byte), used only when v
// lies in first..last.
int32_t Row(int32_t v, int32_t first, int32_t last, int32_t base) {
  // The cast lets a negative base reach the high rows: v = 3 with base -107 is -104, which becomes
  // row 152. The range test comes first, so a stray byte can't wrap onto another group's row.
  if (v < first || v > last) return 0;
  return static_cast<uint8_t>(v + base);
}

// The result points into the caller's list and is null when the attribute is absent or its entry
// is not a value; only the low four bits of Kind decide that.
const NavListEntry* Attribute(const NavAttributeList& list, int32_t objectClass, int32_t code) {
  int32_t i = -1;
  bool found = false;
  NavCoreFindAttribute(objectClass, code, list, i, found);
  return found && (list.Entries[i].Kind & 0x0F) == kNavEntryValue ? &list.Entries[i] : nullptr;
}

// The -1 for a missing or differently typed value lies outside every range passed to Row here, so
// it ends as row 0.
int32_t ByteOf(const NavAttributeList& list, int32_t objectClass, int32_t code) {
  const NavListEntry* e = Attribute(list, objectClass, code);
  return e && e->Value.Type == 1 ? static_cast<int32_t>(e->Value.Value & 0xFF) : -1;
}

// The first object entry whose class lies in first..last (0 when none).
int32_t ObjectIn(const NavAttributeList& list, int32_t first, int32_t last) {
  // The walk is held to the array's size as well as to Count. The first match in list order wins,
  // even if a later entry has a lower class.
  for (int32_t i = 0; i < list.Count && i < kNavMaxListEntries; ++i)
    if (list.Entries[i].Kind == kNavEntryObject && list.Entries[i].Code >= first &&
        list.Entries[i].Code <= last)
      return list.Entries[i].Code;
  return 0;
}

// The colour words of a list in one group, joined by "-"; codes past 13
// are left out.
void Colours(const NavTextLanguage& l, const uint8_t* codes, int32_t count, int32_t base, char* out) {
  out[0] = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The 13 colour words are repeated in groups that follow one another: base 15 gives rows 16 to
    // 28, 28 gives 29 to 41, and 41, 54, 67 and 80 go on the same way up to row 93. Each caller
    // picks the group for the noun it describes.
    const int32_t row = Row(codes[i], 1, 13, base);
    if (!row) continue;
    // The hyphen depends on what has been written, not on the index, so codes 20, 1, 3 give two
    // words with one hyphen between them.
    if (out[0]) NavTextAppend(out, "-");
    NavTextAppend(out, NavCorePhraseText(l, row));
  }
}

void ObjectColours(const NavTextLanguage& l, const NavAttributeList& list, int32_t objectClass, int32_t base,
                   char* out) {
  out[0] = 0;
  const NavListEntry* e = Attribute(list, objectClass, 72);
  if (!e || e->Value.Type != 2) return;
  // For a type 2 value, Value is the byte count. It is compared unsigned before the cast, so a
  // huge count is cut to the array's size instead of turning negative.
  const int32_t n = e->Value.Value > uint32_t(kNavValueBytes) ? kNavValueBytes : int32_t(e->Value.Value);
  Colours(l, e->Value.Bytes, n, base, out);
}

// A space, the name between double quotes; nothing when unnamed.
void Name(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
          int32_t objectClass, char* out) {
  out[0] = 0;
  const NavListEntry* e = Attribute(list, objectClass, 109);
  if (!e) return;
  char name[kNavBufferBytes];
  // A type 8 value is resolved through the describe context; other types go through the value
  // formatter, whose failure counts as unnamed.
  if (e->Value.Type == 8)
    NavCoreNameText(c, l, objectClass, e->Value.Value, name);
  else if (NavCoreFormatValue(c, l, 30, 109, e->Value, name) != kNavDescribeOk)
    name[0] = 0;
  if (!name[0]) return;
  // The leading space belongs to the name, so callers can append the result without testing
  // whether there is one.
  NavTextCopy(out, " \"");
  NavTextAppend(out, name);
  NavTextAppend(out, "\"");
}

// A number without the formatter's leading fill.
void Num(float x, char* out) {
  char n[64];
  out[0] = 0;
  // When formatting fails the result stays empty, and Opt then leaves the number out of the
  // sentence.
  if (!NavNumberText(n, sizeof n, x)) return;
  const char* p = n;
  while (*p == ' ') ++p;
  NavTextCopy(out, p);
}

// The characteristic word: rows 94.. for 2..20, 109.. for 21..29.
int32_t CharacterRow(int32_t v) { return v <= 20 ? Row(v, 2, 20, 92) : Row(v, 21, 29, 88); }

// Light sentences: a head (colours, characteristic and the light word in
// the language's order), then the period and range parts.
struct LightParts {
  // The colours and numbers are copies, while k points at text it does not own. All start empty,
  // so an absent attribute needs no special case when the sentence is built.
  char colours[kNavBufferBytes] = {};
  const char* k = "";
  char period[64] = {};
  char range[64] = {};
  bool hasPeriod = false, hasRange = false;
};

// The base selects the colour group: 28 for lights with a characteristic, 15 for fixed lights.
LightParts ReadLight(const NavTextLanguage& l, const NavAttributeList& list, int32_t base) {
  LightParts p;
  const NavLightValues v = NavCoreLightAttributes(list);
  if (v.HasColours) Colours(l, v.Colours, v.ColourCount, base, p.colours);
  if (v.HasCharacter) p.k = NavCorePhraseText(l, CharacterRow(v.Character));
  p.hasPeriod = v.HasPeriod;
  p.hasRange = v.HasRange;
  if (v.HasPeriod) Num(v.Period, p.period);
  if (v.HasRange) Num(v.Range, p.range);
  return p;
}

// The separators go in only together with the piece, so a missing piece leaves no stray space
// behind.
void Opt(Sentence& s, const char* before, const char* piece, const char* after = "") {
  if (!piece[0]) return;
  s.Put(before);
  s.Put(piece);
  s.Put(after);
}

// [C " "] [K] " " light   |   P15 " " light [" " K] [" " C]   |   light [" " K] [" " C]   |   [C " "] [K]
void LightHead(Sentence& s, Family f, const LightParts& p, bool withColours) {
  // Emptying c is enough to drop the colours, since Opt skips an empty piece together with its
  // space.
  const char* c = withColours ? p.colours : "";
  switch (f) {
    case kEn:
      if (withColours) {
        Opt(s, "", c, " ");
        s.Put(p.k);
      } else {
        Opt(s, "", p.k, " ");
        s.P(3);
        return;
      }
      s.Put(" ");
      s.P(3);
      return;
    case kFr:
    case kEs:
      s.P(15);
      s.Put(" ");
      s.P(3);
      Opt(s, " ", p.k);
      Opt(s, " ", c);
      return;
    case kIt:
      s.P(3);
      Opt(s, " ", p.k);
      Opt(s, " ", c);
      return;
    case kDe:
      // German never adds the light word here: the head is the colours and the characteristic
      // alone.
      Opt(s, "", c, " ");
      s.Put(p.k);
      return;
  }
}

// The word before the first measure: " with " / " con " ..., the German
// sentence has none.
void FirstJoin(Sentence& s, Family f) {
  // German still gets the single space that parts the head from the first measure.
  s.Put(" ");
  if (f == kDe) return;
  s.P(f == kIt ? 15 : 13);
  s.Put(" ");
}

// The words around the number are written even when the number is empty; only the number and the
// space before it are optional.
void PeriodPart(Sentence& s, const LightParts& p) {
  s.P(4);
  Opt(s, " ", p.period);
  s.Put(" ");
  s.P(5);
}

// Built like the period part, from phrases 6 and 7.
void RangePart(Sentence& s, const LightParts& p) {
  s.P(6);
  Opt(s, " ", p.range);
  s.Put(" ");
  s.P(7);
}

// One body serves six slots, with the slot number choosing the parts: 3 has colours, period and
// range, 4 colours and period, 5 colours and range, 6 colours only, 17 the period without colours,
// and 18 neither colours nor measures. Slot and F are compile-time constants, so each table entry
// is a function of its own.
template <int Slot, Family F>
int32_t LightSlot(const NavDescribeContext&, const NavTextLanguage& l, const NavAttributeList& list,
                  char* b) {
  b[0] = 0;
  Sentence s{b, l};
  const LightParts p = ReadLight(l, list, 28);
  const bool colours = Slot >= 3 && Slot <= 6;
  if (Slot == 18) {
    // The characteristic alone; German keeps the space after it.
    if (F == kEn) {
      Opt(s, "", p.k, " ");
      s.P(3);
    } else if (F == kDe) {
      Opt(s, "", p.k, " ");
    } else {
      LightHead(s, F, p, false);
    }
    return s.Length();
  }
  LightHead(s, F, p, colours);
  if (Slot == 3 || Slot == 4 || Slot == 17) {
    FirstJoin(s, F);
    PeriodPart(s, p);
    // Slot 3 joins its two measures with phrase 14, or with a bare space in German. In English the
    // tail after the head is P13, P4, the period, P5, P14, P6, the range, P7.
    if (Slot == 3) {
      s.Put(" ");
      if (F != kDe) {
        s.P(14);
        s.Put(" ");
      }
      RangePart(s, p);
    }
  } else if (Slot == 5) {
    FirstJoin(s, F);
    RangePart(s, p);
  }
  return s.Length();
}

// Fixed lights: [C " "] P8 | P15 " " P8 [" " C] | P8 [" " C], then the range.
template <int Slot, Family F>
int32_t FixedSlot(const NavDescribeContext&, const NavTextLanguage& l, const NavAttributeList& list,
                  char* b) {
  b[0] = 0;
  Sentence s{b, l};
  const LightParts p = ReadLight(l, list, 15);
  // Slot 19 is the sentence without colours; 7 and 8 show them, and only 7 goes on to the range.
  const char* c = Slot == 19 ? "" : p.colours;
  if (F == kEn || F == kDe) {
    Opt(s, "", c, " ");
    s.P(8);
  } else {
    if (F != kIt) {
      s.P(15);
      s.Put(" ");
    }
    s.P(8);
    Opt(s, " ", c);
  }
  if (Slot == 7) {
    FirstJoin(s, F);
    RangePart(s, p);
  }
  return s.Length();
}

// A light without a characteristic.
template <Family F>
int32_t PlainLight(const NavDescribeContext&, const NavTextLanguage& l, const NavAttributeList&, char* b) {
  b[0] = 0;
  Sentence s{b, l};
  if (F == kFr || F == kEs) {
    s.P(15);
    s.Put(" ");
  }
  // Spanish takes phrase 8, the one the fixed lights use, where the other four languages take
  // phrase 3.
  s.P(F == kEs ? 8 : 3);
  return s.Length();
}

// Class word, then its shape, colours and name, in the family's order.
template <Family F>
void Mark(Sentence& s, const char* colours, int32_t classRow, int32_t shapeRow, const char* name) {
  if (F == kEn || F == kDe) {
    Opt(s, "", colours, " ");
    s.P(classRow);
    // Row 0 means no known shape, and the space is then dropped with it.
    if (shapeRow) {
      s.Put(" ");
      s.P(shapeRow);
    }
  } else {
    s.P(classRow);
    if (shapeRow) {
      s.Put(" ");
      s.P(shapeRow);
    }
    Opt(s, " ", colours);
  }
  // Needs no separator or test: Name has already put a space in front, or left the string empty.
  s.Put(name);
}

template <Family F>
int32_t BuoySlot(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                 char* b) {
  b[0] = 0;
  Sentence s{b, l};
  // With no object of classes 12 to 16 this is 0, which Row also turns into no class word.
  const int32_t object = ObjectIn(list, 12, 16);
  char colours[kNavBufferBytes], name[kNavBufferBytes];
  ObjectColours(l, list, object, 41, colours);
  Name(c, l, list, object, name);
  // Classes 12 to 16 become rows 129 to 133, and shapes 1 to 8 become rows 150 to 157.
  Mark<F>(s, colours, Row(object, 12, 16, 117), Row(ByteOf(list, object, 2), 1, 8, -107), name);
  return s.Length();
}

template <Family F>
int32_t BeaconSlot(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                   char* b) {
  b[0] = 0;
  Sentence s{b, l};
  const int32_t object = ObjectIn(list, 6, 9);
  char colours[kNavBufferBytes], name[kNavBufferBytes];
  ObjectColours(l, list, object, 54, colours);
  Name(c, l, list, object, name);
  // Classes 6 to 9 become rows 135 to 138, and shapes 1 to 7 become rows 158 to 164, right after
  // the buoy shapes.
  Mark<F>(s, colours, Row(object, 6, 9, -127), Row(ByteOf(list, object, 1), 1, 7, -99), name);
  return s.Length();
}

template <Family F>
int32_t TopmarkSlot(const NavDescribeContext&, const NavTextLanguage& l, const NavAttributeList& list,
                    char* b) {
  b[0] = 0;
  Sentence s{b, l};
  char colours[kNavBufferBytes];
  // The class is fixed at 143, so the list is not searched for an object first.
  ObjectColours(l, list, 143, 67, colours);
  if (F == kEn || F == kDe) {
    Opt(s, "", colours, " ");
    s.P(11);
  } else {
    s.P(11);
    Opt(s, " ", colours);
  }
  // The shape rows carry their own separator.
  s.P(Row(ByteOf(list, 143, 135), 1, 32, -92));
  // Phrase 1 closes the sentence in each language, whether or not a shape was found.
  s.P(1);
  return s.Length();
}

template <Family F>
int32_t DaymarkSlot(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                    char* b) {
  b[0] = 0;
  Sentence s{b, l};
  char colours[kNavBufferBytes], name[kNavBufferBytes];
  ObjectColours(l, list, 40, 80, colours);
  Name(c, l, list, 40, name);
  // Shape row 0 makes Mark leave the shape out.
  Mark<F>(s, colours, 10, 0, name);
  return s.Length();
}

// The class and its phrase row are template arguments because each slot describes a single class:
// 11 with row 128, just below the other buoy classes, and 5 with row 134, just below the other
// beacon classes.
template <Family F, int Object, int ClassRow>
int32_t CardinalSlot(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list,
                     char* b) {
  b[0] = 0;
  Sentence s{b, l};
  char name[kNavBufferBytes];
  Name(c, l, list, Object, name);
  // Values 1 to 4 become rows 139 to 142.
  const int32_t quadrant = Row(ByteOf(list, Object, 11), 1, 4, -118);
  if (F == kEn || F == kDe) {
    s.P(quadrant);
    s.Put(" ");
    s.P(ClassRow);
  } else {
    s.P(ClassRow);
    if (quadrant) {
      s.Put(" ");
      s.P(quadrant);
    }
  }
  s.Put(name);
  return s.Length();
}

template <Family F>
int32_t FogSlot(const NavDescribeContext&, const NavTextLanguage& l, const NavAttributeList& list, char* b) {
  b[0] = 0;
  Sentence s{b, l};
  // Values 1 to 10 become rows 118 to 127. The kind comes before phrase 9 in English and German
  // and after it in the other languages.
  const int32_t kind = Row(ByteOf(list, 56, 26), 1, 10, 117);
  if (F == kEn || F == kDe) {
    s.P(kind);
    s.Put(" ");
    s.P(9);
  } else {
    s.P(9);
    s.Put(" ");
    s.P(kind);
  }
  return s.Length();
}

// A fixed phrase: neither the context nor the list affects it.
template <int N>
int32_t PhraseSlot(const NavDescribeContext&, const NavTextLanguage& l, const NavAttributeList&, char* b) {
  return NavTextCopy(b, NavCorePhraseText(l, N));
}

int32_t ClassSlot(const NavDescribeContext& c, const NavTextLanguage&, const NavAttributeList& list,
                  char* b) {
  b[0] = 0;
  // Guards the read of the first entry, whose class is the one named whatever else the list holds.
  if (list.Count <= 0) return 0;
  return NavObjectClassText(c, list.Entries[0].Code, b);
}

template <Family F>
constexpr NavComposer Row14() {
  // German and Italian use phrase 13 in slot 14, the others 12. As German also has 13 in slot 15,
  // its two slots read alike.
  return F == kDe || F == kIt ? &PhraseSlot<13> : &PhraseSlot<12>;
}

template <Family F>
constexpr std::array<NavComposer, kNavComposerSlots> Composers() {
  // The position in this array is the slot number a caller indexes by, so the Slot arguments below
  // must agree with their places: LightSlot<17, F> is entry 17. An entry inserted in the middle
  // would shift every later slot.
  return {&ClassSlot,
          &BuoySlot<F>,
          &BeaconSlot<F>,
          &LightSlot<3, F>,
          &LightSlot<4, F>,
          &LightSlot<5, F>,
          &LightSlot<6, F>,
          &FixedSlot<7, F>,
          &FixedSlot<8, F>,
          &FogSlot<F>,
          &TopmarkSlot<F>,
          &DaymarkSlot<F>,
          &CardinalSlot<F, 11, 128>,
          &CardinalSlot<F, 5, 134>,
          Row14<F>(),
          F == kDe ? &PhraseSlot<13> : &PhraseSlot<14>,
          &PhraseSlot<1>,
          &LightSlot<17, F>,
          &LightSlot<18, F>,
          &FixedSlot<19, F>,
          &PlainLight<F>,
          &PhraseSlot<9>};
}

constexpr auto kEnglish = Composers<kEn>();
constexpr auto kFrench = Composers<kFr>();
constexpr auto kSpanish = Composers<kEs>();
constexpr auto kGerman = Composers<kDe>();
constexpr auto kItalian = Composers<kIt>();

}  // namespace

// A const object at namespace scope has internal linkage by default; this declaration gives the
// table external linkage so that other sources can link to it.
extern const NavComposer kNavComposers[5][kNavComposerSlots];
// The rows follow the order of Family: English, French, Spanish, German, Italian. The macro spells
// out the 22 elements because a built-in array can't be initialised from a std::array; a further
// slot has to be added there too, or its pointer stays null.
const NavComposer kNavComposers[5][kNavComposerSlots] = {
#define NAV_SLOTS(t)                                                                                      \
  {                                                                                                       \
    t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15], \
        t[16], t[17], t[18], t[19], t[20], t[21]                                                          \
  }
    NAV_SLOTS(kEnglish), NAV_SLOTS(kFrench), NAV_SLOTS(kSpanish), NAV_SLOTS(kGerman), NAV_SLOTS(kItalian)
#undef NAV_SLOTS
};

}  // namespace Orvane
