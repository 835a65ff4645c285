// The data item picker over fixture source lists: the group tree with and
// without sonar and its pruning, the marks of the chart's data boxes, the
// limit, ENTER on headings and on an empty tree, what a rebuild keeps, the
// data view mode's first build and closing, and a picture of the tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsDialogFixture.h"
#include "device/ModelTable.h"
#include "groups/GroupManagerMessages.h"
#include "settings/WndDataView.h"
#include "storage/values/DataRowArray.h"
#include "windows/TreeView.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr tInt32Pair kDataOptionsId{kGroupDialogs, 22};
constexpr tDeviceName kNameA{0x00200001u, 0x80000000u};
constexpr tDeviceName kNameB{0x00200002u, 0x80000000u};

// An item of the selected source (class 6, no NAME).
tDeviceDataIdent Any(int32_t type, uint8_t modifier = 0, uint8_t instance = 0) {
  tDeviceDataIdent ident;
  ident.Data.DataType = type;
  ident.Data.Modifier = modifier;
  ident.Data.Instance = instance;
  return ident;
}
// An item of a named NMEA 2000 device.
tDeviceDataIdent Named(int32_t type, const tDeviceName& name) {
  tDeviceDataIdent ident = Any(type);
  ident.Device = tDeviceIdent(4);
  ident.Device.Name = name;
  return ident;
}

// The picker over a fixed source list.
class tFixtureDataView : public tWndDataView {
public:
  using tWndDataView::tWndDataView;
  std::vector<tDeviceDataIdent> Sources;

protected:
  void CollectSources(tDataRowArray& rows) override {
    for (const tDeviceDataIdent& ident : Sources) rows.Append(ident);
  }
};

// The boxes the callbacks were handed, by data type (removals negative).
std::vector<int32_t> Calls;
void RecordAdd(const tRef<tWindow>&, const tDataBoxOptions& box) { Calls.push_back(box.Ident.Data.DataType); }
void RecordRemove(const tRef<tWindow>&, const tDataBoxOptions& box) {
  Calls.push_back(-box.Ident.Data.DataType);
}

tDataBoxOptions BoxOf(const tDeviceDataIdent& ident, uint8_t flags = 0) {
  tDataBoxOptions box;
  box.SetDefaults(ident, 1, 0, false, false, false);
  box.Ident.Data.Flags |= flags;
  return box;
}

class DataViewTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
    Calls.clear();
  }
  void TearDown() override {
    view_ = nullptr;
    opener_ = nullptr;
    ResetProductForTest("Quillonex7");
    SettingsDialogTest::TearDown();
  }

  // The factory's form, over the given sources.
  tFixtureDataView& OpenDataView(std::vector<tDeviceDataIdent> sources,
                                 const tDeviceDataIdent& starting = {}) {
    view_ = tRef<tFixtureDataView>::New(Record(kDataViewWindow));
    view_->Sources = std::move(sources);
    view_->StartingItem = starting;
    view_->HandleCommand(kCommandOpen, 0, 0);
    return *view_;
  }
  // The chart data options form, over the given sources and boxes.
  tFixtureDataView& OpenChartData(std::vector<tDeviceDataIdent> sources,
                                  const std::vector<tDataBoxOptions>& boxes) {
    opener_ = tRef<tWindow>::New(Record(kDataOptionsId));
    tDataBoxCallbacks callbacks;
    callbacks.Add = {&RecordAdd, opener_};
    callbacks.Remove = {&RecordRemove, opener_};
    for (const tDataBoxOptions& box : boxes) callbacks.Boxes.Append(box);
    view_ = tRef<tFixtureDataView>::New(opener_.Get(), callbacks);
    view_->Sources = std::move(sources);
    view_->HandleCommand(kCommandOpen, 0, 0);
    return *view_;
  }

  // The tree as text: "G<key>" for a heading, "T<type>" for an item, the
  // children of an item in brackets, marked items with a '*'.
  static std::string Outline(const tFixtureDataView& view) {
    std::string text;
    const auto walk = [&](auto&& self, const std::vector<tTreeItem*>& items) -> void {
      for (const tTreeItem* item : items) {
        if (!text.empty() && text.back() != '(') text += ' ';
        const tDataTreeEntry& entry = view.Entries[size_t(item->Id)];
        text += item->UserValue ? "G" + std::to_string(entry.GroupKey)
                                : "T" + std::to_string(entry.Ident.Data.DataType);
        if (item->State) text += '*';
        if (!item->Children.empty()) {
          text += '(';
          self(self, item->Children);
          text += ')';
        }
      }
    };
    walk(walk, view.Tree()->RootItems);
    return text;
  }
  // Selects the first item of the data type (with the NAME, when given).
  static int32_t SelectItem(tFixtureDataView& view, int32_t type, const tDeviceName* name = nullptr) {
    for (size_t id = 0; id < view.Entries.size(); ++id) {
      const tDeviceDataIdent& ident = view.Entries[id].Ident;
      if (ident.Data.DataType == type && (!name || ident.Device.Name == *name) &&
          view.Tree()->GetItemValue(int32_t(id)) == 0) {
        view.Tree()->SelectItem(int32_t(id), false);
        view.OnControlChanged(0);
        return int32_t(id);
      }
    }
    ADD_FAILURE() << "no item of type " << type;
    return -1;
  }
  static void SelectHeading(tFixtureDataView& view, int32_t key) {
    for (size_t id = 0; id < view.Entries.size(); ++id)
      if (view.Entries[id].GroupKey == key && view.Tree()->GetItemValue(int32_t(id)) != 0) {
        view.Tree()->SelectItem(int32_t(id), false);
        return;
      }
    ADD_FAILURE() << "no heading " << key;
  }
  bool Marked(tFixtureDataView& view, int32_t type, const tDeviceName* name = nullptr) {
    SelectItem(view, type, name);
    return view.Tree()->GetSelectedItemState() != 0;
  }
  int32_t LimitBoxes() {
    int32_t boxes = 0;
    for (const auto& pair : Pairs<tMsgGMAddWindow>(kMsgGMAddWindow))
      boxes += pair == std::pair<int32_t, int32_t>{kPopupBoxId.First, kPopupBoxId.Second};
    return boxes;
  }

  tRef<tWindow> opener_;
  tRef<tFixtureDataView> view_;
};

