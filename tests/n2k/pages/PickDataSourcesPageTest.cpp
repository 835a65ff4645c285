// The data-source picker: its groups and their order, the candidates of
// each kind with the current choice ticked, a source listed once per
// instance, the automatic entry, choosing a peer's position (the GPS state
// then follows it), ENTER on what cannot be chosen, the zoom keys, and the
// page before the node runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "gps/GPSState.h"
#include "groups/MenuServer.h"
#include "kernel/Maths.h"
#include "n2k/Vekt2kSimulator.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/pages/WndPickDataSources.h"
#include "windows/TreeView.h"

namespace {

using n2kpagestest::PagesOnTheBus;
using n2kpagestest::Text;

// The tree as lines: depth in blanks, "[x] " for a ticked item.
std::vector<std::string> Lines(const tTreeView& tree) {
  // The walk is depth first, parents before children, with two blanks per level and the tick after
  // the indentation. A ticked item three levels below its root therefore reads "      [x] None".
  std::vector<std::string> lines;
  // A named type rather than a lambda, because a lambda has no name by which it could call itself
  // for the children. It holds only a reference to the lines and must not outlive them.
  struct tWalk {
    std::vector<std::string>& Into;
    void operator()(const tTreeItem* item, int depth) {
      Into.push_back(std::string(size_t(depth) * 2, ' ') + (item->State ? "[x] " : "") + Text(item->Text));
      for (const tTreeItem* child : item->Children) (*this)(child, depth + 1);
    }
  } walk{lines};
  for (const tTreeItem* root : tree.RootItems) walk(root, 0);
  return lines;
}

// Opens the picker against a running node with peers on the bus. Tree is a plain pointer obtained
// from the page, so OpenPicker renews it together with Page; a test that fills Page itself must
// not use Tree.
struct Picker : PagesOnTheBus {
  void SetUp() override {
    PagesOnTheBus::SetUp();
    // The peers and the unit itself have to be in the node's device list before a page opens,
    // since the tests take the unit's own entry from there and use it directly.
    Run(3000);
  }
  void OpenPicker() {
    Page = Open<tWndPickDataSources>(Parent.Get(), uint8_t(1), uint8_t(0));
    // A failing ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(Page);
    Tree = Page->Tree();
    ASSERT_NE(Tree, nullptr);
  }
  // Selects the item by its text (the first one) and presses ENTER.
  void Choose(const std::string& text) {
    // A breadth-first search: the vector serves as the queue and each visited item appends its
    // children, hence the index instead of iterators, which the insert would invalidate. The
    // shallowest match wins, so "None" finds the one directly under "  Water " and not the deeper
    // ones under the temperature groups. Without a match the selection stays where it was and
    // ENTER acts on that.
    std::vector<const tTreeItem*> items(Tree->RootItems.begin(), Tree->RootItems.end());
    for (size_t i = 0; i < items.size(); ++i) {
      if (Text(items[i]->Text) == text) {
        Tree->SelectItem(items[i]->Id, false);
        break;
      }
      items.insert(items.end(), items[i]->Children.begin(), items[i]->Children.end());
    }
    Press(*Page, kCommandEnterPress);
  }
  // Puts a device's sea temperature of an instance in the node's table.
  void AddSeaTemperature(uint8_t instance, const tVekt2kName& name) {
    tDeviceIdent device(kVekt2kDeviceClass);
    device.DeviceType = kVekt2kDeviceType;
    device.Name = tDeviceName{name.Low, name.High};
    tDataIdent ident;
    ident.DataType = 31;
    ident.Instance = instance;
    tNmea2000HostScope host;
    int32_t index = 0;
    // The helper adds a reading to a device, never a device to the table: a device that is not a
    // standard peer must have claimed an address, and the node must have run, before this is
    // called.
    ASSERT_EQ(Node->DataSources().FindIndex(device, index), tDataSourceTable::kFound);
    Node->DataSources().At(index).Readings.Update(tDataValue(ident, true, 14.0));
  }
  tRef<tWndPickDataSources> Page;
  tTreeView* Tree = nullptr;
};

TEST_F(Picker, ListsEachKindsSourcesWithTheCurrentChoiceTicked) {
  // The temperature peer already supplies the sea temperature under instance 0, which is listed
  // without a number. The second instance gives the same device another line, marked [2].
  AddSeaTemperature(2, PeerName(kTemperature));
  OpenPicker();
  // The unit's own model name comes from the device list, so the expectation does not depend on
  // its wording.
  const std::string own = Text(Node->DeviceList().Find(OwnName())->ModelName);
  const std::vector<std::string> expected = {
      "GPS",
      "  Automatic",
      "  Peer GNSS receiver",
      "  [x] " + own,
      "Sonar",
      "  Temperature",
      "    Sea",
      "      Peer temperature sensor",
      "      Peer temperature sensor [2]",
      "    Live well",
      "      [x] None",
      "    Bait well",
      "      [x] None",
      "    Refrigeration",
      "      [x] None",
      "  Water ",
      "    [x] None",
  };
  // Compares order, depth, ticks and the trailing blank of "  Water " in one go. A ticked "None"
  // stands where a kind has no candidate.
  EXPECT_EQ(Lines(*Tree), expected);
  // Groups carry kind 36 and cannot be chosen; the automatic entry only in
  // the position group.
  int32_t automatic = 0;
  for (const auto& record : Page->Records()) automatic += record.Automatic;
  EXPECT_EQ(automatic, 1);
  EXPECT_EQ(Page->Records()[0].Kind, tWndPickDataSources::kGroupKind);
}

TEST_F(Picker, ChoosingAPeersPositionMovesTheGpsState) {
  OpenPicker();
  Choose("Peer GNSS receiver");
  tVekt2kSelectedSource chosen;
  ASSERT_TRUE(Node->GetSelectedSourceRecord(kPositionSelection, chosen));
  EXPECT_EQ((tVekt2kName{chosen.NameLow, chosen.NameHigh}), PeerName(kGps));
  // The lines are read again from the same page: ENTER must move the tick without the page being
  // reopened. Index 2 is the peer and index 3 the unit itself.
  std::vector<std::string> lines = Lines(*Tree);
  EXPECT_EQ(lines[2], "  [x] Peer GNSS receiver");
  // Searching backwards from position 0 can only match at the start, so npos means that the line
  // does not begin with a tick.
  EXPECT_EQ(lines[3].rfind("  [x]", 0), std::string::npos);

  // Overwrites the position after the choice, so that the values checked below must have arrived
  // since then and cannot be left over.
  GetGPSState().SetPosition(0, 0);
  Run(1000);
  const tGPSFix fix = GetGPSState().GetPublishedFix();
  // The state holds radians: 50.7 degrees are about 0.88488. The tolerance of 1e-6 rad is some 6 m
  // on the ground.
  EXPECT_NEAR(fix.Latitude, 50.7 * kRadiansPerDegree, 1e-6);
  EXPECT_NEAR(fix.Longitude, -1.1 * kRadiansPerDegree, 1e-6);

  // Automatic: the record takes the automatic marker.
  Choose("Automatic");
  ASSERT_TRUE(Node->GetSelectedSourceRecord(kPositionSelection, chosen));
  EXPECT_EQ((tVekt2kName{chosen.NameLow, chosen.NameHigh}), kVekt2kAutomaticName);
  EXPECT_EQ(Lines(*Tree)[1], "  [x] Automatic");

  // The unit itself is stored as all ones.
  Choose(Text(Node->DeviceList().Find(OwnName())->ModelName));
  ASSERT_TRUE(Node->GetSelectedSourceRecord(kPositionSelection, chosen));
  EXPECT_EQ((tVekt2kName{chosen.NameLow, chosen.NameHigh}), kVekt2kOwnName);
}

TEST_F(Picker, TheDataSimulatorChosenStaysChosenAndNotAutomatic) {
  Node->EnableSimulatorSource();
  Run(1000);
  // The simulator's item of a kind, by its record.
  auto simulatorItem = [&](int32_t kind) {
    // A record's index is also the id of its tree item, which is why the result can go straight to
    // SelectItem. The lambda reads whichever page is open when it is called, so it may be defined
    // before OpenPicker.
    for (int32_t id = 0; id < int32_t(Page->Records().size()); ++id) {
      const auto& record = Page->Records()[size_t(id)];
      if (record.Kind == kind && record.Source.Device.Name.Low == kSimulatorName.Low &&
          record.Source.Device.Name.High == kSimulatorName.High)
        return id;
    }
    return -1;
  };
  OpenPicker();
  // The position (with its automatic entry) and the sea temperature.
  for (const int32_t kind : {kPositionSelection, 6}) {
    // Names the kind in failure messages, as both rounds run the same checks. Kind 6 is the sea
    // temperature.
    SCOPED_TRACE(kind);
    int32_t item = simulatorItem(kind);
    ASSERT_GE(item, 0) << "the simulator offers the kind";
    Tree->SelectItem(item, false);
    Press(*Page, kCommandEnterPress);
    tVekt2kSelectedSource chosen;
    ASSERT_TRUE(Node->GetSelectedSourceRecord(kind, chosen));
    EXPECT_EQ((tVekt2kName{chosen.NameLow, chosen.NameHigh}), kSimulatorName);
    tVekt2kSelectedSource resolved;
    // Starts as true so that the check below passes only if the call itself reports a choice that
    // is not automatic.
    bool automatic = true;
    ASSERT_TRUE(Node->GetSelectedSource(kind, resolved, automatic));
    EXPECT_FALSE(automatic);
    // Opened again, the page ticks the simulator, not the automatic entry.
    OpenPicker();
    // The reopened page has built its records anew, so the id is looked up again instead of being
    // reused.
    item = simulatorItem(kind);
    ASSERT_GE(item, 0);
    Tree->SelectItem(item, false);
    EXPECT_EQ(Tree->GetSelectedItemState(), 1);
    // Only the position has an automatic entry; for the sea temperature this loop finds nothing to
    // check.
    for (int32_t id = 0; id < int32_t(Page->Records().size()); ++id)
      if (Page->Records()[size_t(id)].Kind == kind && Page->Records()[size_t(id)].Automatic) {
        Tree->SelectItem(id, false);
        EXPECT_EQ(Tree->GetSelectedItemState(), 0);
      }
  }
  // The sea temperature shown is the simulator's.
  tDataIdent sea;
  sea.DataType = 31;
  const tVekt2kSelectedSource source = Node->GetDataSource(sea);
  EXPECT_EQ((tVekt2kName{source.NameLow, source.NameHigh}), kSimulatorName);
}

TEST_F(Picker, TheDataSimulatorIsListedByItsName) {
  Node->EnableSimulatorSource();
  Run(1000);
  OpenPicker();
  const std::vector<std::string> lines = Lines(*Tree);
  // Its position, sea temperature and speed through the water.
  for (const char* group : {"GPS", "    Sea", "  Water "}) {
    const auto at = std::find(lines.begin(), lines.end(), group);
    ASSERT_NE(at, lines.end()) << group;
    // A candidate stands one level below its group: "    Sea" begins at column 4, so its entry has
    // 6 blanks. The exact match also demands that the simulator is listed without a tick.
    const std::string indent(size_t(at->find_first_not_of(' ')) + 2, ' ');
    EXPECT_NE(std::find(at, lines.end(), indent + "Simulator"), lines.end())
        << group << " in " << ::testing::PrintToString(lines);
  }
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "  Unknown device"), lines.end())
      << ::testing::PrintToString(lines);
}

