// A card chart object under the cursor, opened with ENTER: the port and
// point information windows ask the database about the very feature the
// chart page selected and show what it answers (a stand-in database task
// answers here), and a card tide or current station opens its page, which
// asks the data search for that station's day.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChartPageFixture.h"
#include "StandInDatabase.h"
#include "chartpages/WndGPSOrvaneInformation.h"
#include "database/MapFeatures.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Phrase.h"
#include "search/DataSearchMessages.h"
#include "tides/pages/TidePages.h"
#include "windows/ListBox.h"
#include "windows/ViewBox.h"

// Named apart from the other suites' helpers: the CI trees build test
// sources in batches.
namespace card_object_enter {

using namespace standin_db;

std::string Phrase(int32_t id) { return Text(tString(GetPhrase(id, 0))); }

struct tShown {
  std::string Title;
  std::vector<std::string> Items;
  bool ListEnabled = false;
  std::vector<std::string> Texts;
};

tShown ShownBy(const tWndOrvaneInformation& window) {
  tShown shown;
  shown.Title = Text(window.Title);
  if (const tListBox* list = window.List()) {
    for (int16_t i = 0; i < list->GetItemCount(); ++i) shown.Items.push_back(Text(list->GetItemText(i)));
    shown.ListEnabled = list->Enabled != 0;
  }
  if (const tViewBox* texts = window.Texts())
    for (const auto& item : texts->Items) shown.Texts.push_back(Text(item.Text));
  return shown;
}

class CardObjectEnterTest : public ChartPageTest {
public:
  void SetUp() override {
    ChartPageTest::SetUp();
    Database = std::make_unique<tStandInDatabase>();
    ScriptVessel(25.0, -80.0, 0.0, 0.0);
    Open();
    FrameDone();
    // The cursor on: ENTER then opens what is selected.
    Tap(kCommandDownPress);
  }
  void TearDown() override {
    for (tRef<tWindow>& window : Windows) window->Deactivate();
    Windows.clear();
    Inbox.Clear();
    Database.reset();
    ChartPageTest::TearDown();
  }
  void Tap(int32_t command) {
    Page->HandleCommand(command, 0, 0);
    Page->HandleCommand(command + 1, 0, 0);
  }
  // Selects a feature of that kind and presses ENTER: the window the page
  // handed to the group manager, opened as the group manager opens it.
  tRef<tWindow> EnterOn(int32_t kind, const tResourceID& feature) {
    Page->Selection = tChartSelection();
    Page->Selection.FeatureFound = true;
    Page->Selection.FeatureKind = kind;
    Page->Selection.Feature = feature;
    Inbox.Clear();
    Tap(kCommandEnterPress);
    tRef<tWindow> opened;
    for (const tMessageRef& m : Inbox.Messages())
      if (m->number == kMsgGMAddWindow)
        if (auto* window =
                dynamic_cast<tWindow*>(static_cast<const tMsgGMAddWindow*>(m.Get())->Key.Window.Object()))
          opened = tRef<tWindow>(window);
    Inbox.Clear();
    if (opened) {
      Windows.push_back(opened);
      opened->HandleCommand(kCommandOpen, 0, 0);
    }
    return opened;
  }
  static tResourceID Attach(const tRef<tDBMapFeature>& feature) {
    tResourceID id;
    EXPECT_EQ(AttachMapFeature(id, feature), 0);
    return id;
  }

