// Object texts by class: one route table says what each class's text is
// and which attributes it shows; the feature descriptions and the composed
// description of an aid to navigation both go through it.

#include <cstring>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavText.h"

namespace Orvane {

namespace {

using K = NavRouteKind;

// One row of the table: the classes first to last, both included, share a route.
struct ClassRoute {
  uint8_t first, last;
  NavRoute route;
};

// The numbers after the kind are the attribute codes A, B and C in the order the label uses them;
// class 26, for example, takes 82, 83 and 84. An omitted code stays out of the lookup. The ranges
// do not overlap, so the order of rows has no effect now, but a row added over an existing range
// would be decided by whichever comes first.
constexpr ClassRoute kRoutes[] = {
    {5, 5, {K::CardinalBeacon, 11}},
    {6, 9, {K::Beacon, 72}},
    {11, 11, {K::CardinalBuoy, 11}},
    {12, 16, {K::Buoy, 72}},
    {40, 40, {K::Daymark, 72}},
    {56, 56, {K::FogSignal, 26}},
    {71, 71, {K::Light}},
    {143, 143, {K::Topmark, 135, 72}},
    {17, 17, {K::TwoMeasures, 146, 92}},
    {25, 25, {K::TwoMeasures, 146, 92}},
    {103, 103, {K::TwoMeasures, 146, 92}},
    {26, 26, {K::Range, 82, 83, 84}},
    {41, 41, {K::Range, 82, 83, 84}},
    {46, 46, {K::Range, 82, 83, 84}},
    {104, 104, {K::Range, 82, 83, 84}},
    {19, 19, {K::ClassValue, 89}},
    {101, 101, {K::ClassValue, 47}},
    {131, 131, {K::ClassValue, 62}},
    {76, 76, {K::Landmark, 36, 89}},
    {30, 30, {K::ValueName, 16}},
    {94, 94, {K::ValueName, 39}},
    {97, 97, {K::ValueName, 43}},
    {208, 208, {K::Road, 158, 230}},
    {115, 115, {K::Route, 245}},
    {154, 154, {K::FixedText, 151}},
    {214, 214, {K::Address}},
    {81, 90, {K::Empty}},
    {96, 96, {K::ValueMeasureValue, 42, 143, 151}},
    {159, 159, {K::ValueMeasureValue, 70, 143, 151}},
    {1, 1, {K::TwoValues, 120, 7}},
    {92, 92, {K::TwoValues, 120, 38}},
    {93, 93, {K::TwoValues, 120, 40}},
    {99, 99, {K::TwoValues, 120, 48}},
    {120, 120, {K::TwoValues, 120, 52}},
    {42, 42, {K::MeasureValue, 138, 84}},
    {141, 141, {K::MeasureValue, 82, 84}},
    {75, 75, {K::MeasureValue, 85, 96}},
    {4, 4, {K::ValueName, 8}},
    {18, 18, {K::ValueName, 10}},
    {39, 39, {K::ValueName, 20}},
    {43, 43, {K::ValueName, 21}},
    {44, 44, {K::ValueName, 23}},
    {59, 59, {K::ValueName, 24}},
    {62, 62, {K::ValueName, 29}},
    {65, 65, {K::ValueName, 30}},
    {66, 66, {K::ValueName, 31}},
    {67, 67, {K::ValueName, 32}},
    {107, 107, {K::ValueName, 48}},
    {108, 108, {K::ValueName, 49}},
    {112, 112, {K::ValueName, 51}},
    {123, 123, {K::ValueName, 54}},
    {124, 124, {K::ValueName, 55}},
    {125, 125, {K::ValueName, 56}},
    {128, 128, {K::ValueName, 59}},
    {129, 129, {K::ValueName, 60}},
    {130, 130, {K::ValueName, 61}},
    {134, 134, {K::ValueName, 57}},
    {216, 216, {K::ValueName, 257}},
    {2, 2, {K::ClassValue, 7}},
    {3, 3, {K::ClassValue, 99}},
    {22, 22, {K::ClassValue, 12}},
    {28, 28, {K::ClassValue, 14}},
    {29, 29, {K::ClassValue, 15}},
    {33, 33, {K::ClassValue, 18}},
    {35, 35, {K::ClassValue, 19}},
    {45, 45, {K::ClassValue, 22}},
    {77, 77, {K::ClassValue, 37}},
    {95, 95, {K::ClassValue, 41}},
    {98, 98, {K::ClassValue, 44}},
    {100, 100, {K::ClassValue, 45}},
    {118, 118, {K::ClassValue, 5}},
    {126, 126, {K::ClassValue, 108}},
    {127, 127, {K::ClassValue, 58}},
    {132, 133, {K::ClassValue, 63}},
    {144, 144, {K::ClassValue, 6}},
    {155, 155, {K::ClassValue, 67}},
    {157, 157, {K::ClassValue, 68}},
    {158, 158, {K::ClassValue, 69}},
    {24, 24, {K::ClassValue, 120}},
    {52, 52, {K::ClassValue, 120}},
    {68, 69, {K::ClassValue, 120}},
    {102, 102, {K::ClassValue, 120}},
    {106, 106, {K::ClassValue, 120}},
    {137, 137, {K::ClassValue, 120}},
    {148, 150, {K::ClassValue, 120}},
};

// The index of the attribute's entry, or -1. The label builders receive these indexes, with -1
// standing for an absent attribute.
int32_t Find(const NavAttributeList& list, int32_t objectClass, int32_t code) {
  int32_t i = -1;
  bool found = false;
  NavCoreFindAttribute(objectClass, code, list, i, found);
  return found ? i : -1;
}

// Accepts the -1 of Find, so callers need no test of their own. Only a type 2 value above zero
// counts, which sends an empty one to the class name instead of a composer.
bool HasEntries(const NavAttributeList& list, int32_t i) {
  return i >= 0 && list.Entries[i].Value.Type == 2 && list.Entries[i].Value.Value > 0;
}

// Runs one of the language's composers by number and reports success whatever it wrote. The
// functions here use slots 1 to 21 between them, so each language needs a callable composer in
// every one of those.
uint32_t Slot(const NavDescribeContext& c, const NavTextLanguage& l, const NavAttributeList& list, int32_t n,
              char* text) {
  l.Composers[n](c, l, list, text);
  return kNavDescribeOk;
}

void Capitalise(char* text) { NavTextUpperChar(text); }

}  // namespace

// The first row whose range holds the class; a class with no row gets a default NavRoute.
NavRoute NavObjectRoute(int32_t objectClass) {
  for (const ClassRoute& r : kRoutes)
    if (objectClass >= r.first && objectClass <= r.last) return r.route;
  return {};
}

// Picks the composer by which values the light has. The order matters: a missing character wins
// over everything else, and colours that are present but empty give -1, which the caller answers
// with the class name. Character 1 ignores the period, and a light without colours ignores the
// range. A light of character 2 with two colours and a period but no range gets slot 4.
int32_t NavLightSlot(const NavLightValues& light) {
  if (!light.HasCharacter) return 20;
  if (light.HasColours && light.ColourCount == 0) return -1;
  if (light.Character == 1) {
    if (!light.HasColours) return 19;
    return light.HasRange ? 7 : 8;
  }
  if (light.HasColours) {
    if (light.HasPeriod && light.HasRange) return 3;
    if (light.HasPeriod) return 4;
    return light.HasRange ? 5 : 6;
  }
  return light.HasPeriod ? 17 : 18;
}

// Writes the text of one class from a list that may describe several objects. The route names the
// attributes, Find turns them into entry indexes, and the switch picks a label builder or a
// composer.
uint32_t NavCoreObjectText(const NavDescribeContext& c, const NavTextLanguage& l, int32_t objectClass,
                           const NavAttributeList& list, char* text) {
  // The class must have its own object entry in the list; without one the function returns before
  // touching text.
  bool present = false;
  for (int32_t i = 0; i < list.Count && i < kNavMaxListEntries && !present; ++i)
    present = list.Entries[i].Kind == kNavEntryObject && list.Entries[i].Code == objectClass;
  if (!present) return kNavNoObjectEntry;

  char name[kNavBufferBytes] = {};
  const int32_t nameAt = Find(list, objectClass, 109);
  if (nameAt >= 0) {
    const NavValueRecord& v = list.Entries[nameAt].Value;
    // A type 8 value is resolved by NavCoreNameText, others by the general formatter. A failed
    // format clears the name, so a partial text is not taken for one.
    if (v.Type == 8)
      NavCoreNameText(c, l, objectClass, v.Value, name);
    else if (NavCoreFormatValue(c, l, 30, 109, v, name) != kNavDescribeOk)
      name[0] = 0;
  }
  NavLabelArgs args;
  args.ObjectClass = objectClass;
  // An empty name becomes null, which is what the Route and Address cases test before writing it.
  args.Name = name[0] ? name : nullptr;
  const NavRoute r = NavObjectRoute(objectClass);
  const int32_t a = r.A ? Find(list, objectClass, r.A) : -1;
  const int32_t b = r.B ? Find(list, objectClass, r.B) : -1;
  const int32_t third = r.C ? Find(list, objectClass, r.C) : -1;
  // Sets all three indexes on each call, so an argument left out reaches the builder as -1.
  auto with = [&](NavLabelBuilder builder, int32_t first, int32_t second = -1, int32_t last = -1) {
    args.First = first;
    args.Second = second;
    args.Third = last;
    return builder(c, l, list, args, text);
  };
  // A case that has what it needs returns from inside the switch. One that breaks out lacks a
  // required attribute and ends at the class name after the switch.
  switch (r.Kind) {
    case K::ClassName: break;
    case K::ClassValue:
      if (a >= 0) return with(NavLabelClassValue, a);
      break;
    case K::ValueName:
      if (a >= 0) return with(NavLabelValueName, a);
      break;
    case K::TwoValues:
      // Either value is enough here, and the missing one is passed as -1; the measure and range
      // kinds below insist on their first attribute.
      if (a >= 0 || b >= 0) return with(NavLabelTwoValues, a, b);
      break;
    case K::TwoMeasures:
      if (a >= 0) return with(NavLabelTwoMeasures, a, b);
      break;
    case K::Range:
      if (a >= 0) return with(NavLabelRange, a, b, third);
      break;
    case K::MeasureValue:
      if (a >= 0) return with(NavLabelMeasureValue, a, b);
      break;
    case K::ValueMeasureValue:
      if (a >= 0) return with(NavLabelValueMeasureValue, a, b, third);
      break;
    case K::Empty: return with(NavLabelEmpty, -1);
    case K::FixedText: return with(NavLabelFixedText, a);
    case K::CardinalBeacon:
      if (a >= 0) return Slot(c, l, list, 13, text);
      break;
    case K::CardinalBuoy:
      if (a >= 0) return Slot(c, l, list, 12, text);
      break;
    case K::Beacon:
      if (HasEntries(list, a)) return Slot(c, l, list, 2, text);
      break;
    case K::Buoy:
      if (HasEntries(list, a)) return Slot(c, l, list, 1, text);
      break;
    case K::Daymark:
      if (HasEntries(list, a)) return Slot(c, l, list, 11, text);
      break;
    // Attribute 26 decides between two composers, so a fog signal without it still gets a composed
    // text.
    case K::FogSignal: return Slot(c, l, list, a >= 0 ? 9 : 21, text);
    case K::Light: {
      // The route of class 71 carries no attribute codes; the light's values are gathered from the
      // list itself.
      const int32_t slot = NavLightSlot(NavCoreLightAttributes(list));
      if (slot >= 0) return Slot(c, l, list, slot, text);
      break;
    }
    case K::Topmark:
      if (a >= 0 && HasEntries(list, b)) return Slot(c, l, list, 10, text);
      break;
    case K::Landmark:
      // Without attribute 36 the label is built from 89 alone, even when that is absent too and b
      // is -1.
      if (a < 0) return with(NavLabelClassValue, b);
      return with(NavLabelValueNameValue, a, b);
    case K::Road:
      if (a >= 0) {
        // A type 1 value of 8 in attribute 158 hands the label over to attribute 230; any other
        // value is shown itself. If 230 is then missing, the class name is used.
        const bool byRoute = list.Entries[a].Value.Type == 1 && list.Entries[a].Value.Value == 8;
        if (!byRoute) return with(NavLabelValueName, a);
        if (b >= 0) return with(NavLabelValueName, b);
      }
      break;
    case K::Route:
      // Uses the name of the attribute, not its value, so no entry for it is needed. The object's
      // name follows in quotes when there is one.
      NavTextCopy(text, NavCoreAttributeNameText(l, r.A));
      if (args.Name) {
        NavTextAppend(text, " \"");
        NavTextAppend(text, args.Name);
        NavTextAppend(text, "\"");
      }
      return kNavDescribeOk;
    case K::Address: {
      // The order of this table is the order in the text. Each separator is written only after a
      // part that was found, so an absent part brings none.
      static constexpr struct {
        uint16_t code;
        const char* after;
      } kParts[] = {{221, " - "}, {223, " "}, {224, " "}, {226, " "}, {225, " "}, {106, " "}, {202, ""}};
      // Everything below may only append, so the text has to start empty when there is no name.
      text[0] = 0;
      if (args.Name) {
        NavTextCopy(text, args.Name);
        NavTextAppend(text, " ");
      }
      char piece[kNavBufferBytes];
      for (const auto& p : kParts) {
        const int32_t at = Find(list, objectClass, p.code);
        if (at < 0) continue;
        // A copy keeps the object's name and class while First moves from part to part.
        NavLabelArgs one = args;
        one.First = at;
        NavLabelValue(c, l, list, one, piece);
        NavTextAppend(text, piece);
        NavTextAppend(text, p.after);
      }
      return kNavDescribeOk;
    }
  }
  return with(NavLabelClassName, -1);
}

// Joins the aid's own text with those of its light, fog signal and topmark, all read from the same
// list. With everything present the order is aid, composer 14, light, composer 15, fog signal,
// composer 16, topmark.
uint32_t NavCoreComposedDescription(const NavDescribeContext& c, const NavTextLanguage& l,
                                    const NavAttributeList& list, bool light, bool fog, bool topmark,
                                    char* text) {
  if (list.Count <= 0) return kNavNoObjectEntry;
  // The description grows in work and reaches text only at the end, so an error on the way leaves
  // the caller's text as it was.
  char work[kNavBufferBytes] = {};
  char part[kNavBufferBytes] = {};
  char word[kNavBufferBytes] = {};
  // The first entry's code is taken as the class of the aid itself.
  uint32_t r = NavCoreObjectText(c, l, list.Entries[0].Code, list, work);
  if (NavIsError(r)) return r;
  if (light || fog) {
    NavTextAppend(work, " ");
    l.Composers[14](c, l, list, word);
    NavTextAppend(work, word);
    NavTextAppend(work, " ");
    // The light takes this place when both are asked for, and the fog signal is added below; a fog
    // signal alone is written here.
    r = NavCoreObjectText(c, l, light ? 71 : 56, list, part);
    if (NavIsError(r)) return r;
    NavTextAppend(work, part);
    if (light && fog) {
      NavTextAppend(work, " ");
      l.Composers[15](c, l, list, word);
      NavTextAppend(work, word);
      NavTextAppend(work, " ");
      r = NavCoreObjectText(c, l, 56, list, part);
      if (NavIsError(r)) return r;
      NavTextAppend(work, part);
    }
  }
  // Runs with or without a topmark. No space is put before its text, unlike the words of composers
  // 14 and 15.
  l.Composers[16](c, l, list, word);
  NavTextAppend(work, word);
  if (topmark) {
    r = NavCoreObjectText(c, l, 143, list, part);
    if (NavIsError(r)) return r;
    Capitalise(part);
    NavTextAppend(work, " ");
    NavTextAppend(work, part);
  }
  NavTextCopy(text, work);
  return kNavDescribeOk;
}

}  // namespace Orvane
