/*
 * Shows a page of switches that turn parts of the unit on and off, and runs a memory test on
 * redraws. The constructor lists the items, CreateControls makes a control for each, and texts_,
 * kinds_ and controls_ share the item's index. A change goes through OnControlChanged, which reads
 * the settings, alters and saves what the item stands for and reports changed options.
 * OnOptionsChanged sets the controls from the settings and from page state such as KeysEnabled and
 * ToneOn. Draw runs the memory test while it is on, and FailureShown holds it back until
 * OnDialogResult.
 */
#include "diagnostics/WndEMITest.h"

#include <algorithm>
#include <iterator>

#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "events/EventGenerator.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "sonar/PackageSonar.h"
#include "windows/AngleFormat.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"
#include "windows/ListView.h"
#include "windows/Slider.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kEmiEvents[] = {13};
constexpr int32_t kEmiSatelliteUpdate = 13;

// The column of items: check boxes 22 high every 25 pixels, the slider 40
// high every 45; the column changes where the next item would reach into
// the 240 pixels the satellite list keeps at the bottom.
constexpr int16_t kEmiLeft = 10, kEmiTop = 25, kEmiSecondTop = 37;
constexpr int16_t kEmiBoxSize = 22, kEmiBoxPitch = 25, kEmiBoxReach = 32;
constexpr int16_t kEmiSliderHeight = 40, kEmiSliderPitch = 45, kEmiSliderReach = 50;
constexpr int16_t kEmiListSpace = 240, kEmiListHeight = 230;
constexpr int16_t kEmiBrightest = 10;

constexpr int32_t kEmiListFont = 14;
constexpr int32_t kEmiListStyle = 8;
struct tEmiColumn {
  int16_t Left, Right;
  int32_t TitlePhrase;
};
// Left edge, right edge and title phrase. RefillSatellites fills the cells in this order, so a new
// column needs its cell at the same place.
constexpr tEmiColumn kEmiColumns[] = {
    {0, 41, 234}, {42, 99, 1406}, {100, 159, 235}, {160, 219, 1407}, {220, 280, 236},
};
constexpr int32_t kEmiColumnCount = int32_t(std::size(kEmiColumns));
constexpr int32_t kEmiDegreePhrase = 1141;
constexpr int32_t kEmiUsedPhrase = 1408, kEmiUnusedPhrase = 1409;

// The failure box: icon, no time-out, EXIT answers, the first button.
constexpr int32_t kEmiFailureIcon = 73;
constexpr int32_t kEmiAnswerPhrase = 683;

// Record 5's selector: channel 0 is 200 kHz, channel 1 is 50 kHz.
constexpr int32_t kEmiChannel200 = 0, kEmiChannel50 = 1;

// Everything the page shows, read afresh before each change and each
// display.
struct tEmiSettings {
  tSoundOptions Sound;
  tDisplaySettings Display;
  tSerialPortSettings Ports;
  tNmeaOutputSettings Output;
  int32_t Setup = 0;
  tSonarChannelSelection Channels;
  tSonarChartSettings Chart;

  void Read() {
    tPackageAudio().LoadSoundOptions(Sound);
    tInterfaceGraphics().LoadDisplaySettings(Display);
    tPackageSerialServer serial;
    serial.ReadPortSettings(Ports);
    serial.ReadNMEAOutputSettings(Output);
    tPackageSonar sonar;
    // Setup has to be read first, as settings 5 and 7 are read, and later written, for that
    // set-up.
    sonar.ReadSetting108(Setup);
    sonar.ReadSetting5(Setup, Channels);
    sonar.ReadSetting7(Setup, Chart);
  }
  // Both blocks are written whole, so Read has to come first; otherwise the members' defaults
  // would replace the stored settings.
  void WriteSerial() const {
    tPackageSerialServer serial;
    serial.WritePortSettings(Ports);
    serial.WriteNMEAOutputSettings(Output);
  }
  void WriteSonar() const {
    tPackageSonar sonar;
    sonar.WriteSetting7(Setup, Chart, true);
    sonar.WriteSetting5(Setup, Channels, true);
  }
};

}  // namespace

