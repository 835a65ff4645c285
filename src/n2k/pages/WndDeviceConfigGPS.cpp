/*
 * Runs the configuration page of a GPS receiver, either the unit's own or one reached over the
 * bus. CreateControls builds the rows, looks the device up and sends the first requests; the
 * control handlers then send settings through Proxy, note the control in ApplyTarget and start a
 * wait. Answers come back through OnSignal, which ends the wait they answer and passes the payload
 * to OnSettings, OnOffset or a display method, while OnWaitTimeout repeats the request or reports
 * the failure. The first answer after a query fills the controls, and later ones are compared with
 * what the controls show.
 */
#include "n2k/pages/WndDeviceConfigGPS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/pages/PageCommon.h"
#include "n2k/pages/WndDeviceCalibPoint1.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"

using namespace n2kpages;

namespace {

// The answers to the compass requests: parameter 28 comes back as 3, 30 as 4, 31 as 5 and 32 as
// 13, which is how CreateControls pairs the requests with their waits.
enum : int32_t {
  kGpsSignalOffset = 3,
  kGpsSignalPercent = 4,
  kGpsSignalAngle = 5,
  kGpsSignalTwoState = 13,
};
// The page subscribes to exactly these, so a new case in OnSignal needs its id here as well.
constexpr int32_t kGpsGpsSignals[] = {kSignalAddressClaim, kSignal65293,    kGpsSignalOffset,
                                      kGpsSignalPercent,   kGpsSignalAngle, kGpsSignalTwoState};
constexpr uint16_t kGpsExtendedProducts[] = {6829, 12060, 13682};
constexpr int32_t kGpsSettingsTitle = 970;
constexpr int32_t kGpsOffsetTitle = 1834;
constexpr int32_t kGpsInstanceTitle = 1614;
constexpr int32_t kGpsCalibratePhrase = 1202;
constexpr int32_t kGpsTwoStateOff = 1208, kGpsTwoStateOn = 1209;
constexpr int32_t kGpsB4Items[] = {1725, 1726, 1727};
// The position of an item is the value exchanged with the receiver: choosing "5 Hz" sends 1, and a
// 1 in byte 5 of the record selects "5 Hz" again. Reordering the items would change what is sent.
// The same holds for kGpsB4Items and byte 4.
const char* const kGpsRateItems[] = {"1 Hz", "5 Hz", "10 Hz"};
// Rows from the top: the control of each and its caption.
constexpr int16_t kGpsRows[] = {5, 6, 7, 8, 10, 11};
// Matched to kGpsRows by position: row 3 is control 8 with phrase 1207, and its caption goes into
// slot kFirstCaption + 3 = 15.
constexpr int32_t kGpsRowCaptions[] = {1121, 1723, 1724, 1207, 1193, 1203};
constexpr int32_t kGpsGpsContentTop = 21;
constexpr int16_t kGpsCalibrateSlot = 3;
// 10000 units are one radian, so a raw 10000 is about 57.30 degrees.
constexpr double kGpsDegreesPerUnit = kShownDegreesPerRadian / 10000.0;
// The 65293 record's bytes the page reads.
constexpr size_t kGpsFlagByte = 3, kGpsB4Byte = 4, kGpsB5Byte = 5;
// {up, down, left, right}.
constexpr int16_t kGpsGpsNavigation[][5] = {
    {5, 4, 6, 5, 5}, {6, 5, 7, 6, 6}, {7, 6, 8, 7, 7}, {8, 7, 0, 8, 8},
    {0, 8, 4, 0, 0}, {9, 0, 5, 4, 4}, {4, 0, 5, 9, 9},
};

// Low byte first, two's complement: the bytes 0x10, 0xFF give 0xFF10, which is -240. A payload
// shorter than two bytes reads as 0 and is not touched, so a null pointer with size 0 is
// acceptable.
int16_t GpsSigned16(const uint8_t* value, size_t size) {
  return size >= 2 ? int16_t(uint16_t(value[0] | value[1] << 8)) : 0;
}

// The number is padded to five characters, so 5 with the suffix "%" becomes " 5.00%". The suffix
// is passed as an argument, not as part of the format, so a percent sign in it needs no escaping.
tString GpsFixed(double value, const char* suffix) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.2f%s", value, suffix);
  return tString(text);
}

}  // namespace

