/*
 * Lets the user type two depth limits, checks them and turns them into the stored chart range.
 * OnOpen reads the current setup, its range and the units, then fills the edits with converted
 * values. The work is done in ApplyLimits, reached from the Apply button or the menu: it converts
 * a copy of Range and either opens an error box, closes unchanged, or stores the new range and
 * closes. The help text follows the focus and the editing state, so the key handlers refresh it
 * after the base class has handled the key.
 */
#include "sonarpages/WndSonarLimits.h"

#include <cmath>

#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/DataLookup.h"
#include "format/Units.h"
#include "graphics/GlyphSets.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarTables.h"
#include "sonarpages/SonarSetupDialogs.h"
#include "sonarpages/SonarSetupMath.h"
#include "storage/values/DataValue.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int16_t kLimitsX = 270, kLimitsY = 100, kLimitsWidth = 260, kLimitsHeight = 280;
constexpr int16_t kLimitsMargin = 5, kLimitsSpacing = 5, kLimitsTitleHeight = 25, kLimitsEditHeight = 24;

constexpr int32_t kLimitsTitle = 940;
constexpr int32_t kApplyText = 683, kCancelText = 1416;
constexpr int32_t kLowerCaption = 676, kUpperCaption = 773;
constexpr int32_t kEditingHelp = 1045, kEditingConfirm = 34, kEditingArrows = 685;
constexpr int32_t kApplyHelp = 1233, kCancelHelp = 26, kLowerHelp = 1232, kUpperHelp = 1231;
constexpr int32_t kUnitLongNames[3] = {1250, 1251, 1252};
constexpr int32_t kUnitShortNames[3] = {1324, 176, 148};
constexpr int32_t kSpanErrorText = 1319, kMaximumErrorText = 1320;
constexpr int32_t kErrorTitle = 1444, kRetryText = 1426, kErrorIcon = 73;
constexpr int32_t kWaterDepthItem = 33;
constexpr int32_t kChannelRecord = 5, kLimitsRangeRecord = 7;

// Item 0 closes the dialog and item 1 applies the limits; OnMenuCommand depends on this order.
// Item 1 uses the same two phrases as the Apply button.
constexpr tPopupMenuItem kLimitsMenu[2] = {{912, 568, 0, 0, 0, 0}, {683, 1233, 0, 0, 0, 0}};
constexpr int32_t kLimitsMenuMode = 5;

// {up, down, left, right}; the help text takes no focus.
constexpr int16_t kLimitsNavigation[tWndSonarLimits::kControlCount][4] = {
    {3, 4, 1, 1}, {3, 4, 0, 0}, {2, 2, 2, 2}, {4, 0, 3, 3}, {1, 3, 4, 4}};

// Maps a selector outside 0 to 2 to row 0, so that it can index the unit name tables: both -1 and
// 3 give 0.
int32_t UnitRow(int32_t row) { return row >= 0 && row < 3 ? row : 0; }

}  // namespace

tWndSonarLimits::tWndSonarLimits(const tWindowCreationRecord& record) : tWindow(record) {
  PlaceSonarDialog(*this, kLimitsX, kLimitsY, kLimitsWidth, kLimitsHeight);
  Focus = kApplyButton;
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
}

// The base class must not keep a pointer to controls_, which is destroyed before the base
// destructor runs.
tWndSonarLimits::~tWndSonarLimits() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndSonarLimits::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarLimits>::New(record));
}

// Null when the slot is empty or holds something other than a number edit.
tNumberEdit* tWndSonarLimits::Edit(int16_t index) const {
  return dynamic_cast<tNumberEdit*>(controls_[index].Get());
}

