// The name services: the 32-slot name cache over a library's name table,
// the composed address and phone texts, and the lookup cache of the feature
// finds, which the cancel of all searches empties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5TestSupport.h"
#include "kernel/ResourceID.h"
#include "search/CancelState.h"
#include "search/FeatureNames.h"
#include "search/PackageDataSearch.h"

namespace {

std::string NameText(const tString& text) { return text.ToUtf8().Get(); }

// Name texts 0..39 are "Name <n>", except: 1 "I- 95", 2 "I-95", 3 "I-", 4
// "I- ", 6 "Harbour Road", 7 "Suite 4".
std::vector<std::string> NameTexts() {
  std::vector<std::string> texts;
  for (int n = 0; n < 40; ++n) texts.push_back("Name " + std::to_string(n));
  texts[1] = "I- 95";
  texts[2] = "I-95";
  texts[3] = "I-";
  texts[4] = "I- ";
  texts[6] = "Harbour Road";
  texts[7] = "Suite 4";
  return texts;
}

class FeatureNamesTest : public tChartFilesTest {
protected:
  void SetUp() override {
    tChartFilesTest::SetUp();
    tDA5FileSpec spec = MakeSmallLibrary(12);
    // The name section is replaced before the file is written, because the cases look names up by
    // their index in this table.
    spec.Sections[kNameTexts] = WriteTextTable(NameTexts());
    Write("names.da5", WriteDA5File(spec));
    tDatabase& database = GetDatabase();
    ASSERT_TRUE(AllocateDA5LibraryList(database.Libraries, 1));
    ASSERT_TRUE(AllocateDA5Library(database.Libraries.Libraries[0], 1));
    Load(*database.Libraries.Libraries[0], "names.da5");
    ASSERT_TRUE(database.Libraries.At(0)->IsUsable());
    // The name cache is the process's: names an earlier case read stand in
    // its slots for the library loaded again here.
    ResetFeatureNameCache();
  }
  void TearDown() override {
    ResetFeatureNameCache();
    tChartFilesTest::TearDown();
  }
  // The text and whether it was read from the file.
  static std::pair<std::string, bool> Name(int32_t number, int16_t library = 0) {
    // A count that moved during the call means the text came from the file. An unchanged count
    // means a cache hit, or that nothing was read at all, as with library -1.
    const int64_t reads = FeatureNameFileReads();
    tString text;
    GetCachedFeatureName(text, library, number);
    return {NameText(text), FeatureNameFileReads() != reads};
  }
};

TEST_F(FeatureNamesTest, NamesOfOneSlotReplaceEachOther) {
  EXPECT_EQ(Name(5), std::make_pair(std::string("Name 5"), true));
  EXPECT_EQ(Name(5), std::make_pair(std::string("Name 5"), false));
  // 37 and 5 differ by 32, the number of slots, so they share one. Reading 5 again must then go
  // back to the file.
  EXPECT_EQ(Name(37), std::make_pair(std::string("Name 37"), true)) << "37 takes slot 5";
  EXPECT_EQ(Name(5), std::make_pair(std::string("Name 5"), true));
  EXPECT_EQ(Name(6).second, true);
  ResetFeatureNameCache();
  EXPECT_EQ(Name(5).second, true) << "a reset forgets every slot";
  EXPECT_EQ(Name(6).second, true);
  EXPECT_EQ(Name(5, -1), std::make_pair(std::string(), false)) << "library -1 reads nothing";
}

TEST_F(FeatureNamesTest, OnlyTheBlankOfIHyphenBlankGoes) {
  // Name 4 is the edge case, where the text ends with the blank that goes. Name 0 keeps its blank,
  // since no "I-" stands before it.
  const struct {
    int32_t Number;
    const char* Expected;
  } cases[] = {{1, "I-95"}, {2, "I-95"}, {3, "I-"}, {4, "I-"}, {0, "Name 0"}};
  for (const auto& c : cases) EXPECT_EQ(Name(c.Number).first, c.Expected) << c.Number;
}

// The street is name 6 and the second name is 7, or 1000, which lies past the 40 texts and adds
// nothing. A phone is padded to ten digits, so 5550100 gives 000-555-0100. With house -2 the phone
// value 6.0 is used as a name number and gives "Harbour Road".
TEST_F(FeatureNamesTest, ComposedAddressAndPhoneTexts) {
  const struct {
    const char* What;
    double Phone;
    int32_t House;
    int32_t Second;
    const char* Address;
    const char* PhoneText;
  } cases[] = {
      {"a ten-digit phone", 9185550123.0, 12, 7, "Harbour Road 12 Suite 4", "918-555-0123"},
      {"phone 0", 0.0, 12, 7, "Harbour Road 12 Suite 4", ""},
      {"house -1: the street alone", 5550100.0, -1, 7, "Harbour Road Suite 4", "000-555-0100"},
      {"no second name", 0.0, 3, 1000, "Harbour Road 3", ""},
      {"house -2: the phone is a name", 6.0, -2, 7, "was", "Harbour Road"},
      {"any other house number", 9185550123.0, -3, 7, "was", "was"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    tDBPointFeature feature;
    // Both texts start as "was", so a case that still expects "was" shows that the call left that
    // text alone, while an empty one shows that it was cleared.
    feature.MoreTexts[1] = feature.MoreTexts[2] = tString("was");
    ComposeFeatureName(feature, c.Phone, 0, 6, c.House, c.Second);
    EXPECT_EQ(NameText(feature.MoreTexts[2]), c.Address);
    EXPECT_EQ(NameText(feature.MoreTexts[1]), c.PhoneText);
  }
}

// A chart search that finds every name, each under a feature of its own,
// and counts its runs.
struct tFinds {
  static int& Runs() {
    static int runs = 0;
    return runs;
  }
  static bool Search(const tMercatorPoint&, const tString& name, int32_t, tResourceID& feature) {
    ++Runs();
    if (name.Equals(tString("Nowhere"))) return false;
    // Each run attaches a new object, so an ID that refers to the resource of an earlier find must
    // have come from the cache.
    tResourceServer::Attach(tRef<tResourceObject>::New(), feature);
    return true;
  }
};

class FeatureLookupTest : public ::testing::Test {
protected:
  // The lookup cache is the process's: each case starts with it empty.
  void SetUp() override {
    EmptyFeatureLookupCache();
    tFinds::Runs() = 0;
    SetFeatureByNameSearch(&tFinds::Search);
  }
  void TearDown() override {
    SetFeatureByNameSearch(nullptr);
    EmptyFeatureLookupCache();
  }
  // n serves as both coordinates, so finds with different n never share a cache entry. The
  // expected 0 means found; a failed find returns 1.
  static tResourceID Find(int32_t n, const char* name = "Buoy") {
    tResourceID feature;
    EXPECT_EQ(tPackageDataSearch().FindFeatureName(tMercatorPoint{n, n}, tString(name), feature), 0);
    return feature;
  }
};

TEST_F(FeatureLookupTest, ARepeatedFindIsAnsweredFromTheCacheUntilItFallsOff) {
  const tResourceID first = Find(0);
  EXPECT_TRUE(Find(0).RefersTo(first));
  EXPECT_EQ(tFinds::Runs(), 1);
  Find(0, "Buoy 2");
  EXPECT_EQ(tFinds::Runs(), 2) << "the name must be equal too";
  // Position 0 already holds two entries, "Buoy" and "Buoy 2", so these 118 make exactly 120 and
  // nothing falls off yet.
  for (int32_t n = 1; n <= 118; ++n) Find(n);
  EXPECT_EQ(tFinds::Runs(), 120);
  Find(0);
  EXPECT_EQ(tFinds::Runs(), 120) << "120 entries: the first is still there and comes to the front";
  Find(119);  // the oldest, "Buoy 2", falls off
  Find(120);  // and then n = 1
  EXPECT_EQ(tFinds::Runs(), 122);
  // Had the repeated find not moved 0 to the front, 119 would have pushed it out and this would be
  // run 123.
  Find(0);
  Find(2);
  EXPECT_EQ(tFinds::Runs(), 122);
  Find(1);
  EXPECT_EQ(tFinds::Runs(), 123);
}

TEST_F(FeatureLookupTest, NotFoundEmptiesTheIdAndRemembersNothing) {
  // The ID is set by a successful find first, so finding it unset later proves that the failed
  // find cleared it.
  tResourceID feature = Find(1);
  EXPECT_EQ(tPackageDataSearch().FindFeatureName(tMercatorPoint{5, 5}, tString("Nowhere"), feature), 1);
  EXPECT_FALSE(feature.IsSet());
  EXPECT_EQ(tPackageDataSearch().FindFeatureName(tMercatorPoint{5, 5}, tString("Nowhere"), feature), 1);
  // One run for the find that succeeded and one for each failed find, since a failure is not
  // cached.
  EXPECT_EQ(tFinds::Runs(), 3);
}

TEST_F(FeatureLookupTest, CancellingAllSearchesEmptiesTheCacheAndRaisesThreeMarks) {
  const tResourceID kept = Find(7);
  // The threshold from before the cancel serves as the sequence number of an earlier request,
  // which Begin must then refuse on all three marks.
  const uint32_t before = NearestSearchCancelMark.Threshold.load();
  CancelAllSearches();
  EXPECT_TRUE(SelectionCancelFlag.load());
  for (const tSearchCancelMark* mark :
       {&NearestSearchCancelMark, &TidesCurrentsSearchCancelMark, &AlphabeticSearchListCancelMark}) {
    EXPECT_TRUE(mark->IsCancelled());
    EXPECT_FALSE(const_cast<tSearchCancelMark*>(mark)->Begin(before)) << "posted before the cancel";
  }
  EXPECT_FALSE(MatchingCitiesCancelMark.IsCancelled()) << "the place lists are not among them";
  Find(7);
  EXPECT_EQ(tFinds::Runs(), 2) << "the cache was emptied";
}

}  // namespace
