/*
 * Shows the memory card's dialogs: how full the store is, the format question, the card's page
 * with its label, the copy and transfer bars and the unknown-format notice. Windows with controls
 * build them in CreateControls into an array of their own, which the tWindow base reaches through
 * Controls, and fill them in OnOpen, OnOptionsChanged or OnEvent. A question does not wait for its
 * answer: the handler opens a message box and returns, and the work goes on in OnDialogResult,
 * where a flag tells which box was answered. The progress windows list the events they want and
 * read the current figure again when one arrives.
 */
#include "settings/CardWindows.h"

#include <algorithm>

#include "events/EventGenerator.h"
#include "graphics/FontServices.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/CriticalSection.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "settings/SettingsDialogs.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/PackageFlash.h"
#include "windows/Button.h"
#include "windows/ControlTemplates.h"
#include "windows/Label.h"
#include "windows/Progress.h"
#include "windows/TextEdit.h"
#include "windows/WindowCatalogue.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kCardMessageTitle = 1444, kCardConfirmTitle = 1414, kCardQuestionTitle = 1475;
constexpr int32_t kReadOnlyPhrase = 1483, kNotReadyPhrase = 1484;
// The format question of the card list and of the card's page, and the
// format's and label's failures (by the flash package's answer).
constexpr int32_t kFormatQuestionPhrase = 1477, kFormatCardQuestionPhrase = 1486;
constexpr int32_t kCardUnchangeablePhrase = 1487, kCannotFormatPhrase = 1488, kFormatFailedPhrase = 1489;
constexpr int32_t kTransferTitlePhrase = 1438, kLoadHelpPhrase = 482, kSaveHelpPhrase = 483;
constexpr int32_t kUnknownFormatPhrase = 1476;
// The card information page's captions, help texts and title.
constexpr int32_t kCardLabelPhrase = 2400, kCardLabelHelpPhrase = 2401, kFormatButtonPhrase = 2402,
                  kFormatButtonHelpPhrase = 2403, kFreeSpacePhrase = 2404, kTotalSizePhrase = 2405,
                  kCardInformationPhrase = 2406;
constexpr int32_t kCardMessageImage = 73;
constexpr int32_t kCopyEvents[] = {41};
// In this pair and the next the first number is progress and the second the end of the transfer.
// tWndCardTransferProgress::OnEvent finds the end as the progress number plus one, so each pair
// must stay consecutive.
constexpr int32_t kLoadEvents[] = {42, 43};
constexpr int32_t kSaveEvents[] = {44, 45};

// The small windows' own texts, by the phrase tables' language index:
// English, UK English, French, Spanish, German, Italian, Danish, Swedish,
// Dutch, Finnish, Polish. A language without a text of its own (those of
// other scripts among them) shows the first.
constexpr const char* const kFullTexts[] = {"Full",  "Full", "Plein", "Lleno", "Voll",
                                            "Pieno", "Fuld", "Fullt", "Vol",   "T\u00e4ysi"};
constexpr const char* const kEmptyTexts[] = {"Empty", "Empty", "Vide", "Vacio",      "Leer", "Vuoto",
                                             "Tom",   "Tomt",  "Leeg", "Tyhj\u00e4", "Pusty"};
constexpr const char* const kStorageUsedTexts[] = {
    "Storage Used",         "Storage Used",      "Espace M\u00e9moire Utilis\u00e9",
    "Memoria Usada",        "Speicherbelegung",  "Memoria Usato",
    "Hukommelse brugt",     "Anv\u00e4nt Minne", "Gebruikte Opslagruimte",
    "Muistia k\u00e4ytetty"};
constexpr const char* const kNoTexts[] = {""};
constexpr const char* const kFileNameTexts[] = {
    "File Name", "File Name", "Nom du fichier", "Nombre de fichero", "Dateiname",  "Nome file",
    "Filnavn",   "Fil Namn",  "Bestands naam",  "Tiedostonimi",      "Nazwa pliku"};
constexpr const char* const kCopyingTexts[] = {"Copying...",     "Copying...",     "Copie...",
                                               "Copiando",       "Kopiere...",     " Sto copiando\u2026",
                                               "Kopierer\u2026", "Kopierar\u2026", "Bezig met kopi\u00ebren",
                                               "Kopioi...",      "Kopiowanie..."};

// Marks a direction that leads to no control; the labels, bars and titles of the tables below use
// it on all four sides.
constexpr int8_t kNoNeighbour = -1;
constexpr uint8_t kTemplateFont = 7;

