/*
 * Runs a calibration on one device and shows its progress. The start/stop button sends the command
 * through the compass proxy and flips Calibrating at once, without waiting for an answer. The
 * device's end signal is queued by the relay and reaches OnSignal from the next Draw, which shows
 * the outcome and returns the page to its idle state. Draw also refreshes the live value and lays
 * out the three texts before the base class paints. The instance row of the base page exists here
 * but is hidden.
 */
#include "n2k/pages/WndDeviceCalibPoint1.h"

#include <cstdio>
#include <iterator>

#include "format/DataLookup.h"
#include "graphics/GlyphSets.h"
#include "graphics/Layout.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/pages/PageCommon.h"
#include "storage/values/DataValue.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/WndPopupBox.h"

using namespace n2kpages;

namespace {

constexpr int32_t kCalibCalibrationEnded = 6;
constexpr int32_t kCalibCalibrationSignals[] = {kCalibCalibrationEnded};
constexpr int32_t kCalibInstructionPhrases[] = {1198, 1199, 1200, 1201};
constexpr int32_t kCalibStartPhrase = 1202, kCalibStopPhrase = 1416;
constexpr int32_t kCalibCalibratingPhrase = 1206;
constexpr int32_t kCalibValuePhrase = 1219;
constexpr int32_t kCalibSucceededPhrase = 1195, kCalibFailedPhrase = 1196;
constexpr int32_t kCalibTitleFirst = 1834, kCalibTitleSecond = 516;
constexpr int32_t kCalibInstanceTitle = 1614;
constexpr int32_t kCalibOkPhrase = 683;
constexpr int32_t kCalibInformationImage = 72;
constexpr int32_t kCalibCentred = 4;
constexpr int16_t kCalibInstructionsHeight = 106;
constexpr int16_t kCalibLineHeight = 30;
constexpr int16_t kCalibStartStopSlot = 3;
constexpr int32_t kCalibCalibratedDataType = 55;
constexpr double kCalibValueScale = 6.0;

}  // namespace

tWndDeviceCalibPoint1MFD::tWndDeviceCalibPoint1MFD(tWindow* parent, const tVekt2kName& name)
    : tWndDeviceConfigBaseMFD(parent, name, 134, 80, 533, 320) {}

// Stops delivery before this class's members are destroyed. The base destructor unsubscribes
// again, so a second call must stay harmless.
tWndDeviceCalibPoint1MFD::~tWndDeviceCalibPoint1MFD() { relay_.Unsubscribe(); }

tString tWndDeviceCalibPoint1MFD::ValueText(float value, int32_t language) {
  return ValueTextOf(PhraseText(kCalibValuePhrase, language), value);
}

tString tWndDeviceCalibPoint1MFD::ValueTextOf(tString text, float value) {
  const tString marker("[value]");
  // A phrase without the marker is returned unchanged.
  if (text.FindString(marker, 0) < 0) return text;
  char formatted[32];
  std::snprintf(formatted, sizeof formatted, "%.1f", double(value));
  const tString shown(formatted);
  // The test is made on the rounded text, not on the number: 0.04 reads 0.0 and -0.04 reads -0.0,
  // so both show "--", while 0.06 shows 0.1.
  const bool zero = shown == tString("0.0") || shown == tString("-0.0");
  ReplacePhraseToken(text, marker, zero ? tString("--") : shown);
  return text;
}

// Called by the base CreateControls as its last step, so before the texts and the button of this
// page exist. That works because signals are only queued until a Draw takes them.
void tWndDeviceCalibPoint1MFD::SubscribeSignals() {
  relay_.Subscribe(kCalibCalibrationSignals, int16_t(std::size(kCalibCalibrationSignals)));
}

