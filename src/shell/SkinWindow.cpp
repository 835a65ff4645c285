#include "shell/SkinWindow.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/DisplayEmulation.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/FileNames.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "platform/IniFile.h"
#include "platform/ManualResetEvent.h"
#include "platform/PngImage.h"
#include "shell/KeyHelp.h"
#include "shell/SkinImages.h"
#include "shell/SkinResources.h"
#include "shell/WindowMail.h"

namespace {

constexpr uint32_t kSkinColourKey = 0xFF00FF;
constexpr uint32_t kSkinKeyTolerance = 0x101010;
constexpr uint32_t kWakePaint = 1;
// Posted once shutdown began (anywhere) so the loop sees ShuttingDown at once.
constexpr uint32_t kWakeShutdown = 2;
// Posted for each delivery to a window's mailbox; the event carries the window.
constexpr uint32_t kWakeWindowMail = 3;
// Two presses on the skin this close together are a double click.
constexpr uint32_t kDoubleClickMilliseconds = 500;
// The class background of the window, seen around the skin in stretch mode.
constexpr uint8_t kBackgroundGrey = 64;

std::atomic<bool> PaintPending{false};
std::atomic<tWindowMailHandler> WindowMailHandler{nullptr};
// The window-less wait for shutdown.
tManualResetEvent ShutdownBegun;
// Millisecond clock (odd, never 0) of the first shutdown request; 0 none.
std::atomic<uint32_t> ShutdownRequestedAt{0};
// How long the group manager has to begin a requested shutdown.
constexpr uint32_t kShutdownGraceMs = 5000;
constexpr int kShutdownPollMs = 250;

// Called under the kernel lock: only queues the wake.
void WakeForWindowMail(tWindowHandle window) { platform::tHostWindow::Wake(kWakeWindowMail, window); }

void WakeForShutdown() {
  ShutdownBegun.Set();
  platform::tHostWindow::Wake(kWakeShutdown);
}

void ServeWindowMail(tWindowHandle window) {
  if (tWindowMailHandler handler = WindowMailHandler.load()) handler(window);
}

void InvalidateScreenArea() {
  if (!PaintPending.exchange(true)) platform::tHostWindow::Wake(kWakePaint);
}

// The position file the entry derived; without one (a test, a tool), the
// executable's name as it was started with ".ini".
std::string DefaultPositionFile() {
  if (IniFileName[0] != '\0') return IniFileName;
  return BasePathWithoutExtension(program_invocation_name ? program_invocation_name : "emulator") + ".ini";
}

// A decimal int32 with optional sign and blanks around; anything else, or a
// value outside int32, is no position.
bool ParsePosition(const std::string& text, int& value) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  while (*end == ' ' || *end == '\t') ++end;
  if (errno != 0 || *end != '\0' || end == begin || v < INT32_MIN || v > INT32_MAX) return false;
  value = int(v);
  return true;
}

}  // namespace

bool ChooseStretchMode(const std::string& productName, int desktopWidth) {
  return productName.find("Stretch") != std::string::npos || desktopWidth <= 800;
}

std::string WindowTitle(const std::string& productName, bool stretchMode) {
  return productName + (stretchMode ? " Emulator" : " Emulator (Hold down power key to exit)");
}

void ReadWindowPosition(const std::string& positionFile, const platform::tHostRect& work, int desktopWidth,
                        int desktopHeight, int frameExtraX, int frameExtraY, int& x, int& y) {
  platform::tIniFile ini;
  ini.Load(positionFile);
  bool known = ParsePosition(ini.Get(kPositionSection, "X", "2147483648"), x) &&
               ParsePosition(ini.Get(kPositionSection, "Y", "2147483648"), y);
  int64_t left = work.X, top = work.Y, right = int64_t(work.X) + work.Width,
          bottom = int64_t(work.Y) + work.Height;
  if (!known || int64_t(x) + kSkinWidth < left || x > right || int64_t(y) + kSkinHeight < top || y > bottom) {
    x = (desktopWidth - frameExtraX - kSkinWidth) / 2;
    y = (desktopHeight - frameExtraY - kSkinHeight) / 2;
  }
}

bool WriteWindowPosition(const std::string& positionFile, int x, int y) {
  platform::tIniFile ini;
  ini.Load(positionFile);
  char text[24];
  std::snprintf(text, sizeof text, "%li", long(x));
  ini.Set(kPositionSection, "X", text);
  std::snprintf(text, sizeof text, "%li", long(y));
  ini.Set(kPositionSection, "Y", text);
  return ini.Save(positionFile);
}

