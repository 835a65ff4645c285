/*
 * Adjusts sensitivity, contrast, filters and scroll speed with sliders and stores the results.
 * CreateControls builds every slider, picks an order table for the set-up and window, and shows
 * either one slider at a time or the whole table. OnOpen may first ask which channel is meant;
 * LoadAdjustValues then fills in the values. UP and DOWN move Position through Order, LEFT and
 * RIGHT change the value, and OnControlChanged or StoreRowSetting writes it. A colour-line change
 * is applied after a delay, and Close applies whatever is still pending before it commits the
 * records.
 */
#include "sonarpages/WndSonarAdjustSonar.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageScale.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Label.h"
#include "windows/Slider.h"
#include "windows/WndPopupBox.h"

// Static, so it outlives the window and the next one opens on the same row. It is a place in
// Order, not a control index.
int16_t tWndSonarAdjustSonar::Position = 0;

namespace {

constexpr int32_t kAdjustEvents[] = {tWndSonarAdjustSonar::kNewSensitivityEvent};

// The order tables: the controls offered, in UP/DOWN order.
constexpr int32_t kOrderSetup8Conventional[] = {0, 4, 2, 1, 3};
constexpr int32_t kOrderSetup8Imaging[] = {4, 2, 1};
constexpr int32_t kOrderImaging[] = {4};
// LayoutAdjustControls frames these in pairs, the first two and the last two, so their number and
// order are tied to the tests on i there.
constexpr int32_t kOrderExtra[] = {0, 4, 6, 5};
constexpr int32_t kOrderConventional[] = {0, 4};

// The sensitivity table's rows (each + k, or + w for the colour line).
constexpr int32_t kAppliedAutoOffsetRow = 8;
constexpr int32_t kAutoOffsetRow = 16;
constexpr int32_t kImagingBaseRow = 24;
constexpr int32_t kImagingOffsetRow = 32;
constexpr int32_t kStoredImagingOffsetRow = 40;
constexpr int32_t kColourLineRow = 48;

constexpr int16_t kAutoOffsetLimit = 40;
// This offset is shown doubled, so its limit of 20 reads as 40%, the same as the limit of the
// automatic offset, which is shown as it is.
constexpr int16_t kImagingOffsetLimit = 20;
// Counted from the last change, so quick steps of the colour line are gathered into one
// adjustment.
constexpr uint32_t kApplyDelayMs = 1000;
constexpr uint32_t kHelpTimeMs = 20000;

constexpr int32_t kTitlePhrase = 611;
constexpr int32_t kQuestionTitlePhrase = 1475;
constexpr int32_t kQuestionTextPhrase = 1474;
constexpr int32_t kQuestionIcon = 74;
constexpr int32_t kKilohertzPhrase = 299;
constexpr int32_t kFilterPhrases[] = {255, 256, 127, 257};
constexpr int32_t kSpeedPhrases[] = {1278, 1279, 1280, 1281, 1282};
constexpr int32_t kFirstFramePhrase = 1394, kSecondFramePhrase = 1634;

constexpr int32_t kArrowUpImage = 57, kArrowDownImage = 58;
constexpr int16_t kScreenWidth = 800, kAdjustWidth = 360;
constexpr int16_t kAdjustMargin = 10;
constexpr int16_t kBarHeight = 24;
constexpr int16_t kRowExtra = 29;  // the bar and 5 of spacing under the label
constexpr int16_t kTitleRows = 30, kTopMargin = 5;

// Control is the index in controls_ and the number used in the order tables; the place of a row in
// this table has no meaning beyond the order of building.
struct tSliderRow {
  int32_t Control;
  int16_t Minimum, Maximum, Step;
  int32_t Help;  // 0: none
};
// Built in this order; the label and the help of controls 0 and 4 depend
// on the window.
constexpr tSliderRow kSliderRows[] = {
    {0, 0, 100, 1, 706}, {4, 0, 50, 1, 418}, {1, 0, 3, 1, 565},   {2, 0, 3, 1, 567},
    {3, 0, 4, 1, 566},   {5, 0, 100, 10, 0}, {6, 0, 50, 1, 1636},
};

tString PercentText(int32_t value) {
  tString text(value, false);
  text += "%";
  return text;
}

}  // namespace

// Gives "-5%", " 0%" and "+5%"; the blank before 0 holds the place of the sign.
tString SonarOffsetText(int32_t offset) {
  tString text(offset < 0 ? "-" : offset > 0 ? "+" : " ");
  text += tString(offset < 0 ? -offset : offset, false);
  text += "%";
  return text;
}

