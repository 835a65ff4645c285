// Chart sets opened through the chart cache from files our writer puts in
// the chart folder: first openings and attaches by a second data set,
// component files by name and kind, damaged sets by failure line, slot
// activation with its eviction by age, and the slot and chart numbers.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChartSetSupport.h"
#include "chartlib/core/NavStream.h"

using namespace Orvane;

namespace {

// Sets the bits 0x01 to 0x40. Bit 0x80, which stands for kind 6, is not among them.
constexpr uint32_t kHostFlags = 127;

// Works on its own copy, so one good file can serve several damaged cases. The value goes in
// lowest byte first: 1000000 is 0x000F4240 and is stored as 40 42 0F 00. An offset past the end
// throws through at() instead of writing outside the vector.
std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class NavChartSetsTest : public tChartSetTest {};

TEST_F(NavChartSetsTest, SecondDataSetAttachesToTheLoadedRecord) {
  const std::string path = Put("a.nv2", ChartSetCells(2));
  Put("a.pp", ChartSetCells(3));
  List();
  NavChartDataSet host(1280, 768, 2);
  auto info = NavChartDataSet::NavChartDataSetPrivate(1);
  // The last argument is the rank. It counts here because this opening is the first for the
  // folder; the attach below passes 2 and changes nothing.
  const int32_t first = Cache().AddChart(host, path, -1, -1, kHostFlags, 4);
  ASSERT_EQ(first, 0);
  NavChartRecord* record = Cache().FindRecord(path);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Rank, 4);
  const int32_t hostSlot = host.GetSlot(first, 0);
  EXPECT_GE(hostSlot, 0);
  EXPECT_EQ(Cache().SlotOrNull(hostSlot)->WindowBuffer, nullptr) << "mode 0 keeps no window";

  const int32_t attached = Cache().AddChart(*info, path, -1, -1, 0x03, 2);
  // Chart indexes are handed out by the cache across all data sets, so the second data set's first
  // chart is 1, not 0.
  ASSERT_EQ(attached, 1);
  EXPECT_EQ(Cache().FindRecord(path), record) << "the record is shared";
  EXPECT_EQ(record->RefCount, 2);
  EXPECT_EQ(record->Rank, 4) << "an existing folder keeps its rank";
  const int32_t infoSlot = info->GetSlot(attached, 0);
  ASSERT_GE(infoSlot, 0);
  EXPECT_NE(infoSlot, hostSlot);
  // An attach takes its cells from the loaded record, so it needs no byte cache until something
  // reads through the slot. ActivateComponents makes that cache.
  EXPECT_FALSE(Cache().SlotOrNull(infoSlot)->Caches[0]) << "an attach opens a file slot only";
  EXPECT_EQ(Cache().GetSlotChart(infoSlot), attached);
  EXPECT_EQ(Cache().GetComponentPath(*info, attached, 1), orvane_ + "a.pp");
  // The path of a component is known while its slot is inactive, but there is no file id yet.
  EXPECT_EQ(Cache().GetComponentFileId(*info, attached, 1), -1);
  // Kind 2 was not in the flags 0x03, and no ".psg" file was put beside the set.
  EXPECT_EQ(Cache().GetComponentSlot(*info, attached, 2), -1);

  // Activated, it reads the same bytes as the host's slot.
  ASSERT_TRUE(Cache().ActivateComponents(*info, attached, 0x01));
  // Each read gets its own position variable, so both start at byte 144 whatever a call does to
  // its argument.
  uint32_t a = 144, b = 144;
  EXPECT_EQ(Cache().ReadByte(infoSlot, a, 0), Cache().ReadByte(hostSlot, b, 0));

  EXPECT_TRUE(Cache().CloseChart(host, first));
  EXPECT_EQ(Cache().FindRecord(path), record) << "the other data set still holds it";
  // Closing the host's chart frees its slot and one reference. The shared cells must stay, since
  // the other data set's chart still uses them.
  EXPECT_EQ(record->RefCount, 1);
  EXPECT_EQ(record->CellComponents[0].Count, 2);
  EXPECT_EQ(Cache().GetSlotChart(hostSlot), -1);
  EXPECT_TRUE(Cache().CloseChart(*info, attached));
  EXPECT_EQ(Cache().FindRecord(path), nullptr) << "the last close forgets the set";
  // Closing again is harmless to the caller: an unknown chart gives true, unlike a known chart
  // that has no slot to release, which gives false.
  EXPECT_TRUE(Cache().CloseChart(*info, attached)) << "an unknown chart closes as done";
}

