#pragma once
// The unit's screen inside the skin: the graphics package presents finished
// 800 x 480 RGB555 frames; the shell keeps the last one in its screen bitmap
// and paints it into the window. Also the status lines drawn over the screen.
//
// Thread ownership: PresentFrame, GetFrameBufferPixels and SyncDisplayLock
// run on any thread under DisplayLock; CreateScreenBuffer, ReleaseScreenBuffer
// and the painting run on the shell's main thread.

#include <cstdint>

inline constexpr int16_t FrameWidth = 800;
inline constexpr int16_t FrameHeight = 480;
inline constexpr int32_t kFramePixelCount = int32_t(FrameWidth) * FrameHeight;

class tCriticalSection;
extern tCriticalSection DisplayLock;

// Makes the screen bitmap (black) at the skin window's creation. A frame
// presented before it was dropped, so the creation then asks for a whole
// new frame (the created hook).
void CreateScreenBuffer();
// Ends the screen bitmap after the message loop: later presents copy nothing.
void ReleaseScreenBuffer();

// Copies the frame that *framePixels points at (unless it is the screen
// bitmap's own pixels) and asks the window to paint the screen area.
// Answers non-zero when the paint was asked for; 0 when the frame cannot be
// shown (no screen bitmap, or no window that paints it).
int PresentFrame(const uint16_t* const* framePixels);
// Frames that reached a window (PresentFrame answered non-zero), counted
// from the start; and the frames copied into the screen bitmap, which the
// painter compares to upload each frame once.
uint32_t ShownFrameCount();
uint32_t FrameGeneration();
// The screen bitmap's pixels (also stored through out), null while none.
uint16_t* GetFrameBufferPixels(uint16_t** out);
// Waits for a present in progress.
void SyncDisplayLock();

// Set by the Screen Copy command; the next present serves it.
void RequestScreenCopy();
bool ScreenCopyPending();

// Called by PresentFrame and ShowStatusLine when the screen area must be
// painted again (the skin window posts itself a paint). Null: nobody paints.
using tScreenInvalidateHook = void (*)();
void SetScreenInvalidateHook(tScreenInvalidateHook hook);
// Called by CreateScreenBuffer once the bitmap is there (on the shell's
// thread): whoever composes the screen presents a whole frame again.
using tScreenCreatedHook = void (*)();
void SetScreenCreatedHook(tScreenCreatedHook hook);

// Hands the screen bitmap's pixels to use (the painter's upload) under
// DisplayLock, so a paint never shows parts of two frames; false without a
// screen bitmap.
bool UseScreenPixels(void (*use)(const uint16_t* pixels, void* context), void* context);

// Status lines over the screen: a ring of 10 lines of at most 92 characters.
inline constexpr int kStatusLineCount = 10;
inline constexpr int kStatusLineSize = 93;
void ShowStatusLine(const char* text);
// The non-empty lines, oldest first; answers their count.
int GetStatusLines(char lines[kStatusLineCount][kStatusLineSize]);

// Test hook: forgets every line, the screen bitmap and pending requests.
void ResetScreenPresentForTest();
