#include "images/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "graphics/Colours.h"
#include "kernel/Arena.h"
#include "kernel/KernelLock.h"

// libpng reports errors by a longjmp to the setjmp in ReadRows; every value
// that must survive the jump lives in the job record, and ReadRows owns no
// object with a destructor.

namespace {

constexpr uint32_t kPngImageLargestSide = 32767;      // sizes are kept in 16 bits
constexpr uint64_t kLargestArea = uint64_t(1) << 24;  // what a picture may claim before we decode it

struct tPngJob {
  const uint8_t* Data = nullptr;
  size_t Length = 0;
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
  if (count > job->Length - job->Position) png_error(png, "read past the end of the data");
  std::memcpy(out, job->Data + job->Position, count);
  job->Position += count;
}

void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void SilentWarning(png_structp, png_const_charp) {}

void FreeRows(tPngJob& job) {
  if (job.RowTable) LockedFree(job.RowTable);
  if (job.Rows) LockedFree(job.Rows);
  job.RowTable = nullptr;
  job.Rows = nullptr;
}

bool ReadRows(tPngJob& job) {
  job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (!job.Png) return false;
  job.Info = png_create_info_struct(job.Png);
  if (!job.Info) {
    png_destroy_read_struct(&job.Png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(job.Png))) {
    png_destroy_read_struct(&job.Png, &job.Info, nullptr);
    FreeRows(job);
    return false;
  }
  png_set_user_limits(job.Png, kPngImageLargestSide, kPngImageLargestSide);
  png_set_chunk_malloc_max(job.Png, 8u << 20);
  png_set_read_fn(job.Png, &job, ReadFromMemory);
  job.Position = 8;
  png_set_sig_bytes(job.Png, 8);
  png_read_info(job.Png, job.Info);
  job.Width = png_get_image_width(job.Png, job.Info);
  job.Height = png_get_image_height(job.Png, job.Info);
  if (uint64_t(job.Width) * job.Height > kLargestArea) png_error(job.Png, "picture too large");
  const int32_t colourType = png_get_color_type(job.Png, job.Info);
  const int32_t depth = png_get_bit_depth(job.Png, job.Info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.Png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.Png);
  if (png_get_valid(job.Png, job.Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job.Png);
  if (depth == 16) png_set_strip_16(job.Png);
  png_set_interlace_handling(job.Png);
  png_read_update_info(job.Png, job.Info);
  job.ColourType = png_get_color_type(job.Png, job.Info);
  job.RowBytes = png_get_rowbytes(job.Png, job.Info);
  job.Rows = static_cast<uint8_t*>(LockedMalloc(job.RowBytes * job.Height));
  job.RowTable = static_cast<png_bytep*>(LockedMalloc(sizeof(png_bytep) * job.Height));
  if (!job.Rows || !job.RowTable) png_error(job.Png, "out of memory");
  for (uint32_t y = 0; y < job.Height; ++y) job.RowTable[y] = job.Rows + size_t(y) * job.RowBytes;
  png_read_image(job.Png, job.RowTable);
  png_read_end(job.Png, nullptr);
  png_destroy_read_struct(&job.Png, &job.Info, nullptr);
  return true;
}

}  // namespace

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
