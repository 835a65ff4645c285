#include "platform/HostWindow.h"
#include "platform/HostLibraryInit.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::atomic<uint32_t> WakeEventType{0};
std::string VideoError;

// Whether the video driver's event wait sleeps in the window system until an
// event or a wake arrives (X11, Wayland). Under the others (dummy, offscreen)
// SDL's wait looks at the queue every millisecond, so WaitEvent sleeps on its
// own wake count instead: those drivers deliver no input of their own, and
// every event they queue comes from a call on the window's thread.
std::atomic<bool> DriverWaitBlocks{false};
std::mutex WakeMutex;
std::condition_variable WakeCondition;
uint64_t WakeCount = 0;  // guarded by WakeMutex; counts Wake calls

// Win32 virtual-key codes of the PC keys the firmware looks at.
int VirtualKeyFor(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    default: return 0;
  }
}

// A 32-bit pixel format the window uses itself, or unknown.
uint32_t NativeFormat(SDL_Window* window) {
  uint32_t native = SDL_GetWindowPixelFormat(window);
  if (native == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_FOURCC(native) || SDL_BYTESPERPIXEL(native) != 4)
    return SDL_PIXELFORMAT_UNKNOWN;
  return native;
}

// RGB555 to 0xFFRRGGBB, each 5-bit channel spread to 8 bits so that full
// intensity stays 255; plain arithmetic the compiler turns into vector code.
void ConvertRowToXrgb(const uint16_t* from, uint32_t* to, int count) {
  for (int x = 0; x < count; ++x) {
    uint32_t p = from[x];
    uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    to[x] =
        0xFF000000u | ((r << 19 | r << 14) & 0xFF0000u) | ((g << 11 | g << 6) & 0xFF00u) | (b << 3 | b >> 2);
  }
}

}  // namespace

struct tHostWindow::tState {
  SDL_Renderer* Renderer = nullptr;
  std::vector<SDL_Texture*> Textures;
  SDL_Texture* Screen = nullptr;
  // RGB555 -> the screen texture's 32-bit pixels, when the texture is kept
  // in the window's format (the renderer then copies without converting).
  std::vector<uint32_t> ScreenLookup;
  bool ScreenXrgb = false;  // the window is 0xAARRGGBB: spread the bits directly
  int ScreenWidth = 0, ScreenHeight = 0;
  std::function<bool(int, int)> DragAreas;
  Display* XDisplay = nullptr;
  ::Window XWindow = 0;
  bool Shaped = false;
  bool KeepsFrame = false;  // the renderer draws into window pixels that persist
  uint64_t ScreenUploads = 0;
  uint64_t UploadedPixels = 0;
  uint64_t PresentedPixels = 0;
};

tHostWindow::tHostWindow() : state_(new tState) {}

tHostWindow::~tHostWindow() {
  for (SDL_Texture* t : state_->Textures)
    if (t) SDL_DestroyTexture(t);
  if (state_->Screen) SDL_DestroyTexture(state_->Screen);
  if (state_->Renderer) SDL_DestroyRenderer(state_->Renderer);
  if (window_) SDL_DestroyWindow(window_);
  delete state_;
}

