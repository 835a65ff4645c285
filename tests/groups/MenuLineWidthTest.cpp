// Every line of every stored menu, in each shipped language, measured
// against the room its menu window gives it: the caption in the menu font
// up to the control (or the sub-menu mark), every entry of a list in the
// list's font inside the list's value box, a shown value in its label's
// font inside the label. Run for the default model and a chart-only one,
// with the advanced menus off and on, and with settings that make the
// values as wide as they get; and the carousel's layout list. The measured
// table is printed with the test's output; a text that does not fit is
// reported with its language and phrase id.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "RealMenuTest.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "kernel/Maths.h"
#include "kernel/UnitOptions.h"
#include "support/Translations.h"
#include "windows/DefaultMenus.h"
#include "windows/PackageWindowFactory.h"

namespace {

constexpr int32_t kCaptionLeft = 33;   // the caption's inset in its line
constexpr int32_t kSubMenuMark = 9;    // the mark's columns at a sub-menu line's right end
constexpr int32_t kListTextInset = 5;  // the list's text from its left edge
constexpr int32_t kListArrowButton = 18;

struct tMeasure {
  int32_t Item = 0;
  tString Shown;
  std::string Text;
  int32_t Width = 0, Room = 0;
  const char* What = "";
};

std::string Text(const tString& text) {
  const tCharRef utf8 = text.ToUtf8();
  return std::string(utf8.Get(), size_t(utf8.Length()));
}

using tMenuCase = std::tuple<tShippedLanguage, const char*>;  // language, model

class MenuLineWidthTest : public RealMenuTest, public ::testing::WithParamInterface<tMenuCase> {
protected:
  void SetUp() override {
    RealMenuTest::SetUp();
    UseShippedLanguage(std::get<0>(GetParam()));
    Language = std::get<0>(GetParam()).Index;
  }

  int32_t Width(int32_t font, const tString& text) {
    tShortPair size{0, 0};
    Lines.Graphics->GetTextWidth(font, text, false, size);
    return size.first;
  }

  // The caption and the widest value of one line against their rooms.
  void MeasureLine(const tWndMenu& menu, const tWndMenuItem& line, std::vector<tMeasure>& captions,
                   std::vector<tMeasure>& values) {
    EXPECT_GE(line.X, menu.X) << line.ItemId();
    EXPECT_LE(line.Right, menu.Right) << line.ItemId();
    if (line.Kind == kLineSeparator || line.Caption.IsEmpty()) return;
    int32_t right = line.Right;
    if (line.Control) right = line.Control->X1 - 4;
    if (line.Kind == kLineSubMenu) right = line.Right - kSubMenuMark;
    captions.push_back({line.ItemId(), line.Caption, Text(line.Caption), Width(kMenuFont, line.Caption),
                        right - (line.X + kCaptionLeft) + 1, "caption"});
    if (line.List) {
      const tDropDownBox& list = *line.List;
      const int32_t room = ListRoom(list);
      tMeasure widest{line.ItemId(), tString(), "", -1, room, "list entry"};
      for (int16_t i = 0; i < list.GetItemCount(); ++i) {
        const tString entry = list.List.GetItemText(i);
        const int32_t w = Width(list.ListFont, entry);
        // Every entry that does not fit is reported, the widest printed.
        if (w > room)
          values.push_back({line.ItemId(), entry, Text(entry), w, room, "list entry"});
        else if (w > widest.Width)
          widest = {line.ItemId(), entry, Text(entry), w, room, "list entry"};
      }
      if (widest.Width >= 0) values.push_back(widest);
    }
    if (line.ValueLabel && !line.ValueLabel->Caption.IsEmpty())
      values.push_back({line.ItemId(), line.ValueLabel->Caption, Text(line.ValueLabel->Caption),
                        Width(line.ValueLabel->FontId, line.ValueLabel->Caption), line.ValueLabel->Width,
                        "value"});
  }
  // Between a list's text inset and its arrow button.
  static int32_t ListRoom(const tDropDownBox& list) {
    return (list.X2 - kListArrowButton) - (list.X1 + kListTextInset) + 1;
  }
};

std::string MenuCaseName(const testing::TestParamInfo<tMenuCase>& info) {
  std::string model = std::get<1>(info.param);
  model.erase(std::remove(model.begin(), model.end(), '-'), model.end());
  return std::get<0>(info.param).Name + "_" + model;
}

TEST_P(MenuLineWidthTest, EveryLabelAndValueFitsTheRoomItsMenuGivesIt) {
  const char* model = std::get<1>(GetParam());
  if (!UseModel(model)) GTEST_SKIP() << "another model was chosen in this process";
  // The widest values the settings give: a three-digit variation to the
  // west, five-digit distances, magnetic bearings (the variation line shows
  // only then).
  tUnitOptions units;
  LoadUnitOptions(units);
  units.S[kHeadingReferenceSelector] = 1;
  SaveUnitOptions(units);
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.AutomaticVariation.BaseAngle = -123.4 * kRadiansPerDegree;
  }
  tNavigationAlarmSettings alarms;
  tPackageEventGenerator().LoadNavigationAlarms(alarms);
  alarms.ArrivalRadius = alarms.OffCourseLimit = alarms.AnchorRadius = 99.0;
  tPackageEventGenerator().SaveNavigationAlarms(alarms);

