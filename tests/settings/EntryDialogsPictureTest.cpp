// Pictures of the entry dialogs as the screen shows them, in English with
// the demo fonts: the anchor radius in feet and nautical miles and in
// metres and kilometres, the shallow depth in feet, the variation 3.5
// degrees west, and the position dialog over its pair.

#include <gtest/gtest.h>

#include "EntryDialogFixture.h"
#include "graphics/PackageGraphics.h"
#include "settings/SmallAndLargeDistanceInput.h"
#include "settings/WndLLInput.h"
#include "settings/WndMagVarInput.h"
#include "settings/WndShallowWaterInput.h"

namespace {

class EntryDialogsPictureTest : public EntryDialogTest {
public:
  void Draw(tWindow& window) {
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  void StoreAnchorRadius(double nauticalMiles) {
    tNavigationAlarmSettings record;
    tPackageEventGenerator().LoadNavigationAlarms(record);
    record.AnchorRadius = nauticalMiles;
    tPackageEventGenerator().SaveNavigationAlarms(record);
  }
};

TEST_F(EntryDialogsPictureTest, AnchorRadiusInFeetAndNauticalMiles) {
  SetUnits(1, 0);
  StoreAnchorRadius(0.05);
  tRef<tWndAnchorRadiusInput> d = OpenChild<tWndAnchorRadiusInput>();
  Draw(*d);
  Expect("entry_distance_ft_nm");
}

TEST_F(EntryDialogsPictureTest, AnchorRadiusInMetresAndKilometresOnTheLongEdit) {
  SetUnits(2, 2);
  StoreAnchorRadius(0.05);
  tWndAnchorRadiusInput::SmallUnitMode = 0;
  tRef<tWndAnchorRadiusInput> d = OpenChild<tWndAnchorRadiusInput>();
  Draw(*d);
  Expect("entry_distance_m_km");
}

TEST_F(EntryDialogsPictureTest, ShallowDepthInFeet) {
  SetUnits(1, 0, 0);
  tRef<tWndShallowWaterInput> d = OpenChild<tWndShallowWaterInput>();
  Draw(*d);
  Expect("entry_shallow_depth");
}

TEST_F(EntryDialogsPictureTest, VariationOnItsLetter) {
  tUnitOptions units;
  LoadUnitOptions(units);
  units.Variation = -3.5f;
  SaveUnitOptions(units);
  tRef<tWndMagVarInput> d = OpenChild<tWndMagVarInput>();
  Key(*d, kCommandRightPress, 3);
  Draw(*d);
  Expect("entry_variation");
}

TEST_F(EntryDialogsPictureTest, PositionDialog) {
  tLLEdit pair(PackPoint(100, 100), PackPoint(340, 30), Graphics, 1, Line.Get(),
               tString("N  45\u00b030.000'"), tString("E  10\u00b015.000'"), 0, false);
  tRef<tWndLLInput> d = OpenChild<tWndLLInput>(pair.GetLatitudeText(), pair.GetLongitudeText(), pair.Link);
  Draw(*d);
  Expect("entry_position");
}

}  // namespace