TEST_F(NavChartSetsTest, ComponentFilesBesideTheMainFileAreOpenedOnce) {
  struct tCase {
    std::vector<std::string> files;  // cell counts 2, 3 and 4
    std::string opened;
    // A 0 means that the kind has neither cells nor a slot.
    std::vector<int32_t> cells;  // kinds 0, 1, 2
  };
  const std::vector<tCase> cases = {
      {{"s0.nv2", "s0.pp", "s0.psg"}, "s0.nv2", {2, 3, 4}},
      {{"s1.nv2"}, "s1.nv2", {2, 0, 0}},  // no siblings: nothing read twice
      {{"S2.NV2", "S2.PP", "S2.PSG"}, "S2.NV2", {2, 3, 4}},
      {{"s3.nv2", "s3.pp", "s3.psg"}, "s3.pp", {3, 3, 4}},  // a ".pp" handed in is kind 1 itself
  };
  // The count marks the file: first file two cells, second three, third four. A component's cell
  // count therefore tells which file it was read from. When "s3.pp" is handed in, kind 0 reads it
  // as well and shows 3, while "s3.nv2" with its 2 cells is not read.
  const std::vector<int> counts = {2, 3, 4};
  for (const tCase& c : cases)
    for (size_t f = 0; f < c.files.size(); ++f) Put(c.files[f], ChartSetCells(counts[f]));
  List();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.opened);
    NavChartDataSet set(1280, 768, 8);
    const std::string path = orvane_ + c.opened;
    const int32_t chart = Cache().AddChart(set, path, -1, -1, kHostFlags, 0);
    ASSERT_GE(chart, 0);
    for (int32_t kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(CellCount(path, kind), c.cells[static_cast<size_t>(kind)]) << kind;
      // A slot must exist exactly where cells were read, so an absent sibling must not leave a
      // slot behind.
      EXPECT_EQ(set.GetSlot(chart, kind) >= 0, c.cells[static_cast<size_t>(kind)] > 0) << kind;
    }
    // An attach finds the same files.
    NavChartDataSet other(512, 512, 1);
    // The flags 0x07 ask for kinds 0 to 2 only, the three compared below.
    const int32_t attached = Cache().AddChart(other, path, -1, -1, 0x07, 2);
    ASSERT_GE(attached, 0);
    // Comparing whole paths also covers the set named in capitals, and a kind without a file must
    // look the same from both data sets.
    for (int32_t kind = 0; kind < 3; ++kind)
      EXPECT_EQ(Cache().GetComponentPath(other, attached, kind), Cache().GetComponentPath(set, chart, kind))
          << kind;
    Cache().CloseChart(other, attached);
    Cache().CloseChart(set, chart);
  }
}