// The page is wider than the base's 400 but stays centred near x = 400: 134 + 533 / 2 against 200
// + 400 / 2.
tWndDeviceConfigGPSMFD::tWndDeviceConfigGPSMFD(tWindow* parent, const tVekt2kName& name, uint16_t productCode)
    : tWndDeviceConfigBaseMFD(parent, name, 134, 80, 533, 320),
      ProductCode(productCode),
      Extended(IsExtendedProduct(productCode) ? 1 : 0) {}

// The relay belongs to the base and would unsubscribe in its own destructor, but by then the
// members of this class are gone. Doing it here ends the subscription while the page is still
// whole.
tWndDeviceConfigGPSMFD::~tWndDeviceConfigGPSMFD() { relay_.Unsubscribe(); }

bool tWndDeviceConfigGPSMFD::IsExtendedProduct(uint16_t productCode) {
  return std::find(std::begin(kGpsExtendedProducts), std::end(kGpsExtendedProducts), productCode) !=
         std::end(kGpsExtendedProducts);
}

int32_t tWndDeviceConfigGPSMFD::OffsetDegrees(int16_t value) {
  return int32_t(std::lround(double(value) * kGpsDegreesPerUnit));
}

// Null when the slot is empty or holds another kind of control, so callers test the result.
tCheckBox* tWndDeviceConfigGPSMFD::FlagBox() const {
  return dynamic_cast<tCheckBox*>(ControlAt(kReceiverFlag));
}
tDropDownBox* tWndDeviceConfigGPSMFD::List(int16_t index) const {
  return dynamic_cast<tDropDownBox*>(ControlAt(index));
}

void tWndDeviceConfigGPSMFD::SubscribeSignals() {
  relay_.Subscribe(kGpsGpsSignals, int16_t(std::size(kGpsGpsSignals)));
}

void tWndDeviceConfigGPSMFD::CreateControls() {
  tWndDeviceConfigBaseMFD::CreateControls();
  const int16_t rowHeight = GetRowHeight();
  const int32_t width = Right - EditX - 5;
  const int32_t captionWidth = EditX - X - 5 - 10;
  for (size_t row = 0; row < std::size(kGpsRows); ++row) {
    const int16_t index = kGpsRows[row];
    // With a row height of 30, row 0 starts at Y + 26 and row 2 at Y + 26 + 2 * 40 = Y + 106.
    const int32_t top = Y + kGpsGpsContentTop + 5 + int32_t(row) * (rowHeight + 10);
    const uint32_t at = PackPoint(EditX, top), size = PackPoint(width, rowHeight);
    tRef<tControl> control;
    switch (index) {
      case kReceiverFlag: control = tRef<tControl>(tRef<tCheckBox>::New(at, size, Graphics)); break;
      case kSettingB4:
      case kUpdateRate: {
        tRef<tDropDownBox> list = tRef<tDropDownBox>::New(at, size, Graphics, 0);
        if (list) {
          list->ConfirmThroughWindow = 1;
          if (index == kSettingB4)
            for (int32_t phrase : kGpsB4Items) list->AddItem(PhraseText(phrase, Language), tString());
          else
            for (const char* item : kGpsRateItems) list->AddItem(tString(item), tString());
        }
        control = tRef<tControl>(list);
        break;
      }
      case kOffsetEdit: {
        tRef<tNumberEdit> edit =
            tRef<tNumberEdit>::New(at, size, Graphics, false, Language, this, tRef<tControl>());
        if (edit) {
          edit->SetRange(-180, 180, 0, true);
          edit->SetValue(0);
        }
        control = tRef<tControl>(edit);
        break;
      }
      // The percent and angle rows start as empty labels; ShowPercent and ShowAngle write into
      // them when answers arrive.
      default: control = MakeLabel(EditX, top, width, rowHeight, tString(), 0); break;
    }
    PutControl(index, control);
    PutControl(int16_t(kFirstCaption + row), MakeLabel(LabelX, top, captionWidth, rowHeight,
                                                       PhraseText(kGpsRowCaptions[row], Language), 6));
  }
  tRect slot;
  GetBottomButtonRect(kGpsCalibrateSlot, slot, uint16_t(Width), uint16_t(Height));
  // The slot is relative to the page, hence X and Y are added, and its corners are inclusive: x1 =
  // 10 and x2 = 109 make a button 100 wide.
  tRef<tButton> calibrate = tRef<tButton>::New(
      PackPoint(X + slot.x1, Y + slot.y1), PackPoint(slot.x2 - slot.x1 + 1, slot.y2 - slot.y1 + 1), Graphics);
  if (calibrate) calibrate->SetCaption(PhraseText(kGpsCalibratePhrase, Language), false);
  PutControl(kCalibrateButton, tRef<tControl>(calibrate));
  // This equals the base's kMostControls, so the slot array is full: one more control needs a
  // larger limit there.
  ControlCount = kControlCount;
  for (const auto& row : kGpsGpsNavigation) SetControlNeighbours(row[0], row[1], row[2], row[3], row[4]);
  // The texts and captions are their own neighbours and no entry of the table above leads to them,
  // so the direction keys do not pass through them.
  for (int16_t i = kPercentText; i < kControlCount; ++i)
    if (i != kCalibrateButton) SetControlNeighbours(i, i, i, i, i);
  // Without the compass part, rows 1 to 3 disappear together with their captions in slots 13 to
  // 15. The controls still exist, and OnSettings checks Extended before it fills the two lists.
  if (!Extended)
    for (int16_t hidden :
         {int16_t(kSettingB4), int16_t(kUpdateRate), int16_t(kOffsetEdit), int16_t(kFirstCaption + 1),
          int16_t(kFirstCaption + 2), int16_t(kFirstCaption + 3)})
      if (tControl* control = ControlAt(hidden)) control->SetVisible(false);
  Focus = kReceiverFlag;

  HasDevice = FindDevice(Device) ? 1 : 0;
  Proxy = HasDevice ? GetGpsProxy(&Device) : nullptr;
  // The page stays usable as a frame without a device or proxy, but nothing is requested; the
  // command methods repeat this test before they use Proxy.
  if (!HasDevice || !Proxy) return;
  if (Proxy == GetGpsInternalProxy()) {
    // The unit's own receiver answers at once and never over the bus.
    if (tCheckBox* box = FlagBox()) box->Ticked = Proxy->GetReceiverFlag(&Device) ? 1 : 0;
    return;
  }
  AskSettings();
  if (!Extended) return;
  // Makes the first parameter 28 answer fill the offset row instead of being compared with the 0
  // placed there.
  FirstOffsetAnswer = 1;
  tCompassProxy* compass = GetCompassProxy();
  if (!compass) return;
  compass->RequestParameter31(&Device);
  StartWait(kGpsSignalAngle, kAnswerTimeoutMs);
  compass->RequestParameter30(&Device);
  StartWait(kGpsSignalPercent, kAnswerTimeoutMs);
  compass->RequestParameter32(&Device);
  StartWait(kGpsSignalTwoState, kAnswerTimeoutMs);
  compass->RequestParameter28(&Device);
  // The offset is asked for last, so its shorter wait is the last one started; OnWaitTimeout
  // builds its repeats on it.
  StartWait(kGpsSignalOffset, kOffsetTimeoutMs);
}

