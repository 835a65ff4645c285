// The waypoint pages against golden pictures on the pinned font: the list
// of 3000 waypoints sorted by distance, the editor of a stored waypoint
// over it, a waypoint's data window and a chart point's.

#include "WaypointPagesFixture.h"
#include "database/MapFeatures.h"
#include "graphics/GoldenImage.h"

namespace waypointpagestest {
namespace {

// Opens the waypoint windows on prepared data, draws each into the fixture's canvas and compares
// the pixels with a stored picture. The tests share one path: fill the data, create the window,
// open it with a command, then hand it to DrawAndCompare. The first test works from a single list,
// which is also the parent of the editor and the data window, and takes its pictures one after
// another.
class WaypointPagesPicture : public WaypointPagesTest {
protected:
  void DrawAndCompare(tWindow& window, const char* name) {
    window.PaintFlags[0] = 1;
    window.Draw();
    // A write outside the canvas would not show in the picture, so the guards are checked on their
    // own.
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
};

TEST_F(WaypointPagesPicture, ThreeThousandWaypointsTheEditorAndTheDataWindow) {
  tInterfaceDataStorage storage;
  for (int32_t i = 0; i < 3000; ++i) {
    tWaypointRecord record;
    record.Name = tString("WPT");
    record.Name.AppendNumber(i);
    // The first coordinate steps through seven values from 0 to 0.006, the second climbs from -0.3
    // to 1.7993 degrees, so no two waypoints share a position.
    record.Position = LatLonToMercator(tLatLon{(i % 7) * 0.001, (i * 0.0007 - 0.3) * kRadiansPerDegree});
    // Walks the sixteen cells in turn: waypoint 6 takes row 1, column 2, and waypoint 16 starts
    // again at the first cell.
    record.Symbol = tWndGPSEditWaypoint::kGridSymbols[(i / 4) % 4][i % 4];
    record.Depth = 12.5f;
    record.Elevation = 30;
    record.CreationTime = 820000000 + i;
    int16_t slot = -1;
    ASSERT_EQ(storage.AddWaypoint(record, slot), 0);
  }
  tRef<tWndGPSWaypoints> list = OpenList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->RowCount(), 3000);
  DrawAndCompare(*list, "waypoint_list_3000");

  auto editor = Keep(tRef<tWndGPSEditWaypoint>::New(list.Get(), list->SelectedSlot(), false));
  editor->HandleCommand(kCommandOpen, 0, 0);
  DrawAndCompare(*editor, "waypoint_editor");

  // Row 5 is a place in the sorted list; the window wants the storage slot found there, which may
  // be a different number.
  auto data = Keep(tRef<tWndGPSWaypointData>::New(list.Get(), true, list->Row(5).Slot, tResourceID(), false,
                                                  tWaypointPickRequest{}));
  data->HandleCommand(kCommandOpen, 0, 0);
  data->OnOptionsChanged();
  DrawAndCompare(*data, "waypoint_data_window");
}

TEST_F(WaypointPagesPicture, AChartPointsDataWindow) {
  tRef<tDBPointFeature> point = tRef<tDBPointFeature>::New();
  point->Name = tString("Harbour Inn");
  point->Position = At(0.05);
  point->Value = 12.0f;
  point->MoreTexts[0] = tString("Harbour Inn and Grill");
  point->MoreTexts[1] = tString("555-010-2000");
  point->MoreTexts[2] = tString("12 Quay Street");
  const char* const address[5] = {"98101", "Tembra", "King", "WA", "USA"};
  for (int i = 0; i < 5; ++i) point->Texts[i] = tString(address[i]);
  point->SourceText1 = tString("Lodging");
  point->SourceText2 = tString("Hotels");
  tResourceID id;
  ASSERT_EQ(AttachMapFeature(id, tRef<tDBMapFeature>(point)), 0);
  // The point is reached through its resource id, so attaching it has to succeed first; -1 stands
  // where a stored waypoint's slot would go.
  auto data =
      Keep(tRef<tWndGPSWaypointData>::New(Parent.Get(), false, -1, id, false, tWaypointPickRequest{}));
  data->HandleCommand(kCommandOpen, 0, 0);
  data->OnOptionsChanged();
  DrawAndCompare(*data, "waypoint_feature_data_window");
}

}  // namespace
}  // namespace waypointpagestest
