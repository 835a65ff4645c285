/*
 * Holds the fixed table of data types and turns a data item (type, modifier, instance, flags) into
 * its unit class, its caption, its group and the answer whether a pick list may offer it. The
 * table is indexed by the data type number, so the functions that read a row check the range
 * first. GetDataCaption puts a caption together from a joined phrase or the table's name, the
 * modifier text and the instance text; tDataValue only hands in its own ident and caption.
 * Grouping reads the table after device and modifier have had their say, and selection uses only
 * its size.
 */
#include "format/DataCatalogue.h"

#include "device/ModelTable.h"
#include "gps/PackageGPS.h"
#include "graphics/GlyphSets.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "n2k/Vekt2kHost.h"
#include "storage/values/DataValue.h"

// Unit class, group, long name, short name, description; by data type.
const tDataTypeRow DataTypeCatalogue[kDataTypeCount] = {
    {2, 0, 613, 1334, 1335},    // 0
    {27, 0, 190, 190, 1336},    // 1
    {27, 0, 190, 190, 1336},    // 2
    {27, 0, 190, 190, 1336},    // 3
    {1, 0, 1337, 1338, 191},    // 4
    {4, 0, 636, 1228, 1339},    // 5
    {4, 1, 630, 1340, 1341},    // 6
    {27, 1, 1342, 1347, 1343},  // 7
    {4, 1, 9, 1230, 1344},      // 8
    {0, 1, 638, 131, 1348},     // 9
    {27, 1, 649, 1345, 1346},   // 10
    {0, 1, 653, 1350, 1349},    // 11
    {0, 1, 752, 192, 1351},     // 12
    {20, 2, 625, 1352, 1353},   // 13
    {21, 2, 765, 1354, 1355},   // 14
    {20, 2, 193, 194, 1439},    // 15
    {20, 2, 1356, 1357, 1358},  // 16
    {21, 2, 1359, 1360, 1361},  // 17
    {20, 2, 195, 196, 1362},    // 18
    {0, 2, 763, 1363, 1364},    // 19
    {0, 3, 197, 198, 1365},     // 20
    {0, 3, 1366, 1367, 1440},   // 21
    {21, 3, 1441, 1368, 1369},  // 22
    {22, 4, 639, 639, 1370},    // 23
    {20, 4, 762, 762, 1371},    // 24
    {20, 4, 263, 264, 199},     // 25
    {23, 4, 1372, 200, 1373},   // 26
    {7, 7, 1374, 201, 1375},    // 27
    {8, 7, 1376, 202, 1377},    // 28
    {8, 7, 1378, 1442, 1379},   // 29
    {6, 11, 1380, 1380, 742},   // 30
    {7, 11, 1381, 203, 757},    // 31
    {5, 11, 1811, 1812, 1811},  // 32
    {9, 11, 648, 204, 1443},    // 33
    {9, 5, 648, 204, 1443},     // 34
    {0, 11, 776, 205, 206},     // 35
    {13, 8, 1733, 1821, 1733},  // 36
    {25, 8, 1751, 1752, 1751},  // 37
    {8, 8, 1731, 1732, 1731},   // 38
    {12, 8, 1758, 1758, 1758},  // 39
    {24, 8, 1801, 1802, 1801},  // 40
    {24, 8, 1803, 1804, 1803},  // 41
    {13, 8, 1816, 1817, 1816},  // 42
    {24, 8, 1754, 1755, 1754},  // 43
    {11, 8, 1756, 1757, 1756},  // 44
    {11, 8, 1761, 1762, 1761},  // 45
    {11, 8, 1765, 1766, 1765},  // 46
    {11, 8, 1763, 1764, 1763},  // 47
    {26, 8, 1789, 1789, 1790},  // 48
    {8, 8, 1378, 1442, 1379},   // 49
    {14, 8, 1744, 1745, 1744},  // 50
    {25, 8, 1844, 1845, 1844},  // 51
    {25, 8, 1805, 1806, 1805},  // 52
    {25, 8, 1807, 1808, 1807},  // 53
    {4, 0, 1382, 207, 208},     // 54
    {13, 8, 1818, 1819, 1820},  // 55
    {16, 8, 1734, 1735, 1736},  // 56
    {16, 8, 1737, 1738, 1739},  // 57
    {16, 8, 1740, 1741, 1742},  // 58
    {16, 8, 986, 1793, 1794},   // 59
    {15, 9, 1860, 1861, 1867},  // 60
    {15, 9, 1771, 1772, 1781},  // 61
    {11, 9, 1759, 1760, 1759},  // 62
    {0, 9, 1864, 1865, 1866},   // 63
    {0, 9, 1768, 1769, 1770},   // 64
    {11, 9, 1852, 1853, 1852},  // 65
    {11, 9, 1856, 1857, 1856},  // 66
    {11, 9, 1854, 1855, 1854},  // 67
    {12, 9, 1887, 1888, 1887},  // 68
    {15, 9, 1858, 1859, 1867},  // 69
    {15, 9, 1901, 1902, 1781},  // 70
    {11, 9, 1850, 1851, 1850},  // 71
    {23, 8, 1372, 200, 1373},   // 72
    {27, 8, 1328, 1328, 1328},  // 73
    {27, 8, 1328, 1328, 1328},  // 74
    {27, 8, 1328, 1328, 1328},  // 75
    {16, 8, 1883, 1883, 1868},  // 76
    {16, 8, 1846, 1846, 1868},  // 77
    {16, 8, 1776, 1776, 1868},  // 78
    {18, 8, 1847, 1847, 1868},  // 79
    {18, 8, 1777, 1777, 1868},  // 80
    {27, 8, 1773, 1774, 1775},  // 81
    {24, 8, 1783, 1784, 1785},  // 82
    {16, 8, 1822, 1823, 1824},  // 83
    {27, 8, 1842, 1843, 1842},  // 84
    {27, 8, 1328, 1328, 1328},  // 85
    {27, 8, 1328, 1328, 1328},  // 86
    {27, 8, 1328, 1328, 1328},  // 87
    {9, 8, 1328, 1328, 1328},   // 88
    {27, 8, 1328, 1328, 1328},  // 89
    {27, 8, 1328, 1328, 1328},  // 90
    {27, 8, 1328, 1328, 1328},  // 91
    {27, 8, 1328, 1328, 1328},  // 92
    {16, 8, 1328, 1328, 1328},  // 93
    {27, 8, 1328, 1328, 1328},  // 94
    {27, 8, 1328, 1328, 1328},  // 95
    {28, 4, 1312, 639, 1370},   // 96
    {29, 4, 1313, 762, 1371},   // 97
    {16, 8, 1896, 1897, 1328},  // 98
    {4, 8, 1894, 1895, 1328},   // 99
    {16, 8, 2019, 1328, 1328},  // 100
    {4, 8, 1328, 1328, 1328},   // 101
    {16, 8, 1898, 1899, 1328},  // 102
    {0, 8, 1328, 1328, 1328},   // 103
    {4, 8, 1328, 1328, 1328},   // 104
    {0, 8, 1328, 1328, 1328},   // 105
    {16, 8, 1328, 1328, 1328},  // 106
    {4, 8, 9, 1230, 1344},      // 107
    {16, 8, 1328, 1328, 1328},  // 108
    {16, 8, 1328, 1328, 1328},  // 109
    {0, 8, 1328, 1328, 1328},   // 110
    {13, 8, 1328, 1328, 1328},  // 111
    {0, 8, 1328, 1328, 1328},   // 112
    {27, 8, 1328, 1328, 1328},  // 113
    {27, 8, 1810, 1328, 1328},  // 114
    {27, 8, 1809, 1328, 1328},  // 115
    {27, 8, 38, 1328, 1328},    // 116
    {27, 8, 1800, 1328, 1328},  // 117
    {0, 8, 1780, 1328, 1328},   // 118
    {27, 8, 1863, 1328, 1328},  // 119
    {27, 8, 1328, 1328, 1328},  // 120
    {27, 8, 1328, 1328, 1328},  // 121
    {0, 8, 1328, 1328, 1328},   // 122
    {0, 8, 1328, 1328, 1328},   // 123
    {6, 8, 1903, 1862, 1328},   // 124
    {0, 8, 1778, 1328, 1328},   // 125
    {16, 8, 1840, 1905, 1328},  // 126
    {6, 8, 1841, 1900, 1328},   // 127
    {9, 8, 1874, 1328, 1328},   // 128
    {27, 8, 1885, 1328, 1328},  // 129
    {27, 8, 1882, 1328, 1328},  // 130
    {27, 8, 1878, 1328, 1328},  // 131
    {27, 8, 1875, 1328, 1328},  // 132
    {8, 8, 1328, 1328, 1328},   // 133
    {20, 8, 1328, 1328, 1328},  // 134
    {27, 8, 1328, 1328, 1328},  // 135
    {27, 8, 1328, 1328, 1328},  // 136
    {27, 8, 1328, 1328, 1328},  // 137
    {27, 8, 1328, 1328, 1328},  // 138
    {22, 8, 1884, 1328, 1328},  // 139
    {6, 8, 1833, 1892, 1873},   // 140
    {4, 8, 1382, 207, 208},     // 141
    {4, 8, 1883, 1883, 1328},   // 142
    {16, 8, 1846, 1846, 1328},  // 143
    {16, 8, 1776, 1776, 1328},  // 144
    {18, 8, 1847, 1847, 1328},  // 145
    {18, 8, 1777, 1777, 1328},  // 146
    {4, 8, 636, 1228, 1339},    // 147
    {6, 8, 743, 1338, 743},     // 148: short name "Speed"; 18 is speed over ground's short modifier, none
    {6, 8, 1876, 1877, 1876},   // 149
    {6, 8, 1872, 1889, 1872},   // 150
    {17, 8, 1890, 1891, 1328},  // 151
    {27, 8, 2005, 1328, 1328},  // 152
    {6, 8, 1886, 1904, 1328},   // 153
    {7, 8, 2006, 2007, 1328},   // 154
    {7, 8, 2008, 2009, 1328},   // 155
    {7, 8, 2010, 2010, 1328},   // 156
    {5, 8, 2011, 2016, 1328},   // 157
    {5, 8, 2012, 2017, 1328},   // 158
    {5, 8, 2013, 2015, 1328},   // 159
    {5, 8, 2014, 2009, 1328},   // 160
    {24, 8, 2020, 2021, 1328},  // 161
};

