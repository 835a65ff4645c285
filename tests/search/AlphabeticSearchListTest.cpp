// The alphabetic search list over chart libraries written by the chart
// writer: the window around a key, names merged over libraries and runs,
// scrolling, cancels and a list shorter than the names wanted before the
// key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/Mailbox.h"
#include "kernel/Time.h"
#include "plotter/da5/ChartRig.h"
#include "search/AlphabeticSearchList.h"
#include "search/CancelState.h"
#include "search/DataSearchMessages.h"
#include "search/SearchTableFixture.h"

namespace alphabetic_search_list_test {

using namespace search_fixture;

// Writes small search libraries with the chart writer, hands list requests straight to the handler
// and checks the reply taken from a mailbox. Request builds the message, Run passes it on and
// turns the single reply into a tList, and Get joins the two. Most scenes come from
// InstallHarbours: these fifteen names in sorted order, two of them repeated by a second library.
// The scroll test takes a list got this way as its first window and then calls the scroll function
// directly.
const char* const kNames[] = {"Anchor", "Bay",   "Cove", "Dock",   "Eddy",  "Ferry",   "Gulf", "Harbor",
                              "Inlet",  "Jetty", "Key",  "Lagoon", "Marsh", "Narrows", "Oxbow"};

tTable Table(const std::vector<tFeature>& entries) {
  tTable table;
  table.Entries = entries;
  return table;
}

// Names[i] is the name of Items[i]. The -1 defaults mark a list that no reply filled: the tests
// expect 0 or 1 in Cancelled, so a Run that gave up early can't pass for a real answer.
struct tList {
  int32_t Cancelled = -1;
  std::vector<std::string> Names;
  std::vector<tAlphaSearchItem> Items;
  int16_t Selected = -1;
};

class AlphabeticSearchListTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  void InstallHarbours() {
    std::vector<tFeature> first;
    int32_t east = 0;
    // East is raised before it is stored, so Anchor lies at 1000, Cove at 3000 and Dock at 4000.
    // The second library's places are set against these.
    for (const char* name : kNames) first.push_back({name, name, kPointCode, east += 1000, 0});
    // Cove again 1 m from the first library's, Dock 5 m away.
    Install({WriteSearchLibrary({Table(first)}),
             WriteSearchLibrary(
                 {Table({{"Cove", "Cove", kPointCode, 3001, 1}, {"Dock", "Dock", kPointCode, 4005, 0}})})});
  }
  tRef<tMsgDRGetAlphabeticSearchListAlpha> Request(const char* key, uint16_t n, uint16_t m) {
    tRef<tMsgDRGetAlphabeticSearchListAlpha> request = tRef<tMsgDRGetAlphabeticSearchListAlpha>::New();
    // The number is taken when the request is built, not when it is run. The cancel test depends
    // on this: a request built before the cancel counts as older than it, however late it runs.
    request->sequenceNumber = uint32_t(NextSequenceNumber());
    request->category = tString("Marinas");
    request->keyText = tString(key);
    // The length is that of the whole window, and the names before the key are part of it: 5 and 2
    // around Dock give two names, Dock and two more.
    request->length = n;
    request->before = m;
    request->replyAddress = inbox->Address();
    return request;
  }
  tList Run(const tRef<tMsgDRGetAlphabeticSearchListAlpha>& request) {
    GetAlphabeticSearchListAlpha(*request);
    tList list;
    // The queue is looked at without waiting, so the handler must have replied by the time it
    // returns. With no reply, or more than one, the untouched defaults go back to the test.
    if (inbox->QueueCount() != 1) {
      ADD_FAILURE() << "replies: " << inbox->QueueCount();
      return list;
    }
    tMessageRef message;
    inbox->Receive(&message);
    const auto& reply = *MessageAs<tMsgDRAlphabeticSearchListAlpha>(message);
    EXPECT_EQ(reply.count, reply.countAgain);
    list.Cancelled = reply.cancelled;
    list.Selected = reply.selected;
    for (int32_t i = 0; i < reply.count; ++i) {
      list.Items.push_back(*reply.entries.At(i));
      list.Names.push_back(reply.entries.At(i)->Name.ToUtf8().Get());
    }
    return list;
  }
  tList Get(const char* key, uint16_t n, uint16_t m) { return Run(Request(key, n, m)); }
  tMailboxRef inbox;
};

