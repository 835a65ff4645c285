// The held-key rule the scrolling controls share: counted presses, growth
// up to the most, the count dropping back after growth, growth turned off,
// and a step that cannot leave its type.

#include "windows/HeldKeyStepper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The step after each of `presses` presses of one held key.
template <typename tStep>
std::vector<int32_t> Steps(const tHeldKeyStepper& rule, tStep start, int32_t presses) {
  int16_t count = 0;
  tStep step = start;
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < presses; ++i) {
    rule.Press(count, step);
    steps.push_back(step);
  }
  return steps;
}

TEST(HeldKeyStepperTest, StepsGrowAfterTheCountedPresses) {
  struct tCase {
    const char* name;
    tHeldKeyStepper rule;
    std::vector<int32_t> steps;
  };
  const tCase cases[] = {
      {"grows every press up to the most", {.CountedPresses = 2, .MostStep = 4}, {1, 1, 2, 3, 4, 4}},
      {"drops the count back after growing",
       {.CountedPresses = 3, .MostStep = 9, .CountAfterGrowing = 2},
       {1, 1, 1, 2, 2, 3, 3, 4}},
      {"never grows with acceleration off",
       {.CountedPresses = 1, .MostStep = 5, .Accelerates = false},
       {1, 1, 1}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Steps<int32_t>(c.rule, 1, int32_t(c.steps.size())), c.steps) << c.name;
}

TEST(HeldKeyStepperTest, ReleaseClearsTheCountAndPutsTheStepBack) {
  const tHeldKeyStepper rule{.CountedPresses = 1, .MostStep = 10, .ReleasedStep = 3};
  int16_t count = 0;
  int16_t step = 3;
  for (int i = 0; i < 4; ++i) rule.Press(count, step);
  EXPECT_EQ(step, 6);
  rule.Release(count, step);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(step, 3);
  rule.Press(count, step);
  EXPECT_EQ(step, 3) << "counted again from the start";
}

TEST(HeldKeyStepperTest, TheStepStaysInsideItsType) {
  // A most beyond a 16-bit step stops at the type's largest value.
  const tHeldKeyStepper rule{.CountedPresses = 0, .MostStep = 5 * 30000};
  EXPECT_EQ(Steps<int16_t>(rule, 32766, 3), (std::vector<int32_t>{32767, 32767, 32767}));
}

}  // namespace
