/*
 * Runs the dialog that starts and stops a sonar recording onto a card. OnOpen loads the stored
 * logging record, scans for usable cards and fills in the log's name; the live event then keeps
 * the time left current. The toggle button leads to StartOrAsk, which checks the name and may ask
 * before an overwrite, and then to ToggleRecording, which flips the flag, takes over the name and
 * saves the record. Settings is shared by all these steps. Rescan fills UsableCount, UsableDevices
 * and FreeBytes together, and entry 0 is the card whose files and free space are consulted.
 */
#include "sonarpages/WndLogSonar.h"

#include <algorithm>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/SonarLogger.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Trace.h"
#include "sonarpages/SonarSetupDialogs.h"
#include "sonarpages/SonarSetupMath.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int16_t kLogX = 160, kLogY = 150, kLogWidth = 480, kLogHeight = 180;
constexpr int32_t kLogTitle = 1166, kLogCloseText = 1416, kNameCaption = 663, kStartText = 1470,
                  kStopText = 1469;
constexpr int32_t kBrowseText = 1587, kFileText = 1168;
constexpr int32_t kOverwriteText = 662, kOverwriteIcon = 74, kYesText = 1408, kNoText = 1409;
constexpr int32_t kLogLiveEvent = 1;
constexpr int32_t kLogEvents[1] = {kLogLiveEvent};
constexpr int16_t kShortestName = 1, kLongestName = 30;
constexpr tInt32Pair kFileBrowserWindow{kGroupDialogs, 7};

// Both corners are inclusive, so 481 to 634 is 154 pixels wide. Index 1 has no entry and its slot
// in controls_ stays empty.
struct tLogPlace {
  int16_t Index, X1, Y1, X2, Y2;
};
constexpr tLogPlace kLogPlaces[6] = {{0, 481, 282, 634, 325}, {2, 165, 190, 634, 240},
                                     {3, 165, 282, 318, 325}, {4, 323, 245, 422, 276},
                                     {5, 323, 282, 476, 325}, {6, 165, 245, 317, 276}};

// One row per control index, in the order up, down, left, right. A row that names itself keeps the
// focus where it is; 1, 4 and 6 are the empty slot and the two labels, and no other row leads to
// them.
constexpr int16_t kLogNavigation[tWndLogSonar::kControlCount][4] = {
    {2, 0, 5, 0}, {1, 1, 1, 1}, {2, 3, 2, 2}, {2, 3, 3, 5}, {4, 4, 4, 4}, {2, 5, 3, 0}, {6, 6, 6, 6}};

// Cuts after the last slash of either kind: "a/b\c.sl2" gives "c.sl2". A name without a slash
// comes back whole, and one that ends in a slash comes back empty.
tString NameWithoutFolder(const tString& name) {
  const std::string text(name.ToUtf8().Get());
  const size_t cut = text.find_last_of("/\\");
  return tString(cut == std::string::npos ? text.c_str() : text.c_str() + cut + 1);
}

}  // namespace

// Takes the name in two forms: the bare one is compared with the card's file list, the one with
// its folder is probed on disk.
bool tWndLogSonar::ExistsOnCard(const tString& name, const tString& wanted) const {
  if (UsableCount <= 0) return false;
  tInterfaceFlash flash;
  int16_t count = 0;
  // A failed count is no answer; it skips the list and leaves the decision to the probe below.
  if (flash.GetFileCount(&count) == 0) {
    for (int16_t i = 0; i < count; ++i) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(i, info) != 0) continue;
      DebugPrint("!!!!!!!!!!!!=>ButtonPressed()=>>>FileStatus.FileName [%s]", info.Name.ToUtf8().Get());
      // The same name on another device does not count, because the question is about the first
      // usable card.
      if (info.DeviceIndex != UsableDevices[0]) continue;
      // The comparison is exact, so names that differ in letter case pass as different here.
      if (std::string(info.Name.ToUtf8().Get()) == std::string(wanted.ToUtf8().Get())) return true;
    }
  }
  // A file the card's list has not caught up with yet is still on the
  // card: recording would empty it.
  tSonarLogSettings probe;
  probe.FileName = name;
  return probe.FileExists();
}

// The base works on arrays that belong to this object, so it gets pointers to them here.
// InterestCount has to match the length of kLogEvents.
tWndLogSonar::tWndLogSonar(const tWindowCreationRecord& record) : tWindow(record) {
  PlaceSonarDialog(*this, kLogX, kLogY, kLogWidth, kLogHeight);
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  InterestList = kLogEvents;
  InterestCount = 1;
  Focus = kCloseButton;
}

// The arrays end before the base's destructor runs, so the base's pointer to them is cleared here.
tWndLogSonar::~tWndLogSonar() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndLogSonar::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndLogSonar>::New(record));
}