tWndEMITest::tWndEMITest(const tWindowCreationRecord& record) : tWindow(record) {
  InterestList = kEmiEvents;
  InterestCount = int16_t(std::size(kEmiEvents));
  AddItem("LCD", kKindKeys);
  AddItem("LCD Module", kKindKeysModule);
  AddItem("Backlight", kKindBacklight);
  AddItem("Brightness", kKindBrightness);
  AddItem("Piezo", kKindKeySounds);
  AddItem("Play Note", kKindTone);
  AddItem("Uart", kKindUart);
  AddItem("Uart Messages", kKindUartMessages);
  AddItem("Sonar", kKindSonar);
  // A model with one sonar channel has no 50 kHz box and the later items move up by one, so items
  // are found by kind through IndexOf and not by a fixed number.
  if (GetProductSonarChannels() > 1) AddItem("Use 50 kHz", kKind50kHz);
  AddItem("Use 200 kHz", kKind200kHz);
  AddItem("Memory Test", kKindMemoryTest);
  AddItem("Sat List", kKindSatellites);
}

// The base holds pointers into controls_ and navigation_, members that are gone by the time its
// destructor runs, so both are cleared here.
tWndEMITest::~tWndEMITest() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  for (tString& text : texts_) text = tString();
  Controls = nullptr;
  Navigation = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndEMITest::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndEMITest>::New(record));
}

// The order of the calls is the order on the page and of the focus neighbours. An item beyond
// kMostItems is dropped without notice, so that constant has to cover the whole list.
void tWndEMITest::AddItem(const char* text, eKind kind) {
  if (itemCount_ >= kMostItems) return;
  texts_[itemCount_] = tString(text);
  kinds_[itemCount_] = kind;
  ++itemCount_;
}

int32_t tWndEMITest::IndexOf(eKind kind) const {
  for (int32_t i = 0; i < itemCount_; ++i)
    if (kinds_[i] == kind) return i;
  return -1;
}

tCheckBox* tWndEMITest::CheckBox(eKind kind) const {
  const int32_t index = IndexOf(kind);
  return index < 0 ? nullptr : dynamic_cast<tCheckBox*>(controls_[index].Get());
}

tSlider* tWndEMITest::BrightnessSlider() const {
  const int32_t index = IndexOf(kKindBrightness);
  return index < 0 ? nullptr : dynamic_cast<tSlider*>(controls_[index].Get());
}

tListView* tWndEMITest::SatelliteList() const {
  return satelliteList_ < 0 ? nullptr : dynamic_cast<tListView*>(controls_[satelliteList_].Get());
}

void tWndEMITest::CreateControls() {
  const int16_t columnWidth = int16_t(Width / 2 - 20);
  int16_t x = int16_t(X + kEmiLeft), y = int16_t(Y + kEmiTop);
  bool secondColumn = false;
  // Measured from the page's top, so that a page lower on the screen lays
  // out as one at the top does.
  auto place = [&](int16_t reach) {
    // The column changes once at most, so the second one has to hold whatever is left. With 13
    // items on a page 480 high the limit is 480 - 240 = 240: the first seven items start at
    // offsets 25 to 195, and "Uart Messages" at 220 would reach 252, so it opens the second column
    // at 37.
    if (!secondColumn && (y - Y) + reach > Height - kEmiListSpace) {
      secondColumn = true;
      x = int16_t(X + Width / 2 + 10);
      y = int16_t(Y + kEmiSecondTop);
    }
  };
  for (int32_t i = 0; i < itemCount_; ++i) {
    tRef<tControl> made;
    switch (kinds_[i]) {
      case kKindSatellites: {
        tRef<tListView> list = tRef<tListView>::New(PackPoint(X + kEmiLeft, Y + Height - kEmiListSpace),
                                                    PackPoint(Width - 2 * kEmiLeft, kEmiListHeight), Graphics,
                                                    true, kEmiListStyle);
        if (list) list->SelectionBar = 0;
        made = tRef<tControl>(list);
        satelliteList_ = int16_t(i);
        break;
      }
      case kKindBrightness: {
        place(kEmiSliderReach);
        tRef<tSlider> slider = tRef<tSlider>::New(PackPoint(x, y), PackPoint(columnWidth, kEmiSliderHeight),
                                                  Graphics, texts_[i], int16_t(columnWidth / 2));
        if (slider) {
          slider->SetFont(StandardControlFont());
          slider->SetRange(0, kEmiBrightest);
          slider->SetDivisions(1);
        }
        made = tRef<tControl>(slider);
        y = int16_t(y + kEmiSliderPitch);
        break;
      }
      default: {
        place(kEmiBoxReach);
        // The box is 22 pixels square with its text beside it.
        tRef<tCheckBox> box =
            tRef<tCheckBox>::New(PackPoint(x, y), PackPoint(columnWidth, kEmiBoxSize), Graphics);
        if (box) {
          box->BoxAtLeft = 1;
          SetStandardControlText(*box, texts_[i], false);
        }
        made = tRef<tControl>(box);
        y = int16_t(y + kEmiBoxPitch);
        break;
      }
    }
    controls_[i] = made;
  }
  Controls = controls_;
  ControlCount = int16_t(itemCount_);
  Navigation = navigation_;
  for (int32_t i = 0; i < itemCount_; ++i) {
    // The first and the last item name themselves as neighbour, so the focus stops at the ends;
    // the last two arguments keep it on the item in the remaining directions.
    const int16_t self = int16_t(i);
    SetControlNeighbours(self, int16_t(i == 0 ? 0 : i - 1), int16_t(i + 1 < itemCount_ ? i + 1 : i), self,
                         self);
  }
}