  std::vector<tMeasure> captions, values;
  int32_t menusShown = 0;
  for (uint8_t advanced : {0, 1}) {
    tWindowFactorySettings settings;
    tPackageWindowFactory::LoadSettings(settings);
    settings.Flag0 = advanced;
    tPackageWindowFactory::SaveSettings(settings);
    for (const tDefaultMenu& stored : kDefaultMenus) {
      CloseMenus();
      tWndMenu& menu = OpenAndDraw(stored.Menu);
      if (menu.LineCount == 0) continue;
      ++menusShown;
      EXPECT_LE(menu.Right, 799) << "menu " << stored.Menu;
      for (int32_t i = 0; i < menu.LineCount; ++i)
        if (const tWndMenuItem* line = Line(menu, i)) MeasureLine(menu, *line, captions, values);
    }
  }
  EXPECT_GT(menusShown, 10);
  ASSERT_FALSE(captions.empty());
  ASSERT_FALSE(values.empty());

  std::printf("%s, %s: item, text, width in pixels, room in pixels\n", std::get<0>(GetParam()).Name.c_str(),
              model);
  tFitReport report(std::get<0>(GetParam()));
  for (const std::vector<tMeasure>* table : {&captions, &values})
    for (const tMeasure& m : *table) {
      std::printf("  %5d  %-28s %4d %4d\n", m.Item, m.Text.c_str(), m.Width, m.Room);
      report.Check(std::string(model) + " menu line of item " + std::to_string(m.Item) + ": " + m.What,
                   m.Shown, m.Width, m.Room);
    }
}

// The carousel's menu: every layout the list offers fits between the
// list's text inset and its arrow button.
TEST_P(MenuLineWidthTest, EveryCarouselLayoutFitsItsList) {
  if (std::get<1>(GetParam()) != std::string("Quillonex7")) GTEST_SKIP() << "one model is enough";
  if (!UseModel("Quillonex7")) GTEST_SKIP() << "another model was chosen in this process";
  const tWndMenuItem* layout = OpenCarouselLayoutMenu();
  ASSERT_NE(layout, nullptr);
  const tDropDownBox& list = *layout->List;
  ASSERT_GT(list.GetItemCount(), 1);
  tFitReport report(std::get<0>(GetParam()));
  for (int16_t i = 0; i < list.GetItemCount(); ++i) {
    const tString entry = list.List.GetItemText(i);
    std::printf("  %-28s %4d %4d\n", Text(entry).c_str(), Width(list.ListFont, entry), ListRoom(list));
    report.Check("the carousel menu's layout list", entry, Width(list.ListFont, entry), ListRoom(list));
  }
  tMenuServer::ClearPopup();
}

INSTANTIATE_TEST_SUITE_P(Translations, MenuLineWidthTest,
                         ::testing::Combine(::testing::ValuesIn(ShippedLanguages()),
                                            ::testing::Values("Quillonex7", "Velto-7m")),
                         MenuCaseName);

}  // namespace