// {kind, index, up, down, left, right, flag (a label's alignment), font,
// caption width, x, y, width, height, texts, help texts}.
constexpr tControlTemplate kCheckFreeStorageTemplate[] = {
    {kControlLabel, 3, kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour, 2, kTemplateFont, 0, 200, 82,
     65, 25, kFullTexts, nullptr},
    {kControlLabel, 2, kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour, 0, kTemplateFont, 0, 16, 82,
     57, 25, kEmptyTexts, nullptr},
    {kControlProgress, 0, kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour, 0, kTemplateFont, 0, 16, 12,
     249, 63, kStorageUsedTexts, nullptr},
    {kTemplateWindowTitle, 1, kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour, 0, 0, 0, 0, 0, 0, 0,
     kNoTexts, nullptr},
};
// The index column is the slot a control lands in: the bar goes to 1, where tWndCopyFile::Bar
// looks for it, and the title row has 0. Renumbering a row means changing Bar too.
constexpr tControlTemplate kCopyFileTemplate[] = {
    {kControlProgress, 1, kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour, 0, kTemplateFont, 0, 24, 40,
     257, 57, kFileNameTexts, nullptr},
    {kTemplateWindowTitle, 0, kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour, 0, 0, 0, 0, 0, 0, 0,
     kCopyingTexts, nullptr},
};

// The failure a format or a label change gets, by the flash package's answer.
int32_t CardChangeFailurePhrase(int32_t answer) {
  // These are the answers of FormatDevice: 3 gives phrase 1488, 5 gives 1487 and the rest 1489.
  // Callers ask only after a non-zero answer, since 0 would also come out as 1489.
  return answer == 3 ? kCannotFormatPhrase : answer == 5 ? kCardUnchangeablePhrase : kFormatFailedPhrase;
}

template <class tControlClass>
tRef<tControlClass> NewControlAt(tWindow& window, int16_t x, int16_t y, int16_t w, int16_t h) {
  // x and y count from the window's corner, while controls are placed in screen coordinates, so
  // the window must have its final place first. In a window at 219, 115 the offset 16, 192 becomes
  // 235, 307.
  return tRef<tControlClass>::New(PackPoint(int16_t(window.X + x), int16_t(window.Y + y)), PackPoint(w, h),
                                  window.Graphics);
}

// Accepts a null bar, which the Bar methods return when the slot holds no progress control.
// SetValue gets the figure as it came, and Percent is held to 0 to 100: 130 is passed on as 130
// but stored in Percent as 100.
void SetBar(tProgress* bar, int32_t percent) {
  if (!bar) return;
  bar->SetValue(percent);
  bar->Percent = int16_t(std::clamp(percent, 0, 100));
}

}  // namespace

// --- how full the store is

tWndCheckFreeStorage::tWndCheckFreeStorage(const tWindowCreationRecord& record) : tWindow(record) {
  PlaceDialog(*this, 259, 184, 281, 111);
  // Covers slots 0 to 3, the highest index in kCheckFreeStorageTemplate; a row with a higher index
  // needs a longer array and a larger count.
  ControlCount = 4;
  Controls = controls_;
}

tWndCheckFreeStorage::~tWndCheckFreeStorage() {
  // The slot array belongs to this class and is gone by the time the base destructor runs. The
  // controls are released here and the base's pointer and count cleared, so that it finds nothing
  // to walk.
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndCheckFreeStorage::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndCheckFreeStorage>::New(record));
}

tProgress* tWndCheckFreeStorage::Bar() const { return dynamic_cast<tProgress*>(controls_[0].Get()); }

void tWndCheckFreeStorage::CreateControls() {
  CreateControlsFromTable(kCheckFreeStorageTemplate);
  if (tProgress* bar = Bar()) {
    // The range matches the whole percents that SetBar passes, so no caller has to scale its
    // figure.
    bar->SetMinimum(0);
    bar->SetMaximum(100);
  }
}

void tWndCheckFreeStorage::OnOpen() {
  float use = 0.0f;
  // A failed query shows an empty bar whatever it left in use. Otherwise StoragePercent rounds the
  // share: 0.374 gives 37 and 0.376 gives 38. The share is read once, at opening, and does not
  // follow later changes.
  if (tInterfaceDataStorage().GetStorageUse(use) != 0) use = 0.0f;
  SetBar(Bar(), StoragePercent(use));
  Title = tString();
  // Labels and a bar take no input, so no control gets the focus and there is no navigation table
  // to move it.
  Focus = -1;
  Navigation = nullptr;
}

