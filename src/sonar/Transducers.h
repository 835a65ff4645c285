#pragma once
// The transducers the unit knows and what the fitted one allows: the built-in
// table (ids 0..41, the row index is the id), and the capability mask, the
// AND of the model's five sonar feature bits and the chosen transducer's
// channel bits. Menus and pages ask the mask which sonar features to offer.
//
// Channel bits: 1 200 kHz, 2 50 kHz, 4 83 kHz (conventional), 8 455 kHz,
// 16 800 kHz (down-looking imaging); bit 8 marks the high-power rows.
//
// The table is constant; the mask is one process-wide atomic word, any
// thread.

#include <cstdint>

struct tTransducerRow {
  const char* Name;
  int32_t Id;
  int32_t Mask;        // channel bits in the low byte, kTransducerHighPower
  int32_t Thermistor;  // 0 none, 1 5 kOhm, 2 10 kOhm
  int32_t WaterSpeed;  // 1: a water-speed sensor
};

inline constexpr int32_t kTransducerCount = 42;
inline constexpr int32_t kTransducerHighPower = 0x100;
inline constexpr int32_t kConventionalChannelBits = 0x07;
inline constexpr int32_t kImagingChannelBits = 0x18;

extern const tTransducerRow TransducerTable[kTransducerCount];

// The row of an id; 0 (the "Unknown" row, every channel) for an id the table
// does not hold.
int32_t FindTransducerIndex(int32_t id);
// The low byte of the row's mask: the channels the transducer carries.
int32_t TransducerChannelBits(int32_t id);

// Bit n (0..4) of the capability mask; false for any other n. Until a
// transducer is chosen the mask is that of the default transducer.
bool HasTransducerCapability(int32_t n);
int32_t GetTransducerCapabilityMask();
// Tests: the mask is worked out again at the next call.
void ResetTransducerCapabilitiesForTest();

// Clears bit 7 of the id, writes it as record 72 with the flag (which brings
// the channel selection into line), then makes the mask the row's channel
// bits AND the unit's feature bits. Answers the unit's feature bits.
int32_t UpdateTransducerCapabilities(int32_t id, bool flag);
