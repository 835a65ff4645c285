/*
 * Lists a card's files and lets the user act on one of them. The browser keeps the flash list
 * index behind each file row and hands it to the file window, which reads the record again and
 * picks its buttons from the file's kind. A rename or an erase there asks the parent to reload, so
 * the list is rebuilt from the flash package. Message boxes answer through OnDialogResult, where
 * EraseAsked decides whether the answer may act. The picture viewer decodes when it opens and
 * afterwards just moves and scales the result; the slide window stands apart and takes its path
 * from the event generator.
 */
#include "settings/CardFilePages.h"

#include <algorithm>

#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "format/UnitRecords.h"
#include "graphics/GlyphSets.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "images/JpegImage.h"
#include "kernel/ByteBlock.h"
#include "kernel/CriticalSection.h"
#include "kernel/DateTime.h"
#include "kernel/HostFile.h"
#include "kernel/KeyCode.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "settings/SettingsDialogs.h"
#include "sonar/PackageSonar.h"
#include "storage/flash/PackageFlash.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"
#include "windows/Label.h"
#include "windows/ListView.h"
#include "windows/TextEdit.h"
#include "windows/WindowCatalogue.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kBrowseTitlePhrase = 1587, kNoCardPhrase = 1588, kNoFilesPhrase = 1589;
constexpr int32_t kUnlistedFilesPhrase = 2053;
// The free space and the size above the list, "[free]" and "[size]" in it.
constexpr int32_t kCardSpacePhrase = 2320;
constexpr int32_t kMessageTitlePhrase = 1444, kOkPhrase = 683, kYesPhrase = 1408, kNoPhrase = 1409;
constexpr int32_t kQuestionIcon = 74, kMessageIcon = 73;
// The file window's texts.
constexpr int32_t kFileTitlePhrase = 556, kNamePhrase = 486, kNameHelpPhrase = 487;
constexpr int32_t kKindPhrase = 488, kSizePhrase = 490, kDatePhrase = 489;
constexpr int32_t kDeletePhrase = 640, kDeleteHelpPhrase = 491, kCloseButtonPhrase = 1397,
                  kCloseHelpPhrase = 1021;
constexpr int32_t kDeleteQuestionPhrase = 350;
constexpr int32_t kReplayPhrase = 1479, kStopReplayPhrase = 349, kImportPhrase = 673, kSlideShowPhrase = 1599;
constexpr int32_t kFailedPhrase = 1480, kReadOnlyCardPhrase = 1481, kNotDeletedPhrase = 1482;
constexpr int32_t kNotOpenedPhrase = 2150;
// File kinds the file window acts on (sonar logs aside).
constexpr int32_t kPaletteFileKind = 13, kPngFileKind = 18, kJpegFileKind = 19;
// HiddenKey matches this one press at a time; HiddenPosition is the index of the key expected
// next.
constexpr int32_t kHiddenSequence[6] = {kKeyZoomIn,  kKeyZoomIn, kKeyZoomOut,
                                        kKeyZoomOut, kKeyZoomIn, kKeyZoomIn};
constexpr int32_t kCopyProgressEvent = 41, kBlinkEvent = 1;
constexpr int32_t kFileEvents[] = {kCopyProgressEvent};
constexpr int32_t kBlinkEvents[] = {kBlinkEvent};
// The viewer's own hint: the keyboard's line on how to type says nothing of
// moving or zooming a picture.
constexpr int32_t kViewerHintPhrase = 2054, kPictureTooLargePhrase = 2052, kPictureUnreadablePhrase = 2130;

// Both the action button's label and what it does hang on this test, so a kind added here gains
// replay in both places.
bool IsSonarLogKind(int32_t kind) {
  return kind == 2 || kind == 15 || kind == 38 || kind == 47 || kind == 50;
}

}  // namespace

// The button count and the filled texts go together: a notice passes 1 with just the OK text, a
// question passes 2 with Yes and No. OK and Yes both answer 1, so an owner that asks questions
// must remember which box it has open.
tRef<tWindow> CardMessageBox(tWindow* owner, const tString& title, const tString& message, bool question) {
  const int32_t language = owner->Language;
  const tString buttons[kPopupButtonSlots] = {PhraseText(question ? kYesPhrase : kOkPhrase, language),
                                              question ? PhraseText(kNoPhrase, language) : tString(),
                                              tString(), tString()};
  const tString helps[kPopupButtonSlots];
  return tRef<tWindow>(NewChildWindow<tWndPopupBox>(owner, title, message,
                                                    question ? kQuestionIcon : kMessageIcon, 0, true,
                                                    int16_t(question ? 2 : 1), buttons, false, false, helps));
}

// --- the file browser

tWndBrowseFiles::tWndBrowseFiles(const tWindowCreationRecord& record) : tWindow(record) {
  // Right and Bottom are inclusive: a width of 800 from 0 ends at 799. The bounds are in place
  // before UpdateCoversScreen is called.
  X = 0;
  Y = 0;
  Width = 800;
  Height = 480;
  Right = 799;
  Bottom = 479;
  ControlCount = 1;
  Controls = controls_;
  Navigation = navigation_;
  UpdateCoversScreen();
}