// A type outside the table, negative ones included, gets kNoUnitClass instead of an index past the
// rows. Type 30, for example, gives 6 and type 31 gives 7.
int32_t GetDataTypeUnitClass(int32_t dataType) {
  return dataType >= 0 && dataType < kDataTypeCount ? DataTypeCatalogue[dataType].UnitClass : kNoUnitClass;
}

namespace {

// Caps only the upper end, so that high modifiers share the last phrase of a choice; a negative
// value passes through unchanged.
int32_t AtMost(int32_t value, int32_t limit) { return value < limit ? value : limit; }

tString Phrase(int32_t id, int32_t selector) { return tString(GetPhrase(id, selector)); }
// For long modifiers: GetDataCaption puts them in front of the name, and the two would otherwise
// run together.
tString WithBlank(const tCharRef& text) {
  tString result(text);
  result.AppendChar(' ');
  return result;
}

// Items whose modifier and name read as one phrase: each language orders
// and joins such words its own way ("Fahrt über Grund", not "Grund Fahrt"),
// so the caption of each such pair is a phrase of its own. The short phrase
// is the whole short caption ("Sea temp"), since a name glued to its short
// modifier reads as no word ("TempSea"); 0 keeps the composed caption.
// Modifiers a kind does not name fall back on the kind's bare name.
struct tJoinedCaption {
  int32_t Type;
  // Both ends are inclusive; a row for a single modifier names it twice.
  int32_t FirstModifier, LastModifier;
  int32_t LongPhrase, ShortPhrase;
};
// The ranges of one type must not overlap, as the first match wins. Type 31 leaves out 14 to 31 on
// purpose of the lookup: those get no row and take the composed, numbered caption. Where
// ShortPhrase is 0, as for types 43 and 44, the short caption is composed; since their short
// modifier text is empty, type 43 shows its bare short name 1755 for every fluid.
constexpr tJoinedCaption kJoinedCaptions[] = {
    // speeds: over ground, through the water, pitot, made good, trip average
    // and maximum; further speeds are numbered by the instance text
    {30, 0, 0, 2270, 0},
    {30, 1, 1, 2271, 19},
    {30, 2, 2, 2272, 20},
    {30, 3, 3, 2273, 21},
    {30, 4, 4, 2274, 22},
    {30, 5, 5, 2275, 23},
    {30, 6, 255, 1380, 1380},
    // temperatures by where they are taken
    {31, 0, 0, 2276, 161},
    {31, 1, 1, 2277, 162},
    {31, 2, 2, 2278, 163},
    {31, 3, 3, 2279, 164},
    {31, 4, 4, 2280, 165},
    {31, 5, 5, 2281, 166},
    {31, 6, 6, 2282, 167},
    {31, 7, 7, 2283, 188},
    {31, 8, 8, 2284, 169},
    {31, 9, 13, 2276, 161},
    {31, 32, 32, 2285, 170},
    {31, 33, 33, 2286, 171},
    {31, 34, 34, 2287, 172},
    {31, 35, 35, 2288, 173},
    {31, 36, 37, 2285, 170},
    // pressures: water, the engine's oil, coolant, fuel, boost and gearbox
    // (1..5, numbered by engine), barometric, hydraulic, compressed air
    {32, 0, 0, 2423, 1993},
    {32, 1, 1, 2424, 1994},
    {32, 2, 2, 2425, 1995},
    {32, 3, 3, 2426, 1996},
    {32, 4, 4, 2427, 1997},
    {32, 5, 5, 2428, 1998},
    {32, 6, 6, 2429, 1999},
    {32, 7, 10, 1811, 1812},
    {32, 11, 11, 2430, 2001},
    {32, 12, 12, 2431, 2002},
    {32, 13, 255, 1811, 1812},
    // tank levels and volumes by fluid: fuel, fresh water, grey water, live
    // well, oil, black water
    {43, 0, 0, 2434, 0},
    {43, 1, 1, 2435, 0},
    {43, 2, 2, 2436, 0},
    {43, 3, 3, 2437, 0},
    {43, 4, 4, 2438, 0},
    {43, 5, 5, 2439, 0},
    {43, 6, 255, 1754, 0},
    {44, 0, 0, 1756, 0},
    {44, 1, 1, 2440, 0},
    {44, 2, 2, 2441, 0},
    {44, 3, 3, 2442, 0},
    {44, 4, 4, 2443, 0},
    {44, 5, 5, 2444, 0},
    {44, 6, 255, 1756, 0},
    // humidity inside and outside
    {82, 0, 0, 2432, 1968},
    {82, 1, 1, 2433, 1969},
    {82, 2, 255, 1783, 1784},
};

// Null means that the caller composes the caption itself; this is the normal result for types the
// table does not list.
const tJoinedCaption* JoinedCaption(const tDataIdent& ident) {
  for (const tJoinedCaption& joined : kJoinedCaptions)
    if (joined.Type == ident.DataType && ident.Modifier >= joined.FirstModifier &&
        ident.Modifier <= joined.LastModifier)
      return &joined;
  return nullptr;
}

// A number after a word ("Speed 1") needs the blank the word lacks.
void AppendInstance(tString& caption, const tString& instance) {
  // Also protects the CodeAt(0) below, which needs at least one character.
  if (instance.IsEmpty()) return;
  const uint16_t first = instance.CodeAt(0);
  // Only digits get the blank. The side texts such as " (P)" bring their own, and ": 50kHz" is
  // meant to follow the name directly. An empty caption is tested before its last character is
  // read, since Length() - 1 would be -1.
  if (first >= '0' && first <= '9' && !caption.IsEmpty() && caption.CodeAt(caption.Length() - 1) != ' ')
    caption.AppendChar(' ');
  caption.Append(instance);
}

}  // namespace