  std::unique_ptr<tStandInDatabase> Database;
  std::vector<tRef<tWindow>> Windows;
};

TEST_F(CardObjectEnterTest, APortOrAChartPointShowsWhatTheDatabaseAnswersForTheSelectedFeature) {
  tRef<tOrvanePointInformation> two;
  two.Create(2);
  SetEntry(two[0], "Fl(2) G 6s", {"Light", "Height 9 m", "Range 5 NM"});
  SetEntry(two[1], "Wreck", {"Depth 3.1 m"});

  tOrvanePortInformation port;
  port.Name = tString("Harbour of Tesk");
  port.SectionCount = 2;
  port.Sections.Create(2);
  port.Sections[0].Title = tString("Fuel");
  port.Sections[0].LineCount = 2;
  port.Sections[0].Lines = Lines({"Diesel", "Petrol"});
  port.Sections[1].Title = tString("Water");
  port.Sections[1].LineCount = 1;
  port.Sections[1].Lines = Lines({"Tap on pontoon B"});
  tOrvanePortInformation bare;
  bare.Name = tString("Cove");

  const struct {
    const char* Name;
    int32_t Kind;
    int32_t Result;
    bool Port;
    int32_t PointCount;
    const tOrvanePortInformation* PortAnswer;
    tShown Expected;
    int32_t WindowId;
  } cases[] = {
      {"a point of two objects",
       kFeatureOrvanePoint,
       0,
       false,
       2,
       nullptr,
       {"Fl(2) G 6s", {"Fl(2) G 6s", "Wreck"}, true, {"Light", "Height 9 m", "Range 5 NM"}},
       2041},
      {"a port of two services",
       kFeatureOrvanePort,
       0,
       true,
       0,
       &port,
       {"Harbour of Tesk", {"Fuel", "Water"}, true, {"Diesel", "Petrol"}},
       2029},
      // A port the library knows without services: answered, with nothing
      // to list.
      {"a port without services",
       kFeatureOrvanePort,
       0,
       true,
       0,
       &bare,
       {"Cove", {Phrase(1446)}, false, {""}},
       2029},
      // A refusal shows nothing of what came with it.
      {"a refused point", kFeatureOrvanePoint, 1, false, 2, nullptr, {"", {Phrase(253)}, false, {""}}, 2041},
      {"a refused port", kFeatureOrvanePort, 1, true, 0, &port, {"", {Phrase(1446)}, false, {""}}, 2029},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Port)
      Database->AnswerPort(c.Result, *c.PortAnswer);
    else
      Database->AnswerPoint(c.Result, two, c.PointCount);
    tRef<tDBMapFeature> feature;
    if (c.Port)
      feature = tRef<tDBMapFeature>(tRef<tDBOrvanePortFeature>::New());
    else
      feature = tRef<tDBMapFeature>(tRef<tDBOrvanePointFeature>::New());
    const tResourceID id = Attach(feature);
    const size_t before = Database->Asked().size();

    tRef<tWindow> opened = EnterOn(c.Kind, id);
    auto* window = dynamic_cast<tWndOrvaneInformation*>(opened.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ResourceId.Second, c.WindowId);
    // Asked once, about the selected feature.
    const std::vector<tResourceObject*> asked = Database->Asked();
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back(), feature.Get());
    EXPECT_TRUE(window->Object.RefersTo(id));

    const tShown shown = ShownBy(*window);
    EXPECT_EQ(shown.Title, c.Expected.Title);
    EXPECT_EQ(shown.Items, c.Expected.Items);
    EXPECT_EQ(shown.ListEnabled, c.Expected.ListEnabled);
    EXPECT_EQ(shown.Texts, c.Expected.Texts);
  }
}

// The second object's texts replace the first's when the list moves on,
// as the user does it: ENTER on the focused list, then DOWN.
TEST_F(CardObjectEnterTest, MovingDownThePointsListShowsTheNextObjectsTexts) {
  tRef<tOrvanePointInformation> two;
  two.Create(2);
  SetEntry(two[0], "Buoy", {"Red", "Can"});
  SetEntry(two[1], "Rock", {"Awash"});
  Database->AnswerPoint(0, two, 2);
  tRef<tWindow> opened =
      EnterOn(kFeatureOrvanePoint, Attach(tRef<tDBMapFeature>(tRef<tDBOrvanePointFeature>::New())));
  auto* window = dynamic_cast<tWndOrvaneInformation*>(opened.Get());
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Focus, tWndOrvaneInformation::kList);
  for (int32_t key : {kCommandEnterPress, kCommandDownPress}) {
    window->HandleCommand(key, 0, 0);
    window->HandleCommand(key + 1, 0, 0);
  }
  EXPECT_EQ(window->List()->GetSelectedIndex(), 1);
  EXPECT_EQ(ShownBy(*window).Texts, std::vector<std::string>{"Awash"});
}

