// The layer-kind table rebuilt from the loaded libraries and the kinds the
// database registers with the plotter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Database.h"
#include "database/da5/DA5TestSupport.h"
#include "kernel/Mailbox.h"
#include "plotter/Plotter.h"

namespace {

// One block of a library to be installed: its flags and the kinds it lists with their pass counts.
// Flags 16 marks a block that draws first, whose listed kind is replaced by one below the lowest
// other kind.
struct tBlockSpec {
  uint8_t Flags;
  std::vector<tLayerKindEntry> Kinds;
};
using tLibrarySpec = std::vector<tBlockSpec>;

// Kinds first, first + step, ... count of them, each with pass 1.
std::vector<tLayerKindEntry> KindRun(int32_t first, int32_t count, int32_t step = 1) {
  std::vector<tLayerKindEntry> kinds;
  for (int32_t i = 0; i < count; ++i) kinds.push_back({uint16_t(first + i * step), 1});
  return kinds;
}

// Rebuilds the table directly on a database of its own, without starting any task. The mailbox
// called owner only supplies the address under which the database registers its kinds with the
// plotter, so that the cases can tell them from other owners' kinds.
class LayerKindsTest : public ::testing::Test {
protected:
  void SetUp() override { database.SetOwnAddress(owner->Address()); }

  // Replaces the database's libraries by libraries of these blocks.
  void Install(const std::vector<tLibrarySpec>& libraries) {
    tDA5LibraryList& list = database.Libraries;
    ASSERT_TRUE(AllocateDA5LibraryList(list, int32_t(libraries.size())));
    for (size_t l = 0; l < libraries.size(); ++l) {
      ASSERT_TRUE(AllocateDA5Library(list.Libraries[int32_t(l)], 1));
      tDA5Library& library = *list.Libraries[int32_t(l)];
      ASSERT_TRUE(library.Blocks.Allocate(int32_t(libraries[l].size())));
      for (size_t b = 0; b < libraries[l].size(); ++b) {
        tDA5Block& block = library.Blocks.Elements[int32_t(b)];
        block.Flags = libraries[l][b].Flags;
        const std::vector<tLayerKindEntry>& kinds = libraries[l][b].Kinds;
        ASSERT_TRUE(block.LayerKinds.Allocate(int32_t(kinds.size())));
        for (size_t k = 0; k < kinds.size(); ++k) block.LayerKinds.Elements[int32_t(k)] = kinds[k];
      }
    }
  }
  void Rebuild() {
    // RegisterLayerKinds is called with the library lock held exclusively, because it reads the
    // libraries' blocks and rewrites the table that readers look at under the shared lock.
    tEventLockExclusive hold(LibraryLock());
    database.RegisterLayerKinds();
  }
  // The table as "kind:pass" texts.
  std::vector<std::string> Table() const {
    std::vector<std::string> table;
    for (int32_t i = 0; i < database.LayerKinds.Count; ++i)
      table.push_back(std::to_string(database.LayerKinds.Entries[i].LayerKind) + ":" +
                      std::to_string(database.LayerKinds.Entries[i].MaximumPass));
    return table;
  }
  // The plotter's kinds owned by the database, besides the fixed ones.
  std::vector<int16_t> LibraryKindsRegistered() const {
    std::vector<int16_t> kinds;
    int32_t fixed = 0;
    for (const tPlotter::tLayerNode& node : Plotter().Registry()) {
      // The plotter's registry also holds kinds of other owners, so the address decides which
      // nodes belong to this database.
      if (node.owner != owner->Address()) continue;
      if (std::find(std::begin(kFixedLayerKinds), std::end(kFixedLayerKinds), node.kind) !=
          std::end(kFixedLayerKinds))
        ++fixed;
      else
        kinds.push_back(node.kind);
    }
    // Checked on each call: a rebuild that takes back library kinds must leave every fixed kind
    // registered exactly once.
    EXPECT_EQ(fixed, int32_t(std::size(kFixedLayerKinds)));
    return kinds;
  }

