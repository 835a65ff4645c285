/*
 * Turns a picture name into 16-bit pixels held by a record, and draws them. LoadSkinImage fills in
 * the request, copies from the image cache on a hit, and otherwise searches the folders, decodes
 * the file and offers the result to the cache. Draw first goes through EnsureLoaded, which loads
 * again when the record's generation differs from the current one, then picks the frame to show by
 * elapsed time. Loading runs under SkinImageLock(), but the animation state is changed without it,
 * so a record must not be drawn by two tasks at once.
 */
#include "images/SkinImage.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/PackageGraphics.h"
#include "images/BmpImage.h"
#include "images/GifImage.h"
#include "images/ImageCache.h"
#include "images/JpegImage.h"
#include "images/SkinFolder.h"
#include "kernel/CriticalSection.h"
#include "kernel/HostFile.h"
#include "kernel/Time.h"
#include "platform/HostPath.h"

namespace {

constexpr int32_t kPathSize = 1024;
constexpr uint32_t kKeyColour = 0xFF00FF;
constexpr uint16_t kTransparentValue = 255;

tString LastMissingFolder;
tString LastMissingName;

bool HasColon(const char* text) { return std::strchr(text, ':') != nullptr; }
bool EndsWithBackslash(const std::string& text) { return !text.empty() && text.back() == '\\'; }

// One attempt: copies candidate into path and opens it (or its other
// extension).
int32_t TryPath(const std::string& candidate, char* path) {
  // At most 1023 characters fit with the zero. TryImageExtensions may rewrite the extension in
  // path, so on success path names the file really opened.
  if (candidate.size() >= size_t(kPathSize)) return -1;
  std::memcpy(path, candidate.c_str(), candidate.size() + 1);
  return TryImageExtensions(path, kPathSize);
}

// The search of the file: the given path, the skin folder, the default
// folders. A relative name must stay inside the folder it is joined to.
int32_t FindImageFile(const char* name, const char* folder, char* path) {
  const bool nameHasDrive = HasColon(name);
  if (!nameHasDrive && !IsContainedName(name)) return -1;
  const bool folderHasDrive = HasColon(folder);
  const bool folderGiven = folder[0] != 0;
  int32_t handle;
  // With skin folder "A:\Skins\Default\", folder "Icons" and name "a.jpg", the tries are
  // "A:\Skins\Default\Icons\a.jpg", then "A:\Skins\Default\a.jpg", then the same pair under each
  // default folder. Each try includes the other extension.
  if (nameHasDrive) {
    handle = TryPath(name, path);
  } else if (folderHasDrive) {
    // No separator is added here, so a folder with a drive must bring its own.
    handle = TryPath(std::string(folder) + name, path);
  } else {
    std::string candidate = FindSkinDirectory();
    candidate += folder;
    // The current folder as skin folder: no separator, or the name would
    // be looked up at the root.
    if (!candidate.empty() && !EndsWithBackslash(candidate)) candidate += '\\';
    handle = TryPath(candidate + name, path);
  }
  if (handle >= 0) return handle;
  if (!nameHasDrive && !folderHasDrive && folderGiven) {
    handle = TryPath(std::string(FindSkinDirectory()) + name, path);
    if (handle >= 0) return handle;
  }
  // A name with a drive gets one attempt and no fallback. A folder with a drive falls back to the
  // bare name in the default folders.
  if (nameHasDrive) return -1;
  for (int32_t i = 0; i < 3; ++i) {
    const std::string base = GetDefaultSkinFolder(i);
    if (folderGiven && !folderHasDrive) {
      std::string candidate = base + folder;
      if (!candidate.empty() && !EndsWithBackslash(candidate)) candidate += '\\';
      handle = TryPath(candidate + name, path);
      if (handle >= 0) return handle;
    }
    handle = TryPath(base + name, path);
    if (handle >= 0) return handle;
  }
  return -1;
}

// Chooses the decoder from the path that was opened, not the name asked for: when "a.jpg" was
// found as "a.gif", the GIF decoder runs.
void DecodeFound(tSkinImage& record, int32_t handle, const char* path) {
  std::string upper = path;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (upper.find("_X") != std::string::npos) record.ColourKey = 1;
  const std::string kind = upper.size() >= 3 ? upper.substr(upper.size() - 3) : upper;
  // The JPEG branch works on these copies, so a failed decode leaves the record's requested size
  // as it was asked for.
  int32_t requestedWidth = record.RequestedWidth, requestedHeight = record.RequestedHeight;
  record.Image.Clear();
  // A JPEG that fails to decode leaves these at 0, which keeps LoadSkinImage from caching the
  // record.
  record.Width = record.Height = 0;
  if (kind == "BMP") {
    LoadBmpFile(record, handle, 16, record.RequestedWidth, record.RequestedHeight, record.Width,
                record.Height);
  } else if (kind == "GIF") {
    LoadGifImages(record, handle, 16, record.RequestedWidth, record.RequestedHeight, record.Width,
                  record.Height, record.ScaleToRequested != 0, kTransparentValue);
  } else {
    tRef<uint16_t> pixels;
    int32_t sourceWidth = 0, sourceHeight = 0;
    if (LoadJpegFromFile(handle, 16, pixels, requestedWidth, requestedHeight, sourceWidth, sourceHeight,
                         record.ColourKey != 0, kKeyColour, kTransparentValue,
                         record.ScaleToRequested != 0)) {
      record.Image = tRef<tPixelBuffer>::New(PackSize(requestedWidth, requestedHeight), pixels, uint8_t(0));
      if (record.Image) {
        record.RequestedWidth = requestedWidth;
        record.RequestedHeight = requestedHeight;
        record.Width = sourceWidth;
        record.Height = sourceHeight;
      }
    }
  }
}

}  // namespace

