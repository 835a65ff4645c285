#pragma once
// tWndLanguage {1, 10}: the list of the languages the installed pack offers
// and the translations folder holds a file for, the stored one highlighted. Closing (ENTER, the menu's
// confirming row) applies the highlighted language (group-manager option 64, committed only when it
// changed); EXIT keeps the language the screen shows. While the unit's initial set-up is incomplete
// either then leads on to the start-up wizard, which makes this list the first question of a first
// start.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "settings/LanguagePacks.h"
#include "settings/SettingsDialogs.h"

class tListBox;

inline constexpr tInt32Pair kLanguageWindow{kGroupDialogs, 10};

class tWndLanguage : public tSettingsDialog {
public:
  explicit tWndLanguage(const tWindowCreationRecord& record);
  ~tWndLanguage() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void Close() override;
  void OnExitKey(bool pressed) override;
  void ShowContextMenu() override;
  void CreateControls() override;
  void OnOpen() override;

  tListBox* List() const;

  tLanguageList Languages;
  int32_t StoredLanguage = 0;

private:
  // The language the screen shows: the stored one, English before any was
  // chosen.
  int32_t ShownLanguage() const;
  // Stores chosen when it differs from the stored language, closes, and
  // goes on with a first start.
  void CloseWith(int32_t chosen);
  // After the window closed: on a first start the start-up wizard follows.
  void ContinueFirstStart();

  tOfferedLanguages offered_;  // what Languages shows unless a caller sets another list
  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {};
};
