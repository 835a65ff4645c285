/*
 * Shows the trip values, clears them on request and edits the two trip options. The constructor
 * loads units and options, CreateControls builds five rows and a bottom strip from them, and Draw
 * refreshes the row texts through UpdateValues before the base class paints. Button presses reach
 * OnControlSelected, which changes the shared trip under the event generator's lock and saves a
 * copy; option edits reach OnControlChanged, which saves the page's own Options. Trip and options
 * hold knots and nautical miles; Factor converts them for display and the typed threshold back.
 */
#include "chartpages/WndGPSTripCalculator.h"

#include <algorithm>
#include <cmath>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

namespace {

// Blink, navigation update, time update: each only redraws the page.
constexpr int32_t kTripEvents[] = {1, 14, 12};
constexpr int32_t kTripTitlePhrase = 1384;
// Both phrase tables go by row: entry k captions button k and frames label kSpeedLabel + k. Row 0
// puts the current speed beside the button that clears everything.
constexpr int32_t kTripButtonPhrases[5] = {1594, 1707, 1709, 1710, 1712};
constexpr int32_t kTripFramePhrases[5] = {742, 1713, 1708, 1441, 1711};
constexpr int32_t kTripMinimumSpeedPhrase = 1596;
constexpr int32_t kTripCountingPhrase = 1593;
constexpr int32_t kTripClosePhrase = 1397;
constexpr int32_t kTripOptionsRecord = 41;
constexpr int32_t kTripValueFont = 9;
constexpr int32_t kTripLeftCentred = 3;
constexpr int32_t kTripControlFont = 15;
constexpr int32_t kTripLastHours = 99;
constexpr int32_t kTripSpeedType = 30;  // speed over ground

// {up, down, left, right} per control; the labels are not in the chain.
constexpr int16_t kTripNavigation[tWndGPSTripCalculator::kControlCount][4] = {
    {0, 1, 0, 0}, {0, 2, 1, 1}, {1, 3, 2, 2}, {2, 4, 3, 3},    {3, 11, 4, 4},   {5, 5, 5, 5},    {6, 6, 6, 6},
    {7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}, {4, 10, 11, 12}, {4, 11, 11, 10}, {4, 12, 10, 12},
};

// A selector outside 0 to 2 counts as 1, so both -1 and 7 give the factor of selector 1.
int32_t TripSelector(int32_t s) { return s >= 0 && s <= 2 ? s : 1; }

}  // namespace

double TripUnitFactor(int32_t selector) { return UnitsPerKnot(TripSelector(selector)); }

tString FormatTripTime(int32_t seconds) {
  seconds = std::max(seconds, 0);
  const int32_t hours = seconds / 3600;
  int32_t minutes = seconds / 60 % 60, rest = seconds % 60;
  tString text;
  // 3725 seconds give 1:02:05 and 359999 still give 99:59:59; from 360000 on, hours reaches 100
  // and all three parts are pinned to 99.
  if (hours > kTripLastHours) {
    text.AppendNumber(kTripLastHours);
    minutes = rest = kTripLastHours;
  } else {
    text.AppendNumber(hours);
  }
  text.AppendChar(':');
  text.AppendIntegerPadded(minutes, 2, MakeUnit('0'));
  text.AppendChar(':');
  text.AppendIntegerPadded(rest, 2, MakeUnit('0'));
  return text;
}

tWndGPSTripCalculator::tWndGPSTripCalculator(const tWindowCreationRecord& record) : tWindow(record) {
  X = 0;
  Y = 0;
  Right = 799;
  Bottom = 479;
  Width = 800;
  Height = 480;
  Focusable = 1;
  InterestList = kTripEvents;
  InterestCount = int16_t(std::size(kTripEvents));
  Title = PhraseText(kTripTitlePhrase);
  // Units and Options must be loaded before CreateControls runs, which takes the threshold, its
  // unit and the tick from them.
  LoadUnitOptions(Units);
  tPackageEventGenerator().LoadSettings41(Options);
}

tWndGPSTripCalculator::~tWndGPSTripCalculator() {
  // Controls points at controls_, which is destroyed before the base class's destructor runs, so
  // the base is left with no list to follow.
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndGPSTripCalculator::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSTripCalculator>::New(record));
}

