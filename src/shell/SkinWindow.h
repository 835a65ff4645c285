#pragma once
// The skin window: the unit's face (a 1296 x 777 skin with the 800 x 480
// screen at (131, 152)) in the program's one top-level window, with the
// unit's keys on it. Skin mode cuts the window to the outline of the skin;
// stretch mode is a framed, resizable window showing the whole skin scaled
// with its aspect kept. A double click toggles the two.
//
// Thread ownership: the process's main thread creates the window, runs the
// event loop and handles every event; firmware work done from here (keys and
// redraw requests) runs under the kernel lock, the shutdown request without
// it.
//
// The window has no menu bar; PC shortcuts give its commands: Ctrl+C screen
// copy, Ctrl+K key help, Ctrl+Q exit. The key help is a panel the window
// draws over the face in its status font: while it shows, the PC keys and
// clicks close it instead of reaching the unit (ENTER, EXIT or SPACE, a click,
// or Ctrl+K again).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostWindow.h"
#include "shell/KeyButtons.h"

inline constexpr int kSkinWidth = 1296;
inline constexpr int kSkinHeight = 777;
inline constexpr int kScreenLeft = 131;
inline constexpr int kScreenTop = 152;

// The menu commands.
inline constexpr int kCommandScreenCopy = 40007;
inline constexpr int kCommandKeyHelp = 40009;
inline constexpr int kCommandExit = 40011;

inline constexpr const char* kPositionSection = "WINDOW POSITION";

struct tDecodedImage;

struct tSkinWindowOptions {
  std::string ProductName;   // empty: the model table's product name
  std::string PositionFile;  // empty: the executable's name with ".ini"
  // Called on the loop's thread once the window is made (its hooks
  // installed), before the loop runs.
  void (*WindowReady)() = nullptr;
};

// Starts in stretch mode for a "Stretch" product or a screen at most 800 wide.
bool ChooseStretchMode(const std::string& productName, int desktopWidth);
std::string WindowTitle(const std::string& productName, bool stretchMode);

// Reads the position file's X and Y; a missing file or key, a value that is
// not a number, or a skin area wholly outside the work area centres it.
void ReadWindowPosition(const std::string& positionFile, const platform::tHostRect& workArea,
                        int desktopWidth, int desktopHeight, int frameExtraX, int frameExtraY, int& x,
                        int& y);
bool WriteWindowPosition(const std::string& positionFile, int x, int y);

// The size a stretch-mode resize to (cx, cy) is corrected to, the skin's
// aspect kept against the current size; results truncate toward zero.
void KeepStretchAspect(int& cx, int& cy, int currentWidth, int currentHeight, int titleBarHeight);

// True for a skin pixel cut away in skin mode: outside the screen and
// within tolerance above the colour key (both 0x00BBGGRR).
bool IsSkinKeyPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint32_t key, uint32_t tolerance);
// The window shape of the non-transparent skin pixels as row runs, offset by
// the frame extras. Empty for an empty image.
std::vector<platform::tHostRect> CreateRegionFromBitmap(const uint8_t* rgba, int width, int height,
                                                        uint32_t key, uint32_t tolerance, int frameExtraX,
                                                        int frameExtraY);

// Asks the group manager to shut the unit down and wakes the window's loop.
// Any thread; the caller must not hold the kernel lock.
void RequestShutdown();
// Tests: the shell as before its first window: no paint asked for, no
// window mail handler, no shutdown requested. Only while no window runs.
void ResetShellForTest();

class tSkinWindow {
public:
  tSkinWindow();
  ~tSkinWindow();

  // Builds the window (steps up to showing it). False when no window could
  // be made at all.
  bool Create(const tSkinWindowOptions& options);
  // The embedded images the window shows: the skin, the status font, the
  // key looks.
  static std::vector<int> SkinImageIds();
  // One event, as the window procedure handles it.
  void HandleEvent(const platform::tHostEvent& event);
  // Runs until the firmware is shutting down.
  void RunLoop();
  // Ends the screen bitmap and writes the position (the exit steps).
  void Finish();