  tDatabase database;
  tMailboxRef owner = tMailboxRef::New();
};

// All cases run on the same database, so each one also shows that the kinds of the case before
// were taken back. The third case, for example, expects nothing to be left of 449, 450 and 800.
TEST_F(LayerKindsTest, TheTableFollowsTheLibrariesBlocks) {
  // A case needs at least one library with one block, since the loop looks at the first block's
  // kinds to choose its checks. The three long runs leave table and registered empty, because they
  // are checked by count and by their ends instead.
  struct tCase {
    const char* name;
    std::vector<tLibrarySpec> libraries;
    std::vector<std::string> table;
    std::vector<int16_t> registered;
    const char* trace;  // a line the rebuild writes, or null for none
  } cases[] = {
      {"the same kind in two libraries keeps the larger pass count",
       {{{1, {{500, 2}, {420, 1}}}}, {{1, {{500, 5}}}}},
       {"420:1", "500:5"},
       {420, 500},
       nullptr},
      {"a block with flags 16 draws below the lowest other kind",
       {{{1, {{450, 1}, {800, 2}}}, {16, {{700, 3}}}}},
       {"449:3", "450:1", "800:2"},
       {449, 450, 800},
       nullptr},
      {"with only such blocks they become 65534 and are not registered",
       {{{16, {{700, 3}}}}},
       {},
       {},
       "1 layer kinds of 32768 or more not registered (the first 65534)"},
      {"kinds of 32768 and more are traced and left out",
       {{{1, {{40000, 1}, {65535, 1}, {32767, 4}}}}},
       {"32767:4"},
       {32767},
       "2 layer kinds of 32768 or more not registered (the first 40000)"},
      {"the plotter's own kinds are traced and left out",
       {{{1, {{271, 1}, {999, 1}, {1000, 2}, {1450, 1}, {2100, 1}}}}, {{1, {{2101, 3}, {1000, 1}}}}},
       {"999:1", "2101:3"},
       {999, 2101},
       "4 layer kinds of the plotter's own layers not registered (the first 271)"},
      {"blocks with flags 16 draw below the lowest kind registered, not below a refused one",
       {{{1, {{1500, 1}, {2200, 2}}}, {16, {{700, 3}}}}},
       {"2199:3", "2200:2"},
       {2199, 2200},
       "1 layer kinds of the plotter's own layers not registered (the first 1500)"},
      {"599 kinds", {{{1, KindRun(2200, 599)}}}, {}, {}, nullptr},
      {"600 kinds fill the table", {{{1, KindRun(2200, 600)}}}, {}, {}, nullptr},
      {"past 600 kinds the rest are dropped",
       {{{1, KindRun(2200, 610)}}},
       {},
       {},
       "10 layer kinds past the table's room of 600 dropped"},
  };
  // Some numbers behind the rows: 32767 is the largest kind that fits the plotter's int16_t, so
  // 40000 and 65535 are refused. Kind 1000 stands in two libraries but counts once, which gives 4
  // refused kinds and not 5. With 1500 refused, the lowest kind left is 2200, so the flags 16
  // block gets 2199 and not 1499.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.libraries);
    // Set after Install and before Rebuild, so that only the rebuild's own trace lines are
    // counted.
    const tTraceMark mark;
    Rebuild();
    const std::vector<tLayerKindEntry>& many = c.libraries[0][0].Kinds;
    if (many.size() >= 599) {
      // Of 610 kinds from 2200 on, 600 are kept and the last is 2200 + 600 - 1 = 2799: the kinds
      // dropped are the highest ones.
      const int32_t kept = std::min<int32_t>(int32_t(many.size()), kLayerKindRoom);
      EXPECT_EQ(database.LayerKinds.Count, kept);
      const std::vector<int16_t> registered = LibraryKindsRegistered();
      // Fatal, because front and back below need a list that is not empty.
      ASSERT_EQ(int32_t(registered.size()), kept);
      EXPECT_EQ(registered.front(), 2200);
      EXPECT_EQ(registered.back(), 2200 + kept - 1);
    } else {
      EXPECT_EQ(Table(), c.table);
      EXPECT_EQ(LibraryKindsRegistered(), c.registered);
    }
    // An expected line must appear exactly once, as one summary per rebuild and not one line per
    // kind. Where none is expected, the rebuild must not trace at all.
    EXPECT_EQ(c.trace ? 1 : 0, c.trace ? mark.Count(c.trace) : int(mark.Lines().size()));
  }
}

// The table starts afresh with each rebuild, and a kind that has gone from the libraries is also
// unregistered from the plotter. Otherwise the plotter would go on sending jobs for 450, which no
// block lists.
TEST_F(LayerKindsTest, ARebuildTakesBackTheKindsNoLibraryListsAnyMore) {
  Install({{{1, {{450, 1}, {460, 1}}}}});
  Rebuild();
  Install({{{1, {{460, 2}}}}});
  Rebuild();
  EXPECT_EQ(LibraryKindsRegistered(), (std::vector<int16_t>{460}));
  EXPECT_EQ(Table(), (std::vector<std::string>{"460:2"}));
}

// A library that lists one of the plotter's kinds must not take the layer:
// the plotter keeps drawing it, rebuild after rebuild.
TEST_F(LayerKindsTest, ThePlottersLayersStayItsOwnWhateverALibraryLists) {
  tMailboxRef plotter = tMailboxRef::New();
  // The plotter's kinds are registered under an address of their own, so that a change of owner
  // would show.
  for (int16_t kind : kPlotterOwnLayerKinds) Plotter().RegisterLayerKind(kind, plotter->Address());
  Install({{{1, {{1000, 1}, {450, 1}, {271, 2}}}}, {{1, {{1500, 4}, {2100, 1}}}}});
  // The second round matters because a rebuild first takes back what the previous one registered,
  // and that must not remove the plotter's layers either.
  for (int rebuild = 1; rebuild <= 2; ++rebuild) {
    SCOPED_TRACE(rebuild);
    Rebuild();
    EXPECT_EQ(Table(), (std::vector<std::string>{"450:1"}));
    // The registry is kept in a local copy, so that the search and its end iterator belong to the
    // same vector.
    const std::vector<tPlotter::tLayerNode> registry = Plotter().Registry();
    for (int16_t kind : kPlotterOwnLayerKinds) {
      const auto node = std::find_if(registry.begin(), registry.end(),
                                     [&](const tPlotter::tLayerNode& n) { return n.kind == kind; });
      ASSERT_NE(node, registry.end()) << kind;
      EXPECT_EQ(node->owner, plotter->Address()) << kind;
    }
  }
  // Plotter() outlives this case, so the kinds are taken out again with the address that
  // registered them; otherwise later cases would find them in the registry.
  for (int16_t kind : kPlotterOwnLayerKinds) Plotter().UnregisterLayerKind(kind, plotter->Address());
}

}  // namespace