// Controls points into this object's own member array, which is destroyed before the base
// destructor runs. Clearing the pointer and the count leaves the base nothing stale to walk.
tWndBrowseFiles::~tWndBrowseFiles() {
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndBrowseFiles::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndBrowseFiles>::New(record));
}

// Null when the list was not created. FillFileList does not test for that itself; it relies on
// OnOptionsChanged having done so.
tListView* tWndBrowseFiles::List() const { return dynamic_cast<tListView*>(controls_[0].Get()); }

void tWndBrowseFiles::CreateControls() {
  // With the window at 0, 0 the list starts at 5, 30 and measures 790 by 445, which leaves the
  // title strip and a 5 pixel margin all round.
  const int16_t margin = 5, title = 25;
  auto list = tRef<tListView>::New(
      PackPoint(int16_t(X + margin), int16_t(Y + margin + title)),
      PackPoint(int16_t(Width - 2 * margin), int16_t(Height - 2 * margin - title)), Graphics, true, 0);
  if (list) list->SetFont(StandardControlFont());
  controls_[0] = tRef<tControl>(list);
  SetControlNeighbours(0, 0, 0, 0, 0);
}

void tWndBrowseFiles::OnOpen() {
  Title = PhraseText(kBrowseTitlePhrase, Language);
  HiddenPosition = 0;
  HiddenMode = 0;
  if (tListView* list = List()) list->ConfirmThroughWindow = 1;
}

void tWndBrowseFiles::OnControlChanged(int32_t index) {
  tListView* list = List();
  // FileNames is empty while the list shows a notice instead of files, so the notice gets no file
  // name as its help text.
  if (index != 0 || !list || FileNames.empty()) return;
  const int32_t row = list->GetSelectedIndex();
  // The row that tells of unlisted files lies one past the last name and fails this test.
  if (row >= 0 && row < int32_t(FileNames.size())) list->SetHelpText(FileNames[size_t(row)]);
}

// Looks for the card afresh on each call, writes the space caption and then fills the list, so a
// card put in or taken out shows after the next reload.
void tWndBrowseFiles::OnOptionsChanged() {
  tListView* list = List();
  if (!list) return;
  // Reset first: if the search below finds no ready card, -1 is what selects the "no card" row.
  CardDevice = -1;
  tInterfaceFlash flash;
  int16_t count = 0;
  flash.GetDeviceCount(&count);
  int64_t total = 0, used = 0;
  for (int16_t i = 0; i < count; ++i) {
    int32_t kind = -1;
    uint8_t ready = 0;
    int64_t capacity = 0, inUse = 0;
    if (flash.GetDeviceInfo(i, &kind, &ready, nullptr, &capacity, &inUse, nullptr, nullptr) != 0) continue;
    // The first ready card wins; a device whose info cannot be read has already been passed over.
    if (kind == kCardDeviceKind && ready) {
      CardDevice = i;
      total = capacity;
      used = inUse;
      break;
    }
  }
  tString caption;
  // A card that reports no capacity gets an empty caption. Otherwise free space is capacity less
  // use: 8000 with 3000 in use gives 5000.
  if (CardDevice >= 0 && total > 0) {
    caption = PhraseText(kCardSpacePhrase, Language);
    ReplacePhraseToken(caption, tString("[free]"), CardSizeText(total - used, Language));
    ReplacePhraseToken(caption, tString("[size]"), CardSizeText(total, Language));
  }
  list->SetCaption(caption, true);
  if (CardDevice < 0) {
    // Both arrays must be emptied along with the list. OnControlChanged and OnEditEnter tell a
    // notice row from a file row by them.
    FileNames.clear();
    RowMap.clear();
    list->Clear();
    list->AddColumn(0, 0, 429, StandardControlFont());
    list->AddCell(0, PhraseText(kNoCardPhrase, Language), true, 0);
    return;
  }
  FillFileList();
}