TEST_F(NavChartSetsTest, FirstOpeningKeepsTheChartUnlessItsOnlyComponentFailed) {
  // The ".nv2" has no index, so its station component fails; the ".bp2" is
  // there but no station summary can be made.
  const std::string path = Put("b.nv2", ChartSetCells(1));
  Put("b.bp2", orvane::WriteStationHeader(1, false, 0, 23));
  // Forty zero bytes make a file that exists but has no valid header, so it fails later than a
  // missing file would.
  const std::string bad = Put("c.nv2", std::vector<uint8_t>(40, 0));
  List();
  NavChartDataSet set(1280, 768, 2);
  struct tCase {
    std::string path;
    uint32_t flags;
    int32_t chart;  // -1 or a chart index is given
    int32_t line;   // of the last failure
  };
  // Flag 0x08 asks for kind 3 and 0x20 for kind 4. Asked for alone, a failing component takes the
  // chart with it. Asked for with 0x03, the damaged cells do not end the opening: it goes on to
  // the ".pp", and that missing file's line is the one left at the end.
  const std::vector<tCase> cases = {
      {path, 0x08, -1, kNavOpenCIndexLine},        // the index alone
      {path, 0x20, -1, kNavOpenBSummaryLine},      // the ".bp2" alone
      {path, 0x28, 0, kNavOpenBSummaryLine},       // both fail: the chart stays, no slots
      {bad, 0x01, -1, kNavOpenAHeaderLine},        // the cells alone
      {bad, kHostFlags, -1, kNavOpenAHeaderLine},  // 127 on an ".nv2" stops at its cells too
      {bad, 0x03, 0, kNavOpenAFileLine},           // no ".pp": kept without slots
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.flags);
    const int32_t chart = Cache().AddChart(set, c.path, -1, -1, c.flags, 0);
    // Index 0 is expected each time a chart is kept, because failed openings use up no index and
    // the kept chart is closed before the next case.
    EXPECT_EQ(chart, c.chart);
    // Only the latest failure is held, so 0x28 reports the station summary of the ".bp2" and not
    // the index that failed before it.
    EXPECT_EQ(Cache().LastOpenFailure().Line, c.line);
    EXPECT_EQ(Cache().LastOpenFailure().Kind, kNavErrorOpen);
    if (chart >= 0) {
      for (int32_t kind = 0; kind < kNavKinds; ++kind) EXPECT_EQ(set.GetSlot(chart, kind), -1);
      // False here means that no slot was released, not that the chart is still there. The record
      // is gone afterwards all the same.
      EXPECT_FALSE(Cache().CloseChart(set, chart)) << "no slot to release";
      EXPECT_EQ(Cache().FindRecord(c.path), nullptr) << "a chart without slots is forgotten too";
    } else {
      EXPECT_EQ(Cache().FindRecord(c.path), nullptr);
    }
  }
}

