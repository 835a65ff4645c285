/*
 * Checks text ordering from the weight of one character up to searches in a sorted list. The
 * comparisons rest on two weights per character, one that ignores accents and one that tells them
 * apart; neither separates capitals from small letters in the three scripts tested. The list tests
 * reach their entries through a callback with a context pointer, so the search code needs no
 * knowledge of the container.
 */
#include "kernel/Collation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tUnit U(uint16_t code) { return MakeUnit(code); }

tString Text(const char* utf8) { return tString(utf8); }

}  // namespace

TEST(Collation, TableRows) {
  // Column a is the weight without accents and column b the one with them: e, é and è share 520 in
  // a but have 520, 521 and 522 in b. Tab and other characters outside the order get 32767, which
  // puts them last, while 0x500 and 0x4E00 get 0.
  struct {
    uint16_t code, a, b;
  } rows[] = {
      {' ', 10, 10},        {'\n', 10, 10},       {'!', 20, 20},        {'/', 160, 160},
      {':', 170, 170},      {'@', 230, 230},      {'[', 240, 240},      {'`', 290, 290},
      {'{', 300, 300},      {'~', 330, 330},      {'0', 370, 370},      {'9', 460, 460},
      {'A', 470, 470},      {'a', 470, 470},      {'B', 490, 490},      {'C', 500, 500},
      {'D', 510, 510},      {'E', 520, 520},      {'e', 520, 520},      {0xE9, 520, 521},
      {0xE8, 520, 522},     {0xC9, 520, 521},     {'F', 540, 540},      {'Z', 820, 820},
      {0x391, 2470, 2470},  {0x3B1, 2470, 2470},  {0x410, 3470, 3470},  {0x430, 3470, 3470},
      {'\t', 32767, 32767}, {0xA0, 32767, 32767}, {0x7F, 32767, 32767}, {0x500, 0, 0},
      {0x4E00, 0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(CollationWeightA(U(r.code)), r.a) << std::hex << r.code;
    EXPECT_EQ(CollationWeightB(U(r.code)), r.b) << std::hex << r.code;
  }
  // Every unit of the three scripts has a weight, upper and lower alike.
  for (uint16_t c = 1; c <= 0x4FF; ++c) ASSERT_NE(CollationWeightA(U(c)), 0) << std::hex << c;
  // 0x20 is the distance from a capital to its small letter.
  for (uint16_t c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(CollationWeightB(U(c)), CollationWeightB(U(c + 0x20)));
}

TEST(Collation, Compare) {
  // The literal is split because the hex escape would otherwise take in the "a". With accents
  // ignored the first letters are equal, and a before b decides.
  EXPECT_EQ(Text("\xC3\xA9"
                 "a")
                .Compare(Text("eb"), 10, false),
            -1);
  // With accents counted, é at 521 already outweighs e at 520, so the second letters are not
  // reached.
  EXPECT_EQ(Text("\xC3\xA9"
                 "a")
                .Compare(Text("eb"), 10, true),
            1);
  EXPECT_EQ(Text("abc").Compare(Text("xyz"), 0, false), 0);
  EXPECT_EQ(Text("ABC").Compare(Text("abc"), 3, true), 0);
  EXPECT_EQ(Text("ab").Compare(Text("abc"), 10, false), -1);
  EXPECT_EQ(Text("abc").Compare(Text("ab"), 10, false), 1);
  EXPECT_EQ(Text("abc").Compare(Text("ab"), 2, false), 0);  // n reached: length does not count
  EXPECT_EQ(Text("zeta").CompareStrict(Text("Zeta"), 32767), 0);
  EXPECT_EQ(Text("b").Compare(Text("\xC3\x89"), 1, false), -1);  // É sorts with E, after B
}

TEST(Collation, NaturalOrder) {
  // Runs of digits compare by value, so file2 comes before file10 and leading zeros do not count.
  // The twenty-digit pair is too large for a signed 64-bit integer and differs only in its last
  // digit.
  struct {
    const char *a, *b;
    int32_t expected;
  } cases[] = {
      {"file2", "file10", -1},
      {"a10", "a9", 1},
      {"x007", "x7", 0},
      {"x", "x1", -1},
      {"a", "1", -1},  // a letter against a digit: the empty run is the smaller

      {"WP 20 b", "wp 20 a", 1},
      {"v1.10", "v1.9", 1},
      {"000", "0", 0},
      {"", "", 0},
      {"abc", "ab", 1},
      {"12345678901234567890", "12345678901234567891", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.a).CompareNatural(Text(c.b)), c.expected) << c.a << " vs " << c.b;
    // Swapping the two texts must turn the sign round, or a sort using this comparison could give
    // inconsistent results.
    EXPECT_EQ(Text(c.b).CompareNatural(Text(c.a)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(Collation, SkippingBlanksAndCStrings) {
  EXPECT_EQ(Text(" a b").CompareSkippingBlanks(Text("ab")), 0);
  EXPECT_GT(Text("a").CompareSkippingBlanks(Text("b")), 0);  // positive: this string sorts first
  // When the letters agree and one text is longer, the longer one gives 1. This sign does not
  // follow the rule for differing letters above.
  EXPECT_EQ(Text("abc").CompareSkippingBlanks(Text("ab ")), 1);
  EXPECT_EQ(Text("ab").CompareSkippingBlanks(Text("abc")), -1);
  EXPECT_EQ(CompareCStringsByCollation("abc", "ABD", 3), -1);
  EXPECT_EQ(CompareCStringsByCollation("ab", "abc", 5), -1);
  EXPECT_EQ(CompareCStringsByCollation("ab", "abc", 2), 0);
  EXPECT_EQ(CompareCStringsByCollation("Zulu", "alpha", 4), 1);
}

TEST(Collation, Neighbours) {
  EXPECT_EQ(NextCollationUnit(U('A')), U('B'));
  // A small letter steps to the next capital, because both cases share one weight.
  EXPECT_EQ(NextCollationUnit(U('a')), U('B'));
  EXPECT_EQ(PrevCollationUnit(U('B')), U('A'));
  EXPECT_EQ(NextCollationUnit(U('9')), U('A'));
  EXPECT_EQ(PrevCollationUnit(U('A')), U('9'));
  EXPECT_EQ(NextCollationUnit(U(0x2F)), U(0x3A));  // "/" 160, ":" 170 (digits weigh from 370)
}

namespace {

// The searches rely on these entries being in collation order.
const std::vector<std::string> kList = {"Apple", "Apricot", "Banana", "Blueberry", "Cherry"};

// The index is not checked here, so the search must stay within the count it was given.
void Fetch(void* context, int32_t index, tString& text) {
  const auto& list = *static_cast<const std::vector<std::string>*>(context);
  text = tString(list[static_cast<size_t>(index)].c_str());
}

std::string Utf8(const tString& s) { return s.ToUtf8().Get(); }

}  // namespace

TEST(Collation, FindInSortedList) {
  // The context parameter is not const; Fetch casts back to a const list and changes nothing.
  auto* context = const_cast<std::vector<std::string>*>(&kList);
  int32_t first = 0, second = 0;
  tString before, after;
  // On an exact match both indexes name the same entry.
  FindInSortedList(Text("banana"), 5, false, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(Utf8(before), "Banana");
  // "Bl" falls between Banana and Blueberry, so the indexes are the two neighbours, 2 and 3.
  FindInSortedList(Text("Bl"), 5, false, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(Utf8(after), "Blueberry");
  FindInSortedList(Text("Zebra"), 5, false, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(first, 4);
  // Without wrapping, -1 stands for a missing neighbour past the end of the list, and likewise
  // before its start.
  EXPECT_EQ(second, -1);
  FindInSortedList(Text("Zebra"), 5, true, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(second, 0);  // wraps to the start
  FindInSortedList(Text("Aardvark"), 5, false, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, 0);
  FindInSortedList(Text("Aardvark"), 5, true, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(first, 4);
  // An empty list has no neighbours even with wrapping on.
  FindInSortedList(Text("x"), 0, true, context, Fetch, first, before, second, after, false);
  EXPECT_EQ(first, -1);
}

TEST(Collation, StepAlphabeticSearchChar) {
  auto* context = const_cast<std::vector<std::string>*>(&kList);
  // The letter at the cursor is stepped, and the letters before it have to stay: "Ba" with cursor
  // 1 looks for a later entry in B.
  struct {
    const char* text;
    int32_t cursor, direction, expected;
  } cases[] = {
      {"A", 0, 1, 2},   // A -> B: Banana
      {"C", 0, 1, 0},   // past the last letter wraps to the first entry
      {"B", 0, -1, 0},  // B -> A: Apple
      {"Ap", 1, 1, 0},  // nothing after "Ap..." but A-words: back to the first
      {"Ba", 1, 1, 3},  // Ba -> Bb..: Blueberry
      {"", 0, 1, 0},    // a fresh field starts at the first entry
  };
  for (const auto& c : cases) {
    tString text = Text(c.text);
    EXPECT_EQ(StepAlphabeticSearchChar(c.direction, 5, -7, text, c.cursor, context, Fetch, false), c.expected)
        << c.text << " cursor " << c.cursor << " dir " << c.direction;
  }
  tString none = Text("Q");
  // The -7 passed in is what comes back when there is no entry to go to. It lies outside the index
  // range, so it cannot be taken for a hit.
  EXPECT_EQ(StepAlphabeticSearchChar(1, 0, -7, none, 0, context, Fetch, false), -7);
  tString xyz = Text("Xy");
  EXPECT_EQ(StepAlphabeticSearchChar(1, 5, -7, xyz, 1, context, Fetch, false), -7);  // no entry begins with X
}
