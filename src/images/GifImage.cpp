/*
 * Turns the bytes of a GIF file into a chain of full-canvas RGB555 pictures in two stages.
 * DecodeGifData walks the blocks with a bounded reader and links one GifFrame of palette indices
 * per image; DecodeImageData fills it, pulling codes through tCodeReader and placing indices
 * through tPixelCursor. ComposeFrames then paints the frames in file order, since what lies under
 * a frame depends on the disposal of the one before it. The frame list is temporary:
 * ComposeAndFree releases it whether or not composing worked.
 */
#include "images/GifImage.h"

#include <cstring>
#include <new>

#include "graphics/PixelBuffer.h"
#include "images/SkinImage.h"
#include "kernel/Arena.h"
#include "kernel/HostFile.h"
#include "kernel/Ref.h"

namespace {

constexpr int32_t kGifImageLargestSide = 32767;  // a pixel buffer keeps 16-bit sizes
constexpr int32_t kTableSize = 4096;
constexpr int32_t kStackSize = 8192;
constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

uint16_t GifImageLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The file's bytes with a read position; reads never pass the end.
struct tGifReader {
  const uint8_t* Position;
  const uint8_t* End;
  size_t Left() const { return size_t(End - Position); }
  bool Take(size_t n, const uint8_t*& bytes) {
    if (Left() < n) return false;
    bytes = Position;
    Position += n;
    return true;
  }
  int32_t Byte() { return Position < End ? *Position++ : -1; }
  // Skips data sub-blocks up to and including the zero-length one.
  void SkipSubBlocks() {
    for (;;) {
      const int32_t n = Byte();
      if (n <= 0) return;
      Position += size_t(n) < Left() ? size_t(n) : Left();
    }
  }
};

// Codes least-significant bit first across data sub-blocks.
struct tCodeReader {
  tGifReader& Data;
  int32_t BlockLeft = 0;
  bool Terminated = false;  // the zero-length block was read
  uint32_t Bits = 0;
  int32_t BitCount = 0;

