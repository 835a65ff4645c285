/*
 * Decodes PNG data held in memory into RGB555 pixels through libpng. DecodePngPixels uses
 * ReadScaled, which can shrink the picture to given bounds and packs rows as they arrive.
 * tPngImage::Decode uses ReadRows, which keeps the whole picture, and splits it into a pixel array
 * and an alpha array kept in the object. Both paths check the signature first and share
 * ReadHeader, which sets the limits and turns every format into 8-bit samples.
 */
#include "images/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "graphics/Colours.h"
#include "kernel/Arena.h"
#include "kernel/KernelLock.h"

// libpng reports errors by a longjmp to the setjmp in ReadRows; every value
// that must survive the jump lives in the job record, and ReadRows owns no
// object with a destructor.

namespace {

struct tPngJob {
  const uint8_t* Data = nullptr;
  size_t Length = 0;
  // Never more than Length: it starts at 8, both callers refuse shorter data, and ReadFromMemory
  // advances it only by what is left.
  size_t Position = 0;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  uint8_t* Rows = nullptr;  // row bytes x height, from the arena
  png_bytep* RowTable = nullptr;
  uint32_t Width = 0;
  uint32_t Height = 0;
  int32_t ColourType = 0;
  size_t RowBytes = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  tPngJob* job = static_cast<tPngJob*>(png_get_io_ptr(png));
  // Compared with the remaining length, not as Position + count, so a huge count cannot overflow
  // the test. png_error does not return.
  if (count > job->Length - job->Position) png_error(png, "read past the end of the data");
  std::memcpy(out, job->Data + job->Position, count);
  job->Position += count;
}

// libpng requires its error function not to return; the jump lands in the setjmp of ReadRows or
// ReadScaled.
void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void SilentWarning(png_structp, png_const_charp) {}

// Works for any mix of allocated and missing blocks, and clears the pointers so that a second call
// does nothing. The error paths rely on both.
void FreeRows(tPngJob& job) {
  if (job.RowTable) LockedFree(job.RowTable);
  if (job.Rows) LockedFree(job.Rows);
  job.RowTable = nullptr;
  job.Rows = nullptr;
}

// The picture's first bytes up to its row format, for the row readers;
// called under the job's setjmp.
void ReadHeader(tPngJob& job) {
  // The limits must be in place before png_read_info, which is where the library meets the
  // picture's size and its chunks.
  png_set_user_limits(job.Png, kPngLargestSide, kPngLargestSide);
  png_set_chunk_malloc_max(job.Png, 8u << 20);
  png_set_read_fn(job.Png, &job, ReadFromMemory);
  // The caller has already compared the 8 signature bytes, so reading starts behind them and
  // png_set_sig_bytes tells the library not to expect them.
  job.Position = 8;
  png_set_sig_bytes(job.Png, 8);
  png_read_info(job.Png, job.Info);
  job.Width = png_get_image_width(job.Png, job.Info);
  job.Height = png_get_image_height(job.Png, job.Info);
  // Two sides that are each allowed can still give too many pixels. The 64-bit product cannot
  // wrap.
  if (uint64_t(job.Width) * job.Height > uint64_t(kPngLargestArea)) png_error(job.Png, "picture too large");
  const int32_t colourType = png_get_color_type(job.Png, job.Info);
  const int32_t depth = png_get_bit_depth(job.Png, job.Info);
  // These conversions leave 8-bit samples in grey or RGB, with or without alpha, which is all that
  // PackRow and tPngImage::Decode handle. Palette entries become RGB, transparency chunks become
  // an alpha channel, and 16-bit samples lose their low byte.
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.Png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.Png);
  if (png_get_valid(job.Png, job.Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job.Png);
  if (depth == 16) png_set_strip_16(job.Png);
}

// The library's read and info structures of a job; false, with neither
// left, when one cannot be made.
bool CreateReader(tPngJob& job) {
  // The error function is given at creation, so it is in force from then on, but its jump needs a
  // target: the caller must do its setjmp before any further library call that can fail.
  job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (!job.Png) return false;
  job.Info = png_create_info_struct(job.Png);
  if (!job.Info) {
    png_destroy_read_struct(&job.Png, nullptr, nullptr);
    return false;
  }
  return true;
}

// On success Rows and RowTable belong to the caller, who must call FreeRows. On failure everything
// has been released already.
bool ReadRows(tPngJob& job) {
  if (!CreateReader(job)) return false;
  if (setjmp(png_jmpbuf(job.Png))) {
    png_destroy_read_struct(&job.Png, &job.Info, nullptr);
    FreeRows(job);
    return false;
  }
  ReadHeader(job);
  png_set_interlace_handling(job.Png);
  // Applies the conversions to the info structure, so colour type and row size are read after it.
  // A row of 100 palette pixels at 4 bits takes 50 bytes in the file but 300 as RGB.
  png_read_update_info(job.Png, job.Info);
  job.ColourType = png_get_color_type(job.Png, job.Info);
  job.RowBytes = png_get_rowbytes(job.Png, job.Info);
  job.Rows = static_cast<uint8_t*>(LockedMalloc(job.RowBytes * job.Height));
  job.RowTable = static_cast<png_bytep*>(LockedMalloc(sizeof(png_bytep) * job.Height));
  // Either allocation may have succeeded alone; the jump leads to FreeRows, which releases
  // whichever exists.
  if (!job.Rows || !job.RowTable) png_error(job.Png, "out of memory");
  for (uint32_t y = 0; y < job.Height; ++y) job.RowTable[y] = job.Rows + size_t(y) * job.RowBytes;
  png_read_image(job.Png, job.RowTable);
  // Reads on to the end of the stream, so damage behind the pixel data fails the decode as well.
  png_read_end(job.Png, nullptr);
  png_destroy_read_struct(&job.Png, &job.Info, nullptr);
  return true;
}

// One decoded row (after ReadHeader's expansions) into RGB555, the column
// of each of the columns output pixels picked by nearest neighbour.
void PackRow(const tPngJob& job, const uint8_t* in, uint16_t* out, int32_t columns) {
  const int32_t channels = job.ColourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                           : job.ColourType == PNG_COLOR_TYPE_RGB        ? 3
                           : job.ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                         : 1;
  const int64_t sourceColumns = job.Width;
  for (int32_t x = 0; x < columns; ++x) {
    // First and last columns map onto each other: 9 source columns into 5 give 0, 2, 4, 6 and 8. A
    // single output column takes column 0 and avoids dividing by zero.
    const int64_t source = columns == 1 ? 0 : int64_t(x) * (sourceColumns - 1) / (columns - 1);
    const uint8_t* pixel = in + source * channels;
    // Alpha is skipped, not blended: a transparent pixel gets the colour stored in the file.
    out[x] = channels >= 3 ? PackRGB555(pixel[0], pixel[1], pixel[2], true)
                           : PackRGB555(pixel[0], pixel[0], pixel[0], true);
  }
}

struct tScaledPngJob {
  tPngJob Png;
  // Bounds for the output; unless both are above zero the picture keeps its own size.
  // InterlacedBytes limits the row memory for interlaced pictures only.
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;
  int64_t InterlacedBytes = 0;
  tRef<uint16_t>* Pixels = nullptr;
  int32_t OutWidth = 0;
  int32_t OutHeight = 0;
};

// A picture without interlacing needs memory for one source row only, while an interlaced one
// needs them all, as its passes return to the same rows.
bool ReadScaled(tScaledPngJob& scaled) {
  tPngJob& job = scaled.Png;
  if (!CreateReader(job)) return false;
  if (setjmp(png_jmpbuf(job.Png))) {
    png_destroy_read_struct(&job.Png, &job.Info, nullptr);
    FreeRows(job);
    // The output array may be half filled when an error strikes, so it is dropped with the rows.
    scaled.Pixels->Clear();
    return false;
  }
  ReadHeader(job);
  const bool interlaced = png_get_interlace_type(job.Png, job.Info) != PNG_INTERLACE_NONE;
  png_set_interlace_handling(job.Png);
  png_read_update_info(job.Png, job.Info);
  job.ColourType = png_get_color_type(job.Png, job.Info);
  job.RowBytes = png_get_rowbytes(job.Png, job.Info);

  // The output: the picture's own size, or fitted into the bounds.
  int64_t outWidth = job.Width, outHeight = job.Height;
  const bool bounded = scaled.MaxWidth > 0 && scaled.MaxHeight > 0;
  // Pictures are only shrunk. 3000 x 2000 into 600 x 600 gives s = 0.2 and an output of 600 x 400.
  if (bounded && (outWidth > scaled.MaxWidth || outHeight > scaled.MaxHeight)) {
    const double s =
        std::min(double(scaled.MaxWidth) / double(job.Width), double(scaled.MaxHeight) / double(job.Height));
    // Rounding can reach zero on thin pictures: 5000 x 2 into 500 x 500 would give a height of 0,
    // which the clamp raises to 1.
    outWidth = std::clamp<int64_t>(std::llround(job.Width * s), 1, scaled.MaxWidth);
    outHeight = std::clamp<int64_t>(std::llround(job.Height * s), 1, scaled.MaxHeight);
  }
  // This also keeps the element count below within int32_t: 32767 x 32767 = 1073676289.
  if (outWidth > INT16_MAX || outHeight > INT16_MAX) png_error(job.Png, "picture too large");
  const uint64_t rowsBytes = uint64_t(job.RowBytes) * (interlaced ? job.Height : 1);
  // A zero or negative allowance refuses interlaced pictures altogether.
  if (interlaced && rowsBytes > uint64_t(std::max<int64_t>(scaled.InterlacedBytes, 0)))
    png_error(job.Png, "interlaced picture too large");
  if (!scaled.Pixels->Create(int32_t(outWidth * outHeight))) png_error(job.Png, "out of memory");
  job.Rows = static_cast<uint8_t*>(LockedMalloc(size_t(rowsBytes)));
  if (!job.Rows) png_error(job.Png, "out of memory");
  uint16_t* out = scaled.Pixels->Get();

  // The first source row that reaches an output row fills it.
  int32_t nextRow = 0;
  // Must be called with y rising from 0. As the output has no more rows than the source, the
  // target grows by at most one per call and no output row is missed: 5 rows into 3 give targets
  // 0, 0, 1, 1, 2, so rows 0, 2 and 4 are used.
  auto take = [&](uint32_t y, const uint8_t* row) {
    const int64_t target =
        outHeight == 1 || job.Height == 1 ? 0 : int64_t(y) * (outHeight - 1) / (job.Height - 1);
    if (target != nextRow) return;
    PackRow(job, row, out + target * outWidth, int32_t(outWidth));
    ++nextRow;
  };
  if (interlaced) {
    job.RowTable = static_cast<png_bytep*>(LockedMalloc(sizeof(png_bytep) * job.Height));
    if (!job.RowTable) png_error(job.Png, "out of memory");
    for (uint32_t y = 0; y < job.Height; ++y) job.RowTable[y] = job.Rows + size_t(y) * job.RowBytes;
    png_read_image(job.Png, job.RowTable);
    for (uint32_t y = 0; y < job.Height; ++y) take(y, job.RowTable[y]);
  } else {
    for (uint32_t y = 0; y < job.Height; ++y) {
      // Each row overwrites the last one in the same buffer, so take must pack it before the next
      // read. Rows that fill nothing still have to be read, because the data is sequential.
      png_read_row(job.Png, job.Rows, nullptr);
      take(y, job.Rows);
    }
  }
  png_read_end(job.Png, nullptr);
  png_destroy_read_struct(&job.Png, &job.Info, nullptr);
  FreeRows(job);
  scaled.OutWidth = int32_t(outWidth);
  scaled.OutHeight = int32_t(outHeight);
  return true;
}

}  // namespace