using tNames = std::vector<std::string>;

// Selected is an index into the returned window, not into the library. "Dz" sorts after Dock but
// shares its "D", so Dock is selected, with the one name wanted before it. "Zulu" lies past the
// end: the window slides back to stay four names long and selects its last, index 3. "A" has
// nothing before Anchor, so the index is 0 although two names were wanted.
TEST_F(AlphabeticSearchListTest, TheWindowAroundAKeySelectsTheNameItMatches) {
  InstallHarbours();
  const struct {
    const char* Key;
    uint16_t N, M;
    tNames Names;
    int16_t Selected;
  } rows[] = {
      {"Dock", 5, 2, {"Bay", "Cove", "Dock", "Eddy", "Ferry"}, 2},
      {"Do", 5, 2, {"Bay", "Cove", "Dock", "Eddy", "Ferry"}, 2},
      // The key's match counts code units exactly: "do" shares none with
      // "Dock", so the name before it stays the selected one.
      {"do", 5, 2, {"Anchor", "Bay", "Cove", "Dock", "Eddy"}, 2},
      {"Dz", 4, 1, {"Cove", "Dock", "Eddy", "Ferry"}, 1},
      {"Zulu", 4, 1, {"Lagoon", "Marsh", "Narrows", "Oxbow"}, 3},
      {"A", 3, 2, {"Anchor", "Bay", "Cove"}, 0},
      // More names wanted before the key than the list holds.
      {"Harbor", 3, 7, {"Ferry", "Gulf", "Harbor"}, 2},
  };
  for (const auto& row : rows) {
    const tList list = Get(row.Key, row.N, row.M);
    EXPECT_EQ(list.Cancelled, 0) << row.Key;
    EXPECT_EQ(list.Names, row.Names) << row.Key;
    EXPECT_EQ(list.Selected, row.Selected) << row.Key;
  }
}

// Merged counts the entries behind one item, and Together tells whether they lie close to each
// other. Cove's two entries count as together, Dock's, 5 m apart, do not, and Eddy is in one
// library only.
TEST_F(AlphabeticSearchListTest, ANameInTwoLibrariesIsOneItemThatTellsWhetherTheyLieTogether) {
  InstallHarbours();
  const tList list = Get("Cove", 3, 0);
  ASSERT_EQ(list.Names, (tNames{"Cove", "Dock", "Eddy"}));
  EXPECT_EQ(list.Items[0].Merged, 2);
  EXPECT_EQ(list.Items[0].Together, 1);
  EXPECT_EQ(list.Items[1].Merged, 2);
  EXPECT_EQ(list.Items[1].Together, 0);
  EXPECT_EQ(list.Items[2].Merged, 1);
  EXPECT_EQ(list.Items[2].KindCode, 7);
  EXPECT_TRUE(list.Items[2].Feature.IsSet());
}

TEST_F(AlphabeticSearchListTest, ARunOfOneNameIsCountedWithoutReadingEveryEntry) {
  std::vector<tFeature> entries = {{"Alder", "Alder", kPointCode, 10, 0},
                                   {"Birch", "Birch", kPointCode, 20, 0}};
  for (int32_t i = 0; i < 20; ++i) entries.push_back({"Cedar", "Cedar", kPointCode, 30, 0});
  entries.push_back({"Dogwood", "Dogwood", kPointCode, 40, 0});
  entries.push_back({"Elm", "Elm", kPointCode, 50, 0});
  Install({WriteSearchLibrary({Table(entries)})});
  // The counter runs on over all requests, so only the difference belongs to this one. Fewer than
  // 16 reads for a window holding a run of 20 shows that the count did not come from visiting each
  // Cedar.
  const int64_t reads = AlphabeticEntryReads();
  const tList list = Get("Cedar", 2, 0);
  ASSERT_EQ(list.Names, (tNames{"Cedar", "Dogwood"}));
  EXPECT_EQ(list.Items[0].Merged, 20);
  EXPECT_EQ(list.Items[0].Together, 1);
  EXPECT_LT(AlphabeticEntryReads() - reads, 16);
  // Walking backward over the run counts it the same.
  const tList back = Get("Dogwood", 3, 2);
  ASSERT_EQ(back.Names, (tNames{"Birch", "Cedar", "Dogwood"}));
  EXPECT_EQ(back.Items[1].Merged, 20);
}