void tWndEMITest::OnOpen() {
  Title = tString("EMI");
  // Set before OnOptionsChanged, which derives the ticks of the key, backlight and tone boxes from
  // these two.
  KeysEnabled = 1;
  ToneOn = 0;
  OnOptionsChanged();
  FocusControl(0);
}

void tWndEMITest::OnOptionsChanged() {
  tEmiSettings settings;
  settings.Read();
  for (int32_t i = 0; i < itemCount_; ++i) {
    if (kinds_[i] == kKindSatellites) {
      RefillSatellites();
      continue;
    }
    if (kinds_[i] == kKindBrightness) {
      if (tSlider* slider = BrightnessSlider()) {
        slider->SetRange(0, kEmiBrightest);
        slider->SetDivisions(1);
        slider->SetValue(settings.Display.Brightness);
      }
      continue;
    }
    auto* box = dynamic_cast<tCheckBox*>(controls_[i].Get());
    if (!box) continue;
    bool tick = false;
    switch (kinds_[i]) {
      case kKindKeys:
      case kKindKeysModule: tick = KeysEnabled != 0; break;
      // Needs both, so turning the keys off through an LCD box unticks the backlight too, while
      // the stored brightness stays as it was.
      case kKindBacklight: tick = settings.Display.Brightness > 0 && KeysEnabled; break;
      case kKindKeySounds: tick = settings.Sound.KeySounds; break;
      case kKindTone: tick = ToneOn != 0; break;
      case kKindUart:
        tick = settings.Ports.NmeaOutputOn || settings.Ports.ExternalGpsA || settings.Ports.NmeaInputOn;
        break;
      case kKindUartMessages: tick = settings.Output.SentenceMask != 0; break;
      case kKindSonar: tick = settings.Chart.ScrollChart; break;
      // One stored channel drives both frequency boxes, so at most one of them is ticked; a
      // channel other than 0 or 1 leaves both clear.
      case kKind50kHz: tick = settings.Channels.Conventional.PrimaryChannel == kEmiChannel50; break;
      case kKind200kHz: tick = settings.Channels.Conventional.PrimaryChannel == kEmiChannel200; break;
      case kKindMemoryTest: tick = MemoryTestOn != 0; break;
      default: break;
    }
    box->Ticked = tick ? 1 : 0;
  }
}

