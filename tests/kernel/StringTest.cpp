/*
 * Checks a text class that stores 16-bit units high byte first, along with its UTF-8 conversion,
 * stream form, number formatting and parsing, editing, searching and display helpers. Small
 * helpers turn a text into UTF-8, stored bytes or unit codes for comparison. Number language,
 * display layout and chart alphabets are settings shared by the whole program, so a test that
 * changes one affects what runs after it. Undecodable input shows up as unit 0x001F, and
 * characters beyond 16 bits as 0xFFFD.
 */
#include "kernel/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/Checksum.h"
#include "kernel/Serialize.h"
#include "kernel/StringNumbers.h"

namespace {

std::string Utf8(const tString& s) { return s.ToUtf8().Get(); }

std::vector<uint8_t> StoredBytes(const tString& s) {
  std::vector<uint8_t> bytes(static_cast<size_t>(s.Length()) * 2);
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(bytes.data(), s.Data(), bytes.size());
  return bytes;
}

std::vector<uint16_t> Codes(const tString& s) {
  std::vector<uint16_t> codes;
  for (int32_t i = 0; i < s.Length(); ++i) codes.push_back(s.CodeAt(i));
  return codes;
}

// Passes the length along, so zero bytes in the data reach the decoder instead of ending the text.
tString Decode(const std::vector<uint8_t>& bytes) {
  return tString(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

}  // namespace

TEST(String, UnitsAreStoredHighByteFirst) {
  tString s("AB");
  EXPECT_EQ(StoredBytes(s), (std::vector<uint8_t>{0x00, 0x41, 0x00, 0x42}));
  EXPECT_EQ(UnitCode(*s.UnitAt(0)), 0x41);
  EXPECT_EQ(tString('A').Find(MakeUnit(0x41)), 0);
}

// The codes sit at the edges of the encoded lengths: 0x7F is the last one-byte code, 0x80 the
// first two-byte code and 0x7FF the last. 0xFFFF produces no bytes at all.
TEST(String, Utf8Encoding) {
  struct {
    uint16_t code;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0x007F, {0x7F}},
      {0x0080, {0xC2, 0x80}},
      {0x07FF, {0xDF, 0xBF}},
      {0x20AC, {0xE2, 0x82, 0xAC}},
      {0xFFFE, {0xEF, 0xBF, 0xBE}},
      {0xFFFF, {}},
  };
  for (const auto& c : cases) {
    const std::string out = Utf8(tString::FromUnit(MakeUnit(c.code)));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), c.bytes) << std::hex << c.code;
  }
}

TEST(String, Utf8DecodingEdgeBytes) {
  struct {
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> codes;
  } cases[] = {
      {{0x80, 0x41}, {0x001F, 0x0041}},      // stray continuation byte
      {{0xF0, 0x9F, 0x98, 0x80}, {0xFFFD}},  // U+1F600: no unit holds it, never U+F600
      {{0xF8, 0x41}, {0x001F, 0x0041}},      // 11111xxx
      {{0xC3, 0xA9}, {0x00E9}},
      {{0x41, 0xE2, 0x82}, {0x0041, 0x001F}},  // cut short at the end
      {{0xF0, 0x9F}, {0x001F}},
      {{0x41, 0x00, 0x00}, {0x0041}},  // trailing zero units removed
  };
  // A cut-off sequence gives one 0x001F for the whole fragment, not one per byte: E2 82 at the end
  // becomes a single unit. After a bad byte, decoding goes on with the next one.
  for (const auto& c : cases) EXPECT_EQ(Codes(Decode(c.bytes)), c.codes);
}

