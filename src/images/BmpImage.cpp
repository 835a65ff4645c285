/*
 * Converts between uncompressed BMP data and pixels in memory. Both loaders wrap their input in an
 * image source and share DecodeBmp, which turns 1, 4, 8 or 24-bit rows into a 16-bit 5-5-5 pixel
 * buffer. The picture is stored in the record after the last row has been read, so a failed load
 * leaves the record's old image in place and reports sizes of 0. The writer works the other way
 * round and replaces the target file by a rename once the whole picture has been written.
 */
#include "images/BmpImage.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/PixelBuffer.h"
#include "images/ImageSource.h"
#include "images/SkinImage.h"
#include "kernel/HostFile.h"
#include "kernel/Ref.h"

namespace {

constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;
constexpr int32_t kLargestSide = 32767;  // a pixel buffer keeps 16-bit sizes

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Red lands in bits 10 to 14, green in 5 to 9, blue in 0 to 4. For 255, 128, 0 that is 31, 16, 0,
// or 0x7E00.
uint16_t Pack555(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

bool DecodeBmp(tSkinImage& record, tImageSource& source, int32_t& requestedWidth, int32_t& requestedHeight,
               int32_t& width, int32_t& height) {
  requestedWidth = requestedHeight = width = height = 0;
  uint8_t header[kFileHeaderSize + kInfoHeaderSize];
  if (source.Read(header, 2) != 2 || header[0] != 'B' || header[1] != 'M') return false;
  if (source.Read(header + 2, sizeof header - 2) != int32_t(sizeof header - 2)) return false;
  const uint32_t dataOffset = Le32(header + 10);
  const int32_t pictureWidth = int32_t(Le32(header + 18));
  const int32_t pictureHeight = int32_t(Le32(header + 22));
  const int32_t bits = Le16(header + 28);
  const uint32_t compression = Le32(header + 30);
  uint32_t coloursUsed = Le32(header + 46);
  if (compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  // A negative height, which BMP uses for rows stored top-down, is refused here. The upper limit
  // also keeps width times height within int32_t for the allocation below.
  if (pictureWidth < 1 || pictureHeight < 1 || pictureWidth > kLargestSide || pictureHeight > kLargestSide)
    return false;

  // Zero-filled, so a pixel index beyond the entries read from the file comes out black.
  uint8_t table[256][4] = {};
  int64_t consumed = sizeof header;
  if (bits <= 8) {
    // A count of 0 means the full table, so 4 bits give 16 entries or 64 bytes.
    const uint32_t entries = coloursUsed == 0 ? (1u << bits) : coloursUsed;
    if (entries > 256) return false;
    if (source.Read(table, int32_t(entries * 4)) != int32_t(entries * 4)) return false;
    consumed += entries * 4;
  }
  // The header's offset and the rows it promises must lie inside the file.
  const int64_t rowBytes = ((int64_t(pictureWidth) * bits + 31) / 32) * 4;
  const int64_t fileSize = source.Size();
  // The source is read forwards, so pixels cannot begin before the bytes already consumed: 54 +
  // 1024 = 1078 with a full 8-bit table.
  if (dataOffset < consumed || int64_t(dataOffset) > fileSize) return false;
  if (rowBytes * pictureHeight > fileSize - int64_t(dataOffset)) return false;
  if (!source.Skip(int64_t(dataOffset) - consumed)) return false;

  tRef<uint16_t> pixels;
  if (!pixels.Create(pictureWidth * pictureHeight)) return false;
  tRef<tPixelBuffer> image =
      tRef<tPixelBuffer>::New(PackSize(pictureWidth, pictureHeight), pixels, uint8_t(0));
  if (!image) return false;

  tRef<uint8_t> row;
  if (!row.Create(int32_t(rowBytes))) return false;
  // The file stores the bottom row first, so the buffer is filled from its last row upwards.
  for (int32_t y = pictureHeight - 1; y >= 0; --y) {
    if (source.Read(row.Get(), int32_t(rowBytes)) != int32_t(rowBytes)) return false;  // the file shrank
    uint16_t* target = pixels.Get() + int64_t(y) * pictureWidth;
    const uint8_t* in = row.Get();
    if (bits == 24) {
      for (int32_t x = 0; x < pictureWidth; ++x, in += 3) target[x] = Pack555(in[2], in[1], in[0]);
      continue;
    }
    const int32_t perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    for (int32_t x = 0; x < pictureWidth; ++x) {
      // The leftmost pixel sits in the highest bits: at 4 bits, x 0 is shifted by 4 and x 1 by 0.
      const int32_t shift = 8 - bits * (x % perByte + 1);
      const uint32_t index = (uint32_t(in[x / perByte]) >> shift) & mask;
      target[x] = Pack555(table[index][2], table[index][1], table[index][0]);
    }
  }
  record.Image = image;
  requestedWidth = width = pictureWidth;
  requestedHeight = height = pictureHeight;
  return true;
}

}  // namespace

bool LoadBmpFile(tSkinImage& record, int32_t handle, int32_t bitsPerPixel, int32_t& requestedWidth,
                 int32_t& requestedHeight, int32_t& width, int32_t& height) {
  requestedWidth = requestedHeight = width = height = 0;
  if (bitsPerPixel != 16) return false;
  tHandleImageSource source(handle);
  return DecodeBmp(record, source, requestedWidth, requestedHeight, width, height);
}

bool LoadBmpFromMemory(tSkinImage& record, const uint8_t* data, size_t size, int32_t& requestedWidth,
                       int32_t& requestedHeight, int32_t& width, int32_t& height) {
  tMemoryImageSource source(data, size);
  return DecodeBmp(record, source, requestedWidth, requestedHeight, width, height);
}

bool WriteBmpFile(const char* path, const void* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                  int32_t paletteSize, const uint32_t* palette) {
  if (!path || !pixels || width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
    return false;
  // 16-bit input is taken as 5-5-5 and written as 24-bit colour. Indexed input uses one whole byte
  // per pixel in memory, whatever its depth in the file.
  const bool trueColour = bitsPerPixel == 16;
  if (!trueColour && bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) return false;
  if (!trueColour && (paletteSize < 0 || paletteSize > (1 << bitsPerPixel) || (paletteSize > 0 && !palette)))
    return false;
  const int32_t fileBits = trueColour ? 24 : bitsPerPixel;
  // Rows are padded to four bytes: 10 pixels at 1 bit give (10 + 31) / 32 = 1 word, or 4 bytes.
  const int32_t rowBytes = ((width * fileBits + 31) / 32) * 4;
  const int32_t paletteBytes = trueColour ? 0 : paletteSize * 4;
  // The largest picture takes 32767 * 98304 bytes, which fits uint32_t but would overflow int32_t.
  const uint32_t imageSize = uint32_t(height) * uint32_t(rowBytes);
  const uint32_t offset = uint32_t(kFileHeaderSize + kInfoHeaderSize + paletteBytes);

  // Fields not set below stay 0, including the compression field, where 0 means uncompressed.
  uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {'B', 'M'};
  PutLe32(header + 2, offset + imageSize);
  PutLe32(header + 10, offset);
  PutLe32(header + 14, kInfoHeaderSize);
  PutLe32(header + 18, uint32_t(width));
  PutLe32(header + 22, uint32_t(height));
  PutLe16(header + 26, 1);
  PutLe16(header + 28, uint16_t(fileBits));
  PutLe32(header + 34, imageSize);
  PutLe32(header + 46, trueColour ? 0 : uint32_t(paletteSize));

  const std::string temporary = std::string(path) + ".new";
  const int32_t handle = PosixOpen(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (handle < 0) return false;
  bool ok = PosixWrite(handle, header, sizeof header) == int32_t(sizeof header);
  for (int32_t i = 0; ok && i < paletteSize && !trueColour; ++i) {
    // The lowest byte goes first: 0x112233 is stored as 33 22 11 00, which is blue, green, red.
    uint8_t entry[4] = {uint8_t(palette[i]), uint8_t(palette[i] >> 8), uint8_t(palette[i] >> 16), 0};
    ok = PosixWrite(handle, entry, 4) == 4;
  }
  tRef<uint8_t> row;
  ok = ok && row.Create(rowBytes);
  for (int32_t y = height - 1; ok && y >= 0; --y) {
    // Clearing is needed for each row because indexed pixels are combined with OR and the padding
    // is not written separately.
    std::memset(row.Get(), 0, size_t(rowBytes));
    uint8_t* out = row.Get();
    if (trueColour) {
      const uint16_t* in = static_cast<const uint16_t*>(pixels) + int64_t(y) * width;
      for (int32_t x = 0; x < width; ++x, out += 3) {
        // Five bits become the upper five of a byte, so 31 turns into 248, and Pack555 gives 31
        // again on loading.
        out[0] = uint8_t((in[x] & 0x1F) << 3);
        out[1] = uint8_t(((in[x] >> 5) & 0x1F) << 3);
        out[2] = uint8_t(((in[x] >> 10) & 0x1F) << 3);
      }
    } else {
      const uint8_t* in = static_cast<const uint8_t*>(pixels) + int64_t(y) * width;
      const int32_t perByte = 8 / bitsPerPixel;
      const uint32_t mask = (1u << bitsPerPixel) - 1;
      // Mirrors the shift in DecodeBmp: at 1 bit, x 9 goes to byte 1 with a shift of 6.
      for (int32_t x = 0; x < width; ++x)
        out[x / perByte] |= uint8_t((in[x] & mask) << (8 - bitsPerPixel * (x % perByte + 1)));
    }
    ok = PosixWrite(handle, row.Get(), rowBytes) == rowBytes;
  }
  // Data is committed and the handle closed before the rename, so the old file stays until the new
  // one is complete. A failure at any step, the rename included, removes the temporary file.
  ok = ok && PosixCommit(handle) == 0;
  PosixClose(handle);
  if (ok) ok = PosixRename(temporary.c_str(), path) == 0;
  if (!ok) PosixUnlink(temporary.c_str());
  return ok;
}