TEST_F(Picker, EnterOnATickedGroupOrPlaceholderItemChangesNothing) {
  OpenPicker();
  const std::vector<std::string> before = Lines(*Tree);
  tVekt2kSelectedSource record;
  // The result is not tested, because this record is only compared with the one read after the key
  // presses.
  Node->GetSelectedSourceRecord(kPositionSelection, record);
  for (const std::string& text :
       {std::string("GPS"), Text(Node->DeviceList().Find(OwnName())->ModelName), std::string("None")}) {
    Choose(text);
    EXPECT_EQ(Lines(*Tree), before) << text;
  }
  tVekt2kSelectedSource after;
  Node->GetSelectedSourceRecord(kPositionSelection, after);
  EXPECT_EQ(after.NameLow, record.NameLow);
  EXPECT_EQ(after.NameHigh, record.NameHigh);
}

TEST_F(Picker, AStoredChoiceThatSuppliesNothingShowsUnknownDevice) {
  Node->SetSourceFromPage(6, n2ktest::PeerName(4711), 0, false);
  // A candidate whose product information never came.
  Claim(77, n2ktest::PeerName(31337));
  // Lets the node take in the new claim; AddSeaTemperature fails if the device has no row in the
  // source table yet.
  Steps(14);
  AddSeaTemperature(0, n2ktest::PeerName(31337));
  OpenPicker();
  const std::vector<std::string> lines = Lines(*Tree);
  const auto sea = std::find(lines.begin(), lines.end(), "    Sea");
  ASSERT_NE(sea, lines.end());
  // Makes sure that three lines follow the group before they are dereferenced.
  ASSERT_LT(sea + 3, lines.end());
  // The two "Unknown device" lines differ in origin: the unticked one is the live candidate 31337,
  // which has no product name, the ticked one stands for the stored choice 4711, which supplies
  // nothing.
  EXPECT_EQ(*(sea + 1), "      Peer temperature sensor");
  EXPECT_EQ(*(sea + 2), "      Unknown device");
  EXPECT_EQ(*(sea + 3), "      [x] Unknown device");
  // The stored choice's stand-in cannot be chosen again.
  for (int32_t id = 0; id < int32_t(Page->Records().size()); ++id)
    if (Page->Records()[size_t(id)].Kind == 6 && !Page->Records()[size_t(id)].Selectable)
      Tree->SelectItem(id, false);
  ASSERT_EQ(Tree->GetSelectedItemState(), 1);
  Press(*Page, kCommandEnterPress);
  tVekt2kSelectedSource record;
  Node->GetSelectedSourceRecord(6, record);
  EXPECT_EQ((tVekt2kName{record.NameLow, record.NameHigh}), n2ktest::PeerName(4711));
}