bool DecodePngPixels(const uint8_t* data, size_t length, int32_t maxWidth, int32_t maxHeight,
                     int64_t interlacedBytes, tRef<uint16_t>& pixels, int32_t& width, int32_t& height) {
  pixels.Clear();
  width = height = 0;
  // The length test comes first, since the comparison reads 8 bytes.
  if (!data || length < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  tScaledPngJob job;
  job.Png.Data = data;
  job.Png.Length = length;
  job.MaxWidth = maxWidth;
  job.MaxHeight = maxHeight;
  job.InterlacedBytes = interlacedBytes;
  job.Pixels = &pixels;
  if (!ReadScaled(job)) return false;
  width = job.OutWidth;
  height = job.OutHeight;
  return true;
}

void tPngImage::Reset() {
  lock_.Enter();
  decoded_ = 0;
  pixels_.Clear();
  alpha_.Clear();
  pixelsWidth_ = pixelsHeight_ = alphaWidth_ = alphaHeight_ = 0;
  lock_.Leave();
}

bool tPngImage::Decode(const uint8_t* data, size_t length) {
  lock_.Enter();
  // Clears the old picture before anything can fail, so a failed decode leaves the object empty
  // and not with the previous picture.
  Reset();  // the lock is recursive: Reset enters it again
  if (!data || length < 8 || png_sig_cmp(data, 0, 8) != 0) {
    lock_.Leave();
    return false;
  }
  tPngJob job;
  job.Data = data;
  job.Length = length;
  if (!ReadRows(job)) {
    lock_.Leave();
    return false;
  }
  const int32_t area = int32_t(job.Width * job.Height);
  tRef<uint16_t> pixels;
  tRef<uint8_t> alpha;
  // Both arrays are built in locals and handed to the members only when complete, so the failure
  // paths have no half-made picture to undo.
  if (!pixels.Create(area) || !alpha.Create(area)) {
    FreeRows(job);
    lock_.Leave();
    return false;
  }
  for (uint32_t y = 0; y < job.Height; ++y) {
    const uint8_t* in = job.RowTable[y];
    uint16_t* outPixels = pixels.Get() + size_t(y) * job.Width;
    uint8_t* outAlpha = alpha.Get() + size_t(y) * job.Width;
    for (uint32_t x = 0; x < job.Width; ++x) {
      // Formats without an alpha channel keep 255, fully opaque.
      uint8_t r = 0, g = 0, b = 0, a = 255;
      switch (job.ColourType) {
        case PNG_COLOR_TYPE_GRAY: r = g = b = *in++; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          r = g = b = *in++;
          a = *in++;
          break;
        case PNG_COLOR_TYPE_RGB:
          r = in[0], g = in[1], b = in[2];
          in += 3;
          break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
          r = in[0], g = in[1], b = in[2], a = in[3];
          in += 4;
          break;
        default: break;
      }
      outPixels[x] = PackRGB555(r, g, b, true);
      outAlpha[x] = a;
    }
  }
  FreeRows(job);
  pixels_ = pixels;
  alpha_ = alpha;
  pixelsWidth_ = alphaWidth_ = int16_t(job.Width);
  pixelsHeight_ = alphaHeight_ = int16_t(job.Height);
  decoded_ = 1;
  lock_.Leave();
  return true;
}

// After Reset or a failed Decode the array is empty and both sizes are 0.
void tPngImage::GetPixels(tRef<uint16_t>& pixels, int16_t& width, int16_t& height) {
  tKernelLockScope lock;
  pixels = pixels_;
  width = pixelsWidth_;
  height = pixelsHeight_;
}

void tPngImage::GetAlpha(tRef<uint8_t>& alpha, int16_t& width, int16_t& height) {
  tKernelLockScope lock;
  alpha = alpha_;
  width = alphaWidth_;
  height = alphaHeight_;
}