void KeepStretchAspect(int& cx, int& cy, int currentWidth, int currentHeight, int titleBarHeight) {
  double ratio = double(kSkinWidth) / double(titleBarHeight + kSkinHeight);
  if (ratio >= 1) {
    if (cx != currentWidth)
      cy = int(cx / ratio);
    else if (cy != currentHeight)
      cx = int(ratio * cy);
  } else {
    if (cy != currentHeight)
      cx = int(ratio * cy);
    else if (cx != currentWidth)
      cy = int(cx / ratio);
  }
}

bool IsSkinKeyPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint32_t key, uint32_t tolerance) {
  if (x >= kScreenLeft && x <= 931 && y >= kScreenTop && y <= 632) return false;
  auto within = [](uint8_t value, uint32_t keyByte, uint32_t toleranceByte) {
    uint32_t high = std::min<uint32_t>(keyByte + toleranceByte, 255);
    return value >= keyByte && value <= high;
  };
  // The key's low byte pairs with red (0x00BBGGRR).
  return within(r, key & 0xFF, tolerance & 0xFF) && within(g, (key >> 8) & 0xFF, (tolerance >> 8) & 0xFF) &&
         within(b, (key >> 16) & 0xFF, (tolerance >> 16) & 0xFF);
}

std::vector<platform::tHostRect> CreateRegionFromBitmap(const uint8_t* rgba, int width, int height,
                                                        uint32_t key, uint32_t tolerance, int frameExtraX,
                                                        int frameExtraY) {
  std::vector<platform::tHostRect> runs;
  if (!rgba || width <= 0 || height <= 0) return runs;
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      auto opaque = [&](int px) {
        const uint8_t* p = rgba + (size_t(y) * width + px) * 4;
        return !IsSkinKeyPixel(px, y, p[0], p[1], p[2], key, tolerance);
      };
      while (x < width && !opaque(x)) ++x;
      int start = x;
      while (x < width && opaque(x)) ++x;
      if (x > start) runs.push_back({start + frameExtraX, y + frameExtraY, x - start, 1});
    }
  }
  return runs;
}

void SetWindowMailHandler(tWindowMailHandler handler) { WindowMailHandler.store(handler); }

void ResetShellForTest() {
  // A window that went with a paint still queued leaves the flag set, and
  // the next window's frames would then never be painted.
  PaintPending = false;
  WindowMailHandler = nullptr;
  ShutdownBegun.Reset();
  ShutdownRequestedAt = 0;
}

void RequestShutdown() {
  // The group manager closes the dialogs, saves and stops the unit on its
  // own task. Without one to take the message (before it registered, or
  // gone), the same save and stop run here, so a close always ends the
  // process with everything saved; the loop runs them too should the
  // group manager not have begun the shutdown in time.
  uint32_t unset = 0;
  ShutdownRequestedAt.compare_exchange_strong(unset, GetMilliseconds() | 1);
  tRef<tMsgGMShutDown> message = tRef<tMsgGMShutDown>::New();
  const tMailAddress manager = ComponentServer.PeekPrimaryAddress(kGroupManagerPackageId);
  if (!message || MailboxTable.Send(manager, tMessageRef(std::move(message)), 1000) != kMailOk)
    tGroupManager::ShutDown();
  WakeForShutdown();
}

tSkinWindow::tSkinWindow() {
  std::fill(std::begin(upTextures_), std::end(upTextures_), -1);
  std::fill(std::begin(downTextures_), std::end(downTextures_), -1);
}

tSkinWindow::~tSkinWindow() {
  SetScreenInvalidateHook(nullptr);
  SetWindowPostHook(nullptr);
}