void tWndDeviceCalibPoint1MFD::CreateControls() {
  // The base call comes first: it makes the close button and the instance row that the lines below
  // hide and link.
  tWndDeviceConfigBaseMFD::CreateControls();
  HasDevice = FindDevice(Device) ? 1 : 0;
  // Without a listed device Proxy stays null, and both StartOrStop and ApplyInstance then do
  // nothing.
  Proxy = HasDevice ? GetGpsProxy(&Device) : nullptr;
  OwnLabelX = int16_t(X + 5);
  OwnLabelY = int16_t(Y + 21 + 5);
  const int32_t width = Width - 10;
  tString instructions;
  // Joins the four phrases into one text, one to a line, with no line break before the first.
  for (int32_t phrase : kCalibInstructionPhrases) {
    if (!instructions.IsEmpty()) instructions.Append(tString("\n"));
    instructions.Append(PhraseText(phrase, Language));
  }
  PutControl(kInstructions,
             MakeLabel(OwnLabelX, OwnLabelY, width, kCalibInstructionsHeight, instructions, kCalibCentred));
  PutControl(kValueText, MakeLabel(OwnLabelX, OwnLabelY + kCalibInstructionsHeight + kCalibLineHeight, width,
                                   kCalibLineHeight, ValueText(Value, Language), 0));
  PutControl(kCalibratingText,
             MakeLabel(OwnLabelX, OwnLabelY + kCalibInstructionsHeight + 3 * kCalibLineHeight, width,
                       kCalibLineHeight, PhraseText(kCalibCalibratingPhrase, Language), 0));
  // Shown only while a calibration runs; StartOrStop and OnSignal switch it.
  if (tControl* text = ControlAt(kCalibratingText)) text->SetVisible(false);
  tRect slot;
  GetBottomButtonRect(kCalibStartStopSlot, slot, uint16_t(Width), uint16_t(Height));
  tRef<tButton> button = tRef<tButton>::New(
      PackPoint(X + slot.x1, Y + slot.y1), PackPoint(slot.x2 - slot.x1 + 1, slot.y2 - slot.y1 + 1), Graphics);
  if (button) button->SetCaption(PhraseText(kCalibStartPhrase, Language), false);
  PutControl(kStartStopButton, tRef<tControl>(button));
  // The highest index used is kStartStopButton, 8, so the count is 9.
  ControlCount = kControlCount;
  for (int16_t hidden : {kInstanceEdit, kInstanceLabel})
    if (tControl* control = ControlAt(hidden)) control->SetVisible(false);
  // Left and right move between the two buttons, up and down stay put. The texts below are linked
  // only to themselves, so the focus never moves on from one to another control.
  SetControlNeighbours(kStartStopButton, kStartStopButton, kStartStopButton, kCloseButton, kCloseButton);
  SetControlNeighbours(kCloseButton, kCloseButton, kCloseButton, kStartStopButton, kStartStopButton);
  for (int16_t i : {kInstructions, kValueText, kCalibratingText}) SetControlNeighbours(i, i, i, i, i);
  Focus = kStartStopButton;
  // Replaces the title with the model name that the base constructor made.
  Title = PhraseText(kCalibTitleFirst, Language);
  Title.AppendChar(' ');
  Title.Append(PhraseText(kCalibTitleSecond, Language));
}

void tWndDeviceCalibPoint1MFD::Draw() {
  // Signals are taken before anything is laid out, so that a calibration that has just ended shows
  // its new caption and hidden text in this same pass. The base Draw takes whatever arrives after
  // this.
  TakeSignals();
  const tControl* close = ControlAt(kCloseButton);
  const int32_t top = Y + 5 + 30;
  // The gap is a ninth of the height left above the close button: with top at 115 and the button
  // at 360 it is 235 / 9, so 26.
  const int32_t spacing = close ? (close->GetRect().y1 - 10 - top) / 9 : 0;
  const tDataValue reading = GetDataValue(tDeviceDataIdent(kCalibCalibratedDataType, 0, true), false);
  // When the reading is invalid the last value stays on the page. A valid one is scaled first: 0.5
  // is shown as 3.0.
  if (reading.IsValid()) {
    Value = float(reading.Value * kCalibValueScale);
    if (tControl* text = ControlAt(kValueText)) text->SetCaption(ValueText(Value, Language), false);
  }
  int32_t y = top;
  for (int16_t index : {kInstructions, kValueText, kCalibratingText}) {
    tControl* control = ControlAt(index);
    if (!control) continue;
    const tRect rect = control->GetRect();
    // Only the vertical position changes; the rectangle's ends are inclusive, hence the + 1 when
    // stepping to the next text.
    control->SetRect(PackPoint(rect.x1, y), PackPoint(rect.x2, y + rect.y2 - rect.y1));
    y += rect.y2 - rect.y1 + 1 + spacing;
  }
  tWndDeviceConfigBaseMFD::Draw();
}

