#include "device/ScreenPresent.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "device/Clipboard.h"
#include "device/DisplayEmulation.h"
#include "kernel/CriticalSection.h"
#include "kernel/UpwardHooks.h"

tCriticalSection DisplayLock(0, "Display");

namespace {

// The pixels live as long as the process: a present that passed its check
// just before the main thread ended the bitmap still writes valid memory
// (the display lock no longer excludes anything once shutdown has begun).
alignas(64) uint16_t ScreenPixels[kFramePixelCount];
std::atomic<uint16_t*> ScreenBitmap{nullptr};
std::atomic<bool> ScreenCopyRequested{false};
std::atomic<tScreenInvalidateHook> InvalidateHook{nullptr};
std::atomic<tScreenCreatedHook> CreatedHook{nullptr};
const tUpwardHook InvalidateHookEntry("SetScreenInvalidateHook",
                                      [] { return InvalidateHook.load() != nullptr; });
const tUpwardHook CreatedHookEntry("SetScreenCreatedHook", [] { return CreatedHook.load() != nullptr; });
std::atomic<uint32_t> ShownFrames{0};
std::atomic<uint32_t> CopiedFrames{0};

std::mutex StatusLock;
char StatusLines[kStatusLineCount][kStatusLineSize] = {};
int16_t NextStatusLine = 0;
int16_t LastStatusLine = -1;

int InvalidateScreen() {
  if (tScreenInvalidateHook hook = InvalidateHook.load()) {
    hook();
    return 1;
  }
  return 0;
}

}  // namespace

void CreateScreenBuffer() {
  DisplayLock.Enter();
  std::memset(ScreenPixels, 0, sizeof ScreenPixels);
  ScreenBitmap = ScreenPixels;
  RebuildLcdPalette();
  CopiedFrames.fetch_add(1, std::memory_order_acq_rel);
  DisplayLock.Leave();
  InvalidateScreen();
  // A frame presented before now was dropped: the first page must not wait
  // for the next change to be seen.
  if (tScreenCreatedHook hook = CreatedHook.load()) hook();
}

void ReleaseScreenBuffer() {
  DisplayLock.Enter();
  ScreenBitmap = nullptr;
  DisplayLock.Leave();
}

int PresentFrame(const uint16_t* const* framePixels) {
  DisplayLock.Enter();
  uint16_t* screen = ScreenBitmap.load();
  if (!screen) {
    DisplayLock.Leave();
    return 0;
  }
  // The clipboard receives the frame shown when the request is served,
  // before the new one replaces it. It is encoded after the display lock is
  // left: a failure is traced, and the trace takes the kernel lock, which a
  // presenting task may hold while it waits for the display lock.
  std::vector<uint16_t> shown;
  if (ScreenCopyRequested.exchange(false)) shown.assign(screen, screen + size_t(FrameWidth) * FrameHeight);
  const uint16_t* frame = framePixels ? *framePixels : nullptr;
  // A frame like the one on the screen (the periodic recomposition of an
  // idle page) is not copied, converted or painted again: it is shown. The
  // rows before the first and after the last that differ need no copy, so
  // the comparison costs about what the copy it saves would: a key that
  // changed a band of a dialog copies that band.
  bool same = false;
  if (frame && frame != screen) {
    const size_t rowBytes = size_t(FrameWidth) * 2;
    auto rowSame = [&](int32_t row) {
      return std::memcmp(screen + row * FrameWidth, frame + row * FrameWidth, rowBytes) == 0;
    };
    int32_t row = 0;
    while (row < FrameHeight && rowSame(row)) ++row;
    same = row == FrameHeight;
    if (!same) {
      int32_t last = FrameHeight - 1;
      while (last > row && rowSame(last)) --last;
      std::memcpy(screen + row * FrameWidth, frame + row * FrameWidth, size_t(last - row + 1) * rowBytes);
    }
  }
  if (!same) CopiedFrames.fetch_add(1, std::memory_order_acq_rel);
  DisplayLock.Leave();
  if (!shown.empty()) CopyFrameToClipboard(shown.data());
  const int painted = same ? (InvalidateHook.load() != nullptr ? 1 : 0) : InvalidateScreen();
  if (painted) ShownFrames.fetch_add(1, std::memory_order_acq_rel);
  return painted;
}

uint32_t ShownFrameCount() { return ShownFrames.load(std::memory_order_acquire); }

uint32_t FrameGeneration() { return CopiedFrames.load(std::memory_order_acquire); }

uint16_t* GetFrameBufferPixels(uint16_t** out) {
  DisplayLock.Enter();
  uint16_t* pixels = ScreenBitmap.load();
  DisplayLock.Leave();
  if (out) *out = pixels;
  return pixels;
}

void SyncDisplayLock() {
  DisplayLock.Enter();
  DisplayLock.Leave();
}

void RequestScreenCopy() { ScreenCopyRequested = true; }

bool ScreenCopyPending() { return ScreenCopyRequested.load(); }

void SetScreenInvalidateHook(tScreenInvalidateHook hook) { InvalidateHook = hook; }

void SetScreenCreatedHook(tScreenCreatedHook hook) { CreatedHook = hook; }

bool UseScreenPixels(void (*use)(const uint16_t* pixels, void* context), void* context) {
  DisplayLock.Enter();
  uint16_t* screen = ScreenBitmap.load();
  if (screen) use(screen, context);
  DisplayLock.Leave();
  return screen != nullptr;
}

void ShowStatusLine(const char* text) {
  if (!text) return;
  char line[kStatusLineSize];
  size_t length = strnlen(text, kStatusLineSize - 1);
  std::memcpy(line, text, length);
  line[length] = '\0';
  {
    std::lock_guard<std::mutex> guard(StatusLock);
    if (LastStatusLine >= 0 && std::strcmp(StatusLines[LastStatusLine], line) == 0) return;
    std::memcpy(StatusLines[NextStatusLine], line, length + 1);
    LastStatusLine = NextStatusLine;
    NextStatusLine = int16_t((NextStatusLine + 1) % kStatusLineCount);
  }
  InvalidateScreen();
}

int GetStatusLines(char lines[kStatusLineCount][kStatusLineSize]) {
  std::lock_guard<std::mutex> guard(StatusLock);
  int count = 0;
  for (int i = 0; i < kStatusLineCount; ++i) {
    const char* line = StatusLines[(NextStatusLine + i) % kStatusLineCount];
    if (line[0] == '\0') continue;
    std::memcpy(lines[count++], line, kStatusLineSize);
  }
  return count;
}

void ResetScreenPresentForTest() {
  ScreenBitmap = nullptr;
  ScreenCopyRequested = false;
  InvalidateHook = nullptr;
  CreatedHook = nullptr;
  std::lock_guard<std::mutex> guard(StatusLock);
  std::memset(StatusLines, 0, sizeof StatusLines);
  NextStatusLine = 0;
  LastStatusLine = -1;
}