bool tSkinWindow::Create(const tSkinWindowOptions& options) {
  // The images decode on threads of their own while the window is made.
  tSkinImageDecoding decoding;
  decoding.Start(SkinImageIds());
  if (!platform::tHostWindow::StartVideo()) {
    // Without any display the firmware still runs; the unit is then
    // reached only through its ports.
    TellUser("Shell: no display (%s); running without a window", platform::tHostWindow::LastError().c_str());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!platform::tHostWindow::StartVideo()) return false;
  }
  // From here on the loop can be woken: by a window's mail and by a
  // shutdown begun anywhere in the firmware.
  SetWindowPostHook(WakeForWindowMail);
  SetShutdownHook(WakeForShutdown);
  platform::tHostRect desktop = platform::tHostWindow::DesktopBounds();
  DesktopWidth = desktop.Width;
  DesktopHeight = desktop.Height;
  // Selecting the model first caches it for every later product query.
  GetProductBrand();
  std::string product = options.ProductName.empty() ? std::string(GetProductName()) : options.ProductName;
  StretchMode = ChooseStretchMode(product, DesktopWidth) ? 1 : 0;
  // The window system draws any frame outside the client area, so the
  // skin starts at the client origin.
  FrameExtraX = 0;
  FrameExtraY = 0;
  LcdRect = {kScreenLeft, kScreenTop, FrameWidth, FrameHeight};
  PositionFile = options.PositionFile.empty() ? DefaultPositionFile() : options.PositionFile;
  ReadWindowPosition(PositionFile, platform::tHostWindow::WorkArea(), DesktopWidth, DesktopHeight,
                     FrameExtraX, FrameExtraY, WindowX, WindowY);
  Title = WindowTitle(product, StretchMode != 0);
  WindowWidth = kSkinWidth + FrameExtraX;
  WindowHeight = kSkinHeight + FrameExtraY;
  if (!Host.Create(Title, WindowX, WindowY, WindowWidth, WindowHeight, StretchMode != 0)) {
    TellUser("Shell: the skin window could not be made: %s", platform::tHostWindow::LastError().c_str());
    return false;
  }
  if (!LoadImages(decoding.Finish()))
    TellUser("Shell: the skin images are missing; the window shows the screen only");
  // The window's creation: the screen bitmap and, in skin mode, the keys.
  SetScreenInvalidateHook(InvalidateScreenArea);
  CreateScreenBuffer();
  if (!StretchMode) Buttons.CreateKeyButtons();
  Host.SetDragAreas([this](int x, int y) { return Buttons.ButtonAt(x, y) < 0 && !OnKeyHelp(x, y); });
  if (!StretchMode && !skinRgba_.empty())
    Shaped = Host.SetShape(CreateRegionFromBitmap(skinRgba_.data(), kSkinWidth, kSkinHeight, kSkinColourKey,
                                                  kSkinKeyTolerance, FrameExtraX, FrameExtraY));
  Paint();
  return true;
}

std::vector<int> tSkinWindow::SkinImageIds() {
  std::vector<int> ids{shell::kSkinImageId, shell::kStatusFontImageId};
  for (const tKeyButtonRow& row : KeyButtonRows) {
    if (row.UpImage) ids.push_back(row.UpImage);
    if (row.DownImage) ids.push_back(row.DownImage);
  }
  return ids;
}

bool tSkinWindow::LoadImages(std::vector<tDecodedImage>& images) {
  auto load = [this, &images](int id, std::vector<uint8_t>* keep) {
    for (tDecodedImage& image : images) {
      if (image.Id != id || !image.Decoded) continue;
      const int texture =
          Host.CreateTexture(image.Rgba.data(), image.Width, image.Height, id == shell::kStatusFontImageId);
      if (keep && image.Width == kSkinWidth && image.Height == kSkinHeight) *keep = std::move(image.Rgba);
      return texture;
    }
    return -1;
  };
  skinTexture_ = load(shell::kSkinImageId, &skinRgba_);
  statusFontTexture_ = load(shell::kStatusFontImageId, nullptr);
  for (int i = 0; i < kKeyButtonRowCount; ++i) {
    if (KeyButtonRows[i].UpImage) upTextures_[i] = load(KeyButtonRows[i].UpImage, nullptr);
    if (KeyButtonRows[i].DownImage) downTextures_[i] = load(KeyButtonRows[i].DownImage, nullptr);
  }
  Host.CreateScreenTexture(FrameWidth, FrameHeight);
  return skinTexture_ >= 0;
}

