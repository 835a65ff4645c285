/*
 * Produces the image files the tests decode, each returned as a vector of bytes. JPEG, PNG and
 * JPEG 2000 go through their libraries, with callbacks or a memory target in place of a file,
 * while GIF and BMP are put together byte by byte so that a test can choose unusual header fields.
 * Pictures are described by functions from x and y to a colour or an index, GIF frames by lists of
 * indices, which MakeGif reorders if interlaced and passes through GifLzw. Temporary folders are
 * remembered when made and removed when the process ends.
 */
#include "ImageFixtures.h"

#include <openjpeg.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

extern "C" {
#include <jpeglib.h>
}

namespace fixtures {

namespace {
std::vector<std::string> MadeFolders;
void RemoveMadeFolders() {
  // With an error code a folder that cannot be removed is skipped. An exception leaving an exit
  // handler would end the process through terminate.
  std::error_code ignored;
  for (const std::string& folder : MadeFolders) std::filesystem::remove_all(folder, ignored);
}
}  // namespace

std::string MakeTempFolder(bool enter) {
  // mkdtemp replaces the X characters in this array and returns a pointer to it, so the name is
  // copied into strings before the function returns.
  char pattern[] = "/tmp/fw-images-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder) throw std::runtime_error("mkdtemp");
  // The empty list marks the first call, so the handler is registered once. Being registered after
  // the vector was constructed, it runs before the vector is destroyed.
  if (MadeFolders.empty()) std::atexit(RemoveMadeFolders);
  MadeFolders.push_back(folder);
  // The working directory belongs to the whole process, so entering the folder affects the code
  // that runs afterwards too.
  if (enter && chdir(folder) != 0) throw std::runtime_error("chdir");
  return folder;
}

void WriteBytes(const std::string& path, const tBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A path that cannot be opened gives an empty vector, not an error. The stream buffer iterators
// take raw bytes and skip no white space.
tBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In grey pictures just the R of each colour is used, so a pixel function for them has to put the
// brightness there.
tBytes MakeJpeg(int width, int height, const tPixelFunction& pixel, int quality, bool grey,
                bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // With a null buffer jpeg_mem_dest allocates the memory itself and enlarges it as needed. It
  // belongs to the caller afterwards and is released with free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that must be set before. Quality, sampling and
  // progression come after, or this call would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (!grey) {
    // No chroma subsampling, so single pixels keep their colour.
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * (grey ? 1 : 3));
  // jpeg_write_scanlines advances next_scanline, which is why the loop has no step of its own.
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const tRgb c = pixel(x, y);
      if (grey)
        row[size_t(x)] = c.R;
      else
        row[size_t(x) * 3] = c.R, row[size_t(x) * 3 + 1] = c.G, row[size_t(x) * 3 + 2] = c.B;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Buffer and size are final only after this call, so the copy is made below it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  tBytes bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

namespace {
// libpng hands over the encoded file in pieces; the io pointer is the vector given to
// png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<tBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing is held back, so there is nothing to flush. The function is still needed, because for a
// null pointer libpng falls back to its own flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}
}  // namespace

tBytes MakePng(int width, int height, const tPixelFunction& pixel, const tPngOptions& options,
               const std::function<uint8_t(int, int)>& alpha) {
  tBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  // Palette wins over Alpha if both are set; transparency then comes from PaletteAlpha.
  const int type = options.Palette ? PNG_COLOR_TYPE_PALETTE
                   : options.Alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                                   : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), options.BitDepth, type,
               options.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (options.Palette) {
    for (const tRgb& c : options.Colours) palette.push_back({c.R, c.G, c.B});
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!options.PaletteAlpha.empty())
      png_set_tRNS(png, info, options.PaletteAlpha.data(), int(options.PaletteAlpha.size()), nullptr);
  }
  // Writes the palette and its transparency as well, so both must be set before this line.
  png_write_info(png, info);
  const int channels = options.Palette ? 1 : options.Alpha ? 4 : 3;
  const int sampleBytes = options.BitDepth == 16 ? 2 : 1;
  std::vector<std::vector<uint8_t>> rows(size_t(height),
                                         std::vector<uint8_t>(size_t(width) * channels * sampleBytes));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // For palette pictures the R of the returned colour is the index, as just the first of the
      // four values below is stored.
      const tRgb c = pixel(x, y);
      // Alpha is 255 if no function was given. At 16 bits the value goes into both bytes of a
      // sample, 0x80 becoming 0x8080, so the byte order does not matter.
      uint8_t values[4] = {c.R, c.G, c.B, uint8_t(options.Alpha && alpha ? alpha(x, y) : 255)};
      for (int k = 0; k < channels; ++k)
        for (int s = 0; s < sampleBytes; ++s)
          rows[size_t(y)][(size_t(x) * channels + k) * sampleBytes + s] = values[k];
    }
  }
  // Interlacing passes over the picture several times, so the rows stay in memory and are handed
  // over together.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Grows a prefix as long as the table knows it, then sends its code and stores the prefix plus the
