// The network alarm code of each alarm number.

#include "n2k/Vekt2kEvents.h"

#include <gtest/gtest.h>

namespace {

TEST(Vekt2kEventsTest, AlarmsMapToTheirNetworkCodesAndOthersTo1023) {
  const int32_t cases[][2] = {{0, 11},  {1, 10},   {38, 68},  {39, 12},   {48, 24},   {49, 58},
                              {50, 57}, {51, 25},  {63, 37},  {64, 56},   {65, 23},   {69, 52},
                              {70, 87}, {89, 106}, {2, 1023}, {37, 1023}, {90, 1023}, {-1, 1023}};
  for (const auto& c : cases) EXPECT_EQ(tVekt2kEvents::EventForAlarm(c[0]), c[1]) << c[0];
}

}  // namespace
