/*
 * Shows the offered languages in a single list box and stores the one picked. OnOpen reads the
 * stored language and fills the list in the order of Languages, so a row number doubles as an
 * index into Languages.Ids. Close takes the highlighted row and OnExitKey the language already
 * shown; both go through CloseWith, which stores a change, closes the window and then continues a
 * first start.
 */
#include "settings/WndLanguage.h"

#include <iterator>

#include "device/ModelTable.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "windows/ListBox.h"

namespace {

constexpr int16_t kLanguageScreenWidth = 800, kLanguageScreenHeight = 480;
constexpr int16_t kLanguageWidth = 273, kLanguageHeight = 281;
constexpr int16_t kLanguageListGap = 5, kLanguageTitleHeight = 25;
constexpr int32_t kLanguageListFrame = 8;
constexpr int32_t kLanguageTitlePhrase = 725;
constexpr int32_t kLanguageHelpPhrase = 1314;
constexpr tPopupMenuItem kLanguageMenu[2] = {{912, 686, 0, 0, 0, 0}, {890, 1314, 0, 0, 0, 0}};
constexpr int32_t kLanguageMenuValue = 15;
constexpr int32_t kLanguageOptionObject = 64;

}  // namespace

tWndLanguage::tWndLanguage(const tWindowCreationRecord& record) : tSettingsDialog(record) {
  // Centres the dialog, with halves cut off: (800 - 273) / 2 gives 263 and (480 - 281) / 2 gives
  // 99.
  PlaceDialog(*this, int16_t((kLanguageScreenWidth - kLanguageWidth) / 2),
              int16_t((kLanguageScreenHeight - kLanguageHeight) / 2), kLanguageWidth, kLanguageHeight);
  Focus = 0;
  ControlCount = 1;
  Controls = controls_;
  Navigation = navigation_;
  offered_ = LanguagesWithFiles(InstalledLanguageList());
  Languages = offered_.List();
}

tWndLanguage::~tWndLanguage() {
  // The base class still points at controls_, which is destroyed before the base destructor runs,
  // so the pointer and the count are cleared here.
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndLanguage::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndLanguage>::New(record));
}

tListBox* tWndLanguage::List() const { return dynamic_cast<tListBox*>(controls_[0].Get()); }

void tWndLanguage::CreateControls() {
  const int16_t top = int16_t(Y + kLanguageListGap + kLanguageTitleHeight);
  // The list fills the dialog below the title with a gap of 5 around it: 273 - 10 = 263 wide and
  // 281 - 10 - 25 = 246 high.
  tRef<tListBox> list = tRef<tListBox>::New(
      PackPoint(X + kLanguageListGap, top),
      PackPoint(Width - 2 * kLanguageListGap, Height - 2 * kLanguageListGap - kLanguageTitleHeight), Graphics,
      false, kLanguageListFrame);
  if (list) {
    list->SetFont(StandardControlFont());
    list->SetHelpText(SettingsPhrase(kLanguageHelpPhrase, Language));
    list->SetCaption(tString(), true);
  }
  controls_[0] = tRef<tControl>(list);
  SetControlNeighbours(0, 0, 0, 0, 0);
}

int32_t tWndLanguage::ShownLanguage() const {
  return StoredLanguage == kLanguageNotChosen ? 0 : StoredLanguage;
}

void tWndLanguage::OnOpen() {
  Title = SettingsPhrase(kLanguageTitlePhrase, Language);
  // Must come before ShownLanguage(), which works from StoredLanguage; CloseWith later compares
  // against the same value.
  tInterfaceGroupManager().GetLanguage(StoredLanguage);
  const int32_t highlighted = ShownLanguage();
  tListBox* list = List();
  if (!list) return;
  for (int32_t i = 0; i < Languages.Count; ++i) {
    const int16_t row = list->AddItem(tString(PhraseOfLanguageName(Languages.Ids[i])), true, false);
    if (Languages.Ids[i] == highlighted) list->SetSelectedIndex(row, true);
  }
  if (list->GetItemCount() < 2) {
    // Nothing to choose: leave without applying anything. A first start
    // still goes on to its wizard, which would otherwise never open on a
    // unit that speaks one language.
    list->SetVisible(false);
    // Names the base Close because this class's own would pass the highlighted row to CloseWith
    // and might store it.
    tWindow::Close();
    ContinueFirstStart();
  }
}

void tWndLanguage::Close() {
  const tListBox* list = List();
  const int16_t row = list ? list->GetSelectedIndex() : -1;
  // Without a list or a valid row the window just closes: nothing is stored and the first start
  // isn't continued. With three languages, rows 0 to 2 are valid.
  if (row < 0 || row >= Languages.Count) {
    tWindow::Close();
    return;
  }
  CloseWith(Languages.Ids[row]);
}

// EXIT leaves the list as every list does: the highlighted row is not
// applied. On a first start it still answers the question with the
// language the screen shows, so the list does not come back at the next
// start and the wizard follows.
void tWndLanguage::OnExitKey(bool pressed) {
  // Acts on the release of the key and ignores the press.
  if (pressed) return;
  CloseWith(ShownLanguage());
}

void tWndLanguage::CloseWith(int32_t chosen) {
  // When no language was chosen yet, EXIT passes 0, which differs from the stored marker, so 0
  // gets stored. With language 3 stored, EXIT passes 3 and nothing is written.
  if (chosen != StoredLanguage) {
    tInterfaceGroupManager().SetLanguage(chosen);
    CommitSettingsObject(kLanguageOptionObject);
  }
  tWindow::Close();
  ContinueFirstStart();
}

void tWndLanguage::ContinueFirstStart() {
  // Starts at 0, so set-up counts as incomplete if the call leaves the value alone.
  uint8_t setupComplete = 0;
  tInterfaceGroupManager().GetInitialSetupComplete(setupComplete);
  // A product with imaging but no sonar commits the language object and stops here, whether or not
  // set-up is complete, so the wizard isn't opened from this window.
  if (ProductHasImaging() && !ProductHasSonar()) {
    CommitSettingsObject(kLanguageOptionObject);
    return;
  }
  if (!setupComplete) tPackageGroupManager::OpenStartupWizardOnce();
}

void tWndLanguage::ShowContextMenu() {
  ShowMenu(kLanguageMenu, int32_t(std::size(kLanguageMenu)), kLanguageMenuValue);
}
