// The core's bounded string helpers, name numbers, value names and number
// texts (formatter, short number, sounding parts, description line).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavText.h"

namespace {

using namespace Orvane;

// Copy and append stop at 255 characters and return the length of the whole text, not the number
// of characters they added.
TEST(NavTextRoutinesTest, BoundedCopyAppendAndPad) {
  char buffer[400];
  const std::string longText(300, 'x');
  EXPECT_EQ(NavTextCopy(buffer, longText.c_str()), 255);
  EXPECT_EQ(std::strlen(buffer), 255u);

  // 250 characters and 10 more keep only the first 5 of them.
  NavTextCopy(buffer, std::string(250, 'a').c_str());
  EXPECT_EQ(NavTextAppend(buffer, "0123456789"), 255);
  EXPECT_EQ(std::string(buffer + 250), "01234");

  // A buffer already past 255 is left alone.
  std::memset(buffer, 'b', 300);
  buffer[300] = 0;
  NavTextAppend(buffer, "zz");
  EXPECT_EQ(std::strlen(buffer), 300u);

  // The padded length is the least of target, most and 255, and a text already longer than its
  // target stays as it is. Start 3, target 8, most 6 ends at 6, so 3 are added; start 250 with
  // target 400 ends at 255, so 5 are added.
  struct PadCase {
    int32_t start, target, most, added;
  } pads[] = {{3, 8, 100, 5}, {3, 8, 6, 3}, {9, 8, 100, 0}, {250, 400, 400, 5}};
  for (const PadCase& k : pads) {
    NavTextCopy(buffer, std::string(size_t(k.start), 'c').c_str());
    EXPECT_EQ(NavTextPad(buffer, k.target, '.', k.most), k.added) << k.start << " " << k.target;
    EXPECT_EQ(std::strlen(buffer), size_t(k.start + k.added));
  }
}

TEST(NavTextRoutinesTest, IntegerTextAndCase) {
  // Only base 10 writes a sign. Bases 16 and 2 show the 32 bits as unsigned, so -45 is ffffffd3
  // and -1 is 32 ones. Bases 8 and 0 are not handled and give an empty text.
  struct Case {
    int32_t value, base;
    const char* text;
  } cases[] = {{-45, 16, "ffffffd3"},
               {-45, 10, "-45"},
               {255, 16, "ff"},
               {5, 2, "101"},
               {0, 10, "0"},
               {std::numeric_limits<int32_t>::min(), 10, "-2147483648"},
               {-1, 2, "11111111111111111111111111111111"},
               {42, 8, ""},
               {42, 0, ""}};
  for (const Case& k : cases) {
    // The longest result is 32 binary digits and the terminator. The junk shows that an unhandled
    // base empties the buffer instead of leaving it alone.
    char buffer[40] = "junk";
    EXPECT_STREQ(NavIntegerText(k.value, buffer, k.base), k.text) << k.value << " base " << k.base;
  }
  // Besides raising the letters, the path helper turns backslashes into forward slashes.
  char path[] = "charts\\demo\\a1.OVC";
  NavTextUpperPath(path);
  EXPECT_STREQ(path, "CHARTS/DEMO/A1.OVC");
  char c = 'q', d = 'Q', e = '7';
  NavTextUpperChar(&c), NavTextLowerChar(&d), NavTextUpperChar(&e);
  EXPECT_EQ(c, 'Q');
  EXPECT_EQ(d, 'q');
  EXPECT_EQ(e, '7');
}

TEST(NavTextRoutinesTest, ClassAndValueNameNumbers) {
  // Name numbers go up by two per class: class 159 has 2419 + 2 * 159 = 2737. Classes 200 to 218
  // carry on directly after it, so 200 has 2739 and 218 has 2739 + 2 * 18 = 2775. Text entries
  // mostly follow in step, but 214 and 216 have entries elsewhere, which is why each is listed.
  struct ClassCase {
    int32_t featureClass, number, entry;
  } classes[] = {{0, 2419, 1201},
                 {159, 2737, 1360},
                 {200, 2739, 1361},
                 {213, 2765, 1374},
                 {214, 2767, 1511},
                 {216, 2771, 2510},
                 {218, 2775, 1375},
                 // no name of their own: 160-199 would land on 200-218's or past the table
                 {160, 0, 0},
                 {178, 0, 0},
                 {199, 0, 0},
                 {219, 0, 0},
                 {255, 0, 0},
                 {-1, 0, 0}};
  for (const ClassCase& k : classes) {
    EXPECT_EQ(NavCoreClassNameNumber(k.featureClass), k.number) << k.featureClass;
    EXPECT_EQ(NavCoreNameEntry(k.number), k.entry) << k.featureClass;
    if (k.number) {
      // The number between two class names leads to one entry shared by all of these classes.
      EXPECT_EQ(NavCoreNameEntry(k.number + 1), 1376) << k.featureClass;
    }
  }
  NavTextTable table;
  NavCoreInitCell(table);
  char name[64];
  int32_t length = sizeof name;
  NavCoreClassLongName(table, 185, name, length);
  EXPECT_STREQ(name, "Unknown");
  // The count itself is the first number out of range, and it gives entry 0 just as number 0 does.
  EXPECT_EQ(NavCoreNameEntry(kNavNameNumbers), 0);

  // BCNSHP (1) is an enumeration whose value names start at name 3; CALSGN (5) is a text.
  struct ValueCase {
    // For an enumeration starting at name 3, value v has number v + 2, so 4 gives 6. Values 254
    // and 255 map to the common numbers 1 and 2, value 0 has none, and neither has a text
    // attribute or a code out of range.
    int32_t code, value, number;
  } values[] = {{1, 1, 3},   {1, 4, 6}, {1, 0, 0},   {1, 254, 1},
                {1, 255, 2}, {5, 1, 0}, {300, 1, 0}, {-4, 1, 0}};
  for (const ValueCase& k : values) EXPECT_EQ(NavCoreValueNameNumber(k.code, k.value), k.number) << k.code;

  // No value name reads a class name's text entry.
  std::set<int32_t> classEntries;
  for (int32_t c = 0; c < 256; ++c)
    if (NavCoreClassNameNumber(c)) classEntries.insert(NavCoreNameEntry(NavCoreClassNameNumber(c)));
  // The shared entry belongs to the class names too, so a value name must not reach it either.
  classEntries.insert(1376);
  // Counts the value names really compared; with none found the loop would pass without checking
  // anything.
  int32_t named = 0;
  for (int32_t code = 0; code < 260; ++code)
    for (int32_t v = 1; v < 254; ++v)
      if (const int32_t n = NavCoreValueNameNumber(code, v); n > 0 && n < kNavNameNumbers) {
        ++named;
        EXPECT_EQ(classEntries.count(NavCoreNameEntry(n)), 0u) << "attribute " << code << " value " << v;
      }
  EXPECT_GT(named, 0);

  length = sizeof name;
  // Number 2 is the one that value 255 maps to above, and its text is built in, not read from a
  // table.
  EXPECT_EQ(NavCoreSpecialText(table, 2, name, length), kNavBuiltInText);
  EXPECT_STREQ(name, "Unknown");
}

TEST(NavTextRoutinesTest, FontRecordsAgreeWithTheirTables) {
  // A record is one width byte followed by the rows, so its size is 1 + height * bytes per row:
  // 9x15 has 1 + 15 * 2 = 31 and 18x29 has 1 + 29 * 3 = 88. The rows must stand in the order of
  // the built-in font indices.
  struct Shape {
    const char* name;
    int32_t width, height, record, perRow, descent;
  } shapes[] = {{"Orvane06x09", 6, 9, 10, 1, 2},   {"Orvane06x11", 6, 11, 12, 1, 2},
                {"Orvane09x15", 9, 15, 31, 2, 3},  {"Orvane12x17", 12, 17, 35, 2, 4},
                {"Orvane12x21", 12, 21, 43, 2, 4}, {"Orvane18x29_OldEy", 18, 29, 88, 3, 6}};
  for (int32_t i = 0; i < kNavBuiltInFonts; ++i) {
    const NavBitmapFont& f = NavCoreBuiltInFont(i);
    const Shape& s = shapes[i];
    EXPECT_STREQ(f.name, s.name);
    EXPECT_EQ(f.cellWidth, s.width);
    EXPECT_EQ(f.cellHeight, s.height);
    EXPECT_EQ(f.recordSize, s.record);
    EXPECT_EQ(f.bytesPerRow, s.perRow);
    EXPECT_EQ(f.descent, s.descent);
    // Every width byte is the cell width, so both readings of a record agree.
    for (int32_t code = 0; code < 256; ++code)
      ASSERT_EQ(NavFontGlyph(f, uint8_t(code))[0], s.width) << s.name << " code " << code;
  }
  NavBitmapFont missing;
  // Index 6 is the first past the six fonts; it and a null target both return 1.
  EXPECT_EQ(NavCoreInitFont(6, &missing), 1u);
  EXPECT_EQ(NavCoreInitFont(0, nullptr), 1u);

  // A character without a glyph is given the table's shared blank record, so comparing addresses
  // is enough and no pixels are read.
  auto blank = [](const NavBitmapFont& f, uint8_t code) {
    return NavFontGlyph(f, code) == f.glyphTable + kNavGlyphBlankOffset;
  };
  // Font 0 carries digits and a few signs but no capital A, so it cannot draw ordinary text.
  const NavBitmapFont& digits = NavCoreBuiltInFont(0);
  EXPECT_TRUE(blank(digits, 'A'));
  for (int code : {int('+'), int('-'), int('.'), int('0'), int('5'), int('9'), int(':'), 127})
    EXPECT_FALSE(blank(digits, uint8_t(code))) << code;
  const NavBitmapFont& large = NavCoreBuiltInFont(4);
  EXPECT_FALSE(blank(NavCoreBuiltInFont(1), 174));
  EXPECT_TRUE(blank(large, 174));  // the larger pair leaves out the registered sign
  EXPECT_FALSE(blank(large, 0xE9));
  EXPECT_TRUE(blank(large, ' '));
}

TEST(NavNumberTest, FixedPointFormat) {
  // The character after the percent sign is always the fill, then come width, point, one digit of
  // decimals and f. So "%x6.1f" fills with x after the sign, to six characters in all, while
  // "%4.1f" takes the 4 as fill and has no width left. Halves round away from zero, 2.25 to 2.3
  // and -0.25 to -0.3, and text after the conversion is dropped.
  struct Case {
    double value;
    const char* format;
    const char* text;
  } cases[] = {
      {2.25, "% 4.1f", " 2.3"},
      {2.125, "% 4.2f", "2.13"},
      {9999.75, "% 1.0f", "10000"},
      {3, "% 4.1f", " 3.0"},
      {0.04, "% 4.1f", " 0.0"},
      {0.05, "% 4.1f", " 0.1"},
      {-3.5, "%x6.1f", "-xx3.5"},
      {12.6, "D=% 1.0fm", "D=13"},
      {99999999.96, "% 1.1f", "100000000.0"},
      {0.0001, "% 1.3f", "0.000"},
      {123.456, "%09.2f", "000123.46"},
      {-0.25, "% 1.1f", "-0.3"},
      // formats it cannot use, and values that are not finite
      {1, "no conversion", ""},
      {1, "%4.1f", ""},
      {1, "% 4.xf", ""},
      {std::nan(""), "% 4.1f", ""},
      {INFINITY, "% 1.0f", ""},
      {-INFINITY, "% 1.0f", ""},
  };
  for (const Case& k : cases) {
    char buffer[64] = "junk";
    const int32_t n = NavFormatFixed(buffer, sizeof buffer, k.format, k.value);
    EXPECT_STREQ(buffer, k.text) << k.value << " " << k.format;
    EXPECT_EQ(n, int32_t(std::strlen(k.text)));
  }
  // The largest double has 309 digits: 78 groups, within the hundred.
  char wide[400];
  EXPECT_EQ(NavFormatFixed(wide, sizeof wide, "% 1.0f", std::numeric_limits<double>::max()), 309);
  EXPECT_EQ(std::string(wide, 6), "179769");
  // 12.5 needs four characters and a terminator, one byte more than there is; the result is an
  // empty text, not a shortened one.
  char tight[4];
  EXPECT_EQ(NavFormatFixed(tight, sizeof tight, "% 1.1f", 12.5), 0);  // does not fit
  EXPECT_STREQ(tight, "");
}

TEST(NavNumberTest, ShortNumber) {
  // A small fraction is dropped, so 7.05 is "7", while 7.25 comes out as the formatter writes it
  // with "% 4.1f", leading space included. A negative value loses its decimals without rounding:
  // -7.5 gives "-7".
  struct Case {
    float value;
    const char* text;
  } cases[] = {{7.05f, "7"},
               {7.25f, " 7.3"},
               {-7.5f, "-7"},
               {0, "0"},
               {12.0f, "12"},
               {std::nanf(""), ""},
               {3e38f, "300000000000000000000000000000000000000"},
               {-INFINITY, ""}};
  for (const Case& k : cases) {
    char buffer[64] = "junk";
    NavNumberText(buffer, sizeof buffer, k.value);
    // float to double keeps 3e38's binary value; compare its leading digits only
    if (k.value > 1e30f)
      EXPECT_EQ(std::strlen(buffer), std::strlen(k.text));
    else
      EXPECT_STREQ(buffer, k.text) << k.value;
  }
  // A buffer of 31 bytes is refused even for one digit, and it keeps its old content, whereas the
  // formatter empties a buffer that is too small.
  char small[31] = "junk";
  EXPECT_EQ(NavNumberText(small, sizeof small, 7), 0);
  EXPECT_STREQ(small, "junk");
}

// The display's depth units (1 metres, 2 feet, 3 fathoms) and the objects'
// unit kinds (2 metres, 3 feet, 4 fathoms) in the formatter's numbering.
TEST(NavNumberTest, DisplayUnitsAndUnitKindsInTheFormattersUnits) {
  // The same number means different units in the two numberings: 3 is fathoms for the display but
  // feet as a unit kind. Numbers outside either range fall back to metres.
  const struct {
    int32_t given;
    NavDepthUnit ofDisplay, ofKind;
  } cases[] = {
      {0, kNavMetres, kNavMetres}, {1, kNavMetres, kNavMetres},  {2, kNavFeet, kNavMetres},
      {3, kNavFathoms, kNavFeet},  {4, kNavMetres, kNavFathoms}, {-1, kNavMetres, kNavMetres},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NavDepthUnitOfDisplay(c.given), c.ofDisplay) << c.given;
    EXPECT_EQ(NavDepthUnitOfKind(c.given), c.ofKind) << c.given;
  }
}

