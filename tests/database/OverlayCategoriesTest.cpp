// The overlay categories: availability marks, the default shown flags of
// new categories, the category state bytes and the Orvane categories.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/LibraryScanSupport.h"
#include "database/OverlayCategories.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/PackageWindowFactory.h"

namespace {

using namespace library_scan;

// Flags of one layer or sublayer as the storage gives them: the tests read f1 as shown and f2 as
// available, and compare f3 with bit 0 of a definition's Bytes[0]. The lookups below set found to
// the opposite of the storage's notFound.
struct tFlags {
  bool found = false;
  uint8_t f1 = 0, f2 = 0, f3 = 0;
};
tFlags LayerFlags(const std::string& layer) {
  tFlags flags;
  bool notFound = false;
  // A new storage object is made for each lookup, so the flags come from what was stored and not
  // from the object a test wrote with.
  tInterfaceDataStorage().GetLayerFlags(tString(layer.c_str()), flags.f1, flags.f2, flags.f3, notFound);
  flags.found = !notFound;
  return flags;
}
tFlags SublayerFlags(const std::string& layer, const std::string& sublayer) {
  tFlags flags;
  bool notFound = false;
  tInterfaceDataStorage().GetSublayerFlags(tString(layer.c_str()), tString(sublayer.c_str()), flags.f1,
                                           flags.f2, flags.f3, notFound);
  flags.found = !notFound;
  return flags;
}
// Orvane names are looked up by phrase number in the current language, so the tests don't depend
// on the wording.
std::string Phrase(int32_t id) { return tString(GetPhrase(id, CurrentLanguageIndex())).ToUtf8().Get(); }

class OverlayCategoriesTest : public tScanTest {
protected:
  // One library of these definitions (on the card unless said), scanned and
  // its categories built.
  void Build(const std::vector<tDA5Definition>& definitions, int device = 3) {
    // The order matters: the scan has to find the file, and the categories are built from the
    // libraries it loaded.
    Write("chart.da5", tLibrary{.Definitions = definitions}, device);
    Scan();
    BuildCategories();
  }
  // State byte of definition d in the first library. A missing row or a d past its end gives 0xFF,
  // which no test expects, so a missing state fails the comparison. d must not be negative.
  uint8_t State(int16_t d) const {
    const tCountedArray<uint8_t>* row = database.CategoryStates.At(0);
    return row != nullptr && d < row->Count ? row->Elements[d] : 0xFF;
  }
  static void SetInterfaceMode(int32_t mode) {
    tWindowFactorySettings settings;
    // Loaded first so that saving changes only Value and keeps the other settings.
    tPackageWindowFactory::LoadSettings(settings);
    settings.Value = mode;
    tPackageWindowFactory::SaveSettings(settings);
  }
};

TEST_F(OverlayCategoriesTest, NewCategoriesTakeTheirDefaults) {
  struct tCase {
    tDA5Definition definition;
    uint8_t state;
    const char* layer;
    uint8_t layerShown;
    const char* sublayer;
    uint8_t sublayerShown;
  };
  // State 3 needs layer and sublayer both shown; one hidden gives 2, as for Topo Boundaries (layer
  // 0, Parks 1) and for Marks (layer 1, Chart Borders 0). 0x02 hides the layer at first and 0x10
  // the sublayer. 0x01 gives state 0 although the layer flag is 1. The last two rows store nothing
  // and still get 3.
  const tCase cases[] = {
      {Category("Depths"), 3, "Depths", 1, "", 0},
      {Category("Hunting"), 2, "Hunting", 0, "", 0},
      {Category("Topo Boundaries", "Parks"), 2, "Topo Boundaries", 0, "Parks", 1},
      {Category("Marks", "Chart Borders"), 2, "Marks", 1, "Chart Borders", 0},
      {Category("Wrecks", "Old", 0, 0x02), 2, "Wrecks", 0, "Old", 1},
      {Category("Lights", "Sectors", 0, 0x10), 2, "Lights", 1, "Sectors", 0},
      {Category("Buoys", "", 0, 0x01), 0, "Buoys", 1, "", 0},
      {Category("Cables", "", 1), 3, "Cables", 1, "", 0},
      {Category("", "Unnamed"), 3, nullptr, 0, nullptr, 0},
      {Category("Kind four", "", 0, 0, 4), 3, nullptr, 0, nullptr, 0},
  };
  std::vector<tDA5Definition> definitions;
  for (const tCase& c : cases) definitions.push_back(c.definition);
  Build(definitions);
  // Definitions were added in the order of the cases, so the case number is also the definition
  // index that State takes.
  for (size_t d = 0; d < std::size(cases); ++d) {
    const tCase& c = cases[d];
    SCOPED_TRACE(c.definition.Name + "/" + c.definition.SecondName);
    EXPECT_EQ(State(int16_t(d)), c.state);
    if (c.layer == nullptr) {
      EXPECT_FALSE(LayerFlags(c.definition.Name).found) << "nothing stored";
      continue;
    }
    const tFlags layer = LayerFlags(c.layer);
    EXPECT_EQ(layer.f1, c.layerShown);
    EXPECT_EQ(layer.f2, 1) << "available";
    EXPECT_EQ(layer.f3, c.definition.Bytes[0] & 1);
    // An empty sublayer name means the definition has only a layer, so there is nothing more to
    // look up.
    if (*c.sublayer != 0) {
      const tFlags sublayer = SublayerFlags(c.layer, c.sublayer);
      EXPECT_EQ(sublayer.f1, c.sublayerShown);
      EXPECT_EQ(sublayer.f2, 1);
    }
  }
  EXPECT_EQ(database.Libraries.At(0)->SearchTables.Elements[0].DefinitionIndex, -1)
      << "no definition is named like the search table";
}

TEST_F(OverlayCategoriesTest, TheUsersChoiceStaysAndNeverDrawnWins) {
  tInterfaceDataStorage storage;
  // Stored before the build, so the build finds these layers known and must not put its defaults
  // over them: Hunting, hidden by default, ends at 3, and Depths, shown by default, at 2. Buoys
  // has 0x01 and stays at 0 even when shown.
  storage.SetLayerFlag1(tString("Hunting"), 1);  // shown by the user before
  storage.SetLayerFlag1(tString("Depths"), 0);
  storage.SetLayerFlag1(tString("Buoys"), 1);
  Build({Category("Hunting"), Category("Depths"), Category("Buoys", "", 0, 0x01)});
  EXPECT_EQ(State(0), 3);
  EXPECT_EQ(State(1), 2);
  EXPECT_EQ(State(2), 0);
  EXPECT_EQ(LayerFlags("Hunting").f1, 1);
}

TEST_F(OverlayCategoriesTest, AviationIsHiddenAgainUnlessTheInterfaceModeIsTwo) {
  // Mode 0 has to come first: its pass writes and scans the library, and the pass for mode 2 only
  // builds the categories again from it.
  for (const int32_t mode : {0, 2}) {
    SCOPED_TRACE("interface mode " + std::to_string(mode));
    SetInterfaceMode(mode);
    // Set again in each pass, because the build in mode 0 puts the flag back to 0.
    tInterfaceDataStorage().SetLayerFlag1(tString("Aviation"), 1);
    if (mode == 0) {
      Build({Category("Aviation")});
    } else {
      BuildCategories();
    }
    EXPECT_EQ(LayerFlags("Aviation").f1, mode == 2 ? 1 : 0);
    EXPECT_EQ(State(0), mode == 2 ? 3 : 2);
  }
}

TEST_F(OverlayCategoriesTest, CategoriesOfTheChartsNoLongerLoadedAreNotAvailable) {
  tInterfaceDataStorage storage;
  // Both marks are set beforehand, so the zeros below show that the build cleared them. The layer
  // itself stays stored, since found is still true.
  storage.SetLayerMarks(tString("Gone"), true, true);
  Build({Category("Depths")});
  const tFlags gone = LayerFlags("Gone");
  EXPECT_TRUE(gone.found);
  EXPECT_EQ(gone.f2, 0);
  EXPECT_EQ(gone.f3, 0);
}

class PointOfInterestTest : public OverlayCategoriesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PointOfInterestTest, BuiltInPointsOfInterestCountOnlyInDemoMode) {
  const bool demo = GetParam();
  // Set before Build, as the mode decides what the build stores. Without demo mode the two point
  // of interest categories get state 2 and no stored layer; Depths gets 3 in both modes.
  SetDemo(demo);
  Build({Category("Marina POI"), Category("Landmarks", "Towers"), Category("Depths")}, 1);
  EXPECT_EQ(State(0), demo ? 3 : 2);
  EXPECT_EQ(State(1), demo ? 3 : 2);
  EXPECT_EQ(State(2), 3);
  EXPECT_EQ(LayerFlags("Marina POI").found, demo);
  EXPECT_EQ(LayerFlags("Landmarks").found, demo);
}