TEST_F(NavChartSetsTest, DamagedComponentsFailAtTheirLines) {
  const std::vector<uint8_t> good = ChartSetCells(2);
  // The second argument is the component's mode. Mode 1 names a resident window, whose first and
  // last positions stand at bytes 148 and 152, the words overwritten in the cases below.
  const std::vector<uint8_t> resident = ChartSetCells(2, 1);
  orvane::tComponent noList;
  noList.WithCellList = false;
  orvane::tComponent mode3;
  mode3.Mode = 3;
  mode3.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
  struct tCase {
    std::string name;
    std::vector<uint8_t> bytes;  // empty: no file
    int32_t kind;
    int32_t line;
  };
  // Each row is damaged in one place, so the expected line shows how far the opening came. The
  // value 0xFFFFFFFF reads as -1, no window. A first position of 0x7FFFFFF0 lies behind the last
  // one and counts as a wrong mode, while a last position of 1000000 is in order but past the end
  // of the file and has its own line.
  const std::vector<tCase> cases = {
      {"missing", {}, 0, kNavOpenAFileLine},
      {"no header", std::vector<uint8_t>(300, 0), 0, kNavOpenAHeaderLine},
      {"mode 3", orvane::WriteComponent(mode3), 0, kNavOpenAModeLine},
      {"window past the end", WithWord(resident, 152, 1000000), 0, kNavOpenAWindowLine},
      {"no window named", WithWord(resident, 148, 0xFFFFFFFFu), 0, kNavOpenAModeLine},
      {"window backwards", WithWord(resident, 148, 0x7FFFFFF0u), 0, kNavOpenAModeLine},
      {"no cell list", orvane::WriteComponent(noList), 0, kNavOpenAIndexLine},
      {"missing", {}, 3, kNavOpenCFileLine},
      {"no index", good, 3, kNavOpenCIndexLine},
      {"empty index", ChartSetCellsWithIndex(1, {}), 3, kNavOpenCEntryLine},
      {"stations unread", ChartSetCellsWithIndex(1, {7, 9}), 3, kNavOpenCSummaryLine},
      {"missing", {}, 4, kNavOpenBFileLine},
      {"mode 7", orvane::WriteStationHeader(7, false, 0, 23), 4, kNavOpenBHeaderLine},
      {"mode 2", orvane::WriteStationHeader(2, false, 0, 23), 5, kNavOpenBModeLine},
      {"window past the end", orvane::WriteStationHeader(1, false, 0, 64), 4, kNavOpenBWindowLine},
      {"no window named", orvane::WriteStationHeader(1, false, 0xFFFFFFFFu, 0xFFFFFFFFu), 5,
       kNavOpenBModeLine},
      {"mode 0", orvane::WriteStationHeader(0, false, 0, 0), 4, kNavOpenBSummaryLine},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Files are named by row number, so a skipped row leaves a gap and the path built below for it
    // finds nothing.
    if (cases[i].bytes.empty()) continue;
    const std::string ext = cases[i].kind == 4 ? ".bp2" : cases[i].kind == 5 ? ".bp3" : ".nv2";
    Put("d" + std::to_string(i) + ext, cases[i].bytes);
  }
  List();
  NavChartDataSet set(1280, 768, 2);
  for (size_t i = 0; i < cases.size(); ++i) {
    const tCase& c = cases[i];
    SCOPED_TRACE(c.name + " kind " + std::to_string(c.kind));
    // The ".nv2" name is passed even for kinds 4 and 5, where only a ".bp2" or ".bp3" was written.
    // Their component is found from the set's name and needs no main file.
    const std::string path = orvane_ + "d" + std::to_string(i) + ".nv2";
    // A fresh record for each row, so the checks after the failure see only what this opening left
    // in it.
    NavChartRecord record;
    const NavPath set0 = NavPath::Of(path);
    const int32_t slotsBefore = Cache().SlotCount();
    // The component openers are called directly here and raise their failure. AddChart, called
    // further down, catches the same failure and returns -1.
    const auto failure = FailureOf([&] {
      if (c.kind == 0) Cache().OpenComponentA(set, path, set0, 0, 0, record);
      if (c.kind == 3) Cache().OpenComponentC(set, path, set0, 0, record);
      if (c.kind >= 4) Cache().OpenComponentB(set, set0, c.kind, 0, record);
    });
    EXPECT_EQ(failure, (std::pair<int32_t, int32_t>{c.line, kNavErrorOpen}));
    // A failed opening must not leave half a component in the record: no cells are counted and no
    // window is set.
    EXPECT_EQ(record.CellComponents[0].Count, 0);
    EXPECT_EQ(record.StationComponents[0].WindowFirst, -1);
    for (int32_t kind = 0; kind < kNavKinds; ++kind)
      EXPECT_TRUE(set.ActiveSlots(kind).empty()) << "slot released";
    // The same failure through AddChart, with the component asked for alone.
    const uint32_t flags = kNavKindFlags[static_cast<size_t>(c.kind)];
    EXPECT_EQ(Cache().AddChart(set, path, -1, -1, flags, 0), -1);
    EXPECT_EQ(Cache().LastOpenFailure().Line, c.line);
    // Both ways of failing must give their slot back. The count from before the direct call shows
    // a leak from either.
    EXPECT_EQ(Cache().SlotCount(), slotsBefore);
  }
  EXPECT_EQ(Cache().AddChart(set, orvane_ + "e.nv2", -1, -1, 1, 5), -1) << "no rank 5";
}

