// Decoding the pictures the unit shows: a 1296 x 777 skin image from PNG and
// from JPEG, and a 512 x 512 JPEG 2000 chart tile.

#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <cstring>
#include <vector>

#include "images/Jpeg2000Tile.h"
#include "images/JpegImage.h"
#include "images/PngImage.h"
#include "platform/PngImage.h"

namespace {

// Times three decoders on pictures that are drawn and encoded in memory. Both skin benchmarks
// start from the same RGB buffer, so their times compare formats and not pictures; the chart tile
// is drawn and compressed separately through OpenJPEG. Each benchmark prepares its encoded bytes
// before its loop, which keeps drawing and encoding out of the time. The encoded size is reported
// as file_bytes, and the items processed are pixels, 1296 * 777 = 1,006,992 for each skin decode.
constexpr int kSkinWidth = 1296, kSkinHeight = 777;

// A skin-like picture: a shaded body, a magenta key outside it, a dark
// screen and some button shapes.
void SkinPixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
  const bool body = x > 40 && x < 1256 && y > 30 && y < 747;
  // The screen covers 800 x 480 pixels (131..930 by 152..631) and is tested before the buttons.
  const bool screen = x >= 131 && x < 931 && y >= 152 && y < 632;
  // Integer division cuts the area into cells of 40 x 60 and keeps those with even numbers.
  // Between x 1001 and 1199 that leaves the columns 1040..1079 and 1120..1159.
  const bool button = x > 1000 && x < 1200 && ((y / 60) % 2 == 0) && (x / 40) % 2 == 0;
  if (!body)
    r = 255, g = 0, b = 255;
  else if (screen)
    r = 10, g = 12, b = 16;
  else if (button)
    r = uint8_t(150 + (y % 60)), g = 150, b = 160;
  else
    r = uint8_t(60 + y / 8), g = uint8_t(62 + y / 8), b = uint8_t(70 + x / 20);
}

std::vector<uint8_t> SkinRgb() {
  std::vector<uint8_t> rgb(size_t(kSkinWidth) * kSkinHeight * 3);
  for (int y = 0; y < kSkinHeight; ++y)
    for (int x = 0; x < kSkinWidth; ++x) {
      uint8_t* p = &rgb[(size_t(y) * kSkinWidth + x) * 3];
      SkinPixel(x, y, p[0], p[1], p[2]);
    }
  return rgb;
}

std::vector<uint8_t> SkinJpeg() {
  const std::vector<uint8_t> rgb = SkinRgb();
  tRef<uint16_t> pixels;
  pixels.Create(kSkinWidth * kSkinHeight);
  // Packs 8-bit channels into 5-5-5 with red on top, dropping the low three bits of each. The
  // magenta key (255, 0, 255) becomes 31 << 10 | 0 | 31 = 0x7C1F.
  for (int i = 0; i < kSkinWidth * kSkinHeight; ++i)
    pixels[i] = uint16_t((rgb[size_t(i) * 3] >> 3) << 10 | (rgb[size_t(i) * 3 + 1] >> 3) << 5 |
                         rgb[size_t(i) * 3 + 2] >> 3);
  tRef<uint8_t> out;
  int32_t length = 0;
  EncodeJpegToMemory(pixels, kSkinWidth, kSkinHeight, 90, out, length);
  return std::vector<uint8_t>(out.Get(), out.Get() + length);
}

// OpenJPEG takes the return value as the number of bytes written, so the full count reports
// success.
OPJ_SIZE_T WriteTo(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + count);
  return count;
}
// A forward skip has to leave a gap in the output, so the vector grows by count zero bytes and
// later writes land at the right offset.
OPJ_OFF_T SkipIn(OPJ_OFF_T count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->resize(out->size() + size_t(count));
  return count;
}
// The output can only grow at its end. That is enough for the raw codestream ChartTile asks for,
// which has no box lengths to go back and fill in as the JP2 container has.
OPJ_BOOL NoSeek(OPJ_OFF_T, void*) { return OPJ_FALSE; }

