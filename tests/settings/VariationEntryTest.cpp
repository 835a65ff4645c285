// The manual magnetic variation: how a stored variation shows, the east and
// west letter, the value stored and committed at once on accepting, and the
// variation line that opens the dialog.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "EntryDialogFixture.h"
#include "settings/WndMagVarInput.h"

namespace {

// Each test writes a variation into the unit options, opens the dialog on it, and reads the
// options back to see what was stored.
class VariationEntryTest : public EntryDialogTest {
public:
  // Loads the options first so that only the two variation fields change, and clears the automatic
  // flag so the stored value is a manual one.
  static void StoreVariation(float degrees) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.Variation = degrees;
    units.VariationAutomatic = false;
    SaveUnitOptions(units);
  }
  static tUnitOptions Units() {
    tUnitOptions units;
    LoadUnitOptions(units);
    return units;
  }
  tRef<tWndMagVarInput> Open() {
    tRef<tWndMagVarInput> d = OpenChild<tWndMagVarInput>();
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(d && d->VariationEdit());
    return d;
  }
};

// The sign moves into the letter and the magnitude stops at 99.9, the most the mask holds. Zero
// and NaN show as 0.0 W. 12.25 is exact in binary, so 12.3 pins a half being rounded up.
TEST_F(VariationEntryTest, AStoredVariationShowsItsMagnitudeAndLetterClampedToTheMask) {
  const struct {
    float Stored;
    const char* Shown;
  } cases[] = {
      {-3.5f, " 3.5\u00b0W"},
      {0.0f, " 0.0\u00b0W"},
      {12.25f, "12.3\u00b0E"},
      {250.0f, "99.9\u00b0E"},
      {-1e9f, "99.9\u00b0W"},
      {std::numeric_limits<float>::quiet_NaN(), " 0.0\u00b0W"},
      {std::numeric_limits<float>::infinity(), "99.9\u00b0E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    StoreVariation(c.Stored);
    tRef<tWndMagVarInput> d = Open();
    // As shown before the cursor's field fills in.
    EXPECT_EQ(Text(d->VariationEdit()->GetSavedText()), c.Shown);
  }
}

TEST_F(VariationEntryTest, TurningTheLetterEastStoresAPositiveVariationCommittedAtOnce) {
  StoreVariation(-3.5f);
  tRef<tWndMagVarInput> d = Open();
  EXPECT_EQ(HelpLine(*d), "Editing");
  // The cursor starts on the tens. Three presses pass units and tenths to reach the letter, so the
  // point and the degree sign are skipped.
  Key(*d, kCommandRightPress, 3);
  EXPECT_EQ(d->VariationEdit()->GetCursorPosition(), tWndMagVarInput::kLetterPosition);
  EXPECT_EQ(HelpLine(*d), "Use UP and DOWN to choose E or W.");
  Key(*d, kCommandUpPress);
  EXPECT_EQ(Text(d->VariationEdit()->GetText()), "03.5\u00b0E");
  Key(*d, kCommandLeftPress);
  EXPECT_EQ(HelpLine(*d), "Editing");
  Key(*d, kCommandEnterPress);
  // 3.5 is exact in a float, so plain equality holds.
  EXPECT_EQ(Units().Variation, 3.5f);
  EXPECT_FALSE(Units().VariationAutomatic);
  EXPECT_TRUE(Committed(4));
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(Closed().size(), 1u);
}

TEST_F(VariationEntryTest, WestStaysNegativeAndLeavingStoresNothing) {
  StoreVariation(-3.5f);
  {
    tRef<tWndMagVarInput> d = Open();
    Key(*d, kCommandUpPress);  // tens: 13.5 W
    d->OnMenuCommand(0, 0);
    // The edit to 13.5 W lives in the dialog alone, so the stored value is still the old one and
    // the second dialog starts from -3.5 again.
    EXPECT_EQ(Units().Variation, -3.5f);
  }
  tRef<tWndMagVarInput> d = Open();
  Key(*d, kCommandUpPress);
  Key(*d, kCommandEnterPress);
  EXPECT_EQ(Units().Variation, -13.5f);
}

}  // namespace
