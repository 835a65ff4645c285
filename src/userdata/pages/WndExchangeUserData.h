#pragma once
// The exchange page: exports all user data (waypoints, routes, icons and
// trails) to a ".usr" file on the card, or imports a ".usr", GPX or LOC
// file from it. The page never touches the file: it asks the data search
// task through the event generator's reply cache and shows the result that
// comes back as event 45 (saved) or 43 (loaded). While the transfer runs the
// card's progress window ({1, 62} saving, {1, 61} loading) stands on top.
//
// An existing file of the same name is not erased before the save: the
// card writes the new file aside and it replaces the old one only when it
// is complete, so a failed save (a full card) leaves the old file.
//
// An import names the picked file by its flash file id beside its name: the
// card reaches it by the bytes its scan found, so a name that is no UTF-8 or
// holds a backslash is the file the list showed.
//
// A success notice has no buttons; it stays 5000 ms and the page closes
// after it.
//
// Thread ownership: the group manager's task under the window lock; the
// reply cache's results are read under the event generator's lock.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "windows/Window.h"

class tTextEdit;
class tDropDownBox;
class tHelpText;

inline constexpr tInt32Pair kExchangeUserDataId{kGroupDialogs, 2027};

class tWndExchangeUserData : public tWindow {
public:
  enum eControl : int16_t { kHelp = 0, kFileName, kFileList, kVersion, kStart, kLeave, kControlCount };
  enum eQuestion : int32_t { kNoQuestion = 0, kLoadStarted = 1, kOverwriteAsked = 2, kSuccessShown = 3 };
  static constexpr int16_t kAllSections = 15;
  static constexpr uint32_t kSuccessShownMs = 5000;

  tWndExchangeUserData(tWindow* parent, bool importing);
  ~tWndExchangeUserData() override;

  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  // The version the save writes: 2 or 3 as chosen in the version list.
  int16_t ChosenVersion() const;
  void RefreshHelpLine();

  tTextEdit* NameEdit() const;
  tDropDownBox* Box(int32_t index) const;
  tHelpText* HelpLine() const;

  bool Importing = false;
  bool Busy = false;
  bool CardFound = false;
  int16_t CardDevice = -1;
  int32_t FileCount = 0;
  int32_t OverwriteFileId = -1;
  int32_t Pending = kNoQuestion;
  int16_t Sections = kAllSections;
  tString RequestName;
  // The flash file id of each listed file, in list order.
  std::vector<int32_t> FileIds;
  int32_t RequestFileId = -1;
  // The request as last sent, kept for the tests and the benchmark.
  int16_t RequestVersion = 3;
  tRef<tWindow> LastChild;

private:
  void StartSave();
  void ShowButtons(bool shown);
  // Shows the result; true when the page closes, at once or after its
  // success notice.
  bool Report(int32_t result, const int32_t* messages, int32_t count, int32_t successMessage);
  void OnlyLeaveButton(int32_t helpPhrase);

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