TEST_F(NavChartSetsTest, ResidentWindowKeepsItsBoundsAndIsReadThroughTheCache) {
  const std::vector<uint8_t> bytes = ChartSetCells(3, 1);
  const std::string path = Put("w.nv2", bytes);
  List();
  NavChartDataSet set(1280, 768, 2);
  const int32_t chart = Cache().AddChart(set, path, -1, -1, 0x01, 0);
  ASSERT_GE(chart, 0);
  EXPECT_EQ(CellCount(path, 0), 3);
  const NavFileSlot& s = *Cache().SlotOrNull(set.GetSlot(chart, 0));
  uint32_t first = 0, last = 0;
  // The expected bounds are taken from the file's own bytes, so the test holds for whatever
  // positions the writer chose. The copy avoids a misaligned read.
  std::memcpy(&first, &bytes[148], 4);
  std::memcpy(&last, &bytes[152], 4);
  EXPECT_EQ(s.WindowFirst, static_cast<int32_t>(first));
  EXPECT_EQ(s.WindowLast, static_cast<int32_t>(last));
  EXPECT_EQ(s.WindowBuffer, nullptr) << "its bounds alone are kept";
  EXPECT_EQ(s.WindowSize, 0);
  // The cells are the same as read without a window.
  const std::string plain = Put("p.nv2", ChartSetCells(3, 0));
  // The folder is listed again because the file was added after the first listing.
  List();
  ASSERT_GE(Cache().AddChart(set, plain, -1, -1, 0x01, 0), 0);
  const auto& a = Cache().FindRecord(path)->CellComponents[0].Cells;
  const auto& b = Cache().FindRecord(plain)->CellComponents[0].Cells;
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].X0, b[i].X0);
}

TEST_F(NavChartSetsTest, TypeInCapitalsAndAttachesOfNv3Sets) {
  // Each set has an index with one station entry that cannot be read. A try at kind 3 therefore
  // fails and leaves its line behind, which is how the test tells a try from a skip.
  for (const char* name : {"lo.nv3", "UP.NV3", "n2.nv2"}) Put(name, ChartSetCellsWithIndex(1, {5}));
  List();
  NavChartDataSet host(1280, 768, 2);
  auto info = NavChartDataSet::NavChartDataSetPrivate(1);
  // LastOpenFailure keeps its value until something else fails. Setting a known line first lets an
  // unchanged line prove that no station component was tried.
  const auto markFailure = [&] {
    // A known failure to compare with: a missing main file.
    EXPECT_EQ(Cache().AddChart(host, orvane_ + "missing.nv2", -1, -1, 0x01, 0), -1);
    // Inside a lambda a fatal assertion leaves only the lambda, so the loop that called it goes
    // on.
    ASSERT_EQ(Cache().LastOpenFailure().Line, kNavOpenAFileLine);
  };
  // A first opening tries kind 3 only on type "nv2" in small letters.
  struct tCase {
    std::string name;
    uint32_t flags;
    bool attach;
    bool triesStations;
  };
  // The rows depend on their order: the first three stay open in the host, and the last two attach
  // to the records they loaded. Flags 0x09 ask for kinds 0 and 3, and 0xE9 adds kinds 4, 5 and 6.
  const std::vector<tCase> cases = {
      {"lo.nv3", 0x09, false, false},
      {"UP.NV3", 0x09, false, false},
      {"n2.nv2", 0x09, false, true},
      // An attach skips kinds 3 to 6 for type "nv3" exactly; "NV3" tries them.
      {"lo.nv3", 0xE9, true, false},
      {"UP.NV3", 0xE9, true, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name + (c.attach ? " attached" : ""));
    markFailure();
    NavChartDataSet& set = c.attach ? *info : host;
    const int32_t chart = Cache().AddChart(set, orvane_ + c.name, -1, -1, c.flags, 0);
    ASSERT_GE(chart, 0) << "kind 0 opens; bit 0x80 raises nothing";
    EXPECT_GE(set.GetSlot(chart, 0), 0);
    // The station kinds get no slot whether they were tried or skipped, so slots cannot tell the
    // two apart and the failure line has to.
    for (int32_t kind = 3; kind < kNavKinds; ++kind) EXPECT_EQ(set.GetSlot(chart, kind), -1);
    const int32_t line = Cache().LastOpenFailure().Line;
    // Two lines are accepted because the last try decides. With 0x09 that is the unreadable
    // station of kind 3; with 0xE9 it is the missing file of a later station kind.
    if (c.triesStations)
      EXPECT_TRUE(line == kNavOpenCSummaryLine || line == kNavOpenBFileLine) << line;
    else
      EXPECT_EQ(line, kNavOpenAFileLine);
  }
}

