// The decoder slot and DecodeRasterTile: JPEG 2000 through the image glue,
// DXT1 through libsquish with the RGB555 conversion, and the grid types.

#include "database/da5/RasterDecoder.h"

#include <squish.h>

#include <array>
#include <cstring>

#include "database/da5/RasterAttributes.h"
#include "database/da5/RasterTiles.h"
#include "images/Jpeg2000Tile.h"
#include "kernel/KernelLock.h"

namespace {

enum eCompression : uint32_t {
  kJpeg2000 = 0,
  kDxt1 = 1,
  kBitPackedGrid = 15,
  kCompressedGrid = 240,
};

constexpr uint16_t kBlackPixel565 = 0x0020;
constexpr uint16_t kOpaqueBit = 0x8000;
constexpr uint16_t kClearWord = 0x00FF;
constexpr int32_t kDxtBlockBytes = 8;

// The slot, guarded by the kernel lock; the decoder itself belongs to the
// claimer while Busy is set.
struct tDecoderSlot {
  bool Busy = false;
  tRasterDecoder Decoder;
};
tDecoderSlot& Slot() {
  static tDecoderSlot* const slot = new tDecoderSlot();
  return *slot;
}

// The tree weights of compressed grids.
std::array<int32_t, kCodeTreeLeaves> OurGridWeights() {
  std::array<int32_t, kCodeTreeLeaves> weights{};
  for (int32_t b = 0; b < kCodeTreeLeaves; ++b) weights[size_t(b)] = GridCodeWeight(b);
  return weights;
}

// Made at the first decode, by its claimer.
bool SetUpDecoder(tRasterDecoder& decoder) {
  if (decoder.IsReady()) return true;
  tRef<uint8_t> work;
  if (!work.Create(kRasterWorkBufferSize)) return false;
  decoder.SetWorkBuffer(std::move(work), kRasterWorkBufferSize);
  return decoder.BuildCodeTree(OurGridWeights().data());
}

// Each float quotient is rounded to a 32-bit float first, the product is
// truncated in double precision: 16 of 31 gives 15, 1 of 31 gives 0.
int32_t Scale5(int32_t value, int32_t maximum) {
  const float quotient = static_cast<float>(value) / static_cast<float>(maximum);
  return static_cast<int32_t>(static_cast<double>(quotient) * 31.0);
}

const std::array<uint16_t, 65536>& Raster555Table() {
  static const std::array<uint16_t, 65536> table = [] {
    std::array<uint16_t, 65536> t{};
    for (uint32_t c = 0; c < 65536; ++c) {
      const int32_t red = Scale5(int32_t(c >> 11), 31);
      const int32_t green = Scale5(int32_t(c >> 5 & 63), 63);
      const int32_t blue = Scale5(int32_t(c & 31), 31);
      t[c] = uint16_t(red << 10 | green << 5 | blue | (c != kClearWord ? kOpaqueBit : 0));
    }
    return t;
  }();
  return table;
}

bool DecodeJpeg2000(tRasterDecoder& decoder, const tDataBuffer& compressed, uint8_t* pixels) {
  const int32_t n = decoder.SampleCount;
  auto* work = reinterpret_cast<uint16_t*>(decoder.WorkBuffer.Get());
  if (!Jp2DecodeTile(compressed.Bytes.Get(), compressed.Size, decoder.Width, work)) return false;
  std::memcpy(pixels, work, size_t(n) * 2);
  return true;
}

// Block by block through libsquish's block decoder (its whole-image
// decoder runs an OpenMP team per call, whose spinning threads cost more
// than the decoding itself), into the work buffer: the pixel buffer may be
// the one the blocks are still read from.
bool DecodeDxt1(tRasterDecoder& decoder, const tDataBuffer& compressed, uint8_t* pixels) {
  const int32_t width = decoder.Width, height = decoder.Height;
  const int32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  if (compressed.Size < int64_t(blocksWide) * blocksHigh * kDxtBlockBytes) return false;
  const std::array<uint16_t, 65536>& table = Raster555Table();
  auto* out = reinterpret_cast<uint16_t*>(decoder.WorkBuffer.Get());
  const uint8_t* block = compressed.Bytes.Get();
  uint8_t rgba[16 * 4];
  for (int32_t by = 0; by < blocksHigh; ++by)
    for (int32_t bx = 0; bx < blocksWide; ++bx, block += kDxtBlockBytes) {
      squish::Decompress(rgba, block, squish::kDxt1);
      for (int32_t py = 0; py < 4 && by * 4 + py < height; ++py)
        for (int32_t px = 0; px < 4 && bx * 4 + px < width; ++px) {
          const uint8_t* in = rgba + (py * 4 + px) * 4;
          uint16_t c = uint16_t((in[0] & 0xF8) << 8 | (in[1] & 0xFC) << 3 | in[2] >> 3);
          if (c == 0) c = kBlackPixel565;
          out[(by * 4 + py) * width + bx * 4 + px] = table[c];
        }
    }
  std::memcpy(pixels, out, size_t(decoder.SampleCount) * 2);
  return true;
}

// Grid samples in the work buffer become the tile's cells.
void FinishGrid(tRasterDecoder& decoder, const tRasterAttributes& tile, uint8_t* pixels) {
  auto* samples = reinterpret_cast<uint16_t*>(decoder.WorkBuffer.Get());
  auto* cells = reinterpret_cast<uint16_t*>(pixels);
  grid::MarkSlopes(samples, decoder.Width, decoder.Height, cells);
  if (tile.MaskRuns.Bytes)
    grid::ApplyMaskRuns(tile.MaskRuns.Bytes.Get(), tile.MaskRuns.Size, cells, decoder.SampleCount);
}

bool DecodeBitPackedGrid(tRasterDecoder& decoder, const tRasterAttributes& tile, uint8_t* pixels) {
  auto* samples = reinterpret_cast<uint16_t*>(decoder.WorkBuffer.Get());
  const int32_t count = (decoder.Width + 1) * decoder.Height;
  if (!grid::DecodeBitPacked(tile.Compressed.Bytes.Get(), tile.Compressed.Size, samples, count)) return false;
  FinishGrid(decoder, tile, pixels);
  return true;
}

bool DecodeCompressedGrid(tRasterDecoder& decoder, const tRasterAttributes& tile, uint8_t* pixels,
                          int32_t pixelCapacity) {
  uint8_t* work = decoder.WorkBuffer.Get();
  const int32_t coded =
      grid::DecodeHuffman(decoder, tile.Compressed.Bytes.Get(), tile.Compressed.Size, work, decoder.WorkSize);
  const int32_t steps = grid::ExpandRuns(work, coded, pixels, pixelCapacity);
  if (steps == 0) return false;
  grid::DecodeDeltas(pixels, steps, decoder.Width + 1, decoder.Height, reinterpret_cast<uint16_t*>(work));
  FinishGrid(decoder, tile, pixels);
  return true;
}

// The buffer the pixels go to: the compressed one when this tile alone holds
// it and it is large enough, else a fresh one.
tRef<uint8_t> PixelBufferFor(const tRasterAttributes& tile, int32_t bytes) {
  const tDataBuffer& compressed = tile.Compressed;
  if (compressed.Capacity >= bytes && HandleCountOf(compressed.Bytes.Get()) == 1) return compressed.Bytes;
  tRef<uint8_t> fresh;
  fresh.Create(bytes);
  return fresh;
}

bool Decodable(const tRasterAttributes& tile) {
  const int32_t width = tile.Width, height = tile.Height;
  return width > 0 && height > 0 && width <= kLargestRasterSide && height <= kLargestRasterSide &&
         tile.Compressed.Size > 0 && tile.Compressed.Bytes;
}

// A tile that will never have pixels holds none of its read bytes either.
eTileDecode Refuse(tRasterAttributes& tile) {
  tile.Extra = tDataBuffer();
  tile.Compressed = tDataBuffer();
  tile.MaskRuns = tDataBuffer();
  return eTileDecode::kRefused;
}

// Runs with the slot claimed.
eTileDecode DecodeInSlot(tRasterDecoder& decoder, tRasterAttributes& tile) {
  if (!SetUpDecoder(decoder)) return eTileDecode::kBusy;  // the arena may have room next time
  if (!Decodable(tile)) return Refuse(tile);
  decoder.Width = tile.Width;
  decoder.Height = tile.Height;
  decoder.SampleCount = decoder.Width * decoder.Height;
  const int32_t pixelBytes = decoder.Height * (decoder.Width + 1) * 2;
  tRef<uint8_t> pixels = PixelBufferFor(tile, pixelBytes);
  if (!pixels) return eTileDecode::kBusy;
  bool done = false;
  switch (tile.Compression & 0xFF) {
    case kJpeg2000: done = DecodeJpeg2000(decoder, tile.Compressed, pixels.Get()); break;
    case kDxt1: done = DecodeDxt1(decoder, tile.Compressed, pixels.Get()); break;
    case kBitPackedGrid: done = DecodeBitPackedGrid(decoder, tile, pixels.Get()); break;
    case kCompressedGrid: done = DecodeCompressedGrid(decoder, tile, pixels.Get(), pixelBytes); break;
    default: break;
  }
  // A buffer decoded into holds no compressed bytes any more.
  if (pixels == tile.Compressed.Bytes) tile.Compressed = tDataBuffer();
  tile.MaskRuns = tDataBuffer();
  if (!done) return Refuse(tile);
  tile.Decoded = std::move(pixels);
  return eTileDecode::kDecoded;
}

}  // namespace