void tWndBrowseFiles::FillFileList() {
  tListView* list = List();
  FileNames.clear();
  // Read before Clear, so that the selection can be put back once the rows are rebuilt.
  int32_t remembered = list->GetSelectedIndex();
  list->Clear();
  tInterfaceFlash flash;
  int16_t files = 0;
  flash.GetFileCount(&files);
  int16_t tableSize = 0;
  // The card's table size caps the number of rows. It stays 0 if the call leaves it alone, and
  // then the loop lists nothing and the "no files" row appears.
  flash.GetDeviceInfo(CardDevice, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &tableSize);
  RowMap.clear();
  if (tableSize >= 1) {
    list->AddColumn(0, 0, 299, StandardControlFont());
    list->AddColumn(0, 300, 429, StandardControlFont());
    RowMap.reserve(size_t(tableSize));
  }
  for (int32_t i = 0; i < files && int32_t(RowMap.size()) < tableSize; ++i) {
    tFlashFileInfo info;
    // The flash list covers more than one device, so rows and list indexes drift apart. If indexes
    // 0 and 1 lie on another device and 2 is on the card, row 0 stands for index 2.
    if (flash.GetFileInfo(i, info) != 0 || info.DeviceIndex != CardDevice) continue;
    list->AddCell(0, info.Name.GetFileName(), true, 0);
    FileNames.push_back(info.Name);
    list->AddCell(1, CardSizeText(info.Size, Language), true, 0);
    // Pushed together with the name above for each file row, so RowMap and FileNames stay the same
    // length and one row number serves both.
    RowMap.push_back(int16_t(i));
  }
  const int32_t rows = int32_t(RowMap.size());
  list->Enterable = rows > 0 ? 1 : 0;
  Editing = 1;
  if (rows == 0) {
    // The two file columns are dropped again, so the notice has the full width to itself.
    list->Clear();
    list->AddColumn(0, 0, 429, StandardControlFont());
    list->AddCell(0, PhraseText(kNoFilesPhrase, Language), true, 0);
  } else {
    // A card holding more files than the table lists says so after the
    // last of them (the first ones by name); the row names no file.
    int32_t unlisted = 0;
    flash.GetUnlistedFileCount(CardDevice, &unlisted);
    // The note is wider than the name column: it runs on across the row.
    if (unlisted > 0) list->AddRowCell(PhraseText(kUnlistedFilesPhrase, Language), true, 0);
  }
  // Keeps the selection near where it was: with five files and row 4 selected, erasing that file
  // leaves four rows and 4 becomes 3. A selection on the row about unlisted files is drawn back to
  // the last file in the same way.
  if (remembered >= rows && rows > 0) remembered = rows - 1;
  if (remembered >= 0 && remembered < rows) list->ScrollToRow(remembered, false);
  // Gives the selected row its help text now that the names have been rebuilt; with no files it
  // returns at once.
  OnControlChanged(0);
}

void tWndBrowseFiles::OnEditEnter(int32_t) {
  tListView* list = List();
  if (CardDevice < 0 || RowMap.empty() || !list) return;
  const int32_t row = list->GetSelectedIndex();
  // The row about unlisted files has an index equal to RowMap's size, so confirming it opens
  // nothing.
  if (row < 0 || row >= int32_t(RowMap.size())) return;
  // The file window gets the flash list index, not the row number.
  LastChild = tRef<tWindow>(NewChildWindow<tWndFile>(this, RowMap[size_t(row)]));
}

void tWndBrowseFiles::HiddenKey(int32_t key, bool pressed) {
  if (!pressed) return;
  // A wrong key starts the sequence over and is not counted as its first key. Three zoom-ins in a
  // row fail on the third, and the full six presses are needed after that.
  if (kHiddenSequence[HiddenPosition] != key) {
    HiddenPosition = 0;
    return;
  }
  // The sixth match resets the position to 0, so it stays a valid index for the next press.
  if (++HiddenPosition < std::size(kHiddenSequence)) return;
  HiddenMode = 1;
  HiddenPosition = 0;
  OnOptionsChanged();
}

// --- the file window

tWndFile::tWndFile(tWindow* parent, int16_t fileIndex)
    : tWindow(parent, kFileWindow, 0, 0, 1, 1, true, true), FileIndex(fileIndex) {
  // The base was given a 1 by 1 box as a placeholder; CreateControls sets the real bounds.
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  // Focus starts on Close, so pressing Enter right after opening leaves the file alone.
  Focus = kCloseButton;
}