// Asks for the 65293 record and marks the next one as a first answer, so it overwrites the
// controls without raising a failure box. Requires a non-null Proxy, which both callers have
// checked.
void tWndDeviceConfigGPSMFD::AskSettings() {
  FirstSettingsAnswer = 1;
  SetCommandPending(1);
  StartWait(kSignal65293, kAnswerTimeoutMs);
  Proxy->RequestReceiverSettings(&Device);
}

// --- commands

void tWndDeviceConfigGPSMFD::ApplyInstance(int32_t instance) {
  if (!HasDevice || !Proxy) return;
  Proxy->SetInstance(&Device, instance);
  SetCommandPending(1);
  // The instance is part of the NAME, so the confirmation is a new address claim and not a 65293
  // record.
  StartWait(kSignalAddressClaim, kAnswerTimeoutMs);
}

void tWndDeviceConfigGPSMFD::OnControlChanged(int32_t index) {
  if (index == kReceiverFlag) {
    if (!HasDevice || !Proxy) return;
    tCheckBox* box = FlagBox();
    Proxy->SetReceiverFlag(&Device, box && box->Ticked);
    // Tells OnSettings which control to check against the record that comes back.
    ApplyTarget = kReceiverFlag;
    // No 65293 record would follow, and a wait started here would run out and report a failure for
    // a change already made.
    if (Proxy == GetGpsInternalProxy()) return;  // taken at once
    SetCommandPending(1);
    StartWait(kSignal65293, kAnswerTimeoutMs);
    return;
  }
  if (index == kCalibrateButton) {
    OpenCalibration();
    return;
  }
  tWndDeviceConfigBaseMFD::OnControlChanged(index);
}

