/*
 * Runs the dialog that saves user data to a card file or loads it from one, the direction being
 * fixed by Importing at construction. OnOptionsChanged finds the card, lists its files for a load
 * and chooses the visible controls. The start button then sends a request to the reply cache,
 * after an overwrite question if the name is taken, and Busy blocks a second start until the end
 * event arrives. OnEvent fetches the result under the event generator's lock, and Report shows it.
 * Pending tells OnDialogResult which box has just closed.
 */
#include "userdata/pages/WndExchangeUserData.h"

#include <iterator>

#include "events/DataSearchReplyCache.h"
#include "events/EventGenerator.h"
#include "graphics/GlyphSets.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "settings/CardWindows.h"
#include "settings/WndKeyboard.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "userdata/NewWaypoint.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

using namespace waypointpages;

namespace {

constexpr int32_t kExchangeEvents[] = {43, 45, kKeyboardAcceptedEvent};
constexpr int32_t kLoadDone = 43, kSaveDone = 45;
constexpr int32_t kUsrFileKind = 3;
constexpr int32_t kCaptionPercent = 30;
constexpr int32_t kSuccessTitle = 237, kSuccessIcon = 72, kQuestionIcon = 74;
// The overwrite question's answers: "Overwrite" with "Replace the existing
// file.", and "Cancel" with "Keep the existing file.".
constexpr int32_t kOverwritePhrase = 1145, kOverwriteHelp = 1155, kKeepFileHelp = 1150;

// The error message of each result code from 1 on, each naming its cause:
// a save that a full card stopped says the card is full; a load whose file
// could not be opened, could not be read, did not fit in the store or ended
// early says which of these it was. 0: a code the request never answers.
constexpr int32_t kPhraseCardFull = 1454, kPhraseWriteProtected = 1455, kPhraseNotWritten = 1456,
                  kPhraseNotTransferred = 1460, kPhraseNotRead = 271;
constexpr int32_t kPhraseNotOpened = 2150, kPhraseNotAllStored = 2151, kPhraseEndedEarly = 2152;
// Report reads entry code - 1: save code 5 takes the fifth entry, the full card.
constexpr int32_t kSaveMessages[] = {kPhraseNotWritten,     kPhraseWriteProtected, kPhraseNotWritten,
                                     kPhraseNotTransferred, kPhraseCardFull,       kPhraseNotWritten};
// Load codes 4 and 5 have no message, so Report closes the window on them without a notice.
constexpr int32_t kLoadMessages[] = {kPhraseNotOpened, kPhraseNotRead, kPhraseNotAllStored, 0, 0,
                                     kPhraseEndedEarly};

// text with its first token replaced, when the token occurs.
tString ReplaceToken(const tString& text, const char* token, const tString& value) {
  tString result = text;
  ReplacePhraseToken(result, tString(token), value);
  return result;
}

// A card file's name without the card folder's text that the card puts in
// front of it: the name as the card holds it, a backslash in it included.
tString WithoutFolder(const tString& path) {
  const char* folder = kDeviceKindTable[kDeviceKindCard].Folder();
  std::string prefix = folder != nullptr ? folder : "";
  // The prefix must end in a separator, or a folder "/card" would also match the start of
  // "/cards/Data.usr". A missing or empty folder text becomes "/".
  if (prefix.empty() || (prefix.back() != '/' && prefix.back() != '\\')) prefix += '/';
  const tString start(prefix.c_str());
  const int32_t n = start.Length();
  // Both ends of SubString are inclusive. With the prefix "/card/" (6 characters) and the path
  // "/card/Data.usr" (14), characters 0 to 5 are compared and 6 to 13, "Data.usr", are returned. A
  // path with nothing after the prefix goes to GetFileName instead.
  if (path.Length() > n && path.SubString(0, n - 1) == start) return path.SubString(n, path.Length() - 1);
  return path.GetFileName();
}

}  // namespace