void tSkinWindow::HandleEvent(const platform::tHostEvent& event) {
  using platform::eHostEvent;
  switch (event.Kind) {
    case eHostEvent::Close: RequestShutdown(); break;
    case eHostEvent::Moved:
      WindowX = event.X;
      WindowY = event.Y;
      break;
    case eHostEvent::Resized:
      if (StretchMode) {
        int cx = event.Width, cy = event.Height;
        KeepStretchAspect(cx, cy, LcdRect.Width, LcdRect.Height, 0);
        // The correction comes after the window system resized, so our
        // own resize comes back as an event: a pixel of rounding is
        // accepted, else the two would chase each other.
        if (std::abs(cx - event.Width) > 1 || std::abs(cy - event.Height) > 1) Host.Resize(cx, cy);
      }
      Paint();
      break;
    case eHostEvent::Exposed: Paint(); break;
    case eHostEvent::KeyDown:
      if (event.Ctrl && event.VirtualKey == 'C')
        Command(kCommandScreenCopy);
      else if (event.Ctrl && event.VirtualKey == 'K') {
        Command(kCommandKeyHelp);
        break;
      } else if (event.Ctrl && event.VirtualKey == 'Q') {
        // Q is also the power key: its release is the shortcut's too.
        keyHelpKeys_.push_back(event.VirtualKey);
        Command(kCommandExit);
        break;
      }
      if (KeyHelpTakesKeyDown(event.VirtualKey)) break;
      Buttons.KeyDown(event.VirtualKey, event.Repeat);
      break;
    case eHostEvent::KeyUp:
      if (!KeyHelpTakesKeyUp(event.VirtualKey)) Buttons.KeyUp(event.VirtualKey);
      break;
    case eHostEvent::MouseDown: {
      // A click closes the key help and reaches no key.
      if (keyHelpShown_) {
        keyHelpTakesMouseUp_ = true;
        ShowKeyHelp(false);
        break;
      }
      int button = Buttons.ButtonAt(event.X, event.Y);
      if (button >= 0)
        Buttons.MouseDown(button);
      else if (event.Clicks >= 2)
        ToggleDisplayMode();  // the window system left the drag to us
      break;
    }
    case eHostEvent::MouseMove: Buttons.MouseMove(event.X, event.Y); break;
    case eHostEvent::MouseUp:
      if (keyHelpTakesMouseUp_)
        keyHelpTakesMouseUp_ = false;
      else
        Buttons.MouseUp(event.X, event.Y);
      break;
    case eHostEvent::DragAreaClick:
      if (hasLastDragClick_ && event.Milliseconds - lastDragClick_ <= kDoubleClickMilliseconds) {
        hasLastDragClick_ = false;
        ToggleDisplayMode();
      } else {
        hasLastDragClick_ = true;
        lastDragClick_ = event.Milliseconds;
      }
      break;
    case eHostEvent::Wake:
      if (event.Code == kWakePaint) {
        PaintPending = false;
        PaintScreen();
      } else if (event.Code == kWakeWindowMail) {
        ServeWindowMail(event.Data);
      }
      break;
    default: break;
  }
  if (const uint32_t changed = Buttons.TakeChangedButtons()) PaintKeys(changed);
}

void tSkinWindow::Command(int command) {
  switch (command) {
    case kCommandScreenCopy: {
      RequestScreenCopy();
      tKernelLockScope lock;
      tGroupManager::RequestRedraw(2);
      break;
    }
    case kCommandKeyHelp: ShowKeyHelp(!keyHelpShown_); break;
    case kCommandExit: RequestShutdown(); break;
    default: break;
  }
}

void tSkinWindow::ToggleDisplayMode() {
  StretchMode = StretchMode ? 0 : 1;
  if (!StretchMode) {
    LcdRect = {kScreenLeft, kScreenTop, FrameWidth, FrameHeight};
    Host.SetFramed(false);
    if (!skinRgba_.empty())
      Shaped = Host.SetShape(CreateRegionFromBitmap(skinRgba_.data(), kSkinWidth, kSkinHeight, kSkinColourKey,
                                                    kSkinKeyTolerance, FrameExtraX, FrameExtraY));
    Host.Move(WindowX, WindowY);
    Host.Resize(WindowWidth, WindowHeight);
  } else {
    Host.ClearShape();
    Shaped = false;
    Host.SetFramed(true);
    int w = 0, h = 0;
    Host.GetClientSize(w, h);
    LcdRect = {0, 0, w, h};
  }
  Paint();
}

namespace {

// A rectangle of the skin where the layout puts it in the window.
platform::tHostRect OnWindow(double scale, int originX, int originY, int skinX, int skinY, int w, int h) {
  int x0 = originX + int(skinX * scale), y0 = originY + int(skinY * scale);
  int x1 = originX + int((skinX + w) * scale), y1 = originY + int((skinY + h) * scale);
  return platform::tHostRect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

// The key help panel's parts, in skin pixels.
constexpr int kHelpPadding = 16;
constexpr int kHelpTitleHeight = 26;
constexpr int kHelpButtonWidth = 64;
constexpr int kHelpButtonHeight = 24;
constexpr int kHelpBorder = 2;

}  // namespace

void tSkinWindow::DrawStatusText(const tLayout& layout, int skinX, int skinY, const std::string& text,
                                 uint8_t r, uint8_t g, uint8_t b) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch < 32 || ch > 126) ch = '?';
    platform::tHostRect glyph{(ch - 32) * shell::kStatusGlyphWidth, 0, shell::kStatusGlyphWidth,
                              shell::kStatusGlyphHeight};
    Host.DrawTextureTinted(
        statusFontTexture_, glyph,
        OnWindow(layout.Scale, layout.OriginX, layout.OriginY, skinX + int(i) * shell::kStatusGlyphWidth,
                 skinY, shell::kStatusGlyphWidth, shell::kStatusGlyphHeight),
        r, g, b);
  }
}