// Steps 0 to 4 become -1, -0.5, 0, 0.5 and 1.
float SonarSpeedOfStep(int32_t step) { return float(step) * 25.0f / 50.0f - 1.0f; }

// The inverse of SonarSpeedOfStep: 0.5 becomes 75 and, divided by 25, step 3. A speed between two
// steps falls to the lower one, as 0.3 gives 65 and step 2. Rounding before the division keeps a
// speed stored slightly below its step from slipping one down.
int16_t SonarStepOfSpeed(float speed) {
  // Stored values outside -1..1 count as 0, the middle step.
  if (!std::isfinite(speed) || speed < -1.0f || speed > 1.0f) speed = 0.0f;
  return int16_t(std::lround((speed + 1.0f) * 50.0f) / 25);
}

tWndSonarAdjustSonar::tWndSonarAdjustSonar(const tWindowCreationRecord& record) : tWindow(record) {
  // One class serves two windows, and the resource id tells them apart.
  ImagingWindow = ResourceId.Second == kSonarAdjustImagingWindow.Second;
  PageKind = ImagingWindow ? 1 : 0;
  OpenTime = GetMilliseconds();
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = navigation_;
  InterestList = kAdjustEvents;
  InterestCount = int16_t(std::size(kAdjustEvents));
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  // The extra rows depend on the chart record of the current set-up and are not offered in the
  // imaging window.
  ExtraControls = chart.LastFlag && !ImagingWindow;
  // Centred across the screen; CreateControls works out the height and
  // centres it vertically.
  X = int16_t((kScreenWidth - kAdjustWidth) / 2);
  Width = kAdjustWidth;
  // The right edge is inclusive: X is 220 and Right is 579.
  Right = int16_t(X + Width - 1);
  UpdateCoversScreen();
}

// Takes back the pointer into controls_, which is destroyed before the base is.
tWndSonarAdjustSonar::~tWndSonarAdjustSonar() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndSonarAdjustSonar::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarAdjustSonar>::New(record));
}

// Gives null for a frame's index, an index out of range or a slider that could not be made, so
// callers test the result.
tSlider* tWndSonarAdjustSonar::Slider(int32_t index) const {
  return index >= 0 && index < kSliderCount ? dynamic_cast<tSlider*>(controls_[index].Get()) : nullptr;
}

tString tWndSonarAdjustSonar::Phrase(int32_t id) const { return tString(GetPhrase(id, Language)); }

int16_t tWndSonarAdjustSonar::TableWord(int32_t index) const {
  // The 0 is what callers get if the read leaves the value untouched.
  int16_t value = 0;
  tPackageSonar().GetChartStateWord(index, value);
  return value;
}

void tWndSonarAdjustSonar::SetTableWord(int32_t index, int32_t value) const {
  tPackageSonar().SetChartStateWord(index, int16_t(value));
}

void tWndSonarAdjustSonar::ReadTableOffsets() {
  // Stored offsets beyond the window's limits are held to them, so a key
  // always moves from a value the window could have written.
  AutoOffset =
      std::clamp<int16_t>(TableWord(kAutoOffsetRow + TableIndex()), -kAutoOffsetLimit, kAutoOffsetLimit);
  ImagingOffset = std::clamp<int16_t>(TableWord(kStoredImagingOffsetRow + TableIndex()), -kImagingOffsetLimit,
                                      kImagingOffsetLimit);
}