  explicit tCodeReader(tGifReader& data) : Data(data) {}
  // Returns the next size bits as a code, or -1 once the data is over. A sub-block may end in the
  // middle of a code, so BlockLeft is checked for each byte. With codes of at most 12 bits, Bits
  // holds at most 11 + 8 = 19 of them.
  int32_t Read(int32_t size) {
    while (BitCount < size) {
      if (BlockLeft == 0) {
        if (Terminated) return -1;
        const int32_t n = Data.Byte();
        if (n <= 0) {
          Terminated = true;
          return -1;
        }
        BlockLeft = n;
      }
      const int32_t byte = Data.Byte();
      if (byte < 0) {
        Terminated = true;
        return -1;
      }
      Bits |= uint32_t(byte) << BitCount;
      BitCount += 8;
      --BlockLeft;
    }
    // With size 3 and the byte 0x4C (01001100), the first code is 100 = 4, the next 001 = 1, and
    // the bits 01 wait for the next byte.
    const int32_t code = int32_t(Bits & ((1u << size) - 1));
    Bits >>= size;
    BitCount -= size;
    return code;
  }
  // Leaves the reader just behind the image's zero-length block, where DecodeGifData expects the
  // next block marker. Terminated must be checked first: skipping again after the end block was
  // read would swallow the blocks that follow.
  void SkipRest() {
    if (Terminated) return;
    Data.Position += size_t(BlockLeft) < Data.Left() ? size_t(BlockLeft) : Data.Left();
    BlockLeft = 0;
    Data.SkipSubBlocks();
    Terminated = true;
  }
};

// Where the next index of a frame goes, row by row or in the four passes.
struct tPixelCursor {
  GifFrame& Frame;
  int32_t X = 0, Y = 0, Pass = 0;
  bool Done;
  explicit tPixelCursor(GifFrame& frame) : Frame(frame), Done(frame.Width < 1 || frame.Height < 1) {}
  // A pixel outside the clip rectangle is not stored but still takes its place in the row. Once
  // Done is set, surplus data has no effect and cannot run past Pixels.
  void Put(uint8_t index) {
    if (Done) return;
    if (X >= Frame.ClipLeft && X <= Frame.ClipRight && Y >= Frame.ClipTop && Y <= Frame.ClipBottom)
      Frame.Pixels[int64_t(Y) * Frame.Width + X] = index;
    Frame.EntryOpen[index] = 0;
    if (++X < Frame.Width) return;
    X = 0;
    if (!Frame.Interlaced) {
      Done = ++Y >= Frame.Height;
      return;
    }
    // For a height of 10 this gives rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A height of
    // 2 skips two whole passes, hence the loop below.
    Y += kPassStep[Pass];
    while (Y >= Frame.Height) {
      if (++Pass > 3) {
        Done = true;
        return;
      }
      Y = kPassStart[Pass];
    }
  }
};

// One image's LZW data. The tables live in this decode's frame, so decodes
// on several tasks never meet.
void DecodeImageData(tGifReader& data, GifFrame& frame) {
  const int32_t minimumCodeSize = data.Byte();
  tCodeReader codes(data);
  // The limit of 11 keeps the starting width at 12 bits and the clear and end codes inside the
  // table.
  if (minimumCodeSize < 1 || minimumCodeSize > 11) {
    codes.SkipRest();
    return;
  }
  uint16_t prefix[kTableSize];
  uint8_t suffix[kTableSize];
  uint8_t stack[kStackSize];
  // For a minimum code size of 8: literals 0 to 255, clear 256, end 257, first free entry 258,
  // codes 9 bits wide.
  const int32_t clearCode = 1 << minimumCodeSize;
  const int32_t endCode = clearCode + 1;
  int32_t codeSize = minimumCodeSize + 1;
  int32_t nextCode = clearCode + 2;
  int32_t previous = -1;
  uint8_t first = 0;
  tPixelCursor cursor(frame);
  bool ended = false;
  while (!cursor.Done) {
    int32_t code = codes.Read(codeSize);
    if (code < 0) break;
    if (code == clearCode) {
      codeSize = minimumCodeSize + 1;
      nextCode = clearCode + 2;
      previous = -1;
      continue;
    }
    if (code == endCode) {
      ended = true;
      break;
    }
    if (previous < 0) {
      if (code > clearCode) break;  // a string before the table holds one
      first = uint8_t(code);
      cursor.Put(first);
      previous = code;
      continue;
    }
    const int32_t incoming = code;
    int32_t depth = 0;
    // Entries from nextCode on are not filled in yet, so only nextCode itself, the entry about to
    // be made, can be resolved.
    if (code > nextCode) break;
    // That code stands for the previous string plus its own first byte. With a minimum size of 2,
    // the codes 4 (clear), 1, 6 reach this with nextCode 6 and previous 1: the output is 1, then 1
    // 1, and entry 6 becomes prefix 1, suffix 1.
    if (code == nextCode) {
      stack[depth++] = first;
      code = previous;
    }
    // Walks from the string's end to its start, so popping the stack restores the order. Each
    // prefix is a lower code than its entry, which ends the walk.
    while (code > clearCode) {
      if (depth >= kStackSize - 1) break;
      stack[depth++] = suffix[code];
      code = prefix[code];
    }
    if (code >= clearCode) break;  // the stack filled up
    first = uint8_t(code);
    stack[depth++] = first;
    // A full table stays as it is until a clear code comes; the codes remain 12 bits wide and are
    // still decoded with it.
    if (nextCode < kTableSize) {
      prefix[nextCode] = uint16_t(previous);
      suffix[nextCode] = first;
      ++nextCode;
      // The width grows as soon as the next free code needs another bit: at nextCode 8, 3-bit
      // codes become 4-bit ones.
      if (nextCode == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    previous = incoming;
    while (depth > 0) cursor.Put(stack[--depth]);
  }
  if (!ended) codes.Read(codeSize);  // the end code
  codes.SkipRest();
}

// Makes a frame whose indices are all 0, so pixels that damaged data never reaches have a defined
// value. A frame without area keeps Pixels null. The caller owns the result and releases it
// through FreeGifFrames.
GifFrame* NewFrame(int32_t width, int32_t height) {
  void* block = AllocateBlock(sizeof(GifFrame));
  if (!block) return nullptr;
  GifFrame* frame = ::new (block) GifFrame();
  const size_t bytes = size_t(width) * size_t(height);
  if (bytes) {
    frame->Pixels = static_cast<uint8_t*>(AllocateBlock(bytes));
    if (!frame->Pixels) {
      frame->~GifFrame();
      FreeBlock(block);
      return nullptr;
    }
    std::memset(frame->Pixels, 0, bytes);
  }
  frame->Width = width;
  frame->Height = height;
  frame->ClipRight = width - 1;
  frame->ClipBottom = height - 1;
  for (int32_t& open : frame->EntryOpen) open = 1;
  return frame;
}

struct tColourTable {
  int32_t Red[256] = {}, Green[256] = {}, Blue[256] = {};
};

bool ReadColourTable(tGifReader& data, int32_t entries, tColourTable& table) {
  const uint8_t* bytes;
  if (!data.Take(size_t(entries) * 3, bytes)) return false;
  table = tColourTable();
  for (int32_t i = 0; i < entries; ++i) {
    table.Red[i] = bytes[i * 3];
    table.Green[i] = bytes[i * 3 + 1];
    table.Blue[i] = bytes[i * 3 + 2];
  }
  return true;
}

uint16_t Rgb555Of(const GifFrame& frame, uint8_t index) {
  // Each channel keeps its top 5 bits. Red 0, green 56, blue 232 gives 7 << 5 | 29 = 253, which is
  // turned into 252, one step less blue.
  const uint16_t value =
      uint16_t((frame.Red[index] >> 3) << 10 | (frame.Green[index] >> 3) << 5 | frame.Blue[index] >> 3);
  return value >= 253 && value <= 255 ? 252 : value;  // never the transparent marker
}

void ClearOutputs(int32_t& a, int32_t& b, int32_t& c, int32_t& d) { a = b = c = d = 0; }

}  // namespace

// Returns the frames in file order. Once there are frames, cut-off data or a failed allocation
// ends the parse but keeps them. The caller frees the list.
GifFrame* DecodeGifData(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  tGifReader reader{data, data + size};
  const uint8_t* header;
  if (!reader.Take(6, header)) return nullptr;
  if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return nullptr;
  const uint8_t* screen;
  if (!reader.Take(7, screen)) return nullptr;
  tColourTable global;
  // The low three bits n stand for 2 << n entries: 7 gives 256 colours, 768 bytes.
  if ((screen[4] & 0x80) && !ReadColourTable(reader, 2 << (screen[4] & 7), global)) return nullptr;

  GifFrame* first = nullptr;
  GifFrame* last = nullptr;
  // Extensions come ahead of the image they describe, so their values wait here. The transparent
  // index serves one image and is reset; delay, disposal and loop count hold until another
  // extension replaces them.
  int32_t transparent = -1, delay = 0, disposal = 1, loopCount = 0;
  for (;;) {
    const int32_t byte = reader.Byte();
    if (byte < 0 || byte == 0x3B) return first;
    if (byte == 0x21) {
      const int32_t label = reader.Byte();
      const int32_t length = reader.Byte();
      const uint8_t* block;
      if (length <= 0 || !reader.Take(size_t(length), block)) continue;
      if (label == 0xF9) {
        disposal = (block[0] >> 2) & 7;
        if (length >= 3) delay = block[1] + 256 * block[2];
        if (length >= 4 && (block[0] & 1)) transparent = block[3];
      } else if (label == 0xFF && length >= 11 && std::memcmp(block, "NETSCAPE2.0", 11) == 0) {
        const int32_t next = reader.Byte();
        const uint8_t* loop;
        if (next <= 0) continue;
        if (!reader.Take(size_t(next), loop)) return first;
        if (next >= 3 && loop[0] == 1) loopCount = loop[1] + 256 * loop[2];
      }
      reader.SkipSubBlocks();
    } else if (byte == 0x2C) {
      const uint8_t* descriptor;
      if (!reader.Take(9, descriptor)) return first;
      GifFrame* frame = NewFrame(GifImageLe16(descriptor + 4), GifImageLe16(descriptor + 6));
      if (!frame) return first;
      (last ? last->Next : first) = frame;
      // The frame joins the list before its data is decoded, so an image cut short still appears,
      // with the pixels it got.
      last = frame;
      frame->Left = GifImageLe16(descriptor);
      frame->Top = GifImageLe16(descriptor + 2);
      frame->Delay = delay;
      frame->Disposal = disposal;
      frame->LoopCount = loopCount;
      const uint8_t flags = descriptor[8];
      frame->Interlaced = (flags >> 6) & 1;
      tColourTable local;
      const tColourTable* table = &global;
      if (flags & 0x80) {
        if (!ReadColourTable(reader, 1 << ((flags & 7) + 1), local)) return first;
        table = &local;
      }
      std::memcpy(frame->Red, table->Red, sizeof frame->Red);
      std::memcpy(frame->Green, table->Green, sizeof frame->Green);
      std::memcpy(frame->Blue, table->Blue, sizeof frame->Blue);
      DecodeImageData(reader, *frame);
      if (transparent >= 0) frame->Transparent = transparent;
      transparent = -1;
    }
  }
}

// The two seeks take the file's size and go back to the start. After a short read only the bytes
// received are decoded.
GifFrame* ReadGifFile(int32_t handle) {
  int16_t error = 0;
  const int64_t size = PosixSeek(handle, 0, kSeekEnd, &error);
  PosixSeek(handle, 0, kSeekStart, &error);
  if (size < 1 || size > INT32_MAX) return nullptr;
  tRef<uint8_t> whole;
  if (!whole.Create(int32_t(size))) return nullptr;
  const int32_t got = PosixRead(handle, whole.Get(), int32_t(size));
  return DecodeGifData(whole.Get(), size_t(got > 0 ? got : 0));
}

void FreeGifFrames(GifFrame* first) {
  while (first) {
    GifFrame* next = first->Next;
    if (first->Pixels) FreeBlock(first->Pixels);
    first->~GifFrame();
    FreeBlock(first);
    first = next;
  }
}

namespace {

// One frame row into a target of the frame's position: transparent pixels
// take transparentValue (or are left alone for -1), the others convert(index).
template <typename T, typename Convert>
void RowToTarget(T* target, int32_t targetWidth, int32_t row, const GifFrame& frame, int32_t transparentValue,
                 Convert convert) {
  if (row < 0 || row >= frame.Height) return;
  // With Top 2, row 1, Left 3 and a target 10 wide, the row starts at 3 * 10 + 3 = 33.
  T* out = target + int64_t(frame.Top + row) * targetWidth + frame.Left;
  const uint8_t* in = frame.Pixels + int64_t(row) * frame.Width;
  for (int32_t x = 0; x < frame.Width; ++x) {
    if (in[x] == frame.Transparent) {
      if (transparentValue != -1) out[x] = T(transparentValue);
    } else {
      out[x] = convert(in[x]);
    }
  }
}

}  // namespace

void RowToRgb555(uint16_t* target, int32_t targetWidth, int32_t row, const GifFrame& frame,
                 int32_t transparentValue) {
  RowToTarget(target, targetWidth, row, frame, transparentValue,
              [&](uint8_t index) { return Rgb555Of(frame, index); });
}

void RowToPaletteIndices(uint8_t* target, int32_t targetWidth, int32_t row, const GifFrame& frame,
                         int32_t transparentValue, const uint8_t* indexMap) {
  RowToTarget(target, targetWidth, row, frame, transparentValue,
              [&](uint8_t index) { return indexMap[index] > 252 ? uint8_t(252) : indexMap[index]; });
}

namespace {

// Needs a list of at least one frame. The sizes are written only at the end; a false return can
// leave a partial chain, which ComposeAndFree clears.
bool ComposeFrames(tSkinImage& record, GifFrame* frames, int32_t& requestedWidth, int32_t& requestedHeight,
                   int32_t& width, int32_t& height, int32_t transparentValue) {
  record.LoopCount = frames->LoopCount;
  // The canvas is the box from the origin that holds all frames, not the screen size in the
  // header: a single 10 x 10 frame at 5, 5 makes it 15 x 15.
  int64_t canvasWidth = 0, canvasHeight = 0;
  for (const GifFrame* f = frames; f; f = f->Next) {
    if (f->Left + f->Width > canvasWidth) canvasWidth = f->Left + f->Width;
    if (f->Top + f->Height > canvasHeight) canvasHeight = f->Top + f->Height;
  }
  if (canvasWidth < 1 || canvasHeight < 1 || canvasWidth > kGifImageLargestSide ||
      canvasHeight > kGifImageLargestSide)
    return false;
  // The size limit comes first: 32767 * 32767 = 1073676289 still fits an int32_t.
  const int32_t w = int32_t(canvasWidth), h = int32_t(canvasHeight), area = w * h;

  tRef<uint16_t> previous, restore;
  tSkinImage* current = &record;
  const GifFrame* before = nullptr;
  for (const GifFrame* f = frames; f; before = f, f = f->Next) {
    tRef<uint16_t> canvas;
    if (!canvas.Create(area)) return false;
    uint16_t* pixels = canvas.Get();
    int32_t underTransparent = -1;  // -1: the pixel under a transparent one stays
    if (!before) {
      FillPixels16(pixels, 255, area);
      underTransparent = transparentValue;
      restore = canvas;
    } else {
      // A frame's disposal says what becomes of the canvas after it was shown, so the value of the
      // frame before decides what this one is painted on.
      switch (before->Disposal) {
        case 0:  // no disposal given: treated as "leave", so the canvas is never undefined
        case 1:
          std::memcpy(pixels, previous.Get(), size_t(area) * 2);
          restore = previous;
          break;
        // The area of the frame before goes back to the marker 255; the rest of its canvas stays.
        case 2: {
          std::memcpy(pixels, previous.Get(), size_t(area) * 2);
          const int32_t right = before->Left + before->Width, bottom = before->Top + before->Height;
          for (int32_t y = before->Top; y < bottom && y < h; ++y)
            FillPixels16(pixels + int64_t(y) * w + before->Left, 255, (right < w ? right : w) - before->Left);
          break;
        }
        case 3:
          std::memcpy(pixels, restore.Get(), size_t(area) * 2);
          underTransparent = transparentValue;
          break;
        default: FillPixels16(pixels, 255, area); break;
      }
    }
    for (int32_t row = 0; row < f->Height; ++row) RowToRgb555(pixels, w, row, *f, underTransparent);
    current->Image = tRef<tPixelBuffer>::New(PackSize(w, h), canvas, uint8_t(0));
    if (!current->Image) return false;
    current->FrameDelayMs = f->Delay * 10;
    if (f->Next) {
      current->NextFrame = tRef<tSkinImage>::New();
      if (!current->NextFrame) return false;
      current = current->NextFrame.Get();
      current->RequestedWidth = w;
      current->RequestedHeight = h;
      previous = canvas;
    }
  }
  requestedWidth = width = w;
  requestedHeight = height = h;
  return true;
}

// Takes over the frame list and frees it on either outcome. A failure part-way also drops the
// pictures and chained records made so far, so the caller sees no half-finished animation.
bool ComposeAndFree(tSkinImage& record, GifFrame* frames, int32_t& requestedWidth, int32_t& requestedHeight,
                    int32_t& width, int32_t& height, int32_t transparentValue) {
  if (!frames) return false;
  const bool ok =
      ComposeFrames(record, frames, requestedWidth, requestedHeight, width, height, transparentValue);
  FreeGifFrames(frames);
  if (!ok) {
    record.Image.Clear();
    record.NextFrame.Clear();
    record.LoopCount = 0;
    ClearOutputs(requestedWidth, requestedHeight, width, height);
  }
  return ok;
}

}  // namespace

bool LoadGifImages(tSkinImage& record, int32_t handle, int32_t bitsPerPixel, int32_t& requestedWidth,
                   int32_t& requestedHeight, int32_t& width, int32_t& height, bool scale,
                   int32_t transparentValue) {
  ClearOutputs(requestedWidth, requestedHeight, width, height);
  record.LoopCount = 0;
  if (bitsPerPixel != 16) return false;
  return ComposeAndFree(record, ReadGifFile(handle), requestedWidth, requestedHeight, width, height,
                        transparentValue);
}

bool LoadGifFromMemory(tSkinImage& record, const uint8_t* data, size_t size, int32_t& requestedWidth,
                       int32_t& requestedHeight, int32_t& width, int32_t& height, int32_t transparentValue) {
  ClearOutputs(requestedWidth, requestedHeight, width, height);
  record.LoopCount = 0;
  return ComposeAndFree(record, DecodeGifData(data, size), requestedWidth, requestedHeight, width, height,
                        transparentValue);
}
