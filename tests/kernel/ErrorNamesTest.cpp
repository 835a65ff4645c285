/*
 * Checks the lookup from common error codes to names, at both ends: 31 still has its own name,
 * while 32 and negative codes share one fallback. The printer returns its stream for chaining.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "kernel/ErrorNames.h"

TEST(ErrorNames, KnownAndUnknownCodes) {
  struct {
    int32_t code;
    const char* name;
  } const cases[] = {
      {0, "No Error"},
      {1, "Argument Out Of Range"},
      {25, "MMC/SD Card ID Read Failure"},
      {31, "Self Test Fail"},
      {32, "Unknown Error"},
      {-1, "Unknown Error"},
      {INT32_MIN, "Unknown Error"},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetCommonErrorName(c.code), c.name) << c.code;
}

TEST(ErrorNames, PrintWritesTheName) {
  std::ostringstream out;
  PrintCommonErrorName(out, 30) << "|";
  EXPECT_EQ(out.str(), "Out Of Memory|");
}