void tWndLogSonar::CreateControls() {
  for (const tLogPlace& p : kLogPlaces) {
    const uint32_t at = PackPoint(p.X1, p.Y1), size = PackPoint(p.X2 - p.X1 + 1, p.Y2 - p.Y1 + 1);
    tRef<tControl> made;
    if (p.Index == kNameEdit) {
      // A control that could not be made is stored as null, which is why the other methods test a
      // slot before they use it.
      tRef<tTextEdit> edit = tRef<tTextEdit>::New(at, size, Graphics, Language, this, true);
      if (edit) {
        SetSonarControlText(*edit, SonarPhrase(kNameCaption, Language));
        edit->SetLength(kShortestName, kLongestName);
      }
      made = tRef<tControl>(edit);
    } else if (p.Index == kTimeLeft || p.Index == kFileLabel) {
      tRef<tLabel> label = tRef<tLabel>::New(at, size, Graphics);
      if (label) {
        label->Alignment = 3;
        SetSonarControlText(*label,
                            p.Index == kTimeLeft ? tString("0:00:00") : SonarPhrase(kFileText, Language));
      }
      made = tRef<tControl>(label);
    } else {
      tRef<tButton> button = tRef<tButton>::New(at, size, Graphics);
      // The toggle button begins with the start text; OnOptionsChanged replaces it once the record
      // has been loaded.
      const int32_t phrase = p.Index == kCloseButton    ? kLogCloseText
                             : p.Index == kBrowseButton ? kBrowseText
                                                        : kStartText;
      if (button) SetSonarControlText(*button, SonarPhrase(phrase, Language), false);
      made = tRef<tControl>(button);
    }
    controls_[p.Index] = made;
  }
  for (int16_t i = 0; i < kControlCount; ++i)
    SetControlNeighbours(i, kLogNavigation[i][0], kLogNavigation[i][1], kLogNavigation[i][2],
                         kLogNavigation[i][3]);
}

tString tWndLogSonar::EditText() const {
  const auto* edit = dynamic_cast<const tTextEdit*>(controls_[kNameEdit].Get());
  return edit ? edit->GetText() : tString();
}

// Only ever widens the edit's limit; a shorter name set later does not bring it back to
// kLongestName.
void tWndLogSonar::SetEditText(const tString& text) {
  auto* edit = dynamic_cast<tTextEdit*>(controls_[kNameEdit].Get());
  if (!edit) return;
  // The unit's own dated names ("Chart 12_14_2026 02:54:43 AM [0].sl2") are
  // longer than a typed name may be; the edit holds them whole, or the
  // keyboard would cut the name, extension and all, when it hands it back.
  if (text.Length() > kLongestName) edit->SetLength(kShortestName, int16_t(text.Length()));
  edit->SetText(text);
}

tString tWndLogSonar::TimeLeftText() const {
  return controls_[kTimeLeft] ? controls_[kTimeLeft]->Caption : tString();
}

void tWndLogSonar::OnOpen() {
  Title = SonarPhrase(kLogTitle, Language);
  tPackageEventGenerator().LoadSonarLogging(Settings);
  if (!Settings.LoggingOn) {
    // OnOptionsChanged loads Settings again, so it has to come before the two calls that fill in
    // fields of it. The other way round, the load would replace the frame size, start time and
    // name they set.
    OnOptionsChanged();
    ReadChartLoggingOptions();
    MakeSonarLogFileName(Settings);
  } else {
    OnOptionsChanged();
  }
  // Taken after the name is settled, since typed names are later joined to this folder.
  Folder = Settings.GetFolderName();
  SetEditText(NameWithoutFolder(Settings.FileName));
}

// The order matters: the record decides the button's text and locks the name during a recording,
// and Rescan must renew UsableCount before the button and the time left depend on it.
void tWndLogSonar::OnOptionsChanged() {
  tPackageEventGenerator().LoadSonarLogging(Settings);
  if (controls_[kToggleButton])
    SetSonarControlText(*controls_[kToggleButton],
                        SonarPhrase(Settings.LoggingOn ? kStopText : kStartText, Language), false);
  if (controls_[kNameEdit]) controls_[kNameEdit]->Enabled = Settings.LoggingOn ? 0 : 1;
  Rescan();
  if (controls_[kToggleButton]) controls_[kToggleButton]->Enabled = UsableCount > 0 ? 1 : 0;
  UpdateTimeLeft();
}

void tWndLogSonar::Rescan() {
  UsableCount = 0;
  tInterfaceFlash flash;
  int16_t count = 0;
  // A failed count is treated as no devices, which leaves the toggle button disabled.
  if (flash.GetDeviceCount(&count) != 0) count = 0;
  for (int16_t device = 0; device < count && UsableCount < kMaxUsableCards; ++device) {
    tFlashDeviceInfo info;
    if (flash.GetDeviceInfoRecord(device, info) != 0) continue;
    if (info.DeviceKind != kDeviceKindCard || !info.Ready || !info.Mounted) continue;
    UsableDevices[UsableCount] = device;
    // Held at 0 when a card reports more used than it can hold, so the time left is never counted
    // from a negative size.
    FreeBytes[UsableCount] = std::max<int64_t>(0, info.Capacity - info.Used);
    ++UsableCount;
  }
}