void tSkinWindow::DrawStatusLines(double scale, int originX, int originY) {
  char lines[kStatusLineCount][kStatusLineSize];
  int count = GetStatusLines(lines);
  statusLinesDrawn_ = count > 0 && statusFontTexture_ >= 0;
  if (!statusLinesDrawn_) return;
  tLayout layout;
  layout.Scale = scale;
  layout.OriginX = originX;
  layout.OriginY = originY;
  for (int n = 0; n < count; ++n) {
    int length = int(strnlen(lines[n], kStatusLineSize));
    int y = kScreenTop + shell::kStatusGlyphHeight * n;
    // Black text on white, as a device context draws by default.
    Host.FillRect(OnWindow(scale, originX, originY, kScreenLeft, y, length * shell::kStatusGlyphWidth,
                           shell::kStatusGlyphHeight),
                  255, 255, 255);
    DrawStatusText(layout, kScreenLeft, y, std::string(lines[n], size_t(length)), 0, 0, 0);
  }
}

platform::tHostRect tSkinWindow::KeyHelpPanel() const {
  size_t widest = std::string(kKeyHelpTitle).size();
  const std::vector<std::string> lines = KeyHelpLines();
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = int(widest) * shell::kStatusGlyphWidth + 2 * kHelpPadding;
  const int height = kHelpTitleHeight + kHelpPadding / 2 + int(lines.size()) * shell::kStatusGlyphHeight +
                     kHelpPadding + kHelpButtonHeight + kHelpPadding / 2;
  // Over the middle of the screen.
  return {kScreenLeft + (FrameWidth - width) / 2, kScreenTop + (FrameHeight - height) / 2, width, height};
}

bool tSkinWindow::OnKeyHelp(int x, int y) {
  if (!keyHelpShown_) return false;
  const tLayout layout = Layout();
  const platform::tHostRect p = KeyHelpPanel();
  const platform::tHostRect on =
      OnWindow(layout.Scale, layout.OriginX, layout.OriginY, p.X, p.Y, p.Width, p.Height);
  return x >= on.X && x < on.X + on.Width && y >= on.Y && y < on.Y + on.Height;
}

void tSkinWindow::DrawKeyHelp(const tLayout& layout) {
  const platform::tHostRect p = KeyHelpPanel();
  auto fill = [&](int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Host.FillRect(OnWindow(layout.Scale, layout.OriginX, layout.OriginY, x, y, w, h), r, g, b);
  };
  fill(p.X, p.Y, p.Width, p.Height, 200, 204, 212);
  fill(p.X + kHelpBorder, p.Y + kHelpBorder, p.Width - 2 * kHelpBorder, p.Height - 2 * kHelpBorder, 28, 34,
       46);
  fill(p.X + kHelpBorder, p.Y + kHelpBorder, p.Width - 2 * kHelpBorder, kHelpTitleHeight - kHelpBorder, 52,
       76, 120);
  const int titleY = p.Y + (kHelpTitleHeight - shell::kStatusGlyphHeight) / 2 + 1;
  DrawStatusText(layout, p.X + kHelpPadding / 2, titleY, kKeyHelpTitle, 255, 255, 255);
  int y = p.Y + kHelpTitleHeight + kHelpPadding / 2;
  for (const std::string& line : KeyHelpLines()) {
    DrawStatusText(layout, p.X + kHelpPadding, y, line, 232, 236, 240);
    y += shell::kStatusGlyphHeight;
  }
  // The dialog's one button.
  const int buttonX = p.X + (p.Width - kHelpButtonWidth) / 2, buttonY = y + kHelpPadding;
  fill(buttonX, buttonY, kHelpButtonWidth, kHelpButtonHeight, 200, 204, 212);
  fill(buttonX + 1, buttonY + 1, kHelpButtonWidth - 2, kHelpButtonHeight - 2, 64, 88, 136);
  DrawStatusText(layout, buttonX + (kHelpButtonWidth - 2 * shell::kStatusGlyphWidth) / 2,
                 buttonY + (kHelpButtonHeight - shell::kStatusGlyphHeight) / 2, "OK", 255, 255, 255);
}

void tSkinWindow::ShowKeyHelp(bool show) {
  if (show && statusFontTexture_ < 0) {
    // Without the status font the window system's message box says it.
    std::string text;
    for (const std::string& line : KeyHelpLines()) text += line + "\n";
    Host.ShowMessage(kKeyHelpTitle, text);
    return;
  }
  if (keyHelpShown_ == show) return;
  keyHelpShown_ = show;
  Paint();
}

