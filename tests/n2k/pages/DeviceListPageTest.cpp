// The device list page against the unit's node and scripted peers: rows in
// model order with the unit's own row, a device without product
// information, the selection kept across an instance change and falling
// back to row 0, the keys between the two lists, ENTER and the menu, and
// the page before the node runs.

#include <gtest/gtest.h>

#include <algorithm>

#include "PagesFixture.h"
#include "n2k/pages/WndNMEA2000DeviceData.h"
#include "n2k/pages/WndNMEA2000Management.h"
#include "windows/ListView.h"

namespace {

using n2kpagestest::PagesOnTheBus;
using n2kpagestest::Text;

std::string Cell(tListView& list, int32_t column, int32_t row) {
  const std::vector<tListTextCell>& cells = list.Columns[size_t(column)].TextCells;
  return row < int32_t(cells.size()) ? Text(cells[size_t(row)].Text) : std::string("<none>");
}

struct DeviceListPage : PagesOnTheBus {
  void SetUp() override {
    PagesOnTheBus::SetUp();
    Run(3000);
    TakeRedraws();
  }
  int32_t RowOf(const tVekt2kName& name) const {
    for (int32_t i = 0; i < Page->RowCount(); ++i)
      if (SameDevice(Page->Row(i).Name, name)) return i;
    return -1;
  }
  void Select(int32_t row) {
    Page->DeviceList()->ScrollToRow(row, false);
    Page->RememberSelection();
    Page->ShowDeviceData();
  }
  tRef<tWndNMEA2000Management> Page;
};

TEST_F(DeviceListPage, ListsEveryDeviceByModelWithTheUnitsOwnRow) {
  // A fourth device that never sends its product information.
  Claim(77, n2ktest::PeerName(31337));
  Steps(14);
  Page = Open<tWndNMEA2000Management>(Parent.Get());
  ASSERT_TRUE(Page);
  ASSERT_EQ(Page->RowCount(), 5);
  tListView& list = *Page->DeviceList();
  ASSERT_EQ(list.GetRowCount(), 5);
  // Sorted by the model text; the unit's own row says so in column 1.
  const std::string ownModel = Cell(list, 0, RowOf(OwnName()));
  const std::vector<std::string> expected = {"Peer GNSS receiver", "Peer heading sensor",
                                             "Peer temperature sensor", "Unknown device"};
  std::vector<std::string> models;
  for (int32_t i = 0; i < 5; ++i)
    if (i != RowOf(OwnName())) models.push_back(Cell(list, 0, i));
  EXPECT_EQ(models, expected);
  for (int32_t i = 1; i < 5; ++i) EXPECT_LE(Page->Row(i - 1).Model.Compare(Page->Row(i).Model, 99, false), 0);
  EXPECT_EQ(Cell(list, 1, RowOf(OwnName())), "This display");
  EXPECT_FALSE(ownModel.empty());
  const int32_t gps = RowOf(PeerName(kGps));
  EXPECT_EQ(Cell(list, 1, gps),
            Text(tVekt2k::CleanDeviceText(reinterpret_cast<const uint8_t*>(Scripts[kGps].Product.SerialCode),
                                          0, 32)));
  EXPECT_EQ(Cell(list, 2, gps), "Orsket");
  const int32_t unknown = RowOf(n2ktest::PeerName(31337));
  EXPECT_EQ(Cell(list, 1, unknown), " ");
  // The columns split two thirds of the page in three.
  EXPECT_EQ(list.Columns[1].Left, list.Columns[0].Right + 1);
  // The page asked every device for its claim when it opened.
  EXPECT_FALSE(RequestsFor(Seen(), kPgnAddressClaim).empty());
}

TEST_F(DeviceListPage, TheSelectionFollowsItsDeviceAcrossAnInstanceChange) {
  Page = Open<tWndNMEA2000Management>(Parent.Get());
  const int32_t row = RowOf(PeerName(kTemperature));
  ASSERT_GT(row, 0);
  Select(row);
  // The sensor claims again with another device and system instance.
  tVekt2kName renamed = PeerName(kTemperature);
  renamed.High = (renamed.High & 0xF0FFFF00) | 0x03000005;
  Claim(Scripts[kTemperature].Address, renamed);
  Steps(14);
  // A new device arrives: the list is rebuilt.
  Claim(90, n2ktest::PeerName(4711));
  Steps(14);
  DeliverRedraws(*Page);
  ASSERT_EQ(Page->RowCount(), 5);
  const int32_t now = RowOf(PeerName(kTemperature));
  EXPECT_EQ(Page->DeviceList()->GetSelectedIndex(), now);
  EXPECT_EQ(Page->RememberedRow, now);
  EXPECT_TRUE(SameDevice(Page->RememberedName, PeerName(kTemperature)));
  EXPECT_EQ(Page->Row(now).Name.High & 0xFF, 5u);
  ASSERT_TRUE(Page->DataWindow());
  EXPECT_TRUE(SameDevice(Page->DataWindow()->Name, PeerName(kTemperature)));
}

TEST_F(DeviceListPage, ADevicesValuesStayOnThePageAfterItsInstanceChanged) {
  Page = Open<tWndNMEA2000Management>(Parent.Get());
  Select(RowOf(PeerName(kTemperature)));
  Page->Draw();
  tListView& data = *Page->DataList();
  auto shown = [&] {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < data.GetRowCount(); ++i)
      rows.push_back(Cell(data, 0, i) + " " + Cell(data, 1, i));
    return rows;
  };
  const std::vector<std::string> before = shown();
  ASSERT_FALSE(before.empty());
  ASSERT_NE(Cell(data, 0, 0), "No data");