// The part of a caption that comes from the modifier: placed before the name in the long form and
// after it in the short form. Types not listed here have no modifier text. Modifiers beyond the
// last phrase of a choice are capped to it, except for type 31, whose numbers fall into separate
// ranges.
tString tDataIdent::GetModifierText(int32_t selector, bool shortForm) const {
  const int32_t m = Modifier;
  switch (DataType) {
    case 30: return tString(shortForm ? PhraseOfChoice18(AtMost(m, 7)) : PhraseOfChoice10(AtMost(m, 7)));
    case 31:
      if (m <= 13) return shortForm ? tString(PhraseOfChoice161(m)) : WithBlank(PhraseOfChoice180(m));
      // Modifiers 14 to 31 share one phrase. GetDataCaption leaves out the type's name for exactly
      // these, so this phrase stands in for it, and GetInstanceText supplies the number from 15
      // on.
      if (m <= 31) return shortForm ? Phrase(178, selector) : WithBlank(GetPhrase(757, selector));
      // The choice starts at 0 again, so modifier 32 takes its phrase 0 and 37 its phrase 5;
      // higher modifiers get no text.
      if (m <= 37)
        return shortForm ? tString(PhraseOfChoice170(m - 32)) : WithBlank(PhraseOfChoice221(m - 32));
      return tString();
    case 32:
      return shortForm ? tString(PhraseOfChoice1993(AtMost(m, 13)))
                       : WithBlank(PhraseOfChoice1983(AtMost(m, 13)));
    case 43:
    // The short form drops the modifier altogether, so short captions of these two types do not
    // tell the fluids apart.
    case 44: return shortForm ? tString() : WithBlank(PhraseOfChoice1970(AtMost(m, 6)));
    case 82:
      return shortForm ? tString(PhraseOfChoice1968(AtMost(m, 2)))
                       : WithBlank(PhraseOfChoice1966(AtMost(m, 2)));
    default: return tString();
  }
}