void tWndSonarAdjustSonar::CreateControls() {
  tPackageSonar sonar;
  // 1.
  ViewKind = ImagingWindow ? 2 : 0;
  // Set-up and view kind come first, because the table rows, the order table and the gain record
  // below are chosen by them.
  sonar.ReadSetting108(Setup);
  tSonarChannelBlock second;
  sonar.ReadSetting5(Setup, ViewBlock, second);
  // 2.
  ReadTableOffsets();
  // 3.
  auto use = [&](const auto& table, bool oneAtATime) {
    // Order points into one of the static tables. The parameter is a reference to the array
    // itself, which is what lets std::size count it.
    Order = table;
    OfferedCount = int16_t(std::size(table));
    // With ShownCount at 1 the rows take turns in one place; otherwise it equals OfferedCount and
    // all are visible.
    ShownCount = oneAtATime ? 1 : OfferedCount;
  };
  if (Setup == 8)
    ImagingWindow ? use(kOrderSetup8Imaging, true) : use(kOrderSetup8Conventional, true);
  else if (ImagingWindow)
    use(kOrderImaging, false);
  else if (ExtraControls)
    use(kOrderExtra, false);
  else
    use(kOrderConventional, false);
  // Position may come from a window with a longer table: row 4 of the five-row table does not
  // exist in a table of two, so it starts again at 0.
  if (Position > OfferedCount - 1 || Position < 0) Position = 0;
  // 4.
  tSonarGainSettings gain;
  // Read before the sliders are built, since their labels and help texts depend on the two flags.
  sonar.ReadSetting6(int16_t(ViewKind), int16_t(Setup), gain);
  AutoSensitivity = gain.AutoSensitivity;
  SecondFlag = gain.SecondAutoFlag;
  // 5.
  const int32_t font = WindowMetrics.ControlFont;
  const int16_t left = int16_t(X + kAdjustMargin), width = int16_t(Width - 2 * kAdjustMargin);
  int16_t tallest = 0;
  // Sliders that are not offered are built as well and stay hidden, so the order table can be
  // chosen freely from them.
  for (const tSliderRow& row : kSliderRows) {
    int32_t labelPhrase = 0;
    switch (row.Control) {
      case 0: labelPhrase = AutoSensitivity ? 391 : 727; break;
      case 1: labelPhrase = 755; break;
      case 2: labelPhrase = 1546; break;
      case 3: labelPhrase = 1008; break;
      case 4: labelPhrase = ImagingWindow ? (SecondFlag ? 1729 : 1283) : 887; break;
      case 5: labelPhrase = 1719; break;
      default: labelPhrase = 1283; break;
    }
    const tString label = Phrase(labelPhrase);
    tShortPair size{};
    if (Graphics) Graphics->GetTextWidth(font, label, false, size);
    const int16_t height = int16_t(size.second + kRowExtra);
    // Rows that are not offered must not make the window taller, so they are left out of the
    // maximum.
    for (int16_t i = 0; i < OfferedCount; ++i)
      if (Order[i] == row.Control) tallest = std::max(tallest, height);
    // The vertical place is provisional; one of the two layouts below moves the slider to its own.
    tRef<tSlider> slider = tRef<tSlider>::New(PackPoint(left, Y + kTopMargin + kTitleRows),
                                              PackPoint(width, height), Graphics, label, width);
    if (slider) {
      slider->SetFont(font);
      slider->LabelAbove = 1;
      slider->LabelTopLeft = 1;
      slider->BarHeight = kBarHeight;
      slider->SetRange(row.Minimum, row.Maximum);
      slider->SetDivisions(row.Step);
      // The sensitivity slider has a different help text while sensitivity is automatic.
      if (row.Help != 0) slider->SetHelpText(Phrase(row.Control == 0 && AutoSensitivity ? 705 : row.Help));
    }
    controls_[row.Control] = tRef<tControl>(slider);
  }
  // 6.
  for (int32_t i = 0; i < kSliderCount; ++i)
    if (controls_[i]) controls_[i]->SetVisible(false);
  // One slider alone takes the keys. When several rows are offered together, LayoutAdjustControls
  // makes the others visible later.
  const int32_t current = Order[Position];
  if (tSlider* slider = Slider(current)) {
    slider->SetVisible(true);
    slider->BeginEdit(true);
    slider->SetFocus(true);
  }
  // Focus holds the control index and Position the place in Order; the two have to be changed
  // together, as MoveInOrder does.
  Focus = int16_t(current);
  // 7.
  for (int16_t i = 0; i < kControlCount; ++i)
    SetControlNeighbours(i, int16_t(std::max(0, i - 1)), int16_t(std::min<int32_t>(kSliderCount - 1, i + 1)),
                         i, i);
  // 10's frames exist in every layout; only the extra controls show them.
  for (int32_t i : {kFirstFrame, kSecondFrame}) {
    // The size is provisional; LayoutAdjustControls fits the frame round its pair and makes it
    // visible.
    tRef<tFrame> frame = tRef<tFrame>::New(PackPoint(X, Y), PackPoint(Width, 10), Graphics);
    if (frame) {
      frame->SetFont(font);
      frame->SetCaption(Phrase(i == kFirstFrame ? kFirstFramePhrase : kSecondFramePhrase), false);
      frame->SetVisible(false);
    }
    controls_[i] = tRef<tControl>(frame);
  }
  // 8.
  tShortPair arrow{};
  if (Graphics) Graphics->GetImageSize(0, kArrowUpImage, arrow);
  // A table with a single entry also counts as complete and is laid out as a list.
  if (ShownCount == OfferedCount) {
    LayoutAdjustControls();
  } else {
    // One row with room for an arrow above and below it.
    const int16_t top = int16_t(Y + kTopMargin + kTitleRows + arrow.second + 10);
    // All sliders go to the same place, as one at a time is visible. MoveVertically takes a
    // distance, hence the difference from the present top.
    for (int32_t i = 0; i < kSliderCount; ++i)
      if (controls_[i]) {
        const tRect r = controls_[i]->GetRect();
        controls_[i]->MoveVertically(int16_t(top - r.y1));
      }
    // Uses the tallest offered row, so the window keeps its size when another row is shown. With
    // an arrow 16 high and a row of 45 it is 61 + 45 + 16 + 10 + 10 = 142.
    Height = int16_t(top - Y + tallest + arrow.second + 10 + kAdjustMargin);
  }
  // 9.
  tSonarChartSettings chart;
  sonar.ReadSetting7(Setup, chart);
  if (tSlider* s = Slider(kScrollSpeed)) s->SetValue(SonarStepOfSpeed(chart.ChartSpeedFloat));
  // Fish symbols take the place of a filter level here and are shown as step 3; otherwise the
  // stored level is held to the slider's range.
  if (tSlider* s = Slider(kSurfaceFilter))
    s->SetValue(int16_t(ViewBlock.FishSymbols ? 3 : std::clamp(gain.SurfaceFilterLevel, 0, 3)));
  if (tSlider* s = Slider(kNoiseFilter)) s->SetValue(int16_t(std::clamp(gain.ValueA, 0, 3)));
  // Captions are made from the slider's value, so they follow the SetValue calls.
  for (int32_t i : {kScrollSpeed, kSurfaceFilter, kNoiseFilter}) UpdateValueText(i);
  // 11.
  Bottom = int16_t(Y + Height - 1);
  UpdateCoversScreen();
  CenterVertically();
}