void tHostWindow::KeepOffAnAutolaunchedBus() {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

bool tHostWindow::StartVideo() {
  if (WakeEventType.load() != 0) return true;
  KeepOffAnAutolaunchedBus();
  // Keep the desktop's screen saver alone, and let the first click on an
  // unfocused skin press its key.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The main thread never waits for the display's refresh. The window's
  // pixels stay in the process (no OpenGL texture behind the window
  // surface): without a GPU (Xvfb, virtual machines, remote desktops) GL is
  // a CPU renderer of its own, many times dearer for this one 2D picture.
  // The environment still overrides both (SDL_RENDER_VSYNC,
  // SDL_FRAMEBUFFER_ACCELERATION).
  std::unique_lock<std::mutex> starting(HostLibraryInitLock());
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  starting.unlock();
  if (!started) {
    VideoError = SDL_GetError();
    return false;
  }
  uint32_t type = SDL_RegisterEvents(1);
  if (type == uint32_t(-1)) {
    VideoError = "no user event type left";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  DriverWaitBlocks = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  WakeEventType = type;
  return true;
}

void tHostWindow::StopVideo() {
  if (WakeEventType.exchange(0) != 0) SDL_Quit();
}

std::string tHostWindow::LastError() { return VideoError; }

tHostRect tHostWindow::DesktopBounds() {
  SDL_Rect r{0, 0, 1920, 1080};
  SDL_GetDisplayBounds(0, &r);
  return {r.x, r.y, r.w, r.h};
}

tHostRect tHostWindow::WorkArea() {
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return DesktopBounds();
  return {r.x, r.y, r.w, r.h};
}

bool tHostWindow::Create(const std::string& title, int x, int y, int width, int height, bool framed) {
  if (window_) return true;
  uint32_t flags = SDL_WINDOW_SHOWN | (framed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
  window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (!window_) {
    VideoError = SDL_GetError();
    return false;
  }
  // The software renderer draws into the window's own pixels, which keep
  // the last picture: a paint then redraws and sends only what changed.
  // SDL_RENDER_DRIVER may still name another; any renderer does when the
  // window system offers no window pixels (then every paint is whole).
  state_->Renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!state_->Renderer) state_->Renderer = SDL_CreateRenderer(window_, -1, 0);
  if (!state_->Renderer) {
    VideoError = SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_RendererInfo rendererInfo;
  state_->KeepsFrame = SDL_GetRendererInfo(state_->Renderer, &rendererInfo) == 0 &&
                       (rendererInfo.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    state_->XDisplay = info.info.x11.display;
    state_->XWindow = info.info.x11.window;
  }
  return true;
}

bool tHostWindow::SetShape(const std::vector<tHostRect>& rectangles) {
  if (!state_->XDisplay) return false;
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(state_->XDisplay, &eventBase, &errorBase)) return false;
  std::vector<XRectangle> xr;
  xr.reserve(rectangles.size());
  for (const tHostRect& r : rectangles)
    xr.push_back(XRectangle{short(r.X), short(r.Y), static_cast<unsigned short>(r.Width),
                            static_cast<unsigned short>(r.Height)});
  XShapeCombineRectangles(state_->XDisplay, state_->XWindow, ShapeBounding, 0, 0, xr.data(), int(xr.size()),
                          ShapeSet, Unsorted);
  XFlush(state_->XDisplay);
  state_->Shaped = true;
  return true;
}

void tHostWindow::ClearShape() {
  if (!state_->XDisplay || !state_->Shaped) return;
  XShapeCombineMask(state_->XDisplay, state_->XWindow, ShapeBounding, 0, 0, None, ShapeSet);
  XFlush(state_->XDisplay);
  state_->Shaped = false;
}

void tHostWindow::SetFramed(bool framed) {
  if (!window_) return;
  SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window_, framed ? SDL_TRUE : SDL_FALSE);
}

void tHostWindow::SetDragAreas(std::function<bool(int, int)> answer) {
  state_->DragAreas = std::move(answer);
  if (!window_) return;
  SDL_SetWindowHitTest(
      window_,
      [](SDL_Window*, const SDL_Point* point, void* data) -> SDL_HitTestResult {
        auto* state = static_cast<tState*>(data);
        if (state->DragAreas && state->DragAreas(point->x, point->y)) return SDL_HITTEST_DRAGGABLE;
        return SDL_HITTEST_NORMAL;
      },
      state_);
}

void tHostWindow::Move(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

void tHostWindow::Resize(int width, int height) {
  if (window_) SDL_SetWindowSize(window_, width, height);
}

void tHostWindow::GetPosition(int& x, int& y) const {
  x = y = 0;
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

void tHostWindow::GetClientSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
}

namespace {

// The host event for an SDL event; Kind stays None for events the window
// does not use.
void TranslateEvent(const SDL_Event& e, tHostEvent& event) {
  event = tHostEvent{};
  event.Milliseconds = e.common.timestamp;
  if (WakeEventType != 0 && e.type == WakeEventType.load()) {
    event.Kind = eHostEvent::Wake;
    event.Code = uint32_t(e.user.code);
    event.Data = e.user.data1;
    return;
  }
  switch (e.type) {
    case SDL_QUIT: event.Kind = eHostEvent::Close; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      event.Kind = e.type == SDL_KEYDOWN ? eHostEvent::KeyDown : eHostEvent::KeyUp;
      event.VirtualKey = VirtualKeyFor(e.key.keysym.sym);
      event.Repeat = e.key.repeat != 0;
      event.Ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      event.Kind = e.type == SDL_MOUSEBUTTONDOWN ? eHostEvent::MouseDown : eHostEvent::MouseUp;
      event.X = e.button.x;
      event.Y = e.button.y;
      event.Clicks = e.button.clicks;
      break;
    case SDL_MOUSEMOTION:
      event.Kind = eHostEvent::MouseMove;
      event.X = e.motion.x;
      event.Y = e.motion.y;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: event.Kind = eHostEvent::Close; break;
        case SDL_WINDOWEVENT_MOVED:
          event.Kind = eHostEvent::Moved;
          event.X = e.window.data1;
          event.Y = e.window.data2;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          event.Kind = eHostEvent::Resized;
          event.Width = e.window.data1;
          event.Height = e.window.data2;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: event.Kind = eHostEvent::Exposed; break;
        case SDL_WINDOWEVENT_HIT_TEST: event.Kind = eHostEvent::DragAreaClick; break;
        default: break;
      }
      break;
    default: break;
  }
}

// SDL_PollEvent answers "none" once it meets the marker it queued behind
// the events of its own pump, even when another thread has pushed an event
// (a wake) behind that marker since: such an event is taken directly, or a
// wake counted before the poll would be missed and the wait never end.
bool TakeQueuedEvent(SDL_Event& e) {
  return SDL_PollEvent(&e) || SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

bool tHostWindow::WaitEvent(tHostEvent& event, int timeoutMs) {
  SDL_Event e;
  if (DriverWaitBlocks) {
    if (!(timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs))) return false;
    TranslateEvent(e, event);
    return true;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(WakeMutex);
      seen = WakeCount;
    }
    // Wake pushes its event before counting, so an event pushed after
    // this poll found the queue empty also changes the count.
    if (TakeQueuedEvent(e)) {
      TranslateEvent(e, event);
      return true;
    }
    std::unique_lock<std::mutex> lock(WakeMutex);
    if (timeoutMs < 0)
      WakeCondition.wait(lock, [&] { return WakeCount != seen; });
    else if (!WakeCondition.wait_until(lock, deadline, [&] { return WakeCount != seen; })) {
      lock.unlock();
      if (!TakeQueuedEvent(e)) return false;
      TranslateEvent(e, event);
      return true;
    }
  }
}

void tHostWindow::Wake(uint32_t code, void* data) {
  uint32_t type = WakeEventType.load();
  if (type == 0) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.user.code = int32_t(code);
  e.user.data1 = data;
  SDL_PushEvent(&e);
  {
    std::lock_guard<std::mutex> lock(WakeMutex);
    ++WakeCount;
  }
  WakeCondition.notify_all();
}

int tHostWindow::CreateTexture(const uint8_t* rgba, int width, int height, bool withAlpha) {
  if (!state_->Renderer || !rgba || width <= 0 || height <= 0) return -1;
  uint32_t format = SDL_PIXELFORMAT_ABGR8888;  // RGBA bytes in memory order
  std::vector<uint8_t> converted;
  const void* pixels = rgba;
  uint32_t native = NativeFormat(window_);
  if (!withAlpha && native != SDL_PIXELFORMAT_UNKNOWN) {
    converted.resize(size_t(width) * height * 4);
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ABGR8888, rgba, width * 4, native, converted.data(),
                          width * 4) == 0) {
      format = native;
      pixels = converted.data();
    }
  }
  SDL_Texture* t = SDL_CreateTexture(state_->Renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t) return -1;
  SDL_UpdateTexture(t, nullptr, pixels, width * 4);
  SDL_SetTextureBlendMode(t, withAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  state_->Textures.push_back(t);
  return int(state_->Textures.size() - 1);
}

