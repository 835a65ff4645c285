#pragma once
// The card's small windows: how full the unit's own store is {1, 18}, the
// format question {1, 11}, the card's information page, the copy progress
// {1, 19}, the user-data transfer progress bars {1, 61} and {1, 62} and the
// notice of a card in a format the unit cannot use {1, 21}.
//
// Thread ownership: all run on the group manager's task under the window
// lock.

#include <cstdint>

#include "kernel/String.h"
#include "settings/CardFilePages.h"
#include "windows/Window.h"

class tProgress;

inline constexpr tInt32Pair kCheckFreeStorageWindow{kGroupDialogs, 18};
inline constexpr tInt32Pair kFormatFlashWindow{kGroupDialogs, 11};
inline constexpr tInt32Pair kUnknownFormatWindow{kGroupDialogs, 21};
inline constexpr tInt32Pair kLoadFromCardWindow{kGroupDialogs, 61};
inline constexpr tInt32Pair kSaveToCardWindow{kGroupDialogs, 62};
// Settings object 75: the number of the next format's volume label.
inline constexpr int32_t kFormatCounterObject = 75;

class tWndCheckFreeStorage : public tWindow {
public:
  explicit tWndCheckFreeStorage(const tWindowCreationRecord& record);
  ~tWndCheckFreeStorage() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
  void CreateControls() override;
  void OnOpen() override;
  tProgress* Bar() const;

private:
  tRef<tControl> controls_[4];
};

class tWndFormatFlash : public tWindow {
public:
  tWndFormatFlash(tWindow* parent, uint16_t deviceIndex);
  void OnDialogResult(int32_t result) override;
  void OnOpen() override;
  void Draw() override {}
  // The box holds this window as its parent.
  void OnDeactivate() override { LastChild = nullptr; }

  uint16_t DeviceIndex = 0xFFFF;
  // Set while the box that reports a failed format is open.
  uint8_t Reporting = 0;
  int32_t LastResult = 0;
  tRef<tWindow> LastChild;
};

class tWndDevice : public tWindow {
public:
  enum eControl : int16_t {
    kLabelEdit = 0,
    kFormatButton = 1,
    kFreeCaption = 2,
    kFreeValue = 3,
    kTotalCaption = 4,
    kTotalValue = 5,
    kNotReady = 6,
    kControlCount = 7
  };
  tWndDevice(tWindow* parent, uint16_t deviceIndex);
  ~tWndDevice() override;
  void OnControlChanged(int32_t index) override;
  void OnDialogResult(int32_t result) override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnDeactivate() override { LastChild = nullptr; }
  tControl* Control(int32_t index) const { return controls_[index].Get(); }

  uint16_t DeviceIndex = 0;
  int16_t PendingQuestion = 0;
  tRef<tWindow> LastChild;

private:
  void ShowMessage(int32_t message);
  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};

using tCopyProgressFunction = int32_t (*)(tWindow* parent);

class tWndCopyFile : public tWindow {
public:
  tWndCopyFile(tWindow* parent, const tString& text, int32_t total, tCopyProgressFunction progress);
  ~tWndCopyFile() override;
  void OnExitKey(bool pressed) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;
  tProgress* Bar() const;

  tString Text;
  int32_t Total = 0;
  tCopyProgressFunction Progress = nullptr;

private:
  tRef<tControl> controls_[2];
};

// The two user-data transfer bars: one design, told apart by their events,
// phrases and the progress figure they show.
class tWndCardTransferProgress : public tWindow {
public:
  tWndCardTransferProgress(const tWindowCreationRecord& record, bool saving);
  ~tWndCardTransferProgress() override;
  void CreateControls() override;
  void OnEvent(int32_t event) override;
  tProgress* Bar() const;

  const bool Saving;

private:
  tRef<tControl> controls_[2];
};

class tWndLoadFromCardProgress : public tWndCardTransferProgress {
public:
  explicit tWndLoadFromCardProgress(const tWindowCreationRecord& record)
      : tWndCardTransferProgress(record, false) {}
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
};

class tWndSaveToCardProgress : public tWndCardTransferProgress {
public:
  explicit tWndSaveToCardProgress(const tWindowCreationRecord& record)
      : tWndCardTransferProgress(record, true) {}
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
};

class tWndUnknownFormat : public tWindow {
public:
  explicit tWndUnknownFormat(const tWindowCreationRecord& record);
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
  void OnOpen() override;
  void Draw() override;

  int16_t IconX = 0, IconY = 0, TextX = 0, TextY = 0;
  int16_t IconWidth = 43;
  tString Message;
};

void RegisterCardWindows();
