#pragma once
// The one top-level window of the program on the host's window system (SDL2,
// with X11 shape regions where the display offers them): events in Win32
// virtual-key terms, a shape made of rectangles, drag areas, textures for the
// skin, the key looks and the 800 x 480 RGB555 screen.
//
// Thread ownership: every member runs on the thread that created the window,
// except Wake, which any thread may call.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

enum class eHostEvent {
  None,
  Close,          // the user asked the window to close
  KeyDown,        // VirtualKey, Repeat, Ctrl
  KeyUp,          // VirtualKey
  MouseDown,      // X, Y, Clicks (left button, client coordinates)
  MouseUp,        // X, Y
  MouseMove,      // X, Y
  DragAreaClick,  // a press on a drag area, taken by the window system
  Moved,          // X, Y: the window's new position
  Resized,        // Width, Height: the client area's new size
  Exposed,        // the window must be painted again
  Wake,           // Code, Data: posted by Wake
};

struct tHostEvent {
  eHostEvent Kind = eHostEvent::None;
  int X = 0, Y = 0;
  int Width = 0, Height = 0;
  int VirtualKey = 0;
  bool Repeat = false;
  bool Ctrl = false;
  int Clicks = 0;
  uint32_t Code = 0;
  void* Data = nullptr;       // what Wake passed along with the code
  uint32_t Milliseconds = 0;  // event time stamp
};

struct tHostRect {
  int X, Y, Width, Height;
};

class tHostWindow {
public:
  tHostWindow();
  ~tHostWindow();
  tHostWindow(const tHostWindow&) = delete;
  tHostWindow& operator=(const tHostWindow&) = delete;

  // Starts the video layer (once per process). False with a message in
  // LastError when no video driver works.
  static bool StartVideo();
  // Without a session bus named in the environment, the video start would
  // have the bus library launch one for the process (fork and exec while the
  // unit's threads run, then wait for the child's answer, which a child
  // stuck after the fork never gives: the window never came up). Names no
  // bus instead; a desktop's own bus is kept. Called by main() before any
  // thread starts, and by StartVideo.
  static void KeepOffAnAutolaunchedBus();
  // Ends the video layer; every window must be gone first (tests).
  static void StopVideo();
  static std::string LastError();
  // The primary display's size and the part of it not taken by panels.
  static tHostRect DesktopBounds();
  static tHostRect WorkArea();

  // Borderless (skin mode) or framed and resizable (stretch mode).
  bool Create(const std::string& title, int x, int y, int width, int height, bool framed);
  bool IsOpen() const { return window_ != nullptr; }

  // Cuts the window to the union of the rectangles (client coordinates);
  // false when the window system offers no shapes. ClearShape removes it.
  bool SetShape(const std::vector<tHostRect>& rectangles);
  void ClearShape();
  // Framed and resizable, or borderless and fixed.
  void SetFramed(bool framed);
  // Where answer(x, y) is true, a press drags the window.
  void SetDragAreas(std::function<bool(int x, int y)> answer);

  void Move(int x, int y);
  void Resize(int width, int height);
  void GetPosition(int& x, int& y) const;
  void GetClientSize(int& width, int& height) const;

  // Waits up to timeoutMs for the next event (a negative time-out waits for
  // ever); false when none came. The thread sleeps while it waits, under
  // every video driver; Wake ends the wait.
  bool WaitEvent(tHostEvent& event, int timeoutMs);
  // Posts a Wake event with the code (and a pointer of the caller's) to the
  // window's thread. Safe from any thread once StartVideo succeeded; it
  // never waits for the window's thread.
  static void Wake(uint32_t code, void* data = nullptr);

  // Painting. Textures are numbered from 0; -1 reports a failure.
  // withAlpha: the image is blended by its alpha; else it is opaque and
  // kept in the window's own pixel format, so drawing it is a plain copy.
  int CreateTexture(const uint8_t* rgba, int width, int height, bool withAlpha);
  bool CreateScreenTexture(int width, int height);
  bool UpdateScreenTexture(const uint16_t* rgb555, int pitchBytes);
  // Converts only the area of the frame (screen texture pixels; rgb555 is
  // the whole frame): the rest of the texture keeps the frame before.
  bool UpdateScreenTextureArea(const uint16_t* rgb555, int pitchBytes, const tHostRect& area);
  void Clear(uint8_t r, uint8_t g, uint8_t b);
  void DrawTexture(int texture, const tHostRect& source, const tHostRect& target);
  void DrawTextureTinted(int texture, const tHostRect& source, const tHostRect& target, uint8_t r, uint8_t g,
                         uint8_t b);
  void DrawScreen(const tHostRect& target);
  // Draws a part of the screen texture (source, in screen pixels) at target.
  void DrawScreenPart(const tHostRect& source, const tHostRect& target);
  void FillRect(const tHostRect& target, uint8_t r, uint8_t g, uint8_t b);
  // Shows what was drawn: the whole window, or only an area of it.
  // PresentArea is worth it only where KeepsFrame is true (the window keeps
  // its last picture, so a paint may redraw just the area that changed);
  // elsewhere it presents the whole window, which must then have been drawn
  // whole.
  void Present();
  void PresentArea(const tHostRect& area);
  bool KeepsFrame() const;
  // Counts, for measurements and tests: the screen texture's uploads (whole
  // or of an area), the pixels they converted, and the pixels handed to the
  // window system by Present and PresentArea.
  uint64_t ScreenUploads() const;
  uint64_t UploadedPixels() const;
  uint64_t PresentedPixels() const;
  // Reads back what the last paint drew (tests and diagnostics), RGBA.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  // A modal information box owned by the window.
  void ShowMessage(const std::string& title, const std::string& text);

private:
  struct tState;
  ::SDL_Window* window_ = nullptr;
  tState* state_;
};

}  // namespace platform
