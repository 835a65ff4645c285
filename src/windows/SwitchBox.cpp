/*
 * Shows one text out of a list and turns through the list with LEFT and RIGHT, wrapping at both
 * ends. Each change of selection ends in Measure, which picks the font that fits the text between
 * the arrows; Draw then uses that font without measuring again. BeginEdit notes the selection and
 * EndEdit returns to it.
 */
#include "windows/SwitchBox.h"

#include <utility>

#include "graphics/FontServices.h"
#include "graphics/Layout.h"
#include "graphics/TextFlags.h"
#include "windows/Slider.h"

namespace {

constexpr int32_t kBoxValue = 8;
constexpr int32_t kBoxArrow = 16;
constexpr int32_t kValueFrameFill = 5;
constexpr int32_t kValueFill = 6;
constexpr int32_t kText = 7;
constexpr int32_t kSwitchBoxLeftArrowImage = 17;
constexpr int32_t kSwitchBoxRightArrowImage = 16;
constexpr int32_t kArrowRoom = 25;
constexpr int32_t kSlotShadowText = 3;
constexpr int32_t kSlotShadow = 4;
constexpr int32_t kSlotSelection10 = 10;
constexpr int32_t kSlotSelection12 = 12;
constexpr int32_t kSlotSelection15 = 15;
constexpr int32_t kDisabledText = 19;
constexpr int32_t kDisabledShadow = 0;
constexpr int32_t kHighlight = 206;

}  // namespace

tSwitchBox::tSwitchBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                       bool captionOnTop)
    : tEnterableControl(topLeft, size, graphics), CaptionOnTop(captionOnTop ? 1 : 0) {
  Enterable = 1;
  Selectable = 1;
  GetStandardFont(3, ItemFont);
  FittedFont = ItemFont;
}

void tSwitchBox::AddItem(const tString& text, bool enabled) {
  // The counters are 16-bit, as in the list box the items come from.
  if (Items.Count() >= tListBox::kMaxItems) return;
  tListItem item;
  item.Text = text;
  item.Enabled = enabled ? 1 : 0;
  Items.Insert(Items.Count(), std::move(item));
  ItemCount = int16_t(Items.Count());
  // The first item becomes the selection. ItemCount has to be up to date by now, because
  // SetSelection ignores an index at or past it.
  if (ItemCount == 1) SetSelection(0);
}

void tSwitchBox::SetSelection(int16_t index) {
  if (index < 0 || index >= ItemCount) return;
  Selected = index;
  Measure();
}

void tSwitchBox::Clear() {
  Items.Clear();
  ItemCount = 0;
  Selected = 0;
  TextWidth = TextHeight = 0;
}

// The check against Items also covers an old index that EndEdit brings back after Clear has
// emptied the list.
const tListItem* tSwitchBox::SelectedItem() const {
  return Selected >= 0 && Selected < Items.Count() ? &Items.At(Selected) : nullptr;
}

// Fits the text into the width less 25 pixels for the arrows, so a Width of 120 leaves 95. If
// fitting fails, the item font is used. The fitted text is dropped: Draw shows the full text in
// the fitted font.
void tSwitchBox::Measure() {
  const tListItem* item = SelectedItem();
  TextWidth = TextHeight = 0;
  FittedFont = ItemFont;
  if (!item) return;
  tString fitted;
  tShortPair size{};
  if (FitText(ItemFont, item->Text, int16_t(Width - kArrowRoom), Height, false, FittedFont, fitted, size) !=
      0)
    FittedFont = ItemFont;
  TextWidth = size.first;
  TextHeight = size.second;
}

// With three items LEFT goes from 0 to 2, and RIGHT from 2 to 0. Disabled items are not skipped.
bool tSwitchBox::OnLeftKey(bool pressed) {
  if (!pressed || ItemCount == 0) return false;
  Selected = int16_t(Selected > 0 ? Selected - 1 : ItemCount - 1);
  Measure();
  return false;
}

bool tSwitchBox::OnRightKey(bool pressed) {
  if (!pressed || ItemCount == 0) return false;
  Selected = int16_t(Selected + 1 < ItemCount ? Selected + 1 : 0);
  Measure();
  return false;
}

void tSwitchBox::BeginEdit(bool start) {
  tEnterableControl::BeginEdit(start);
  if (start) SelectedAtEditStart = Selected;
}

// Measures again because FittedFont still belongs to the text shown before the selection was put
// back.
void tSwitchBox::EndEdit() {
  tEnterableControl::EndEdit();
  Selected = SelectedAtEditStart;
  Measure();
}

void tSwitchBox::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  const int32_t top = CaptionOnTop ? DrawCaptionLine(g, *this, focused) : Y1;
  const int32_t middle = (top + Y2) / 2;
  g.SetColour(kSlotFill, kValueFrameFill);
  g.DrawBox(X1, top, X2, Y2, kBoxValue);
  g.SetColour(kSlotFill, kValueFill);
  g.DrawBox(X1 + 2, top + 2, X1 + 12, Y2 - 2, kBoxArrow);
  g.DrawBox(X2 - 12, top + 2, X2 - 2, Y2 - 2, kBoxArrow);
  g.SetColour(kSlotDraw, kValueFill);
  g.DrawVerticalSpan(X2 - 13, top, Y2);
  g.DrawImage(X1 + 5, middle - 4, kSwitchBoxLeftArrowImage);
  g.DrawImage(X2 - 9, middle - 4, kSwitchBoxRightArrowImage);
  if (const tListItem* item = SelectedItem()) {
    // The clip keeps a text that is still too wide off the arrow buttons.
    g.SetClipRect({int16_t(X1 + 13), int16_t(top + 2), int16_t(X2 - 14), int16_t(Y2 - 2)});
    g.SelectFont(FittedFont);
    g.SetColour(kSlotText, kText);
    uint32_t flags = kTextCentreVertically;
    // The selection colours apply only while editing; outside it the text is drawn plain, even
    // with the focus.
    if (Editing) flags |= Focused ? kTextSelectionColour : kTextSelectionColour | kTextSelection10;
    if (!item->Enabled) {
      flags |= kTextShadow;
      g.SetColour(kSlotShadowText, kDisabledText);
      g.SetColour(kSlotShadow, kDisabledShadow);
    }
    if (Editing) {
      g.SetColour(kSlotSelection10, kHighlight);
      g.SetColour(kSlotSelection12, kHighlight);
      g.SetColour(kSlotSelection15, kHighlight);
    }
    g.DrawText(X1 + 16, middle, item->Text, flags, 0);
  }
  g.RestoreState();
}
