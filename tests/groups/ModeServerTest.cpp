// The page catalogue: ordering by signed sort keys, updates in place, the
// rebuild from the stored modes, and rebuilds from two threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "GroupTestSupport.h"
#include "diagnostics/PackageTests.h"
#include "groups/ModeServer.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"

namespace {

// "key:sort" for every category, groups in brackets: "2:5[0:1 3:2] 1:9[]".
std::string Describe() {
  // The lock is held for the whole walk because the loops follow raw pointers into the lists,
  // which a rebuild on another thread could relink or free.
  tModeServer& server = tModeServer::Global();
  tLockScope lock(server.Lock());
  std::string text;
  for (const tPageCategory* c = server.Categories().Head.Get(); c; c = c->Next.Get()) {
    if (!text.empty()) text += ' ';
    text += std::to_string(c->Key) + ':' + std::to_string(c->SortKey) + '[';
    for (const tPageGroup* g = c->Groups.Head.Get(); g; g = g->Next.Get()) {
      if (g != c->Groups.Head.Get()) text += ' ';
      text += std::to_string(g->Key) + ':' + std::to_string(g->SortKey);
    }
    text += ']';
  }
  return text;
}

// The lists agree with their counts and links both ways.
bool Consistent() {
  tModeServer& server = tModeServer::Global();
  tLockScope lock(server.Lock());
  const auto& categories = server.Categories();
  int32_t count = 0;
  const tPageCategory* previous = nullptr;
  for (const tPageCategory* c = categories.Head.Get(); c; previous = c, c = c->Next.Get()) {
    // Checks the back link against the node just visited. After the loop previous is the last
    // category, or null for an empty list, so the tail must then be null too. Groups are checked
    // by count alone.
    if (c->Previous.Get() != previous) return false;
    int32_t groups = 0;
    for (const tPageGroup* g = c->Groups.Head.Get(); g; g = g->Next.Get()) ++groups;
    if (groups != c->Groups.Count) return false;
    ++count;
  }
  return count == categories.Count && categories.Tail.Get() == previous;
}

// One step of a case. For a category only Key and SortKey are used; for a group, Category is the
// key of the category it goes into.
struct tAdd {
  bool Group;
  int32_t Category;
  int32_t Key;
  int16_t SortKey;
};

// Each case adds its steps in order to an emptied catalogue and compares the text Describe gives.
// With keys 3 and -5 the second category comes first. An update changes the sort key but does not
// move the entry: category 1, raised from 1 to 9, still stands before category 2 at 5.
TEST(ModeServer, OrdersBySignedSortKeysAndUpdatesInPlace) {
  const struct {
    const char* Name;
    std::vector<tAdd> Adds;
    std::string Catalogue;
  } cases[] = {
      {"empty", {}, ""},
      {"signed keys", {{false, 1, 1, 3}, {false, 2, 2, -5}}, "2:-5[] 1:3[]"},
      {"equal keys: the newer first", {{false, 1, 1, 7}, {false, 2, 2, 7}}, "2:7[] 1:7[]"},
      {"same key updated, place kept", {{false, 1, 1, 1}, {false, 2, 2, 5}, {false, 1, 1, 9}}, "1:9[] 2:5[]"},
      {"groups ordered in their category",
       {{false, 1, 1, 0}, {true, 1, 4, 20}, {true, 1, 3, 10}, {true, 1, 5, 10}},
       "1:0[5:10 3:10 4:20]"},
      {"a group of no category is dropped", {{false, 1, 1, 0}, {true, 9, 1, 0}}, "1:0[]"},
      {"a group key in two categories",
       {{false, 1, 1, 0}, {false, 2, 2, 1}, {true, 1, 3, 0}, {true, 2, 3, 0}},
       "1:0[3:0] 2:1[3:0]"},
      {"a group updated in place",
       {{false, 1, 1, 0}, {true, 1, 1, 1}, {true, 1, 2, 2}, {true, 1, 1, 9}},
       "1:0[1:9 2:2]"},
      {"a category update keeps its groups",
       {{false, 1, 1, 0}, {true, 1, 2, 2}, {false, 1, 1, 4}},
       "1:4[2:2]"},
  };
  tModeServerAccess access;
  for (const auto& c : cases) {
    // The catalogue is global, so what the previous case added would otherwise show up in this
    // one.
    access.Clear();
    for (const tAdd& add : c.Adds) {
      if (add.Group)
        access.AddGroup(add.Category, add.Key, tString("g"), add.SortKey, 0, 0);
      else
        access.AddCategory(add.Key, tString("c"), add.SortKey, 0, 0);
    }
    EXPECT_EQ(Describe(), c.Catalogue) << c.Name;
    EXPECT_TRUE(Consistent()) << c.Name;
  }
  access.Clear();
  // The second call clears a catalogue that is already empty, which must leave the count at 0.
  access.Clear();
  EXPECT_EQ(tModeServer::Global().Categories().Count, 0);
}

// Adds nothing to the group manager fixture; it gives the rebuild tests a suite name of their own.
class CatalogueRebuildTest : public GroupManagerTest {};

TEST_F(CatalogueRebuildTest, TakesTheStoredModesAndDecidesTheBurnInAndDisabledFlags) {
  tInterfaceDataStorage storage;
  int32_t mode = 3, entry = 0;
  storage.SetMode(mode, tString("Sonar"), 40, 1, 2);
  StoreLayout(3, 0, {{tInt32Pair{0, 1001}}}, 10);
  StoreLayout(3, 1, {{tInt32Pair{0, 1003}}}, -1);  // not listed
  StoreLayout(3, 2, {{tInt32Pair{0, 1004}}}, 5);
  mode = 3, entry = 2;
  // Writes entry 2 of mode 3 again with a name and its flags, keeping the sort key 5 that puts it
  // ahead of entry 0 at 10.
  storage.SetModeEntry(mode, entry, tString("Old"), 5, 1, 1, 0);  // stored disabled
  mode = 2;
  storage.SetMode(mode, tString("Hidden"), -1, 0, 0);  // not listed
  // This layout has a listable group, but its mode has sort key -1, so the group is missing from
  // the catalogue along with its category.
  StoreLayout(2, 0, {{tInt32Pair{0, 3002}}});
  mode = 1;
  storage.SetMode(mode, tString("Tests"), 60, 0, 0);
  StoreLayout(1, 2, {{tInt32Pair{0, 4}}}, 40);

  const struct {
    uint8_t BurnIn;
    uint8_t BurnInFlags;
  } cases[] = {{0, 1}, {1, 0}};
  // The second pass rebuilds over the first one's catalogue and expects the same text, so a
  // rebuild must replace the old entries, and the burn-in flag must not add or remove a page.
  for (const auto& c : cases) {
    tPackageTests::WriteBurnInMode(c.BurnIn);
    // Taken before the rebuild, so it marks the slot of the first line the rebuild traces.
    const int32_t before = TraceRing.writeIndex;
    tGroupManager::RebuildGroupCatalogue();
    EXPECT_EQ(Describe(), "3:40[2:5 0:10] 1:60[2:40]");
    tModeServer& server = tModeServer::Global();
    const tPageCategory* sonar = server.Categories().Head.Get();
    EXPECT_EQ(sonar->Name, tString("Sonar"));
    EXPECT_EQ(sonar->FirstFlag, 1);
    EXPECT_EQ(sonar->SecondFlag, 2);
    // A stored disabled group is offered all the same, and traced.
    EXPECT_EQ(sonar->Groups.Head->Disabled, 0);
    // The head group is entry 2, the one named Old, since 5 sorts before 10.
    EXPECT_EQ(sonar->Groups.Head->Unavailable, 0);
    EXPECT_EQ(std::string(TraceRing.lines[before]), "Old Group is disabled");
    // The burn-in pages follow the burn-in flag.
    const tPageGroup* burnIn = sonar->Next->Groups.Head.Get();
    // The flags are the inverse of the setting: with burn-in mode 0 the page is listed but
    // unavailable and disabled, with 1 both flags are 0.
    EXPECT_EQ(burnIn->Unavailable, c.BurnInFlags) << int(c.BurnIn);
    EXPECT_EQ(burnIn->Disabled, c.BurnInFlags) << int(c.BurnIn);
  }
}

// Two rebuilds at once (the group manager's task and the event generator's
// thread) never interleave: each one leaves a whole catalogue.
TEST_F(CatalogueRebuildTest, RebuildsFromTwoThreadsNeverInterleave) {
  ThreadsStarted = 1;
  // Stores 48 layouts whose sort keys run from 0 to 10, so none has the -1 that leaves a layout
  // out. The keys are not in entry order: mode 1 gets 7, 10, 2 and 5. Within a mode no two are
  // equal, as 0, 3, 6 and 9 differ modulo 11.
  for (int32_t mode = 1; mode <= 12; ++mode)
    for (int32_t entry = 0; entry < 4; ++entry)
      StoreLayout(mode, entry, {{tInt32Pair{0, 1000}}}, int16_t((mode * 7 + entry * 3) % 11));
  // A rebuild on one thread gives the reference text for the comparison at the end.
  tGroupManager::RebuildGroupCatalogue();
  const std::string whole = Describe();
  auto rebuild = [] {
    for (int i = 0; i < 40; ++i) tGroupManager::RebuildGroupCatalogue();
  };
  std::thread other(rebuild);
  // This thread runs the same 40 rebuilds while the other is at work. The join must come before
  // the checks, so that they read a catalogue nobody is changing.
  rebuild();
  other.join();
  // Broken links or wrong counts fail here; a catalogue that is well linked but has entries lost,
  // doubled or out of order fails the text comparison.
  EXPECT_TRUE(Consistent());
  EXPECT_EQ(Describe(), whole);
}

}  // namespace
