#pragma once
// An additive-feedback pseudo-random generator (degree 31, separation 3)
// whose state lives in an object owned by each user; it feeds simulators and
// test data. Each step runs under the kernel lock, so one state may be shared
// between threads.

#include <cstdint>

struct tRandomState {
  // Word 0 holds the generator type (3), words 1..31 the feedback register.
  int32_t Words[32];
  // Indices into Words.
  int32_t Front;
  int32_t Rear;
};

// The initial contents: type word 3, the classic 31-word table, front at
// word 4, rear at word 1.
void RandomInit(tRandomState& state);
void SeedRandom(tRandomState& state, int32_t seed);
// The next value, in -2^30 .. 2^30 - 1.
int32_t Random(tRandomState& state);
// The same sequences for a state that only one thread ever touches: no lock
// is taken (the memory test runs beside tasks that hold the kernel lock).
void SeedRandomOwned(tRandomState& state, int32_t seed);
int32_t RandomOwned(tRandomState& state);

// The generator shared by the packages that only need "some" randomness
// (the GPS package reseeds it from its clock), initialised on first use.
tRandomState& SharedRandom();
