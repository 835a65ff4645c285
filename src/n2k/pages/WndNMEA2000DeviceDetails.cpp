/*
 * Shows one bus device's identity and keeps checking whether it still answers. CreateControls
 * copies the device's record into display texts and sends a first address claim request; after
 * that each draw refreshes the instance and runs the check, while an event marks the device as
 * answering. The base class holds the record and the check and reports through SetStatusText,
 * which the page implements by writing its last line. The page copies the other texts into its
 * lines, draws them itself and opens the configuration and data pages.
 */
#include "n2k/pages/WndNMEA2000DeviceDetails.h"

#include "graphics/Canvas.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/pages/PageCommon.h"
#include "n2k/pages/WndDeviceConfig.h"
#include "n2k/pages/WndNMEA2000DeviceData.h"
#include "n2k/stack/N2kApi.h"
#include "windows/Button.h"
#include "windows/ListView.h"

using namespace n2kpages;

namespace {

constexpr int32_t kDeviceInfoEvents[] = {kAddressClaimAwaitedEvent};
constexpr int32_t kAnsweredPhrase = 1963;
constexpr int32_t kNoAnswerPhrase = 1964;
constexpr int32_t kAskingPhrase = 1965;
// In the order of eText, with the status line last. The same index selects caption and value, so a
// reordering must be made in both places.
constexpr int32_t kDetailsCaptionPhrases[tWndNMEA2000DeviceDetails::kLineCount] = {1607, 774,  1612, 1613,
                                                                                   39,   1614, 1615};
constexpr int32_t kButtonPhrases[tWndNMEA2000DeviceDetails::kButtonCount] = {635, 1600, 1397};
// LEFT and RIGHT go round the three buttons.
constexpr int16_t kButtonNeighbours[tWndNMEA2000DeviceDetails::kButtonCount][2] = {{2, 1}, {0, 2}, {1, 0}};
constexpr int32_t kDetailsTextColour = 7;
constexpr int16_t kCaptionGap = 10;

tString FieldText(const char* field) {
  return tVekt2k::CleanDeviceText(reinterpret_cast<const uint8_t*>(field), 0, 32);
}

// The bus is down (or no transport runs): the statistics' first byte.
bool BusDown() {
  // Held until the function returns, so the statistics are read under the host lock.
  tNmea2000HostScope host;
  CanBusStatistics statistics;
  CanGetBusStatistics(0, &statistics);
  return statistics.BusOff != 0;
}

}  // namespace

// --- the generic window

tWndVekt2kDeviceInfo::tWndVekt2kDeviceInfo(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y,
                                           int16_t width, int16_t height)
    : tWindow(parent, kDeviceInfoId, x, y, width, height, false, true), Name(name) {
  InterestList = kDeviceInfoEvents;
  InterestCount = int16_t(std::size(kDeviceInfoEvents));
}

// Everything is reset first, since the early return below leaves the page in that state: the
// unknown device title, empty texts and Asking at 0, which keeps CheckAnswer from sending
// requests.
void tWndVekt2kDeviceInfo::CreateControls() {
  Node = GetNmea2000Node();
  Title = PhraseText(kUnknownDevicePhrase, Language);
  info_ = tVekt2kDeviceInfoRecord();
  Asking = 0;
  for (tString& text : texts_) text.Clear();
  tVekt2kDeviceEntry entry;
  if (!Node || !Node->LookUpDevice(Name, entry) || !entry.ProductInfoValid) return;
  const N2kProductInfo& product = entry.ProductInfo;
  info_.Name = entry.Name;
  info_.Address = entry.Address;
  info_.Model = entry.ModelName;
  // The upper 11 bits of the NAME's low word are the manufacturer code, the lower 21 the unit's
  // own number: 0x0C800005 gives code 100 and number 5.
  info_.ManufacturerCode = int32_t(entry.Name.Low >> 21);
  info_.ModelVersion = FieldText(product.ModelVersion);
  info_.SoftwareVersion = FieldText(product.SoftwareVersion);
  info_.Serial = FieldText(product.SerialCode);
  // The instance is the lowest byte of the NAME's high word: 0xC0000009 gives 9.
  info_.InstanceText = tString(int32_t(entry.Name.High & 0xFF), false);
  // Later look-ups start from the NAME the device has now, which may differ from the one the page
  // was opened with.
  Name = entry.Name;

  Title = info_.Model;
  texts_[kManufacturer] = tVekt2k::GetManufacturerName(uint16_t(info_.ManufacturerCode), Language);
  texts_[kSoftwareVersion] = info_.SoftwareVersion;
  texts_[kModelVersion] = info_.ModelVersion;
  texts_[kAddress] = tString(int32_t(info_.Address), false);
  texts_[kSerial] = info_.Serial;
  texts_[kInstance] = info_.InstanceText;
  SetStatusText(PhraseText(kAskingPhrase, Language));
  // Cleared before the request goes out, so that only an event from here on counts as an answer.
  // LastCheck starts the first waiting period.
  Answered = 0;
  Asking = 1;
  LastCheck = GetMilliseconds();
  Node->RequestPgn(kPgnAddressClaim, info_.Address);
}