const std::vector<tDeviceDataIdent> kEveryGroup = {Any(5),  Any(6),     Any(13), Any(21),          Any(24),
                                                   Any(33), Any(31, 0), Any(32), Named(36, kNameA)};

TEST_F(DataViewTest, TheTreeGroupsTheSourceList) {
  struct tCase {
    const char* Name;
    const char* Product;
    bool ChartData;
    std::vector<tDeviceDataIdent> Sources;
    const char* Expected;
  };
  const tCase cases[] = {
      // Group 2 under 1 and 6 under 5; group 9 has no items and goes.
      {"sonar", "Quillonex7", false, kEveryGroup,
       "G0(T5) G1(G2(T13) T6) G3(T21) G4(T24) G5(G6(T31) T33) G7(T32) G8(T36)"},
      // Without sonar groups 5 and 6 are left out: depth is refused and the
      // temperature, whose group has no heading, is not linked.
      {"no sonar", "Velto-7m", false, kEveryGroup, "G0(T5) G1(G2(T13) T6) G3(T21) G4(T24) G7(T32) G8(T36)"},
      // Every item of groups 1 and 2 refused in the chart data mode: group 2
      // goes and takes the parent it emptied with it.
      {"refused", "Quillonex7", true, {Any(7), Any(15), Any(5)}, "G0(T5)"},
      {"nothing", "Quillonex7", false, {}, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProductForTest(c.Product);
    tFixtureDataView& view = c.ChartData ? OpenChartData(c.Sources, {}) : OpenDataView(c.Sources);
    EXPECT_EQ(Outline(view), c.Expected);
    // Entry n stays the entry of tree item n.
    for (const tTreeItem* item : view.Tree()->Rows()) ASSERT_LT(size_t(item->Id), view.Entries.size());
  }
  ResetProductForTest("Quillonex7");
  tFixtureDataView& view = OpenDataView(kEveryGroup);
  ASSERT_FALSE(view.Tree()->RootItems.empty());
  EXPECT_EQ(view.Tree()->RootItems[0]->Text, tString(GetPhrase(970, 0)));
  EXPECT_EQ(view.Title, tString(GetPhrase(935, 0)));
}

TEST_F(DataViewTest, DataBoxesMarkTheirItems) {
  tDataBoxOptions anyTemperature = BoxOf(Any(31, 0, 255), kDataWildcard);
  const std::vector<tDeviceDataIdent> sources = {Any(31, 0, 0), Any(31, 0, 1), Named(32, kNameA),
                                                 Named(32, kNameB), Any(21)};
  tFixtureDataView& view = OpenChartData(sources, {anyTemperature, BoxOf(Named(32, kNameA))});
  EXPECT_EQ(view.ListMode, tWndDataView::kChartDataMode);
  EXPECT_EQ(view.MarkLimit, 10);
  // Every instance of the wildcard box; only the source the NAME binds.
  EXPECT_EQ(Outline(view), "G3(T21) G5(G6(T31* T31*)) G8(T32* T32)");
  EXPECT_TRUE(view.IsItemChosen(Any(31, 0, 7)));
  EXPECT_FALSE(view.IsItemChosen(Any(31, 1, 7)));  // another modifier
  // Without the wildcard flag instance 255 is an instance like others.
  tFixtureDataView& exact = OpenChartData(sources, {BoxOf(Any(31, 0, 255))});
  EXPECT_FALSE(exact.IsItemChosen(Any(31, 0, 0)));
}

TEST_F(DataViewTest, EnterAddsAndRemovesBoxesUpToTheLimit) {
  std::vector<tDeviceDataIdent> sources;
  std::vector<tDataBoxOptions> boxes;
  for (uint8_t i = 0; i < 11; ++i) sources.push_back(Any(36, 0, i));
  for (uint8_t i = 0; i < 9; ++i) boxes.push_back(BoxOf(Any(36, 0, i)));
  tFixtureDataView& view = OpenChartData(sources, boxes);
  ASSERT_EQ(view.Tree()->MarkedCount, 9);

  // The tenth mark is taken.
  const int32_t tenth = int32_t(view.Entries.size()) - 2;
  view.Tree()->SelectItem(tenth, false);
  Key(view, kCommandEnterPress);
  EXPECT_EQ(Calls, std::vector<int32_t>{36});
  EXPECT_EQ(view.Link.Boxes.Count, 10);
  EXPECT_EQ(view.Link.Boxes[9].Ident.Data.Instance, 9);
  EXPECT_EQ(view.Link.Boxes[9].Ident.Device.DeviceClass, 6);
  EXPECT_EQ(view.Tree()->GetSelectedItemState(), 1);

  // The eleventh is refused with the box and the tone; nothing changes.
  Inbox.Clear();
  view.Tree()->SelectItem(tenth + 1, false);
  Key(view, kCommandEnterPress);
  EXPECT_EQ(Calls.size(), 1u);
  EXPECT_EQ(view.Link.Boxes.Count, 10);
  EXPECT_EQ(view.Tree()->GetSelectedItemState(), 0);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1);
  EXPECT_EQ(LimitBoxes(), 1);

  // Removing works at the limit.
  Inbox.Clear();
  view.Tree()->SelectItem(tenth - 4, false);
  Key(view, kCommandEnterPress);
  EXPECT_EQ(Calls, (std::vector<int32_t>{36, -36}));
  EXPECT_EQ(view.Link.Boxes.Count, 9);
  EXPECT_EQ(view.Tree()->GetSelectedItemState(), 0);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 0);
  // ... and makes room for another.
  view.Tree()->SelectItem(tenth + 1, false);
  Key(view, kCommandEnterPress);
  EXPECT_EQ(view.Link.Boxes.Count, 10);
  EXPECT_EQ(LimitBoxes(), 0);
}

