#pragma once
// The bytes of an image file for the decoders: an open host file or a block
// in memory. Belongs to the one decode that made it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/HostFile.h"

class tImageSource {
public:
  virtual ~tImageSource() = default;
  // Up to count bytes; the number read (0 at the end or on an error).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Steps forward; false when that would leave the data.
  virtual bool Skip(int64_t count) = 0;
  // The whole size in bytes (0 when unknown).
  virtual int64_t Size() = 0;
};

class tHandleImageSource : public tImageSource {
public:
  explicit tHandleImageSource(int32_t handle) : handle_(handle) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int32_t got = count > 0 ? PosixRead(handle_, buffer, count) : 0;
    return got > 0 ? got : 0;
  }
  bool Skip(int64_t count) override {
    if (count < 0) return false;
    int16_t error = 0;
    const int64_t here = PosixSeek(handle_, 0, kSeekCurrent, &error);
    return here >= 0 && here + count <= Size() && PosixSeek(handle_, here + count, kSeekStart, &error) >= 0;
  }
  int64_t Size() override {
    if (size_ < 0) {
      int16_t error = 0;
      const int64_t here = PosixSeek(handle_, 0, kSeekCurrent, &error);
      size_ = PosixSeek(handle_, 0, kSeekEnd, &error);
      PosixSeek(handle_, here, kSeekStart, &error);
      if (size_ < 0) size_ = 0;
    }
    return size_;
  }

private:
  int32_t handle_;
  int64_t size_ = -1;
};

class tMemoryImageSource : public tImageSource {
public:
  tMemoryImageSource(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    const size_t n = size_ - position_ < size_t(count) ? size_ - position_ : size_t(count);
    if (n) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return int32_t(n);
  }
  bool Skip(int64_t count) override {
    if (count < 0 || uint64_t(count) > size_ - position_) return false;
    position_ += size_t(count);
    return true;
  }
  int64_t Size() override { return int64_t(size_); }

private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};
