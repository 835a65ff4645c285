/*
 * Checks how a product name finds its model row and what the product getters then answer from that
 * row. The lookup tests pass names straight to FindModelRow; the getter tests first set the name
 * with ResetProductForTest, so each of them replaces the product left by the test before it. The
 * last test covers stubs with fixed or settable answers.
 */
#include "device/ModelTable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "device/ProductStubs.h"

namespace {

TEST(ModelTableTest, FirstCaseInsensitivePrefixWins) {
  struct Case {
    const char* name;
    int32_t row;
  };
  // A name must contain the whole prefix, and what follows it is ignored: "Velto-5xx" finds row 21
  // like "Velto-5x", while "Velto" finds nothing and gives -1. Longer prefixes stand in earlier
  // rows, so "Velto-5x-ZQD2" stops at 20 before 21 can match.
  const Case cases[] = {
      {"velto-5x-zqm", 7},
      {"Velto-5x", 21},
      {"Velto-5xx", 21},
      {"Velto-5x-ZQD2", 20},
      {"KappilORSKET Stretch", 0},
      {"VELTO-7M", 4},
      {"Tesh-4", 43},
      {"Tesh-4x", 40},
      {"Velto", -1},
      {"Unknown", -1},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindModelRow(c.name), c.row) << c.name;
  EXPECT_EQ(GetModelTableSize(), 44);
}

TEST(ModelTableTest, NoRowIsShorterThanALaterPrefixOfIt) {
  // A prefix that stood before a longer name starting with it would hide
  // that row for ever.
  for (int32_t i = 0; i < kModelTableSize; ++i) {
    // Two prefixes that differ only in case would fail here too, as the second would find the
    // first one's row.
    EXPECT_EQ(FindModelRow(ModelTable[i].NamePrefix), i) << ModelTable[i].NamePrefix;
  }
}

TEST(ModelTableTest, ProductNameIsTheFileNameWithoutExtension) {
  // The dot in the directory name must not be taken for the start of the extension, and the space
  // stays in the name.
  ResetProductForTest("/opt/units.v2/Velto-5x-ZQM Stretch.exe");
  EXPECT_STREQ(GetProductName(), "Velto-5x-ZQM Stretch");
  EXPECT_EQ(GetProductBrand(), 0);
  EXPECT_EQ(GetProductSonarChannels(), 5);
  EXPECT_EQ(ProductHasChart(), 0);
  EXPECT_EQ(ProductHasGps(), 0);
  EXPECT_EQ(ProductHasImaging(), 1);
}

TEST(ModelTableTest, FullFeaturedModel) {
  ResetProductForTest("build/bin/Quillonex7");
  // 31 has bits 0 to 4 set, so feature 4 is present, and 36 leaves the same 4 after division by
  // 32.
  EXPECT_EQ(GetProductFeatureMask(), 31);
  EXPECT_EQ(GetProductMaxSonarRange(), 3000);
  EXPECT_EQ(GetProductSizeClass(), 2);
  EXPECT_EQ(GetProductSonarTestFlag(), 1);
  EXPECT_TRUE(HasProductFeature(4));
  EXPECT_TRUE(HasProductFeature(36));  // taken modulo 32
  EXPECT_FALSE(HasProductFeature(-1));
  EXPECT_EQ(ProductHasSonar(), 1);
}

TEST(ModelTableTest, FeatureMaskFollowsTheByteOrder) {
  ResetProductForTest("Tesh-5x");
  EXPECT_EQ(GetProductFeatureMask(), 1);
  EXPECT_EQ(ModelTable[14].SonarFeatureBytes[0], 0);  // "0,2" are the bytes 0,1,1,0,0
  EXPECT_EQ(ModelTable[14].SonarFeatureBytes[1], 1);
  EXPECT_EQ(ModelTable[14].SonarFeatureBytes[2], 1);
}

TEST(ModelTableTest, ModelWithoutSonarHasNoMaskOrRange) {
  ResetProductForTest("Velto-7m");
  EXPECT_EQ(GetProductFeatureMask(), 0);
  EXPECT_EQ(GetProductMaxSonarRange(), 0);
  EXPECT_EQ(ProductHasSonar(), 0);
}

TEST(ModelTableTest, UnmatchedNameAnswersDefaults) {
  ResetProductForTest("emulator");
  EXPECT_EQ(GetProductBrand(), 0);
  EXPECT_EQ(GetProductTemperatureInputs(), 2);
  EXPECT_EQ(GetProductSonarChannels(), 1);
  EXPECT_EQ(GetProductDataType29Flag(), 1);
  EXPECT_EQ(GetProductFeatureMask(), 0);
  EXPECT_EQ(GetProductMaxSonarRange(), 0);
  EXPECT_EQ(ProductHasSonar(), 1);
  EXPECT_EQ(ProductHasChart(), 1);
  EXPECT_EQ(ProductHasGps(), 1);
  EXPECT_EQ(ProductHasImaging(), 0);
  // Without a row the argument itself is the answer, and it replaces the default of 2 that the
  // getter gave above.
  EXPECT_EQ(FindProductTemperatureInputs(7), 7);
  EXPECT_EQ(GetProductTemperatureInputs(), 7);
}

TEST(ModelTableTest, FindTemperatureInputsRefreshesTheCache) {
  ResetProductForTest("BrenvoMS");
  EXPECT_EQ(FindProductTemperatureInputs(9), 0);
  EXPECT_EQ(GetProductTemperatureInputs(), 1);
}

TEST(ProductStubsTest, FixedAnswers) {
  EXPECT_EQ(std::strlen(GetFixedIdText()), 31u);
  char copy[40];
  // The copy takes 40 bytes, more than the 31 characters and their terminator, so the text needs
  // storage of at least that size.
  std::memcpy(copy, GetFixedIdText(), sizeof copy);
  EXPECT_EQ(copy[30], '\n');
  int32_t a, b, c;
  GetSonarTestLevels(&a, &b, &c);
  EXPECT_EQ(a + b + c, 198);
  EXPECT_EQ(SonarTuningValue(1), 270);
  SetSonarTuningValue(1, 5);
  EXPECT_EQ(SonarTuningValue(1), 5);
  EXPECT_EQ(SonarTuningValue(5), 0);
  EXPECT_TRUE(SerialPortTestFailed1());
  DelayMicroseconds(2000);
}

}  // namespace