// Stacks the offered sliders from the top down, with room for an arrow between them, and links
// each to the one above and below. The running top gives the window's height at the end.
void tWndSonarAdjustSonar::LayoutAdjustControls() {
  tShortPair arrow{};
  if (Graphics) Graphics->GetImageSize(0, kArrowUpImage, arrow);
  tShortPair caption{};
  // Measured for its height alone, which is the room a frame's caption takes.
  if (Graphics) Graphics->GetTextWidth(WindowMetrics.ControlFont, tString("0"), false, caption);
  int32_t top = Y + kTopMargin + kTitleRows;
  for (int16_t i = 0; i < OfferedCount; ++i) {
    const int32_t index = Order[i];
    tControl* control = controls_[index].Get();
    if (!control) continue;
    // The framed pairs start under their frame's caption.
    if (ExtraControls && (i == 0 || i == 2)) top += caption.second;
    const tRect r = control->GetRect();
    control->MoveVertically(int16_t(top - r.y1));
    control->SetVisible(true);
    const int16_t up = int16_t(i > 0 ? Order[i - 1] : index);
    const int16_t down = int16_t(i + 1 < OfferedCount ? Order[i + 1] : index);
    // The first and last rows name themselves, so there is no wrap. LEFT and RIGHT also name the
    // row itself, because they change its value.
    SetControlNeighbours(int16_t(index), up, down, int16_t(index), int16_t(index));
    // Leaves the arrow's height and 5 more before the next row, which is where Draw puts the
    // arrows.
    top = control->GetRect().y2 + 1 + arrow.second + 5;
    // The second row of a pair is now in place, so the frame can be measured from both.
    if (ExtraControls && (i == 1 || i == 3)) {
      // 10: the frame encloses the pair above it.
      tControl* first = controls_[Order[i - 1]].Get();
      tControl* frame = controls_[i == 1 ? kFirstFrame : kSecondFrame].Get();
      if (first && frame) {
        const tRect a = first->GetRect(), b = control->GetRect();
        // Reaches from the caption's room above the first slider to 4 below the second.
        frame->SetRect(PackPoint(X + 4, a.y1 - caption.second), PackPoint(Right - 4, b.y2 + 4));
        frame->SetVisible(true);
      }
      // Keeps the next row clear of the frame's lower edge.
      top += 8;
    }
  }
  Height = int16_t(top - Y + kAdjustMargin);
}