// Follows a device whose instance or address changed while the page is open. CheckAnswer sends to
// info_.Address, so an old address would ask the wrong place. If the look-up fails, the last known
// NAME and address stay.
void tWndVekt2kDeviceInfo::RefreshInstance() {
  tVekt2kDeviceEntry entry;
  if (Node && Node->LookUpDevice(Name, entry)) {
    Name = entry.Name;
    info_.Address = entry.Address;
  }
  // Shown only for a device whose product information was read.
  if (Asking) texts_[kInstance] = tString(int32_t(Name.High & 0xFF), false);
}

void tWndVekt2kDeviceInfo::Draw() {
  RefreshInstance();
  tWindow::Draw();
  CheckAnswer();
}

// Each check judges the previous request and then sends the next. With a request at 0 s and an
// event at 1 s, the check just after 10 s finds Answered set, clears it and asks again; if no
// event follows, the check after 20 s shows the no-answer text.
void tWndVekt2kDeviceInfo::CheckAnswer() {
  if (!Asking || !Node) return;
  const uint32_t now = GetMilliseconds();
  if (now - LastCheck <= kAnswerCheckMs) return;
  // Moved before the bus test, so a bus that is down is also looked at only once per interval.
  // Nothing is requested in that case.
  LastCheck = now;
  if (BusDown()) {
    SetStatusText(PhraseText(kBusDownPhrase, Language));
    return;
  }
  if (!Answered) SetStatusText(PhraseText(kNoAnswerPhrase, Language));
  Answered = 0;
  Node->RequestPgn(kPgnAddressClaim, info_.Address);
}

void tWndVekt2kDeviceInfo::OnEvent(int32_t event) {
  if (event != kAddressClaimAwaitedEvent) return;
  // The text changes at once rather than at the next check; the flag tells that check not to
  // overwrite it.
  Answered = 1;
  SetStatusText(PhraseText(kAnsweredPhrase, Language));
}

// --- the page

tWndNMEA2000DeviceDetails::tWndNMEA2000DeviceDetails(tWindow* parent, const tVekt2kName& name)
    : tWndVekt2kDeviceInfo(parent, name, 200, 80, 400, 320) {
  Focusable = 1;
  Controls = controls_;
  // Stays 0 until all the buttons exist.
  ControlCount = 0;
  Navigation = navigation_;
}

tWndNMEA2000DeviceDetails::~tWndNMEA2000DeviceDetails() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndNMEA2000DeviceDetails::SetStatusText(const tString& text) { values_[kLineCount - 1] = text; }