// Lays the dialog out from the bottom up: buttons first, then the lower edit above them, the upper
// edit above that, and the help text in the space that remains. The help text is made before the
// edits because each edit is given a reference to it.
void tWndSonarLimits::CreateControls() {
  // The loop index doubles as the slot, so kApplyButton and kCancelButton must stay 0 and 1.
  for (int32_t button = 0; button < 2; ++button) {
    tRect rect;
    GetBottomButtonRect(uint32_t(button), rect, uint16_t(Width), uint16_t(Height));
    tRef<tButton> made =
        tRef<tButton>::New(PackPoint(X + rect.x1, Y + rect.y1),
                           PackPoint(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1), Graphics);
    if (made)
      SetSonarControlText(*made, SonarPhrase(button == 0 ? kApplyText : kCancelText, Language), false);
    controls_[button] = tRef<tControl>(made);
  }
  const tRect buttons = controls_[kApplyButton] ? controls_[kApplyButton]->GetRect() : tRect{};
  const int16_t left = int16_t(X + kLimitsMargin), width = int16_t(Width - 2 * kLimitsMargin);
  // Each edit sits one spacing and one edit height above what is below it. With the button top at
  // 340, the lower edit starts at 340 - 5 - 24 = 311 and the upper one at 282.
  const int16_t lowerTop = int16_t(buttons.y1 - kLimitsSpacing - kLimitsEditHeight);
  const int16_t upperTop = int16_t(lowerTop - kLimitsSpacing - kLimitsEditHeight);
  const int16_t helpTop = int16_t(Y + kLimitsMargin + kLimitsTitleHeight);

  // Ends one spacing above the upper edit. With the dialog's top at 100 and the upper edit at 282,
  // it starts at 130 and is 282 - 5 - 130 = 147 high.
  tRef<tHelpText> help = tRef<tHelpText>::New(
      PackPoint(left, helpTop), PackPoint(width, upperTop - kLimitsSpacing - helpTop), Graphics);
  if (help) help->SetFont(SonarDialogFont());
  controls_[kHelp] = tRef<tControl>(help);

  const int16_t tops[2] = {lowerTop, upperTop};
  const int32_t captions[2] = {kLowerCaption, kUpperCaption};
  for (int32_t i = 0; i < 2; ++i) {
    tRef<tNumberEdit> edit =
        tRef<tNumberEdit>::New(PackPoint(left, tops[i]), PackPoint(width, kLimitsEditHeight), Graphics, true,
                               Language, this, controls_[kHelp]);
    if (edit) {
      SetSonarControlText(*edit, SonarPhrase(captions[i], Language), false);
      edit->SetCaptionWidthPercent(50);
    }
    // Needs kLowerEdit and kUpperEdit to be consecutive, in the order of the two arrays above.
    controls_[kLowerEdit + i] = tRef<tControl>(edit);
  }
  for (int16_t i = 0; i < kControlCount; ++i)
    SetControlNeighbours(i, kLimitsNavigation[i][0], kLimitsNavigation[i][1], kLimitsNavigation[i][2],
                         kLimitsNavigation[i][3]);
}

double tWndSonarLimits::DepthOffsetShown() const {
  // The stored offset is feet; the edits are in the user's unit.
  return CachedSonarInstallation().KeelOffset * SonarDepthFactor(DepthRow());
}

// The order matters: the range is read for the setup, and the offset, span and shown limits all
// depend on the units loaded before them.
void tWndSonarLimits::OnOpen() {
  Title = SonarPhrase(kLimitsTitle, Language);
  tPackageSonar sonar;
  sonar.ReadSetting108(Setup);
  sonar.ReadSetting7(Setup, Range);
  LoadUnitOptions(Units);
  const double offset = DepthOffsetShown();
  MinimumSpan = MinimumSonarSpan(DepthRow());
  MaximumRange = GetProductMaxSonarRange();
  const tShownSonarLimits shown =
      ShownSonarLimits(Range, SonarDepthFactor(DepthRow()), offset, MinimumSpan, MaximumRange);
  // Truncation goes towards zero, so an offset of 2.7 gives 2 and one of -2.7 gives -2.
  const int32_t least = int32_t(std::trunc(offset));
  if (tNumberEdit* lower = Edit(kLowerEdit)) {
    lower->SetRange(least, MaximumRange - 1, 0, false);
    lower->SetValue(shown.Lower);
  }
  if (tNumberEdit* upper = Edit(kUpperEdit)) {
    upper->SetRange(least, MaximumRange - 1, 0, true);
    upper->SetValue(shown.Upper);
  }
  UpdateHelpText();
}

tString tWndSonarLimits::HelpLine() const { return controls_[kHelp] ? controls_[kHelp]->Caption : tString(); }

// An edit being typed in shows the editing instructions; otherwise the text depends on the focused
// control. A focus outside the control range gives a null pointer here, which the cast passes on
// as null, and the text stays empty.
void tWndSonarLimits::UpdateHelpText() {
  tString text;
  const tControl* focused = Focus >= 0 && Focus < kControlCount ? controls_[Focus].Get() : nullptr;
  const auto* enterable = dynamic_cast<const tEnterableControl*>(focused);
  if (enterable && enterable->Editing) {
    text = SonarPhrase(kEditingHelp, Language) + tString("\n") + SonarPhrase(kEditingConfirm, Language) +
           tString("\n\n") + SonarPhrase(kEditingArrows, Language);
  } else {
    switch (Focus) {
      case kApplyButton: text = SonarPhrase(kApplyHelp, Language); break;
      case kCancelButton: text = SonarPhrase(kCancelHelp, Language); break;
      case kLowerEdit:
      case kUpperEdit:
        text = SonarPhrase(Focus == kLowerEdit ? kLowerHelp : kUpperHelp, Language);
        ReplacePhraseToken(text, tString("[units]"),
                           SonarPhrase(kUnitLongNames[UnitRow(DepthRow())], Language));
        break;
      default: break;
    }
  }
  if (controls_[kHelp]) controls_[kHelp]->SetCaption(text, false);
  RequestRedraw();
}

// The base class handles the key first, as it may move the focus. The help text is then brought up
// to date on release; the other arrow keys work the same way.
void tWndSonarLimits::OnUpKey(bool pressed) {
  tWindow::OnUpKey(pressed);
  if (!pressed) UpdateHelpText();
}