bool tHostWindow::CreateScreenTexture(int width, int height) {
  if (!state_->Renderer || width <= 0 || height <= 0) return false;
  state_->ScreenWidth = width;
  state_->ScreenHeight = height;
  // Converting once per frame through a table is several times faster than
  // the renderer's general RGB555 conversion at every draw.
  uint32_t native = NativeFormat(window_);
  if (native != SDL_PIXELFORMAT_UNKNOWN) {
    state_->Screen = SDL_CreateTexture(state_->Renderer, native, SDL_TEXTUREACCESS_STREAMING, width, height);
    SDL_PixelFormat* format = state_->Screen ? SDL_AllocFormat(native) : nullptr;
    if (format) {
      state_->ScreenLookup.resize(1 << 15);
      for (uint32_t p = 0; p < (1u << 15); ++p) {
        uint8_t r = uint8_t((p >> 10) & 31), g = uint8_t((p >> 5) & 31), b = uint8_t(p & 31);
        state_->ScreenLookup[p] =
            SDL_MapRGB(format, uint8_t(r << 3 | r >> 2), uint8_t(g << 3 | g >> 2), uint8_t(b << 3 | b >> 2));
      }
      SDL_FreeFormat(format);
      state_->ScreenXrgb = native == SDL_PIXELFORMAT_RGB888 || native == SDL_PIXELFORMAT_ARGB8888;
      return true;
    }
    if (state_->Screen) SDL_DestroyTexture(state_->Screen);
    state_->Screen = nullptr;
  }
  state_->Screen =
      SDL_CreateTexture(state_->Renderer, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STREAMING, width, height);
  return state_->Screen != nullptr;
}