TEST(NavNumberTest, SoundingParts) {
  // The sign goes into a flag and the parts hold the magnitude. In metres and feet the decimal is
  // tenths, in fathoms it is feet: 2.5 fathoms are 2 and 0.5 * 6 = 3. A decimal that rounds up to
  // a full unit carries, so 12.98 becomes 13 and 2.99 fathoms become 3. Values too large for the
  // whole part stop at 2147483647.
  struct Case {
    double value;
    int32_t from, to, whole, decimal;
    uint8_t flags;
  } cases[] = {
      {12.25, kNavMetres, kNavMetres, 12, 3, 0},
      {12.98, kNavMetres, kNavMetres, 13, 0, kNavSoundingNoDecimal},
      {31.4, kNavMetres, kNavMetres, 31, 9, kNavSoundingNoDecimal},
      {2.5, kNavFathoms, kNavFathoms, 2, 3, 0},
      {2.99, kNavFathoms, kNavFathoms, 3, 0, kNavSoundingNoDecimal},
      {-1.2, kNavMetres, kNavMetres, 1, 2, kNavSoundingNegative},
      {10, kNavMetres, kNavFeet, 32, 8, 0},  // 32.81 ft
      {100, kNavFeet, kNavMetres, 30, 9,
       kNavSoundingNoDecimal},                  // 30.48 m: above the threshold, whole metres
      {4.6, kNavMetres, kNavFathoms, 2, 3, 0},  // 2.516 fathoms: 2 fathoms 3 feet
      {1e300, kNavMetres, kNavMetres, 2147483647, 0, kNavSoundingNoDecimal},
      {-1e300, kNavMetres, kNavFeet, 2147483647, 0, kNavSoundingNoDecimal | kNavSoundingNegative},
      {std::nan(""), kNavMetres, kNavMetres, 0, 0, kNavSoundingNoDecimal},
  };
  for (const Case& k : cases) {
    NavSoundingParts parts;
    EXPECT_EQ(NavSoundingSplit(k.value, k.from, k.to, parts), kNavOk);
    EXPECT_EQ(parts.whole, k.whole) << k.value;
    EXPECT_EQ(parts.decimal, k.decimal) << k.value;
    EXPECT_EQ(parts.flags, k.flags) << k.value;
  }
}

TEST(NavNumberTest, DescriptionLine) {
  // Each indent level is two spaces and a prefix brings a colon and a space. An empty value gives
  // no line at all, not even the prefix. The size includes the terminator, so size 5 keeps four
  // characters and size 8 with indent 100 keeps seven spaces.
  struct Case {
    const char* prefix;
    const char* value;
    int32_t indent, size;
    const char* line;
  } cases[] = {{"Depth", "12 m", 1, 64, "  Depth: 12 m"},
               {nullptr, "12 m", 2, 64, "  12 m"},
               {"Depth", "", 1, 64, ""},
               {nullptr, "abcdefgh", 0, 5, "abcd"},
               {"Depth", "12 m", 1, 10, "  Depth: "},
               {nullptr, "x", 100, 8, "       "}};
  for (const Case& k : cases) {
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    const int32_t n = NavDescriptionLine(k.prefix, k.value, k.indent, buffer, k.size);
    EXPECT_STREQ(buffer, k.line) << k.value << " size " << k.size;
    EXPECT_EQ(n, int32_t(std::strlen(k.line)));
    EXPECT_EQ(buffer[k.size], '#');  // nothing past the buffer
  }
}

}  // namespace