// --- the format question

tWndFormatFlash::tWndFormatFlash(tWindow* parent, uint16_t deviceIndex)
    : tWindow(parent, kFormatFlashWindow, 0, 0, 0, 0, true, true), DeviceIndex(deviceIndex) {}

void tWndFormatFlash::OnOpen() {
  // Opens the question and returns; nothing is formatted until OnDialogResult receives the answer
  // 1. The last argument is true for the boxes that ask and false for those that only tell.
  LastChild = CardMessageBox(this, PhraseText(kCardQuestionTitle, Language),
                             PhraseText(kFormatQuestionPhrase, Language), true);
}

void tWndFormatFlash::OnDialogResult(int32_t result) {
  // A second result can only answer the failure message opened below. Without this test an answer
  // of 1 to that message would start another format.
  if (Reporting) {
    Close();
    return;
  }
  // Index 0xFFFF stands for no device: the window then closes without touching the counter or the
  // card.
  if (DeviceIndex != 0xFFFF && result == 1) {
    tInterfaceDataStorage storage;
    tPackedOptions record;
    int32_t id = kFormatCounterObject;
    // The count starts at 1 when no counter object can be read, or when its record is too short to
    // hold an integer, which ReadPastEnd reveals after the read.
    int32_t counter = 1;
    if (storage.ReadObject(id, 0, record) == 0) {
      int32_t stored = 1;
      record.ReadInt32(stored);
      if (!record.ReadPastEnd) counter = stored;
    }
    // The next number is written and committed before the format starts, so a number is used up
    // even if the format fails. With 7 stored, this card's label ends in 7 and the store keeps 8;
    // with 1007 stored the label also ends in 7, as FormatVolumeLabel keeps the remainder by 1000.
    tPackedOptions next;
    next.WriteInt32(counter + 1);
    id = kFormatCounterObject;
    storage.WriteObject(id, 0, next);
    id = kFormatCounterObject;
    storage.CommitObject(id, 0);
    LastResult = tPackageFlash().FormatDevice(DeviceIndex, FormatVolumeLabel(counter, Language));
    if (LastResult != 0) {
      // A format that did not happen is told, as the card page tells it;
      // the window closes once the message is answered.
      Reporting = 1;
      LastChild = CardMessageBox(this, PhraseText(kCardMessageTitle, Language),
                                 PhraseText(CardChangeFailurePhrase(LastResult), Language), false);
      return;
    }
  }
  // Reached when the question was declined, when there is no device and when the format succeeded.
  Close();
}

// --- the card's information page

tWndDevice::tWndDevice(tWindow* parent, uint16_t deviceIndex)
    : tWindow(parent, kFileWindow, int16_t((800 - 361) / 2), int16_t((480 - 249) / 2), 361, 249, true, true),
      DeviceIndex(deviceIndex) {
  // The base gets the arrays here, but the controls and their count come only with CreateControls.
  Controls = controls_;
  Navigation = navigation_;
}

tWndDevice::~tWndDevice() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndDevice::CreateControls() {
  ControlCount = kControlCount;
  auto edit = tRef<tTextEdit>::New(PackPoint(int16_t(X + 16), int16_t(Y + 32)), PackPoint(329, 57), Graphics,
                                   Language, this, true);
  // A control that could not be created leaves its slot empty instead of stopping the page; the
  // methods that use the slots later test for null.
  if (edit) {
    SetControlText(*edit, PhraseText(kCardLabelPhrase, Language));
    edit->SetHelpText(PhraseText(kCardLabelHelpPhrase, Language));
  }
  controls_[kLabelEdit] = tRef<tControl>(edit);
  auto format = NewControlAt<tButton>(*this, 16, 192, 105, 33);
  if (format) {
    SetControlText(*format, PhraseText(kFormatButtonPhrase, Language));
    format->SetHelpText(PhraseText(kFormatButtonHelpPhrase, Language));
  }
  controls_[kFormatButton] = tRef<tControl>(format);
  // The values and the reason a card cannot be used are filled when the
  // page is filled.
  const struct {
    // Places count from the window's corner, and each label is 25 high. A phrase of -1 marks a
    // value label, which starts blank because its text depends on the card.
    int16_t index, x, y, w;
    int32_t phrase;
  } labels[] = {{kFreeCaption, 16, 152, 193, kFreeSpacePhrase},
                {kFreeValue, 224, 152, 129, -1},
                {kTotalCaption, 16, 112, 185, kTotalSizePhrase},
                {kTotalValue, 224, 112, 129, -1},
                {kNotReady, 16, 128, 185, kNotReadyPhrase}};
  for (const auto& row : labels) {
    auto label = NewControlAt<tLabel>(*this, row.x, row.y, row.w, 25);
    if (label) SetControlText(*label, row.phrase < 0 ? tString() : PhraseText(row.phrase, Language));
    controls_[row.index] = tRef<tControl>(label);
  }
  // The order is up, down, left, right, and a control named as its own neighbour keeps the focus.
  // Down leads from the label field to the format button and up leads back; the other keys stay
  // put.
  SetControlNeighbours(kLabelEdit, kLabelEdit, kFormatButton, kLabelEdit, kLabelEdit);
  SetControlNeighbours(kFormatButton, kLabelEdit, kFormatButton, kFormatButton, kFormatButton);
}

