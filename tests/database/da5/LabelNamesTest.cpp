// Labels that take their texts from a loaded library's name-text table.

#include <gtest/gtest.h>

#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "search/FeatureNames.h"

namespace {

class LabelNamesTest : public tChartFilesTest {
protected:
  // Labels find their texts by library number through the global database, so the file is loaded
  // as library 0 there and not into a local object. The list must be allocated before the library
  // in its first slot.
  void SetUp() override {
    tChartFilesTest::SetUp();
    // Name texts 0 "North Pier", 1 "I- 95", 2 "Lighthouse".
    Write("names.da5", WriteDA5File(MakeSmallLibrary(12)));
    tDatabase& database = GetDatabase();
    ASSERT_TRUE(AllocateDA5LibraryList(database.Libraries, 1));
    ASSERT_TRUE(AllocateDA5Library(database.Libraries.Libraries[0], 1));
    Load(*database.Libraries.Libraries[0], "names.da5");
    ASSERT_TRUE(database.Libraries.At(0)->IsUsable());
  }
  static std::string Text(const tString& text) { return text.ToUtf8().Get(); }
  static void References(tCountedArray<int32_t>& list, std::initializer_list<int32_t> numbers) {
    // A failed ASSERT leaves only this helper; the calling test runs on with whatever the list
    // holds.
    ASSERT_TRUE(list.Allocate(static_cast<int32_t>(numbers.size())));
    int32_t i = 0;
    for (int32_t n : numbers) list.Elements[i++] = n;
  }
};

TEST_F(LabelNamesTest, NameTextsComeFromTheLibraryTable) {
  tString text;
  // The second argument is the library number and the third the text's number in that library.
  // Numbers outside either range give an empty text instead of failing.
  EXPECT_EQ(Text(GetCachedFeatureName(text, 0, 2)), "Lighthouse");
  EXPECT_EQ(Text(GetCachedFeatureName(text, 0, 1)), "I-95") << "the blank after I- goes";
  EXPECT_EQ(Text(GetCachedFeatureName(text, -1, 2)), "");
  EXPECT_EQ(Text(GetCachedFeatureName(text, 0, 3)), "") << "past the table";
  EXPECT_EQ(Text(GetCachedFeatureName(text, 4, 0)), "") << "no such library";
}

TEST_F(LabelNamesTest, LineAndPointLabels) {
  tLineAttributes line;
  line.LibraryNumber = 0;
  line.Name = tString("Quay");
  References(line.NameReferences, {0, 2});
  // The first referenced text follows the name directly, and a blank stands only between
  // references: "Quay" + "North Pier" + " " + "Lighthouse".
  EXPECT_EQ(Text(line.GetLabelText(2)), "QuayNorth Pier Lighthouse");

  tLineAttributes unnamed;
  unnamed.LibraryNumber = 0;
  References(unnamed.NameReferences, {0});
  EXPECT_EQ(Text(unnamed.GetLabelText(2)), "") << "references need a name";

  tPointAttributes point;
  point.LibraryNumber = 0;
  // With this flag the references make up the label of a point that has no name, where the unnamed
  // line above stays empty.
  point.LabelFlags = tPointAttributes::kConvertNames;
  References(point.NameReferences, {0, 1});
  EXPECT_EQ(Text(point.GetLabelText(2)), "North Pier I-95");
  // Building the label must not leave anything behind that a second call would append to or
  // convert again.
  EXPECT_EQ(Text(point.GetLabelText(2)), "North Pier I-95") << "a second call gives the same";
  // A repeated reference is repeated in the text; duplicates are not merged.
  References(point.SecondNameReferences, {2, 2});
  EXPECT_EQ(Text(point.GetSecondNames()), "Lighthouse Lighthouse");

  tPointAttributes depth;
  depth.Version = 12;
  depth.Depth = 4;
  depth.Flags = tPointAttributes::kValueUnit;
  depth.ValueUnit = 1;
  // A depth of 4 with value unit 1 reads "4%", and it needs neither a name nor a library.
  EXPECT_EQ(Text(depth.GetLabelText(2)), "4%");
}

}  // namespace