INSTANTIATE_TEST_SUITE_P(Modes, PointOfInterestTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Demo" : "Normal"; });

class OrvaneCategoriesTest : public OverlayCategoriesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OrvaneCategoriesTest, TheOrvaneCategoriesNeedAOrvaneChartFile) {
  const bool withChart = GetParam();
  // Written before Build so that its scan meets the file. Without it the layer reads as not
  // available and the sublayers are not stored at all.
  if (withChart) Write("coast.nv2", std::string("chart"), 3);
  Build({Category("Depths")});
  const std::string layer = Phrase(kOrvaneCategoryPhrase);
  EXPECT_EQ(LayerFlags(layer).f2, withChart ? 1 : 0);
  for (int32_t phrase : kOrvaneSubcategoryPhrases) {
    SCOPED_TRACE(phrase);
    const tFlags sublayer = SublayerFlags(layer, Phrase(phrase));
    EXPECT_EQ(sublayer.found, withChart);
    if (!withChart) continue;
    EXPECT_EQ(sublayer.f2, 1);
    EXPECT_EQ(sublayer.f3, 0);
    // These three sublayers start hidden, though available like the others.
    const bool hiddenFirst = phrase == 1509 || phrase == 377 || phrase == 1504;
    EXPECT_EQ(sublayer.f1, hiddenFirst ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, OrvaneCategoriesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithChart" : "WithoutChart"; });

TEST_F(OverlayCategoriesTest, TheFirstTimeHiddenOrvaneSublayersKeepTheUsersChoiceLater) {
  Write("coast.nv2", std::string("chart"), 3);
  Build({Category("Depths")});
  const tString layer(Phrase(kOrvaneCategoryPhrase).c_str());
  tInterfaceDataStorage storage;
  for (int32_t phrase : {1509, 377, 1504})
    storage.SetSublayerFlag1(layer, tString(Phrase(phrase).c_str()), 1);
  // The first build hid the three sublayers and the user then showed them. This second build finds
  // them stored and must leave them at 1.
  BuildCategories();
  for (int32_t phrase : {1509, 377, 1504})
    EXPECT_EQ(SublayerFlags(Phrase(kOrvaneCategoryPhrase), Phrase(phrase)).f1, 1) << phrase;
}

// Matching is case-sensitive. The subcategory check goes by its second argument: "Chart Borders"
// hides as a sublayer name but not as the layer name.
TEST(OverlayCategoryNamesTest, DefaultHiddenNamesMatchExactlyOrByPrefix) {
  EXPECT_TRUE(IsDefaultHiddenCategory(tString("Aviation")));
  EXPECT_FALSE(IsDefaultHiddenCategory(tString("Aviation Lights")));
  EXPECT_FALSE(IsDefaultHiddenCategory(tString("hunting")));
  EXPECT_TRUE(IsDefaultHiddenSubcategory(tString("Any"), tString("Chart Borders")));
  EXPECT_FALSE(IsDefaultHiddenSubcategory(tString("Chart Borders"), tString("Lines")));
  EXPECT_TRUE(IsPointOfInterestCategory(tString("Fuel POI")));
  EXPECT_FALSE(IsPointOfInterestCategory(tString("Fuel poi")));
}

}  // namespace