// new index as a new code. Four indices of 1 with minimum size 2 give the codes 4 (clear), 1, 6
// (the pair 1, 1), 1 and 5 (end). At 3 bits each, lowest bits first, these pack into 0x8C 0x53,
// and the result is 2, 2, 0x8C, 0x53, 0.
tBytes GifLzw(const std::vector<uint8_t>& indices, int minimumCodeSize) {
  const int clear = 1 << minimumCodeSize, end = clear + 1;
  int codeSize = minimumCodeSize + 1, next = clear + 2;
  std::map<std::pair<int, int>, int> table;
  std::vector<uint8_t> packed;
  uint32_t bits = 0;
  int count = 0;
  auto emit = [&](int code) {
    // At most 7 bits are left from before and a code has at most 12, so 32 bits are enough.
    bits |= uint32_t(code) << count;
    count += codeSize;
    while (count >= 8) {
      packed.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  emit(clear);
  // -1 means that no index has been read yet. With an empty list it stays so, and just the clear
  // and end codes are written.
  int prefix = -1;
  for (uint8_t index : indices) {
    if (prefix < 0) {
      prefix = index;
      continue;
    }
    auto found = table.find({prefix, index});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix);
    // Codes have at most 12 bits, so 4095 is the last entry. The next miss after that starts a new
    // table.
    if (next < 4096) {
      table[{prefix, index}] = next++;
      // The decoder grows its code size one code later than the encoder adds.
      if (next - 1 == (1 << codeSize) && codeSize < 12) ++codeSize;
    } else {
      // Must go out before codeSize is reset: the decoder still reads 12 bits here, and a shorter
      // code would shift everything after it.
      emit(clear);
      table.clear();
      codeSize = minimumCodeSize + 1;
      next = clear + 2;
    }
    prefix = index;
  }
  if (prefix >= 0) emit(prefix);
  emit(end);
  // The last bits fill a byte that is padded with zeros at the top.
  if (count > 0) packed.push_back(uint8_t(bits));
  tBytes out{uint8_t(minimumCodeSize)};
  // A block's length is one byte, so 600 bytes are split into 255, 255 and 90. The zero after the
  // loop is the empty block that ends the data.
  for (size_t i = 0; i < packed.size(); i += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), packed.begin() + long(i), packed.begin() + long(i + n));
  }
  out.push_back(0);
  return out;
}

namespace {
void Put16(tBytes& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// Gives the smallest power of two that holds the entries, but at least 1 bit: 4 entries need 2
// bits, 5 need 3.
int TableBits(size_t entries) {
  int bits = 1;
  while ((size_t(1) << bits) < entries) ++bits;
  return bits;
}
void PutTable(tBytes& out, const std::vector<tRgb>& table) {
  // The header can state only powers of two as the table size, so five colours are filled up to
  // eight entries.
  const size_t size = size_t(1) << TableBits(table.size());
  for (size_t i = 0; i < size; ++i) {
    const tRgb c = i < table.size() ? table[i] : tRgb{};
    out.push_back(c.R), out.push_back(c.G), out.push_back(c.B);
  }
}
}  // namespace

tBytes MakeGif(const tGifLayout& layout) {
  tBytes out(layout.Version, layout.Version + 6);
  Put16(out, layout.ScreenWidth);
  Put16(out, layout.ScreenHeight);
  const bool global = !layout.GlobalTable.empty();
  // The top bit announces the table and the low three hold its bits less one: four colours give
  // 0xF0 | 1 = 0xF1.
  out.push_back(uint8_t(global ? 0x80 | 0x70 | (TableBits(layout.GlobalTable.size()) - 1) : 0));
  out.push_back(0);
  out.push_back(0);
  if (global) PutTable(out, layout.GlobalTable);
  // A negative count leaves the loop block out altogether, while 0 is written as a count.
  if (layout.LoopCount >= 0) {
    const char* name = "NETSCAPE2.0";
    out.push_back(0x21), out.push_back(0xFF), out.push_back(11);
    out.insert(out.end(), name, name + 11);
    out.push_back(3), out.push_back(1);
    Put16(out, layout.LoopCount);
    out.push_back(0);
  }
  for (const tGifFrameLayout& f : layout.Frames) {
    if (f.Control) {
      out.push_back(0x21), out.push_back(0xF9), out.push_back(4);
      // Disposal sits above the two lowest bits, and bit 0 says that a transparent index follows:
      // disposal 2 with transparency gives 2 << 2 | 1 = 9. A negative Transparent clears that bit
      // and the index byte is 0.
      out.push_back(uint8_t((f.Disposal & 7) << 2 | (f.Transparent >= 0 ? 1 : 0)));
      Put16(out, f.Delay);
      out.push_back(uint8_t(f.Transparent >= 0 ? f.Transparent : 0));
      out.push_back(0);
    }
    out.push_back(0x2C);
    Put16(out, f.Left), Put16(out, f.Top), Put16(out, f.Width), Put16(out, f.Height);
    const bool local = !f.LocalTable.empty();
    out.push_back(
        uint8_t((local ? 0x80 | (TableBits(f.LocalTable.size()) - 1) : 0) | (f.Interlaced ? 0x40 : 0)));
    if (local) PutTable(out, f.LocalTable);
    std::vector<uint8_t> order = f.Indices;
    if (f.Interlaced) {
      order.clear();
      // Rows are stored in four passes. A height of 5 gives the order 0, 4, 2, 1, 3.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.Height; y += step[pass])
          order.insert(order.end(), f.Indices.begin() + long(y) * f.Width,
                       f.Indices.begin() + long(y + 1) * f.Width);
    }
    const size_t entries = local ? f.LocalTable.size() : layout.GlobalTable.size();
    // GIF allows no minimum code size below 2, even for two colours. Indices must stay below 1 <<
    // this size, because the next two codes mean clear and end.
    const tBytes lzw = GifLzw(order, std::max(2, TableBits(entries)));
    out.insert(out.end(), lzw.begin(), lzw.end());
  }
  out.push_back(0x3B);
  return out;
}

namespace {
struct tJ2kSink {
  tBytes* Out;
};
// Returning the full count tells the library that everything was taken.
OPJ_SIZE_T J2kWrite(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* out = static_cast<tBytes*>(user);
  out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + count);
  return count;
}
OPJ_OFF_T J2kSkip(OPJ_OFF_T count, void* user) {
  auto* out = static_cast<tBytes*>(user);
  // Skipped bytes are filled with zeros, so later writes land at the right offset.
  out->resize(out->size() + size_t(count));
  return count;
}
// The output can only grow at its end, so going back is refused.
OPJ_BOOL J2kSeek(OPJ_OFF_T, void*) { return OPJ_FALSE; }
}  // namespace

