/*
 * Holds what the device configuration pages share: the instance and serial number rows, the wait
 * for a device's answer, and the choice of page by product code. Signals are queued by the relay,
 * which asks for a redraw; Draw hands them to OnSignal, then checks the wait for a timeout, then
 * paints. A changed number passes through OnControlChanged and OnDialogResult to the derived
 * page's ApplyInstance or ApplySerialNumber. ApplyInProgress then blocks further changes until
 * EndWait. CreateControls must run before signals can arrive, since it subscribes the relay as its
 * last step.
 */
#include "n2k/pages/WndDeviceConfig.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include "graphics/FontTable.h"
#include "graphics/Layout.h"
#include "kernel/FileNames.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/pages/PageCommon.h"
#include "n2k/pages/WndDeviceConfigGPS.h"
#include "n2k/pages/WndDeviceConfigSensors.h"
#include "platform/IniFile.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"
#include "windows/WndPopupBox.h"

using namespace n2kpages;

namespace {

constexpr int32_t kBaseConfigurationPhrase = 635;
constexpr int32_t kBaseInstancePhrase = 1614;
constexpr int32_t kBaseSerialPhrase = 39;
constexpr int32_t kBaseClosePhrase = 1397;
constexpr int32_t kBaseFailureMessage = 1722;
constexpr int32_t kBaseOkPhrase = 683;
constexpr int32_t kBaseErrorImage = 73;
constexpr int32_t kBaseRightAligned = 6;
constexpr int16_t kBaseCloseButtonSlot = 4;
constexpr int16_t kBaseLeastRowHeight = 24;
constexpr int32_t kBaseMostInstance = 255;
constexpr int32_t kBaseMostSerial = 9999999;
// What the key ring holds before any key.
constexpr int32_t kBaseRingFill = kKeyEnter;
// The built-in service sequence: keys a user does not press in this order
// by chance on a page of two rows.
constexpr int32_t kBaseDefaultServiceSequence[kServiceSequenceLength] = {
    kKeyZoomIn,     kKeyZoomIn,    kKeyZoomOut,    kKeyZoomOut, kKeyLeftArrow,
    kKeyRightArrow, kKeyLeftArrow, kKeyRightArrow, kKeyZoomIn,  kKeyZoomOut};

constexpr uint16_t kBaseTemperatureProduct = 484;
constexpr uint16_t kBaseSpeedProduct = 3919;
constexpr uint16_t kBaseGpsProducts[] = {5486, 6829, 8591, 9063, 12060, 12390, 13682, 15064, 23178, 23409};

}  // namespace

void LoadServiceSequence(const char* iniPath, int32_t (&sequence)[kServiceSequenceLength]) {
  // The built-in sequence goes in first, so every early return below leaves a complete one.
  std::copy(std::begin(kBaseDefaultServiceSequence), std::end(kBaseDefaultServiceSequence), sequence);
  if (iniPath == nullptr || iniPath[0] == '\0') return;
  platform::tIniFile ini;
  ini.Load(iniPath);
  std::string text = ini.Get("NMEA 2000", "ServiceSequence", "");
  std::replace(text.begin(), text.end(), ',', ' ');
  std::istringstream in(text);
  // Codes are collected in a separate array, so that a bad one halfway cannot leave a mix of two
  // sequences.
  int32_t read[kServiceSequenceLength] = {};
  for (int32_t& code : read)
    if (!(in >> code) || code < 0 || code > kKeyZoomIn) return;
  // Text left over after the last code rejects the whole entry: one number too many counts as much
  // as one too few.
  std::string rest;
  if (in >> rest) return;
  std::copy(std::begin(read), std::end(read), sequence);
}

// Only stores the signal and asks for a redraw; the page acts on it in TakeSignals, as part of its
// own drawing.
void tConfigSignalRelay::OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) {
  Inbox.OnSignal(id, sender, data, size);
  if (Page != nullptr) Page->Redraw();
}

// --- construction

tWndDeviceConfigBaseMFD::tWndDeviceConfigBaseMFD(tWindow* parent, const tVekt2kName& name)
    : tWindow(parent, kDeviceConfigId, 200, 80, 400, 320, false, true), Name(name), PageWidth(400) {
  Construct();
}