void tWndSonarLimits::OnDownKey(bool pressed) {
  tWindow::OnDownKey(pressed);
  if (!pressed) UpdateHelpText();
}

void tWndSonarLimits::OnLeftKey(bool pressed) {
  tWindow::OnLeftKey(pressed);
  if (!pressed) UpdateHelpText();
}

void tWndSonarLimits::OnRightKey(bool pressed) {
  tWindow::OnRightKey(pressed);
  if (!pressed) UpdateHelpText();
}

// Refreshes on press and release alike, since the text also depends on whether an edit is in its
// editing state.
bool tWndSonarLimits::OnEnterKey(bool pressed) {
  const bool result = tWindow::OnEnterKey(pressed);
  UpdateHelpText();
  return result;
}

void tWndSonarLimits::ShowContextMenu() { ShowMenu(kLimitsMenu, 2, kLimitsMenuMode); }

void tWndSonarLimits::OnMenuCommand(int32_t item, int32_t) {
  if (item == 0)
    Close();
  else
    ApplyLimits();
}

void tWndSonarLimits::OnControlSelected(int32_t index) {
  if (index == kApplyButton)
    ApplyLimits();
  else if (index == kCancelButton)
    Close();
}

// Results 0 and 2 from the error box close this dialog too; any other leaves it open with the
// typed values.
void tWndSonarLimits::OnDialogResult(int32_t result) {
  if (result == 0 || result == 2) Close();
}

// Reads the setup again, so the limits go to the setup current at this moment. A missing edit
// counts as 0.
void tWndSonarLimits::ApplyLimits() {
  tPackageSonar sonar;
  sonar.ReadSetting108(Setup);
  const double offset = DepthOffsetShown();
  const int16_t upper = Edit(kUpperEdit) ? int16_t(Edit(kUpperEdit)->GetIntValue()) : 0;
  const int16_t lower = Edit(kLowerEdit) ? int16_t(Edit(kLowerEdit)->GetIntValue()) : 0;
  const int32_t row = UnitRow(DepthRow());
  float lower480 = 0.0f;
  // Works on a copy so that Range keeps its old values when the limits are rejected.
  tSonarChartSettings next = Range;
  const eSonarLimitsCheck check = ApplySonarLimits(upper, lower, offset, SonarDepthFactor(row), MinimumSpan,
                                                   MaximumRange, next, lower480);
  if (check == eSonarLimitsCheck::kSpanTooSmall || check == eSonarLimitsCheck::kBeyondMaximum) {
    const bool span = check == eSonarLimitsCheck::kSpanTooSmall;
    ErrorMessage = SonarPhrase(span ? kSpanErrorText : kMaximumErrorText, Language);
    // Fills in the limit that was broken: a minimum span of 5 becomes "5 " and the short unit
    // name.
    ReplacePhraseToken(ErrorMessage, tString("[depth]"),
                       tString(int32_t(span ? MinimumSpan : MaximumRange), false) + tString(" ") +
                           SonarPhrase(kUnitShortNames[row], Language));
    const tString buttons[kPopupButtonSlots] = {SonarPhrase(kRetryText, Language),
                                                SonarPhrase(kCancelText, Language), tString(), tString()};
    const tString helps[kPopupButtonSlots];
    NewChildWindow<tWndPopupBox>(this, SonarPhrase(kErrorTitle, Language), ErrorMessage, kErrorIcon, 0, true,
                                 int16_t(1), buttons, false, false, helps);
    return;
  }
  // Closes without writing anything, so automatic ranging also stays as it was.
  if (check == eSonarLimitsCheck::kUnchanged) {
    Close();
    return;
  }
  Range = next;
  const tDataValue depth = GetDataValue(tDeviceDataIdent(kWaterDepthItem, 0, true), false);
  {
    tLockScope lock(EventGenerator().Lock);
    // Limits that automatic ranging would choose itself keep it on.
    const bool standard =
        Range.UpperLimit == 0.0f && IsStandardRangeForDepth(lower480, float(depth.Value), row);
    if (!standard) {
      Range.AutoRange = false;
      tSonarChannelSelection channels;
      sonar.ReadSetting5(Setup, channels);
      // The channel record has its own automatic flag; it is written and committed only if that
      // flag was on.
      if (channels.Conventional.AutoRange) {
        channels.Conventional.AutoRange = false;
        sonar.WriteSetting5(Setup, channels, false);
        CommitSonarObject(kChannelRecord, Setup);
      }
    }
  }
  // Comes after the block above so that the stored range includes the cleared AutoRange flag.
  // Write, commit and notification follow in that order before the dialog closes.
  sonar.WriteSetting7(Setup, Range, false);
  CommitSonarObject(kLimitsRangeRecord, Setup);
  tInterfaceGroupManager().OptionsChanged();
  Close();
}