void tRasterDecoder::SetWorkBuffer(tRef<uint8_t> buffer, int32_t size) {
  WorkBuffer = std::move(buffer);
  WorkSize = WorkBuffer ? size : 0;
}

bool tRasterDecoder::BuildCodeTree(const int32_t* weights) {
  Tree.Clear();
  Steps.Clear();
  Root = -1;
  tRef<tCodeTreeNode> nodes;
  if (!nodes.Create(kCodeTreeNodes)) return false;
  int16_t list[kCodeTreeLeaves];
  for (int32_t i = 0; i < kCodeTreeLeaves; ++i) {
    nodes[i].ByteValue = uint8_t(i);
    nodes[i].Weight = weights[i];
    list[i] = int16_t(i);
  }
  int32_t made = kCodeTreeLeaves;
  for (int32_t n = kCodeTreeLeaves; n > 1; --n) {
    // The lightest node becomes r; s is the lighter of the others seen
    // before r was last replaced (a node displaced from r is not compared
    // again), so s need not be the second lightest.
    int32_t s = 0, r = 1;
    for (int32_t j = 2; j < n; ++j) {
      if (nodes[list[j]].Weight < nodes[list[r]].Weight)
        r = j;
      else if (nodes[list[j]].Weight < nodes[list[s]].Weight)
        s = j;
    }
    tCodeTreeNode& parent = nodes[made];
    parent.Weight = nodes[list[r]].Weight + nodes[list[s]].Weight;
    parent.FirstChild = list[s];
    parent.SecondChild = list[r];
    nodes[list[s]].Parent = nodes[list[r]].Parent = int16_t(made);
    const int32_t low = s < r ? s : r, high = s < r ? r : s;
    list[low] = int16_t(made++);
    list[high] = list[n - 1];
  }
  Root = list[0];
  tRef<tCodeTreeStep> steps;
  if (!steps.Create((kCodeTreeNodes - kCodeTreeLeaves) * 16)) return false;
  for (int32_t inner = kCodeTreeLeaves; inner < kCodeTreeNodes; ++inner)
    for (int32_t nibble = 0; nibble < 16; ++nibble) {
      tCodeTreeStep& step = steps[(inner - kCodeTreeLeaves) * 16 + nibble];
      int32_t node = inner;
      for (int32_t b = 3; b >= 0; --b) {
        node = (nibble >> b) & 1 ? nodes[node].SecondChild : nodes[node].FirstChild;
        if (nodes[node].FirstChild >= 0) continue;
        step.Bytes[step.Count++] = nodes[node].ByteValue;
        node = Root;
      }
      step.Next = int16_t(node);
    }
  Tree = std::move(nodes);
  Steps = std::move(steps);
  return true;
}

uint16_t Rgb565ToRaster555(uint16_t rgb565) { return Raster555Table()[rgb565]; }

bool TryClaimRasterDecoder() {
  tKernelLockScope lock;
  if (Slot().Busy) return false;
  Slot().Busy = true;
  return true;
}

void ReleaseRasterDecoder() {
  tKernelLockScope lock;
  Slot().Busy = false;
}

eTileDecode DecodeRasterTile(tRasterAttributes& tile) {
  tile.Decoded.Clear();
  if (!TryClaimRasterDecoder()) return eTileDecode::kBusy;
  const eTileDecode result = DecodeInSlot(Slot().Decoder, tile);
  ReleaseRasterDecoder();
  return result;
}
