#pragma once
// The card's file pages: the file browser {1, 7}, the window of one file
// (rename, erase, replay a sonar log, load a palette, view a picture), the
// picture viewer and the demo tour's slide window {1, 81}.
//
// Thread ownership: all run on the group manager's task under the window
// lock; the flash package's requests block until its task answers.

#include <cstdint>
#include <vector>

#include "graphics/PixelBuffer.h"
#include "kernel/KeyCode.h"
#include "kernel/String.h"
#include "settings/CardFiles.h"
#include "storage/flash/FlashInfo.h"
#include "windows/Window.h"

class tListView;
class tTextEdit;

inline constexpr tInt32Pair kBrowseFilesWindow{kGroupDialogs, 7};
inline constexpr tInt32Pair kFileWindow{kGroupDialogs, 8};
inline constexpr tInt32Pair kCopyFileWindow{kGroupDialogs, 19};
inline constexpr tInt32Pair kSlideViewerWindow{kGroupDialogs, 81};
inline constexpr int32_t kCardDeviceKind = 3;

// The card pages' notice over owner, in its language: a message with OK,
// or a question with Yes and No, each with its own icon.
tRef<tWindow> CardMessageBox(tWindow* owner, const tString& title, const tString& message, bool question);

class tWndBrowseFiles : public tWindow {
public:
  explicit tWndBrowseFiles(const tWindowCreationRecord& record);
  ~tWndBrowseFiles() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  void OnLeftKey(bool) override {}
  void OnRightKey(bool) override {}
  void OnZoomInKey(bool pressed) override { HiddenKey(kKeyZoomIn, pressed); }
  void OnZoomOutKey(bool pressed) override { HiddenKey(kKeyZoomOut, pressed); }
  void OnOptionsChanged() override;
  void OnEditEnter(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  // The file window holds this page as its parent: letting it go here
  // breaks the cycle once the page is taken down.
  void OnDeactivate() override { LastChild = nullptr; }

  tListView* List() const;

  int16_t CardDevice = -1;
  // Per row: the flash file-list index and the full name of its file.
  std::vector<int16_t> RowMap;
  std::vector<tString> FileNames;
  uint32_t HiddenPosition = 0;
  uint8_t HiddenMode = 0;
  tRef<tWindow> LastChild;

private:
  void FillFileList();
  void HiddenKey(int32_t key, bool pressed);

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {};
};

class tWndFile : public tWindow {
public:
  enum eControl : int16_t {
    kNameEdit = 0,
    kActionButton = 1,
    kEraseButton = 2,
    kCloseButton = 3,
    kKindValue = 4,
    kKindCaption = 5,
    kSizeValue = 6,
    kSizeCaption = 7,
    kDateValue = 8,
    kDateCaption = 9,
    kControlCount = 10
  };

  tWndFile(tWindow* parent, int16_t fileIndex);
  ~tWndFile() override;

  void OnControlChanged(int32_t index) override;
  void OnDialogResult(int32_t result) override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;
  void OnDeactivate() override { LastChild = nullptr; }

  // The copy window's progress function.
  static int32_t GetCopyProgress(tWindow* window);

  tTextEdit* NameEdit() const;
  tControl* Control(int32_t index) const { return controls_[index].Get(); }
  // The text a label or button shows.
  tString TextOf(int32_t index) const;

  int16_t FileIndex = 0;
  tFlashFileInfo Info;
  tCardFileName Name;
  uint8_t ReplayingThis = 0;
  int32_t CopyFileId = -1;
  int32_t BytesCopied = 0;
  uint8_t CopyRunning = 0;
  // The erase question is open: its answer is the only one that acts. A
  // message box answers 1 for OK as well, and that erases nothing.
  uint8_t EraseAsked = 0;
  tRef<tWindow> LastChild;

private:
  void ShowMessage(int32_t message);
  bool IsSonarLog() const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};

class tWndGraphicView : public tWindow {
public:
  // A card picture by its flash file id.
  tWndGraphicView(tWindow* parent, int32_t fileId);
  // A host file by its path.
  tWndGraphicView(tWindow* parent, const tString& path);
  ~tWndGraphicView() override;

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void EnableKeyRepeat() override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;
  // A closed viewer gives its picture back at once, whoever still holds
  // the window.
  void OnDeactivate() override;

  int32_t FileId = -1;
  tString Path;
  tPixelBuffer Picture;
  tViewerPlace Place;
  tString Hint;
  uint8_t HintColours[2] = {15, 0};
  // Shown in the picture's place when there is none: too large to hold,
  // or not read (damaged, of another kind, gone).
  tString Notice;

private:
  void Load();
};

class tWndSlideViewer : public tWindow {
public:
  explicit tWndSlideViewer(const tWindowCreationRecord& record);
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnUpKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnDownKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnLeftKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnRightKey(bool pressed) override { CloseOnRelease(pressed); }
  bool OnEnterKey(bool pressed) override {
    CloseOnRelease(pressed);
    return false;
  }
  void OnPagesKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnMenuKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnZoomInKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnZoomOutKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnPowerKey(bool pressed) override { CloseOnRelease(pressed); }
  void OnOpen() override;
  void Draw() override;

  // Loads the slide at a host path: a PNG at its decoded size, or a JPEG.
  static bool LoadSlide(const tString& hostPath, tPixelBuffer& slide);

  tPixelBuffer Slide;

private:
  void CloseOnRelease(bool pressed) {
    if (!pressed) Close();
  }
};

void RegisterCardFilePages();