tString tWndGPSTripCalculator::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

// Null for an index outside 5 to 9, which also keeps the array access in range, and for a slot
// holding no label.
tLabel* tWndGPSTripCalculator::Label(int16_t index) const {
  return index >= kSpeedLabel && index <= kDistanceLabel ? dynamic_cast<tLabel*>(controls_[index].Get())
                                                         : nullptr;
}
tNumberEdit* tWndGPSTripCalculator::MinimumSpeedEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kMinimumSpeed].Get());
}
tCheckBox* tWndGPSTripCalculator::CountingBox() const {
  return dynamic_cast<tCheckBox*>(controls_[kCountingBox].Get());
}

void tWndGPSTripCalculator::CreateControls() {
  // On the full page t is 26, w is 785 and h is 379 / 5 = 75, so the rows start at 26, 101, 176,
  // 251 and 326 and end above the bottom strip, which starts at 410.
  const int32_t t = Y + 21 + 5, height = Bottom - Y - 100, w = Right - X - 14, h = height / 5;
  for (int16_t k = 0; k < 5; ++k) {
    tRef<tButton> button =
        tRef<tButton>::New(PackPoint(X + 5, t + 3 + (h - 56) / 2 + k * h), PackPoint(w / 2, 56), Graphics);
    if (button) {
      button->SetFont(kTripControlFont);
      button->SetCaption(PhraseText(kTripButtonPhrases[k]), false);
    }
    // A control that could not be made leaves its slot empty, so the others keep the indices that
    // the enum and the navigation table use.
    controls_[k] = tRef<tControl>(button);
    tRef<tLabel> label = tRef<tLabel>::New(PackPoint(X + 10 + w / 2, t + (h - 64) / 2 + k * h),
                                           PackPoint(w / 3, 64), Graphics);
    if (label) {
      label->SetFont(kTripValueFont);
      label->Alignment = kTripLeftCentred;
      label->AttachFrame(PhraseText(kTripFramePhrases[k]));
    }
    controls_[kSpeedLabel + k] = tRef<tControl>(label);
  }
  const int32_t n = 2 * (w / 2) / 3;
  tRef<tNumberEdit> edit = tRef<tNumberEdit>::New(PackPoint(X + 5, Bottom - 69), PackPoint(n, 64), Graphics,
                                                  true, 1, this, tRef<tControl>());
  if (edit) {
    edit->SetCaption(PhraseText(kTripMinimumSpeedPhrase), false);
    edit->SetRange(0, 99, 2, false);
    edit->CursorLimit = 1;
    // The threshold is kept in knots but edited in whole display units: at 1.852 units per knot a
    // stored 5.4 shows as 10.
    edit->SetValue(RoundToInt(Factor() * Options.SpeedThreshold));
    tString text = edit->GetText();
    text.AppendChar(' ');
    text.Append(PhraseText(SpeedUnitPhrase(Units.S[kDistanceSelector])));
    edit->SetTextPlain(text);
  }
  controls_[kMinimumSpeed] = tRef<tControl>(edit);
  // The check box fills the gap between edit and close button: it starts at 270 and is 694 - 270 -
  // 5 = 419 wide.
  const int32_t boxX = X + n + 9;
  tRef<tCheckBox> box =
      tRef<tCheckBox>::New(PackPoint(boxX, Bottom - 37), PackPoint((Right - 105) - boxX - 5, 32), Graphics);
  if (box) {
    box->SetFont(kTripControlFont);
    box->SetCaption(PhraseText(kTripCountingPhrase), false);
    box->Ticked = Options.Counting ? 1 : 0;
    box->BoxAtLeft = 1;
  }
  controls_[kCountingBox] = tRef<tControl>(box);
  tRef<tButton> close = tRef<tButton>::New(PackPoint(Right - 105, Bottom - 69), PackPoint(100, 64), Graphics);
  if (close) {
    close->SetFont(kTripControlFont);
    close->SetCaption(PhraseText(kTripClosePhrase), false);
  }
  controls_[kCloseButton] = tRef<tControl>(close);
  for (int16_t i = 0; i < kControlCount; ++i)
    std::copy(std::begin(kTripNavigation[i]), std::end(kTripNavigation[i]), navigation_[i]);
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = navigation_;
  Focus = kCloseButton;
}