// ENTER, EXIT and SPACE close the help; every key pressed while it shows is
// its own, up to the key's release.
bool tSkinWindow::KeyHelpTakesKeyDown(int virtualKey) {
  if (!keyHelpShown_) return false;
  if (std::find(keyHelpKeys_.begin(), keyHelpKeys_.end(), virtualKey) == keyHelpKeys_.end())
    keyHelpKeys_.push_back(virtualKey);
  if (virtualKey == 13 || virtualKey == 27 || virtualKey == 32) ShowKeyHelp(false);
  return true;
}

bool tSkinWindow::KeyHelpTakesKeyUp(int virtualKey) {
  const auto held = std::find(keyHelpKeys_.begin(), keyHelpKeys_.end(), virtualKey);
  if (held == keyHelpKeys_.end()) return false;
  keyHelpKeys_.erase(held);
  return true;
}

tSkinWindow::tLayout tSkinWindow::Layout() {
  tLayout layout;
  if (!StretchMode) {
    layout.OriginX = FrameExtraX;
    layout.OriginY = FrameExtraY;
    layout.Screen = {kScreenLeft + FrameExtraX, kScreenTop + FrameExtraY, FrameWidth, FrameHeight};
    return layout;
  }
  int w = 0, h = 0;
  Host.GetClientSize(w, h);
  LcdRect = {0, 0, w, h};
  // The whole skin scaled into the client area, its aspect kept.
  layout.Scale = std::min(double(w) / kSkinWidth, double(h) / kSkinHeight);
  layout.SkinWidth = int(kSkinWidth * layout.Scale);
  layout.SkinHeight = int(kSkinHeight * layout.Scale);
  layout.OriginX = (w - layout.SkinWidth) / 2;
  layout.OriginY = (h - layout.SkinHeight) / 2;
  int sx0 = layout.OriginX + int(kScreenLeft * layout.Scale),
      sy0 = layout.OriginY + int(kScreenTop * layout.Scale);
  int sx1 = layout.OriginX + int((kScreenLeft + FrameWidth) * layout.Scale),
      sy1 = layout.OriginY + int((kScreenTop + FrameHeight) * layout.Scale);
  layout.Screen = {sx0, sy0, sx1 - sx0, sy1 - sy0};
  return layout;
}

