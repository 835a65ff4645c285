// The chart data set on records made by hand: text tables in turn, the
// open-file limit, listings by rank, class and level, summaries, disabled
// cells, and records shared by two data sets.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartFolderSupport.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"

using namespace Orvane;

namespace {

// A record whose kind-0 component has cells at the levels given, inside the
// rectangle x0..x0+1000.
std::unique_ptr<NavChartRecord> DataSetRecord(int32_t rank, int32_t classFlag, int32_t x0,
                                              std::vector<uint16_t> levels = {10}) {
  // Each descriptor's number is its position in levels, so {10, 11} makes cells 0 and 1.
  // HighestLevel is raised to the largest level given, since the listing's level filter relies on
  // it.
  auto record = std::make_unique<NavChartRecord>();
  record->Rank = rank;
  record->ClassFlag = classFlag;
  NavCellComponent& c = record->CellComponents[0];
  for (size_t i = 0; i < levels.size(); ++i) {
    NavCellDescriptor d;
    d.CellNumber = static_cast<uint16_t>(i);
    d.UpperZoomLimit = levels[i];
    c.Cells.push_back(d);
    c.HighestLevel = std::max(c.HighestLevel, levels[i]);
  }
  // Count is kept apart from the vector, so whoever adds cells must bring it up to date too.
  c.Count = static_cast<int32_t>(c.Cells.size());
  c.Extent = NavRect{x0, 0, x0 + 1000, 1000};
  // No test registers slot 99, so finding it later in the record proves that registering wrote
  // nothing there.
  c.Slot = 99;  // the first data set's slot
  return record;
}

std::array<int32_t, kNavKinds> SlotsFrom(int32_t kind0) { return {kind0, -1, -1, -1, -1, -1, -1}; }

// Lists kind 0 only. A null rectangle sets no area filter and level 0 drops none of these records.
// The check inside runs for each caller: an empty listing must hand back a null pointer, a filled
// one must not.
std::vector<int32_t> ListedSlots(NavChartDataSet& set, const NavRect* r = nullptr, int32_t level = 0) {
  const NavComponentSummary* s = nullptr;
  int32_t count = 0;
  std::vector<int32_t> slots;
  if (set.ListCellComponents(0, r, level, s, count))
    for (int32_t i = 0; i < count; ++i) slots.push_back(s[i].Slot);
  EXPECT_EQ(s == nullptr, count == 0);
  return slots;
}

}  // namespace

TEST(NavChartDataSetTest, TextTablesAreTakenInTurn) {
  NavChartDataSet set(NavChartDataSet::kHostWidth, NavChartDataSet::kHostHeight, 2);
  std::vector<NavTextTable*> tables;
  // Five keys in a row, each table loaded (keyed) by the caller in between.
  for (int32_t key = 10; key < 15; ++key) {
    NavTextTable* t = set.GetCellSlot(key);
    ASSERT_NE(t, nullptr);
    // GetCellSlot only picks the entry. Storing the key is the caller's part, and later lookups
    // find the table by it.
    t->Key = key;
    tables.push_back(t);
  }
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(tables[i], tables[j]);
  EXPECT_EQ(tables[4], tables[0]) << "the fifth key takes entry 0";
  tables[4]->Key = 14;
  // The entries now hold 14, 11, 12 and 13, so key 15 pushes out 11.
  EXPECT_EQ(set.GetCellSlot(15), tables[1]) << "the sixth takes entry 1";
  tables[1]->Key = 15;
  // A present key wins over an emptied entry before it.
  set.ClearCellSlot(14);
  EXPECT_EQ(tables[0]->Key, -1);
  // The entries are now -1, 15, 12 and 13. A search that stopped at the first free entry would
  // return entry 0 and load key 12 twice.
  EXPECT_EQ(set.GetCellSlot(12), tables[2]);
  EXPECT_EQ(set.GetCellSlot(99), tables[0]) << "an unknown key takes the emptied entry";
}

TEST(NavChartDataSetTest, OpenFileLimitIsHeldToOneToEight) {
  for (const auto& [given, held] :
       std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-3, 1}, {2, 2}, {8, 8}, {9, 8}}) {
    // The constructor and the factory must both clamp: 0 and -3 rise to 1, and 9 falls to 8.
    EXPECT_EQ(NavChartDataSet(1280, 768, given).OpenFileLimit(), held) << given;
    EXPECT_EQ(NavChartDataSet::NavChartDataSetPrivate(given)->OpenFileLimit(), held) << given;
  }
}

