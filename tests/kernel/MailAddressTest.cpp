/*
 * Checks a mail address's four-byte stream form, slot first and then generation, and that equality
 * needs both to match.
 */
#include <gtest/gtest.h>

#include "kernel/MailAddress.h"
#include "kernel/Serialize.h"

TEST(MailAddress, StreamFormIsTwoLittleEndianInt16) {
  tWriteStream out;
  WriteMailAddress(out, tMailAddress(37, -2));
  ASSERT_EQ(out.WritePos, 4);
  // As sixteen bits -2 is 0xfffe, and the low byte goes first: fe, ff.
  const uint8_t expected[] = {37, 0, 0xfe, 0xff};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out.Data[i], expected[i]) << i;

  tReadStream in(out.Data, out.WritePos);
  tMailAddress back;
  ReadMailAddress(in, back);
  EXPECT_EQ(back, tMailAddress(37, -2));
  // Nothing left: the address keeps its value.
  ReadMailAddress(in, back);
  EXPECT_EQ(back, tMailAddress(37, -2));
}

TEST(MailAddress, NoneAndEquality) {
  EXPECT_EQ(tMailAddress(), kNoMailAddress);
  EXPECT_TRUE(tMailAddress().IsNone());
  EXPECT_NE(tMailAddress(5, 1), tMailAddress(5, 2));
  EXPECT_NE(tMailAddress(5, 1), tMailAddress(6, 1));
}