tCriticalSection& SkinImageLock() {
  // Built on the first call, so it does not depend on the order in which static objects of other
  // files are set up.
  static tCriticalSection lock(30102, "SkinImages");
  return lock;
}

int32_t TryImageExtensions(char* path, size_t pathSize) {
  int32_t handle = PosixOpen(path, O_RDONLY);
  if (handle >= 0) return handle;
  char* dot = std::strrchr(path, '.');
  if (!dot) return handle;
  // The comparison is case-sensitive, so "a.JPG" is tried next as "a.jpg".
  const char* other = std::strcmp(dot + 1, "jpg") == 0 ? "gif" : "jpg";
  // The new extension can be longer than the old one: "a.b" takes 4 bytes, "a.jpg" takes 2 + 4 = 6
  // with the zero.
  if (size_t(dot + 1 - path) + 4 > pathSize) return handle;
  std::memcpy(dot + 1, other, 4);
  return PosixOpen(path, O_RDONLY);
}

void LoadSkinImage(tSkinImage& record, const tString& fileName, const tString& folder, int32_t alternative,
                   bool scale, int32_t requestedWidth, int32_t requestedHeight, int32_t& outWidth,
                   int32_t& outHeight, bool rememberMissing) {
  tLockScope lock(SkinImageLock());
  tString name = fileName;
  // Alternative 2 of "a.gif" is looked up as "Alt2a.gif". A name without a dot returns before the
  // record is touched.
  if (alternative != 0) {
    if (fileName.Find(MakeUnit('.')) < 0) return;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Alt%li", long(alternative));
    name = tString(prefix) + fileName;
  }
  record.Name = name;
  record.Folder = folder;
  record.ScaleToRequested = scale ? 1 : 0;
  // Unscaled requests use 0 x 0, so the cache lookup below does not depend on the sizes passed in.
  record.RequestedWidth = scale ? requestedWidth : 0;
  record.RequestedHeight = scale ? requestedHeight : 0;
  record.NextFrame.Clear();
  record.CurrentFrame.Clear();
  record.LastFrameChange = GetMilliseconds();

  if (const tSkinImage* cached = FindCachedImage(record.Name, record.Folder, record.ScaleToRequested,
                                                 record.RequestedWidth, record.RequestedHeight)) {
    record.RequestedWidth = cached->RequestedWidth;
    record.RequestedHeight = cached->RequestedHeight;
    record.ColourKey = cached->ColourKey;
    record.Image = cached->Image;
    record.Generation = cached->Generation;
    record.LoopCount = cached->LoopCount;
    record.FrameDelayMs = cached->FrameDelayMs;
    // The frame chain is shared with the cached record. Draw only reads the frames and keeps its
    // position in the drawing record, so two records can animate the same chain independently.
    record.NextFrame = cached->NextFrame;
    record.LoopsDone = 0;
    // A record sharing the picture knows its size too, whichever way it was loaded.
    record.Width = cached->Width;
    record.Height = cached->Height;
    outWidth = cached->Width;
    outHeight = cached->Height;
    return;
  }

  const tCharRef nameText = record.Name.ToUtf8();
  const tCharRef folderText = record.Folder.ToUtf8();
  char path[kPathSize] = "";
  const int32_t handle = FindImageFile(nameText.Get(), folderText.Get(), path);
  // Generation is not updated on a miss, so a record that is behind is searched for again at the
  // next EnsureLoaded.
  if (handle < 0) {
    if (rememberMissing) {
      LastMissingFolder = record.Folder;
      LastMissingName = record.Name;
    }
    record.Image.Clear();
    return;
  }
  DecodeFound(record, handle, path);
  outWidth = record.Width;
  outHeight = record.Height;
  // Read after the search, because FindImageFile may find the skin folder for the first time and
  // raise the generation. It is set before caching, since a later hit copies the cached value.
  record.Generation = GetSkinGeneration();
  if (record.Width >= 1 && record.Height >= 1) AddCachedImage(record);
  PosixClose(handle);
}