// Tells GetInstanceText which units an item's instance refers to: 0 and 1 are handed to
// CountLikeUnits as they are, while for 2 no units are counted.
int32_t GetInstanceKind(const tDataIdent& ident) {
  const int32_t t = ident.DataType;
  if ((t >= 36 && t <= 42) || (t >= 45 && t <= 47) || t == 60 || t == 61 || t == 72 || t == 73) return 0;
  // Of the pressures only modifiers 1 to 5 belong to an engine; the others fall through to 2.
  if (t == 32 && ident.Modifier >= 1 && ident.Modifier <= 5) return 0;
  if (t == 62) return 1;
  if (t == 43 || t == 44) {
    const int32_t m = AtMost(ident.Modifier, 6);
    // Of the tank fluids only 0 (fuel) and 4 (oil) count as kind 1, for levels and volumes alike.
    if (m == 0 || m == 4) return 1;
  }
  return 2;
}

tString tDataIdent::GetInstanceText(int32_t selector, bool shortForm) const {
  // Further speeds carry their number in the modifier, not in Instance: 9 gives "1", 10 gives "2".
  // Modifiers up to 8 get no number.
  if (DataType == 30) return Modifier > 8 ? tString(static_cast<int32_t>(Modifier - 8), false) : tString();
  if (DataType == 31) {
    // Here too the modifier holds the number: 15 gives "1" and 31 gives "17". Modifier 14 uses the
    // same phrase but stays unnumbered.
    return Modifier >= 15 && Modifier <= 31 ? tString(static_cast<int32_t>(Modifier - 14), false) : tString();
  }
  // Types 33 and 34 have the same name phrases in the table, so this suffix is what tells their
  // captions apart.
  if (DataType == 34) return tString(": 50kHz");
  const int32_t kind = GetInstanceKind(*this);
  const int32_t units = kind == 0 || kind == 1 ? CountLikeUnits(kind) : 1;
  // A single unit needs no side, so its caption stays plain.
  if (units <= 1) return tString();
  if (kind == 2) {
    if (Instance == 0) return tString();
    tString text(" ");
    text.AppendNumber(Instance);
    return text;
  }
  // The short form uses fixed letters, the long form a phrase in the chosen language. Both start
  // with a blank, so AppendInstance adds none.
  auto side = [&](const char* shortText, int32_t phrase) {
    if (shortForm) return tString(shortText);
    tString text(" : ");
    text.Append(Phrase(phrase, selector));
    return text;
  };
  if (Instance == 0) return side(" (P)", 1958);
  // The meaning of instance 1 depends on the number of units: with two it is the (S) side, with
  // three or more it is (C).
  if (Instance == 1) return units == 2 ? side(" (S)", 1960) : side(" (C)", 1959);
  // With three units, instances 0, 1, 2 read (P), (C), (S), and any higher instance also reads
  // (S). With two units, an instance above 1 matches no side and gets no text.
  return units > 2 ? side(" (S)", 1960) : tString();
}