void tWndSonarAdjustSonar::OnOpen() {
  Title = Phrase(kTitlePhrase);
  ApplyPending = false;
  tInterfaceDataStorage storage;
  int32_t mode = 0, kind = 0;
  storage.GetCurrentMode(mode);
  storage.GetModeCurrentEntry(mode, kind);
  // Here the user has to name the channel first, so the values are loaded in OnDialogResult
  // instead.
  if ((mode == 3 || mode == 4) && kind == 2 && !ImagingWindow) {
    tSonarChannelBlock first, second;
    tPackageSonar().ReadSetting5(Setup, first, second);
    tString buttons[kPopupButtonSlots], helps[kPopupButtonSlots];
    const int32_t channels[] = {first.PrimaryChannel, first.SecondaryChannel};
    // Both buttons come from the first block's two channels, in the order that OnDialogResult
    // turns into view kinds 0 and 1.
    for (int32_t i = 0; i < 2; ++i) {
      buttons[i] = tString(SonarChannelKilohertz(channels[i]), false);
      buttons[i] += " ";
      buttons[i] += Phrase(kKilohertzPhrase);
    }
    // While this is set, Draw and the arrow keys do nothing, since the values behind the sliders
    // are not loaded yet.
    ChannelQuestion = true;
    NewChildWindow<tWndPopupBox>(this, Phrase(kQuestionTitlePhrase), Phrase(kQuestionTextPhrase),
                                 kQuestionIcon, 0, true, int16_t(1), buttons, false, false, helps);
    return;
  }
  LoadAdjustValues();
}

void tWndSonarAdjustSonar::OnDialogResult(int32_t result) {
  // The question was closed without a choice, so there is no channel to adjust and this window
  // closes too.
  if (result == 0) {
    ChannelQuestion = false;
    Close();
    return;
  }
  ViewKind = result == 1 ? 0 : 1;
  ChannelQuestion = false;
  // The second channel has its own slot of the gain record.
  tSonarGainSettings gain;
  tPackageSonar().ReadSetting6(int16_t(ViewKind), int16_t(Setup), gain);
  // CreateControls read these flags for view kind 0, so the flags, the label and the table offsets
  // are all renewed before the values are loaded.
  AutoSensitivity = gain.AutoSensitivity;
  SecondFlag = gain.SecondAutoFlag;
  if (tSlider* s = Slider(kSensitivity)) s->Label = Phrase(AutoSensitivity ? 391 : 727);
  ReadTableOffsets();
  LoadAdjustValues();
  RequestRedraw();
}

void tWndSonarAdjustSonar::LoadAdjustValues() {
  // 1.
  if (HelpShown)
    if (tSlider* s = Slider(kSensitivity)) s->SetHelpText(Phrase(AutoSensitivity ? 705 : 706));
  // 2.
  tPackageSonar().ReadSetting94(int16_t(ViewKind), int16_t(Setup), Contrast);
  // 3.
  if (tSlider* s = Slider(kImagingContrast)) s->SetValue(int16_t(std::min<int32_t>(Contrast.Imaging, 50)));
  // 4.
  if (tSlider* s = Slider(kContrast)) {
    // With the second flag the slider stands at the table's base plus the offset: base 30 and
    // offset -5 give 25.
    if (SecondFlag && ViewKind >= 2)
      s->SetValue(int16_t(TableWord(kImagingBaseRow + TableIndex()) + ImagingOffset));
    else
      s->SetValue(int16_t(PageKind == 0 ? Contrast.Conventional : Contrast.Imaging));
  }
  // Called directly so that the caption is written; it also stores the value just set.
  OnControlChanged(kContrast);
  // 5.
  Initialised = true;
  if (!ImagingWindow) RefreshSensitivityControl();
}

// Brings the sliders in line with the sensitivity table, on loading and whenever a new sensitivity
// is announced.
void tWndSonarAdjustSonar::RefreshSensitivityControl() {
  const int32_t k = TableIndex();
  Sensitivity = std::min<int16_t>(TableWord(k), 100);
  tSlider* slider = Slider(kSensitivity);
  if (!slider) return;
  if (AutoSensitivity) {
    slider->EdgeUnused = 0;
    // The slider shows base plus offset held to its range: 70 with +40 stands at 100, while the
    // caption still says +40%.
    slider->SetValue(int16_t(std::clamp(Sensitivity + AutoOffset, 0, 100)));
    // Writes back the offset as ReadTableOffsets limited it, so the table holds no value beyond
    // the window's range.
    SetTableWord(kAutoOffsetRow + k, AutoOffset);
    slider->SetCaption(SonarOffsetText(AutoOffset), false);
  } else {
    slider->EdgeUnused = 1;
    slider->SetValue(Sensitivity);
    slider->SetCaption(PercentText(slider->GetValue()), false);
  }
  // The base for the next change in manual mode, where OnControlChanged sends the difference from
  // this value.
  LastSensitivity = slider->GetValue();
  const int32_t pageContrast = PageKind == 0 ? Contrast.Conventional : Contrast.Imaging;
  if (tSlider* s = Slider(kContrast)) s->SetValue(int16_t(pageContrast + ImagingOffset));
  // The colour line's slider stands where its text says, so the first key
  // moves on from the stored value.
  if (tSlider* s = Slider(kColourLine)) {
    s->SetValue(int16_t(std::clamp<int32_t>(TableWord(kColourLineRow + ViewKind), 0, 100)));
    s->SetCaption(PercentText(s->GetValue()), false);
  }
  if (tSlider* s = Slider(kImagingContrast))
    s->SetCaption(PercentText(2 * std::min<int32_t>(Contrast.Imaging, 50)), false);
}