// C0 AE would give 0 << 6 | 0x2E, a '.', without the check for the shortest form. A broken
// sequence takes in only its valid continuation bytes, so in E2 82 2F 41 the '/' survives as
// itself.
TEST(String, OverlongAndBrokenUtf8NeverReadsAsAPathCharacter) {
  // Each of these is '.', '/', '\\' or a zero in a decoder that takes any
  // bit pattern: a card file name made of them would read as a path.
  struct {
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> codes;
  } cases[] = {
      {{0xC0, 0xAE}, {0x001F}},                // overlong '.'
      {{0xC0, 0xAF}, {0x001F}},                // overlong '/'
      {{0xC1, 0x9C}, {0x001F}},                // overlong '\\'
      {{0xC0, 0x80, 0x41}, {0x001F, 0x0041}},  // overlong zero
      {{0xE0, 0x80, 0xAE}, {0x001F}},          // three-byte '.'
      {{0xF0, 0x80, 0x80, 0xAF}, {0x001F}},    // four-byte '/'
      {{0xF0, 0x90, 0x80, 0xAF}, {0xFFFD}},    // U+1002F, whose low 16 bits are '/'
      {{0xF4, 0x90, 0x80, 0x80}, {0x001F}},    // past U+10FFFF
      {{0xC3, 0x2E}, {0x001F, 0x002E}},        // a plain '.' after a broken start stays itself
      {{0xE2, 0x82, 0x2F, 0x41}, {0x001F, 0x002F, 0x0041}},
      {{0xE0, 0xA0, 0x80}, {0x0800}},        // the shortest forms still decode
      {{0xF0, 0x90, 0x80, 0x80}, {0xFFFD}},  // U+10000, whose low 16 bits are a zero
  };
  for (const auto& c : cases) {
    tUnit units[8] = {};
    const int32_t n = tString::Utf8ToUnits(units, c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    std::vector<uint16_t> codes;
    for (int32_t i = 0; i < n; ++i) codes.push_back(UnitCode(units[i]));
    EXPECT_EQ(codes, c.codes) << std::hex << int(c.bytes[0]) << " " << int(c.bytes[1]);
  }
}

TEST(String, Utf8DecoderStopsAtTheGivenCount) {
  // The count cuts a three-byte sequence: the bytes behind it are never read.
  const uint8_t bytes[] = {0xE2, 0x82, 0xAC};
  tUnit units[3] = {};
  EXPECT_EQ(tString::Utf8ToUnits(units, bytes, 2), 1);
  EXPECT_EQ(UnitCode(units[0]), 0x001F);
}

TEST(String, StreamFormRoundTripAndBounds) {
  tPackedOptions s;
  // A string is written as a four-byte count of UTF-8 bytes followed by the bytes, so an empty one
  // is four zeros.
  s.WriteString(tString()).WriteString(tString("Kl\xC3\xA4pp"));
  ASSERT_GE(s.WritePos, 4);
  EXPECT_EQ(std::vector<uint8_t>(s.Data, s.Data + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  tReadStream r(s.Data, s.WritePos);
  tString a("x"), b;
  r.ReadString(a).ReadString(b);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetCapacity(), 0);
  EXPECT_EQ(Utf8(b), "Kl\xC3\xA4pp");

  // A count outside 0..1024 gives an empty text and skips nothing.
  const uint8_t corrupt[] = {0xD0, 0x07, 0, 0, 'a', 'b'};
  // D0 07 is 0x07D0 = 2000, above the limit, so the read stops right after the four count bytes.
  tReadStream c(corrupt, sizeof corrupt);
  tString t("old");
  c.ReadString(t);
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(c.ReadPos, 4);

  // A count past the data decodes what is there.
  const uint8_t truncated[] = {10, 0, 0, 0, 'h', 'i'};
  tReadStream d(truncated, sizeof truncated);
  d.ReadString(t);
  EXPECT_EQ(Utf8(t), "hi");
}

TEST(String, StreamFormCutsLongTextsAtACharacterBoundary) {
  tString longText;
  for (int i = 0; i < 600; ++i) longText.AppendUnit(MakeUnit(0x00E9));  // two bytes each
  longText.AppendChar('x');
  tPackedOptions s;
  // The text needs 600 * 2 + 1 = 1201 bytes and is cut to 1024, which are 512 whole characters.
  s.WriteString(longText);
  int32_t count = 0;
  tReadStream r(s.Data, s.WritePos);
  r.ReadInt32(count);
  EXPECT_EQ(count, 1024);
  tReadStream r2(s.Data, s.WritePos);
  tString back;
  r2.ReadString(back);
  EXPECT_EQ(back.Length(), 512);
  EXPECT_EQ(back.CodeAt(511), 0x00E9);

  tString threeByte;
  for (int i = 0; i < 400; ++i) threeByte.AppendUnit(MakeUnit(0x20AC));
  tPackedOptions s3;
  s3.WriteString(threeByte);
  tReadStream r3(s3.Data, s3.WritePos);
  r3.ReadInt32(count);
  // 1024 / 3 leaves 341 whole characters, or 341 * 3 = 1023 bytes; one more byte would be a torn
  // character.
  EXPECT_EQ(count, 1023);
}

TEST(String, NumberFormatsFollowTheLanguage) {
  SetNumberFormatLanguage(0);
  // The sign stays even though the digits round to zero.
  EXPECT_EQ(Utf8(tString(-0.001, 2)), "-0.00");
  EXPECT_EQ(Utf8(tString(1234567, true)), "1,234,567");
  EXPECT_EQ(Utf8(tString(-1234567, false)), "-1234567");
  EXPECT_EQ(Utf8(tString(int32_t{INT32_MIN}, true)), "-2,147,483,648");
  EXPECT_EQ(Utf8(tString(uint32_t{4294967295u}, true)), "4,294,967,295");
  EXPECT_EQ(Utf8(tString(int16_t{-32768}, true)), "-32,768");
  EXPECT_EQ(Utf8(tString(int16_t{999}, true)), "999");
  // Halves round away from zero in both directions.
  EXPECT_EQ(Utf8(tString(2.5, 0)), "3");
  EXPECT_EQ(Utf8(tString(-2.5, 0)), "-3");
  EXPECT_EQ(Utf8(tString(0.05, 1)), "0.1");
  EXPECT_EQ(Utf8(tString(12.345f, 2)), "12.35");
  EXPECT_EQ(Utf8(tString(3.14159, 2, 6, MakeUnit(' '))), "   3.14");
  EXPECT_EQ(Utf8(tString(int32_t{42}, 5, MakeUnit('0'))), "00042");
  // 1e7 with three decimals would be 1e10 as a scaled integer, beyond 4294967295; with two it is
  // 1e9 and fits. 1e12 does not fit even without decimals and is held at 4294967295.
  EXPECT_EQ(Utf8(tString(1e7, 3)), "10000000.00");  // past 32 bits: fewer decimals, the whole part kept
  EXPECT_EQ(Utf8(tString(-1e12, 2)), "-4294967295");
  EXPECT_EQ(Utf8(tString(NAN, 1)), "0.0");
  SetNumberFormatLanguage(4);  // German: decimal comma
  EXPECT_EQ(Utf8(tString(1234567, true)), "1.234.567");
  EXPECT_EQ(Utf8(tString(-1.5, 2)), "-1,50");
  SetNumberFormatLanguage(34);  // no language chosen yet counts as English
  EXPECT_EQ(Utf8(tString(1.5, 1)), "1.5");
}

TEST(String, ParseIntegerAndDouble) {
  SetNumberFormatLanguage(0);
  EXPECT_EQ(tString("  -12x").ParseInteger(), -12);
  // Group separators are skipped, while a blank or another character after the digits ends the
  // number.
  EXPECT_EQ(tString("1,234").ParseInteger(), 1234);
  EXPECT_EQ(tString("+7").ParseInteger(), 7);
  EXPECT_EQ(tString("2147483647").ParseInteger(), 2147483647);
  EXPECT_EQ(tString("").ParseInteger(), 0);
  EXPECT_EQ(tString("12 34").ParseInteger(), 12);
  SetNumberFormatLanguage(2);  // French: '.' groups
  EXPECT_EQ(tString("1.234").ParseInteger(), 1234);
  EXPECT_DOUBLE_EQ(tString("3,5").ToDouble(), 3.5);
  EXPECT_DOUBLE_EQ(tString("3.5").ToDouble(), 3.5);
  EXPECT_DOUBLE_EQ(tString(" -2.25").ToDouble(), -2.25);
  EXPECT_DOUBLE_EQ(tString("1.5.7").ToDouble(), 1.5);
  EXPECT_DOUBLE_EQ(tString("").ToDouble(), 0.0);
  EXPECT_FLOAT_EQ(tString("0.125").ToFloat(), 0.125f);
}

TEST(String, ToDoubleIsCorrectlyRounded) {
  // Exactly the double nearest the decimal text, as a compiler reads it.
  const struct {
    const char* Text;
    double Value;
  } cases[] = {
      {"-0.75", -0.75}, {"0.1", 0.1},       {"123.456", 123.456}, {"0.3", 0.3},
      {"2,675", 2.675}, {"  +9.99x", 9.99}, {".5", 0.5},          {"7.", 7.0},
      {".", 0.0},       {"-", 0.0},         {"1.2.3", 1.2},       {"52.5083333333", 52.5083333333},
  };
  for (const auto& c : cases) EXPECT_EQ(tString(c.Text).ToDouble(), c.Value) << c.Text;
  // At most 25 units are read.
  EXPECT_EQ(tString("1234567890123456789012345678").ToDouble(), 1234567890123456789012345.0);
}

TEST(String, AppendStopsAtTheLengthLimit) {
  tString big;
  big.Reserve(tString::kMaxLength);
  for (int i = 0; i < tString::kMaxLength - 1; ++i) big.AppendChar('a');
  tString two("bc");
  // An append that does not fit is refused whole: two units against room for one leave the length
  // as it was.
  big.Append(two);
  EXPECT_EQ(big.Length(), tString::kMaxLength - 1);
  big.Append(tString("b"));
  EXPECT_EQ(big.Length(), tString::kMaxLength);
  EXPECT_EQ((big + big).Length(), tString::kMaxLength);  // too long to concatenate: unchanged
}

TEST(String, EditingOperations) {
  tString s("Hello");
  s.Append(s);
  EXPECT_EQ(Utf8(s), "HelloHello");
  // Both positions are inclusive, here and in SubString: 5 to 9 removes the second Hello.
  s.Delete(5, 9);
  EXPECT_EQ(Utf8(s), "Hello");
  s.Delete(3, 10);  // invalid range: nothing
  EXPECT_EQ(Utf8(s), "Hello");
  s.Insert(0, tString(">> "));
  EXPECT_EQ(Utf8(s), ">> Hello");
  EXPECT_EQ(Utf8(s.SubString(3, 4)), "He");
  EXPECT_TRUE(s.SubString(4, 3).IsEmpty());
  EXPECT_TRUE(s.ReplaceFirst(tString("ll"), tString("LL")));
  EXPECT_FALSE(s.ReplaceFirst(tString("zz"), tString("")));
  EXPECT_EQ(Utf8(s), ">> HeLLo");
  s.ReplaceUnit(MakeUnit('>'), MakeUnit('<'));
  EXPECT_EQ(Utf8(s), "<< HeLLo");
  tString w("abc");
  w.SetWidth(5, MakeUnit('*'));
  EXPECT_EQ(Utf8(w), "**abc");
  // SetWidth pads on the left but cuts on the right, so only the padding of "**abc" is left.
  w.SetWidth(2, MakeUnit('*'));
  EXPECT_EQ(Utf8(w), "**");
  tString t(" \t x y \r\n");
  t.TrimLeft();
  t.TrimRight();
  EXPECT_EQ(Utf8(t), "x y");
  t.PadToLength(5);
  EXPECT_EQ(Utf8(t), "x y  ");
  tString p("n=");
  p.AppendIntegerPadded(-5, 4, MakeUnit('0'));
  // A number wider than its field keeps just its first digits here, 123 of 123456, unlike in
  // FormatInteger.
  p.AppendIntegerPadded(123456, 3, MakeUnit('0'));
  p.AppendNumber(-17);
  EXPECT_EQ(Utf8(p), "n=-005123-17");
}

TEST(String, Queries) {
  tString s("a/b\\c.txt");
  EXPECT_EQ(Utf8(s.GetFileName()), "c.txt");
  EXPECT_EQ(Utf8(tString("abc").GetFileName()), "abc");
  tString f("x.y.z");
  EXPECT_EQ(f.Find(MakeUnit('.')), 1);
  // Occurrences count from 1, and so do the words in WordAt below.
  EXPECT_EQ(f.FindNth(MakeUnit('.'), 2), 3);
  EXPECT_EQ(f.FindNth(MakeUnit('.'), 3), -1);
  EXPECT_EQ(f.FindString(tString("y.z"), 0), 2);
  EXPECT_EQ(f.FindString(tString("y.z"), 3), -1);
  EXPECT_EQ(f.FindLastChar('.'), 3);
  EXPECT_EQ(Utf8(tString("  one two. three").WordAt(2)), "two.");
  EXPECT_EQ(Utf8(tString("  one two. three").WordAt(3)), "three");
  EXPECT_TRUE(tString("one").WordAt(2).IsEmpty());
  EXPECT_TRUE(tString("abc") < tString("abd"));
  EXPECT_TRUE(tString("ab") < tString("abc"));
  // Compared as raw little-endian numbers, the stored bytes 01 00 would read as 1 and 00 7A as
  // 0x7A00, which would turn the order round.
  EXPECT_TRUE(tString::FromUnit(MakeUnit(0x0100)) > tString("z"));  // by code, not by stored byte
  const tString digits("123456789");
  const auto stored = StoredBytes(digits);
  // The checksum runs over the stored form, two bytes per unit, so it covers 18 bytes here.
  EXPECT_EQ(digits.Checksum(), Crc16(stored.data(), static_cast<int32_t>(stored.size())));
}

TEST(String, CaseMapping) {
  tString s("abc \xC3\xA9\xC3\xBF\xD0\xB0\xC3\x9F");  // "abc éÿаß"
  s.ToUpper();
  // ÿ maps to plain Y, so lowering again gives y and not ÿ, while ß stays as it is both ways.
  EXPECT_EQ(Codes(s), (std::vector<uint16_t>{'A', 'B', 'C', ' ', 0xC9, 0x59, 0x410, 0xDF}));
  s.ToLower();
  EXPECT_EQ(Codes(s), (std::vector<uint16_t>{'a', 'b', 'c', ' ', 0xE9, 'y', 0x430, 0xDF}));
  tString w("o'neil mcDONALD-smith");
  w.CapitalizeWords();
  // A hyphen starts a new word but an apostrophe does not, and letters inside a word are lowered.
  EXPECT_EQ(Utf8(w), "O'neil Mcdonald-Smith");
}

// Trailing zeros go only behind a decimal point, which goes with them when nothing is left after
// it, so 100 keeps its zeros and 3.000 becomes 3. A lone zero before the point is removed too.
TEST(String, BlankLeadingZeros) {
  SetNumberFormatLanguage(0);
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"007", "7"}, {"012.500", "12.5"}, {"3.000", "3"}, {"100", "100"}, {"0.50", ".5"}};
  for (const auto& c : cases) {
    tString s(c.in);
    s.BlankLeadingZeros();
    EXPECT_EQ(Utf8(s), c.out) << c.in;
  }
}

