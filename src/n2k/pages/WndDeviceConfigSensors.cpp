/*
 * Carries instance and serial-number changes from the generic, speed and temperature pages to the
 * device. ApplyInstance sends the command through a proxy and starts a wait; OnSignal ends it when
 * the device answers, and OnWaitTimeout restores the shown instance and reports the failure. The
 * generic and speed code waits for an acknowledgement that can also be a refusal, while the
 * temperature page waits for a new address claim and offers the instance as a list of four
 * choices. Serial numbers go through one shared function and start no wait.
 */
#include "n2k/pages/WndDeviceConfigSensors.h"

#include <cstring>
#include <iterator>

#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/pages/PageCommon.h"
#include "n2k/stack/GroupFunction.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"

using namespace n2kpages;

namespace {

constexpr int32_t kSensorGenericSignals[] = {kSignalNameCommandAcknowledged};
constexpr int32_t kSensorTemperatureSignals[] = {kSignalAddressClaim};
constexpr int32_t kSensorGpsTitlePhrase = 970;  // the generic page's refusal
constexpr int32_t kSensorInstanceTitlePhrase = 1614;
constexpr int32_t kSensorInstanceListCaption = 488;
constexpr int32_t kSensorTemperatureItemPhrases[] = {179, 2032, 2031, 187};
// Matched by position to the phrases above: item 1 shows phrase 2032 and stands for instance 5.
// Both arrays must keep the same order and length.
constexpr int32_t kSensorTemperatureInstances[] = {0, 5, 6, 7};
constexpr int32_t kSensorSensorContentTop = 21;
constexpr uint16_t kSensorSerialCommandMaker = 140;
constexpr uint16_t kSensorOwnKindMakers[] = {381, 1857};

}  // namespace

// Picks the command by the manufacturer code, the top 11 bits of the NAME's low word: 0x11800001
// >> 21 is 140. That maker gets SetSerialNumber, 381 and 1857 get SetOwnSerialNumber, and for
// other makers nothing is sent.
void ApplyDeviceSerialNumber(const tVekt2kDeviceEntry& device, int32_t serial) {
  const uint16_t maker = uint16_t(device.Name.Low >> 21);
  if (maker == kSensorSerialCommandMaker) {
    if (tGenericDeviceProxy* proxy = GetGenericDeviceProxy())
      proxy->SetSerialNumber(&device, uint32_t(serial), 0);
    return;
  }
  for (uint16_t own : kSensorOwnKindMakers)
    if (maker == own)
      if (tGenericDeviceProxy* proxy = GetGenericDeviceProxy())
        proxy->SetOwnSerialNumber(&device, uint32_t(serial));
}

// --- generic and speed

tWndDeviceConfigGenericMFD::tWndDeviceConfigGenericMFD(tWindow* parent, const tVekt2kName& name)
    : tWndDeviceConfigBaseMFD(parent, name) {}

// Ends the subscription while the page is still whole; the relay's own destructor runs only after
// this class's part is gone.
tWndDeviceConfigGenericMFD::~tWndDeviceConfigGenericMFD() { relay_.Unsubscribe(); }

// Proxy and RefusalTitle are where the speed page departs from the generic one: another proxy
// sends the command, and a refusal is titled with phrase 1614 instead of 970.
tVekt2kDeviceProxy* tWndDeviceConfigGenericMFD::Proxy() const { return GetGenericDeviceProxy(); }
int32_t tWndDeviceConfigGenericMFD::RefusalTitle() const { return kSensorGpsTitlePhrase; }
tVekt2kDeviceProxy* tWndDeviceConfigSpeedMFD::Proxy() const { return GetSpeedSensorProxy(); }
int32_t tWndDeviceConfigSpeedMFD::RefusalTitle() const { return kSensorInstanceTitlePhrase; }

void tWndDeviceConfigGenericMFD::SubscribeSignals() {
  relay_.Subscribe(kSensorGenericSignals, int16_t(std::size(kSensorGenericSignals)));
}

