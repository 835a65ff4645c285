/*
 * Holds range cells in a buffer of its own or as a view of the caller's bytes, with Data pointing
 * at either. Copy assignment and CopyOf duplicate the bytes through CopyFrom, while Over and moves
 * copy none. A failed allocation leaves the array empty.
 */
#include <cstring>
#include <utility>

#include "sonar/SonarMessages.h"

tRangeCellArray& tRangeCellArray::operator=(const tRangeCellArray& other) {
  if (this != &other) CopyFrom(other.Data, other.Length);
  return *this;
}

tRangeCellArray::tRangeCellArray(tRangeCellArray&& other) noexcept
    : Data(std::exchange(other.Data, nullptr)),
      Length(std::exchange(other.Length, 0)),
      Buffer(std::move(other.Buffer)) {}

tRangeCellArray& tRangeCellArray::operator=(tRangeCellArray&& other) noexcept {
  if (this != &other) {
    Data = std::exchange(other.Data, nullptr);
    Length = std::exchange(other.Length, 0);
    Buffer = std::move(other.Buffer);
  }
  return *this;
}

// Buffer stays empty here, so the caller's bytes must outlive the array and any array it is moved
// into.
tRangeCellArray tRangeCellArray::Over(uint8_t* bytes, int32_t length) {
  tRangeCellArray array;
  if (bytes == nullptr || length <= 0) return array;
  array.Data = bytes;
  array.Length = length;
  return array;
}

tRangeCellArray tRangeCellArray::CopyOf(const uint8_t* bytes, int32_t length) {
  tRangeCellArray array;
  array.CopyFrom(bytes, length);
  return array;
}

// Old cells are not carried over; zero succeeds, a negative size empties the array and answers
// false.
bool tRangeCellArray::Resize(int32_t n) {
  tRef<uint8_t> fresh;
  if (n < 0 || (n > 0 && !fresh.Allocate(n))) {
    Buffer.Clear();
    Data = nullptr;
    Length = 0;
    return false;
  }
  Buffer = std::move(fresh);
  Data = Buffer.Get();
  Length = n;
  return true;
}

void tRangeCellArray::CopyFrom(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) {
    Buffer.Clear();
    Data = nullptr;
    Length = 0;
    return;
  }
  tRef<uint8_t> fresh;
  if (!fresh.Allocate(length)) {
    Buffer.Clear();
    Data = nullptr;
    Length = 0;
    return;
  }
  std::memcpy(fresh.Get(), bytes, size_t(length));
  // The old buffer is replaced only after the copy, so bytes may point into it.
  Buffer = std::move(fresh);
  Data = Buffer.Get();
  Length = length;
}