void tWndSonarAdjustSonar::OnControlChanged(int32_t index) {
  tPackageSonar sonar;
  tSlider* slider = Slider(index);
  if (!slider) return;
  const int32_t k = TableIndex();
  const int16_t value = slider->GetValue();
  bool clamped = false;
  switch (index) {
    case kSensitivity:
      if (AutoSensitivity) {
        // In automatic mode the slider's position is not what counts: the offset is put in the
        // table, and the adjustment is run with a change of 0 to take it up.
        SetTableWord(kAppliedAutoOffsetRow + k, AutoOffset);
        sonar.AdjustSensitivity(PageKind, ViewKind, 0, false, clamped);
        LastSensitivity = AutoOffset;
      } else if (value != LastSensitivity) {
        // Manual mode sends the difference: a move from 40 to 43 sends 3. An unchanged value sends
        // nothing.
        sonar.AdjustSensitivity(PageKind, ViewKind, int16_t(value - LastSensitivity), false, clamped);
        LastSensitivity = value;
      }
      break;
    case kColourLine:
      SetTableWord(kColourLineRow + ViewKind, value);
      slider->SetCaption(PercentText(value), false);
      // The caption follows at once and the adjustment waits. Each further step sets the time
      // again and so puts it off.
      ChangeTime = GetMilliseconds();
      ApplyPending = true;
      break;
    case kImagingContrast:
      Contrast.Imaging = uint16_t(value);
      // Written for view kind 3 as well as the current one, so both slots hold the same scale;
      // Close commits both for the extra controls.
      sonar.WriteSetting94(3, int16_t(Setup), Contrast);
      sonar.WriteSetting94(int16_t(ViewKind), int16_t(Setup), Contrast);
      slider->SetCaption(PercentText(2 * value), false);
      break;
    case kContrast:
      if (SecondFlag && ViewKind >= 2) {
        SetTableWord(kImagingOffsetRow + k, ImagingOffset);
        // This is the row ReadTableOffsets reads, so the offset is found again when the window is
        // next opened.
        SetTableWord(kStoredImagingOffsetRow + k, ImagingOffset);
        sonar.AdjustSensitivity(PageKind, ViewKind, 0, false, clamped);
        slider->SetCaption(PercentText(2 * ImagingOffset), false);
      } else {
        (PageKind == 0 ? Contrast.Conventional : Contrast.Imaging) = uint16_t(value);
        sonar.WriteSetting94(int16_t(ViewKind), int16_t(Setup), Contrast);
        // The slider runs to 50 and is shown as a percentage, so 25 reads 50%.
        slider->SetCaption(PercentText(2 * value), false);
      }
      break;
    default: break;  // 1, 2 and 3 store their records when the key is pressed
  }
}

// Changes captions and stores nothing. In automatic mode the sensitivity shows its offset, not the
// slider's position.
void tWndSonarAdjustSonar::UpdateValueText(int32_t index) {
  tSlider* slider = Slider(index);
  if (!slider) return;
  const int16_t value = slider->GetValue();
  switch (index) {
    case kSensitivity:
      slider->SetCaption(AutoSensitivity ? SonarOffsetText(AutoOffset) : PercentText(value), false);
      break;
    case kSurfaceFilter:
    case kNoiseFilter:
      // The clamp keeps the index inside the phrase table.
      slider->SetCaption(Phrase(kFilterPhrases[std::clamp<int32_t>(value, 0, 3)]), false);
      break;
    case kScrollSpeed:
      slider->SetCaption(Phrase(kSpeedPhrases[std::clamp<int32_t>(value, 0, 4)]), false);
      break;
    case kContrast:
      slider->SetCaption(PercentText(SecondFlag && ViewKind >= 2 ? 2 * ImagingOffset : 2 * value), false);
      break;
    case kColourLine: slider->SetCaption(PercentText(value), false); break;
    default: slider->SetCaption(PercentText(2 * value), false); break;
  }
}