// Expects the control to hold its new state already, since the tick or the slider value is read
// back from it. All settings are read first, so saving a block keeps the values not touched here.
// An index out of range, such as IndexOf's -1, is ignored.
void tWndEMITest::OnControlChanged(int32_t index) {
  if (index < 0 || index >= itemCount_) return;
  tEmiSettings settings;
  settings.Read();
  const tCheckBox* box = dynamic_cast<const tCheckBox*>(controls_[index].Get());
  const bool tick = box && box->Ticked;
  switch (kinds_[index]) {
    case kKindKeys:
    case kKindKeysModule: KeysEnabled = tick ? 1 : 0; break;
    case kKindBacklight:
      // Turning the backlight off remembers the brightness and disables the keys; turning it on
      // brings both back. At brightness 7 the first change saves 7 and writes 0, and the second
      // writes 7 again.
      if (tick) {
        settings.Display.Brightness = SavedBrightness;
        KeysEnabled = 1;
      } else {
        SavedBrightness = settings.Display.Brightness;
        settings.Display.Brightness = 0;
        KeysEnabled = 0;
      }
      tInterfaceGraphics().SaveDisplaySettings(settings.Display, 1);
      break;
    case kKindBrightness:
      if (const tSlider* slider = BrightnessSlider()) settings.Display.Brightness = slider->GetValue();
      tInterfaceGraphics().SaveDisplaySettings(settings.Display, 1);
      break;
    case kKindKeySounds:
      settings.Sound.KeySounds = tick;
      tPackageAudio().SaveSoundOptions(settings.Sound);
      break;
    case kKindTone: {
      ToneOn = tick ? 1 : 0;
      tTestTune tune;
      tune.On = ToneOn;
      tune.Frequency = kToneFrequency;
      tune.Volume = kToneVolume;
      tune.Mode = kToneMode;
      tPackageTests::PlayTestTune(tune);
      break;
    }
    case kKindUart:
      settings.Ports.NmeaOutputOn = tick ? 1 : 0;
      settings.Ports.NmeaInputOn = tick ? 1 : 0;
      settings.WriteSerial();
      break;
    case kKindUartMessages:
      // All bits or none: a mask that chose some sentences is not kept, so 5 becomes 0 and then
      // 0xFFFFFFFF when the box is cleared and ticked again.
      settings.Output.SentenceMask = tick ? ~uint32_t(0) : 0;
      settings.WriteSerial();
      break;
    case kKindSonar:
      settings.Chart.ScrollChart = tick;
      settings.WriteSonar();
      break;
    case kKind50kHz:
      // Clearing one frequency box selects the other channel, so there is no state with neither
      // selected.
      settings.Channels.Conventional.PrimaryChannel = tick ? kEmiChannel50 : kEmiChannel200;
      settings.WriteSonar();
      break;
    case kKind200kHz:
      settings.Channels.Conventional.PrimaryChannel = tick ? kEmiChannel200 : kEmiChannel50;
      settings.WriteSonar();
      break;
    case kKindMemoryTest: MemoryTestOn = tick ? 1 : 0; break;
    default: break;
  }
  tInterfaceGroupManager().OptionsChanged();
}

// While KeysEnabled is 0 the key is dropped, press and release alike; DOWN, PAGES, LEFT and RIGHT
// do the same.
void tWndEMITest::OnUpKey(bool pressed) {
  if (KeysEnabled) tWindow::OnUpKey(pressed);
}

void tWndEMITest::OnDownKey(bool pressed) {
  if (KeysEnabled) tWindow::OnDownKey(pressed);
}

void tWndEMITest::OnPagesKey(bool pressed) {
  if (KeysEnabled) tWindow::OnPagesKey(pressed);
}

void tWndEMITest::OnLeftKey(bool pressed) {
  if (!KeysEnabled) return;
  // The test for Focus >= 0 is needed because IndexOf gives -1 when there is no slider, which
  // would match a focus of -1. On the slider the press is swallowed and the release makes the
  // step.
  if (Focus >= 0 && Focus == IndexOf(kKindBrightness)) {
    if (!pressed) StepBrightness(-1);
    return;
  }
  tWindow::OnLeftKey(pressed);
}

void tWndEMITest::OnRightKey(bool pressed) {
  if (!KeysEnabled) return;
  if (Focus >= 0 && Focus == IndexOf(kKindBrightness)) {
    if (!pressed) StepBrightness(1);
    return;
  }
  tWindow::OnRightKey(pressed);
}

// One step of the slider, applied as a finished edit is.
void tWndEMITest::StepBrightness(int32_t step) {
  tSlider* slider = BrightnessSlider();
  if (!slider) return;
  slider->SetValue(int16_t(std::clamp<int32_t>(slider->GetValue() + step, 0, kEmiBrightest)));
  OnControlChanged(IndexOf(kKindBrightness));
  RequestRedraw();
}