void tWndDeviceConfigGPSMFD::OnEditEnter(int32_t index) {
  if (index == kCalibrateButton) {
    OpenCalibration();
    return;
  }
  if (index != kSettingB4 && index != kUpdateRate) return;
  tDropDownBox* list = List(int16_t(index));
  if (!HasDevice || !Proxy || !list) return;
  if (index == kSettingB4)
    Proxy->SetReceiverSettingB4(&Device, list->GetSelectedIndex());
  else
    Proxy->SetReceiverSettingB5(&Device, list->GetSelectedIndex());
  ApplyTarget = int16_t(index);
  SetCommandPending(1);
  StartWait(kSignal65293, kAnswerTimeoutMs);
}

void tWndDeviceConfigGPSMFD::OnControlSelected(int32_t index) {
  if (index == kCalibrateButton)
    OpenCalibration();
  else
    tWndDeviceConfigBaseMFD::OnControlSelected(index);
}

tRef<tWindow> tWndDeviceConfigGPSMFD::OpenCalibration() {
  // Name is refreshed after an instance change, so the calibration page is opened for the device's
  // current NAME.
  return tRef<tWindow>(NewChildWindow<tWndDeviceCalibPoint1MFD>(this, Name));
}

// --- answers

void tWndDeviceConfigGPSMFD::OnSettings(const uint8_t* record, size_t size) {
  // Byte 5 is the last one read, so a record needs at least six bytes; a shorter one leaves the
  // controls and FirstSettingsAnswer as they were.
  if (size <= kGpsB5Byte) return;
  const uint8_t flag = record[kGpsFlagByte] == 1 ? 1 : 0;
  tCheckBox* box = FlagBox();
  tDropDownBox* b4 = List(kSettingB4);
  tDropDownBox* rate = List(kUpdateRate);
  if (FirstSettingsAnswer) {
    if (box) box->Ticked = flag;
    if (Extended) {
      if (rate && record[kGpsB5Byte] < rate->List.GetItemCount()) rate->SelectItem(record[kGpsB5Byte]);
      if (b4 && record[kGpsB4Byte] < b4->List.GetItemCount()) b4->SelectItem(record[kGpsB4Byte]);
    }
    FirstSettingsAnswer = 0;
    return;
  }
  // After a command, just the control named by ApplyTarget is checked. If the user chose "10 Hz"
  // (item 2) and byte 5 comes back as 1, the list returns to "5 Hz" and the box opens.
  bool differs = false;
  if (ApplyTarget == kReceiverFlag && box && box->Ticked != flag) {
    box->Ticked = flag;
    differs = true;
  } else if (ApplyTarget == kSettingB4 && b4 && b4->GetSelectedIndex() != record[kGpsB4Byte]) {
    b4->SelectItem(record[kGpsB4Byte]);
    differs = true;
  } else if (ApplyTarget == kUpdateRate && rate && rate->GetSelectedIndex() != record[kGpsB5Byte]) {
    rate->SelectItem(record[kGpsB5Byte]);
    differs = true;
  }
  if (differs) ShowFailureBox(kGpsSettingsTitle);
}

// Compares in whole degrees, so differences lost in rounding raise no box: raw 7854 (45.00) and
// raw 7800 (44.69) both count as 45. An answer that differs from the row replaces its value and is
// reported.
void tWndDeviceConfigGPSMFD::OnOffset(const uint8_t* value, size_t size) {
  const int32_t degrees = OffsetDegrees(GpsSigned16(value, size));
  tNumberEdit* edit = Edit(kOffsetEdit);
  RequestRetries = 0;
  if (FirstOffsetAnswer) {
    if (edit) edit->SetValue(degrees);
    Offset = int16_t(degrees);
    FirstOffsetAnswer = 0;
    return;
  }
  if (edit && edit->GetIntValue() != degrees) {
    edit->SetValue(degrees);
    ShowFailureBox(kGpsOffsetTitle);
  }
}

// The raw value is in hundredths of a percent: 1234 shows as "12.34%".
void tWndDeviceConfigGPSMFD::ShowPercent(const uint8_t* value, size_t size) {
  PercentValue = float(GpsSigned16(value, size)) / 100.0f;
  if (tControl* label = ControlAt(kPercentText)) label->SetCaption(GpsFixed(PercentValue, "%"), false);
}

void tWndDeviceConfigGPSMFD::ShowAngle(const uint8_t* value, size_t size) {
  AngleValue = float(double(GpsSigned16(value, size)) * kGpsDegreesPerUnit);
  if (tControl* label = ControlAt(kAngleText)) label->SetCaption(GpsFixed(AngleValue, ""), false);
}

