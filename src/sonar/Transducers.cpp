/*
 * Holds the constant transducer rows and answers which sonar channels can be offered. An answer
 * starts from a row looked up by id, whose channel bits are cut down by the model's feature bits.
 * The result sits in one atomic word shared by all callers: choosing a transducer stores it, and a
 * query made before that fills it from the default id. Queries and choices may therefore come in
 * either order and from different threads.
 */
#include "sonar/Transducers.h"

#include <atomic>

#include "device/ModelTable.h"
#include "sonar/PackageSonar.h"

namespace {

constexpr int32_t kHighIdBit = 0x80;
constexpr int32_t kNotComputed = -1;

// -1 can stand for "not computed" because MaskFor keeps to the low byte, so a real mask lies in
// 0..255.
std::atomic<int32_t> CapabilityMask{kNotComputed};

int32_t MaskFor(int32_t id) { return TransducerChannelBits(id) & GetProductFeatureMask(); }

}  // namespace

// clang-format off
const tTransducerRow TransducerTable[kTransducerCount] = {
    {"Unknown",                         0,  0xff,  1, 1},
    {"Generic 50/200kHz",               1,  0x3,   0, 0},
    {"Generic 83/200kHz",               2,  0x5,   0, 0},
    {"Generic 50Hz",                    3,  0x2,   0, 0},
    {"Generic 200kHz",                  4,  0x1,   0, 0},
    {"Generic 50/200kHz 1000 Watt RMS", 5,  0x103, 0, 0},
    {"Generic 83kHz 1000 Watt RMS",     6,  0x104, 0, 0},
    {"Generic 200kHz 1000 Watt RMS",    7,  0x101, 0, 0},
    {"QD-710 / QD-710U",                8,  0x5,   1, 0},
    {"QD-700 / QD-700U",                9,  0x5,   0, 0},
    {"QP-740 / QP-740U",                10, 0x5,   1, 0},
    {"QP-730 / QP-730U",                11, 0x5,   1, 0},
    {"QP-720 / QP-720U",                12, 0x5,   0, 0},
    {"QP-750 / QP-750U",                13, 0x5,   1, 0},
    {"QR-760 / QR-760U",                14, 0x5,   1, 0},
    {"QR-770 / QR-770U",                15, 0x5,   0, 0},
    {"QX-880",                          16, 0x103, 0, 0},
    {"QD-790 / QD-790U",                17, 0x3,   0, 0},
    {"QX-890",                          18, 0x3,   1, 0},
    {"Airmar P319 (5k)",                19, 0x3,   1, 0},
    {"Airmar P79",                      20, 0x3,   0, 0},
    {"Airmar B60 (5k)",                 21, 0x3,   1, 0},
    {"Airmar B164 (5k)",                22, 0x3,   1, 0},
    {"Airmar B258 (5k)",                23, 0x3,   1, 0},
    {"Airmar B260 (5k)",                24, 0x3,   1, 0},
    {"Airmar M260 (5k)",                25, 0x3,   1, 0},
    {"ZQM 83/200 455/800kHz",           26, 0x1d,  1, 0},
    {"ZQM 50/200 455/800kHz",           27, 0x1b,  1, 0},
    {"Airmar P66 (5k)",                 28, 0x3,   1, 1},
    {"Airmar B744 (5k)",                29, 0x3,   1, 1},
    {"Generic 50/200kHz (10k)",         30, 0x3,   2, 1},
    {"Airmar P319 (10k)",               31, 0x3,   2, 0},
    {"Airmar P66 (10k)",                32, 0x3,   2, 1},
    {"Airmar B45 (10k)",                33, 0x3,   2, 0},
    {"Airmar B60 (10k)",                34, 0x3,   2, 0},
    {"Airmar B164 (10k)",               35, 0x103, 2, 0},
    {"Airmar B258 (10k)",               36, 0x103, 2, 0},
    {"Airmar B260 (10k)",               37, 0x103, 2, 0},
    {"Airmar M260 (10k)",               38, 0x103, 2, 0},
    {"Airmar B744 (10k)",               39, 0x3,   2, 1},
    {"Airmar R199 (10k)",               40, 0x103, 2, 0},
    {"Orsket Tandem T50/200kHz (10k)",  41, 0x103, 2, 0},
};
// clang-format on

int32_t FindTransducerIndex(int32_t id) {
  for (int32_t row = 0; row < kTransducerCount; ++row)
    if (TransducerTable[row].Id == id) return row;
  // Row 0 carries 0xff, so for an id the table lacks the model's feature bits alone limit the
  // mask.
  return 0;
}

// The cut to the low byte drops the high-power bit: 0x103 answers 0x03.
int32_t TransducerChannelBits(int32_t id) { return TransducerTable[FindTransducerIndex(id)].Mask & 0xff; }

int32_t GetTransducerCapabilityMask() {
  int32_t mask = CapabilityMask.load(std::memory_order_acquire);
  if (mask != kNotComputed) return mask;
  // Nothing chose a transducer yet: the unit's default one is fitted. A
  // concurrent first choice wins over this default.
  mask = MaskFor(kSonarDefaultTransducer);
  int32_t expected = kNotComputed;
  // A failed exchange leaves the value another thread stored in expected, so that choice is
  // returned and not overwritten by the default.
  if (!CapabilityMask.compare_exchange_strong(expected, mask, std::memory_order_acq_rel)) return expected;
  return mask;
}

void ResetTransducerCapabilitiesForTest() { CapabilityMask.store(kNotComputed, std::memory_order_release); }

bool HasTransducerCapability(int32_t n) {
  // Shifting by a negative count or by the word's width is undefined, so n is bounded first.
  if (n < 0 || n >= kSonarChannelCount) return false;
  return (GetTransducerCapabilityMask() >> n & 1) != 0;
}

int32_t UpdateTransducerCapabilities(int32_t id, bool flag) {
  // Id 0x9a becomes 0x1a, row 26; with the bit left in, the lookup would fall back to row 0.
  const int32_t cleared = id & ~kHighIdBit;
  tPackageSonar().WriteSetting72(cleared, flag);
  // An unconditional store, unlike the exchange above: a new choice replaces whatever mask is
  // there, a default included.
  CapabilityMask.store(MaskFor(cleared), std::memory_order_release);
  return GetProductFeatureMask();
}