bool tHostWindow::UpdateScreenTexture(const uint16_t* rgb555, int pitchBytes) {
  return UpdateScreenTextureArea(rgb555, pitchBytes, {0, 0, state_->ScreenWidth, state_->ScreenHeight});
}

bool tHostWindow::UpdateScreenTextureArea(const uint16_t* rgb555, int pitchBytes, const tHostRect& area) {
  if (!state_->Screen || !rgb555) return false;
  const int x0 = std::max(area.X, 0), y0 = std::max(area.Y, 0);
  const int x1 = std::min(area.X + area.Width, state_->ScreenWidth);
  const int y1 = std::min(area.Y + area.Height, state_->ScreenHeight);
  if (x1 <= x0 || y1 <= y0) return true;
  ++state_->ScreenUploads;
  state_->UploadedPixels += uint64_t(x1 - x0) * uint64_t(y1 - y0);
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  const auto* first = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(rgb555) +
                                                        size_t(y0) * size_t(pitchBytes)) +
                      x0;
  if (state_->ScreenLookup.empty()) return SDL_UpdateTexture(state_->Screen, &rect, first, pitchBytes) == 0;
  void* target = nullptr;
  int targetPitch = 0;
  if (SDL_LockTexture(state_->Screen, &rect, &target, &targetPitch) != 0) return false;
  const uint32_t* lookup = state_->ScreenLookup.data();
  for (int y = 0; y < rect.h; ++y) {
    const uint16_t* from = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(first) +
                                                             size_t(y) * size_t(pitchBytes));
    uint32_t* to =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + size_t(y) * size_t(targetPitch));
    if (state_->ScreenXrgb)
      ConvertRowToXrgb(from, to, rect.w);
    else
      for (int x = 0; x < rect.w; ++x) to[x] = lookup[from[x] & 0x7FFF];
  }
  SDL_UnlockTexture(state_->Screen);
  return true;
}

