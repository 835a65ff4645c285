/*
 * Decodes one JPEG 2000 tile into RGB565 pixels by driving the platform's decoder through
 * callbacks. One decoder object and its work buffer are made on first use and shared by the
 * process, so Jp2DecodeTile holds the object's Lock for the whole decode. During it the library
 * takes memory from the work buffer through Jp2Allocate, pulls input through Jp2Read and hands
 * samples to Jp2Output. The buffer is emptied in one step afterwards.
 */
#include "images/Jpeg2000Tile.h"

#include <cstring>
#include <mutex>
#include <new>

#include "kernel/Arena.h"
#include "platform/Jpeg2000Decoder.h"

namespace {

struct tJp2Input {
  const uint8_t* Data;
  int32_t Size;
};

struct tJp2Output {
  uint16_t* Pixels;
  int32_t Stride;
};

std::mutex InstanceMutex;
Jp2TileDecoder* Instance = nullptr;

// Blocks stay aligned for any object the decoder keeps in them.
constexpr size_t kBlockAlignment = alignof(std::max_align_t);

}  // namespace

Jp2TileDecoder* Jp2DecoderInstance() {
  std::lock_guard<std::mutex> guard(InstanceMutex);
  if (Instance) return Instance;
  void* block = AllocateBlock(sizeof(Jp2TileDecoder));
  if (!block) return nullptr;
  uint8_t* work = static_cast<uint8_t*>(AllocateBlock(kJp2WorkBufferSize));
  if (!work) {
    FreeBlock(block);
    return nullptr;
  }
  Instance = ::new (block) Jp2TileDecoder();
  Instance->WorkStart = work;
  Instance->WorkEnd = work + kJp2WorkBufferSize;
  return Instance;
}

// Only for when no decode is running: Jp2DecodeTile holds the decoder's Lock, which is not taken
// here. A later Jp2DecoderInstance call makes a new decoder.
void DestroyJp2TileDecoder() {
  std::lock_guard<std::mutex> guard(InstanceMutex);
  if (!Instance) return;
  FreeBlock(Instance->WorkStart);
  Instance->~Jp2TileDecoder();
  FreeBlock(Instance);
  Instance = nullptr;
}

void* Jp2Allocate(size_t size, void* context) {
  Jp2TileDecoder& decoder = *static_cast<Jp2TileDecoder*>(context);
  const size_t capacity = size_t(decoder.WorkEnd - decoder.WorkStart);
  // Rounds up to the alignment: with 16, a request for 20 bytes takes 32. A size near the top of
  // size_t wraps to a small value, caught below by rounded < size.
  const size_t rounded = (size + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
  if (rounded < size || decoder.WorkUsed > capacity || rounded > capacity - decoder.WorkUsed) {
    decoder.WorkUsed = capacity + 1;  // stays used up until the decode ends
    return nullptr;
  }
  void* block = decoder.WorkStart + decoder.WorkUsed;
  decoder.WorkUsed += rounded;
  return block;
}

// Single blocks are never given back; Jp2DecodeTile resets WorkUsed instead.
int32_t Jp2Release(void*, void*) { return 0; }

int32_t Jp2Read(uint8_t* buffer, int64_t offset, int32_t count, void* context) {
  const tJp2Input& input = *static_cast<const tJp2Input*>(context);
  if (offset < 0 || count <= 0 || offset >= input.Size) return 0;
  const int64_t available = input.Size - offset;
  const int32_t n = count < available ? count : int32_t(available);
  std::memcpy(buffer, input.Data + offset, size_t(n));
  return n;
}

// Merges one colour component of a run of pixels into the output. Each call carries a single
// component and the three are ORed together, so the output must be zero beforehand: 255, 128 and 8
// give 0xF800 | 0x0400 | 0x0001 = 0xFC01.
int32_t Jp2Output(const uint8_t* samples, int32_t component, int32_t row, int32_t column, int32_t count,
                  void* context) {
  const tJp2Output& output = *static_cast<const tJp2Output*>(context);
  if (component < 0 || component > 2 || row < 0 || column < 0 || count <= 0 || column >= output.Stride)
    return 0;
  // A tile larger than the buffer is cut to it: never past its row, never
  // past its last pixel.
  if (count > output.Stride - column) count = output.Stride - column;
  const int64_t first = int64_t(row) * output.Stride + column;
  if (first >= kJp2TilePixels) return 0;
  if (count > kJp2TilePixels - first) count = int32_t(kJp2TilePixels - first);
  uint16_t* out = output.Pixels + first;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t sample = samples[i];
    if (component == 0)
      out[i] |= uint16_t((sample & 0xF8) << 8);
    else if (component == 1)
      out[i] |= uint16_t((sample >> 2) << 5);
    else
      out[i] |= uint16_t(sample >> 3);
  }
  return 0;
}

// output must hold kJp2TilePixels pixels whatever the stride, as all are zeroed first, even for
// input that then fails to decode.
bool Jp2DecodeTile(const uint8_t* data, int32_t length, int32_t stride, uint16_t* output) {
  Jp2TileDecoder* decoder = Jp2DecoderInstance();
  if (!decoder || !output) return false;
  decoder->Lock.Enter();
  decoder->Input = data;
  decoder->InputSize = data && length > 0 ? length : 0;
  decoder->Output = output;
  decoder->OutputStride = stride;
  std::memset(output, 0, size_t(kJp2TilePixels) * 2);
  bool ok = false;
  tJp2Input input{decoder->Input, decoder->InputSize};
  tJp2Output target{output, stride};
  if (stride > 0 &&
      Jp2CreateDecoder(&decoder->Decoder, Jp2Allocate, decoder, Jp2Release, nullptr, Jp2Read, &input) == 0) {
    Jp2SetDecoderParameter(decoder->Decoder, kJp2OutputContextParameter,
                           reinterpret_cast<uintptr_t>(&target));
    Jp2SetDecoderParameter(decoder->Decoder, kJp2OutputParameter, reinterpret_cast<uintptr_t>(&Jp2Output));
    Jp2SetDecoderParameter(decoder->Decoder, kJp2StrictParameter, 1);
    ok = Jp2RunDecoder(decoder->Decoder) == 0;
    Jp2DestroyDecoder(decoder->Decoder);
    decoder->Decoder = nullptr;
  }
  // Comes after Jp2DestroyDecoder, since the memory the library was given lies in the work buffer
  // until then.
  decoder->WorkUsed = 0;
  decoder->Lock.Leave();
  return ok;
}
