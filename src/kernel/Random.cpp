/*
 * Generates numbers by adding two words of a 31-word ring, storing the sum and returning its upper
 * 31 bits. RandomInit must fill a state before it is seeded or stepped. The locked and the owned
 * functions share the same step and reseed code and differ only in taking the kernel lock.
 */
#include "kernel/Random.h"

#include "kernel/KernelLock.h"

namespace {

constexpr uint32_t kInitialTable[31] = {
    0x9a319039, 0x32d9c024, 0x9b663182, 0x5da1f342, 0xde3b81e0, 0xdf0a6fb5, 0xf103bc02, 0x48f340fb,
    0x7449e56b, 0xbeb1dbb0, 0xab5c5918, 0x946554fd, 0x8c2e680f, 0xeb3d799f, 0xb11ee0b7, 0x2d436b86,
    0xda672e2a, 0x1588ca88, 0xe369735d, 0x904f35f7, 0xd7158fd6, 0x6fa6f051, 0x616e6b96, 0xac94efdc,
    0x36413f93, 0xc622c298, 0xf5a42ab8, 0x8a88d77b, 0xf5ad9d0e, 0x8999220b, 0x27fb47b9};

int32_t RandomStepUnlocked(tRandomState& s) {
  // A state from outside (a copied or corrupt record) must not index past
  // the register.
  if (s.Front < 1 || s.Front > 31) s.Front = 4;
  if (s.Rear < 1 || s.Rear > 31) s.Rear = 1;
  // Unsigned addition wraps on overflow, where a signed one would be undefined.
  const uint32_t sum = static_cast<uint32_t>(s.Words[s.Front]) + static_cast<uint32_t>(s.Words[s.Rear]);
  s.Words[s.Front] = static_cast<int32_t>(sum);
  const int32_t result = static_cast<int32_t>(sum) >> 1;
  ++s.Front;
  ++s.Rear;
  // In normal use the indices stay three apart, so at most one wraps per step: from 31 and 28 they
  // go to 1 and 29.
  if (s.Front > 31)
    s.Front = 1;
  else if (s.Rear > 31)
    s.Rear = 1;
  return result;
}

int32_t Step(tRandomState& s) {
  tKernelLockScope lock;
  return RandomStepUnlocked(s);
}

void RandomReseed(tRandomState& state, int32_t seed, int32_t first) {
  state.Words[1] = seed ^ first;
  for (int i = 1; i <= 30; ++i)
    state.Words[i + 1] = static_cast<int32_t>(static_cast<uint32_t>(state.Words[i]) * 1103515145u + 12345u);
  state.Front = 4;
  state.Rear = 1;
}

}  // namespace

void RandomInit(tRandomState& state) {
  state.Words[0] = 3;
  for (int i = 0; i < 31; ++i) state.Words[i + 1] = static_cast<int32_t>(kInitialTable[i]);
  state.Front = 4;
  state.Rear = 1;
}

// The seed is mixed with the state's next value, so the same seed repeats a sequence only from the
// same prior state. The 310 discarded steps, ten per register word, lock one by one, so other
// threads may step in between.
void SeedRandom(tRandomState& state, int32_t seed) {
  const int32_t first = Step(state);
  {
    tKernelLockScope lock;
    RandomReseed(state, seed, first);
  }
  for (int i = 0; i < 310; ++i) Step(state);
}

void SeedRandomOwned(tRandomState& state, int32_t seed) {
  RandomReseed(state, seed, RandomStepUnlocked(state));
  for (int i = 0; i < 310; ++i) RandomStepUnlocked(state);
}

int32_t RandomOwned(tRandomState& state) { return RandomStepUnlocked(state); }

int32_t Random(tRandomState& state) { return Step(state); }

tRandomState& SharedRandom() {
  static tRandomState* state = [] {
    auto* s = new tRandomState;  // lives for the whole run
    RandomInit(*s);
    return s;
  }();
  return *state;
}