void tWndGPSTripCalculator::UpdateValues() {
  const double f = Factor();
  const int32_t s = TripSelector(Units.S[kDistanceSelector]);
  const tString speedUnit = PhraseText(SpeedUnitPhrase(s));
  auto withUnit = [](double value, const tString& unit) {
    tString text = FormatDoubleClamped(value, 4, 2);
    text.AppendChar(' ');
    text.Append(unit);
    return text;
  };
  // The texts start empty, so the current speed stays blank in the off phase of the blink and
  // before the first fix.
  tString texts[5];
  {
    // One hold of the lock covers all five values, so they belong to the same moment; the labels
    // are set from the finished texts after its release.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSKV& navigation = generator.Navigation;
    const tGPSFix& fix = navigation.Current.Fix;
    const bool valid = fix.PositionValid != 0;
    // Without a fix the last fix's speed blinks; before any, there is none.
    const bool given = navigation.PositionSource.Readings.Get(tDataIdent{kTripSpeedType, 0, 0, 0}).HasValue();
    if (valid || (given && generator.BlinkPhase())) texts[0] = withUnit(f * fix.SpeedOverGround, speedUnit);
    texts[1] = withUnit(f * navigation.TripData.AverageSpeed, speedUnit);
    texts[2] = withUnit(f * navigation.TripData.MaximumSpeed, speedUnit);
    texts[3] = FormatTripTime(navigation.TripData.SecondsMoving);
    texts[4] = withUnit(f * navigation.TripData.SecondDistance, PhraseText(DistanceUnitPhrase(s)));
  }
  for (int16_t k = 0; k < 5; ++k)
    if (tLabel* label = Label(int16_t(kSpeedLabel + k))) label->SetCaption(texts[k], false);
}

void tWndGPSTripCalculator::Draw() {
  UpdateValues();
  tWindow::Draw();
}

void tWndGPSTripCalculator::OnControlSelected(int32_t index) {
  if (index == kCloseButton) {
    Close();
    return;
  }
  // The copy made under the lock lets the save run after its release.
  tTripValues record;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tTripValues& trip = generator.Navigation.TripData;
    switch (index) {
      // Clears the average, maximum, time and distance; the current speed comes from the fix and
      // is not touched.
      case kResetAll:
        trip.SecondsMoving = 0;
        trip.SecondDistance = trip.MaximumSpeed = trip.AverageSpeed = 0.0;
        trip.SampleCount = 0;
        break;
      // The sample count restarts with the average, so no old count remains beside the cleared
      // value.
      case kResetAverage:
        trip.SampleCount = 0;
        trip.AverageSpeed = 0.0;
        break;
      case kResetMaximum: trip.MaximumSpeed = 0.0; break;
      case kResetTime: trip.SecondsMoving = 0; break;
      case kResetDistance: trip.SecondDistance = 0.0; break;
      default: break;
    }
    record = trip;
  }
  tPackageEventGenerator().SaveSettings42(record);
}

void tWndGPSTripCalculator::OnControlChanged(int32_t index) {
  if (index == kCountingBox) {
    if (tCheckBox* box = CountingBox()) Options.Counting = box->Ticked != 0;
  } else if (index == kMinimumSpeed) {
    tNumberEdit* edit = MinimumSpeedEdit();
    // While Editing is set, the typed number is not taken over and nothing is saved.
    if (!edit || Editing) return;
    // The inverse of the conversion in CreateControls: 10 at 1.852 units per knot is stored as
    // about 5.4.
    Options.SpeedThreshold = edit->GetIntValue() / Factor();
  } else {
    return;
  }
  tPackageEventGenerator().SaveSettings41(Options);
}

void tWndGPSTripCalculator::Close() {
  tWindow::Close();
  // OnControlChanged saves record 41 at each option change; closing the page commits it, whether
  // or not an option changed.
  int32_t id = kTripOptionsRecord;
  tInterfaceDataStorage().CommitObject(id, 0);
}