TEST_F(NavChartSetsTest, AttachWithoutAnySlotHandsItsChartIndexBack) {
  const std::string path = Put("h.nv2", ChartSetCells(2));
  const std::string other = Put("i.nv2", ChartSetCells(1));
  List();
  NavChartDataSet host(1280, 768, 2);
  NavChartDataSet info(512, 512, 1);
  ASSERT_EQ(Cache().AddChart(host, path, -1, -1, 0x01, 0), 0);
  const int32_t slots = Cache().SlotCount();
  // Only bit 0x80 (kind 6), and kinds 1 and 4 of which no file exists.
  for (uint32_t flags : {0x80u, 0x22u, 0xA2u}) {
    // Unlike a first opening, which may keep a chart without slots, an attach that gains no slot
    // is undone entirely: no entry in the data set and no added reference.
    EXPECT_EQ(Cache().AddChart(info, path, -1, -1, flags, 0), -1) << flags;
    EXPECT_EQ(info.ChartCount(), 0);
  }
  EXPECT_EQ(Cache().SlotCount(), slots);
  EXPECT_EQ(Cache().FindRecord(path)->RefCount, 1);
  // Had the three failed attaches each used up an index, this chart would be 4.
  EXPECT_EQ(Cache().AddChart(info, other, -1, -1, 0x01, 0), 1) << "the next chart gets the number back";
}

TEST_F(NavChartSetsTest, ActivationEvictsTheSlotUsedLongestAgo) {
  std::vector<int32_t> charts;
  for (int i = 0; i < 4; ++i) Put("e" + std::to_string(i) + ".nv2", ChartSetCells(1));
  List();
  // The limit of 2 is what the test turns on: a third activation of one kind has to put another
  // slot out.
  NavChartDataSet host(1280, 768, 2);
  for (int i = 0; i < 4; ++i) {
    // A second data set opens them, so the host's slots start inactive.
    NavChartDataSet loader(1280, 768, 1);
    const std::string path = orvane_ + "e" + std::to_string(i) + ".nv2";
    Cache().AddChart(loader, path, -1, -1, 0x01, 0);
    charts.push_back(Cache().AddChart(host, path, -1, -1, 0x01, 0));
  }
  const auto slot = [&](int i) { return host.GetSlot(charts[static_cast<size_t>(i)], 0); };
  // A slot counts as active while it has a byte cache. The slot itself, and its number, last
  // through an eviction.
  const auto active = [&](int i) { return Cache().SlotOrNull(slot(i))->Caches[0] != nullptr; };
  for (int i = 0; i < 4; ++i) ASSERT_FALSE(active(i));
  Cache().ActivateComponents(host, charts[0], 0x01);
  Cache().ActivateComponents(host, charts[1], 0x01);
  EXPECT_EQ(host.ActiveSlots(0), (std::vector<int32_t>{slot(0), slot(1)}));
  // The list stays in order of activation, so the refreshed slot does not move to the end. Age is
  // held apart from the list.
  Cache().ActivateComponents(host, charts[0], 0x01);  // used again: only its age changes
  EXPECT_EQ(host.ActiveSlots(0), (std::vector<int32_t>{slot(0), slot(1)}));
  // Evicting the front of the list would drop slot 0 here. By age slot 1 goes, because slot 0 was
  // used again after it.
  Cache().ActivateComponents(host, charts[2], 0x01);
  EXPECT_FALSE(active(1)) << "the one not used since goes";
  EXPECT_TRUE(active(0));
  EXPECT_EQ(host.ActiveSlots(0), (std::vector<int32_t>{slot(0), slot(2)}));
  Cache().ActivateComponents(host, charts[3], 0x01);
  // Slot 0 was last used before slot 2 was activated, so it is now the older of the two.
  EXPECT_FALSE(active(0));
  EXPECT_EQ(host.ActiveSlots(0), (std::vector<int32_t>{slot(2), slot(3)}));
  // An evicted slot reads nothing until it is activated again.
  uint32_t p = 0;
  EXPECT_EQ(FailureOf([&] { Cache().ReadByte(slot(0), p, 0); }).first, kNavNoSuchCacheLine);
  // Bringing slot 0 back needs room once more and evicts slot 2, which is older than slot 3. The
  // last check relies on that.
  ASSERT_TRUE(Cache().ActivateComponents(host, charts[0], 0x01));
  EXPECT_EQ(Cache().ReadByte(slot(0), p, 0), 0x10) << "the header's tag";
  EXPECT_EQ(FailureOf([&] { Cache().ReadByte(slot(2), p, 0); }).first, kNavNoSuchCacheLine);
}

