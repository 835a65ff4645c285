#pragma once
// A byte-run code: bytes are copied as they come; the second of a pair of
// equal bytes is followed by a count byte (0..255) of further copies; the
// byte after a count is copied unchanged and starts the comparison afresh.
// The first byte is compared with its own complement, so it never starts a
// run.

#include <cstdint>

#include "kernel/Ref.h"

// Packs inputLength bytes of input into a new buffer no longer than the
// input. 0 and the packed buffer and length; -1, an empty buffer and length
// 0 when the code would be longer than the input. Releases input.
int32_t ByteRunPack(tRef<uint8_t>& output, int32_t& outputLength, tRef<uint8_t>& input, int32_t inputLength);

// Expands inputLength bytes of input into a new buffer of expectedLength
// bytes. 0 and the buffer when the code expands to exactly that length;
// otherwise -1 and an empty buffer (a truncated or over-long code never
// writes past the buffer). Releases input.
int32_t ByteRunUnpack(tRef<uint8_t>& input, int32_t inputLength, tRef<uint8_t>& output,
                      int32_t& expectedLength);

// The same over plain memory, for callers and tests without handles:
// answers the bytes written, or -1 when output (capacity bytes) is too small
// (pack) or the code does not expand to exactly capacity bytes (unpack).
int32_t ByteRunPackBytes(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t capacity);
int32_t ByteRunUnpackBytes(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t capacity);
