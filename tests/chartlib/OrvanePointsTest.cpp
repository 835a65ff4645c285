// Point objects of written cells: the symbol and text each class chooses,
// light lists and sectors, soundings and their depth limit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OrvaneCellFixture.h"

namespace {

using namespace cell_test;
using orvane::Number;

// Each test writes orvane objects into a cell with Load, calls SetUpDrawing and then exercises the
// NavCore functions, although the depth limit test loads an empty cell and passes its values in
// directly. Choices are checked in the NavPointChoice and NavLightLists that
// NavCoreChoosePointSymbol fills, drawing by the pixels changed in the raster. Changes to options_
// come after SetUpDrawing.
class OrvanePoints : public tOrvaneCellTest {};

// One row holds both the input and the expected choice: set, index and text are compared with the
// result, the other fields build the feature and the options.
struct tChoiceCase {
  const char* what;
  uint8_t objectClass;
  uint8_t featureClass;
  std::vector<orvane::tAttribute> attributes;
  int32_t mode, style;
  uint8_t set, index;
  const char* text;
};

TEST_F(OrvanePoints, ChoicesByClassAttributesAndMode) {
  // Attribute 110 is in hundredths of a degree: 35990 is 359.9 and takes index 16, 0 takes index
  // 1, but 36000 gets 255 instead of wrapping round to 1. For the seabed the front of the list
  // decides: {4} gives "S", {18, 4} gives "R".
  const std::vector<tChoiceCase> cases = {
      {"traffic arrow 359.9", 148, 117, {Number(136, 3), Number(110, 35990)}, 2, 2, 56, 16, ""},
      {"traffic arrow 0", 148, 117, {Number(136, 3), Number(110, 0)}, 2, 2, 56, 1, ""},
      {"traffic arrow 360", 148, 117, {Number(136, 3), Number(110, 36000)}, 2, 2, 56, 255, ""},
      {"two-way arrow 200", 148, 117, {Number(136, 4), Number(110, 20000)}, 2, 2, 56, 17, ""},
      {"arrow of another kind", 148, 117, {Number(136, 1)}, 2, 2, 56, 0, ""},
      {"seabed sand", 84, 126, {orvane::List(108, {4})}, 2, 2, 52, 255, "S"},
      {"seabed rock 18", 84, 126, {orvane::List(108, {18, 4})}, 2, 2, 52, 255, "R"},
      {"seabed 10", 84, 126, {orvane::List(108, {10})}, 2, 2, 52, 255, ""},
      {"seabed without nature", 84, 126, {}, 2, 2, 52, 255, ""},
      {"weed", 84, 158, {}, 2, 2, 52, 255, "Wd"},
      {"style 3: class 48", 48, 92, {}, 2, 3, 52, 255, ""},
      {"style 3: class 128", 128, 100, {}, 2, 3, 52, 255, ""},
      {"style 3: class 32", 32, 108, {}, 2, 3, 52, 255, ""},
      {"class 48 full", 48, 92, {}, 2, 2, 52, 23, ""},
      {"class 128 plain", 128, 100, {}, 2, 1, 52, 33, ""},
      {"class 32 mode 3", 32, 17, {}, 3, 2, 61, 81, ""},
      {"class 172 mode 4", 172, 39, {}, 4, 2, 61, 87, ""},
      {"class 172 mode 2 default", 172, 39, {}, 2, 2, 52, 12, ""},
      {"default of class 12", 12, 1, {}, 2, 2, 52, 0, ""},
      {"class without default", 8, 1, {}, 2, 2, 52, 255, ""},
      {"class 92 scheme 1", 92, 1, {}, 2, 2, 53, 0, ""},
      {"buoy under a light", 88, 14, {orvane::List(72, {3}), Number(2, 2)}, 2, 2, 57, 34, ""},
      {"topmark under a light", 88, 143, {orvane::List(72, {3}), Number(135, 3)}, 2, 2, 57, 155, ""},
  };
  // One object with one feature per case, in table order, so that the walk below can pair features
  // with cases by counting.
  std::vector<orvane::tObject> objects;
  for (const tChoiceCase& c : cases) {
    orvane::tObject o = PointObject(c.objectClass);
    o.Features.push_back(PointFeature(o, c.featureClass, 100, 100, c.attributes));
    objects.push_back(o);
  }
  Load(objects);
  SetUpDrawing();
  size_t i = 0;
  ForEachFeature([&](NavObjectRecord& object, NavFeatureRecord& feature) {
    // ASSERT leaves only the lambda, not the test, so the walk goes on with the next feature after
    // a failure.
    ASSERT_LT(i, cases.size());
    // The index moves on before any check of the case, so a failing case does not shift the ones
    // after it.
    const tChoiceCase& c = cases[i++];
    NavDrawOptions options = options_;
    options.ChartMode = c.mode;
    options.SymbolStyle = c.style;
    // New for each feature, so a light listed by one case cannot change the symbol of the next,
    // all of them being at the same place.
    NavLightLists lights;
    NavPointChoice choice;
    feature.Projected = {100, 100};
    ASSERT_EQ(NavCoreChoosePointSymbol(*draw_, options, chart_, nullptr, feature, object.ClassByte,
                                       {100, 100}, choice, lights, object.SecondValue),
              kNavOk)
        << c.what;
    EXPECT_EQ(choice.Symbol.set, c.set) << c.what;
    EXPECT_EQ(choice.Symbol.index, c.index) << c.what;
    EXPECT_EQ(std::string(choice.Text.data()), c.text) << c.what;
  });
  // Catches a walk that ends early; the check inside the lambda catches one that delivers too
  // many.
  EXPECT_EQ(i, cases.size());
}

TEST_F(OrvanePoints, APositionKeepsThirtySectorEntries) {
  orvane::tObject o = PointObject(88);
  for (int32_t k = 0; k < 31; ++k)
    o.Features.push_back(
        PointFeature(o, 71, 50, 50, {orvane::List(72, {3}), Number(122, 1000), Number(123, 9000)}, true));
  Load({o});
  SetUpDrawing();
  // Declared outside the walk, so that the entries of all 31 lights at the one position add up.
  NavLightLists lights;
  NavPointChoice choice;
  int32_t read = 0;
  ForEachFeature([&](NavObjectRecord& object, NavFeatureRecord& feature) {
    ++read;
    ASSERT_EQ(NavCoreChoosePointSymbol(*draw_, options_, chart_, nullptr, feature, object.ClassByte, {50, 50},
                                       choice, lights, 0),
              kNavOk);
  });
  // Shows that the cap below comes from the list and not from features that were never read.
  EXPECT_EQ(read, 31);
  EXPECT_EQ(lights.SectorCount, kNavLightEntries);
  EXPECT_EQ(lights.Sectors[0].SectorFlag, 1);
  EXPECT_DOUBLE_EQ(lights.Sectors[0].Limit2, 90.0);
  // The 31st adds nothing and draws no symbol.
  EXPECT_EQ(choice.Symbol.index, kNavNoSymbol);
}

// A red sector from 10 to 90 degrees (true bearings from seaward) and a
// white full-circle light on a second position.
TEST_F(OrvanePoints, SectorsAreDrawnInTheirColourWhenThePositionEnds) {
  orvane::tObject red = PointObject(88);
  red.Features.push_back(
      PointFeature(red, 71, 160, 120, {orvane::List(72, {3}), Number(122, 1000), Number(123, 9000)}));
  Load({red});
  SetUpDrawing();
  // The scan below counts only 0xF800, so entry 14 gets another value to keep its pixels out of
  // the count.
  options_.Palette[15] = 0xF800;
  options_.Palette[14] = 0x0001;
  ForEachFeature([&](NavObjectRecord&, NavFeatureRecord&) {});
  NavObjectRecord object;
  ASSERT_EQ(NavCoreNextObject(chart_, object, 1), kNavOk);
  ASSERT_EQ(NavCoreDrawPoint(*draw_, options_, chart_, nullptr, object), kNavOk);
  // Bearings 10..90 from seaward put the arc south-west of the light.
  int32_t red60 = 0, elsewhere = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      if (Pixel(x, y) != 0xF800) continue;
      const double r = std::hypot(x - 160, y - 120);
      // A bearing from seaward is turned by 180 degrees as seen from the light: 10..90 becomes
      // 190..270, here the columns and rows below the centre, with one pixel to spare. The arc has
      // a radius of 60 pixels, give or take 2.5.
      if (std::fabs(r - 60) <= 2.5 && x <= 161 && y <= 121)
        ++red60;
      else
        ++elsewhere;
    }
  // 80 degrees at radius 60 are about 84 pixels of arc, so 40 leaves ample room for rasterising.
  EXPECT_GT(red60, 40);
  EXPECT_EQ(elsewhere, 0);
  // Counts changes of any colour; legs in the sector's red would already have failed the check of
  // elsewhere.
  EXPECT_GT(Changed(0, 0, 159, 119), red60);  // the legs too
}