void tWndEMITest::OnEvent(int32_t event) {
  if (event == kEmiSatelliteUpdate) RefillSatellites();
}

// Rebuilds the list, columns included, on each call. Channels and tracks come in two arrays that
// are matched by satellite number, so the same index in both need not mean the same satellite.
void tWndEMITest::RefillSatellites() {
  tListView* list = SatelliteList();
  if (!list) return;
  tGPSSatellite channels[kGPSSatelliteCount];
  tGPSSatelliteTrack tracks[kGPSSatelliteCount];
  {
    tEventGenerator& generator = EventGenerator();
    // Held for the two copies alone, so that both arrays belong together and building the list
    // does not keep other users of the lock waiting.
    tLockScope lock(generator.Lock);
    std::copy(std::begin(generator.Navigation.Satellites), std::end(generator.Navigation.Satellites),
              channels);
    std::copy(std::begin(generator.Navigation.SatelliteTracks),
              std::end(generator.Navigation.SatelliteTracks), tracks);
  }
  list->Clear();
  list->SetFont(kEmiListFont);
  for (int32_t i = 0; i < kEmiColumnCount; ++i) {
    list->AddColumn(0, kEmiColumns[i].Left, kEmiColumns[i].Right, kEmiListFont);
    list->SetColumnTitle(i, tString(GetPhrase(kEmiColumns[i].TitlePhrase, Language)));
  }
  const tString none = tString("--") + tString(GetPhrase(kEmiDegreePhrase, Language));
  int32_t rows = 0;
  for (const tGPSSatellite& channel : channels) {
    // A channel numbered 0 is taken as empty and gets no row.
    if (channel.SatelliteNumber == 0) continue;
    tString elevation = none, azimuth = none;
    for (const tGPSSatelliteTrack& track : tracks) {
      if (track.SatelliteNumber != channel.SatelliteNumber) continue;
      elevation = FormatDegrees(track.Elevation, 0, tString());
      azimuth = FormatDegrees(track.Azimuth, 0, tString());
      break;
    }
    const tString cells[kEmiColumnCount] = {
        tString(channel.SatelliteNumber, false), elevation, azimuth,
        tString(GetPhrase(channel.UsedInSolution ? kEmiUsedPhrase : kEmiUnusedPhrase, Language)),
        tString(channel.SignalToNoiseRatio, false)};
    for (int32_t i = 0; i < kEmiColumnCount; ++i) list->AddCell(i, cells[i], true, 0);
    ++rows;
  }
  // With no satellites the list gets one blank row.
  if (rows == 0)
    for (int32_t i = 0; i < kEmiColumnCount; ++i) list->AddCell(i, tString(), true, 0);
}

void tWndEMITest::Draw() {
  tWindow::Draw();
  // While a failure is on the screen the test waits: each box redraws the
  // page, and a test per draw would stack boxes without end.
  if (!MemoryTestOn || FailureShown || !MemoryTest) return;
  // One test per draw, after the controls are painted, so how often it runs depends on how often
  // the page is redrawn.
  const tMemoryTestResult result = MemoryTest();
  if (!result.Passed) ShowFailure(result);
}

void tWndEMITest::ShowFailure(const tMemoryTestResult& result) {
  // Set before the box is made, because the redraw that comes with the box would otherwise start
  // another test.
  FailureShown = 1;
  // The numbers are decimal: address 4096 with 5 read and 7 expected gives "Error address: 4096"
  // and, on the next line, "Data: 5!=7".
  tString message("Error address: ");
  message.Append(tString(std::to_string(result.Address).c_str()));
  message.Append(tString("\nData: "));
  message.Append(tString(std::to_string(result.Read).c_str()));
  message.Append(tString("!="));
  message.Append(tString(std::to_string(result.Expected).c_str()));
  const tString buttons[kPopupButtonSlots] = {tString(GetPhrase(kEmiAnswerPhrase, Language)), tString(),
                                              tString(), tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, tString("Memory Test Failure"), message, kEmiFailureIcon, 0, true,
                               int16_t(1), buttons, false, false, helps);
}

// Whatever the answer, the test may run again on the next draw if its box is still ticked, and a
// lasting fault then opens a new failure box.
void tWndEMITest::OnDialogResult(int32_t) { FailureShown = 0; }