void tWndDevice::OnOpen() { Title = PhraseText(kCardInformationPhrase, Language); }

// Reads the card's name and state afresh and sets every changing part of the page from them,
// visibility included, so it can run repeatedly as a card comes, goes or changes.
void tWndDevice::OnOptionsChanged() {
  tInterfaceFlash flash;
  tString name;
  flash.GetDeviceName(DeviceIndex, name);
  tFlashDeviceInfo info;
  flash.GetDeviceInfoRecord(DeviceIndex, info);
  if (auto* edit = dynamic_cast<tTextEdit*>(Control(kLabelEdit))) {
    edit->SetLength(1, 11);
    edit->SetText(name);
  }
  // The device's writable byte is the flash package's mounted flag.
  const bool usable = info.Ready != 0 && info.Mounted != 0;
  // The size rows and the reason label occupy overlapping space (the reason at 128 lies between
  // rows at 112 and 152), so exactly one of the two groups is visible.
  for (int32_t index : {kFreeCaption, kFreeValue, kTotalCaption, kTotalValue})
    if (tControl* control = Control(index)) control->SetVisible(usable);
  if (tControl* notReady = Control(kNotReady)) {
    notReady->SetVisible(!usable);
    // A card that is ready but not mounted gets the read-only phrase 1483; one that is not ready
    // gets 1484. The caption is set each time because the reason may differ from the last one
    // shown.
    if (!usable)
      notReady->SetCaption(PhraseText(info.Ready != 0 ? kReadOnlyPhrase : kNotReadyPhrase, Language), true);
  }
  // The sizes are written only for a usable card; otherwise their labels are hidden and may keep
  // old text. Free space is capacity less used, so the two figures shown come from the same
  // record.
  if (usable) {
    if (tControl* total = Control(kTotalValue))
      total->SetCaption(CardSizeText(info.Capacity, Language), true);
    if (tControl* free = Control(kFreeValue))
      free->SetCaption(CardSizeText(info.Capacity - info.Used, Language), true);
  }
}

// The answer to this box also arrives in OnDialogResult, which ignores it because PendingQuestion
// is 0 by then.
void tWndDevice::ShowMessage(int32_t message) {
  LastChild =
      CardMessageBox(this, PhraseText(kCardMessageTitle, Language), PhraseText(message, Language), false);
}

void tWndDevice::OnControlSelected(int32_t index) {
  if (index != kFormatButton) return;
  // Marks the coming answer as the format's. The format itself is done in OnDialogResult.
  PendingQuestion = 1;
  LastChild = CardMessageBox(this, PhraseText(kCardConfirmTitle, Language),
                             PhraseText(kFormatCardQuestionPhrase, Language), true);
}

void tWndDevice::OnDialogResult(int32_t result) {
  if (PendingQuestion != 1) return;
  // Cleared before anything else, so that the answer to a failure message opened below cannot be
  // taken for a second consent to format.
  PendingQuestion = 0;
  if (result != 1) return;
  auto* edit = dynamic_cast<tTextEdit*>(Control(kLabelEdit));
  // The new label is the text now in the field, less trailing blanks, not the numbered label
  // tWndFormatFlash makes. Without a field it is empty.
  tString label = edit ? edit->GetText() : tString();
  label.TrimRight();
  const int32_t formatted = tPackageFlash().FormatDevice(DeviceIndex, label);
  if (formatted == 0) return;
  ShowMessage(CardChangeFailurePhrase(formatted));
}