TEST(String, StorageSizeAndClampedNumbers) {
  SetNumberFormatLanguage(0);
  const tString mb(" MB"), kb(" KB"), bytes(" B");
  EXPECT_EQ(Utf8(FormatStorageSize(1536, mb, kb, bytes)), "1.5 KB");
  EXPECT_EQ(Utf8(FormatStorageSize(3 << 20, mb, kb, bytes)), "3 MB");
  EXPECT_EQ(Utf8(FormatStorageSize(512, mb, kb, bytes)), "512 B");
  EXPECT_EQ(Utf8(FormatStorageSize(20 * 1024, mb, kb, bytes)), "20 KB");
  EXPECT_EQ(Utf8(FormatStorageSize(int64_t{5000} << 20, mb, kb, bytes)), "5,000 MB");
  // Three characters hold at most 999. In -50 the sign and digits fill the width, so the decimal
  // is dropped.
  EXPECT_EQ(Utf8(FormatDoubleClamped(12345.0, 3, 2)), "999");
  EXPECT_EQ(Utf8(FormatDoubleClamped(-50.0, 3, 1)), "-50");
  // Decimals shrink as the value grows: two for 0.256, one for 42.25, none for 523.7.
  EXPECT_EQ(Utf8(FormatNumberAutoDecimals(0.256, false)), "0.26");
  EXPECT_EQ(Utf8(FormatNumberAutoDecimals(42.25, false)), "42.3");
  EXPECT_EQ(Utf8(FormatNumberAutoDecimals(523.7, false)), "524");
}