void tWndDeviceConfigGenericMFD::ApplyInstance(int32_t instance) {
  tVekt2kDeviceEntry entry;
  const bool listed = FindDevice(entry);
  if (listed)
    if (tVekt2kDeviceProxy* proxy = Proxy()) proxy->SetInstance(&entry, instance);
  // The unit itself changes its own NAME: no command goes out, so no answer
  // can come; the change is done.
  if (listed && entry.OwnNode && Proxy() == GetGenericDeviceProxy()) {
    // The page's Name must follow the NAME the unit has just given itself, since it identifies the
    // device being configured.
    if (Node) Name = tVekt2kName::Of(Node->GetOwnName(0));
    EndWait();
    return;
  }
  // Reached even when the device is not listed or there is no proxy. Nothing was sent then, so the
  // wait runs out and the user is told through OnWaitTimeout.
  SetCommandPending(1);
  StartWait(kSignalNameCommandAcknowledged, kAnswerTimeoutMs);
}

void tWndDeviceConfigGenericMFD::ApplySerialNumber(int32_t serial) {
  tVekt2kDeviceEntry entry;
  if (FindDevice(entry)) ApplyDeviceSerialNumber(entry, serial);
}

void tWndDeviceConfigGenericMFD::OnSignal(int32_t id, const tDeviceName* sender, const void* data,
                                          size_t size) {
  // Signals from other devices, and acknowledgements that come when this page is not waiting for
  // one, are dropped here.
  if (!Waiting || id != kSignalNameCommandAcknowledged || AwaitedSignal != id || !FromDevice(sender)) return;
  CommandPending = 0;
  N2kGroupFunction acknowledgement;
  // A null or short payload cannot be read as a refusal and therefore counts as acceptance.
  const bool whole = data != nullptr && size >= sizeof acknowledgement;
  if (whole) std::memcpy(&acknowledgement, data, sizeof acknowledgement);
  // Just the low four bits decide: 0x21 is a refusal, 0x20 is not.
  const bool refused = whole && (acknowledgement.Fields[kN2kAcknowledgeCodes] & 0x0F) != 0;
  EndWait();
  if (refused) {
    // The box's OK sends the instance shown again, the device's own: the
    // apply target stays on the instance row.
    ShowCurrentInstance();
    ApplyTarget = kInstanceEdit;
    ShowFailureBox(RefusalTitle());
  }
}

void tWndDeviceConfigGenericMFD::OnWaitTimeout(int32_t id) {
  if (id != kSignalNameCommandAcknowledged) return;
  EndWait();
  ShowCurrentInstance();
  // Cleared here, whereas a refusal leaves the target on the instance row so that the box's OK
  // sends it again.
  ApplyTarget = kNoTarget;
  ShowFailureBox(kSensorInstanceTitlePhrase);
}

// --- temperature

tWndDeviceConfigTempMFD::tWndDeviceConfigTempMFD(tWindow* parent, const tVekt2kName& name)
    : tWndDeviceConfigBaseMFD(parent, name) {}

tWndDeviceConfigTempMFD::~tWndDeviceConfigTempMFD() { relay_.Unsubscribe(); }

// An instance outside the table falls back to item 0: 6 gives item 2, but 3 gives item 0. The list
// can thus show the first choice while the instance row shows the real number.
int16_t tWndDeviceConfigTempMFD::ItemOfInstance(int32_t instance) {
  for (int16_t i = 0; i < int16_t(std::size(kSensorTemperatureInstances)); ++i)
    if (kSensorTemperatureInstances[i] == instance) return i;
  return 0;
}

// The reverse lookup; an item out of range, such as -1, gives instance 0.
int32_t tWndDeviceConfigTempMFD::InstanceOfItem(int16_t item) {
  return item >= 0 && item < int16_t(std::size(kSensorTemperatureInstances))
             ? kSensorTemperatureInstances[item]
             : 0;
}

tDropDownBox* tWndDeviceConfigTempMFD::InstanceList() const {
  return dynamic_cast<tDropDownBox*>(ControlAt(kInstanceList));
}