TEST_F(DataViewTest, EnterOnAHeadingOrAnEmptyTreeTakesNothing) {
  tFixtureDataView& view = OpenChartData({Any(21), Any(24)}, {});
  SelectHeading(view, 4);
  ASSERT_FALSE(view.Tree()->IsSelectedItemExpanded());
  Key(view, kCommandEnterPress);
  EXPECT_TRUE(view.Tree()->IsSelectedItemExpanded());
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(view.Link.Boxes.Count, 0);
  EXPECT_EQ(view.ExpandedFlags.Get(view.Tree()->GetSelectedItemId()), 1);

  // Every heading pruned: ENTER leaves everything as it was.
  tFixtureDataView& empty = OpenChartData({Any(15)}, {});
  ASSERT_TRUE(empty.Tree()->Rows().empty());
  Key(empty, kCommandEnterPress);
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(empty.ChosenItem.Data.DataType, kNoDataType);
  EXPECT_EQ(empty.ExpandedFlags.Get(-1), 0);
}

TEST_F(DataViewTest, ARebuildKeepsOpenGroupsSelectionAndScrollRow) {
  std::vector<tDeviceDataIdent> sources = {Any(21)};
  for (uint8_t i = 0; i < 40; ++i) sources.push_back(Any(36, 0, i));
  tFixtureDataView& view = OpenChartData(sources, {});
  tTreeView& tree = *view.Tree();
  // Open group 8 with the zoom key and walk far down it.
  SelectHeading(view, 8);
  Key(view, kCommandZoomInPress);
  Key(view, kCommandDownPress, 30);
  const int32_t selected = tree.GetSelectedItemId();
  const int16_t firstRow = tree.FirstRow;
  ASSERT_GT(firstRow, 0);
  ASSERT_EQ(view.Entries[size_t(selected)].Ident.Data.DataType, 36);

  view.OnEvent(2);
  EXPECT_EQ(tree.GetSelectedItemId(), selected);
  EXPECT_EQ(tree.FirstRow, firstRow);
  SelectHeading(view, 8);
  EXPECT_TRUE(tree.IsSelectedItemExpanded());
  SelectHeading(view, 3);
  EXPECT_FALSE(tree.IsSelectedItemExpanded());

  // A group closed with the zoom key stays closed.
  SelectHeading(view, 8);
  view.OnControlChanged(0);
  Key(view, kCommandZoomOutPress);
  view.Rebuild();
  EXPECT_FALSE(tree.IsSelectedItemExpanded());
}