TEST_F(OrvanePoints, SoundingsAgainstTheDepthLimit) {
  Load({});
  SetUpDrawing();
  struct tCase {
    const char* what;
    double value;
    int32_t unit;
    double limit;
    bool drawn;
  };
  // The limit is in metres and the value is converted first: 30 ft is 9.144 m and is drawn, 40 ft
  // is 12.192 m and is not. A limit of -1 means none.
  const std::vector<tCase> cases = {
      {"12.3 m, limit 10 m", 12.3, kNavUnitMetres, 10.0, false},
      {"12.3 m, no limit", 12.3, kNavUnitMetres, -1.0, true},
      {"9.5 m, limit 10 m", 9.5, kNavUnitMetres, 10.0, true},
      {"30 ft (9.1 m), limit 10 m", 30.0, kNavUnitFeet, 10.0, true},
      {"40 ft (12.2 m), limit 10 m", 40.0, kNavUnitFeet, 10.0, false},
      {"not finite", std::numeric_limits<double>::quiet_NaN(), kNavUnitMetres, -1.0, false},
      {"infinite", std::numeric_limits<double>::infinity(), kNavUnitMetres, -1.0, false},
  };
  for (const tCase& c : cases) {
    // Needed for each case: figures left by a drawn case would make a later suppressed one look
    // drawn.
    SetUpDrawing();
    options_.SoundingLimit = c.limit;
    // A sounding that is held back, even one that is not finite, still returns kNavOk; only the
    // pixels tell.
    ASSERT_EQ(NavCoreDrawSounding(100, 100, 0x0000, c.value, c.unit, options_, *draw_), kNavOk) << c.what;
    EXPECT_EQ(ChangedAll() > 0, c.drawn) << c.what;
  }
}

TEST_F(OrvanePoints, SoundingObjectsDrawTheirFigures) {
  orvane::tObject o = PointObject(140);
  orvane::tFeature f = PointFeature(o, 129, 100, 100);
  f.Code = 44;
  f.Scaled = 123;  // 12.3
  // Both soundings share one object, so a single draw call must skip the deep one and still go on
  // to the shallow one.
  o.Features.push_back(f);
  orvane::tFeature g = PointFeature(o, 129, 200, 100);
  g.Code = 44;
  g.Scaled = 45;  // 4.5
  o.Features.push_back(g);
  o.Unit = 0;
  Load({o});
  SetUpDrawing();
  options_.SoundingLimit = 10.0;
  NavObjectRecord object;
  ASSERT_EQ(NavCoreNextObject(chart_, object, 1), kNavOk);
  ASSERT_EQ(NavCoreDrawPoint(*draw_, options_, chart_, nullptr, object), kNavOk);
  EXPECT_EQ(Changed(80, 80, 120, 120), 0);
  EXPECT_GT(Changed(180, 80, 220, 120), 10);
}

}  // namespace
