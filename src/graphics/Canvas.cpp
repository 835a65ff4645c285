/*
 * Sets up a drawing surface over its own pixels, the shared screen array or the frame buffer, and
 * keeps the state that drawing reads. The constructor picks the pixels first, then sets the clip
 * rectangle and mask, and last adds the canvas's size to a global total, from which the destructor
 * takes the same amount. The setters fill in the current state, which PushState and PopState copy
 * to and from a fixed stack. The total and the shared buffer's flag change under the
 * graphics-state lock.
 */
#include "graphics/Canvas.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "graphics/GraphicsState.h"
#include "graphics/ImageStore.h"

#include "device/ScreenPresent.h"

namespace {

constexpr int32_t kSharedAccountedSize = tSharedScreenBuffer::kPixelWords * 2;  // 1,966,084

// The low 16 bits hold the width and the high 16 the height, both signed: 0x01E00320 is 800 x 480,
// and a low half of 0xFFFF is -1.
int32_t WidthOf(uint32_t packedSize) { return static_cast<int16_t>(packedSize & 0xFFFF); }
int32_t HeightOf(uint32_t packedSize) { return static_cast<int16_t>(packedSize >> 16); }

}  // namespace

std::atomic<int32_t> tCanvas::RopePhase{0};

int32_t tCanvas::AccountedSize(uint32_t packedSize, uint8_t maskFlag, int32_t mode, uint8_t eightBit) {
  if (mode == kCanvasSharedScreen) return kSharedAccountedSize;
  const int64_t width = std::max(WidthOf(packedSize), 0);
  const int64_t height = std::max(HeightOf(packedSize), 0);
  // At 32767 x 32767 the 16-bit pixels alone take 2,147,352,578 bytes, just within an int32_t; the
  // mask term goes past it, hence the 64-bit sum and the cap.
  int64_t size = width * height * (eightBit ? 1 : 2);
  if (maskFlag) size += (width + 31) * height / 32;
  return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

tRef<tCanvas> tCanvas::Find(const tResourceID& id) {
  tRef<tResourceObject> object;
  tResourceServer::GetObject(object, id);
  // The cast gives null both for a null object and for a resource of another kind, so callers need
  // only one test.
  return tRef<tCanvas>(dynamic_cast<tCanvas*>(object.Get()));
}

tCanvas::tCanvas(uint32_t packedSize, uint8_t maskFlag, int32_t mode, uint8_t eightBit) {
  const int32_t width = WidthOf(packedSize);
  const int32_t height = HeightOf(packedSize);
  const int32_t maskWords = width > 0 ? (width + 31) / 32 : 0;
  accounted_ = AccountedSize(packedSize, maskFlag, mode, eightBit);

  switch (mode) {
    case kCanvasSharedScreen: {
      tSharedScreenBuffer& shared = GraphicsState.SharedScreen();
      GraphicsState.Lock.Enter();
      shared.InUse = 1;
      // A canvas larger than the shared array would draw past it: it gets no
      // pixels instead.
      const bool fits =
          width > 0 && height > 0 &&
          int64_t(width) * height * (eightBit ? 1 : 2) <= int64_t(tSharedScreenBuffer::kPixelWords) * 2;
      if (shared.Pixels && fits) {
        sharedSize_ = accounted_;
        pixels_.Assign(packedSize, shared.Pixels, 1);
        // The shared mask is attached even when maskFlag is 0, provided its rows fit.
        if (shared.Mask && int64_t(maskWords) * height <= tSharedScreenBuffer::kMaskWords) {
          mask_ = shared.Mask;
          maskWordsPerRow_ = maskWords;
          maskFlag_ = 1;
        }
      } else {
        accounted_ = 0;
      }
      GraphicsState.Lock.Leave();
      break;
    }
    case kCanvasFrameBuffer: {
      // These pixels belong to the display, so they add nothing to the total.
      accounted_ = 0;
      uint16_t* frame = nullptr;
      GetFrameBufferPixels(&frame);
      // The frame buffer holds exactly one screen; a larger canvas would
      // draw past it.
      if (frame && width <= FrameWidth && height <= FrameHeight && !eightBit)
        pixels_.Assign(packedSize, tPixelArray(frame), 1);
      break;
    }
    case kCanvasWaitForDisplay:
      SyncDisplayLock();
      pixels_.SetSize(packedSize, 1, eightBit);
      break;
    default: pixels_.SetSize(packedSize, 1, eightBit); break;
  }

  eightBit_ = eightBit;
  pixels_.SetEightBit(eightBit);
  RefreshPixelBase();
  // Both clip ends are inclusive, so a width of 0 gives 0..-1, a range without pixels.
  state_.ClipX1 = 0;
  state_.ClipY1 = 0;
  state_.ClipX2 = static_cast<int16_t>(width - 1);
  state_.ClipY2 = static_cast<int16_t>(height - 1);

  // A mask already taken from the shared buffer is kept. An empty canvas gets the flag but no
  // mask.
  if (maskFlag && !mask_) {
    maskFlag_ = 1;
    if (width > 0 && height > 0) {
      maskWordsPerRow_ = maskWords;
      mask_.Allocate(maskWords * height);
    }
  }
  // Must follow the mask allocation, since a missing mask also makes the canvas unusable, and
  // precede the addition to the total.
  if (IsUnusable()) accounted_ = 0;

  GraphicsState.Lock.Enter();
  GraphicsState.CanvasTotal += accounted_;
  GraphicsState.Lock.Leave();
}

tCanvas::~tCanvas() {
  if (sharedSize_) {
    tSharedScreenBuffer& shared = GraphicsState.SharedScreen();
    GraphicsState.Lock.Enter();
    // The flag is cleared only if this canvas still holds the current shared array.
    if (pixels_.GetArray().Get() == shared.Pixels.Get()) shared.InUse = 0;
    GraphicsState.Lock.Leave();
  }
  if (accounted_) {
    GraphicsState.Lock.Enter();
    GraphicsState.CanvasTotal -= accounted_;
    GraphicsState.Lock.Leave();
  }
  // The members release the saved states, the pattern, the mask and the
  // pixels.
}

bool tCanvas::IsUnusable() const { return !pixels_.HasPixels() || (maskFlag_ && !mask_); }

// Renews the cached address; needed after any step that may change where the pixels lie.
void tCanvas::RefreshPixelBase() { pixelBase_ = pixels_.GetPixelBase(); }

void tCanvas::Present() {
  // The shell copies one whole screen from the array: only an array that
  // holds one may go.
  const bool holdsScreen =
      sharedSize_ > 0 || (!eightBit_ && int32_t(GetWidth()) * GetHeight() >= FrameWidth * FrameHeight);
  if (pixels_.HasPixels() && holdsScreen) {
    const uint16_t* frame = pixels_.Pixels16();
    PresentFrame(&frame);
  }
  RefreshPixelBase();
}

void tCanvas::SetColour(int32_t slot, uint16_t value) {
  if (slot < 0 || slot >= kColourSlotCount) return;
  state_.Colours[slot] = value;
}

// Only the low byte of entry counts, so 256 reads entry 0. The slot keeps the looked-up colour,
// not the entry number.
void tCanvas::SetColourDirect(int32_t slot, int32_t entry) {
  if (slot < 0 || slot >= kColourSlotCount) return;
  state_.Colours[slot] = GraphicsState.ColourTableEntry(static_cast<uint8_t>(entry));
}

void tCanvas::SetColourByIndex(int32_t slot, int32_t index) {
  if (slot < 0 || slot >= kColourSlotCount) return;
  state_.Colours[slot] = GraphicsState.ResolveColourIndex(index);
}

// Takes the corners in either order. A rectangle wholly outside leaves a reversed, empty range: on
// a canvas 800 wide, 900..950 becomes 900..799.
void tCanvas::SetClipRect(const tRect& rect) {
  int32_t x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  state_.ClipX1 = static_cast<int16_t>(std::max(x1, 0));
  state_.ClipX2 = static_cast<int16_t>(std::min(x2, GetWidth() - 1));
  state_.ClipY1 = static_cast<int16_t>(std::max(y1, 0));
  state_.ClipY2 = static_cast<int16_t>(std::min(y2, GetHeight() - 1));
}

void tCanvas::SelectFont(int32_t fontId) {
  fontId_ = fontId;
  if (fontId < 0 || fontId >= kFontIdCount) return;
  state_.FontMetrics = GetFontMetricsRecord(fontId);
  // Points into this canvas's own state. A saved copy keeps the same address, which fits again
  // once PopState has copied its record back.
  state_.Metrics = &state_.FontMetrics;
}

void tCanvas::SelectImageSet(uint32_t row) {
  // The parameter is unsigned, so this turns away negative rows too.
  if (row > 99) return;
  state_.ImageSet = GetImageSet(static_cast<int32_t>(row));
}

void tCanvas::SetFillPattern(int32_t image) {
  if (!state_.ImageSet) return;
  const int32_t count = state_.ImageSet->EntryCount();
  // With 10 images, 9 is the last one, 10 leaves the pattern as it was, and 11 falls back to image
  // 0.
  if (image < 0 || image == count) return;
  if (image > count) {
    // Numbers past the set fall back to its first image, when there is one.
    if (count == 0) return;
    image = 0;
  }
  const tImageEntry entry = state_.ImageSet->EntryAt(image);
  GraphicsState.Lock.Enter();
  state_.FillPattern = entry.Pixels;
  GraphicsState.Lock.Leave();
}

// Up to 32 the pattern's low bits are the dash itself: length 8 gives top bit 0x80. Beyond that
// only the pattern's bit width matters: 0xFF with length 40 gives a run of 8 and a countdown of
// 32.
void tCanvas::SetLineStyle(uint32_t pattern, int32_t length) {
  if (length <= 32) {
    state_.DashBits = pattern;
    // A length below 1 has no period: the bits run out once.
    state_.DashTopBit = length >= 1 ? 1u << (length - 1) : 0;
    state_.DashCountdown = 0;
    return;
  }
  const int32_t run = std::bit_width(pattern);
  state_.DashLength = length;
  state_.DashRun = run;
  state_.DashCountdown = length - run;
  state_.DashTopBit = 0;
  // A run of 32 is handled apart because shifting a 32-bit value by 32 is undefined.
  state_.DashBits = run >= 32 ? 0xFFFFFFFFu : (1u << run) - 1;
}

// An eleventh nested push is dropped without being counted, so pushes and pops pair up only within
// ten levels.
void tCanvas::PushState() {
  if (stackDepth_ > kStateStackDepth - 1) return;
  stack_[stackDepth_] = state_;
  ++stackDepth_;
}

void tCanvas::PopState() {
  if (stackDepth_ < 1) return;
  --stackDepth_;
  state_ = stack_[stackDepth_];
  // The saved record goes: its pattern reference with it.
  stack_[stackDepth_] = tDrawingState();
}

uint32_t* tCanvas::MaskRow(int32_t y) const {
  if (!mask_ || y < 0 || y >= GetHeight()) return nullptr;
  return mask_.Get() + int64_t(y) * maskWordsPerRow_;
}

// Gives the raw stored value, a colour-table entry on an 8-bit canvas and a colour on a 16-bit
// one. A 0 may also be a real pixel.
uint16_t tCanvas::ReadPixel(int32_t x, int32_t y) const {
  if (!pixels_.HasPixels() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 0;
  const int32_t index = pixels_.IndexOf(x, y);
  return eightBit_ ? pixels_.Pixels8()[index] : pixels_.Pixels16()[index];
}
