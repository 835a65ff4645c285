// Every window class the factory builds, opened through the group manager
// and closed as EXIT closes it, a hundred times, while something else still
// holds it (as a parent holds its last child): the event generator's
// listener table is back at its start after each close, whichever events
// the class lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartpages/ChartPages.h"
#include "chartpages/GPSPages.h"
#include "chartpages/NavigationPages.h"
#include "chartpages/WndChartDataOptions.h"
#include "device/ModelTable.h"
#include "diagnostics/DiagnosticPages.h"
#include "events/EventGenerator.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "settings/SettingsDialogFixture.h"
#include "settings/SettingsPages.h"
#include "sonarpages/SonarPages.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/WindowCatalogue.h"
#include "windows/WndPopupBox.h"

namespace {

class WindowListenersTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
    tGroupManager::Global().ResetForTest();
    RegisterWindowFrameworkClasses();
    RegisterGPSPages();
    RegisterChartPages();
    RegisterNavigationPages();
    RegisterSonarPages();
    RegisterDiagnosticPages();
    RegisterSettingsPages();
    RegisterWaypointPages();
    RegisterChartDataOptionsWindow();
  }
  void TearDown() override {
    tGroupManager::Global().OnCloseAllWindows();
    tGroupManager::Global().ResetForTest();
    Inbox.Clear();
    SettingsDialogTest::TearDown();
  }
};

TEST_F(WindowListenersTest, EveryFactoryWindowLeavesTheTableWhenTheGroupManagerClosesIt) {
  tGroupManager& manager = tGroupManager::Global();
  const int32_t atStart = EventGenerator().ListenerCount();
  std::vector<std::string> listening;
  for (const tWindowCatalogueRow& row : kWindowCatalogue) {
    const tWindowConstructor construct = WindowConstructorOf(row);
    if (!construct) continue;
    const tInt32Pair id{row.Group, row.FirstId == kAnyWindowId ? 1 : row.FirstId};
    SCOPED_TRACE(row.ClassName);
    std::vector<tRef<tWindow>> held;
    bool listened = false;
    for (int cycle = 0; cycle < 100; ++cycle) {
      tRef<tWindow> window = construct(Record(id), tDeviceDataIdent(0, 0, true));
      if (!window) break;
      held.push_back(window);
      ASSERT_EQ(manager.AddBuiltWindow(window, false), kWindowTaken);
      listened = listened || EventGenerator().ListenerCount() > atStart;
      // Closed as EXIT closes it (a tabbed window closes its pages too),
      // the group manager taking the posts.
      manager.CallAsManagerForTest([&] { window->Close(); });
      const std::vector<tMessageRef> posted = Inbox.Messages();
      Inbox.Clear();
      for (const tMessageRef& message : posted)
        if (message->number == kMsgGMCloseWindow) manager.Dispatch(message);
      ASSERT_EQ(manager.OverlayCount(), 0) << "cycle " << cycle;
      ASSERT_EQ(EventGenerator().ListenerCount(), atStart) << "cycle " << cycle;
    }
    if (listened) listening.push_back(row.ClassName);
  }
  // Pages, dialogs and tests of every subsystem listen: the sweep reached
  // them (27 classes when this was written).
  EXPECT_GE(listening.size(), 20u);
}

}  // namespace