namespace {

// The smallest rectangle holding every pixel where the frames differ;
// empty (Width 0) when they are the same.
platform::tHostRect ChangedArea(const uint16_t* was, const uint16_t* now, int width, int height) {
  const size_t rowBytes = size_t(width) * sizeof(uint16_t);
  auto row = [width](const uint16_t* frame, int y) { return frame + size_t(y) * size_t(width); };
  int top = 0;
  while (top < height && std::memcmp(row(was, top), row(now, top), rowBytes) == 0) ++top;
  if (top == height) return {0, 0, 0, 0};
  int bottom = height - 1;
  while (bottom > top && std::memcmp(row(was, bottom), row(now, bottom), rowBytes) == 0) --bottom;
  // Eight pixels at a time while they are equal, then one by one.
  constexpr int kBlock = 8;
  auto sameBlock = [](const uint16_t* a, const uint16_t* b) {
    return std::memcmp(a, b, kBlock * sizeof(uint16_t)) == 0;
  };
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint16_t* a = row(was, y);
    const uint16_t* b = row(now, y);
    int x = 0;
    while (x + kBlock <= left && sameBlock(a + x, b + x)) x += kBlock;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    int z = width;  // one past the pixels still to look at
    while (z - kBlock > right && sameBlock(a + z - kBlock, b + z - kBlock)) z -= kBlock;
    while (z - 1 > right && a[z - 1] == b[z - 1]) --z;
    right = std::max(right, z - 1);
  }
  if (right < left) return {0, 0, 0, 0};  // only rows whose pixels moved nowhere: cannot happen
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void tSkinWindow::UploadScreen(const uint16_t* pixels, void* self) {
  // Under the display lock: the generation read is the one of these pixels.
  auto* window = static_cast<tSkinWindow*>(self);
  const uint32_t generation = FrameGeneration();
  const int16_t backlight = LcdBrightness.load();
  if (window->uploaded_ && generation == window->uploadedGeneration_ &&
      backlight == window->uploadedBacklight_)
    return;
  // The backlight dims what the window shows, as the unit's lamp does; the
  // frame itself (and a screen copy) stays as drawn.
  if (backlight < kDefaultLcdBrightness) {
    uint8_t level[32];
    for (int32_t c = 0; c < 32; ++c) {
      uint8_t component = uint8_t(c << 3 | c >> 2);
      ApplyLcdBrightness(&component);
      level[c] = uint8_t(component >> 3);
    }
    window->dimmed_.resize(size_t(kFramePixelCount));
    for (int32_t i = 0; i < kFramePixelCount; ++i) {
      const uint16_t p = pixels[i];
      window->dimmed_[size_t(i)] =
          uint16_t(level[(p >> 10) & 31] << 10 | level[(p >> 5) & 31] << 5 | level[p & 31]);
    }
    pixels = window->dimmed_.data();
  }
  std::vector<uint16_t>& shown = window->shown_;
  platform::tHostRect changed{0, 0, FrameWidth, FrameHeight};
  if (window->uploaded_ && shown.size() == size_t(kFramePixelCount))
    changed = ChangedArea(shown.data(), pixels, FrameWidth, FrameHeight);
  else
    shown.resize(size_t(kFramePixelCount));
  if (changed.Width > 0) {
    window->Host.UpdateScreenTextureArea(pixels, FrameWidth * 2, changed);
    for (int y = changed.Y; y < changed.Y + changed.Height; ++y) {
      const size_t at = size_t(y) * size_t(FrameWidth) + size_t(changed.X);
      std::memcpy(shown.data() + at, pixels + at, size_t(changed.Width) * sizeof(uint16_t));
    }
  }
  window->changed_ = changed;
  window->uploaded_ = true;
  window->uploadedGeneration_ = generation;
  window->uploadedBacklight_ = backlight;
}

void tSkinWindow::UploadScreenOnce() {
  changed_ = {0, 0, 0, 0};
  UseScreenPixels(&UploadScreen, this);
}

void tSkinWindow::Paint() {
  if (!Host.IsOpen()) return;
  UploadScreenOnce();
  const tLayout layout = Layout();
  if (StretchMode) {
    Host.Clear(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    if (skinTexture_ >= 0)
      Host.DrawTexture(skinTexture_, {0, 0, kSkinWidth, kSkinHeight},
                       {layout.OriginX, layout.OriginY, layout.SkinWidth, layout.SkinHeight});
    Host.DrawScreen(layout.Screen);
  } else {
    if (skinTexture_ < 0)
      Host.Clear(0, 0, 0);
    else
      Host.DrawTexture(skinTexture_, {0, 0, kSkinWidth, kSkinHeight},
                       {FrameExtraX, FrameExtraY, kSkinWidth, kSkinHeight});
    Host.DrawScreen(layout.Screen);
    if (Buttons.Created())
      for (int i = 0; i < kKeyButtonRowCount; ++i) {
        const tKeyButtonRow& row = KeyButtonRows[i];
        int texture = Buttons.Pressed(i) ? downTextures_[i] : upTextures_[i];
        if (texture >= 0)
          Host.DrawTexture(texture, {0, 0, row.Width, row.Height},
                           {row.X + FrameExtraX, row.Y + FrameExtraY, row.Width, row.Height});
      }
  }
  DrawStatusLines(layout.Scale, layout.OriginX, layout.OriginY);
  if (keyHelpShown_) DrawKeyHelp(layout);
  Host.Present();
  wholeWindowPainted_ = true;
}

void tSkinWindow::PaintScreen() {
  if (!Host.IsOpen()) return;
  // Without a kept picture (another renderer, or nothing painted yet) the
  // whole window is drawn.
  // The key help lies over the screen: it is drawn again over a new frame.
  if (!wholeWindowPainted_ || !Host.KeepsFrame() || keyHelpShown_) {
    Paint();
    return;
  }
  UploadScreenOnce();
  const tLayout layout = Layout();
  // Where the screen is drawn pixel for pixel and no status line lay over
  // it, only what the frame changed is drawn and shown: the rest of the
  // window already shows the frame before, which is the same there.
  const bool oneToOne = layout.Screen.Width == FrameWidth && layout.Screen.Height == FrameHeight;
  if (oneToOne && !statusLinesDrawn_) {
    const platform::tHostRect area{layout.Screen.X + changed_.X, layout.Screen.Y + changed_.Y, changed_.Width,
                                   changed_.Height};
    if (changed_.Width > 0) Host.DrawScreenPart(changed_, area);
    // Status lines that came meanwhile lie over the screen: shown whole.
    DrawStatusLines(layout.Scale, layout.OriginX, layout.OriginY);
    if (statusLinesDrawn_)
      Host.PresentArea(layout.Screen);
    else if (changed_.Width > 0)
      Host.PresentArea(area);
    return;
  }
  // The status lines lie inside the screen area, so they are drawn again
  // over the new frame.
  Host.DrawScreen(layout.Screen);
  DrawStatusLines(layout.Scale, layout.OriginX, layout.OriginY);
  Host.PresentArea(layout.Screen);
}

void tSkinWindow::PaintKeys(uint32_t changed) {
  if (!Host.IsOpen()) return;
  // Scaled keys (stretch mode), or a host without a kept picture: whole.
  if (StretchMode || !Buttons.Created() || !wholeWindowPainted_ || !Host.KeepsFrame()) {
    Paint();
    return;
  }
  for (int i = 0; i < kKeyButtonRowCount; ++i) {
    if (!(changed & (1u << i))) continue;
    const tKeyButtonRow& row = KeyButtonRows[i];
    const int texture = Buttons.Pressed(i) ? downTextures_[i] : upTextures_[i];
    if (texture < 0) continue;  // a key without a look shows nothing
    const platform::tHostRect area{row.X + FrameExtraX, row.Y + FrameExtraY, row.Width, row.Height};
    Host.DrawTexture(texture, {0, 0, row.Width, row.Height}, area);
    Host.PresentArea(area);
  }
}

void tSkinWindow::RunLoop() {
  // The loop sleeps until an event or a wake comes, and ends with the first
  // one after shutdown began; whoever begins it wakes the loop.
  ServeWindowMail(nullptr);
  // The fallback runs once: when the group manager's own save is still
  // under way it returns at once, and the loop waits on for the save or for
  // the signal watch's forced end.
  bool fallbackRun = false;
  while (!IsShuttingDown()) {
    platform::tHostEvent event;
    const uint32_t requested = ShutdownRequestedAt.load();
    // Signed: the request's odd stamp can lie a millisecond ahead of the
    // clock read just after it.
    if (requested && !fallbackRun && int32_t(GetMilliseconds() - requested) >= int32_t(kShutdownGraceMs)) {
      fallbackRun = true;
      TellUser("Shell: the group manager did not shut down; saving and stopping here");
      tGroupManager::ShutDown();
      continue;
    }
    if (Host.WaitEvent(event, requested ? kShutdownPollMs : -1)) HandleEvent(event);
  }
}

void tSkinWindow::Finish() {
  ReleaseScreenBuffer();
  SetScreenInvalidateHook(nullptr);
  if (!WriteWindowPosition(PositionFile, WindowX, WindowY))
    TellUser("Shell: the window position could not be written to %s", PositionFile.c_str());
}

namespace {

// Every task leaves its work once the unit shuts down (kernel/Task.h): the
// process ends once they all have, or after the time they are given, and
// the log says which did not.
void ReportTasksStopped() {
  // A deadline, not a measure: the tasks stop within milliseconds, but the
  // "Idle" task runs at the host's idle priority, and a host whose cores
  // are all busy may give it no turn for more than a second.
  constexpr uint32_t kTasksStopMs = 10000;
  char running[512];
  int32_t count = 0;
  const uint32_t start = GetMilliseconds();
  if (WaitForTasksToStop(kTasksStopMs, running, int(sizeof running), count))
    DebugPrint("Shutdown: all %d tasks stopped (%u ms)\n", int(count), unsigned(GetMilliseconds() - start));
  else
    TellUser("Shutdown: %u ms on, still running: %s", unsigned(kTasksStopMs), running);
  // Not a wait of its own: the process's end waits for those threads anyway,
  // but ended after them, its memory is taken down at normal priority.
  constexpr uint32_t kThreadsEndMs = 60000;
  if (!WaitForEndedTaskThreads(kThreadsEndMs))
    TellUser("Shutdown: a task's thread has not ended within %u ms", unsigned(kThreadsEndMs));
}

}  // namespace

void RunEmulatorWindow(const tSkinWindowOptions& options) {
  SetShutdownHook(WakeForShutdown);
  if (IsShuttingDown()) ShutdownBegun.Set();  // begun before the hook was there
  tSkinWindow* window = new tSkinWindow;      // lives until the process ends
  if (window->Create(options)) {
    if (options.WindowReady) options.WindowReady();
    window->RunLoop();
  } else
    // Without a window, the firmware runs until something shuts it down.
    ShutdownBegun.Wait();
  ReportTasksStopped();
  window->Finish();
  std::fflush(nullptr);
  // No static destructor runs: threads of the firmware may still use the
  // objects they would destroy.
  std::_Exit(0);
}

void RunEmulatorWindow() { RunEmulatorWindow(tSkinWindowOptions{}); }