// The records hold other fields too, so each is read afresh, changed in one field and written
// back.
void tWndSonarAdjustSonar::StoreRowSetting(int32_t index) {
  tPackageSonar sonar;
  tSlider* slider = Slider(index);
  if (!slider) return;
  if (index == kScrollSpeed) {
    tSonarChartSettings chart;
    sonar.ReadSetting7(Setup, chart);
    chart.ChartSpeedFloat = SonarSpeedOfStep(slider->GetValue());
    sonar.WriteSetting7(Setup, chart, true);
  } else if (ViewKind <= 1) {
    tSonarGainSettings gain;
    sonar.ReadSetting6(int16_t(ViewKind), int16_t(Setup), gain);
    (index == kSurfaceFilter ? gain.SurfaceFilterLevel : gain.ValueA) = slider->GetValue();
    sonar.WriteSetting6(int16_t(ViewKind), int16_t(Setup), gain, true);
  }
  tInterfaceGroupManager().OptionsChanged();
}

void tWndSonarAdjustSonar::ApplyPendingSensitivity() {
  if (!ApplyPending) return;
  bool clamped = false;
  // The change is 0 because the new colour line is already in the table; the adjustment has only
  // to be run.
  tPackageSonar().AdjustSensitivity(PageKind, ViewKind, 0, false, clamped);
  ApplyPending = false;
}

void tWndSonarAdjustSonar::ApplyPendingIfOld() {
  if (ApplyPending && GetMilliseconds() - ChangeTime > kApplyDelayMs) ApplyPendingSensitivity();
}

// Clearing HelpShown also keeps LoadAdjustValues from putting the sensitivity help back.
void tWndSonarAdjustSonar::ClearAdjustHelpTexts() {
  for (int32_t i = 0; i < kSliderCount; ++i)
    if (tSlider* s = Slider(i)) s->SetHelpText(tString());
  HelpShown = false;
}

int32_t tWndSonarAdjustSonar::HandleCommand(int32_t command, int32_t a, int32_t b) {
  // ENTER closes on its release only after its own press: the release of
  // the menu line's ENTER that opened the window must not close it.
  if (command == kCommandEnterPress) presses_.Pressed(tKeyPresses::kEnter);
  // The command after the press is the release. Returning here keeps it from the base and so from
  // OnEnterKey, which would close the window.
  if (command == kCommandEnterPress + 1 && !presses_.Released(tKeyPresses::kEnter)) return 0;
  return tWindow::HandleCommand(command, a, b);
}

bool tWndSonarAdjustSonar::OnEnterKey(bool pressed) {
  if (!pressed) Close();
  return true;
}

void tWndSonarAdjustSonar::OnUpKey(bool pressed) { MoveInOrder(pressed, -1); }
void tWndSonarAdjustSonar::OnDownKey(bool pressed) { MoveInOrder(pressed, 1); }

// The press only clears the flutter mark; the release does the moving.
void tWndSonarAdjustSonar::MoveInOrder(bool pressed, int32_t step) {
  if (pressed) {
    FlutterGiven = 0;
    return;
  }
  if (ChannelQuestion || !Order) return;
  // A waiting colour-line change is applied before its row is left.
  ApplyPendingSensitivity();
  const int32_t next = Position + step;
  // There is no wrap: on the last of five rows, 4 + 1 = 5 is refused.
  if (next < 0 || next >= OfferedCount) {
    FlutterKeyOnce();
    return;
  }
  // The old row gives up editing and focus before the new one takes them, so two sliders never
  // hold the keys together.
  if (tSlider* s = Slider(Order[Position])) {
    s->BeginEdit(false);
    s->SetFocus(false);
    if (ShownCount == 1) s->SetVisible(false);
  }
  Position = int16_t(next);
  if (tSlider* s = Slider(Order[Position])) {
    if (ShownCount == 1) s->SetVisible(true);
    s->BeginEdit(true);
    s->SetFocus(true);
  }
  Focus = int16_t(Order[Position]);
  Redraw();
}

void tWndSonarAdjustSonar::OnLeftKey(bool pressed) { StepControl(pressed, -1); }
void tWndSonarAdjustSonar::OnRightKey(bool pressed) { StepControl(pressed, 1); }

