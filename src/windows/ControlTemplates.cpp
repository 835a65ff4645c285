/*
 * Turns a constant table of rows into the live controls of a window. CreateControlsFromTable reads
 * the rows in order: a title row sets the window's title, and another row gets its control from
 * CreateOfKind, is filed in Controls under its ControlIndex and is then given navigation, font,
 * caption and help. Row texts pass through TextOf, which picks the window's language. Controls
 * must be allocated and ControlCount set beforehand, and the table needs at least ControlCount
 * rows, because that count ends the walk and no end mark is looked for.
 */
#include "windows/ControlTemplates.h"

#include "kernel/Trace.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/ListBox.h"
#include "windows/ListView.h"
#include "windows/MaskEdit.h"
#include "windows/Progress.h"
#include "windows/ScrollBar.h"
#include "windows/Slider.h"
#include "windows/SwitchBox.h"
#include "windows/TextEdit.h"
#include "windows/TreeView.h"
#include "windows/ViewBox.h"
#include "windows/Window.h"

namespace {

// A language outside the table and a null entry both fall back to the first text: with two texts,
// language 5 gives Texts[0]. No texts at all give an empty string.
tString TextOf(const tLanguageTexts& texts, int32_t language) {
  if (!texts.Texts || texts.Count < 1) return tString();
  const char* text = language >= 0 && language < texts.Count ? texts.Texts[language] : nullptr;
  if (!text) text = texts.Texts[0];
  return text ? tString(text) : tString();
}

// The frame style every list kind of a table takes.
constexpr int32_t kTemplateListStyle = 8;

// The control of a row's kind; an empty reference for the kinds that
// create nothing.
tRef<tControl> CreateOfKind(const tControlTemplate& row, uint32_t at, uint32_t size, tWindow& window) {
  const tRef<tPackageGraphics>& g = window.Graphics;
  // Several constructors take the opposite of the row's flag, so a row that leaves Flag at 0
  // passes true.
  const bool flagClear = row.Flag == 0;
  const int32_t language = window.Language;
  switch (row.Kind) {
    case kControlFrame: return tRef<tFrame>::New(at, size, g);
    case kControlLabel: {
      tRef<tLabel> label = tRef<tLabel>::New(at, size, g);
      // For labels Flag is no switch but the alignment value itself.
      if (label) label->Alignment = row.Flag;
      return label;
    }
    case kControlProgress: return tRef<tProgress>::New(at, size, g);
    case kControlScrollBar: return tRef<tScrollBar>::New(at, size, g, row.Flag != 0);
    case kControlButton: return tRef<tButton>::New(at, size, g);
    case kControlCheckBox: return tRef<tCheckBox>::New(at, size, g);
    case kControlRadioButton: {
      tRef<tRadioButton> radio = tRef<tRadioButton>::New(at, size, g);
      if (radio) radio->HelpPhraseId = row.Flag;
      return radio;
    }
    case kControlDropDownBox: return tRef<tDropDownBox>::New(at, size, g, uint8_t(0));
    case kControlListBox: return tRef<tListBox>::New(at, size, g, flagClear, kTemplateListStyle);
    case kControlListView: return tRef<tListView>::New(at, size, g, flagClear, kTemplateListStyle);
    case kControlViewBox: return tRef<tViewBox>::New(at, size, g, flagClear);
    case kControlVSlider: return tRef<tVSlider>::New(at, size, g);
    case kControlTreeView: return tRef<tTreeView>::New(at, size, g, flagClear, kTemplateListStyle);
    case kControlSlider: return tRef<tSlider>::New(at, size, g, true, uint8_t(0));
    case kControlSwitchBox: return tRef<tSwitchBox>::New(at, size, g, flagClear);
    case kControlSpinner: return tRef<tSpinner>::New(at, size, g, flagClear, language);
    case kControlCustomEdit: return tRef<tCustomEdit>::New(at, size, g, flagClear, language);
    case kControlNumberEdit:
      return tRef<tNumberEdit>::New(at, size, g, flagClear, language, nullptr, tRef<tControl>());
    case kControlPositionEdit: return tRef<tPositionEdit>::New(at, size, g, true, language);
    case kControlTimeEdit: return tRef<tTimeEdit>::New(at, size, g, flagClear, language);
    case kControlTextEdit: return tRef<tTextEdit>::New(at, size, g, language, &window, flagClear);
    case kTemplateNumericLabel: {
      tRef<tNumericLabel> label = tRef<tNumericLabel>::New(at, size, g);
      if (label) label->Alignment = row.Flag;
      return label;
    }
    default: return tRef<tControl>();
  }
}

}  // namespace

void tWindow::CreateControlsFromTable(const tControlTemplate* table) {
  if (!table || !Controls) return;
  for (int32_t i = 0; i < ControlCount; ++i) {
    const tControlTemplate& row = table[i];
    // The title row uses up one of the ControlCount steps of the loop, though it fills no slot in
    // Controls.
    if (row.Kind == kTemplateWindowTitle) {
      Title = TextOf(row.Texts, Language);
      VerticalTitle = row.Flag != 0 ? 1 : 0;
      continue;
    }
    // The index subscripts both Controls and Navigation, so a bad row is reported and skipped
    // before either is touched.
    if (row.ControlIndex < 0 || row.ControlIndex >= ControlCount) {
      DebugPrint("control template row %d: index %d outside the %d controls", int(i), int(row.ControlIndex),
                 int(ControlCount));
      continue;
    }
    // Row positions are relative to the window: a row at X 20 in a window at X 100 lands at 120.
    const uint32_t at = PackPoint(X + row.X, Y + row.Y);
    const uint32_t size = PackPoint(row.Width, row.Height);
    tRef<tControl> control = CreateOfKind(row, at, size, *this);
    if (!control) continue;
    Controls[row.ControlIndex] = control;
    // Navigation may be absent. Its four slots are up, down, left and right, and a row that names
    // no neighbour stores -1.
    if (Navigation) {
      Navigation[row.ControlIndex][0] = row.Up;
      Navigation[row.ControlIndex][1] = row.Down;
      Navigation[row.ControlIndex][2] = row.Left;
      Navigation[row.ControlIndex][3] = row.Right;
    }
    if (auto* enterable = dynamic_cast<tEnterableControl*>(&*control))
      enterable->SetCaptionWidthPercent(row.CaptionPercent);
    control->SetFont(row.Font);
    // This has to come before SetFormat below, so that a position edit ends up with the caption
    // its format sets.
    control->SetCaption(TextOf(row.Texts, Language), true);
    // The display format also sets the caption of its rows.
    if (auto* position = dynamic_cast<tPositionEdit*>(&*control)) position->SetFormat(row.Flag);
    if (auto* selectable = dynamic_cast<tSelectableControl*>(&*control); selectable && row.HelpTexts.Texts)
      selectable->SetHelpText(TextOf(row.HelpTexts, Language));
  }
}