tWndFile::~tWndFile() {
  // The controls are let go first, then the base's view of the array is cleared for the same
  // reason as in the browser.
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tTextEdit* tWndFile::NameEdit() const { return dynamic_cast<tTextEdit*>(controls_[kNameEdit].Get()); }

// The index must be below kControlCount. A control that was not created reads as an empty text.
tString tWndFile::TextOf(int32_t index) const {
  const tControl* control = controls_[index].Get();
  return control ? control->Caption : tString();
}

void tWndFile::CreateControls() {
  const int16_t margin = 5, title = 25, gap = 5, buttonWidth = 100, buttonHeight = 32, line = 24;
  // This comes to 5 + 2 * (175 + 5) = 365 pixels, so X becomes 217 and Right 581.
  const int16_t width = std::min<int16_t>(int16_t(gap + 2 * (buttonWidth * 7 / 4 + margin)), 799);
  const int16_t height = std::min<int16_t>(ComputeWindowHeight(true, 0, 5, 0), 479);
  X = int16_t((799 - width) / 2);
  Y = int16_t(478 - height);
  Width = width;
  Height = height;
  Right = int16_t(X + width - 1);
  Bottom = 479;
  const int16_t inner = int16_t(width - 2 * margin);
  // The 30 to 70 split matches the name edit's caption width, so the columns line up. An inner
  // width of 355 gives captions of 101 and values of 248 pixels, the gap being taken from the
  // caption.
  const int16_t captionWidth = int16_t(inner * 30 / 100 - gap), valueWidth = int16_t(inner * 70 / 100);

  auto edit = tRef<tTextEdit>::New(PackPoint(int16_t(X + margin), int16_t(Y + margin + title)),
                                   PackPoint(inner, buttonHeight), Graphics, Language, this, true);
  if (edit) {
    edit->SetFont(StandardControlFont());
    edit->SetCaptionWidthPercent(30);
    edit->SetCaption(PhraseText(kNamePhrase, Language), true);
    edit->SetHelpText(PhraseText(kNameHelpPhrase, Language));
  }
  controls_[kNameEdit] = tRef<tControl>(edit);

  const int16_t rowTop[3] = {int16_t(Y + margin + title + buttonHeight + gap), 0, 0};
  // The rows start at Y + 67, Y + 96 and Y + 125: below the name edit, then one line and one gap
  // apart.
  int16_t rows[3] = {rowTop[0], int16_t(rowTop[0] + line + gap), int16_t(rowTop[0] + 2 * (line + gap))};
  // Each entry holds the caption's control index, the value's control index and the caption's
  // phrase. The values are filled in by OnOptionsChanged.
  const int16_t captions[3][3] = {{kKindCaption, kKindValue, kKindPhrase},
                                  {kSizeCaption, kSizeValue, kSizePhrase},
                                  {kDateCaption, kDateValue, kDatePhrase}};
  for (int i = 0; i < 3; ++i) {
    auto caption =
        tRef<tLabel>::New(PackPoint(int16_t(X + margin), rows[i]), PackPoint(captionWidth, line), Graphics);
    if (caption) {
      SetControlText(*caption, PhraseText(captions[i][2], Language));
      caption->Alignment = 3;
    }
    controls_[captions[i][0]] = tRef<tControl>(caption);
    auto value = tRef<tLabel>::New(PackPoint(int16_t(X + margin + gap + captionWidth), rows[i]),
                                   PackPoint(valueWidth, line), Graphics);
    if (value) value->SetFont(StandardControlFont());
    controls_[captions[i][1]] = tRef<tControl>(value);
  }

  // The order here is the order along the bottom, from place 2 to place 4, and differs from the
  // control indexes. The action button has no phrases yet, since its text depends on the file's
  // kind.
  const int16_t buttons[3][3] = {{kEraseButton, kDeletePhrase, kDeleteHelpPhrase},
                                 {kActionButton, 0, 0},
                                 {kCloseButton, kCloseButtonPhrase, kCloseHelpPhrase}};
  for (int i = 0; i < 3; ++i) {
    tRect rect;
    // The rectangle is relative to the window and inclusive, hence the added X and Y and the + 1
    // on the sizes: 10 to 109 is 100 pixels wide.
    GetBottomButtonRect(uint32_t(2 + i), rect, uint16_t(Width), uint16_t(Height));
    auto button = tRef<tButton>::New(
        PackPoint(int16_t(X + rect.x1), int16_t(Y + rect.y1)),
        PackPoint(int16_t(rect.x2 - rect.x1 + 1), int16_t(rect.y2 - rect.y1 + 1)), Graphics);
    if (button) {
      SetControlText(*button, buttons[i][1] ? PhraseText(buttons[i][1], Language) : tString());
      if (buttons[i][2]) button->SetHelpText(PhraseText(buttons[i][2], Language));
    }
    controls_[buttons[i][0]] = tRef<tControl>(button);
  }
  // The buttons form a ring in the order they were placed: erase, action, close and back to erase.
  // Each also leads to the name edit, which itself leads to Close.
  SetControlNeighbours(kNameEdit, kCloseButton, kCloseButton, kNameEdit, kNameEdit);
  SetControlNeighbours(kEraseButton, kNameEdit, kNameEdit, kCloseButton, kActionButton);
  SetControlNeighbours(kActionButton, kNameEdit, kNameEdit, kEraseButton, kCloseButton);
  SetControlNeighbours(kCloseButton, kNameEdit, kNameEdit, kActionButton, kEraseButton);
}

void tWndFile::OnOpen() {
  InterestList = kFileEvents;
  InterestCount = int16_t(std::size(kFileEvents));
  Title = PhraseText(kFileTitlePhrase, Language);
}

bool tWndFile::IsSonarLog() const { return IsSonarLogKind(Info.FileKind); }

void tWndFile::OnOptionsChanged() {
  tInterfaceFlash flash;
  // FileIndex may no longer name a file by the time the page is refreshed. A failed read or an id
  // of -1 closes the window before stale data is shown.
  if (flash.GetFileInfo(FileIndex, Info) != 0 || int32_t(Info.FileId) == -1) {
    Close();
    return;
  }
  // The user edits the base name alone; the extension is kept in Name for OnControlChanged to pass
  // on when renaming.
  Name = SplitCardFileName(Info.Name);
  if (tTextEdit* edit = NameEdit()) {
    edit->SetLength(1, 30);
    edit->SetText(Name.Base.GetFileName());
  }
  if (tControl* size = Control(kSizeValue)) size->SetCaption(CardSizeText(Info.Size, Language), true);
  tString date;
  // A stamp of 0 means there is no date to show, and the field is left blank.
  if (Info.FileStamp != 0) {
    tDateTime split;
    split.SplitSeconds(Info.FileStamp);
    int32_t style = 0, order = 0;
    LoadDateTimeOptions(style, order);
    date = split.FormatDate(order, true) + tString(" ") + split.FormatTimeOfDay(style, MakeUnit('0'), false);
  }
  if (tControl* label = Control(kDateValue)) label->SetCaption(date, true);

  const int32_t kind = Info.FileKind;
  tControl* erase = Control(kEraseButton);
  tControl* action = Control(kActionButton);
  // A phrase of 0 stands for "no action" and hides the button further down. That is also the
  // outcome for a sonar log on a product without sonar.
  int32_t actionPhrase = 0;
  bool eraseShown = true;
  ReplayingThis = 0;
  if (IsSonarLog()) {
    if (ProductHasSonar()) {
      tSonarChartSource source;
      tPackageSonar().ReadSetting8(source);
      // Replay must be on and must name this very file; a replay of another log still offers to
      // start this one.
      ReplayingThis = source.Replay && source.ReplayFileId == Info.FileId ? 1 : 0;
      actionPhrase = ReplayingThis ? kStopReplayPhrase : kReplayPhrase;
    }
  } else if (kind == kPaletteFileKind) {
    actionPhrase = kImportPhrase;
  } else if (kind == kPngFileKind || kind == kJpegFileKind) {
    actionPhrase = kSlideShowPhrase;
  } else if (kind == 3 || kind == 6 || kind == 11 || kind < 0 || kind > 51) {
  } else {
    // The remaining kinds from 0 to 51 cannot be erased here. Kind 4 ends up in this branch, while
    // 3, 6, 11 and numbers outside the range take the empty branch above and keep the erase button
    // without an action.
    eraseShown = false;
  }
  if (erase) erase->SetVisible(eraseShown);
  if (action) {
    action->SetVisible(actionPhrase != 0);
    SetControlText(*action, actionPhrase ? PhraseText(actionPhrase, Language) : tString());
  }
  // A kind outside 0 to 51 is shown with choice 0, so the lookup gets no number beyond that range:
  // 60 becomes 0.
  if (tControl* label = Control(kKindValue))
    label->SetCaption(tString(PhraseOfChoice303(kind < 0 || kind > 51 ? 0 : kind)), true);
}

void tWndFile::ShowMessage(int32_t message) {
  // The notice's OK answers 1, just as Yes does. Were the flag still set, dismissing a failure
  // message would erase the file.
  EraseAsked = 0;
  LastChild =
      CardMessageBox(this, PhraseText(kMessageTitlePhrase, Language), PhraseText(message, Language), false);
}

void tWndFile::OnControlSelected(int32_t index) {
  switch (index) {
    case kCloseButton: Close(); return;
    case kEraseButton:
      // This just asks. The erase itself happens in OnDialogResult, once the answer comes back as
      // 1 with the flag set.
      EraseAsked = 1;
      LastChild = CardMessageBox(this, Info.Name, PhraseText(kDeleteQuestionPhrase, Language), true);
      return;
    case kActionButton: break;
    default: return;
  }
  const int32_t kind = Info.FileKind;
  if (IsSonarLog()) {
    tPackageSonar sonar;
    tSonarChartSource source;
    // The setting is read again instead of relying on ReplayingThis, since the source may have
    // changed after the page was filled. The rest of the record goes back as it was read.
    sonar.ReadSetting8(source);
    const bool mine = source.Replay && source.ReplayFileId == Info.FileId;
    if (mine) {
      source.Replay = false;
    } else {
      source.Replay = true;
      source.ReplayFileId = Info.FileId;
    }
    if (!sonar.ChooseChartSource(source)) {
      // Not a log the replay can read: the page stays for the user to see.
      ShowMessage(kNotOpenedPhrase);
      return;
    }
    tInterfaceGroupManager().OptionsChanged();
    // Parent is read before Close and used after it, so closing the browser as well needs nothing
    // more from this window.
    tWindow* parent = Parent;
    Close();
    if (parent) parent->CloseLocked();
  } else if (kind == kPaletteFileKind) {
    // 0 means the palette was loaded. As with a replay, both windows then close; after a failure
    // the page stays open beneath the message.
    if (tPackageSonar().LoadPaletteFile(int32_t(Info.FileId)) == 0) {
      tInterfaceGroupManager().OptionsChanged();
      tWindow* parent = Parent;
      Close();
      if (parent) parent->CloseLocked();
    } else {
      ShowMessage(kFailedPhrase);
    }
  } else if (kind == kPngFileKind || kind == kJpegFileKind) {
    // The viewer is given the file's id, not its list index, and reads the record and the bytes
    // itself.
    LastChild = tRef<tWindow>(NewChildWindow<tWndGraphicView>(this, int32_t(Info.FileId)));
  }
}

void tWndFile::OnDialogResult(int32_t result) {
  // Answers from plain notices arrive here too and are dropped. The flag is cleared before acting,
  // so one question yields at most one erase.
  if (!EraseAsked) return;
  EraseAsked = 0;
  tPackageFlash flash;
  if (CopyRunning) {
    // The question came up while a copy ran: only a yes removes its
    // unfinished target.
    if (result == 1) flash.EraseFile(CopyFileId);
    CopyRunning = 0;
    return;
  }
  if (result != 1) return;
  // 0 is success and 3 means the card is read-only; other results show the general message.
  const int32_t erased = flash.EraseFile(int32_t(Info.FileId));
  if (erased == 0) {
    Close();
    if (Parent) Parent->ReloadOptions();
  } else {
    ShowMessage(erased == 3 ? kReadOnlyCardPhrase : kNotDeletedPhrase);
  }
}

void tWndFile::OnControlChanged(int32_t index) {
  // Nothing is renamed while Editing is set, so a half-typed name is not sent to the card.
  if (index != kNameEdit || Editing) return;
  tTextEdit* edit = NameEdit();
  if (!edit) return;
  // The edit pads its text with blanks to its length.
  tString edited = edit->GetText();
  edited.TrimRight();
  const tString current = Name.Base.GetFileName();
  // Without this test, leaving the field untouched would still send a rename. The blanks must be
  // trimmed first: "LOG1" padded to 30 characters would otherwise differ from "LOG1".
  if (edited.Equals(current)) return;
  const tString newName = CardFileNewName(edited, Name.Extension);
  const int32_t result = tPackageFlash().RenameFile(int32_t(Info.FileId), newName);
  // The folder card answers 3 for read-only and 5 for a refused or failed
  // rename.
  if (result == 3) {
    ShowMessage(1451);
  } else if (result == 5) {
    ShowMessage(1485);
  } else if (result == 0) {
    // The local copies follow the card at once, so the next edit is compared with the new name.
    // The parent's reload then shows it in the list.
    Info.Name = newName;
    Name = SplitCardFileName(newName);
    if (Parent) Parent->ReloadOptions();
  }
}

void tWndFile::OnEvent(int32_t event) {
  if (event != kCopyProgressEvent) return;
  {
    // The watcher writes the record under the event generator's lock and
    // raises the event after leaving it.
    tEventGenerator& events = EventGenerator();
    tLockScope lock(events.Lock);
    const int32_t* record = events.StorageWatcher.CopyProgress;
    // The record holds a file id and then a byte count. Progress that belongs to another file
    // leaves BytesCopied unchanged.
    if (record[0] == CopyFileId) BytesCopied = record[1];
  }
  // This stands outside the block above, so the event generator's lock is already released when
  // the group manager is asked to close a window. Clearing CopyRunning first means further
  // progress events do not ask again.
  if (CopyRunning && BytesCopied >= Info.Size) {
    CopyRunning = 0;
    tInterfaceGroupManager().CloseWindow(kCopyFileWindow);
  }
}

// It takes a plain window pointer, so the type is checked here; null or a window of another class
// reads as 0 bytes.
int32_t tWndFile::GetCopyProgress(tWindow* window) {
  auto* file = dynamic_cast<tWndFile*>(window);
  return file ? file->BytesCopied : 0;
}

// --- the picture viewer

tWndGraphicView::tWndGraphicView(tWindow* parent, int32_t fileId)
    : tWindow(parent, kFileWindow, 0, 0, 480, 480, false, true), FileId(fileId) {}

// Load tells the two sources apart by Path alone: a non-empty path selects the host file, while an
// empty one falls through to FileId.
tWndGraphicView::tWndGraphicView(tWindow* parent, const tString& path)
    : tWindow(parent, kFileWindow, 0, 0, 480, 480, false, true), Path(path) {}

tWndGraphicView::~tWndGraphicView() = default;

// The picture is the viewer's only large holding: it goes as soon as the
// unit no longer shows the viewer (its last registration dropped when it
// closes deactivates it), whoever still holds the window object.
void tWndGraphicView::OnDeactivate() { Picture = tPixelBuffer(); }

// The viewer has no controls: the keys act on Place and Draw paints everything.
void tWndGraphicView::CreateControls() {}

void tWndGraphicView::OnOpen() {
  InterestList = kBlinkEvents;
  InterestCount = int16_t(std::size(kBlinkEvents));
  Title = tString();
  Focus = -1;
  Navigation = nullptr;
  // Place is reset before Load, because Load stores the picture's size in it and centres it. Doing
  // this afterwards would lose both.
  Place = tViewerPlace{};
  Load();
  // The constructor passed a 480 by 480 box to the base; the viewer takes the whole 800 by 480
  // screen from here on.
  X = 0;
  Y = 0;
  Right = 799;
  Bottom = 479;
  Width = 800;
  Height = 480;
  UpdateCoversScreen();
}

void tWndGraphicView::Load() {
  // The old picture is let go before the new one is decoded, so the two are not held in memory at
  // the same time.
  Picture = tPixelBuffer();
  Notice = tString();
  bool decoded = false;
  bool tooLarge = false;
  if (!Path.IsEmpty()) {
    const int32_t handle = PosixOpen(Path.ToUtf8().Get(), 0, 256);
    if (handle >= 0) {
      int32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
      tRef<uint16_t> pixels;
      decoded =
          LoadJpegFromFile(handle, 16, pixels, width, height, sourceWidth, sourceHeight, false, 0, 0, false);
      if (decoded) Picture.Assign(PackSize(width, height), pixels, 1);
      // Reached whether or not decoding worked, so the handle is not leaked on a bad file.
      PosixClose(handle);
    }
  } else {
    tInterfaceFlash flash;
    tFlashFileInfo info;
    tByteBlock bytes;
    if (flash.GetFileInfoById(FileId, info) == 0 && info.Size > 0) {
      // The file is read whole into the arena: only as much as it can give
      // beside the caches.
      tooLarge = info.Size > kPictureFileLimit || !ArenaCanGive(info.Size);
      // The decoder also receives tooLarge, so a file that fits but whose picture does not can
      // still get the "too large" notice.
      if (!tooLarge && flash.ReadFileRange(FileId, 0, info.Size, bytes) == 0)
        decoded = DecodeCardPicture(bytes.Bytes(), size_t(bytes.Length()), Picture, &tooLarge);
    }
  }
  // A picture that is not shown says why, in its place.
  if (!decoded) Notice = PhraseText(tooLarge ? kPictureTooLargePhrase : kPictureUnreadablePhrase, Language);
  if (decoded) {
    Place.Width = Picture.GetWidth();
    Place.Height = Picture.GetHeight();
  }
  Place.Centre();
}

void tWndGraphicView::EnableKeyRepeat() {
  tInterfaceGroupManager groups;
  // Repeat is set up for the four arrows, so that holding one keeps panning, and diagonal keys are
  // allowed for panning both ways at once.
  for (int32_t key : {kKeyUpArrow, kKeyDownArrow, kKeyLeftArrow, kKeyRightArrow})
    groups.SetKeyRepeat(ResourceId, key, 1, 50);
  groups.AllowDiagonalKeys(ResourceId, 1);
}

// The four arrow handlers pass Place a direction, not a distance; up is -1 vertically and left is
// -1 horizontally. Releases are ignored, otherwise each press would pan twice.
void tWndGraphicView::OnUpKey(bool pressed) {
  if (!pressed) return;
  Place.Pan(0, -1);
  Redraw();
}
void tWndGraphicView::OnDownKey(bool pressed) {
  if (!pressed) return;
  Place.Pan(0, 1);
  Redraw();
}
void tWndGraphicView::OnLeftKey(bool pressed) {
  if (!pressed) return;
  Place.Pan(-1, 0);
  Redraw();
}
void tWndGraphicView::OnRightKey(bool pressed) {
  if (!pressed) return;
  Place.Pan(1, 0);
  Redraw();
}
// Puts the picture back in the centre on a press. The release returns true as well, though it
// changes nothing.
bool tWndGraphicView::OnEnterKey(bool pressed) {
  if (pressed) {
    Place.Centre();
    Redraw();
  }
  return true;
}
void tWndGraphicView::OnZoomInKey(bool pressed) {
  if (!pressed) return;
  Place.Zoom(true);
  Redraw();
}
void tWndGraphicView::OnZoomOutKey(bool pressed) {
  if (!pressed) return;
  Place.Zoom(false);
  Redraw();
}

void tWndGraphicView::Draw() {
  DrawFrame(true, 0, -1, 0, false, 0, 0, false);
  if (!Graphics) return;
  if (Picture.GetWidth() > 0) {
    // At its own size the picture is copied unscaled. The scaled call takes inclusive corners,
    // hence the - 1: 200 pixels shown from X = 100 end at 299.
    if (Place.ShownWidth() == Picture.GetWidth() && Place.ShownHeight() == Picture.GetHeight())
      Graphics->DrawBitmap(Place.X, Place.Y, Picture, true, 0);
    else
      Graphics->DrawBitmapScaled(Place.X, Place.Y, Place.X + Place.ShownWidth() - 1,
                                 Place.Y + Place.ShownHeight() - 1, Picture);
  }
  // The notice stands still where the hint would blink.
  const tString& text = Notice.IsEmpty() ? Hint : Notice;
  if (text.IsEmpty()) return;
  Graphics->SelectFont(StandardControlFont());
  // A notice has the fixed colours 15 and 0, while the hint uses the pair that OnEvent swaps.
  Graphics->SetColourDirect(1, Notice.IsEmpty() ? HintColours[0] : 15);
  Graphics->SetColourDirect(2, Notice.IsEmpty() ? HintColours[1] : 0);
  // The midpoint of the inclusive bounds is 399, 239 on the full screen.
  Graphics->DrawText((X + Right) / 2, (Y + Bottom) / 2, text, 0x403, 0);
}

void tWndGraphicView::OnEvent(int32_t event) {
  if (event != kBlinkEvent) return;
  // Alternate events hide and show the hint, and the colours swap each time it returns. Starting
  // from 15 and 0, the first appearance uses 0 and 15, the second event hides it, and the third
  // shows it in 15 and 0. A notice hides all this, since Draw prefers it.
  if (!Hint.IsEmpty()) {
    Hint = tString();
  } else {
    Hint = PhraseText(kViewerHintPhrase, Language);
    std::swap(HintColours[0], HintColours[1]);
  }
  RequestRedraw();
}

// --- the slide window

tWndSlideViewer::tWndSlideViewer(const tWindowCreationRecord& record) : tWindow(record) {
  X = 0;
  Y = 0;
  Width = 800;
  Height = 480;
  Right = 799;
  Bottom = 479;
  UpdateCoversScreen();
  InterestList = kBlinkEvents;
  InterestCount = int16_t(std::size(kBlinkEvents));
}

tRef<tWindow> tWndSlideViewer::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSlideViewer>::New(record));
}