tWndDeviceConfigBaseMFD::tWndDeviceConfigBaseMFD(tWindow* parent, const tVekt2kName& name, int16_t x,
                                                 int16_t y, int16_t width, int16_t height)
    : tWindow(parent, kDeviceConfigId, x, y, width, height, false, true), Name(name), PageWidth(width) {
  Construct();
}

// Common to both constructors. No control exists yet, so ControlCount stays 0 until CreateControls
// fills the array that Controls points to.
void tWndDeviceConfigBaseMFD::Construct() {
  Focusable = 1;
  Controls = controls_;
  ControlCount = 0;
  Navigation = navigation_;
  std::fill(std::begin(KeyRing), std::end(KeyRing), kBaseRingFill);
  LoadServiceSequence(IniFileName, ServiceSequence);
  // May be null; FindDevice and the title below test it.
  Node = GetNmea2000Node();
  // The model's text, empty before the product information arrived.
  tVekt2kDeviceEntry entry;
  if (Node && Node->LookUpDevice(Name, entry) && entry.ProductInfoValid) Title = entry.ModelName;
  if (!Title.IsEmpty()) Title.AppendChar(' ');
  Title.Append(PhraseText(kBaseConfigurationPhrase, Language));
}

tWndDeviceConfigBaseMFD::~tWndDeviceConfigBaseMFD() {
  // Unsubscribing comes first, so that no signal asks for a redraw of a page that is losing its
  // controls. The pointer and the count are cleared because controls_ is destroyed before the
  // tWindow destructor runs, which must not find the array through them.
  relay_.Unsubscribe();
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tControl> tWndDeviceConfigBaseMFD::MakeLabel(int32_t x, int32_t y, int32_t width, int32_t height,
                                                  const tString& text, int32_t alignment) {
  tRef<tLabel> label = tRef<tLabel>::New(PackPoint(x, y), PackPoint(width, height), Graphics);
  // A label that could not be made gives an empty reference; ControlAt then returns null for its
  // place, which callers test.
  if (!label) return tRef<tControl>();
  label->SetCaption(text, false);
  label->Alignment = alignment;
  return tRef<tControl>(label);
}

int16_t tWndDeviceConfigBaseMFD::GetRowHeight() const {
  // The font can raise the row but not lower it: a line height of 18 gives 24, one of 30 gives 30.
  return std::max<int16_t>(kBaseLeastRowHeight, GetFontMetricsRecord(kListFont).lineHeight);
}

void tWndDeviceConfigBaseMFD::CreateControls() {
  const int16_t rowHeight = GetRowHeight();
  LabelX = int16_t(X + kMargin);
  // With X 200 and PageWidth 400, labels start at 205 and edits at 415. The label width below is
  // then 200, which leaves 10 pixels between the two.
  EditX = int16_t(LabelX + PageWidth / 2 + 10);
  tRect close;
  GetBottomButtonRect(kBaseCloseButtonSlot, close, uint16_t(Width), uint16_t(Height));
  tRef<tButton> button =
      tRef<tButton>::New(PackPoint(X + close.x1, Y + close.y1),
                         PackPoint(close.x2 - close.x1 + 1, close.y2 - close.y1 + 1), Graphics);
  if (button) button->SetCaption(PhraseText(kBaseClosePhrase, Language), false);
  controls_[kCloseButton] = tRef<tControl>(button);

  tVekt2kDeviceEntry entry;
  const bool listed = FindDevice(entry);
  // The node's list may hold a newer name for the device than the one the page was opened with, so
  // the listed one is preferred.
  const tVekt2kName shown = listed ? entry.Name : Name;
  uint8_t bytes[8];
  N2kNameBytes(shown.Value(), bytes);
  // The instance is the lowest byte of the name's upper half: 0x1203 gives 3. The serial number is
  // the name's unique number.
  const int32_t values[2] = {int32_t(shown.High & 0xFF), int32_t(N2kSplitName(bytes).UniqueNumber)};
  const int32_t ranges[2] = {kBaseMostInstance, kBaseMostSerial};
  const int32_t captions[2] = {kBaseInstancePhrase, kBaseSerialPhrase};
  const int32_t editWidth = Right - EditX - 5;
  const int32_t labelWidth = EditX - 5 - 10 - X;
  for (int16_t row = 0; row < 2; ++row) {
    // Rows are stacked upwards from the close button: with a row height of 24 the instance lies 34
    // pixels above it and the serial number 68.
    const int32_t y = Y + close.y1 - (rowHeight + 10) * (row + 1);
    tRef<tNumberEdit> edit = tRef<tNumberEdit>::New(PackPoint(EditX, y), PackPoint(editWidth, rowHeight),
                                                    Graphics, false, Language, this, tRef<tControl>());
    if (edit) {
      edit->SetRange(0, ranges[row], 0, false);
      edit->SetValue(values[row]);
    }
    // Relies on the serial edit and label directly following the instance ones in the control
    // numbering.
    controls_[kInstanceEdit + row] = tRef<tControl>(edit);
    controls_[kInstanceLabel + row] =
        MakeLabel(LabelX, y, labelWidth, rowHeight, PhraseText(captions[row], Language), kBaseRightAligned);
  }
  // The serial number row stays hidden until RecordKey sees the service sequence.
  for (int16_t hidden : {kSerialEdit, kSerialLabel})
    if (controls_[hidden]) controls_[hidden]->SetVisible(false);
  // Keeps a higher count if a derived page has already set one.
  ControlCount = std::max<int16_t>(ControlCount, kBaseControlCount);
  // Up and down form a ring of instance, serial and close. The serial edit stays in it while
  // hidden, and OnUpKey and OnDownKey step over it.
  SetControlNeighbours(kInstanceEdit, kCloseButton, kSerialEdit, kInstanceEdit, kInstanceEdit);
  SetControlNeighbours(kSerialEdit, kInstanceEdit, kCloseButton, kSerialEdit, kSerialEdit);
  SetControlNeighbours(kCloseButton, kSerialEdit, kInstanceEdit, kCloseButton, kCloseButton);
  SetControlNeighbours(kInstanceLabel, kInstanceLabel, kInstanceLabel, kInstanceLabel, kInstanceLabel);
  SetControlNeighbours(kSerialLabel, kSerialLabel, kSerialLabel, kSerialLabel, kSerialLabel);
  // Set before subscribing, so that the very first signal can already ask for a redraw.
  relay_.Page = this;
  SubscribeSignals();
}

// --- looks-ups and boxes

tControl* tWndDeviceConfigBaseMFD::ControlAt(int16_t index) const {
  return index >= 0 && index < kMostControls ? controls_[index].Get() : nullptr;
}

tNumberEdit* tWndDeviceConfigBaseMFD::Edit(int16_t index) const {
  // Null for an empty place and also for a control that is not a number edit.
  return dynamic_cast<tNumberEdit*>(ControlAt(index));
}

bool tWndDeviceConfigBaseMFD::FindDevice(tVekt2kDeviceEntry& entry) const {
  return Node != nullptr && Node->LookUpDevice(Name, entry);
}

bool tWndDeviceConfigBaseMFD::FromDevice(const tDeviceName* sender) const {
  if (sender == nullptr) return false;
  tVekt2kDeviceEntry entry;
  // Compares with the name currently listed, since the device's name may have changed after the
  // page was opened. Without a listing the original name serves.
  const tVekt2kName current = FindDevice(entry) ? entry.Name : Name;
  return SameDevice(current, tVekt2kName{sender->Low, sender->High});
}

void tWndDeviceConfigBaseMFD::ShowCurrentInstance() {
  tVekt2kDeviceEntry entry;
  const tVekt2kName current = FindDevice(entry) ? entry.Name : Name;
  if (tNumberEdit* edit = Edit(kInstanceEdit)) edit->SetValue(int32_t(current.High & 0xFF));
}

void tWndDeviceConfigBaseMFD::ShowFailureBox(int32_t titlePhrase) {
  const tString buttons[kPopupButtonSlots] = {PhraseText(kBaseOkPhrase, Language), tString(), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, PhraseText(titlePhrase, Language),
                               PhraseText(kBaseFailureMessage, Language), kBaseErrorImage, 0, true,
                               int16_t(1), buttons, false, false, helps);
  ++BoxesShown;
  LastBoxTitle = titlePhrase;
}

// --- the wait

void tWndDeviceConfigBaseMFD::StartWait(int32_t id, int32_t timeoutMs) {
  // An id outside the known signals starts no wait at all, so no timeout will follow. An accepted
  // one replaces a wait that is still running.
  if (!((id >= 0 && id < kVekt2kSignalCount) || id == 15)) return;
  AwaitedSignal = id;
  Timeout = timeoutMs;
  Waiting = 1;
  WaitStart = GetMilliseconds();
}

void tWndDeviceConfigBaseMFD::EndWait() {
  Waiting = 0;
  CommandPending = 0;
  // The change was answered: the next one may be applied.
  ApplyInProgress = 0;
}

void tWndDeviceConfigBaseMFD::TakeSignals() {
  // The sender handed to OnSignal lies in this local, which the next signal overwrites, so
  // handlers must not keep the pointer.
  tVekt2kSignalMessage signal;
  while (relay_.Inbox.Take(signal)) OnSignal(signal.Id, &signal.Sender, signal.Data, signal.Size);
}

void tWndDeviceConfigBaseMFD::Draw() {
  TakeSignals();
  // Tested after the signals, so that an answer already queued can end the wait before it counts
  // as late. The limit is exclusive: with 2000 ms the timeout comes from 2001 on, at the first
  // Draw after it.
  if (Waiting && int64_t(GetMilliseconds() - WaitStart) > int64_t(Timeout)) OnWaitTimeout(AwaitedSignal);
  tWindow::Draw();
}

// --- applying a value

void tWndDeviceConfigBaseMFD::OnControlChanged(int32_t index) {
  // Ignores values still being typed, and further changes while an earlier one awaits its answer.
  if (Editing || ApplyInProgress) return;
  if (index != kInstanceEdit && index != kSerialEdit) return;
  ApplyTarget = int16_t(index);
  OnDialogResult(1);
  // Must follow OnDialogResult, which clears the flag on its way out. Set before it, the flag
  // would be lost and a second change could go out during the wait.
  ApplyInProgress = 1;
}

void tWndDeviceConfigBaseMFD::OnDialogResult(int32_t result) {
  tNumberEdit* instance = Edit(kInstanceEdit);
  tNumberEdit* serial = Edit(kSerialEdit);
  if (result == 1) {
    if (ApplyTarget == kInstanceEdit && instance) ApplyInstance(instance->GetIntValue());
    if (ApplyTarget == kSerialEdit && serial) ApplySerialNumber(serial->GetIntValue());
  } else {
    // Any result other than 1 discards the edit and puts back the value from the name the page was
    // opened with.
    uint8_t bytes[8];
    N2kNameBytes(Name.Value(), bytes);
    if (ApplyTarget == kInstanceEdit && instance) instance->SetValue(int32_t(Name.High & 0xFF));
    if (ApplyTarget == kSerialEdit && serial) serial->SetValue(int32_t(N2kSplitName(bytes).UniqueNumber));
  }
  ApplyInProgress = 0;
}

void tWndDeviceConfigBaseMFD::OnControlSelected(int32_t index) {
  if (index == kCloseButton) Close();
}

// --- keys and the service sequence

void tWndDeviceConfigBaseMFD::RecordKey(int32_t code) {
  if (Editing) return;
  KeyRing[RingPosition] = code;
  RingPosition = int16_t((RingPosition + 1) % kServiceSequenceLength);
  // After the step above RingPosition marks the oldest key, so reading from there gives the keys
  // in the order pressed: with ten places and position 3, slots 3 to 9 and then 0 to 2.
  for (int32_t i = 0; i < kServiceSequenceLength; ++i)
    if (KeyRing[(RingPosition + i) % kServiceSequenceLength] != ServiceSequence[i]) return;
  // Emptied so that keys of this match cannot count towards the next one.
  std::fill(std::begin(KeyRing), std::end(KeyRing), kBaseRingFill);
  tControl* serial = ControlAt(kSerialEdit);
  // The same sequence shows the row and, entered again, hides it.
  const bool show = serial != nullptr && !serial->IsVisible();
  for (int16_t index : {kSerialEdit, kSerialLabel})
    if (tControl* control = ControlAt(index)) control->SetVisible(show);
  Redraw();
}

void tWndDeviceConfigBaseMFD::OnUpKey(bool pressed) {
  tControl* serial = ControlAt(kSerialEdit);
  // The control above the close button is the serial edit. While that is hidden, the focus is
  // moved there first and the window's own step goes on to the instance.
  if (pressed && !Editing && serial && !serial->IsVisible() && Focus == kCloseButton) {
    // Continue from the hidden row, so that the move lands on the instance.
    if (auto* close = dynamic_cast<tSelectableControl*>(ControlAt(kCloseButton))) close->SetFocus(false);
    Focus = kSerialEdit;
  }
  tWindow::OnUpKey(pressed);
  if (pressed) RecordKey(kKeyUpArrow);
}

void tWndDeviceConfigBaseMFD::OnDownKey(bool pressed) {
  tControl* serial = ControlAt(kSerialEdit);
  // The mirror of OnUpKey: from the instance the focus passes through the hidden serial edit and
  // lands on the close button.
  if (pressed && !Editing && serial && !serial->IsVisible() && Focus == kInstanceEdit) {
    if (auto* edit = dynamic_cast<tSelectableControl*>(ControlAt(kInstanceEdit))) edit->SetFocus(false);
    Focus = kSerialEdit;
  }
  tWindow::OnDownKey(pressed);
  if (pressed) RecordKey(kKeyDownArrow);
}

void tWndDeviceConfigBaseMFD::OnLeftKey(bool pressed) {
  tWindow::OnLeftKey(pressed);
  if (pressed) RecordKey(kKeyLeftArrow);
}

void tWndDeviceConfigBaseMFD::OnRightKey(bool pressed) {
  tWindow::OnRightKey(pressed);
  if (pressed) RecordKey(kKeyRightArrow);
}

bool tWndDeviceConfigBaseMFD::OnEnterKey(bool pressed) {
  // Unlike the other keys, Enter is recorded before the window acts on it, so RecordKey sees
  // Editing as it was when the key was pressed.
  if (pressed) RecordKey(kKeyEnter);
  return tWindow::OnEnterKey(pressed);
}

void tWndDeviceConfigBaseMFD::OnPagesKey(bool pressed) {
  tWindow::OnPagesKey(pressed);
  if (pressed) RecordKey(kKeyPages);
}

void tWndDeviceConfigBaseMFD::OnMenuKey(bool pressed) {
  tWindow::OnMenuKey(pressed);
  if (pressed) RecordKey(kKeyMenu);
}

void tWndDeviceConfigBaseMFD::OnZoomInKey(bool pressed) {
  tWindow::OnZoomInKey(pressed);
  if (pressed) RecordKey(kKeyZoomIn);
}

void tWndDeviceConfigBaseMFD::OnZoomOutKey(bool pressed) {
  tWindow::OnZoomOutKey(pressed);
  if (pressed) RecordKey(kKeyZoomOut);
}

// --- the page by product code

eDeviceConfigKind DeviceConfigKindOfProduct(uint16_t productCode) {
  // Codes that match nothing fall through to the generic page: 8591 is in the GPS list, 8592 is
  // not and gets the generic one.
  if (productCode == kBaseTemperatureProduct) return kConfigTemperature;
  if (productCode == kBaseSpeedProduct) return kConfigSpeed;
  if (std::find(std::begin(kBaseGpsProducts), std::end(kBaseGpsProducts), productCode) !=
      std::end(kBaseGpsProducts))
    return kConfigGps;
  return kConfigGeneric;
}

tRef<tWindow> OpenDeviceConfigPage(tWindow* parent, const tVekt2kName& name, uint16_t productCode) {
  switch (DeviceConfigKindOfProduct(productCode)) {
    case kConfigTemperature: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigTempMFD>(parent, name));
    case kConfigSpeed: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigSpeedMFD>(parent, name));
    // Only the GPS page is also given the product code, since several products share it.
    case kConfigGps: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigGPSMFD>(parent, name, productCode));
    default: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigGenericMFD>(parent, name));
  }
}