// Both offsets are moved before the key goes on to the slider, because OnControlChanged stores the
// offset and not the slider's value in these modes.
void tWndSonarAdjustSonar::StepControl(bool pressed, int32_t step) {
  if (ChannelQuestion || !Order) return;
  if (HelpShown) ClearAdjustHelpTexts();
  ApplyPendingIfOld();
  if (pressed && AutoSensitivity && Focus == kSensitivity)
    AutoOffset = int16_t(std::clamp<int32_t>(AutoOffset + step, -kAutoOffsetLimit, kAutoOffsetLimit));
  if (pressed && SecondFlag && Focus == kContrast && ViewKind >= 2) {
    const int32_t next = ImagingOffset + step;
    // Returns before the slider gets the key, so at the limit the slider and the offset stay in
    // step: 20 + 1 changes neither.
    if (next < -kImagingOffsetLimit || next > kImagingOffsetLimit) return;
    ImagingOffset = int16_t(next);
  }
  tWindow::MoveFocus(pressed, step < 0 ? &tEnterableControl::OnLeftKey : &tEnterableControl::OnRightKey,
                     step < 0 ? 2 : 3);
  // The release has no value to store, so each step is stored once.
  if (!pressed) return;
  const int32_t current = Order[Position];
  UpdateValueText(current);
  if (current == kSurfaceFilter || current == kNoiseFilter || current == kScrollSpeed)
    StoreRowSetting(current);
}

void tWndSonarAdjustSonar::Draw() {
  // 1.
  if (ChannelQuestion) return;
  // 2.
  if (HelpShown && GetMilliseconds() - OpenTime > kHelpTimeMs) ClearAdjustHelpTexts();
  // After the last key no further key may come, so a redraw is what finds the change old enough.
  ApplyPendingIfOld();
  // 3.
  tWindow::Draw();
  // 4..6.
  if (!Graphics || !Order) return;
  tPackageGraphics& g = *Graphics;
  // A frame's index or an empty slot gives no row to put arrows on.
  tControl* focused = Focus >= 0 && Focus < kSliderCount ? controls_[Focus].Get() : nullptr;
  if (!focused) return;
  const tRect r = focused->GetRect();
  tShortPair up{}, down{};
  g.GetImageSize(0, kArrowUpImage, up);
  g.GetImageSize(0, kArrowDownImage, down);
  // The clip rectangle set next is for the arrows alone; RestoreState takes it back.
  g.SaveState();
  g.SetClipRect({X, Y, Right, Bottom});
  const int32_t x = X + (Right - X + 1) / 2 - up.first / 2;
  // An arrow is left out where there is no further row in that direction.
  const bool first = Position == 0, last = Position == OfferedCount - 1;
  // The distance of 10 matches the room CreateControls left around the single row; in a list the
  // arrows sit closer, to fit the gap between rows.
  if (ShownCount == 1) {
    if (!first) g.DrawImage(x, r.y1 - up.second - 10, kArrowUpImage);
    if (!last) g.DrawImage(x, r.y2 + 10, kArrowDownImage);
  } else if (OfferedCount >= 2) {
    if (!first) g.DrawImage(x, r.y1 - up.second - 2, kArrowUpImage);
    if (!last) g.DrawImage(x, r.y2 + 3, kArrowDownImage);
  }
  g.RestoreState();
}

void tWndSonarAdjustSonar::OnEvent(int32_t event) {
  // Before the values are loaded there is nothing sound to refresh from, so earlier events are
  // ignored.
  if (event == kNewSensitivityEvent && Initialised) RefreshSensitivityControl();
}

// A waiting change is applied first, so that its result is part of what is committed below.
void tWndSonarAdjustSonar::Close() {
  ApplyPendingSensitivity();
  tWindow::Close();
  tInterfaceDataStorage storage;
  // The gain and palette-scale records are kept per set-up and view kind;
  // committing the bare set-up's slot would leave the adjusted slot
  // unsaved.
  const int32_t kind = std::max(ViewKind, 0);
  const std::pair<int32_t, int32_t> commits[] = {
      {kSonarChartStateRecord, Setup},
      {kSonarPaletteScaleRecord, SonarSetupSlot(Setup, kind)},
      {kSonarChartRecord, Setup},
      {kSonarGainRecord, SonarSetupSlot(Setup, kind)},
  };
  for (const auto& [record, slot] : commits) {
    int32_t id = record;
    storage.CommitObject(id, slot);
  }
  // The imaging contrast was also written for view kind 3, so that slot needs its own commit
  // unless the list above already covered it.
  if (ExtraControls && kind != 3) {
    int32_t id = kSonarPaletteScaleRecord;
    storage.CommitObject(id, SonarSetupSlot(Setup, 3));
  }
}