TEST_F(Picker, TheZoomKeysExpandAndCollapseTheSelectedGroup) {
  OpenPicker();
  Tree->SelectItem(0, false);  // "GPS", closed
  ASSERT_FALSE(Tree->IsSelectedItemExpanded());
  Press(*Page, kCommandZoomInPress);
  EXPECT_TRUE(Tree->IsSelectedItemExpanded());
  // The page mirrors the expansion in its own flags, indexed by item id, and both have to change
  // with each key.
  EXPECT_EQ(Page->ExpandedFlags.Get(0), 1);
  Press(*Page, kCommandZoomOutPress);
  EXPECT_FALSE(Tree->IsSelectedItemExpanded());
  EXPECT_EQ(Page->ExpandedFlags.Get(0), 0);
  EXPECT_GE(Page->ExpandedFlags.Count(), int32_t(Page->Records().size()));
}

TEST_F(Picker, TheMenuFromTheChartDataOptionsClosesThePage) {
  Page = Open<tWndPickDataSources>(Parent.Get(), uint8_t(0), uint8_t(1));
  Page->ShowContextMenu();
  // The popup is only built here. The test then clears it and passes the command to the page by
  // hand, as if its single entry had been picked.
  EXPECT_EQ(Page->PopupItemCount, 1);
  tMenuServer::ClearPopup();
  Page->OnMenuCommand(0, 0);
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 1);
}

// Takes the page environment without the bus, so no node is running. The two overrides lead
// gtest's calls to the environment, since SetUp and TearDown exist in both bases.
struct PickerWithoutNode : ::testing::Test, n2kpagestest::tPageEnvironment {
  void SetUp() override { tPageEnvironment::SetUp(); }
  void TearDown() override { tPageEnvironment::TearDown(); }
};

TEST_F(PickerWithoutNode, ShowsNoneAndEnterDoesNothing) {
  tRef<tWndPickDataSources> page = Open<tWndPickDataSources>(Parent.Get(), uint8_t(1), uint8_t(0));
  ASSERT_TRUE(page);
  // Without a node there are no groups, just one ticked root item, which ENTER must neither change
  // nor take as a reason to close the page.
  EXPECT_EQ(Lines(*page->Tree()), std::vector<std::string>{"[x] None"});
  Press(*page, kCommandEnterPress);
  EXPECT_EQ(Lines(*page->Tree()), std::vector<std::string>{"[x] None"});
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 0);
}

}  // namespace