void tWndLogSonar::UpdateTimeLeft() {
  // This text stays when there is no usable card.
  tString text("0:00:00");
  if (UsableCount > 0) {
    // The recorder's own count while it records (it knows what its file
    // holds); the same estimate for the first usable card otherwise.
    tEventGenerator& generator = EventGenerator();
    bool recording = false;
    {
      tLockScope lock(generator.Lock);
      // Both must agree: the stored flag alone does not prove that the recorder has a file open,
      // and then the estimate is used.
      recording = Settings.LoggingOn && generator.SonarData.Logger.IsLogging();
    }
    const tSonarLogPace pace = CurrentSonarLogPace();
    RateValue = pace.PingInterval;
    text = FormatSonarTimeLeft(recording ? generator.SonarData.Logger.GetTimeLeft()
                                         : SonarLogSecondsLeft(FreeBytes[0], Settings.FrameSize, pace));
  }
  if (controls_[kTimeLeft]) SetSonarControlText(*controls_[kTimeLeft], text);
  RequestRedraw();
}

// Renews the first card's free space alone, and keeps the last figure if the query fails. Cards
// that come or go are picked up by Rescan through OnOptionsChanged.
void tWndLogSonar::OnEvent(int32_t event) {
  if (event != kLogLiveEvent) return;
  if (UsableCount > 0) {
    tFlashDeviceInfo info;
    if (tInterfaceFlash().GetDeviceInfoRecord(UsableDevices[0], info) == 0)
      FreeBytes[0] = std::max<int64_t>(0, info.Capacity - info.Used);
  }
  UpdateTimeLeft();
}

// An empty edit leaves the file name as it was, so the name made in OnOpen survives the call
// there.
void tWndLogSonar::ReadChartLoggingOptions() {
  const tString typed = EditText();
  NameRefused = false;
  if (typed.Length() != 0) {
    // A name that would leave the card's folder is refused; the last good
    // name stays.
    if (IsAcceptableSonarLogName(typed)) {
      Settings.SetFileName(SonarLogPath(Folder, typed));
      DebugPrint("!!!!!!!!!!!!=>ReadChartLoggingOptions()=>>>FilenameAndPath [%s]",
                 Settings.FileName.ToUtf8().Get());
    } else {
      NameRefused = true;
    }
  }
  Settings.FrameSize = kDefaultSonarFrameSize;
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  // A start time of 0 stands for an unknown clock. The lock covers both reads, so the flag and the
  // date belong together.
  Settings.StartTime = generator.Navigation.ClockKnown ? generator.Navigation.CurrentDate.ToSeconds() : 0;
}

void tWndLogSonar::OnControlSelected(int32_t index) {
  switch (index) {
    case kCloseButton: Close(); break;
    case kBrowseButton: tInterfaceGroupManager().OpenWindow(kFileBrowserWindow); break;
    case kToggleButton:
      // Stopping needs no check of the name; starting does.
      if (Settings.LoggingOn)
        ToggleRecording();
      else
        StartOrAsk();
      break;
    default: break;
  }
}

void tWndLogSonar::StartOrAsk() {
  const tString typed = EditText();
  if (typed.Length() != 0 && !IsAcceptableSonarLogName(typed)) {
    NameRefused = true;
    FlutterKeyOnce();
    return;
  }
  // The name checked is the name recorded.
  const tString name = typed.Length() != 0 ? SonarLogPath(Folder, typed) : Settings.FileName;
  DebugPrint("!!!!!!!!!!!!=>ButtonPressed()=>>>FileName [%s]", name.ToUtf8().Get());
  const tString wanted = NameWithoutFolder(name);
  if (!ExistsOnCard(name, wanted)) {
    ToggleRecording();
    return;
  }
  // Nothing has been changed up to here. The answer arrives later in OnDialogResult, and the slot
  // order makes Yes answer 1.
  const tString buttons[kPopupButtonSlots] = {SonarPhrase(kYesText, Language), SonarPhrase(kNoText, Language),
                                              tString(), tString()};
  const tString helps[kPopupButtonSlots];
  ++QuestionsAsked;
  NewChildWindow<tWndPopupBox>(this, wanted, SonarPhrase(kOverwriteText, Language), kOverwriteIcon, 0, true,
                               int16_t(2), buttons, false, false, helps);
}

// Any answer but Yes leaves this window open with the name still there to be edited.
void tWndLogSonar::OnDialogResult(int32_t result) {
  if (result == 1) ToggleRecording();
}

// The record is saved before OptionsChanged, so a window that reloads it in its OnOptionsChanged,
// as this one does, finds the new state.
void tWndLogSonar::ToggleRecording() {
  Settings.LoggingOn = !Settings.LoggingOn;
  ReadChartLoggingOptions();
  tPackageEventGenerator().SaveSonarLogging(Settings);
  tInterfaceGroupManager().OptionsChanged();
  // Calls the base directly: after a stop LoggingOn is false, and this class's own Close would
  // read and save everything a second time.
  tWindow::Close();
}

// With recording off, the edited name is kept for next time. During a recording nothing is saved,
// so the running log's name and start time stay in the record.
void tWndLogSonar::Close() {
  if (!Settings.LoggingOn) {
    ReadChartLoggingOptions();
    tPackageEventGenerator().SaveSonarLogging(Settings);
  }
  tWindow::Close();
}
