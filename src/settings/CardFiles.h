#pragma once
// What the card's file pages share and what can be reasoned about without a
// window: the name split of a card file, the size texts, the picture loader
// of the viewer (by signature, large pictures decoded scaled), the viewer's
// pan and zoom arithmetic and the progress shares of the small windows.
//
// Thread ownership: plain functions; the windows call them on the group
// manager's task.

#include <cstdint>

#include "graphics/PixelBuffer.h"
#include "kernel/String.h"

// A card file's name cut at its last dot: the base (still with its folder)
// and the extension (empty when there is no dot or it is the last character).
struct tCardFileName {
  tString Base;
  tString Extension;
};
tCardFileName SplitCardFileName(const tString& name);
// The name a rename asks for: the edited text, a dot and the extension.
tString CardFileNewName(const tString& edited, const tString& extension);

// FormatStorageSize with the unit phrases 291, 292 and 293.
tString CardSizeText(int64_t bytes, int32_t language);

// The pixel size a picture file declares, read from its header alone.
enum class ePictureKind : uint8_t { kNone, kJpeg, kPng };
struct tPictureHeader {
  ePictureKind Kind = ePictureKind::kNone;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Interlaced = false;  // a PNG whose rows come in passes
};
tPictureHeader ReadPictureHeader(const uint8_t* data, size_t length);

// Pictures with more pixels than this are decoded scaled to fit the box.
inline constexpr int64_t kPictureFullDecodeLimit = 4 * 1000 * 1000;
inline constexpr int32_t kPictureScaledBox = 2048;

// What a picture may take of the arena, which the caches share: the bytes
// of its file read whole, and the rows of an interlaced PNG (read whole
// before they can be sampled). The decoded pixels never take more than the
// scaled box's.
inline constexpr int64_t kPictureFileLimit = 12 << 20;
inline constexpr int64_t kPictureInterlacedLimit = 8 << 20;

// True when the arena can give bytes now from its free memory, without
// asking the caches to give theirs back.
bool ArenaCanGive(int64_t bytes);

// Decodes a picture file's bytes by their signature into 16-bit pixels.
// False, with the picture left empty, when the bytes are no picture this
// unit reads, or (tooLarge set) when its header declares more pixels than
// the decoder of its kind takes, or it needs more memory than its limits or
// than the arena can give.
bool DecodeCardPicture(const uint8_t* data, size_t length, tPixelBuffer& picture, bool* tooLarge = nullptr);

// Where the viewer shows a picture of width x height pixels on the 800 x
// 480 screen, and at what scale. Step 3 (at open) shows the whole picture,
// fitted to the screen (a smaller one at its own size); each step in (2,
// then 1) doubles the scale, each step out halves it, about the screen's
// centre, and the steps stop at either end. A key pans by a thirtieth of
// the shown width. X and Y are the shown picture's top-left corner.
struct tViewerPlace {
  int32_t Width = 1600, Height = 960;
  int32_t X = 0, Y = 0;
  int32_t Step = 3;

  // The fitted scale at step 3, fitted again; the shown picture centred.
  void Centre();
  void Pan(int32_t dx, int32_t dy);
  void Zoom(bool in);
  double Scale() const;
  int32_t ShownWidth() const;
  int32_t ShownHeight() const;
};

// copied of total as a whole percent, cut toward zero; 100 for a total of 0
// (an empty file has nothing left to copy).
int32_t CopyPercent(int64_t copied, int64_t total);
// The store's used share (0 to 1) as the bar's percent, rounded half away
// from zero and kept within 0 to 100.
int32_t StoragePercent(float use);
// The volume label of a format: the label phrase, a blank and the counter
// modulo 1000.
tString FormatVolumeLabel(int32_t counter, int32_t language);
