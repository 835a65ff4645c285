/*
 * Runs GraphicsTaskMain directly and checks that package 9 then has one component, with slot -1 as
 * its address and neither slot nor callback set in the record.
 */
#include "graphics/GraphicsTask.h"

#include <gtest/gtest.h>

#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"

TEST(GraphicsTaskTest, RegistersPackageNineWithoutAnAddress) {
  tRegistrationRecord record;
  record.sharedMailbox = tMailboxRef::New();
  GraphicsTaskMain(&record);
  int32_t count = 0;
  ComponentServer.GetComponentCount(9, &count);
  EXPECT_EQ(count, 1);
  tMailAddress address{};
  EXPECT_EQ(ComponentServer.GetComponentAddress(9, 0, &address), 0);
  EXPECT_EQ(address.slot, -1);
  EXPECT_EQ(record.slot, -1);
  EXPECT_EQ(record.callback, nullptr);
}