tBytes MakeJ2k(int width, int height, const tPixelFunction& pixel) {
  opj_image_cmptparm_t parameters[3];
  std::memset(parameters, 0, sizeof parameters);
  for (auto& p : parameters) {
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(width);
    p.h = OPJ_UINT32(height);
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
  image->x0 = image->y0 = 0;
  image->x1 = OPJ_UINT32(width);
  image->y1 = OPJ_UINT32(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const tRgb c = pixel(x, y);
      // The library keeps each channel in a plane of its own, not interleaved as in the other
      // formats.
      image->comps[0].data[y * width + x] = c.R;
      image->comps[1].data[y * width + x] = c.G;
      image->comps[2].data[y * width + x] = c.B;
    }
  opj_cparameters_t settings;
  // Fills in every setting, so the own choices have to follow it.
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  settings.tcp_rates[0] = 0;  // lossless
  settings.cp_disto_alloc = 1;
  settings.tcp_mct = 1;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &settings, image);
  tBytes out;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, J2kWrite);
  opj_stream_set_skip_function(stream, J2kSkip);
  opj_stream_set_seek_function(stream, J2kSeek);
  // The three steps must run in this order, and the first one that fails stops the rest.
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  // A failure gives an empty vector instead of the part already written.
  if (!ok) out.clear();
  return out;
}

tBytes MakeBmp(int width, int height, int bits, const std::vector<tRgb>& table, int coloursUsed,
               const std::function<int(int, int)>& index, const tPixelFunction& pixel) {
  // Rows are rounded up to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
  // so 16 bytes.
  const int rowBytes = ((width * bits + 31) / 32) * 4;
  // A count of 0 writes the full table for the depth, yet the header field below keeps the 0. At
  // 24 bits there is no table.
  const int entries = bits <= 8 ? (coloursUsed ? coloursUsed : 1 << bits) : 0;
  const int offset = 54 + entries * 4;
  tBytes out{'B', 'M'};
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  put32(uint32_t(offset + rowBytes * height));
  put32(0);
  put32(uint32_t(offset));
  put32(40);
  put32(uint32_t(width));
  put32(uint32_t(height));
  Put16(out, 1);
  Put16(out, bits);
  put32(0);
  put32(uint32_t(rowBytes * height));
  put32(2835), put32(2835);
  put32(uint32_t(coloursUsed));
  put32(0);
  // Entries are stored as blue, green, red and a zero byte; those beyond the given table take a
  // default colour.
  for (int i = 0; i < entries; ++i) {
    const tRgb c = size_t(i) < table.size() ? table[size_t(i)] : tRgb{};
    out.push_back(c.B), out.push_back(c.G), out.push_back(c.R), out.push_back(0);
  }
  // A positive height means the bottom row comes first in the file.
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        const tRgb c = pixel(x, y);
        row[size_t(x) * 3] = c.B, row[size_t(x) * 3 + 1] = c.G, row[size_t(x) * 3 + 2] = c.R;
      } else {
        const int perByte = 8 / bits;
        // The leftmost pixel takes the highest bits: at 4 bits x 0 is shifted by 4 and x 1 by 0.
        // The index must fit the depth, or it would run into its neighbour's bits.
        row[size_t(x / perByte)] |= uint8_t(index(x, y) << (8 - bits * (x % perByte + 1)));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace fixtures
