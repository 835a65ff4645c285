#pragma once
// The skin's embedded images (the skin, the status font strip, the key
// looks) decoded from their PNG bytes into RGBA on two threads of their own
// ("SkinDecode"), so the decoding runs while the main thread makes the
// window. Each thread takes about half of the compressed bytes.
//
// Thread ownership: one thread (the shell's main thread) starts and
// finishes a decoding; the workers touch only their own images until
// Finish has joined them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Thread.h"

struct tDecodedImage {
  int Id = 0;
  std::vector<uint8_t> Rgba;
  int Width = 0, Height = 0;
  // False for an id without an embedded image or one that did not decode.
  bool Decoded = false;
};

class tSkinImageDecoding {
public:
  tSkinImageDecoding() = default;
  ~tSkinImageDecoding() { Finish(); }
  tSkinImageDecoding(const tSkinImageDecoding&) = delete;
  tSkinImageDecoding& operator=(const tSkinImageDecoding&) = delete;

  // Starts decoding the images of ids. A half whose thread the host refuses
  // is decoded by Finish on the caller's thread.
  void Start(const std::vector<int>& ids);
  // Waits until every image is decoded; they stay in the order of ids.
  std::vector<tDecodedImage>& Finish();

private:
  struct tHalf {
    tSkinImageDecoding* Owner = nullptr;
    std::vector<size_t> Indices;
    tThread Worker;
    bool Done = false;
  };
  static void DecodeHalf(void* half);

  std::vector<tDecodedImage> images_;
  tHalf halves_[2];
};
