// The road names the chart's line drawer places on a road's shields, spaced
// by the street index: a road named as a state takes that state's flag
// word, whose bit of value 2 sets the labels a whole screen width apart
// instead of half of one. The demo library's shore road, drawn at the
// lake's scale as the database's drawing task draws a frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5DemoLibrary.h"
#include "search/NamedRecordLookup.h"
#include "search/StreetRig.h"

namespace road_labels_test {

using namespace chart_rig;
using namespace street_rig;

class RoadLabelsTest : public tStreetTest {
protected:
  // The labels every chart layer of a tall view of the lake left for its
  // final pass, by name: the shore road runs through its whole height.
  static std::vector<std::string> Labels() {
    const tViewport view = ViewAt(kHarbourE, kHarbourN - 10000, 100, 0, 800, 2400);
    tTestCanvas canvas(800, 2400);
    tDatabase& database = GetDatabase();
    {
      tLockScope lock(database.ViewSlotLocks[0]);
      JobFor(-1, view, canvas)->PrepareView();
    }
    std::vector<std::string> labels;
    for (int16_t kind : ChartKinds()) {
      tLockScope lock(database.ViewSlotLocks[0]);
      tRef<tMapDrawJob> job = JobFor(kind, view, canvas);
      job->DrawPasses();
      for (int32_t i = 0; i < job->Deferred.Count; ++i)
        labels.push_back(Utf8(job->Deferred.Elements[i].Name));
    }
    return labels;
  }
  static tDA5StreetState State(const char* name, uint32_t flags) {
    tDA5StreetState state;
    state.Names[0] = name;
    state.Flags = flags;
    return state;
  }
};

TEST_F(RoadLabelsTest, ARoadNamedAsAStateWithTheWideBitHasItsNameSpacedOut) {
  const struct {
    const char* What;
    std::vector<tDA5StreetState> States;
  } cases[] = {
      {"no state of that name", {State("Oklahoma", 2)}},
      {"the state without the bit", {State("Oklahoma", 2), State("Shore Road", 1)}},
      {"the state with the bit", {State("Oklahoma", 0), State("Shore Road", 2)}},
  };
  // Every index file first: the devices list the files once.
  for (size_t i = 0; i < std::size(cases); ++i)
    Write("streets" + std::to_string(i) + ".bin", WriteStreetIndexFile(cases[i].States));
  Install({WriteDemoLibrary()});
  std::vector<size_t> counts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    {
      tEventLockExclusive hold(LibraryLock());
      GetDatabase().BaseMap.FileId = IdOf("streets" + std::to_string(i) + ".bin");
      GetDatabase().BaseMap.DataOffset = uint32_t(StreetIndexTableOffset());
    }
    EXPECT_EQ(LookUpNamedRecord(tString("Shore Road")), i == 0 ? 0u : i == 1 ? 1u : 2u);
    const std::vector<std::string> labels = Labels();
    ASSERT_FALSE(labels.empty());
    for (const std::string& label : labels) EXPECT_EQ(label, "Shore Road");
    counts.push_back(labels.size());
  }
  EXPECT_EQ(counts[1], counts[0]);
  EXPECT_LT(counts[2], counts[0]);
  EXPECT_GE(counts[2] * 2 + 1, counts[0]) << "half as many, give or take the road's ends";
}

}  // namespace road_labels_test