TEST(String, FormatIntegerPadsAndNeverCuts) {
  struct tCase {
    int32_t value, width;
    char fill;
    const char* text;
  };
  // The sign counts towards the width and stands before zeros but after blanks: -5 in four gives
  // -005, or two blanks and -5. A number wider than the field is written in full.
  const tCase cases[] = {
      {5, 3, '0', "005"},
      {5, 3, ' ', "  5"},
      {-5, 4, '0', "-005"},
      {-5, 4, ' ', "  -5"},
      {123456, 3, '0', "123456"},
      {70000, 2, ' ', "70000"},
      {-2147483647 - 1, 1, ' ', "-2147483648"},
  };
  for (const tCase& c : cases) {
    tString text("old");
    FormatInteger(text, c.value, c.width, MakeUnit(static_cast<uint8_t>(c.fill)));
    EXPECT_EQ(Utf8(text), c.text) << c.value;
  }
}

TEST(String, PrepareTextForDisplayUsesTheInstalledLayout) {
  tString plain("abc");
  EXPECT_EQ(PrepareTextForDisplay(plain, false).GetShapedFlag(), 1);
  // The first function tells which units run right to left, the second lays the text out. This one
  // just reverses the units and sets flag 2, so its result can be told from the plain flag 1.
  SetRightToLeftLayout([](const tUnit* u) { return UnitCode(*u) >= 0x0600 && UnitCode(*u) <= 0x06FF; },
                       [](const tString& t, bool) {
                         tString r;
                         for (int32_t i = t.Length() - 1; i >= 0; --i) r.AppendUnit(*t.UnitAt(i));
                         r.SetShapedFlag(2);
                         return r;
                       });
  tString arabic;
  arabic.AppendUnit(MakeUnit(0x0627));
  arabic.AppendChar('1');
  const tString shown = PrepareTextForDisplay(arabic, true);
  EXPECT_EQ(shown.GetShapedFlag(), 2);
  EXPECT_EQ(shown.CodeAt(0), '1');
  EXPECT_EQ(PrepareTextForDisplay(plain, false).GetShapedFlag(), 1);
  // Takes the functions out again, so later tests do not run with this layout.
  SetRightToLeftLayout(nullptr, nullptr);
}