TEST_F(AlphabeticSearchListTest, ScrollingMovesTheWindowAndStopsAtTheEnds) {
  InstallHarbours();
  const tList first = Get("Anchor", 10, 0);
  ASSERT_EQ(first.Names.size(), 10u);
  tRef<tAlphaSearchItem> current;
  ASSERT_TRUE(AllocateResults(current, 10));
  for (int32_t i = 0; i < 10; ++i) *current.At(i) = first.Items[size_t(i)];
  // Each call puts the window it got in place of current, so the steps below build on each other
  // and can't be reordered. The count must stay 10 even where the shift is cut short.
  const auto scroll = [&](int16_t shift, int16_t& moved) {
    int16_t count = 0;
    tRef<tAlphaSearchItem> out;
    EXPECT_EQ(ScrollAlphabeticSearchList(0, tString("Marinas"), tString(), false, 10, current, shift, count,
                                         out, moved),
              0);
    EXPECT_EQ(count, 10);
    current = out;
    tNames names;
    for (int32_t i = 0; i < count; ++i) names.push_back(current.At(i)->Name.ToUtf8().Get());
    return names;
  };
  int16_t moved = 0;
  EXPECT_EQ(scroll(3, moved),
            (tNames{"Dock", "Eddy", "Ferry", "Gulf", "Harbor", "Inlet", "Jetty", "Key", "Lagoon", "Marsh"}));
  EXPECT_EQ(moved, 3);
  // The window starts at index 3 here. Fifteen names and a window of ten leave 5 as the last
  // start, so a shift of 10 moves only 2. Going back 4 then reaches index 1, Bay, and a further -5
  // is cut to -1.
  EXPECT_EQ(scroll(10, moved).back(), "Oxbow");
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(scroll(-4, moved).front(), "Bay");
  EXPECT_EQ(moved, -4);
  EXPECT_EQ(scroll(-5, moved).front(), "Anchor");
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(current.At(9)->Name.ToUtf8().Get(), std::string("Jetty"));
}

TEST_F(AlphabeticSearchListTest, ACancelledRequestAnswersCancelledAndEmptyALaterOneRuns) {
  InstallHarbours();
  tRef<tMsgDRGetAlphabeticSearchListAlpha> early = Request("Bay", 4, 1);
  AlphabeticSearchListCancelMark.Cancel();
  const tList cancelled = Run(early);
  EXPECT_EQ(cancelled.Cancelled, 1);
  EXPECT_TRUE(cancelled.Names.empty());
  const tList later = Get("Bay", 4, 1);
  EXPECT_EQ(later.Cancelled, 0);
  EXPECT_EQ(later.Names, (tNames{"Anchor", "Bay", "Cove", "Dock"}));
  // The early request is still cancelled after a newer one has run, so serving the newer one
  // doesn't lift the mark for older numbers.
  EXPECT_EQ(Run(early).Cancelled, 1);
}

TEST_F(AlphabeticSearchListTest, ACategoryWithoutTablesGivesAnEmptyList) {
  InstallHarbours();
  tRef<tMsgDRGetAlphabeticSearchListAlpha> request = Request("Bay", 4, 1);
  request->category = tString("Lakes");
  const tList list = Run(request);
  EXPECT_EQ(list.Cancelled, 0);
  EXPECT_TRUE(list.Names.empty());
  // An empty list also reports 0 as selected, so a reader must check the count before using the
  // index.
  EXPECT_EQ(list.Selected, 0);
}

}  // namespace alphabetic_search_list_test