// Kept as text and not as a control; Draw paints it. Zero, or a payload too short to read, selects
// phrase 1208, and other values select 1209.
void tWndDeviceConfigGPSMFD::ShowParameter32(const uint8_t* value, size_t size) {
  parameter32Text_ = PhraseText(GpsSigned16(value, size) != 0 ? kGpsTwoStateOn : kGpsTwoStateOff, Language);
}

void tWndDeviceConfigGPSMFD::OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) {
  if (!HasDevice) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  tCompassProxy* compass = GetCompassProxy();
  // The polls go on whichever device answered; what is shown is this one's.
  if (Waiting) {
    // During a wait an answer to 30 or 31 asks for the same parameter again. Outside one, an
    // answer to 30 asks for 31 and an answer to 31 asks for nothing.
    if (compass && id == kGpsSignalPercent) compass->RequestParameter30(&Device);
    if (compass && id == kGpsSignalAngle) compass->RequestParameter31(&Device);
  } else if (compass && id == kGpsSignalPercent) {
    compass->RequestParameter31(&Device);
  }
  if (compass && id == kGpsSignalTwoState) compass->RequestParameter32(&Device);
  if (!FromDevice(sender)) return;
  switch (id) {
    case kSignalAddressClaim:
      if (!Waiting) return;
      // The claim may carry a new instance, so both the record used for commands and the page's
      // Name are renewed before the row is redrawn from them.
      if (FindDevice(Device)) Name = Device.Name;
      EndWait();
      ShowCurrentInstance();
      return;
    case kSignal65293:
      if (!Waiting) return;
      EndWait();
      // An answer restores the single repeat that OnWaitTimeout allows.
      SettingsAskedAgain = 0;
      OnSettings(bytes, size);
      return;
    case kGpsSignalOffset:
      // Unlike the two cases above, an offset is also accepted when no wait is running.
      if (Waiting) EndWait();
      OnOffset(bytes, size);
      return;
    case kGpsSignalPercent: ShowPercent(bytes, size); return;
    case kGpsSignalAngle: ShowAngle(bytes, size); return;
    case kGpsSignalTwoState: ShowParameter32(bytes, size); return;
    default: return;
  }
}

void tWndDeviceConfigGPSMFD::OnWaitTimeout(int32_t id) {
  switch (id) {
    case kGpsSignalOffset:
      // Counts 1 to 5 ask again and the sixth time-out gives up, so after the first request there
      // are five repeats, one second apart, before the box appears.
      if (++RequestRetries < kMostOffsetRetries) {
        if (tCompassProxy* compass = GetCompassProxy()) {
          compass->RequestParameter28(&Device);
          compass->RequestParameter30(&Device);
        }
        StartWait(kGpsSignalOffset, kOffsetTimeoutMs);
        return;
      }
      EndWait();
      ApplyTarget = kNoTarget;
      ShowFailureBox(kGpsOffsetTitle);
      return;
    case kSignal65293:
      EndWait();
      ApplyTarget = kNoTarget;
      ShowFailureBox(kGpsSettingsTitle);
      // One more request; a receiver that stays silent is not asked (nor a
      // box shown) every two seconds for as long as the page is open.
      if (Proxy && !SettingsAskedAgain) {
        // Set before asking, so a second silence shows its box but sends no third request. The
        // repeat also refreshes the page: its answer fills the controls with the receiver's real
        // settings.
        SettingsAskedAgain = 1;
        AskSettings();
      }
      return;
    case kSignalAddressClaim:
      EndWait();
      // Puts the row back to the instance the device still has before the failure is reported.
      ShowCurrentInstance();
      ApplyTarget = kNoTarget;
      ShowFailureBox(kGpsInstanceTitle);
      return;
    default: return;
  }
}

void tWndDeviceConfigGPSMFD::Draw() {
  // The base draws first so that the text lands on top of the page. The clip keeps a long phrase
  // inside the frame, and the saved state is restored for whatever is drawn next.
  tWndDeviceConfigBaseMFD::Draw();
  if (!Graphics || parameter32Text_.IsEmpty()) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SetClipRect(tRect{X, Y, Right, Bottom});
  g.SelectFont(kListFont);
  g.SetColour(kSlotText, 7);
  g.DrawText(EditX, Y + 35, parameter32Text_, 0, 0);
  g.RestoreState();
}