void tWndNMEA2000DeviceDetails::CreateControls() {
  tWndVekt2kDeviceInfo::CreateControls();
  for (int32_t i = 0; i < kLineCount; ++i) {
    captions_[i] = PhraseText(kDetailsCaptionPhrases[i], Language);
    captions_[i].Append(tString(": "));
  }
  for (int32_t i = 0; i < kTextCount; ++i) values_[i] = texts_[i];
  // Without a listed device no status was set, so one left from an earlier creation is removed.
  if (!Asking) values_[kLineCount - 1].Clear();
  CaptionX = int16_t(X + kMargin);
  int32_t widest = 0;
  // The values line up in one column to the right of the widest caption.
  ValueX = int16_t(CaptionX + kCaptionGap + MeasureWidestText(captions_, kLineCount, kListFont, widest));
  for (int16_t i = 0; i < kButtonCount; ++i) {
    tRect rect;
    // The places run from 2 to 4. Draw asks for place 2 again to learn where the text must end.
    GetBottomButtonRect(uint32_t(i + 2), rect, uint16_t(Width), uint16_t(Height));
    tRef<tButton> button =
        tRef<tButton>::New(PackPoint(X + rect.x1, Y + rect.y1),
                           PackPoint(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1), Graphics);
    if (!button) return;
    // The three buttons share the row: a caption too wide for its third
    // takes the page's smaller text font rather than lose its ends or break
    // a word over two lines (a push button keeps 4 pixels of its face).
    const tString caption = PhraseText(kButtonPhrases[i], Language);
    tShortPair size{};
    tInterfaceGraphics().GetTextWidth(button->FontId, caption, false, size);
    // On a button 100 wide, a caption of 95 pixels keeps the font and one of 96 takes the smaller
    // one.
    if (size.first > button->Width - 5) button->SetFont(kListFont);
    button->SetCaption(caption, false);
    controls_[i] = tRef<tControl>(button);
    // Up and down lead back to the same button, as the three stand in one row.
    navigation_[i][0] = navigation_[i][1] = i;
    navigation_[i][2] = kButtonNeighbours[i][0];
    navigation_[i][3] = kButtonNeighbours[i][1];
  }
  ControlCount = kButtonCount;
  Focus = kConfigure;
}

// Replaces the window's handling of the key: a press does nothing and a release only clears
// FlutterGiven. The down key is passed through here too.
void tWndNMEA2000DeviceDetails::OnUpKey(bool pressed) {
  if (!pressed) FlutterGiven = 0;
}

void tWndNMEA2000DeviceDetails::OnDownKey(bool pressed) { OnUpKey(pressed); }

// Repeats the base class's steps instead of calling it, because the refreshed instance must reach
// values_ before the lines are drawn. CheckAnswer comes last, so a status it changes appears with
// the next draw.
void tWndNMEA2000DeviceDetails::Draw() {
  RefreshInstance();
  values_[kInstance] = texts_[kInstance];
  tWindow::Draw();
  if (Graphics) {
    tPackageGraphics& g = *Graphics;
    g.SaveState();
    g.SetClipRect(tRect{X, Y, Right, Bottom});
    g.SelectFont(kListFont);
    g.SetColour(kSlotText, kDetailsTextColour);
    tRect button;
    GetBottomButtonRect(2, button, uint16_t(Width), uint16_t(Height));
    const int32_t first = Y + kMargin + kTitleHeight;
    // Divides the height down to 10 pixels above the buttons among the seven lines. With the first
    // line at 110 and the buttons at 340, that is 220 / 7 = 31, putting the last line at 296.
    const int32_t spacing = (Y + button.y1 - 10 - first) / kLineCount;
    int32_t y = first;
    for (int32_t i = 0; i < kLineCount; ++i, y += spacing) {
      g.DrawText(CaptionX, y, captions_[i], 0, 0);
      g.DrawText(ValueX, y, values_[i], 0, 0);
    }
    g.RestoreState();
  }
  CheckAnswer();
}

void tWndNMEA2000DeviceDetails::OnControlSelected(int32_t index) {
  switch (index) {
    case kConfigure: OpenConfiguration(); break;
    case kData: OpenDataPage(); break;
    case kClose: Close(); break;
    default: break;
  }
}

tRef<tWindow> tWndNMEA2000DeviceDetails::OpenConfiguration() {
  tVekt2kDeviceEntry entry;
  // Looked up again at the press, as the device may have left the list or changed its NAME since
  // the page was built.
  if (!Node || !Node->LookUpDevice(Name, entry)) return tRef<tWindow>();
  return OpenDeviceConfigPage(this, entry.Name, entry.ProductInfo.ProductCode);
}

tRef<tWindow> tWndNMEA2000DeviceDetails::OpenDataPage() {
  // The empty list reference makes the data window create its own list; the flags open it as a
  // page and not embedded.
  return tRef<tWindow>(
      NewChildWindow<tWndNMEA2000DeviceData>(this, Name, 134, 80, 533, 320, tRef<tListView>(), true, false));
}
