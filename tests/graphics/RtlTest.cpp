// Arabic shaping and the visual order of right-to-left text.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/FontEngine.h"
#include "graphics/Rtl.h"
#include "kernel/String.h"

namespace {

tString Codes(std::initializer_list<uint16_t> codes) {
  tString s;
  for (uint16_t c : codes) s.AppendUnit(MakeUnit(c));
  return s;
}

std::vector<uint16_t> CodesOf(const tString& s) {
  std::vector<uint16_t> out;
  for (int32_t i = 0; i < s.Length(); ++i) out.push_back(s.CodeAt(i));
  return out;
}

constexpr uint16_t kBeh = 0x0628, kDal = 0x062F, kLam = 0x0644, kAlef = 0x0627, kMeem = 0x0645,
                   kSeen = 0x0633;

}  // namespace

TEST(RtlTest, RightToLeftRanges) {
  struct {
    uint16_t code;
    bool rtl;
  } cases[] = {{0x05FF, false}, {0x0600, true},  {0x06FF, true},  {0x0700, false}, {0x0750, true},
               {0x077F, true},  {0x0780, false}, {0x08A0, true},  {0x08FF, true},  {0xFB4F, false},
               {0xFB50, true},  {0xFDFF, true},  {0xFE00, false}, {0xFE70, true},  {0xFEFF, true},
               {'A', false},    {0x05D0, false}};
  for (const auto& c : cases) {
    const tUnit unit = MakeUnit(c.code);
    EXPECT_EQ(IsRightToLeftCharacter(&unit), c.rtl) << std::hex << c.code;
  }
}

TEST(RtlTest, LamAlefBecomesOneLigatureInEitherOrder) {
  for (bool keepLogical : {false, true}) {
    const tString shaped = ShapeRightToLeftText(Codes({kLam, kAlef}), keepLogical);
    EXPECT_EQ(CodesOf(shaped), std::vector<uint16_t>({0xFEFB})) << keepLogical;
    EXPECT_EQ(shaped.GetShapedFlag(), 2);
  }
  // After a joining letter the lam is medial and the ligature final.
  EXPECT_EQ(CodesOf(ShapeRightToLeftText(Codes({kBeh, kLam, kAlef}), true)),
            std::vector<uint16_t>({0xFE91, 0xFEFC}));
  EXPECT_EQ(CodesOf(ShapeRightToLeftText(Codes({kBeh, kLam, kAlef}), false)),
            std::vector<uint16_t>({0xFEFC, 0xFE91}));
}

TEST(RtlTest, ContextualFormsFollowTheJoiningState) {
  struct {
    std::vector<uint16_t> in, logical;
  } cases[] = {
      {{kBeh}, {0xFE8F}},                              // isolated
      {{kBeh, kBeh, kBeh}, {0xFE91, 0xFE92, 0xFE90}},  // initial, medial, final
      {{kBeh, kDal, kBeh}, {0xFE91, 0xFEAA, 0xFE8F}},  // dal does not join on: the next beh starts anew
      {{kMeem, ' ', kSeen}, {0xFEE1, ' ', 0xFEB1}},    // a space ends the word
      {{0x0660, kBeh}, {0x0660, 0xFE8F}},              // a digit has no forms and stays
  };
  for (const auto& c : cases) {
    tString in;
    for (uint16_t u : c.in) in.AppendUnit(MakeUnit(u));
    EXPECT_EQ(CodesOf(ShapeRightToLeftText(in, true)), c.logical);
  }
}

TEST(RtlTest, MixedTextPutsTheArabicRunFirst) {
  // "abc" + space + three letters: the Arabic run reversed, the space, "abc".
  const tString shaped = ShapeRightToLeftText(Codes({'a', 'b', 'c', ' ', kSeen, kLam, kMeem}), false);
  EXPECT_EQ(CodesOf(shaped), std::vector<uint16_t>({0xFEE2, 0xFEE0, 0xFEB3, ' ', 'a', 'b', 'c'}));
  // In logical order only the forms change.
  EXPECT_EQ(CodesOf(ShapeRightToLeftText(Codes({'a', 'b', 'c', ' ', kSeen, kLam, kMeem}), true)),
            std::vector<uint16_t>({'a', 'b', 'c', ' ', 0xFEB3, 0xFEE0, 0xFEE2}));
}

TEST(RtlTest, EveryLineIsReorderedOnItsOwn) {
  const tString shaped =
      ShapeRightToLeftText(Codes({'x', ' ', kBeh, kDal, '\n', kDal, ' ', 'y', 'z'}), false);
  EXPECT_EQ(CodesOf(shaped), std::vector<uint16_t>({0xFEAA, 0xFE91, ' ', 'x', '\n', 'y', 'z', ' ', 0xFEA9}));
}

TEST(RtlTest, BracketsAroundArabicAreMirrored) {
  const tString shaped = ShapeRightToLeftText(Codes({'(', kBeh, ')'}), false);
  EXPECT_EQ(CodesOf(shaped), std::vector<uint16_t>({'(', 0xFE8F, ')'}));
  // Kept in logical order they are left alone.
  EXPECT_EQ(CodesOf(ShapeRightToLeftText(Codes({'(', kBeh, ')'}), true)),
            std::vector<uint16_t>({'(', 0xFE8F, ')'}));
}

TEST(RtlTest, EmptyTextIsReturnedUnchanged) {
  const tString shaped = ShapeRightToLeftText(tString(), false);
  EXPECT_TRUE(shaped.IsEmpty());
  EXPECT_EQ(shaped.GetShapedFlag(), 0);
}

TEST(RtlTest, DisplayPreparationShapesArabicOnceTheGraphicsPackageIsThere) {
  StartFontEngine();  // installs the layout, fonts or not
  const tString prepared = PrepareTextForDisplay(Codes({kLam, kAlef}), false);
  EXPECT_EQ(CodesOf(prepared), std::vector<uint16_t>({0xFEFB}));
  EXPECT_EQ(prepared.GetShapedFlag(), 2);
  const tString latin = PrepareTextForDisplay(tString("Depth"), false);
  EXPECT_EQ(latin, tString("Depth"));
  EXPECT_EQ(latin.GetShapedFlag(), 1);
}
