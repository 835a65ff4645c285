// A chart written with the standard texts answers the core's value and
// class names through its text table.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OrvaneFixture.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavText.h"
#include "orvane/OrvaneNames.h"

namespace {

using namespace Orvane;

class OrvaneStandardTextsTest : public tOrvaneComponentTest {};

TEST_F(OrvaneStandardTextsTest, NamesComeFromTheChartTexts) {
  orvane::tTextBlock block;
  // Each text gets its own one-entry block range, with its id given twice, so the ids in the
  // standard table need not be consecutive.
  for (size_t i = 0; i < orvane::kStandardTextCount; ++i) {
    const orvane::tStandardText& t = orvane::kStandardTexts[i];
    block.Ranges.push_back({t.Id, t.Id, {{t.Id, t.Text}}});
  }
  orvane::tComponent component;
  component.TextBlocks = {block};
  auto table = std::make_unique<NavTextTable>();
  NavCoreInitCell(*table);
  int32_t count = 0;
  ASSERT_EQ(NavCoreLoadCell(*table, Open(component), count), kNavOk);

  // The length passed in is the room for the name, 127 with one byte kept back, and comes out as
  // the name's own length. A false return becomes "none".
  auto value = [&](int32_t code, int32_t v) {
    char buffer[128] = {};
    int32_t length = sizeof buffer - 1;
    return NavCoreValueName(*table, code, v, buffer, length) ? std::string(buffer, size_t(length)) : "none";
  };
  EXPECT_EQ(value(1, 3), "Beacon tower");  // BCNSHP 3
  EXPECT_EQ(value(108, 1), "Mud");         // NATSUR 1, past the moved number
  EXPECT_EQ(value(1, 0), "none");
  char name[128] = {};
  int32_t length = sizeof name - 1;
  NavCoreClassLongName(*table, 5, name, length);
  EXPECT_EQ(std::string(name, size_t(length)), "Beacon, cardinal");
  // The call before left 16 here, the length of "Beacon, cardinal", so the full room has to be set
  // again. Unlike a value, a class without a name still yields a text.
  length = sizeof name - 1;
  NavCoreClassLongName(*table, 190, name, length);
  EXPECT_EQ(std::string(name, size_t(length)), "Unknown");
}

}  // namespace