// Builds the caption in order of preference: the item's own caption, a joined phrase, then name
// and modifier composed. The instance text is added to the last two only.
tString GetDataCaption(const tDataIdent& ident, const tString& ownCaption, int32_t selector, bool shortForm,
                       bool withoutInstance) {
  // The flag alone is not enough: with an empty own caption the item still gets the built one. An
  // own caption is returned whole, without an instance even if one was asked for.
  if ((ident.Flags & kDataOwnCaption) != 0 && !ownCaption.IsEmpty()) return ownCaption;
  const bool known = ident.DataType >= 0 && ident.DataType < kDataTypeCount;
  tString name;
  // These modifiers bring a complete phrase of their own from GetModifierText, and the type's name
  // would only be added to it.
  const bool nameless = ident.DataType == 31 && ident.Modifier >= 14 && ident.Modifier <= 31;
  if (!nameless) {
    // The range is tested before the table is indexed; an unknown type still gets a caption, from
    // kNoDataCaptionPhrase.
    const int32_t id = !known      ? kNoDataCaptionPhrase
                       : shortForm ? DataTypeCatalogue[ident.DataType].ShortName
                                   : DataTypeCatalogue[ident.DataType].LongName;
    name = Phrase(id, selector);
  }
  tString caption;
  const tJoinedCaption* joined = JoinedCaption(ident);
  const int32_t phrase = joined == nullptr ? 0 : shortForm ? joined->ShortPhrase : joined->LongPhrase;
  if (phrase != 0) caption = Phrase(phrase, selector);
  // Reached when there is no joined row, when its phrase is 0, and also when the phrase turns out
  // to have no text, so that a missing translation falls back on the composed caption.
  if (caption.IsEmpty()) {
    if (shortForm) {
      caption = name;
      caption.Append(ident.GetModifierText(selector, true));
    } else {
      caption = ident.GetModifierText(selector, false);
      caption.Append(name);
    }
  }
  if (!withoutInstance) AppendInstance(caption, ident.GetInstanceText(selector, shortForm));
  return caption;
}

