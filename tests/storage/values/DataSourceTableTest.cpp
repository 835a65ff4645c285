/*
 * Checks the table of data sources: finding a source by its NAME, ageing out silent ones, and
 * picking readings from one source or from the whole table. Entries go in through UpdateEntry, and
 * lookups answer only while Active is set. The tests rely on the order of entries, because
 * removing one moves the later ones down and the last-found cache must follow. Times are those of
 * the fixture's clock, which stands at 1000 when a test begins.
 */
#include "storage/values/DataSourceTable.h"

#include <gtest/gtest.h>

#include "DataValueFixture.h"
#include "storage/values/DataRowArray.h"

namespace {

class DataSourceTableTest : public DataValueTest {
protected:
  // An active table of network sources named 1..n.
  void Fill(int32_t n, int32_t state = 9) {
    table_.Active = 1;
    for (int32_t i = 1; i <= n; ++i) {
      tDataSourceEntry entry(NetworkDevice(static_cast<uint32_t>(i)));
      entry.State = state;
      table_.UpdateEntry(entry);
    }
  }
  // Gives -1 both for a NAME that is not held and for a lookup the table refuses.
  int32_t IndexOf(uint32_t name) {
    int32_t index = -1;
    return table_.FindIndex(NetworkDevice(name), index) == tDataSourceTable::kFound ? index : -1;
  }
  tDataSourceTable table_;
};

// An index of 255 means no place, both in a refused lookup and in an empty cache.
TEST_F(DataSourceTableTest, LookupByNameWithTheLastFoundCache) {
  Fill(3);
  int32_t index = 0;
  tDeviceIdent unnamed(6);
  tDataSourceEntry entry(unnamed);
  table_.UpdateEntry(entry);  // an entry whose NAME is all ones is never found
  EXPECT_EQ(table_.FindIndex(unnamed, index), tDataSourceTable::kNoDevice);
  EXPECT_EQ(index, 255);
  EXPECT_EQ(table_.FindIndex(NetworkDevice(9), index), tDataSourceTable::kNotFound);
  EXPECT_EQ(&table_.FindEntry(NetworkDevice(9)), &EmptyDataSourceEntry());

  EXPECT_EQ(IndexOf(2), 1);
  EXPECT_EQ(table_.LastFoundIndex, 1);
  EXPECT_EQ(table_.LastFound.Name, NetworkDevice(2).Name);
  EXPECT_EQ(IndexOf(2), 1);  // answered from the cache

  // Removing resets the cache and moves the later entries down.
  table_.RemoveAt(0);
  EXPECT_EQ(table_.LastFoundIndex, 255);
  EXPECT_TRUE(table_.LastFound.Name.IsNone());
  EXPECT_EQ(IndexOf(2), 0);
  EXPECT_EQ(IndexOf(3), 1);
  // Of names 1, 2, 3 and the unnamed entry, 1 is already gone; taking out 3 leaves name 2 and the
  // unnamed one, hence the count of 2.
  EXPECT_EQ(table_.RemoveEntry(NetworkDevice(3)), tDataSourceTable::kFound);
  EXPECT_EQ(table_.RemoveEntry(NetworkDevice(3)), tDataSourceTable::kNotFound);
  EXPECT_EQ(table_.Count(), 2);

  // Name 2 is still held, but an inactive table answers as if no device had been asked for.
  table_.Active = 0;
  EXPECT_EQ(table_.FindIndex(NetworkDevice(2), index), tDataSourceTable::kNoDevice);
}

// Place 279 cut to a byte is 279 - 256 = 23, the place of name 24. Asking for 280, 24 and 280
// again shows that the cache does not mix up the two.
TEST_F(DataSourceTableTest, PlacesBeyondTheCacheByteAreFoundCorrectly) {
  Fill(300);
  EXPECT_EQ(IndexOf(280), 279);
  EXPECT_EQ(IndexOf(280), 279);
  EXPECT_EQ(IndexOf(24), 23);
  EXPECT_EQ(IndexOf(280), 279);
}

TEST_F(DataSourceTableTest, AgeingByState) {
  table_.Active = 1;
  const int32_t states[] = {9, 4, 8, 3, 3, 9};
  for (int32_t i = 0; i < 6; ++i) {
    tDataSourceEntry entry(NetworkDevice(static_cast<uint32_t>(i + 1)));
    entry.State = states[i];
    table_.UpdateEntry(entry);
  }
  // Sits at place 6 in state 3, which removes a silent network source; it is still there after the
  // first pass, moved down to place 4.
  tDataSourceEntry own(tDeviceIdent(2));  // not a network source: never aged out
  own.State = 3;
  table_.UpdateEntry(own);

  TestClockNow = 1000 + 5000;  // 5 s of silence
  table_.Age();
  // State 9: kept with a new last update; state 4 -> 3; state 8 untouched;
  // both state-3 neighbours removed in one pass.
  ASSERT_EQ(table_.Count(), 5);
  EXPECT_EQ(IndexOf(1), 0);
  EXPECT_EQ(table_.At(0).LastUpdate, 6000u);
  EXPECT_EQ(table_.At(1).State, 3);
  EXPECT_EQ(table_.At(2).State, 8);
  EXPECT_EQ(IndexOf(6), 3);
  EXPECT_EQ(table_.At(4).Device.DeviceClass, 2);

  // The silence is counted from 1000. At 9000 it is exactly 8 s, not yet past the limit of state
  // 8; at 9001 it is, and the entry gets a new last update instead of being removed.
  TestClockNow = 1000 + 8000;
  table_.Age();
  EXPECT_EQ(IndexOf(2), -1);  // was put into state 3 and stayed silent
  EXPECT_EQ(IndexOf(3), 1);   // state 8: 8 s is still within its time-out
  TestClockNow = 1000 + 8001;
  table_.Age();
  EXPECT_EQ(IndexOf(3), 1);
  EXPECT_EQ(table_.At(1).LastUpdate, 9001u);
}

// Instance 0 of type 31 is invalid and instances 1 and 2 are valid, so the tests can tell valid
// readings from held ones.
TEST_F(DataSourceTableTest, FindingAndCollectingSources) {
  tDataSourceEntry entry(NetworkDevice(5));
  entry.Readings.Add(Value(31, 20.0, false, 0, 0));
  entry.Readings.Add(Value(31, 21.0, true, 0, 1));
  entry.Readings.Add(Value(31, 22.0, true, 0, 2));
  entry.Readings.Add(Value(33, 5.0, true));

  tDeviceDataIdent out;                                                  // device type 14
  EXPECT_FALSE(entry.FindValue(Ident(31, 0, 255, kDataWildcard), out));  // neither any source nor type 0
  // kDataAnySource opens the lookup that was refused above. kDataFromFile in the request is not
  // passed on to the identity found.
  EXPECT_TRUE(entry.FindValue(Ident(31, 0, 255, kDataWildcard | kDataAnySource | kDataFromFile), out));
  EXPECT_EQ(out.Device.Name, NetworkDevice(5).Name);
  EXPECT_EQ(out.Data.Instance, 1);  // the first valid match
  EXPECT_EQ(out.Data.Flags & kDataFromFile, 0);

  tDeviceDataIdent depth;
  // Type 33 from any source is not answered by this entry, although it holds a valid reading of
  // it. The result is instead set to class 1, with type 10 and a zero NAME.
  EXPECT_FALSE(entry.FindValue(Ident(33, 0, 0, kDataAnySource), depth));
  EXPECT_EQ(depth.Device.DeviceClass, 1);
  EXPECT_EQ(depth.Device.DeviceType, 10);
  EXPECT_EQ(depth.Device.Name, tDeviceName::Zero());

  tDataRowArray rows;
  // The two last arguments choose valid and invalid readings: here instances 1 and 2, in the next
  // call only instance 0.
  EXPECT_TRUE(entry.CollectIdents(Ident(31, 0, 255, kDataWildcard), rows, true, false));
  EXPECT_EQ(rows.Count(), 2);
  rows.Clear();
  EXPECT_TRUE(entry.CollectIdents(Ident(31, 0, 255, kDataWildcard), rows, false, true));
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.At(0).Data.Instance, 0);
  rows.Clear();
  // The valid readings of every type: two of type 31 and one of type 33.
  EXPECT_TRUE(entry.CollectValidIdents(rows, true));
  EXPECT_EQ(rows.Count(), 3);

  table_.Active = 1;
  table_.UpdateEntry(tDataSourceEntry(NetworkDevice(4)));
  table_.UpdateEntry(entry);
  // Putting the same source in twice must not give a second row for type 33 below.
  table_.UpdateEntry(entry);
  rows.Clear();
  EXPECT_TRUE(table_.CollectIdents(Ident(33), rows, true, true));
  EXPECT_EQ(rows.Count(), 1);
  rows.Clear();
  table_.CollectAllIdents(rows);
  EXPECT_EQ(rows.Count(), 8);
  tDeviceDataIdent found;
  // A device type of 0 opens the lookup without kDataAnySource; the type 14 of a fresh identity
  // would refuse it.
  found.Device.DeviceType = 0;
  EXPECT_TRUE(table_.FindValue(Ident(31, 0, 2), found));
  EXPECT_EQ(found.Data.Instance, 2);
}

}  // namespace
