// Decoding a 512 x 512 raster tile of each type through the library's tile
// read (targets: DXT1 and both grids under 2 ms; JPEG 2000 within 1.2 times
// OpenJPEG alone, measured beside it on the same codestream).

#include <benchmark/benchmark.h>
#include <openjpeg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "da5/DA5TileWriter.h"
#include "database/da5/DA5Library.h"
#include "database/da5/RasterAttributes.h"
#include "database/da5/RasterTiles.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

// Synthetic pictures and height grids are encoded into tiles, and the timed loops only decode
// them. The library benchmark writes a tile record to an in-memory file and reads it back through
// a parsed feature definition. The OpenJPEG benchmark feeds the bare codestream to the decoder
// through a read callback. Both take the JPEG 2000 bytes from J2k, which makes their times
// comparable.
constexpr int kSide = 512;

std::vector<uint8_t> Picture(int channels) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // The wave stays between 28 and 228, so neither this cast nor 255 - land can wrap.
      const uint8_t land = uint8_t(128 + 100 * std::sin(x / 37.0) * std::cos(y / 23.0));
      pixels.insert(pixels.end(), {land, uint8_t((x ^ y) & 0xFF), uint8_t(255 - land)});
      if (channels == 4) pixels.push_back(255);
    }
  return pixels;
}

// Each row has 513 samples, one more than kSide, and heights lie between 820 and 2004. They are
// rounded down to a multiple of unit: at x = 1, y = 0 the height 902 stays 902 for unit 1 and
// becomes 900 for unit 4.
std::vector<uint16_t> Relief(int unit) {
  std::vector<uint16_t> samples;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x <= kSide; ++x)
      samples.push_back(
          uint16_t(int((900 + 2.0 * x + 80 * std::sin(y / 19.0) * std::cos(x / 29.0)) / unit) * unit));
  return samples;
}

// Encoding runs once per process, on the first call; callers get a copy of the same bytes.
std::vector<uint8_t> J2k() {
  static const std::vector<uint8_t> codestream = EncodeJ2k(Picture(3), kSide, kSide);
  return codestream;
}

tDA5RasterTile TileOfType(int type) {
  switch (type) {
    case kTileJpeg2000: return {kTileJpeg2000, kSide, kSide, J2k(), {}};
    case kTileDxt1: return {kTileDxt1, kSide, kSide, EncodeDxt1(Picture(4), kSide, kSide), {}};
    case kTileBitPackedGrid:
      return {kTileBitPackedGrid, kSide, kSide, EncodeBitPackedGrid(Relief(1), 12, 0),
              EncodeMaskRuns({{1000, 500}, {20000, 127}})};
    // Any type without a case of its own also ends up here as a compressed grid.
    default: return {kTileCompressedGrid, kSide, kSide, EncodeCompressedGrid(Relief(4), kSide, kSide, 2), {}};
  }
}

tRef<tFeatureDefinition> Definition() {
  const tDA5Bytes bytes = WriteFeatureDefinition(12, MakeRasterDefinition(12, "Tile", 2000, 1e5, 0));
  tReadStream stream(bytes.Data.data(), static_cast<int32_t>(bytes.Size()));
  // The version must match the 12 the definition was written with, and be set before parsing.
  stream.Version = 12;
  tRef<tFeatureDefinition> definition = tRef<tFeatureDefinition>::New();
  ParseFeatureDefinition(stream, *definition);
  return definition;
}

void BM_DecodeTile(benchmark::State& state) {
  const tDA5Bytes record = WriteRasterTile(TileOfType(int(state.range(0))));
  // The tile lives in anonymous memory, so no disk access enters the timing.
  const int fd = memfd_create("tile", 0);
  if (write(fd, record.Data.data(), record.Size()) != ssize_t(record.Size())) state.SkipWithError("write");
  tFileRead stream;
  stream.OpenHandle(fd);
  stream.Version = 12;
  const tRef<tFeatureDefinition> definition = Definition();
  tDA5Library library;
  for (auto _ : state) {
    // Without this, later passes could be answered from the cache instead of decoding.
    ClearRasterTileCache();
    // Writing the record, and each read of it, leaves the file position past the start.
    stream.Seek(0);
    tRasterAttributes out;
    int32_t a = 0, b = 0;
    library.GetRasterTile(stream, out, definition.Get(), true, a, b);
    if (!out.Decoded) state.SkipWithError("the tile did not decode");
  }
}
BENCHMARK(BM_DecodeTile)
    ->Arg(kTileJpeg2000)
    ->Arg(kTileDxt1)
    ->Arg(kTileBitPackedGrid)
    ->Arg(kTileCompressedGrid)
    ->Unit(benchmark::kMillisecond);

// The baseline: OpenJPEG decoding the same codestream into its own image.
struct tSource {
  const std::vector<uint8_t>* Bytes;
  size_t At;
};
// Copies at most what is left and returns -1 at the end, which OpenJPEG takes as end of stream.
// With 1000 bytes and requests of 600, the calls return 600, 400 and then -1.
OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* source = static_cast<tSource*>(user);
  const size_t left = source->Bytes->size() - source->At;
  if (left == 0) return OPJ_SIZE_T(-1);
  const size_t n = count < left ? count : left;
  std::memcpy(buffer, source->Bytes->data() + source->At, n);
  source->At += n;
  return n;
}

void BM_OpenJpegAlone(benchmark::State& state) {
  const std::vector<uint8_t> codestream = J2k();
  for (auto _ : state) {
    tSource source{&codestream, 0};
    opj_stream_t* stream = opj_stream_create(codestream.size(), OPJ_TRUE);
    // No free function is passed, because source lives on the stack of this pass.
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, codestream.size());
    opj_stream_set_read_function(stream, Read);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    opj_image_t* image = nullptr;
    // The steps must run in this order, and the chain stops at the first failure. The clean-up
    // below runs either way; opj_image_destroy accepts a null image.
    const bool ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
                    opj_end_decompress(codec, stream);
    if (!ok) state.SkipWithError("OpenJPEG failed");
    benchmark::DoNotOptimize(image);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
  }
}
BENCHMARK(BM_OpenJpegAlone)->Unit(benchmark::kMillisecond);

}  // namespace
