/*
 * Shows the first alarm of the active list in a centred window. OnOpen copies the alarm's id, text
 * and image, picks the size from the image or the wrapped text, and Draw later paints from those
 * copies. Enter and exit clear the alarm by the id kept at opening, so one that has since become
 * first is not cleared in its place. For the startup notice, exit can also lead to the stored
 * return page.
 */
#include "alarms/WndAlarm.h"

#include "alarms/AlarmList.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "plotter/MapSettings.h"
#include "windows/WindowCatalogue.h"

namespace {

constexpr int32_t kTitlePhrase = 387;
constexpr int32_t kStartupNotice = 32;
constexpr int32_t kTextColourSlot = 1;
constexpr int32_t kTextColour = 7;
constexpr int32_t kWarningIcon = 71;
constexpr uint32_t kTextFlags = 2;  // the block centred on y
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;

}  // namespace

tWndAlarm::tWndAlarm(const tWindowCreationRecord& record) : tWindow(record) {}

tWndAlarm::~tWndAlarm() = default;

tRef<tWindow> tWndAlarm::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndAlarm>::New(record));
}

void RegisterAlarmWindow() { RegisterWindowClass("tWndAlarm", &tWndAlarm::Create); }

void tWndAlarm::Place(int32_t width, int32_t height) {
  int32_t left = (CanvasWidth - width) >> 1;
  int32_t top = (CanvasHeight - height) >> 1;
  // Too wide a window would start left of the canvas: 900 on a canvas of 800 gives -50, so width
  // and left are both reset. The height below is treated alike.
  if (width > kScreenWidth) {
    width = kScreenWidth;
    left = 0;
  }
  if (height > kScreenHeight) {
    height = kScreenHeight;
    top = 0;
  }
  X = int16_t(left);
  Y = int16_t(top);
  Width = int16_t(width);
  Height = int16_t(height);
  // Right and Bottom are the last pixels inside: left 200 and width 400 give 599.
  Right = int16_t(left + width - 1);
  Bottom = int16_t(top + height - 1);
  UpdateCoversScreen();
}

void tWndAlarm::OnOpen() {
  ImageShown = 0;
  Title = tString(GetPhrase(kTitlePhrase, Language));
  const tAlarmRecordRef first = AlarmList().First();
  FontId = kStartFont;
  if (!first) {
    X = Y = Width = Height = Right = Bottom = 0;
    CoversScreen = 0;
  } else {
    Text = first->Text;
    AlarmId = first->Id;
    // An alarm that only sounds has no text; it is not placed, and its image is not looked at.
    if (Text.Length() == 0) return;
    if (first->Image.Image) {
      ImageShown = 1;
      Image = first->Image;
      Place(Image.Width, Image.Height + kTitleHeight);
    } else {
      tInterfaceGraphics graphics;
      tString wrapped;
      tShortPair size;
      // Text that cannot be wrapped cannot be shown, so its alarm leaves the list and its
      // acknowledgement is posted.
      if (graphics.WrapText(FontId, Text, kTextWidth, wrapped, size) != 0) {
        AlarmList().ClearAlarm(AlarmId, false);
        return;
      }
      if (size.second > kTextHeight)
        graphics.FitText(FontId, Text, kTextWidth, kTextHeight, true, FontId, wrapped, size);
      Text = wrapped;
      const int32_t height = size.second < kExtraHeight ? kMinimumHeight : size.second + kExtraHeight;
      Place(size.first + kExtraWidth, height);
    }
  }
  LinkToChartPage();
}

void tWndAlarm::LinkToChartPage() {
  // Reset first, so a link from an earlier opening cannot last. For the startup notice a
  // difference in either group or variant sets it.
  ChartLink = 0;
  if (AlarmId != kStartupNotice) return;
  tMapSettings settings;
  GetMapSettings(0, settings);
  int32_t mode = 0, entry = 0;
  tInterfaceGroupManager::GetCurrentPage(mode, entry);
  ChartLink = settings.returnGroup != mode || settings.returnVariant != entry;
}

void tWndAlarm::Draw() {
  // The zero size that OnOpen sets for an empty list ends here, before anything is drawn.
  if (Width <= 0 || !Graphics) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  if (Image.EnsureLoaded()) {
    Image.Draw(*Graphics, X, Y + kTitleHeight, 0);
    return;
  }
  Graphics->SetColour(kTextColourSlot, kTextColour);
  Graphics->SelectFont(FontId);
  int32_t textX = X + 24;
  if (!ImageShown) {
    Graphics->DrawImage(X + 12, Y + 31, kWarningIcon);
    textX = X + 67;
  }
  // Centres the text below the top 19 rows: a height of 119 gives Y + 69, midway between rows 19
  // and 119.
  Graphics->DrawText(textX, Y + ((Height - 19) >> 1) + 19, Text, kTextFlags, 0, 0);
}

bool tWndAlarm::OnEnterKey(bool pressed) {
  // Acts on the press only, or the release of the same key would clear a second time.
  if (pressed) AlarmList().ClearAlarm(AlarmId, false);
  return true;
}

void tWndAlarm::OnExitKey(bool pressed) {
  if (!pressed) return;
  AlarmList().ClearAlarm(AlarmId, false);
  if (!ChartLink) return;
  tMapSettings settings;
  // Read again at the key press, so a return page changed while the notice was open is followed.
  GetMapSettings(0, settings);
  tInterfaceGroupManager().OpenGroup(settings.returnGroup, settings.returnVariant);
}

void tWndAlarm::OnPagesKey(bool pressed) {
  // The startup notice swallows this key, both press and release; other alarms leave it to the
  // base window.
  if (AlarmId == kStartupNotice) return;
  tWindow::OnPagesKey(pressed);
}