void tWndDeviceCalibPoint1MFD::StartOrStop() {
  tCompassProxy* compass = GetCompassProxy();
  // All three are needed; otherwise the press changes neither the state nor the caption.
  if (!HasDevice || !Proxy || !compass) return;
  if (!Calibrating) {
    compass->StartCalibration(&Device);
    Calibrating = 1;
  } else {
    compass->StopCalibration(&Device);
    Calibrating = 0;
  }
  if (tControl* text = ControlAt(kCalibratingText)) text->SetVisible(Calibrating != 0);
  // The caption names what the next press will do, so it is the opposite of the current state.
  if (tControl* button = ControlAt(kStartStopButton))
    button->SetCaption(PhraseText(Calibrating ? kCalibStopPhrase : kCalibStartPhrase, Language), false);
  Redraw();
}

void tWndDeviceCalibPoint1MFD::OnControlSelected(int32_t index) {
  if (index == kStartStopButton) StartOrStop();
  if (index == kCloseButton) Close();
}

void tWndDeviceCalibPoint1MFD::Close() {
  // Calibrating is still set only if neither the user nor the device has ended the run, so no stop
  // is sent for a finished one. Clearing it below keeps a repeated Close from sending another.
  if (Calibrating && HasDevice)
    if (tCompassProxy* compass = GetCompassProxy()) compass->StopCalibration(&Device);
  Calibrating = 0;
  tWindow::Close();
}

void tWndDeviceCalibPoint1MFD::OnSignal(int32_t id, const tDeviceName*, const void* data, size_t size) {
  if (id != kCalibCalibrationEnded) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A first byte of 0 means success. An empty payload counts as failure, and the size test keeps
  // it from being read.
  const bool succeeded = size > 0 && bytes[0] == 0;
  const tString buttons[kPopupButtonSlots] = {PhraseText(kCalibOkPhrase, Language), tString(), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, PhraseText(kCalibCalibratingPhrase, Language),
                               PhraseText(succeeded ? kCalibSucceededPhrase : kCalibFailedPhrase, Language),
                               kCalibInformationImage, 0, true, int16_t(1), buttons, false, false, helps);
  ++BoxesShown;
  LastBoxTitle = succeeded ? kCalibSucceededPhrase : kCalibFailedPhrase;
  if (tControl* text = ControlAt(kCalibratingText)) text->SetVisible(false);
  if (tControl* button = ControlAt(kStartStopButton))
    button->SetCaption(PhraseText(kCalibStartPhrase, Language), false);
  // The device has already stopped by itself, so only the page's state is reset and no command
  // goes out.
  Calibrating = 0;
}

void tWndDeviceCalibPoint1MFD::ApplyInstance(int32_t instance) {
  if (!HasDevice || !Proxy) return;
  Proxy->SetInstance(&Device, instance);
  SetCommandPending(1);
  StartWait(kSignalAddressClaim, kAnswerTimeoutMs);
}

void tWndDeviceCalibPoint1MFD::OnWaitTimeout(int32_t id) {
  if (id != kSignalAddressClaim || !HasDevice) return;
  // Ending the wait first matters: while Waiting is set, each later Draw would time out again and
  // open another box.
  EndWait();
  ShowCurrentInstance();
  ApplyTarget = kNoTarget;
  ShowFailureBox(kCalibInstanceTitle);
}