TEST(String, UnscrambleChartText) {
  static uint16_t shifted[256] = {};
  for (int c = 'a'; c <= 'y'; ++c) shifted[c] = static_cast<uint16_t>(c + 1);  // 'z' has no entry
  SetChartTextAlphabet(1, shifted);
  tString plain("no selector |x| here");
  plain.UnscrambleChartText();
  EXPECT_EQ(Utf8(plain), "no selector |x| here");
  // |1| switches to alphabet 1, where a and b become b and c, and z, having no entry, gives 0x1F;
  // |0| switches back to plain text.
  tString mixed("ab|1|abz|0|ab");
  mixed.UnscrambleChartText();
  EXPECT_EQ(Codes(mixed), (std::vector<uint16_t>{'a', 'b', 'b', 'c', 0x1F, 'a', 'b'}));
  tString tail("x|1");  // a cut-off selector is plain text
  tail.UnscrambleChartText();
  EXPECT_EQ(Utf8(tail), "x|1");
  SetChartTextAlphabet(1, nullptr);
}

TEST(String, CharRefCopiesShareOneArray) {
  tCharRef original("phrase");
  tCharRef copy = original;
  EXPECT_EQ(copy.Get(), original.Get());
  // Clear lets go of this holder's share only, and Get then gives an empty string, not null.
  original.Clear();
  EXPECT_STREQ(copy.Get(), "phrase");  // the last holder keeps it alive
  EXPECT_STREQ(original.Get(), "");
  // copy is the last holder now, so an assignment that released first would free the array it is
  // about to keep.
  copy = copy;
  EXPECT_STREQ(copy.Get(), "phrase");
  const tString text(copy);
  EXPECT_EQ(Utf8(text), "phrase");
}