void tWndDevice::OnControlChanged(int32_t index) {
  // Nothing is written to the card while Editing is set; the label goes out with a change reported
  // after that.
  if (index != kLabelEdit || Editing) return;
  auto* edit = dynamic_cast<tTextEdit*>(Control(kLabelEdit));
  if (!edit) return;
  tString label = edit->GetText();
  label.TrimRight();
  // A rename answers 3 for a card that cannot be changed. CardChangeFailurePhrase is not used
  // because it reads 3 as a format's answer and would give the cannot-format text.
  if (tPackageFlash().RenameDevice(DeviceIndex, label) == 3) ShowMessage(kCardUnchangeablePhrase);
}

// --- the copy progress

tWndCopyFile::tWndCopyFile(tWindow* parent, const tString& text, int32_t total,
                           tCopyProgressFunction progress)
    : tWindow(parent, kCopyFileWindow, int16_t((800 - 305) / 2), int16_t((480 - 121) / 2), 305, 121, true,
              true),
      Text(text),
      Total(total),
      Progress(progress) {
  // The base gets a pointer to the list, not a copy made here, so the list has static storage and
  // outlasts the window.
  InterestList = kCopyEvents;
  InterestCount = int16_t(std::size(kCopyEvents));
}

tWndCopyFile::~tWndCopyFile() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tProgress* tWndCopyFile::Bar() const { return dynamic_cast<tProgress*>(controls_[1].Get()); }

void tWndCopyFile::OnExitKey(bool pressed) {
  // The copy runs on; only its opener closes this window.
  if (!pressed) FlutterKey();
}

void tWndCopyFile::CreateControls() {
  ControlCount = 2;
  Controls = controls_;
  CreateControlsFromTable(kCopyFileTemplate);
  if (tProgress* bar = Bar()) {
    bar->SetMinimum(0);
    bar->SetMaximum(100);
  }
}

void tWndCopyFile::OnOpen() {
  if (tProgress* bar = Bar()) bar->SetCaption(Text, true);
  Focus = -1;
  Navigation = nullptr;
  // Shows the first figure at once instead of leaving the bar unset until the first event 41
  // arrives.
  OnEvent(41);
}

void tWndCopyFile::OnEvent(int32_t) {
  // The opener's function is called with the parent window and reports the amount copied so far,
  // in the unit of Total; with no function it counts as 0. 300 of 1200 gives 25 percent, and a
  // Total of 0 gives 100.
  const int32_t copied = Progress ? Progress(Parent) : 0;
  SetBar(Bar(), CopyPercent(copied, Total));
}

// --- the user-data transfer bars

tWndCardTransferProgress::tWndCardTransferProgress(const tWindowCreationRecord& record, bool saving)
    : tWindow(record), Saving(saving) {
  // The place must be set before CreateControls, which derives the layout from the window's edges.
  // 200 + 400 + 200 and 144 + 192 + 144 centre it on the 800 x 480 screen.
  PlaceDialog(*this, 200, 144, 400, 192);
  ControlCount = 2;
  Controls = controls_;
  InterestList = saving ? kSaveEvents : kLoadEvents;
  InterestCount = 2;
  if (!saving) Title = PhraseText(kTransferTitlePhrase, Language);
}

tWndCardTransferProgress::~tWndCardTransferProgress() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tProgress* tWndCardTransferProgress::Bar() const { return dynamic_cast<tProgress*>(controls_[1].Get()); }

void tWndCardTransferProgress::CreateControls() {
  const int16_t margin = 5, title = 25, gap = 5;
  // The bar is placed up from the bottom edge and the help text fills what remains under the
  // title. With Y 144 and Bottom 335 the bar starts at 298; the text starts at 174 and is 298 - 5
  // - 25 - 144 - 5 = 119 high, ending 5 above the bar.
  const int16_t barTop = int16_t(Bottom - margin - 32);
  auto bar = tRef<tProgress>::New(PackPoint(int16_t(X + margin), barTop),
                                  PackPoint(int16_t(Width - 2 * margin), 32), Graphics);
  if (bar) {
    bar->SetMinimum(0);
    bar->SetMaximum(100);
  }
  controls_[1] = tRef<tControl>(bar);
  auto help = tRef<tHelpText>::New(
      PackPoint(int16_t(X + margin), int16_t(Y + title + 5)),
      PackPoint(int16_t(Right - X - 2 * margin + 1), int16_t(barTop - gap - title - Y - 5)), Graphics);
  if (help)
    SetStandardControlText(*help, PhraseText(Saving ? kSaveHelpPhrase : kLoadHelpPhrase, Language), false);
  controls_[0] = tRef<tControl>(help);
  Focus = -1;
}

