#pragma once
// A named, cached, possibly animated picture of the skin folder: alarm
// pictures, control images, POI and chart icons.
//
// A record names its file; the first use finds it (skin folder, a given
// folder or a full path), decodes it by extension (BMP, GIF, else JPEG) into
// a 16-bit pixel buffer and keeps it. Decoded pictures are also kept in the
// process-wide image cache, so a second record for the same file shares the
// pixels. An animated GIF is a chain of records, one per frame; drawing
// advances it by the frames' delays. A change of skin generation makes every
// record reload at its next use.
//
// Thread ownership: a record belongs to the window, control or overlay that
// draws it and is used by that owner's task. Loading (the skin folder search,
// the cache, the last-missing-image texts and the decoders) runs under one
// process-wide lock, SkinImageLock(), so tasks may load images at once.

#include <cstdint>

#include "graphics/PixelBuffer.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tPackageGraphics;
class tCriticalSection;

class tSkinImage {
public:
  tSkinImage() = default;

  // Loads the file without scaling (LoadSkinImage with scratch sizes).
  void Load(const tString& fileName, const tString& folder, int32_t alternative, bool rememberMissing);
  void Load(const char* fileName, const char* folder = "", int32_t alternative = 0,
            bool rememberMissing = false);
  // Reloads when the skin generation changed; true when a current picture is
  // held.
  bool EnsureLoaded();
  // Draws the frame now shown at (x, y), advancing an animation by its
  // delays.
  void Draw(tPackageGraphics& graphics, int32_t x, int32_t y, int32_t flags);
  void RestartAnimation();

  tRef<tPixelBuffer> Image;  // this frame's pixels; empty when not loaded
  tString Name;              // file name as last loaded (with an "Alt" prefix)
  tString Folder;            // folder text given with the name
  int32_t Width = 0;         // decoded size (an animation's whole canvas)
  int32_t Height = 0;
  int32_t RequestedWidth = 0;  // target of scaling; the buffer's size once loaded
  int32_t RequestedHeight = 0;
  uint8_t ScaleToRequested = 0;  // 1: scale a JPEG down into the requested size
  uint8_t ColourKey = 1;         // 1: pixels of value 255 are transparent
  int32_t FrameDelayMs = 0;
  tRef<tSkinImage> NextFrame;  // next frame of an animation, empty for the last
  int32_t LoopCount = 0;       // plays of an animation, 0 = for ever
  int32_t LoopsDone = 0;
  uint32_t LastFrameChange = 0;   // GetMilliseconds of the last frame change
  tRef<tSkinImage> CurrentFrame;  // frame shown; empty = this record
  int32_t Generation = -1;        // SkinGeneration of the last load
};

// Finds, decodes and caches fileName into record. A name that is not found
// leaves record.Image empty (and, when rememberMissing, is kept for
// TakeMissingImage). outWidth/outHeight receive the decoded size (0 on
// failure).
void LoadSkinImage(tSkinImage& record, const tString& fileName, const tString& folder, int32_t alternative,
                   bool scale, int32_t requestedWidth, int32_t requestedHeight, int32_t& outWidth,
                   int32_t& outHeight, bool rememberMissing);

// Opens path read-only; when that fails and the path has an extension, tries
// "gif" for "jpg" and "jpg" for anything else. path keeps the extension that
// was tried last. The host handle, or a negative result.
int32_t TryImageExtensions(char* path, size_t pathSize);

// Hands out the folder and name of the last image that was not found and
// forgets them; false (and empty texts) when none is remembered.
bool TakeMissingImage(tString& folder, tString& name);

// The one lock of image loading (cache, skin folder search, decoders).
tCriticalSection& SkinImageLock();
