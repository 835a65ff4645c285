// The point and port information windows as they open over the chart page,
// drawn on the test canvas and compared with golden pictures: a point of
// two objects with the first one's lines, wrapped to the box, and a port's
// services with the first one's values.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "GPSPageFixture.h"
#include "StandInDatabase.h"
#include "chartpages/WndGPSOrvaneInformation.h"
#include "database/MapFeatures.h"

namespace orvane_information_picture {

using namespace standin_db;

class OrvaneInformationPictureTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    Database = std::make_unique<tStandInDatabase>();
    Parent = tRef<tWindow>::New(Record({kGroupPages, 3002}));
  }
  void TearDown() override {
    if (Window) Window->Deactivate();
    Window = nullptr;
    Parent = nullptr;
    Database.reset();
    GPSPageTest::TearDown();
  }
  template <class T>
  void OpenAndDraw(const tRef<tDBMapFeature>& feature) {
    tResourceID id;
    ASSERT_EQ(AttachMapFeature(id, feature), 0);
    tRef<T> window = tRef<T>::New(Parent.Get(), id);
    ASSERT_TRUE(window);
    Window = tRef<tWindow>(window);
    Window->HandleCommand(kCommandOpen, 0, 0);
    Canvas.Clear();
    // The colours the group manager sets on the screen for the controls.
    Graphics->SelectImageSet(0);
    for (auto [slot, colour] : {std::pair{1, 7}, {10, 9}, {11, 10}, {12, 13}, {13, 14}})
      Graphics->SetColour(slot, colour);
    Window->PaintFlags[0] = 1;
    Window->Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }

  std::unique_ptr<tStandInDatabase> Database;
  tRef<tWindow> Parent;
  tRef<tWindow> Window;
};

TEST_F(OrvaneInformationPictureTest, PointOfTwoObjects) {
  tRef<tOrvanePointInformation> entries;
  entries.Create(2);
  SetEntry(
      entries[0], "Fl(2) G 6s",
      {"Light", "Character: group flashing (2), green, period 6 s",
       "Height 9 m, nominal range 5 NM, visible all round from the harbour entrance to the outer anchorage",
       "Sector 045 to 210"});
  SetEntry(entries[1], "Wreck", {"Depth 3.1 m"});
  Database->AnswerPoint(0, entries, 2);
  OpenAndDraw<tWndGPSOrvanePointInformation>(tRef<tDBMapFeature>(tRef<tDBOrvanePointFeature>::New()));
  golden::ExpectMatchesGolden(Canvas, "orvane_point_information", fonttest::DemoFontFingerprint());
}

TEST_F(OrvaneInformationPictureTest, PortOfThreeServices) {
  tOrvanePortInformation port;
  port.Name = tString("Harbour of Tesk");
  port.SectionCount = 3;
  port.Sections.Create(3);
  const char* titles[] = {"Fuel", "Water", "Harbour master"};
  for (int32_t i = 0; i < 3; ++i) port.Sections[i].Title = tString(titles[i]);
  port.Sections[0].LineCount = 2;
  port.Sections[0].Lines = Lines({"Diesel", "Petrol"});
  port.Sections[1].LineCount = 1;
  port.Sections[1].Lines = Lines({"Tap on pontoon B"});
  port.Sections[2].LineCount = 1;
  port.Sections[2].Lines = Lines({"VHF 9"});
  Database->AnswerPort(0, port);
  OpenAndDraw<tWndGPSOrvanePortInformation>(tRef<tDBMapFeature>(tRef<tDBOrvanePortFeature>::New()));
  golden::ExpectMatchesGolden(Canvas, "orvane_port_information", fonttest::DemoFontFingerprint());
}

}  // namespace orvane_information_picture
