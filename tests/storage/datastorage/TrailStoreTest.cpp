/*
 * Checks how trails are numbered, named, limited, cut into segments and kept when a save fails, by
 * calling the storage object directly and looking into its trails. The generated points carry
 * their own index as y, so the first point's y tells how many points have gone from the front. A
 * segment holds 200 points and is charged 1659 bytes, a trail without segments 472; many expected
 * figures follow from these.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UserDataRestartSupport.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/StoreImageBuilder.h"
#include "support/Translations.h"

namespace {

using TrailStoreTest = StoreTest;

// Points k..k+n-1 at (k, 2k), each joined to the one before.
tTrailPoints Points(int32_t first, int32_t n) {
  tTrailPoints points;
  points.SetCount(n);
  for (int32_t i = 0; i < n; ++i) {
    points.PointAt(i) = {first + i, 2 * (first + i)};
    points.SetConnected(i, true);
  }
  return points;
}

int16_t PointCount(int32_t slot) {
  int16_t count = -1;
  DataStorage.GetTrailPointCount(slot, count);
  return count;
}

int32_t FirstY(int32_t slot) {
  tTrailPoints points;
  EXPECT_EQ(DataStorage.GetTrailPoints(slot, 0, 1, points), 0);
  // -1 unless exactly one point came back; the generated y values are never negative here.
  return points.GetCount() == 1 ? points.PointAt(0).y : -1;
}

TEST_F(TrailStoreTest, NumbersFollowTheSlotOrder) {
  ASSERT_TRUE(DataStorage.CreateTrail(3));
  ASSERT_TRUE(DataStorage.CreateTrail(7));
  auto number = [](int32_t slot) {
    int16_t n = -1;
    EXPECT_EQ(DataStorage.GetTrailNumber(slot, n), 0);
    return n;
  };
  EXPECT_EQ(number(3), 0);
  EXPECT_EQ(number(7), 1);
  // A number is the trail's rank among the slots in use: slot 5 takes rank 1 and pushes slot 7 to
  // 2.
  ASSERT_TRUE(DataStorage.CreateTrail(5));
  EXPECT_EQ(number(5), 1);
  EXPECT_EQ(number(7), 2);
  DataStorage.DeleteTrail(3);
  EXPECT_EQ(number(5), 0);
  EXPECT_EQ(number(7), 1);
  int16_t n = 9;
  EXPECT_EQ(DataStorage.GetTrailNumber(3, n), 2);
  EXPECT_EQ(n, 0);
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddTrail(slot), 0);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(DataStorage.MemoryUsed, 3 * 472);
}

TEST_F(TrailStoreTest, NextNameCountsOnlyPhraseBlankNumberUpToTheCount) {
  UseShippedEnglishPhrases();
  struct Case {
    std::vector<const char*> names;
    const char* expected;
  };
  // The lowest free number wins: 1 and 3 taken give 2, and three in a row give 4. In the last row
  // "Trail1" and "Trail-2" lack the blank before the number and 9 lies above the count of three
  // trails, so 1 is still free.
  const Case cases[] = {
      {{"Trail 1", "Trail 3", "Other"}, "Trail 2"},
      {{"Trail 1", "Trail 2", "Trail 3"}, "Trail 4"},
      {{"Trail1", "Trail-2", "Trail 9"}, "Trail 1"},
  };
  for (const Case& c : cases) {
    DataStorage.ResetForTest();
    for (const char* name : c.names) {
      int16_t slot = -1;
      ASSERT_EQ(DataStorage.AddTrail(slot), 0);
      ASSERT_EQ(DataStorage.SetTrailName(slot, Text(name)), 0);
    }
    tString name;
    EXPECT_EQ(DataStorage.GetNextTrailName(0, name), 0);
    EXPECT_EQ(Utf8(name), c.expected);
  }
}

// The first trail is named at the first start, before any language is
// chosen. A default name follows a later choice, through reads and writes
// in any language and a restart, while the store keeps it in English; a name
// the user gave stays as typed.
TEST_F(TrailStoreTest, DefaultNamesFollowTheLanguageAndAreStoredInEnglish) {
  UseShippedEnglishPhrases();
  DataStorage.Start();
  auto add = [](const tString& name) {
    int16_t slot = -1;
    EXPECT_EQ(DataStorage.AddTrail(slot), 0);
    EXPECT_EQ(DataStorage.SetTrailName(slot, name), 0);
    EXPECT_EQ(DataStorage.SaveTrail(slot), 0);
    return slot;
  };
  // As drawn: a Greek text switches to its font within the text.
  auto shown = [](int32_t slot) {
    tString name;
    EXPECT_EQ(DataStorage.GetTrailName(slot, name), 0);
    return ShownText(name);
  };
  const int16_t first = add(Text("Trail 1"));
  SetLanguage(4);
  tString second;
  ASSERT_EQ(DataStorage.GetNextTrailName(4, second), 0);
  ASSERT_EQ(Utf8(second), "Track 2");
  const int16_t named = add(second);
  const int16_t own = add(Text("Trail 2b"));
  const int16_t typed = add(Text("Spur 7"));
  // Read from the field, since GetTrailName would answer it in the current language.
  EXPECT_EQ(Utf8(DataStorage.Trails[named]->Name), "Trail 2") << "the default is stored in English";
  const struct {
    int32_t language;
    const char *word, *next;
  } cases[] = {
      {4, "Track", "Track 3"}, {2, "Trace", "Trace 3"}, {21, "Ίχνος", "Ίχνος 3"}, {0, "Trail", "Trail 3"}};
  // Each turn writes the names back in its own language, so the next turn also proves that a
  // default was recognised in that language, Greek included, and returned to English. "Trail 2b"
  // and "Spur 7" take no number, which keeps the next one at 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    SetLanguage(c.language);
    EXPECT_EQ(shown(first), std::string(c.word) + " 1");
    EXPECT_EQ(shown(named), std::string(c.word) + " 2");
    EXPECT_EQ(shown(own), "Trail 2b");
    EXPECT_EQ(shown(typed), "Spur 7");
    tString next;
    EXPECT_EQ(DataStorage.GetNextTrailName(c.language, next), 0);
    EXPECT_EQ(ShownText(next), c.next);
    // Written back as shown (the trail editor's save does so), they still
    // follow the language.
    for (int16_t slot : {first, named, own, typed}) {
      tString name;
      DataStorage.GetTrailName(slot, name);
      ASSERT_EQ(DataStorage.SetTrailName(slot, name), 0);
      ASSERT_EQ(DataStorage.SaveTrail(slot), 0);
    }
    EXPECT_EQ(Utf8(DataStorage.Trails[first]->Name), "Trail 1");
  }
  const int status = RunProgramInChild([&] {
    // The child loads the trails from the file. Its failed expectations reach this process only
    // through the exit status.
    SetLanguage(2);
    EXPECT_EQ(shown(first), "Trace 1");
    EXPECT_EQ(shown(named), "Trace 2");
    EXPECT_EQ(shown(own), "Trail 2b");
  });
  EXPECT_EQ(status, 0);
}

TEST_F(TrailStoreTest, ABatchLongerThanTheLimitKeepsItsLastPoints) {
  DataStorage.Start();
  ASSERT_TRUE(DataStorage.CreateTrail(0));
  ASSERT_EQ(DataStorage.SetTrailPointLimit(0, 400), 0);
  ASSERT_EQ(DataStorage.AddTrailPoints(0, Points(0, 1000)), 0);
  EXPECT_EQ(PointCount(0), 400);
  EXPECT_EQ(FirstY(0), 600);
  tTrailPoints all;
  ASSERT_EQ(DataStorage.GetTrailPoints(0, 0, 400, all), 0);
  EXPECT_TRUE(all.Equals(Points(600, 400)));
  tTrailPoints tooMany = Points(0, 3);
  // One point past the end fails the whole request and empties the output, which held three
  // points.
  EXPECT_EQ(DataStorage.GetTrailPoints(0, 0, 401, tooMany), 2);
  EXPECT_EQ(tooMany.GetCount(), 0);
  EXPECT_EQ(DataStorage.GetTrailPoints(0, 399, 1, tooMany), 0);
  EXPECT_EQ(tooMany.PointAt(0).y, 999);
  // A start equal to the count is in range as long as no points are asked for.
  EXPECT_EQ(DataStorage.GetTrailPoints(0, 400, 0, tooMany), 0);
  EXPECT_EQ(tooMany.GetCount(), 0);
  // Start plus length is 0xFFFFFFE0, which as a signed 32-bit sum would be -32 and pass a plain
  // comparison with the count.
  EXPECT_EQ(DataStorage.GetTrailPoints(0, 0x7FFFFFF0, 0x7FFFFFF0, tooMany), 2);
}

TEST_F(TrailStoreTest, ATrailAtItsLimitDropsWholeSegmentsFromTheFront) {
  DataStorage.Start();
  ASSERT_TRUE(DataStorage.CreateTrail(2));
  ASSERT_EQ(DataStorage.AddTrailPoints(2, Points(0, 10000)), 0);
  const tTrail& trail = *DataStorage.Trails[2];
  EXPECT_EQ(trail.SegmentCount, 50);
  EXPECT_EQ(PointCount(2), 10000);

  // The 10001st point opens segment 51 while the first segment still holds 199 points within the
  // limit. Point 0 is therefore counted as removed rather than cut out.
  ASSERT_EQ(DataStorage.AddTrailPoints(2, Points(10000, 1)), 0);
  EXPECT_EQ(trail.SegmentCount, 51);
  EXPECT_EQ(trail.RemovedPoints, 1);
  EXPECT_EQ(PointCount(2), 10000);
  EXPECT_EQ(FirstY(2), 1);

  const int32_t memory = DataStorage.MemoryUsed;
  // With 10200 points added, 200 are over the limit: exactly the first segment, which goes as a
  // whole and takes its 1659 bytes and the removed count with it.
  ASSERT_EQ(DataStorage.AddTrailPoints(2, Points(10001, 199)), 0);
  EXPECT_EQ(trail.SegmentCount, 50);
  EXPECT_EQ(trail.RemovedPoints, 0);
  EXPECT_EQ(PointCount(2), 10000);
  EXPECT_EQ(FirstY(2), 200);
  EXPECT_EQ(DataStorage.MemoryUsed, memory - 1659);
  for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(DataStorage.AddTrailPoints(2, Points(10200 + i * 150, 150)), 0);
  // After 10950 points, 950 are over: four segments dropped and 150 points counted as removed,
  // which leaves 51 segments.
  EXPECT_LE(trail.SegmentCount, 51);
  EXPECT_EQ(PointCount(2), 10000);
}

TEST_F(TrailStoreTest, LimitsAndBadSlots) {
  ASSERT_TRUE(DataStorage.CreateTrail(1));
  EXPECT_EQ(DataStorage.SetTrailPointLimit(1, 10001), 3);
  int16_t limit = 0;
  DataStorage.GetTrailPointLimit(1, limit);
  EXPECT_EQ(limit, 10000);
  EXPECT_EQ(DataStorage.SetTrailPointLimit(9, 100), 2);
  ASSERT_EQ(DataStorage.SetTrailPointLimit(1, 0), 0);
  EXPECT_EQ(DataStorage.AddTrailPoints(1, Points(0, 50)), 0);
  EXPECT_EQ(PointCount(1), 0);
  // The answer for an empty slot differs by call: 3 here and for the name and the save, 2 for the
  // limit, 1 for the style.
  EXPECT_EQ(DataStorage.AddTrailPoints(9, Points(0, 5)), 3);

  uint16_t word = 0;
  uint8_t byte = 0;
  EXPECT_EQ(DataStorage.GetTrailStyle(9, word, byte), 1);
  EXPECT_EQ(DataStorage.SetTrailStyle(9, 1, 2), 1);
  EXPECT_EQ(DataStorage.GetTrailStyle(1, word, byte), 0);
  EXPECT_EQ(word, 0xFFFF);
  EXPECT_EQ(byte, 13);
  EXPECT_EQ(DataStorage.SetTrailName(9, Text("x")), 3);
  EXPECT_EQ(DataStorage.SaveTrail(9), 3);
  DataStorage.DeleteTrail(9);  // nothing
}

// Lowering the limit trims at once; the dropped segment's record goes.
TEST_F(TrailStoreTest, LoweringTheLimitTrimsAtOnce) {
  DataStorage.Start();
  ASSERT_TRUE(DataStorage.CreateTrail(0));
  ASSERT_EQ(DataStorage.AddTrailPoints(0, Points(0, 450)), 0);
  ASSERT_EQ(DataStorage.SaveTrail(0), 0);
  // Taken before the trim, because Segments[0] is another segment afterwards.
  const int32_t firstRecord = DataStorage.Trails[0]->Segments[0]->RecordOffset;
  // 450 points lie in segments of 200, 200 and 50. Cutting to 240 removes 210: the first segment
  // and ten points of the second, so two segments stay.
  ASSERT_EQ(DataStorage.SetTrailPointLimit(0, 240), 0);
  EXPECT_EQ(PointCount(0), 240);
  EXPECT_EQ(FirstY(0), 210);
  EXPECT_EQ(DataStorage.Trails[0]->SegmentCount, 2);
  // A deleted record is marked on the file by a zero first byte.
  EXPECT_EQ(StoreImageBuilder::ReadFrom(Path)[static_cast<size_t>(firstRecord)], 0);
}

// A full segment that finds no room is kept in memory and written by the
// next append or save; its points are not lost and its charge stays with it.
TEST_F(TrailStoreTest, AFullSegmentWithoutRoomIsKeptForTheNextSave) {
  DataStorage.Start();
  ASSERT_TRUE(DataStorage.CreateTrail(0));
  {
    tStoreFull full;
    // The first 200 points fill a segment that cannot be written, so the call answers 2 and the
    // other 50 are not taken.
    EXPECT_EQ(DataStorage.AddTrailPoints(0, Points(0, 250)), 2);
  }
  EXPECT_EQ(PointCount(0), 200);
  EXPECT_EQ(DataStorage.MemoryUsed, 472 + 1659);
  EXPECT_EQ(DataStorage.Trails[0]->Segments[0]->Saved, 0);
  EXPECT_EQ(DataStorage.AddTrailPoints(0, Points(200, 10)), 0);
  EXPECT_EQ(DataStorage.Trails[0]->Segments[0]->Saved, 1);
  EXPECT_EQ(PointCount(0), 210);
}

TEST_F(TrailStoreTest, ANeverStoredTrailSurvivesAFullStore) {
  DataStorage.Start();
  ASSERT_TRUE(DataStorage.CreateTrail(4));
  DataStorage.SetTrailName(4, Text("Morning"));
  ASSERT_EQ(DataStorage.AddTrailPoints(4, Points(0, 30)), 0);
  {
    tStoreFull full;
    EXPECT_EQ(DataStorage.SaveTrail(4), 2);
    EXPECT_EQ(DataStorage.SaveAll(), 2);
  }
  // With no stored state to go back to, the trail stays as it is in memory after both failures.
  EXPECT_EQ(PointCount(4), 30);
  EXPECT_EQ(DataStorage.SaveAll(), 0);
  Restart();
  tString name;
  EXPECT_EQ(DataStorage.GetTrailName(4, name), 0);
  EXPECT_EQ(Utf8(name), "Morning");
  EXPECT_EQ(PointCount(4), 30);
}

// A stored trail whose save fails goes back to its stored state.
TEST_F(TrailStoreTest, AFailedSaveOfAStoredTrailReloadsIt) {
  DataStorage.Start();
  ASSERT_TRUE(DataStorage.CreateTrail(0));
  DataStorage.SetTrailName(0, Text("Kept"));
  ASSERT_EQ(DataStorage.AddTrailPoints(0, Points(0, 230)), 0);
  ASSERT_EQ(DataStorage.SaveTrail(0), 0);
  // Compared after the failed save: the reload must release the charges of the name and points it
  // replaces.
  const int32_t memory = DataStorage.MemoryUsed;
  DataStorage.SetTrailName(0, Text("Changed name"));
  ASSERT_EQ(DataStorage.AddTrailPoints(0, Points(230, 20)), 0);
  {
    tStoreFull full;
    EXPECT_EQ(DataStorage.SaveTrail(0), 2);
  }
  tString name;
  DataStorage.GetTrailName(0, name);
  EXPECT_EQ(Utf8(name), "Kept");
  EXPECT_EQ(PointCount(0), 230);
  EXPECT_EQ(DataStorage.MemoryUsed, memory);
  EXPECT_EQ(DataStorage.Trails[0]->Saved, 1);
}

}  // namespace