void tWndCardTransferProgress::OnEvent(int32_t event) {
  const int32_t progressEvent = Saving ? 44 : 42;
  if (event == progressEvent) {
    tEventGenerator& events = EventGenerator();
    int32_t figure = 0;
    {
      // The reply cache is shared, so the figure is copied under the event generator's lock. The
      // inner block releases the lock before the bar is updated, so that control code does not run
      // while holding it.
      tLockScope lock(events.Lock);
      figure = Saving ? events.ReplyCache.SaveProgress : events.ReplyCache.LoadProgress;
    }
    SetBar(Bar(), int16_t(figure));
  } else if (event == progressEvent + 1) {
    // The end event closes the window whatever percent the bar had reached.
    Close();
  }
}

tRef<tWindow> tWndLoadFromCardProgress::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndLoadFromCardProgress>::New(record));
}

tRef<tWindow> tWndSaveToCardProgress::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSaveToCardProgress>::New(record));
}

// --- the unknown-format notice

tWndUnknownFormat::tWndUnknownFormat(const tWindowCreationRecord& record) : tWindow(record) {
  // A provisional place around the screen's centre; OnOpen replaces it once the message has been
  // measured.
  PlaceDialog(*this, 385, 225, 30, 30);
}

tRef<tWindow> tWndUnknownFormat::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndUnknownFormat>::New(record));
}

void tWndUnknownFormat::OnOpen() {
  IconWidth = 43;
  Title = PhraseText(kCardMessageTitle, Language);
  tShortPair size{0, 0};
  // Breaks the message into lines at most 400 wide and returns the wrapped size, from which the
  // whole box is worked out, so a longer translation gives a larger box.
  WrapText(StandardControlFont(), PhraseText(kUnknownFormatPhrase, Language), 400, Message, size);
  const int32_t tw = size.first;
  int32_t th = size.second;
  // A short message still leaves the box tall enough for the icon.
  if (IconWidth > 0 && th < 43) th = 43;
  const int32_t b = IconWidth;
  // The box grows evenly from the screen's middle by half the text and half the icon. A text of
  // 300 x 40 counts as 43 high and gives left 222, right 578, top 214 and bottom 285, a box of 357
  // x 72.
  const int32_t left = 393 - tw / 2 - b / 2, top = 235 - th / 2;
  const int32_t right = 407 + tw / 2 + b / 2, bottom = 264 + th / 2;
  PlaceDialog(*this, int16_t(left), int16_t(top), int16_t(right - left + 1), int16_t(bottom - top + 1));
  // The text's middle moves 16 right of the box's middle to make room for the icon, which goes
  // half the text, half the icon and 3 more to the left. In the same example TextX is 416 and
  // IconX 416 - 150 - 21 - 3 = 242.
  TextX = int16_t((left + right) / 2 + (IconWidth > 0 ? 16 : 0));
  TextY = int16_t((top + bottom) / 2 + 9);
  IconX = int16_t(TextX - tw / 2 - b / 2 - 3);
  IconY = TextY;
}

void tWndUnknownFormat::Draw() {
  // The base draws first, so that the icon and message come out on top of the window.
  tWindow::Draw();
  if (!Graphics) return;
  if (IconWidth > 0) Graphics->DrawImage(IconX, IconY, kCardMessageImage, true);
  // Must be the font OnOpen measured with; another would not match the line breaks and the box
  // size.
  Graphics->SelectFont(StandardControlFont());
  Graphics->DrawText(TextX, TextY, Message, 3, 0);
}

// Makes the windows that are built from a creation record available by class name. The format
// question, the card's page and the copy window are left out because their constructors take a
// parent and arguments of their own.
void RegisterCardWindows() {
  RegisterWindowClass("tWndCheckFreeStorage", &tWndCheckFreeStorage::Create);
  RegisterWindowClass("tWndUnknownFormat", &tWndUnknownFormat::Create);
  RegisterWindowClass("tWndLoadFromCardProgress", &tWndLoadFromCardProgress::Create);
  RegisterWindowClass("tWndSaveToCardProgress", &tWndSaveToCardProgress::Create);
}
