// The waypoint pages against golden pictures on the pinned font: the list
// of 3000 waypoints sorted by distance, the editor of a stored waypoint
// over it, and a waypoint's data window.

#include "WaypointPagesFixture.h"
#include "graphics/GoldenImage.h"

namespace waypointpagestest {
namespace {

class WaypointPagesPicture : public WaypointPagesTest {
protected:
  void DrawAndCompare(tWindow& window, const char* name) {
    window.PaintFlags[0] = 1;
    window.Draw();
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
    record.Position = LatLonToMercator(tLatLon{(i % 7) * 0.001, (i * 0.0007 - 0.3) * kRadiansPerDegree});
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

  auto data = Keep(tRef<tWndGPSWaypointData>::New(list.Get(), true, list->Row(5).Slot, tResourceID(), false,
                                                  tWaypointPickRequest{}));
  data->HandleCommand(kCommandOpen, 0, 0);
  data->OnOptionsChanged();
  DrawAndCompare(*data, "waypoint_data_window");
}

}  // namespace
}  // namespace waypointpagestest