void tWndDeviceConfigTempMFD::CreateControls() {
  tWndDeviceConfigBaseMFD::CreateControls();
  const int16_t rowHeight = GetRowHeight();
  const int32_t top = Y + kSensorSensorContentTop + 5;
  tRef<tDropDownBox> list =
      tRef<tDropDownBox>::New(PackPoint(EditX, top), PackPoint(Right - EditX - 5, rowHeight), Graphics, 0);
  if (list) {
    for (int32_t phrase : kSensorTemperatureItemPhrases)
      list->AddItem(PhraseText(phrase, Language), tString());
    list->ConfirmThroughWindow = 1;
  }
  PutControl(kInstanceList, tRef<tControl>(list));
  PutControl(kInstanceListLabel, MakeLabel(LabelX, top, EditX - 5 - 10 - X, rowHeight,
                                           PhraseText(kSensorInstanceListCaption, Language), 6));
  ControlCount = kControlCount;
  // Up and down run in a ring from the list to the instance row and the close button. Down from
  // the instance row names the serial row, whose own neighbours are not set here.
  SetControlNeighbours(kInstanceList, kCloseButton, kInstanceEdit, kInstanceList, kInstanceList);
  SetControlNeighbours(kInstanceEdit, kInstanceList, kSerialEdit, kInstanceEdit, kInstanceEdit);
  SetControlNeighbours(kCloseButton, kInstanceEdit, kInstanceList, kCloseButton, kCloseButton);
  SetControlNeighbours(kInstanceListLabel, kInstanceListLabel, kInstanceListLabel, kInstanceListLabel,
                       kInstanceListLabel);
  // Needs the list already in its slot, because ShowInstance finds it through ControlAt.
  ShowInstance();
  Focus = kInstanceList;
}

void tWndDeviceConfigTempMFD::ShowInstance() {
  ShowCurrentInstance();
  tVekt2kDeviceEntry entry;
  const tVekt2kName current = FindDevice(entry) ? entry.Name : Name;
  // The low byte of the NAME's high word is the instance: a byte of 0x05 selects item 1. When the
  // device is no longer listed, the page's own Name supplies it.
  if (tDropDownBox* list = InstanceList()) list->SelectItem(ItemOfInstance(int32_t(current.High & 0xFF)));
}

void tWndDeviceConfigTempMFD::OnEditEnter(int32_t index) {
  if (index != kInstanceList) return;
  // The list's position is translated first, so choosing item 3 sends instance 7.
  if (tDropDownBox* list = InstanceList()) ApplyInstance(InstanceOfItem(list->GetSelectedIndex()));
}

void tWndDeviceConfigTempMFD::SubscribeSignals() {
  relay_.Subscribe(kSensorTemperatureSignals, int16_t(std::size(kSensorTemperatureSignals)));
}

// Waits for an address claim because the device announces its changed NAME that way. As on the
// generic page, the wait starts even if no command could be sent.
void tWndDeviceConfigTempMFD::ApplyInstance(int32_t instance) {
  tVekt2kDeviceEntry entry;
  if (FindDevice(entry))
    if (tTempSensorProxy* proxy = GetTempSensorProxy()) proxy->SetInstance(&entry, instance);
  SetCommandPending(1);
  StartWait(kSignalAddressClaim, kAnswerTimeoutMs);
}

void tWndDeviceConfigTempMFD::ApplySerialNumber(int32_t serial) {
  tVekt2kDeviceEntry entry;
  if (FindDevice(entry)) ApplyDeviceSerialNumber(entry, serial);
}

void tWndDeviceConfigTempMFD::OnSignal(int32_t id, const tDeviceName* sender, const void*, size_t) {
  if (!Waiting || id != kSignalAddressClaim || AwaitedSignal != id || !FromDevice(sender)) return;
  tVekt2kDeviceEntry entry;
  // The instance is part of the NAME, so the page takes over the new one. It is not compared with
  // the instance asked for: a claim that still carries the old value simply sets both rows back to
  // it.
  if (FindDevice(entry)) Name = entry.Name;
  EndWait();
  ShowInstance();
}

void tWndDeviceConfigTempMFD::OnWaitTimeout(int32_t id) {
  if (id != kSignalAddressClaim) return;
  EndWait();
  // Restores the list as well as the instance row, so neither keeps a choice the device did not
  // confirm.
  ShowInstance();
  ApplyTarget = kNoTarget;
  ShowFailureBox(kSensorInstanceTitlePhrase);
}