TEST(NavChartDataSetTest, ListingsGoByRankThenClassThenChartIndex) {
  NavChartDataSet set(1280, 768, 2);
  // The rank 4 record is registered first, under the lowest chart index but with slot 40, so
  // neither index order nor order of registration can pass for rank order.
  auto rank4 = DataSetRecord(4, 0, 0);
  auto rank0 = DataSetRecord(0, 0, 0);
  auto rank0Class = DataSetRecord(0, 1, 0);
  auto rank0Late = DataSetRecord(0, 0, 0);
  // Only the x range sets this record apart from rank0, so the area filter alone can drop it.
  auto far = DataSetRecord(0, 0, 5000000);
  auto low = DataSetRecord(2, 0, 0, {3, 4});
  set.SetComponents(0, rank4.get(), SlotsFrom(40));
  set.SetComponents(1, rank0.get(), SlotsFrom(1));
  set.SetComponents(2, rank0Class.get(), SlotsFrom(2));
  set.SetComponents(3, rank0Late.get(), SlotsFrom(3));
  set.SetComponents(4, far.get(), SlotsFrom(4));
  set.SetComponents(5, low.get(), SlotsFrom(5));
  set.SetComponents(6, nullptr, SlotsFrom(6));  // registers nothing
  EXPECT_EQ(set.ChartCount(), 6);

  EXPECT_EQ(ListedSlots(set), (std::vector<int32_t>{1, 3, 4, 5, 40}))
      << "the class-1 chart waits for the option";
  // With the option set, the class-1 chart is listed and also comes before the class-0 charts of
  // its rank, so slot 2 moves to the front.
  set.Option = 1;
  EXPECT_EQ(ListedSlots(set), (std::vector<int32_t>{2, 1, 3, 4, 5, 40}));
  // This rectangle lies within 0 to 1000, where all records but one are. The other starts at x
  // 5000000, so slot 4 drops out.
  const NavRect near{500, 500, 600, 600};
  EXPECT_EQ(ListedSlots(set, &near), (std::vector<int32_t>{2, 1, 3, 5, 40}));
  EXPECT_EQ(ListedSlots(set, &near, 5), (std::vector<int32_t>{2, 1, 3, 40}))
      << "level high 4 is below level 5";
  const NavRect nowhere{-9000000, -9000000, -8000000, -8000000};
  EXPECT_TRUE(ListedSlots(set, &nowhere).empty());

  // The summary carries this data set's slot; the shared record keeps its own.
  EXPECT_EQ(rank0->CellComponents[0].Slot, 99);
  const NavComponentSummary* s = set.GetCellSummary(1, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Slot, 1);
  EXPECT_EQ(s->Count, 1);
  // The summary points into the record's own vector. Adding cells to the record can move that
  // storage and leave an earlier summary dangling.
  EXPECT_EQ(s->Cells, rank0->CellComponents[0].Cells.data());
  EXPECT_EQ(set.GetCellSummary(1, 1), nullptr) << "no cells of kind 1";
  // An unknown chart gives null just as an empty component does. Only a kind outside the range
  // raises.
  EXPECT_EQ(set.GetCellSummary(77, 0), nullptr);
}

TEST(NavChartDataSetTest, ComponentLookupsOutsideTheirKindsRaise) {
  NavChartDataSet set(1280, 768, 2);
  auto record = DataSetRecord(0, 0, 0);
  set.SetComponents(0, record.get(), SlotsFrom(1));
  // FailureOf returns the failure line and the error kind as a pair. Cell components are kinds 0
  // to 2 and station components kinds 3 to 5, so the kinds tried lie just outside each range.
  const std::pair<int32_t, int32_t> cellLine{kNavCellComponentLine, kNavErrorOpen};
  const std::pair<int32_t, int32_t> stationLine{kNavStationComponentLine, kNavErrorOpen};
  EXPECT_EQ(FailureOf([&] { record->GetCellComponent(3); }), cellLine);
  EXPECT_EQ(FailureOf([&] { record->GetCellComponent(-1); }), cellLine);
  EXPECT_EQ(FailureOf([&] { record->GetStationComponent(2); }), stationLine);
  EXPECT_EQ(FailureOf([&] { record->GetStationComponent(6); }), stationLine);
  // The data set's own calls report the same line as the record's lookup, even though chart 0 is
  // registered.
  EXPECT_EQ(FailureOf([&] { set.GetCellSummary(0, 4); }), cellLine);
  EXPECT_EQ(FailureOf([&] { set.DisableCell(0, 5, 0); }), cellLine);
  // Slot lookups raise nothing: a kind past the last one, 6, and an unregistered chart both give
  // -1.
  EXPECT_EQ(set.GetSlot(0, 7), -1);
  EXPECT_EQ(set.GetSlot(5, 0), -1);
  EXPECT_EQ(set.GetChartEntry(5).Record, nullptr);
}

