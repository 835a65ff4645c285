/*
 * Packs and expands byte runs with two loops that must stay in step: each remembers the last
 * literal in previous, and a byte equal to it is followed by a count. The handle versions work in
 * a fresh buffer and move it to output only on success.
 */
#include "kernel/ByteRun.h"

int32_t ByteRunPackBytes(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t capacity) {
  if (inputLength <= 0) return 0;
  if (input == nullptr || output == nullptr) return -1;
  int32_t written = 0;
  auto emit = [&](uint8_t value) {
    if (written >= capacity) return false;
    output[written++] = value;
    return true;
  };
  uint8_t previous = static_cast<uint8_t>(~input[0]);
  int32_t i = 0;
  while (i < inputLength) {
    uint8_t value = input[i++];
    if (!emit(value)) return -1;
    if (value != previous) {
      previous = value;
      continue;
    }
    // The bytes 7 7 7 7 9 become 7 7 2 9. A lone pair still costs a count of 0, which is how the
    // code can outgrow its input.
    int32_t count = 0;
    // The count must fit one byte. In a longer run the next equal byte goes out as the literal
    // after the count, and the one after that opens a new run.
    while (i < inputLength && input[i] == value && count < 255) {
      ++count;
      ++i;
    }
    if (!emit(static_cast<uint8_t>(count))) return -1;
    if (i < inputLength) {
      previous = input[i];
      if (!emit(input[i++])) return -1;
    }
  }
  return written;
}

int32_t ByteRunUnpackBytes(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t capacity) {
  if (inputLength <= 0) return capacity == 0 ? 0 : -1;
  if (input == nullptr || output == nullptr || capacity < 0) return -1;
  int32_t written = 0;
  uint8_t previous = static_cast<uint8_t>(~input[0]);
  int32_t i = 0;
  while (i < inputLength) {
    uint8_t value = input[i++];
    if (written >= capacity) return -1;
    output[written++] = value;
    if (value != previous) {
      previous = value;
      continue;
    }
    if (i >= inputLength) return -1;  // the count is missing
    int32_t count = input[i++];
    // written never exceeds capacity here, so the difference cannot be negative, and the whole run
    // is checked before its first copy.
    if (count > capacity - written) return -1;
    for (int32_t k = 0; k < count; ++k) output[written++] = value;
    if (i < inputLength) {
      if (written >= capacity) return -1;
      previous = input[i];
      output[written++] = input[i++];
    }
  }
  return written == capacity ? written : -1;
}

int32_t ByteRunPack(tRef<uint8_t>& output, int32_t& outputLength, tRef<uint8_t>& input, int32_t inputLength) {
  output.Clear();
  outputLength = 0;
  // Taken over before the checks, so that the failing paths release the input too.
  tRef<uint8_t> source = std::move(input);
  if (inputLength < 0 || (inputLength > 0 && source.IsEmpty())) return -1;
  tRef<uint8_t> packed;
  if (!packed.Create(inputLength)) return -1;
  // The input's own length as capacity makes packing fail as soon as the code would grow beyond
  // it.
  int32_t length = ByteRunPackBytes(source.Get(), inputLength, packed.Get(), inputLength);
  if (length < 0) return -1;
  output = std::move(packed);
  outputLength = length;
  return 0;
}

int32_t ByteRunUnpack(tRef<uint8_t>& input, int32_t inputLength, tRef<uint8_t>& output,
                      int32_t& expectedLength) {
  output.Clear();
  tRef<uint8_t> source = std::move(input);
  if (expectedLength < 0 || inputLength < 0 || (inputLength > 0 && source.IsEmpty())) return -1;
  tRef<uint8_t> expanded;
  if (!expanded.Create(expectedLength)) return -1;
  if (ByteRunUnpackBytes(source.Get(), inputLength, expanded.Get(), expectedLength) < 0) return -1;
  output = std::move(expanded);
  return 0;
}
