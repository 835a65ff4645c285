#include <gtest/gtest.h>

#include "DataValueFixture.h"
#include "storage/values/DataRowArray.h"

namespace {

using DataValueListTest = DataValueTest;

TEST_F(DataValueListTest, AddIgnoresNoTypeAndGrowsByHalf) {
  tDataValueList list;
  list.Add(tDataValue());
  EXPECT_EQ(list.Count(), 0);
  int32_t capacities[8] = {};
  for (int32_t i = 0; i < 8; ++i) {
    list.Add(Value(31, i, true, 0, static_cast<uint8_t>(i)));
    capacities[i] = list.Capacity();
  }
  EXPECT_EQ(capacities[0], 1);
  EXPECT_EQ(capacities[1], 2);
  EXPECT_EQ(capacities[3], 4);
  EXPECT_EQ(capacities[4], 7);  // capacity 4, count 4: 4 + 2 + 1
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(list.Get(Ident(31, 0, static_cast<uint8_t>(i))).Value, i);
  EXPECT_EQ(list.At(0).TimeStamp, 1000u);
}

TEST_F(DataValueListTest, UpdateKeepsFlagsAndCaptionAndDropsUnknownInvalid) {
  tDataValueList list;
  list.Update(Value(33, 12.0, false));
  EXPECT_EQ(list.Count(), 0);  // an invalid reading of an unknown item is dropped
  list.Update(Value(33, 12.0, true));
  ASSERT_EQ(list.Count(), 1);

  tDataValue own = Value(35, 1.0);
  own.Ident.Flags |= kDataNeverAged;
  own.SetCaption(tString("Log A"));
  list.Add(own);

  TestClockNow = 5000;
  tDataValue update = Value(35, 2.5, false);
  list.Update(update);
  const tDataValue& held = list.Get(Ident(35));
  // Kept, no longer valid, with the last value its source gave: the number
  // an invalid update brings is no value.
  EXPECT_EQ(held.Value, 1.0);
  EXPECT_FALSE(held.IsValid());
  EXPECT_TRUE(held.HasValue());
  EXPECT_EQ(held.Ident.Flags & (kDataNeverAged | kDataOwnCaption), kDataNeverAged | kDataOwnCaption);
  EXPECT_EQ(Text(held.Caption), "Log A");
  EXPECT_EQ(held.TimeStamp, 5000u);
  EXPECT_EQ(list.Count(), 2);
  list.Update(Value(35, 3.0, true));
  EXPECT_EQ(list.Get(Ident(35)).Value, 3.0);
  EXPECT_TRUE(list.Get(Ident(35)).IsValid());
}

// Only a reading that was valid holds a value once invalid: one made or
// added invalid (a place for an item, a lookup that found nothing) holds a
// number that stands for none.
TEST_F(DataValueListTest, AnInvalidReadingHoldsAValueOnlyWhenItWasValid) {
  EXPECT_FALSE(Value(2, 0.0, false).HasValue());
  EXPECT_FALSE(EmptyDataValue().HasValue());
  tDataIdent flagged = Ident(2);
  flagged.Flags |= kDataValid;
  EXPECT_FALSE(tDataValue(flagged, false, 0.0).HasValue()) << "an ident copied with the valid flag";

  tDataValueList list;
  list.Add(Value(2, 0.0, false));
  list.Update(Value(2, 5.0, false));
  EXPECT_FALSE(list.Get(Ident(2)).HasValue());
  list.At(0).SetValid(false);
  EXPECT_FALSE(list.Get(Ident(2)).HasValue());
  list.Update(Value(2, 0.7, true));
  list.At(0).SetValid(false);
  const tDataValue copy = list.Get(Ident(2));
  EXPECT_TRUE(copy.HasValue());
  EXPECT_EQ(copy.Value, 0.7);
}

TEST_F(DataValueListTest, GetAndFindAnswerTheSharedEmptyValue) {
  tDataValueList list;
  list.Add(Value(33, 4.0));
  EXPECT_EQ(&list.Get(Ident(34)), &EmptyDataValue());
  EXPECT_EQ(&list.Find(Ident(34)), &EmptyDataValue());
  EXPECT_EQ(EmptyDataValue().Ident.DataType, kNoDataType);
  EXPECT_EQ(EmptyDataValue().TimeStamp, 0u);

  TestClockNow = 7000;
  EXPECT_EQ(list.Get(Ident(33)).TimeStamp, 1000u);  // Get does not refresh
  EXPECT_EQ(list.Find(Ident(33)).TimeStamp, 7000u);
}

TEST_F(DataValueListTest, AgeDropsStaleNeighboursInOnePass) {
  tDataValueList list;
  list.Add(Value(1, 1.0));
  list.Add(Value(2, 2.0));
  tDataValue kept = Value(3, 3.0);
  kept.Ident.Flags |= kDataNeverAged;
  list.Add(kept);
  TestClockNow = 6000;
  list.Add(Value(4, 4.0));

  TestClockNow = 11000;  // exactly 10 s after the first two: not yet stale
  list.Age();
  EXPECT_EQ(list.Count(), 4);
  TestClockNow = 11001;
  list.Age();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0).Ident.DataType, 3);
  EXPECT_EQ(list.At(1).Ident.DataType, 4);

  // A Find keeps a reading alive; the never-aged one survives every pass.
  TestClockNow = 15000;
  list.Find(Ident(4));
  TestClockNow = 100000;
  list.Age();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0).Ident.DataType, 3);
}

TEST_F(DataValueListTest, RemoveAtAndCollect) {
  tDataValueList list;
  for (int32_t type : {5, 6, 7}) list.Add(Value(type, 0.0));
  list.RemoveAt(1);
  list.RemoveAt(7);  // out of range: nothing
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(1).Ident.DataType, 7);

  tDataRowArray rows;
  list.CollectSourceIdents(tDeviceIdent(3), rows);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.At(0).Device.DeviceClass, 3);
  EXPECT_EQ(rows.At(1).Data.DataType, 7);
}

}  // namespace