TEST_F(NavChartSetsTest, ActivationThatCannotReopenRaisesNothing) {
  const std::string path = Put("gone.nv2", ChartSetCells(1));
  List();
  NavChartDataSet host(1280, 768, 1);
  // The loader opens the set first, so the host's opening is an attach and its slot starts without
  // a cache. Otherwise there would be nothing to reopen.
  NavChartDataSet loader(1280, 768, 1);
  Cache().AddChart(loader, path, -1, -1, 0x01, 0);
  const int32_t chart = Cache().AddChart(host, path, -1, -1, 0x01, 0);
  ASSERT_GE(chart, 0);
  // The file goes only after the attach has succeeded. Activation opens it again by its path and
  // finds nothing.
  std::filesystem::remove(path);
  EXPECT_FALSE(Cache().ActivateComponents(host, chart, 0x01));
  EXPECT_EQ(Cache().LastOpenFailure().Line, kNavReopenByPathLine);
  // The error kind is file access here, not the open error that a failed AddChart reports.
  EXPECT_EQ(Cache().LastOpenFailure().Kind, kNavErrorFileAccess);
  EXPECT_TRUE(host.ActiveSlots(0).empty()) << "left inactive";
  // The slot was never active, but it exists and is released, so the close succeeds.
  EXPECT_TRUE(Cache().CloseChart(host, chart));
  // True for an unknown chart means that nothing failed, not that a component is active.
  EXPECT_TRUE(Cache().ActivateComponents(host, chart, 0x01)) << "an unknown chart";
}

TEST_F(NavChartSetsTest, SlotTableGrowsAndNumbersComeBackSmallestFirst) {
  const std::string path = Put("g.nv2", ChartSetCells(1));
  List();
  NavChartDataSet host(1280, 768, 1);
  ASSERT_EQ(Cache().AddChart(host, path, -1, -1, 0x01, 0), 0);
  std::vector<std::unique_ptr<NavChartDataSet>> sets;
  // Entry i is the slot of chart i, with the host's chart as entry 0. The sets vector lacks the
  // host, so chart i belongs to sets[i - 1].
  std::vector<int32_t> slots = {host.GetSlot(0, 0)};
  for (int32_t i = 1; i <= 50; ++i) {
    // Each data set stays in the vector to the end of the test, so the charts remain open while
    // the table grows.
    sets.push_back(NavChartDataSet::NavChartDataSetPrivate(1));
    ASSERT_EQ(Cache().AddChart(*sets.back(), path, -1, -1, 0x01, 2), i);
    slots.push_back(sets.back()->GetSlot(i, 0));
  }
  EXPECT_EQ(slots.back(), 50);
  EXPECT_EQ(Cache().SlotCount(), 51) << "the 51st slot grows the table";
  EXPECT_EQ(Cache().FindRecord(path)->RefCount, 51);
  // This closes charts 30 and 10, the larger number first. Reusing numbers in the order they were
  // freed would give 30 next.
  Cache().CloseChart(*sets[29], 30);
  Cache().CloseChart(*sets[9], 10);
  NavChartDataSet again(1280, 768, 1);
  const int32_t chart = Cache().AddChart(again, path, -1, -1, 0x01, 0);
  EXPECT_EQ(chart, 10) << "the smallest freed chart index";
  EXPECT_EQ(again.GetSlot(chart, 0), slots[10]) << "the smallest freed slot";
  uint32_t p = 0;
  // The set is already loaded, so this opening was an attach and the slot has to be activated
  // before it can be read. The read then shows that the reused slot number leads to the new
  // chart's file.
  ASSERT_TRUE(Cache().ActivateComponents(again, chart, 0x01));
  EXPECT_EQ(Cache().ReadByte(slots[10], p, 0), 0x10) << "the reused slot reads the set";
}
