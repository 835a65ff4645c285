#pragma once
// GIF87a and GIF89a pictures: every image of the file is decoded (LZW,
// interlace, graphic control and NETSCAPE2.0 loop extensions) into a list of
// frames, then composed into full-canvas RGB555 pictures, one skin-image
// record per frame, chained for animation.
//
// All decoder state lives in the decode's own frame, so any number of tasks
// may decode at once. A damaged file keeps the frames read before the
// damage; a file that is not a GIF gives none.

#include <cstddef>
#include <cstdint>

class tSkinImage;

struct GifFrame {
  uint8_t* Pixels = nullptr;  // Width x Height palette indices
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t ColoursUsed = 256;
  int32_t Red[256] = {};
  int32_t Green[256] = {};
  int32_t Blue[256] = {};
  int32_t EntryOpen[256] = {};  // 1 until a pixel uses the entry
  int32_t Transparent = -1;
  int32_t Interlaced = 0;
  int32_t ClipLeft = 0, ClipTop = 0, ClipRight = -1, ClipBottom = -1;
  GifFrame* Next = nullptr;
  int32_t LoopCount = 0;  // 0 = for ever
  int32_t Disposal = 0;
  int32_t Delay = 0;  // hundredths of a second
  int32_t Left = 0;
  int32_t Top = 0;
};

// Reads the whole open file and decodes it; null when it holds no frame.
GifFrame* ReadGifFile(int32_t handle);
GifFrame* DecodeGifData(const uint8_t* data, size_t size);
void FreeGifFrames(GifFrame* first);

// Composes the file's frames into record (and new records chained behind it
// through NextFrame). The four sizes receive the canvas size, 0 when there
// is no picture. scale is ignored. True when a picture was made.
bool LoadGifImages(tSkinImage& record, int32_t handle, int32_t bitsPerPixel, int32_t& requestedWidth,
                   int32_t& requestedHeight, int32_t& width, int32_t& height, bool scale,
                   int32_t transparentValue);
bool LoadGifFromMemory(tSkinImage& record, const uint8_t* data, size_t size, int32_t& requestedWidth,
                       int32_t& requestedHeight, int32_t& width, int32_t& height, int32_t transparentValue);

// Writes row `row` of frame at (Left, Top + row) of a canvas targetWidth
// wide: the transparent index writes transparentValue (nothing when that is
// -1), other indices their RGB555 colour, 253..255 becoming 252. The caller
// keeps the row inside the canvas.
void RowToRgb555(uint16_t* target, int32_t targetWidth, int32_t row, const GifFrame& frame,
                 int32_t transparentValue);
// The same for an 8-bit canvas through indexMap (frame colour -> palette
// index); mapped indices above 252 become 252.
void RowToPaletteIndices(uint8_t* target, int32_t targetWidth, int32_t row, const GifFrame& frame,
                         int32_t transparentValue, const uint8_t* indexMap);