  // The sensor takes device instance 6 (as a device configuration page
  // asks it to) and claims again with its new NAME; it goes on sending.
  N2kNameFields fields = Scripts[kTemperature].Name;
  fields.InstanceLower = 6;
  uint8_t bytes[8];
  N2kJoinName(fields, bytes);
  const tVekt2kName renamed = tVekt2kName::Of(N2kNameValue(bytes));
  Peers[kTemperature]->Stack().SetDeviceName(0, 0, bytes);
  Run(12000);
  // The task ages the values: the old NAME's go, its new NAME's are fresh.
  {
    tNmea2000HostScope host;
    Node->DataSources().Age();
  }
  const std::vector<int32_t> events = TakeRedraws();
  ASSERT_NE(std::find(events.begin(), events.end(), kDeviceAddressEvent), events.end());
  for (int32_t event : events) tWindow::NotifyEvent(Page.Get(), event);
  const int32_t row = RowOf(PeerName(kTemperature));
  EXPECT_EQ(Page->Row(row).Name, renamed) << "the row took the new NAME";
  EXPECT_EQ(Page->DeviceList()->GetSelectedIndex(), row);
  Page->Draw();
  EXPECT_EQ(shown(), before);
}

TEST_F(DeviceListPage, WhenTheSelectedRowBecomesAnotherDeviceTheSelectionFallsBackToRowZero) {
  // A device without product information sorts as "Unknown device", last.
  const tVekt2kName late = n2ktest::PeerName(31337);
  Claim(77, late);
  Steps(14);
  Page = Open<tWndNMEA2000Management>(Parent.Get());
  const int32_t row = RowOf(late);
  ASSERT_EQ(row, Page->RowCount() - 1);
  Select(row);
  // Its product information arrives and sorts it first.
  N2kProductInfo product;
  std::snprintf(product.ModelId, sizeof product.ModelId, "%s", "Aardvark sounder");
  {
    tNmea2000HostScope host;
    const_cast<tVekt2kDeviceList&>(Node->DeviceList()).SetProductInfo(late, product);
  }
  DeliverRedraws(*Page);
  EXPECT_EQ(RowOf(late), 0);
  EXPECT_EQ(Page->RememberedRow, 0);
  EXPECT_EQ(Page->DeviceList()->GetSelectedIndex(), 0);
  EXPECT_TRUE(SameDevice(Page->RememberedName, Page->Row(0).Name));
  EXPECT_TRUE(SameDevice(Page->DataWindow()->Name, Page->Row(0).Name));
}