// The result and the slide agree on failure: the slide is emptied at the start and filled again
// when a picture was decoded.
bool tWndSlideViewer::LoadSlide(const tString& hostPath, tPixelBuffer& slide) {
  slide = tPixelBuffer();
  if (hostPath.IsEmpty()) return false;
  const int32_t handle = PosixOpen(hostPath.ToUtf8().Get(), 0, 256);
  if (handle < 0) return false;
  // The lowered copy serves the extension test alone; the file was opened under the path as given,
  // since host names may be case-sensitive.
  tString lower = hostPath;
  lower.ToLower();
  bool loaded = false;
  if (lower.FindString(tString(".png"), 1) > 0) {
    // Seeking to the end yields the size. The second seek is needed because the read would
    // otherwise start at the end and get nothing.
    const int64_t size = PosixSeek(handle, 0, kSeekEnd, nullptr);
    PosixSeek(handle, 0, kSeekStart, nullptr);
    // The size must be above 0 and below 64 MiB, 67108864 bytes, which also keeps the int32_t
    // casts below from overflowing. A short read counts as a failure.
    if (size > 0 && size < (int64_t(64) << 20)) {
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      if (PosixRead(handle, bytes.data(), int32_t(size)) == int32_t(size))
        loaded = DecodeCardPicture(bytes.data(), bytes.size(), slide);
    }
  } else if (lower.FindString(tString(".jpg"), 1) > 0) {
    int32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    tRef<uint16_t> pixels;
    if (LoadJpegFromFile(handle, 16, pixels, width, height, sourceWidth, sourceHeight, false, 0, 0, false)) {
      slide.Assign(PackSize(width, height), pixels, 1);
      loaded = true;
    }
  }
  PosixClose(handle);
  return loaded;
}