// While every source is gone the tree is empty and has no selected item:
// a zoom key then must not close the group the user opened, which reopens
// when its sources come back.
TEST_F(DataViewTest, AZoomKeyOnAnEmptyTreeKeepsTheOpenGroups) {
  tFixtureDataView& view = OpenChartData({Any(5)}, {});
  SelectHeading(view, 0);
  Key(view, kCommandZoomInPress);
  ASSERT_TRUE(view.Tree()->IsSelectedItemExpanded());
  view.Sources.clear();
  view.OnEvent(2);
  ASSERT_TRUE(view.Tree()->Rows().empty());
  Key(view, kCommandZoomOutPress);
  view.Sources = {Any(5)};
  view.OnEvent(2);
  SelectHeading(view, 0);
  EXPECT_TRUE(view.Tree()->IsSelectedItemExpanded());
}

TEST_F(DataViewTest, TheDataViewModeSelectsTheShownItemAndKeepsItOnClose) {
  const tDeviceDataIdent shown = Any(13);
  tFixtureDataView& view = OpenDataView({Any(6), Any(13), Any(21)}, shown);
  EXPECT_EQ(view.MarkLimit, 2);
  tTreeView& tree = *view.Tree();
  // Selected, and its groups 1 and 2 open.
  EXPECT_EQ(view.Entries[size_t(tree.GetSelectedItemId())].Ident.Data.DataType, 13);
  EXPECT_EQ(tree.GetSelectedItemState(), 1);
  EXPECT_EQ(Outline(view), "G1(G2(T13*) T6) G3(T21)");
  int32_t parent = -1;
  ASSERT_TRUE(tree.GetParentId(tree.GetSelectedItemId(), parent));
  EXPECT_EQ(view.ExpandedFlags.Get(parent), 1);

  // ENTER moves the single mark.
  SelectItem(view, 21);
  Key(view, kCommandEnterPress);
  EXPECT_EQ(view.ChosenItem.Data.DataType, 21);
  EXPECT_EQ(Outline(view), "G1(G2(T13) T6) G3(T21*)");
  view.Rebuild();
  EXPECT_EQ(Outline(view), "G1(G2(T13) T6) G3(T21*)");

  // Closing after ENTER on a heading (nothing taken) returns to the start.
  SelectHeading(view, 1);
  Key(view, kCommandEnterPress);
  EXPECT_EQ(view.ChosenItem.Data.DataType, kNoDataType);
  view.Close();
  EXPECT_EQ(view.ChosenItem.Data.DataType, 13);
}

TEST_F(DataViewTest, PictureOfOpenGroupsAndMarks) {
  tFixtureDataView& view = OpenChartData(kEveryGroup, {BoxOf(Any(6)), BoxOf(Any(33)), BoxOf(Any(31, 0))});
  for (int32_t key : {1, 2, 5, 6}) {
    SelectHeading(view, key);
    Key(view, kCommandZoomInPress);
  }
  SelectItem(view, 33);
  Canvas.Clear();
  view.PaintFlags[0] = 1;
  view.Draw();
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "data_view_tree", fonttest::DemoFontFingerprint());
}

}  // namespace