// An object's line wider than the box is wrapped to the box's width, not
// left to run past its edge behind a sideways scroll bar, also when the
// selection changes and the texts are shown anew.
TEST_F(CardObjectEnterTest, ALongLineIsWrappedToTheTextBox) {
  const char* longLine =
      "Height 9 m, nominal range 5 NM, visible all round from the harbour entrance to the outer anchorage";
  tRef<tOrvanePointInformation> two;
  two.Create(2);
  SetEntry(two[0], "Light", {longLine});
  SetEntry(two[1], "Beacon", {"Short", longLine});
  Database->AnswerPoint(0, two, 2);
  tRef<tWindow> opened =
      EnterOn(kFeatureOrvanePoint, Attach(tRef<tDBMapFeature>(tRef<tDBOrvanePointFeature>::New())));
  auto* window = dynamic_cast<tWndOrvaneInformation*>(opened.Get());
  ASSERT_NE(window, nullptr);
  const auto expectWrapped = [&](size_t lines) {
    const tViewBox* texts = window->Texts();
    EXPECT_GT(texts->Items.size(), lines);
    EXPECT_FALSE(texts->HorizontalBar.Visible);
    std::string joined;
    for (const tViewItem& item : texts->Items) {
      tShortPair size;
      tInterfaceGraphics().GetTextWidth(item.FontId, item.Text, false, size);
      EXPECT_LT(size.first, texts->Width) << Text(item.Text);
      joined += Text(item.Text) + " ";
    }
    EXPECT_NE(joined.find("outer anchorage"), std::string::npos);
  };
  expectWrapped(1);
  window->List()->SetSelectedIndex(1, false);
  window->OnControlChanged(tWndOrvaneInformation::kList);
  expectWrapped(2);
}

// A card station opens the same pages as a chart's own stations, for the
// selected station and the unit's day.
TEST_F(CardObjectEnterTest, ACardTideOrCurrentStationOpensItsPageForTheStationsDay) {
  tMailboxRef search = tMailboxRef::New();
  ComponentServer.RegisterComponent(kDataSearchPackage, kPackagePriority, search->Address());
  const tDateTime today = Date(2025, 3, 14, 6, 45, 0);
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().Navigation.CurrentDate = today;
  }
  const struct {
    const char* Name;
    int32_t Kind;
    int32_t WindowId;
    int16_t Request;
  } cases[] = {
      {"tide", kFeatureTide, kTidePageWindow.Second, kMsgDRGetTideInformation},
      {"current", kFeatureCurrent, kCurrentPageWindow.Second, kMsgDRGetCurrentInformation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    tRef<tDBMapFeature> feature;
    if (c.Kind == kFeatureTide)
      feature = tRef<tDBMapFeature>(tRef<tDBTideFeature>::New());
    else
      feature = tRef<tDBMapFeature>(tRef<tDBCurrentFeature>::New(0));
    feature->Name = tString("Tesk Narrows");
    const tResourceID id = Attach(feature);

    tRef<tWindow> opened = EnterOn(c.Kind, id);
    auto* page = dynamic_cast<tWndGPSTidePage*>(opened.Get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ResourceId.Second, c.WindowId);
    EXPECT_TRUE(page->Station.RefersTo(id));

    std::vector<std::pair<tResourceObject*, int32_t>> asked;
    while (search->QueueCount() > 0) {
      const tMessageRef m = TakeNext(*search);
      if (m->packageId != kDataSearchPackage) continue;
      if (m->number == c.Request && m->number == kMsgDRGetTideInformation) {
        const auto* request = MessageAs<tMsgDRGetTideInformation>(m);
        asked.push_back({request->station.Object(), request->time});
      } else if (m->number == c.Request) {
        const auto* request = MessageAs<tMsgDRGetCurrentInformation>(m);
        asked.push_back({request->station.Object(), request->time});
      }
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, feature.Get());
    EXPECT_EQ(asked[0].second, today.ToSeconds());
  }
}

}  // namespace card_object_enter