  void Command(int command);
  void ToggleDisplayMode();
  void ShowKeyHelp(bool show);
  bool KeyHelpShown() const { return keyHelpShown_; }
  // The key help panel on the skin (skin coordinates).
  platform::tHostRect KeyHelpPanel() const;
  // Paints the whole window: skin, screen, keys and status lines.
  void Paint();
  // Paints what a presented frame changes: the screen area and the status
  // lines over it (the whole window where the host keeps no picture).
  void PaintScreen();
  // Paints the keys whose look changed (one bit per button index) and
  // shows only their rectangles, where the host keeps the window's picture.
  void PaintKeys(uint32_t changed);

  // Shell state.
  uint8_t StretchMode = 0;
  platform::tHostRect LcdRect{kScreenLeft, kScreenTop, 800, 480};
  int FrameExtraX = 0;
  int FrameExtraY = 0;
  int WindowX = 0, WindowY = 0;
  int WindowWidth = kSkinWidth, WindowHeight = kSkinHeight;
  int DesktopWidth = 0, DesktopHeight = 0;
  std::string Title;
  std::string PositionFile;
  bool Shaped = false;

  tKeyButtons Buttons;
  platform::tHostWindow Host;

private:
  // Where the skin and the screen go in the client area.
  struct tLayout {
    double Scale = 1.0;
    int OriginX = 0, OriginY = 0;  // the skin's top left corner
    int SkinWidth = kSkinWidth, SkinHeight = kSkinHeight;
    platform::tHostRect Screen{0, 0, 0, 0};
  };
  // In stretch mode it also sets LcdRect to the client area.
  tLayout Layout();
  // The textures of the decoded images.
  bool LoadImages(std::vector<tDecodedImage>& images);
  void DrawStatusLines(double scale, int originX, int originY);
  // Converts the screen bitmap into the screen texture unless that frame is
  // in it already: each frame is converted once however often it is drawn.
  void UploadScreenOnce();
  static void UploadScreen(const uint16_t* pixels, void* self);
  // Text of the status font at a skin position, in a colour.
  void DrawStatusText(const tLayout& layout, int skinX, int skinY, const std::string& text, uint8_t r,
                      uint8_t g, uint8_t b);
  void DrawKeyHelp(const tLayout& layout);
  // A key or click while the key help shows; true when it was the help's.
  bool KeyHelpTakesKeyDown(int virtualKey);
  bool KeyHelpTakesKeyUp(int virtualKey);
  // The window point lies on the key help panel.
  bool OnKeyHelp(int x, int y);

  std::vector<uint8_t> skinRgba_;
  int skinTexture_ = -1;
  int statusFontTexture_ = -1;
  int upTextures_[kKeyButtonRowCount];
  int downTextures_[kKeyButtonRowCount];
  uint32_t lastDragClick_ = 0;
  bool hasLastDragClick_ = false;
  bool wholeWindowPainted_ = false;
  // The screen bitmap's frame generation in the screen texture.
  bool uploaded_ = false;
  uint32_t uploadedGeneration_ = 0;
  // The backlight the last upload was dimmed to, and the dimmed copy.
  int16_t uploadedBacklight_ = 10;
  std::vector<uint16_t> dimmed_;
  // The pixels in the screen texture (as dimmed), and the part of them the
  // last upload changed (screen pixels; empty when it changed none), so
  // that a small change is converted, drawn and shown alone.
  std::vector<uint16_t> shown_;
  platform::tHostRect changed_{0, 0, 0, 0};
  // Whether the last paint drew status lines over the screen.
  bool statusLinesDrawn_ = false;
  bool keyHelpShown_ = false;
  // Keys pressed while the key help showed, and the letter of the quit
  // shortcut: their release is the shell's too, not the unit's.
  std::vector<int> keyHelpKeys_;
  bool keyHelpTakesMouseUp_ = false;
};

// Builds the window and runs its loop until the firmware has shut down,
// writes the window position and ends the process.
[[noreturn]] void RunEmulatorWindow();
[[noreturn]] void RunEmulatorWindow(const tSkinWindowOptions& options);