bool TakeMissingImage(tString& folder, tString& name) {
  // Both texts are copied and cleared under one hold of the lock, so they describe the same miss.
  tLockScope lock(SkinImageLock());
  folder = LastMissingFolder;
  name = LastMissingName;
  const bool any = !LastMissingName.IsEmpty() || !LastMissingFolder.IsEmpty();
  LastMissingFolder.Clear();
  LastMissingName.Clear();
  return any;
}

void tSkinImage::Load(const tString& fileName, const tString& folder, int32_t alternative,
                      bool rememberMissing) {
  int32_t width = 0, height = 0;
  LoadSkinImage(*this, fileName, folder, alternative, false, 0, 0, width, height, rememberMissing);
}

void tSkinImage::Load(const char* fileName, const char* folder, int32_t alternative, bool rememberMissing) {
  Load(tString(fileName ? fileName : ""), tString(folder ? folder : ""), alternative, rememberMissing);
}

bool tSkinImage::EnsureLoaded() {
  const int32_t generation = GetSkinGeneration();
  // Generation starts at -1 and the counter at 0, so a record with only its Name set is loaded
  // here on first use. A name without a dot is not loaded.
  if (Generation != generation && !Name.IsEmpty() && Name.Find(MakeUnit('.')) >= 0) {
    // LoadSkinImage takes the texts by reference and overwrites the record's fields, so it gets
    // copies. The alternative is 0 because Name already carries any "Alt" prefix.
    const tString name = Name, folder = Folder;
    LoadSkinImage(*this, name, folder, 0, ScaleToRequested != 0, RequestedWidth, RequestedHeight, Width,
                  Height, true);
  }
  // The generation is read again because the load above may have raised it.
  return Image && Image->HasPixels() && Generation == GetSkinGeneration();
}

void tSkinImage::Draw(tPackageGraphics& graphics, int32_t x, int32_t y, int32_t flags) {
  if (!EnsureLoaded()) return;
  tSkinImage* shown = this;
  if (NextFrame) {
    if (CurrentFrame) shown = CurrentFrame.Get();
    const uint32_t now = GetMilliseconds();
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms. A
    // delay of 100 advances from 101 ms on, a negative delay at every call, and one call moves at
    // most one frame.
    if (shown->FrameDelayMs < 0 || uint32_t(shown->FrameDelayMs) < now - LastFrameChange) {
      LastFrameChange = now;
      if (shown == this) {
        CurrentFrame = NextFrame;
      } else if (shown->NextFrame) {
        CurrentFrame = shown->NextFrame;
      } else if (LoopCount < 1 || LoopsDone + 1 < LoopCount) {
        // With LoopCount 3, LoopsDone goes to 1 and 2 at the first two wraps; at the third, 2 + 1
        // < 3 fails and the last frame stays, after three plays.
        if (LoopCount >= 1) ++LoopsDone;
        CurrentFrame.Clear();
      }
      shown = CurrentFrame ? CurrentFrame.Get() : this;
    }
  }
  if (shown->Image) graphics.DrawBitmap(x, y, *shown->Image, shown->ColourKey != 0, flags);
}

void tSkinImage::RestartAnimation() {
  CurrentFrame.Clear();
  LoopsDone = 0;
  // Restarting the clock gives the first frame its full delay.
  LastFrameChange = GetMilliseconds();
}