void tHostWindow::Clear(uint8_t r, uint8_t g, uint8_t b) {
  if (!state_->Renderer) return;
  SDL_SetRenderDrawColor(state_->Renderer, r, g, b, 255);
  SDL_RenderClear(state_->Renderer);
}

void tHostWindow::DrawTexture(int texture, const tHostRect& source, const tHostRect& target) {
  DrawTextureTinted(texture, source, target, 255, 255, 255);
}

void tHostWindow::DrawTextureTinted(int texture, const tHostRect& source, const tHostRect& target, uint8_t r,
                                    uint8_t g, uint8_t b) {
  if (!state_->Renderer || texture < 0 || size_t(texture) >= state_->Textures.size()) return;
  SDL_Texture* t = state_->Textures[size_t(texture)];
  SDL_SetTextureColorMod(t, r, g, b);
  SDL_Rect s{source.X, source.Y, source.Width, source.Height};
  SDL_Rect d{target.X, target.Y, target.Width, target.Height};
  SDL_RenderCopy(state_->Renderer, t, &s, &d);
}

void tHostWindow::DrawScreen(const tHostRect& target) {
  if (!state_->Renderer || !state_->Screen) return;
  SDL_Rect d{target.X, target.Y, target.Width, target.Height};
  SDL_RenderCopy(state_->Renderer, state_->Screen, nullptr, &d);
}

void tHostWindow::DrawScreenPart(const tHostRect& source, const tHostRect& target) {
  if (!state_->Renderer || !state_->Screen) return;
  SDL_Rect s{source.X, source.Y, source.Width, source.Height};
  SDL_Rect d{target.X, target.Y, target.Width, target.Height};
  SDL_RenderCopy(state_->Renderer, state_->Screen, &s, &d);
}

void tHostWindow::FillRect(const tHostRect& target, uint8_t r, uint8_t g, uint8_t b) {
  if (!state_->Renderer) return;
  SDL_SetRenderDrawColor(state_->Renderer, r, g, b, 255);
  SDL_Rect d{target.X, target.Y, target.Width, target.Height};
  SDL_RenderFillRect(state_->Renderer, &d);
}

void tHostWindow::Present() {
  if (!state_->Renderer) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  state_->PresentedPixels += uint64_t(w) * uint64_t(h);
  SDL_RenderPresent(state_->Renderer);
}

bool tHostWindow::KeepsFrame() const { return state_->KeepsFrame; }

uint64_t tHostWindow::ScreenUploads() const { return state_->ScreenUploads; }

uint64_t tHostWindow::UploadedPixels() const { return state_->UploadedPixels; }

uint64_t tHostWindow::PresentedPixels() const { return state_->PresentedPixels; }

void tHostWindow::PresentArea(const tHostRect& area) {
  if (!state_->Renderer) return;
  if (state_->KeepsFrame) {
    SDL_Rect r{area.X, area.Y, area.Width, area.Height};
    // The drawing queued so far lands in the window's pixels; only the area
    // goes to the window system.
    if (SDL_RenderFlush(state_->Renderer) == 0 && SDL_UpdateWindowSurfaceRects(window_, &r, 1) == 0) {
      state_->PresentedPixels += uint64_t(area.Width) * uint64_t(area.Height);
      return;
    }
  }
  Present();
}

bool tHostWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!state_->Renderer) return false;
  if (SDL_GetRendererOutputSize(state_->Renderer, &width, &height) != 0) return false;
  rgba.resize(size_t(width) * height * 4);
  return SDL_RenderReadPixels(state_->Renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) ==
         0;
}

void tHostWindow::ShowMessage(const std::string& title, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window_);
}

}  // namespace platform