void tWndSlideViewer::OnOpen() {
  Title = tString();
  Focus = -1;
  Navigation = nullptr;
  tString path;
  {
    tEventGenerator& events = EventGenerator();
    tLockScope lock(events.Lock);
    // The path is copied under the lock and the file is loaded after the lock is released, so slow
    // decoding does not hold up the event generator.
    path = events.Navigation.DemoSlide;
  }
  // An empty path must stay empty, as LoadSlide rejects it; with the directory added it would try
  // to open the directory. No separator is inserted, so one of the two parts has to bring it.
  if (!path.IsEmpty()) path = tString(GetSimulatorFileDirectory()) + path;
  LoadSlide(path, Slide);
}

void tWndSlideViewer::Draw() {
  // A slide that failed to load shows up here as a width of 0, and the window closes itself on its
  // first draw instead of staying blank.
  if (Slide.GetWidth() <= 0) {
    Close();
    return;
  }
  DrawFrame(true, 0, -1, 0, false, 0, 0, false);
  if (Graphics) Graphics->DrawBitmap(0, 0, Slide, true, 0);
}

// These two windows are made from a creation record through their Create functions, so their class
// names must be registered before they can be looked up. The file window and the picture viewer
// need no entry, being created directly by their parent windows.
void RegisterCardFilePages() {
  RegisterWindowClass("tWndBrowseFiles", &tWndBrowseFiles::Create);
  RegisterWindowClass("tWndSlideViewer", &tWndSlideViewer::Create);
}