TEST(NavChartDataSetTest, DisableCellDisablesEveryDescriptorOfTheNumber) {
  NavChartDataSet set(1280, 768, 2);
  auto record = DataSetRecord(0, 0, 0, {10, 10});
  // A date-line copy carries its cell's number.
  record->CellComponents[0].Cells.push_back(record->CellComponents[0].Cells[1]);
  // The copy was pushed straight into the vector, so Count has to follow by hand.
  record->CellComponents[0].Count = 3;
  set.SetComponents(0, record.get(), SlotsFrom(1));
  EXPECT_TRUE(set.DisableCell(0, 0, 1));
  const auto& cells = record->CellComponents[0].Cells;
  EXPECT_EQ(cells[0].CellNumber, 0);
  // Cell 1 and its copy both carried number 1. Stopping at the first match would leave the copy
  // enabled.
  EXPECT_EQ(cells[1].CellNumber, 0xFFFF);
  EXPECT_EQ(cells[2].CellNumber, 0xFFFF);
  EXPECT_FALSE(set.DisableCell(0, 0, 1)) << "no cell carries the number any more";
  // Narrowed to 16 bits, -1 becomes 0xFFFF, the mark of a disabled cell, so the number must be
  // compared before any such narrowing.
  EXPECT_FALSE(set.DisableCell(0, 0, -1)) << "disabled cells are not found by -1";
  EXPECT_FALSE(set.DisableCell(0, 1, 0)) << "no cells of kind 1";
  EXPECT_FALSE(set.DisableCell(3, 0, 0));
}

TEST(NavChartDataSetTest, RecordSharedByTwoDataSetsIsEmptiedByTheLast) {
  NavChartDataSet host(1280, 768, 2);
  auto other = NavChartDataSet::NavChartDataSetPrivate(1);
  auto record = DataSetRecord(0, 0, 0, {10, 11});
  host.SetComponents(0, record.get(), SlotsFrom(1));
  host.SetComponents(0, record.get(), SlotsFrom(9));  // an existing index keeps its entry
  other->SetComponents(3, record.get(), SlotsFrom(2));
  // Each SetComponents call adds a reference, even the repeated one that left the entry alone: two
  // from host and one from other.
  EXPECT_EQ(record->RefCount, 3);
  EXPECT_EQ(host.GetSlot(0, 0), 1);
  host.RemoveChart(0);
  other->RemoveChart(42);  // absent: nothing
  EXPECT_EQ(record->RefCount, 2);
  EXPECT_EQ(record->CellComponents[0].Count, 2);
  EXPECT_EQ(ListedSlots(*other), std::vector<int32_t>{2});
  // The repeated registration left a reference that no chart entry will give back, so the count is
  // set by hand to make the next removal the last.
  record->RefCount = 1;
  other->RemoveChart(3);
  EXPECT_EQ(record->RefCount, 0);
  EXPECT_EQ(record->CellComponents[0].Count, 0);
  // The last removal empties the record's contents but does not delete the record, which the test
  // still owns.
  EXPECT_TRUE(record->CellComponents[0].Cells.empty());
  EXPECT_EQ(record->CellComponents[0].Extent.X0, 20038300);
  EXPECT_EQ(record->CellComponents[0].LowestLevel, 18);
}

TEST(NavChartDataSetTest, ActiveListsAndChartContext) {
  NavChartDataSet set(640, 480, 2);
  set.AddActiveSlot(5, 0);
  set.AddActiveSlot(7, 3);
  set.AddActiveSlot(5, 3);
  // Slot 5 is listed under kinds 0 and 3. One call takes out one entry, so the kind 3 entry stays,
  // behind 7 in order of adding.
  set.RemoveActiveSlot(5);  // the first occurrence, kind 0 first
  EXPECT_TRUE(set.ActiveSlots(0).empty());
  EXPECT_EQ(set.ActiveSlots(3), (std::vector<int32_t>{7, 5}));
  NavChartContext* context = set.GetChartContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->ViewWidth, 640);
  // The context is made once and kept, so repeated calls return the same object.
  EXPECT_EQ(set.GetChartContext(), context);
  set.FreeChartContext();
  // After the free a new context is made on demand. Its address is not compared with the old one,
  // because the allocator may hand out the same memory again.
  ASSERT_NE(set.GetChartContext(), nullptr);
}