TEST_F(DeviceListPage, ArrowsMoveBetweenTheListsAndScrollOnlyTheFocusedOne) {
  Page = Open<tWndNMEA2000Management>(Parent.Get());
  Select(RowOf(PeerName(kGps)));
  Page->Draw();
  tListView& data = *Page->DataList();
  ASSERT_GT(data.GetRowCount(), 3);
  const int32_t flutters = Flutters();

  // LEFT on the device list and RIGHT on the data list are not used.
  Press(*Page, kCommandLeftPress);
  EXPECT_EQ(Flutters(), flutters + 1);
  Press(*Page, kCommandRightPress);
  EXPECT_EQ(Page->Focus, tWndNMEA2000Management::kDataList);
  EXPECT_TRUE(data.Editing);
  Press(*Page, kCommandRightPress);
  EXPECT_EQ(Flutters(), flutters + 2);

  // DOWN on the data list scrolls it; the device stays.
  const tVekt2kName before = Page->DataWindow()->Name;
  Press(*Page, kCommandDownPress);
  Press(*Page, kCommandDownPress);
  EXPECT_EQ(data.GetSelectedIndex(), 2);
  EXPECT_EQ(Page->DataWindow()->Name, before);
  EXPECT_EQ(Page->DeviceList()->GetSelectedIndex(), RowOf(PeerName(kGps)));

  // Back on the device list, DOWN moves to the next device and its data.
  Press(*Page, kCommandLeftPress);
  EXPECT_EQ(Page->Focus, tWndNMEA2000Management::kDeviceList);
  Press(*Page, kCommandDownPress);
  const int32_t next = RowOf(PeerName(kGps)) + 1;
  EXPECT_EQ(Page->RememberedRow, next);
  EXPECT_EQ(Page->DataWindow()->Name, Page->Row(next).Name);
}

TEST_F(DeviceListPage, EnterAndTheMenuOpenTheDetailsAndTheDiagnostics) {
  Page = Open<tWndNMEA2000Management>(Parent.Get());
  const int32_t added = WindowsAdded();
  Press(*Page, kCommandEnterPress);
  EXPECT_EQ(WindowsAdded(), added + 1);
  Page->OnMenuCommand(0, 0);
  Page->OnMenuCommand(1, 0);
  EXPECT_EQ(WindowsAdded(), added + 3);
  ASSERT_EQ(Inbox.Messages().back()->number, kMsgGMAddWindow);
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 0);
  Page->OnMenuCommand(2, -1);
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 1);
}

struct DeviceListWithoutNode : ::testing::Test, n2kpagestest::tPageEnvironment {
  void SetUp() override { tPageEnvironment::SetUp(); }
  void TearDown() override { tPageEnvironment::TearDown(); }
};

TEST_F(DeviceListWithoutNode, TheListStaysEmptyAndEnterOpensNothing) {
  ASSERT_EQ(GetNmea2000Node(), nullptr);
  tRef<tWndNMEA2000Management> page = Open<tWndNMEA2000Management>(Parent.Get());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->DeviceList()->GetRowCount(), 0);
  ASSERT_EQ(page->DataList()->GetRowCount(), 1);
  EXPECT_EQ(Text(page->DataList()->Columns[0].TextCells[0].Text), "No data");
  page->Draw();
  Press(*page, kCommandEnterPress);
  page->OnMenuCommand(0, 0);
  EXPECT_EQ(WindowsAdded(), 0);
}

}  // namespace