tString tDataValue::GetCaption(int32_t selector, bool shortForm, bool withoutInstance) const {
  return GetDataCaption(Ident, Caption, selector, shortForm, withoutInstance);
}

// The long caption with the short one after it in brackets, unless the long one already contains
// it. Type 1 uses phrase 190 for both names, so it appears once; an own caption is likewise not
// doubled, as both forms return the same text.
tString tDataValue::GetFullCaption(int32_t selector) const {
  tString caption = GetCaption(selector, false, false);
  const tString shortCaption = GetCaption(selector, true, false);
  // Compared as drawn: a translated text may carry glyph-set marks ("|1|"
  // before and "|0|" after a Greek text) that would hide the short caption
  // within the long one.
  tString drawnCaption, drawnShort;
  if (WithFontSwitchesResolved(caption, drawnCaption)
          .FindString(WithFontSwitchesResolved(shortCaption, drawnShort), 0) < 0) {
    caption.Append(tString(" ("));
    caption.Append(shortCaption);
    caption.AppendChar(')');
  }
  return caption;
}

// The checks run from the most specific to the table: device, then type with modifier, then the
// Group column. For types 31, 32, 33 and 35 the column's 11 is therefore never returned, and
// changing it there has no effect.
int32_t GetDataGroup(const tDeviceDataIdent& ident) {
  if (ident.Device.DeviceClass == 4) {
    tDeviceIdent gpsSource;
    tPackageGPS gps;
    gps.GetSourceSettings(gpsSource);
    // For device class 4 the data type plays no part: the device whose name matches the GPS source
    // settings goes to group 0, any other to 8.
    return ident.Device.Name == gpsSource.Name ? 0 : 8;
  }
  const int32_t t = ident.Data.DataType;
  if (t == 30) {
    switch (ident.Data.Modifier) {
      case 0: return 0;
      case 1: return 5;
      case 3: return 1;
      case 4:
      case 5: return 3;
      // Modifier 2 and those above 5 go on to the table and end up in its group 11.
      default: break;
    }
  }
  // Type 54 is in group 7 only for device class 3; from other devices it keeps the table's group
  // 0.
  if (ident.Device.DeviceClass == 3 && t == 54) return 7;
  if (t == 31) return 6;
  if (t == 32) return 7;
  if (t == 33 || t == 35) return 5;
  if (t < 0 || t >= kDataTypeCount) return kNoDataGroup;
  return DataTypeCatalogue[t].Group;
}