// The window keeps pointers to its own arrays and to the static event list. The navigation entries
// start at -1, and CreateControls later sets the rows of the controls that can be reached, so the
// help line's row stays -1.
tWndExchangeUserData::tWndExchangeUserData(tWindow* parent, bool importing)
    : tWindow(parent, kExchangeUserDataId, 210, 240, 380, 240, false, true), Importing(importing) {
  Focusable = 1;
  InterestList = kExchangeEvents;
  InterestCount = int16_t(std::size(kExchangeEvents));
  Controls = controls_;
  Navigation = navigation_;
  for (auto& row : navigation_)
    for (int16_t& n : row) n = -1;
}

// The controls are released and the base's view of them cleared while the array still exists,
// since members go before the tWindow destructor runs.
tWndExchangeUserData::~tWndExchangeUserData() {
  for (auto& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tTextEdit* tWndExchangeUserData::NameEdit() const {
  return dynamic_cast<tTextEdit*>(controls_[kFileName].Get());
}
// An index that is not one of the two drop-downs gives null, as does a control that could not be
// created, so callers test the result.
tDropDownBox* tWndExchangeUserData::Box(int32_t index) const {
  return index == kFileList || index == kVersion ? dynamic_cast<tDropDownBox*>(controls_[index].Get())
                                                 : nullptr;
}
tHelpText* tWndExchangeUserData::HelpLine() const { return dynamic_cast<tHelpText*>(controls_[kHelp].Get()); }

void tWndExchangeUserData::CreateControls() {
  tRect left{}, right{};
  GetBottomButtonRect(0, left, uint16_t(Width), uint16_t(Height));
  GetBottomButtonRect(1, right, uint16_t(Width), uint16_t(Height));
  const int16_t x0 = int16_t(X + 5), wide = int16_t(Width - 10);
  // The button rectangles include both edges, hence the + 1: from 5 to 104 is 100 wide.
  const int16_t buttonWidth = int16_t(left.x2 - left.x1 + 1), buttonHeight = int16_t(left.y2 - left.y1 + 1);
  controls_[kHelp] =
      tRef<tControl>(tRef<tHelpText>::New(PackPoint(x0, int16_t(Y + 35)), PackPoint(wide, 60), Graphics));
  controls_[kFileName] = tRef<tControl>(tRef<tTextEdit>::New(
      PackPoint(x0, int16_t(Y + 105)), PackPoint(wide, 24), Graphics, Language, this, true));
  // The file list takes the same place as the name edit; OnOptionsChanged shows the list for a
  // load and the edit for a save.
  controls_[kFileList] = tRef<tControl>(
      tRef<tDropDownBox>::New(PackPoint(x0, int16_t(Y + 105)), PackPoint(wide, 24), Graphics, 0));
  controls_[kVersion] = tRef<tControl>(
      tRef<tDropDownBox>::New(PackPoint(x0, int16_t(Y + 139)), PackPoint(wide, 24), Graphics, 0));
  controls_[kStart] = tRef<tControl>(tRef<tButton>::New(PackPoint(int16_t(X + left.x1), int16_t(Y + left.y1)),
                                                        PackPoint(buttonWidth, buttonHeight), Graphics));
  controls_[kLeave] =
      tRef<tControl>(tRef<tButton>::New(PackPoint(int16_t(X + right.x1), int16_t(Y + right.y1)),
                                        PackPoint(buttonWidth, buttonHeight), Graphics));
  ControlCount = kControlCount;
  // One set of neighbours serves both directions: it links the name, the list and the version,
  // although they are not shown together.
  SetControlNeighbours(kFileName, kFileList, kVersion, kFileName, kFileName);
  SetControlNeighbours(kFileList, kStart, kFileName, kFileList, kFileList);
  SetControlNeighbours(kVersion, kFileName, kStart, kVersion, kVersion);
  SetControlNeighbours(kStart, kVersion, kFileList, kStart, kLeave);
  SetControlNeighbours(kLeave, kVersion, kFileList, kStart, kLeave);
  Focus = kStart;
}

void tWndExchangeUserData::OnOpen() {
  Title = Phrase(Importing ? 675 : 1069, Language);
  if (tTextEdit* edit = NameEdit()) {
    edit->SetCaption(Phrase(663, Language), false);
    edit->SetCaptionWidthPercent(kCaptionPercent);
    // The name is kept without its extension, which is added when the save starts: the default
    // gives "Data.usr".
    edit->SetText(tString("Data"));
  }
  if (tDropDownBox* files = Box(kFileList)) {
    files->SetCaption(Phrase(663, Language), false);
    files->SetCaptionWidthPercent(kCaptionPercent);
  }
  if (tDropDownBox* versions = Box(kVersion)) {
    versions->SetCaption(Phrase(774, Language), false);
    versions->SetCaptionWidthPercent(kCaptionPercent);
    versions->Clear();
    // ChosenVersion goes by the position in this list, so the order of the two items must match
    // it. The second one, 3.0, is selected at first.
    versions->AddItem(tString("2.0 ") + Phrase(1579, Language), tString());
    versions->AddItem(tString("3.0"), tString());
    versions->SelectItem(1);
  }
  // The captions share one column, as wide as the widest of them needs (a
  // text edit keeps its caption in its inner edit).
  tTextEdit* name = NameEdit();
  tEnterableControl* const captioned[3] = {name ? &name->Inner : nullptr, Box(kFileList), Box(kVersion)};
  int32_t percent = kCaptionPercent;
  // The width is carried from one control to the next and applied only after the last one is
  // measured, because a later caption may still need more.
  for (tEnterableControl* control : captioned)
    if (control) percent = CaptionPercentToFit(*control, percent);
  if (name) name->SetCaptionWidthPercent(percent);
  for (tEnterableControl* control : {captioned[1], captioned[2]})
    if (control) control->SetCaptionWidthPercent(percent);
  if (auto* start = dynamic_cast<tButton*>(controls_[kStart].Get())) {
    start->SetCaption(Phrase(Importing ? 673 : 721, Language), false);
    if (!Importing) start->SetHelpText(Phrase(699, Language));
  }
  if (auto* leave = dynamic_cast<tButton*>(controls_[kLeave].Get())) {
    leave->SetCaption(Phrase(1416, Language), false);
    if (!Importing) leave->SetHelpText(Phrase(691, Language));
  }
}

// Version 2 needs the first item to be selected; a missing box or no selection counts as 3.
int16_t tWndExchangeUserData::ChosenVersion() const {
  const tDropDownBox* versions = Box(kVersion);
  return versions && versions->GetSelectedIndex() == 0 ? 2 : 3;
}

// Call this after the list, the name or the version has changed: it copies their present texts
// into the phrase. A missing control puts in an empty text, and an empty result hides the line.
void tWndExchangeUserData::RefreshHelpLine() {
  tHelpText* help = HelpLine();
  if (!help) return;
  tString text;
  if (Importing) {
    const tDropDownBox* files = Box(kFileList);
    text = ReplaceToken(Phrase(481, Language), "[name]", files ? files->GetSelectedText() : tString());
  } else {
    const tTextEdit* edit = NameEdit();
    const tDropDownBox* versions = Box(kVersion);
    text = ReplaceToken(Phrase(1093, Language), "[name]", edit ? edit->GetText() : tString());
    text = ReplaceToken(text, "[number]", versions ? versions->GetSelectedText() : tString());
  }
  help->SetCaption(text, false);
  help->SetVisible(!text.IsEmpty());
  RequestRedraw();
}

// Leaves the window with a reason and a way out when there is nothing to transfer. The loop relies
// on the control numbers from kFileName to kStart being consecutive.
void tWndExchangeUserData::OnlyLeaveButton(int32_t helpPhrase) {
  for (int16_t i = kFileName; i <= kStart; ++i)
    if (controls_[i]) controls_[i]->SetVisible(false);
  if (controls_[kLeave]) controls_[kLeave]->SetVisible(true);
  FocusControl(kLeave);
  if (tHelpText* help = HelpLine()) {
    help->SetCaption(Phrase(helpPhrase, Language), false);
    help->SetVisible(true);
  }
}

void tWndExchangeUserData::OnOptionsChanged() {
  // The card and its files are found afresh on each call, so nothing from an earlier card may
  // survive: a stale CardDevice would filter the files by the wrong device.
  CardFound = false;
  FileCount = 0;
  OverwriteFileId = -1;
  CardDevice = -1;
  tInterfaceFlash flash;
  int16_t devices = 0;
  flash.GetDeviceCount(&devices);
  for (int16_t i = 0; i < devices && !CardFound; ++i) {
    tFlashDeviceInfo info;
    if (flash.GetDeviceInfoRecord(i, info) != 0) continue;
    // The first device that is a card, ready and mounted is taken, and the loop ends there. A
    // device whose record cannot be read is passed over.
    if (IsCardDeviceKind(0, info.DeviceKind) && info.Ready && info.Mounted) {
      CardFound = true;
      CardDevice = i;
    }
  }
  if (!CardFound) {
    OnlyLeaveButton(Importing ? 1105 : 1103);
    RequestRedraw();
    return;
  }
  if (Importing) {
    if (tDropDownBox* files = Box(kFileList)) {
      // The rows and FileIds are cleared and filled together, because the selected row is later
      // used as the index into FileIds.
      files->Clear();
      FileIds.clear();
      int16_t count = 0;
      flash.GetFileCount(&count);
      for (int16_t i = 0; i < count; ++i) {
        tFlashFileInfo file;
        // The file count covers more than the card, so files of other devices are skipped here.
        if (flash.GetFileInfo(i, file) != 0 || file.DeviceIndex != CardDevice) continue;
        if (file.FileKind != kUsrFileKind && file.FileKind != kFileKindGpxOrLoc) continue;
        // The row shows the name without the folder and carries the full name as its second text,
        // which the load request uses.
        files->AddItemEx(WithoutFolder(file.Name), file.Name, tString());
        FileIds.push_back(int32_t(file.FileId));
        ++FileCount;
      }
      if (FileCount > 0) files->SelectItem(0);
    }
  }
  if (controls_[kFileList]) controls_[kFileList]->SetVisible(Importing);
  if (controls_[kFileName]) controls_[kFileName]->SetVisible(!Importing);
  if (controls_[kVersion]) controls_[kVersion]->SetVisible(!Importing);
  if (Importing && FileCount == 0) {
    OnlyLeaveButton(480);
  } else {
    // The help line quotes the selected file, so it is refreshed only after the list is filled and
    // its first row selected.
    RefreshHelpLine();
    ShowButtons(true);
    FocusControl(kStart);
  }
  RequestRedraw();
}

void tWndExchangeUserData::ShowButtons(bool shown) {
  if (controls_[kStart]) controls_[kStart]->SetVisible(shown);
  if (controls_[kLeave]) controls_[kLeave]->SetVisible(shown);
}

void tWndExchangeUserData::OnControlSelected(int32_t index) {
  if (index == kLeave) {
    Close();
    return;
  }
  // While a transfer runs, a further start is ignored; Busy is cleared when its end event arrives.
  if (index != kStart || Busy) return;
  Sections = kAllSections;
  tEventGenerator& events = EventGenerator();
  if (Importing) {
    const tDropDownBox* files = Box(kFileList);
    if (!files || FileCount == 0) return;
    const int16_t picked = files->GetSelectedIndex();
    // No selection gives a negative index; the upper bound protects the lookup in FileIds.
    if (picked < 0 || size_t(picked) >= FileIds.size()) return;
    // The file as listed, by its id: its name's text may not lead back to
    // it (see the header).
    RequestName = files->GetSelectedSecondText();
    RequestFileId = FileIds[size_t(picked)];
    Pending = kLoadStarted;
    tUserDataTransfer transfer;
    transfer.Sections = Sections;
    transfer.Device = CardDevice;
    transfer.FileName = RequestName;
    transfer.FileId = RequestFileId;
    // The load is requested before its progress window opens, so it may end first; the close
    // request in OnEvent covers that order.
    events.ReplyCache.LoadNamedUserData(transfer);
    tInterfaceGroupManager().OpenWindow(kLoadFromCardWindow);
    Busy = true;
    ShowButtons(false);
    return;
  }
  // The extension is added before the search below, because the card's names carry theirs: "Data"
  // must be compared as "Data.usr".
  RequestName = (NameEdit() ? NameEdit()->GetText() : tString("Data")) + tString(".usr");
  Pending = kNoQuestion;
  tInterfaceFlash flash;
  tFlashDeviceInfo device;
  // The card may have gone since OnOptionsChanged found it, so its record is read again before
  // anything is saved.
  if (!CardFound || flash.GetDeviceInfoRecord(CardDevice, device) != 0 || !device.Ready) {
    LastChild = ShowNotice(this, kErrorTitle, 1451, kErrorIcon, kOkPhrase);
    return;
  }
  int16_t count = 0;
  flash.GetFileCount(&count);
  for (int16_t i = 0; i < count; ++i) {
    tFlashFileInfo file;
    if (flash.GetFileInfo(i, file) != 0 || file.DeviceIndex != CardDevice) continue;
    // Folder devices list their files with the folder.
    if (WithoutFolder(file.Name) == RequestName) {
      OverwriteFileId = int32_t(file.FileId);
      Pending = kOverwriteAsked;
      // Ask takes its title as a phrase number, which a file name is not, so the box is made with
      // placeholders and gets its title and message below.
      LastChild = Ask(this, 0, tString(), kQuestionIcon, kOverwritePhrase, kOverwriteHelp, kCancelPhrase,
                      kKeepFileHelp, 2);
      if (LastChild) {
        LastChild->Title = RequestName;
        if (auto* box = dynamic_cast<tWndPopupBox*>(LastChild.Get())) box->Message = Phrase(662, Language);
      }
      // The save waits for the answer: OnDialogResult starts it or drops it.
      return;
    }
  }
  StartSave();
}

void tWndExchangeUserData::OnDialogResult(int32_t result) {
  // A closed error notice matches neither case below, because Pending is then kLoadStarted or
  // kNoQuestion, and the page stays open for another try.
  const int32_t pending = Pending;
  if (pending == kSuccessShown) {
    // The success notice has gone (its time ran out, or it was removed).
    Pending = kNoQuestion;
    Close();
    return;
  }
  if (pending != kOverwriteAsked) return;
  Pending = kNoQuestion;
  // The old file stays until the new one is complete (see the header).
  if (result == 1) StartSave();
}

// RequestName and Sections must be set by OnControlSelected first, since the overwrite answer
// arrives in a later call and takes them from the members.
void tWndExchangeUserData::StartSave() {
  tUserDataTransfer transfer;
  transfer.Sections = Sections;
  transfer.Device = CardDevice;
  transfer.FileName = RequestName;
  transfer.CreationValue = WaypointCreationTimeNow();
  transfer.FileVersion = ChosenVersion();
  RequestVersion = transfer.FileVersion;
  tInterfaceGroupManager().OpenWindow(kSaveToCardWindow);
  EventGenerator().ReplyCache.SaveNamedUserData(transfer);
  Busy = true;
  ShowButtons(false);
}

// True means that the page is closing or has handed over to the success notice, so the caller must
// not bring the buttons back. False means that an error is shown and the user may try again.
bool tWndExchangeUserData::Report(int32_t result, const int32_t* messages, int32_t count,
                                  int32_t successMessage) {
  if (result == 0) {
    // Built as the self-closing box without buttons, for 5000 ms: it tells
    // the page when it has gone, and the page closes then. Keys do not take
    // it away (a release of the key that started the transfer would).
    const tString none[kPopupButtonSlots];
    tRef<tWndPopupBox> notice =
        tRef<tWndPopupBox>::New(this, Phrase(kSuccessTitle, Language), Phrase(successMessage, Language),
                                kSuccessIcon, kSelfClosingTimeout, false, int16_t(0), none, true, true, none);
    if (!notice) {
      Close();
      return true;
    }
    notice->Timeout = int32_t(kSuccessShownMs);
    // Pending is set before the notice is registered, so that its end is recognised in
    // OnDialogResult and closes the page.
    Pending = kSuccessShown;
    tWindow::RegisterChild(tRef<tWindow>(notice));
    LastChild = tRef<tWindow>(notice);
    ShowButtons(false);
    return true;
  }
  // Codes below 1, beyond the table or with a 0 entry have no text, and the page just closes. For
  // a save, code 2 gives messages[1], write-protected, while code 7 is past the six entries.
  if (result >= 1 && result <= count && messages[result - 1] != 0) {
    LastChild = ShowNotice(this, kErrorTitle, messages[result - 1], kErrorIcon, kOkPhrase);
    return false;
  }
  Close();
  return true;
}

void tWndExchangeUserData::OnEvent(int32_t event) {
  tEventGenerator& events = EventGenerator();
  bool closed = false;
  if (event == kSaveDone || event == kLoadDone) {
    // A transfer can end before the group manager got round to opening its
    // progress window, which would then wait for an end already gone by:
    // the close asked for here comes after the open.
    tInterfaceGroupManager().CloseWindow(event == kSaveDone ? kSaveToCardWindow : kLoadFromCardWindow);
  }
  if (event == kSaveDone) {
    Busy = false;
    if (controls_[kFileName]) controls_[kFileName]->SetVisible(true);
    if (controls_[kVersion]) controls_[kVersion]->SetVisible(true);
    int32_t result = 0;
    {
      // The lock is held just for the copy and released before Report opens any window.
      tLockScope lock(events.Lock);
      result = events.ReplyCache.SaveResult;
    }
    closed = Report(result, kSaveMessages, int32_t(std::size(kSaveMessages)), 1461);
  } else if (event == kLoadDone) {
    Busy = false;
    if (controls_[kStart]) controls_[kStart]->SetVisible(true);
    if (controls_[kFileList]) controls_[kFileList]->SetVisible(true);
    int32_t result = 0;
    {
      tLockScope lock(events.Lock);
      result = events.ReplyCache.LoadResult;
    }
    closed = Report(result, kLoadMessages, int32_t(std::size(kLoadMessages)), 1511);
  } else if (event == kKeyboardAcceptedEvent) {
    // The accepted keyboard text may be a new file name, which the help line quotes.
    if (!Importing) RefreshHelpLine();
  } else {
    return;
  }
  if (closed) return;
  // A keyboard event can arrive while a transfer runs; the buttons then stay hidden until its end.
  if (!Busy) ShowButtons(true);
  // The lines above may have shown the start button again, so a load window without files goes
  // back to its leave button alone.
  if (Importing && FileCount == 0) {
    if (controls_[kStart]) controls_[kStart]->SetVisible(false);
    if (controls_[kLeave]) controls_[kLeave]->SetVisible(true);
    FocusControl(kLeave);
  }
}

void tWndExchangeUserData::OnUpKey(bool pressed) {
  // The base class handles the key first, so Focus and the selected text are already the new ones
  // when the help line is built. It is refreshed on the release only.
  tWindow::OnUpKey(pressed);
  if (pressed) return;
  if ((Importing && Focus == kFileList) || (!Importing && Focus == kVersion)) RefreshHelpLine();
}

void tWndExchangeUserData::OnDownKey(bool pressed) {
  tWindow::OnDownKey(pressed);
  if (pressed) return;
  // The file list matters for a load and the version for a save; moving over other controls
  // changes nothing that the help line quotes.
  if ((Importing && Focus == kFileList) || (!Importing && Focus == kVersion)) RefreshHelpLine();
}