// A chart-like tile: land, sea and contour lines, compressed 10:1.
std::vector<uint8_t> ChartTile() {
  opj_image_cmptparm_t parameters[3];
  std::memset(parameters, 0, sizeof parameters);
  for (auto& p : parameters) p.dx = p.dy = 1, p.w = p.h = 512, p.prec = 8;
  opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
  // The encoder takes the picture's area from the image and not only from its components, so the
  // far corner must be set too.
  image->x1 = image->y1 = 512;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Depth grows along ellipses around the top left corner. On row 0 land ends at x = 204
      // (41616 / 700 = 59), and the first contour is at x = 237 and 238, where depth is 80; the
      // multiples 0 and 40 fall on land.
      const int depth = (x * x + y * 3 * y) / 700;
      const bool land = depth < 60, contour = depth % 40 == 0;
      image->comps[0].data[y * 512 + x] = land ? 230 : contour ? 40 : 150 + depth % 50;
      image->comps[1].data[y * 512 + x] = land ? 210 : contour ? 40 : 190;
      image->comps[2].data[y * 512 + x] = land ? 140 : contour ? 40 : 240;
    }
  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  settings.tcp_rates[0] = 10;
  // Makes the encoder share out bits by tcp_rates: 512 * 512 * 3 = 786,432 raw bytes at 10:1 give
  // roughly 78,600.
  settings.cp_disto_alloc = 1;
  settings.tcp_mct = 1;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &settings, image);
  std::vector<uint8_t> out;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  // The null free function leaves the vector with this function, so destroying the stream does not
  // touch it.
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, WriteTo);
  opj_stream_set_skip_function(stream, SkipIn);
  opj_stream_set_seek_function(stream, NoSeek);
  opj_start_compress(codec, image, stream);
  opj_encode(codec, stream);
  // Writes the end marker and flushes the stream's buffer; out is complete only after this call.
  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return out;
}

void BM_DecodeSkinPng(benchmark::State& state) {
  std::vector<uint8_t> png;
  platform::EncodePngRgb(SkinRgb().data(), kSkinWidth, kSkinHeight, png);
  tPngImage image;
  for (auto _ : state) {
    if (!image.Decode(png.data(), png.size())) state.SkipWithError("decode failed");
  }
  state.counters["file_bytes"] = double(png.size());
  state.SetItemsProcessed(state.iterations() * kSkinWidth * kSkinHeight);
}
BENCHMARK(BM_DecodeSkinPng)->Unit(benchmark::kMillisecond);

void BM_DecodeSkinJpeg(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = SkinJpeg();
  for (auto _ : state) {
    // A new handle for each turn, so providing and releasing the pixel buffer is part of the
    // measured time.
    tRef<uint16_t> pixels;
    int32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    // 0xFF00FF is the magenta that SkinPixel puts outside the body.
    if (!DecodeJpegToPixels(jpeg.data(), jpeg.size(), 16, pixels, width, height, sourceWidth, sourceHeight,
                            true, 0xFF00FF, 255, false))
      state.SkipWithError("decode failed");
  }
  state.counters["file_bytes"] = double(jpeg.size());
  state.SetItemsProcessed(state.iterations() * kSkinWidth * kSkinHeight);
}
BENCHMARK(BM_DecodeSkinJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeChartTileJpeg2000(benchmark::State& state) {
  const std::vector<uint8_t> tile = ChartTile();
  // One output buffer serves every turn, so its allocation is not timed.
  std::vector<uint16_t> out(kJp2TilePixels);
  for (auto _ : state) {
    if (!Jp2DecodeTile(tile.data(), int32_t(tile.size()), 512, out.data()))
      state.SkipWithError("decode failed");
  }
  state.counters["file_bytes"] = double(tile.size());
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_DecodeChartTileJpeg2000)->Unit(benchmark::kMillisecond);

}  // namespace
