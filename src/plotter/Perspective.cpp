// The perspective renderer: the flat chart picture resampled row by row into
// a picture tilted back towards a horizon, with sky above the last row of
// the chart and ground where the flat picture ends.

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/ResourceID.h"
#include "plotter/Rgb555.h"
#include "plotter/Viewport.h"

namespace {

// One pass of DrawPerspective over raw 16-bit rows. Every source read is
// bounded by the source canvas (outside reads as ground) and every write by
// the target canvas.
class tPerspectivePass {
public:
  tPerspectivePass(const tCanvas& from, tCanvas& to, int32_t width, int32_t height, int32_t base)
      : src_(from.GetPixels().Pixels16()),
        srcWidth_(from.GetWidth()),
        srcHeight_(from.GetHeight()),
        srcPitch_(from.GetPixels().GetPitch()),
        dst_(to.GetPixels().Pixels16()),
        dstWidth_(to.GetWidth()),
        dstHeight_(to.GetHeight()),
        dstPitch_(to.GetPixels().GetPitch()),
        w_(width),
        h_(height),
        b_(base),
        half_(width / 2) {}

  void Run(tScreenPoint32 target, tScreenPoint32 source, bool smooth) {
    targetX_ = target.x;
    sourceX_ = source.x;
    int64_t previous = 0;
    for (int32_t i = 0; i < h_; ++i) {
      const int64_t step = int64_t(b_) * 1024 / (h_ - i);  // 10-bit fixed point
      const int64_t row = h_ - ((i * step) >> 10) - 190;
      if (i == 0) previous = row;
      const int64_t sourceRow = source.y + row;
      const int64_t destRow = int64_t(target.y) + h_ - 1 - i;
      if (sourceRow <= 1) {
        // The chart ends below the horizon: sky from here to the top.
        for (int64_t y = target.y; y <= destRow; ++y) FillRow(y, kPerspectiveSky);
        return;
      }
      if (sourceRow >= srcHeight_)
        FillRow(destRow, kPerspectiveGround);
      else if (destRow >= 0 && destRow < dstHeight_)
        Resample(i, step, sourceRow, previous - row, smooth, dst_ + destRow * dstPitch_);
      previous = row;
    }
  }

private:
  uint16_t At(int64_t x, int64_t y) const {
    if (x < 0 || x >= srcWidth_ || y < 0 || y >= srcHeight_) return kPerspectiveGround;
    return src_[y * srcPitch_ + x];
  }

  void FillRow(int64_t y, uint16_t colour) {
    if (y < 0 || y >= dstHeight_) return;
    const int64_t first = std::max<int64_t>(targetX_, 0),
                  last = std::min<int64_t>(int64_t(targetX_) + w_, dstWidth_);
    if (first < last) FillWords(dst_ + y * dstPitch_ + first, int32_t(last - first), 1, dstPitch_, colour);
  }

  // The destination columns j (about the picture's centre) that lie on the
  // target canvas.
  void Columns(int64_t& firstJ, int64_t& endJ) const {
    const int64_t centre = int64_t(targetX_) + half_;
    firstJ = std::max<int64_t>(-half_, -centre);
    endJ = std::min<int64_t>(half_, dstWidth_ - centre);
  }

  // Destination row `line`, column j about the picture's centre, is
  // line[at + j].
  void Resample(int32_t i, int64_t step, int64_t row, int64_t skipped, bool smooth, uint16_t* line) {
    int64_t firstJ = 0, endJ = 0;
    Columns(firstJ, endJ);
    if (firstJ >= endJ) return;
    const int64_t at = int64_t(targetX_) + half_;
    const int64_t centre = int64_t(sourceX_) + half_;
    if (!smooth) {
      for (int64_t j = firstJ; j < endJ; ++j) line[at + j] = At(centre + ((j * step) >> 10), row);
    } else if (skipped >= 3) {
      // Rows were skipped since the last destination row: average a run of
      // samples below the row, at most 16, the stride doubling beyond.
      int64_t n = skipped, stride = 1;
      while (n > 16) n >>= 1, stride <<= 1;
      const int32_t count = n >= 16 ? 16 : n >= 8 ? 8 : n >= 4 ? 4 : 2;
      for (int64_t j = firstJ; j < endJ; ++j) {
        const int64_t x = centre + ((j * step) >> 10);
        tRgbSums sums;
        for (int32_t k = 0; k < count; ++k) AddRGB555(At(x, row + k * stride), sums);
        line[at + j] = PackRGB555Average(sums, count);
      }
    } else {
      // Blend the four neighbours in quarter steps: the right column and the
      // row above take the fractions.
      const int32_t fy = int32_t(((i * step) >> 8) & 3);
      for (int64_t j = firstJ; j < endJ; ++j) {
        const int64_t position = j * step, x = centre + (position >> 10);
        const int32_t fx = int32_t((position >> 8) & 3);
        const uint16_t p00 = At(x, row), p01 = At(x + 1, row), p10 = At(x, row - 1), p11 = At(x + 1, row - 1);
        if (p00 == p01 && p00 == p10 && p00 == p11) {
          line[at + j] = p00;
          continue;
        }
        tRgbSums sums;
        AddRGB555Weighted(p00, (4 - fx) * (4 - fy), sums);
        AddRGB555Weighted(p01, fx * (4 - fy), sums);
        AddRGB555Weighted(p10, (4 - fx) * fy, sums);
        AddRGB555Weighted(p11, fx * fy, sums);
        line[at + j] = PackRGB555Average(sums, 16);
      }
    }
  }

  const uint16_t* src_;
  int32_t srcWidth_, srcHeight_, srcPitch_;
  uint16_t* dst_;
  int32_t dstWidth_, dstHeight_, dstPitch_;
  int32_t w_, h_, b_, half_;
  int32_t targetX_ = 0, sourceX_ = 0;
};

bool Usable(const tCanvas* canvas) {
  return canvas && !canvas->IsEightBit() && canvas->GetPixels().HasPixels() && canvas->GetWidth() > 0 &&
         canvas->GetHeight() > 0;
}

}  // namespace

void tViewport::DrawPerspective(tPackageGraphics& target, tScreenPoint32 targetOffset,
                                tScreenPoint32 sourceOffset, const tResourceID& source, bool smooth) const {
  const int32_t base = PerspectiveBase();
  if (base <= 0 || perspectiveSize.first <= 0) return;
  tCanvas* to = target.GetCanvas();
  tRef<tResourceObject> object;
  tResourceServer::GetObject(object, source);
  const tCanvas* from = dynamic_cast<const tCanvas*>(object.Get());
  if (!Usable(to) || !Usable(from)) return;
  // The plotter copies frames into the source under the same lock.
  tLockScope lock(CanvasCopyLock());
  tPerspectivePass(*from, *to, perspectiveSize.first, perspectiveSize.second, base)
      .Run(targetOffset, sourceOffset, smooth);
}