// Decides whether a pick list offers an item. The item's flag and the list's options can only rule
// it out; what is left depends on the type and on what the product has. A type not named in the
// switch is offered, so a new table row shows up in the lists unless a case is added for it.
bool IsDataTypeSelectable(const tDataIdent& ident, const tPickListOptions& options) {
  const int32_t t = ident.DataType;
  if ((ident.Flags & kDataNotOffered) != 0) return false;
  if (options.HideBelow26 && t < 26) return false;
  // Types without a catalogue row have nothing to show.
  if (t < 0 || t >= kDataTypeCount) return false;
  const bool chart = ProductHasChart() != 0;
  switch (t) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 15:
    case 16:
    case 17:
    case 18:
    case 20:
    case 25:
    case 26:
    case 27:
    case 28:
    // The types from 0 down to here are not offered on any product or in any list mode.
    case 34: return false;
    case 2: return chart && options.ListMode != 3;
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 19:
    case 21:
    case 22:
    case 24:
    case 97: return chart;
    case 7: return chart && options.ListMode != 1;
    case 23:
    // Besides a chart, these two need either list mode 1 or the date flag; type 7 above is the
    // reverse and is left out in mode 1.
    case 96: return chart && (options.ListMode == 1 || options.DateFlag);
    case 29: return GetProductDataType29Flag() != 0;
    // Modifier 1, speed through the water, depends on the sonar instead of the chart; all other
    // speeds need the chart.
    case 30: return ident.Modifier == 1 ? ProductHasSonar() != 0 : chart;
    case 31: {
      const int32_t inputs = GetProductTemperatureInputs();
      // Modifiers 15 to 17 are the temperatures numbered 1 to 3 by GetInstanceText, and each needs
      // that many inputs. A product with two inputs offers 15 and 16 but not 17; other modifiers
      // do not depend on the inputs.
      if (ident.Modifier == 15) return inputs >= 1;
      if (ident.Modifier == 16) return inputs >= 2;
      if (ident.Modifier == 17) return inputs >= 3;
      return true;
    }
    case 33: return ProductHasSonar() != 0;
    case 35: return GetProductSonarTestFlag() != 0;
    default: return true;
  }
}
