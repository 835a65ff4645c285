/*
 * Draws one character set in one font as a grid of glyphs and lets the arrow keys page through
 * sets and fonts. The key handlers change only CharacterSet and FontId; Draw derives the captions,
 * the character codes and the glyphs from these two each time. The window handles the arrow keys
 * itself and does not pass them to its base class, so the two labels serve for display only.
 */
#include "settings/WndCharacterMap.h"

#include "graphics/FontEngine.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KeyCode.h"
#include "windows/Label.h"

namespace {

// Indexed by font id, so the order matters: id 15, shown first, is BOLD_12. Ids 28 to 57 have no
// entry and show as numbers.
constexpr const char* kFontNames[tWndCharacterMap::kNamedFonts] = {
    "PLAIN_START",     "PLAIN_5",         "PLAIN_7",          "PLAIN_8",
    "PLAIN_10",        "PLAIN_12",        "PLAIN_14",         "PLAIN_16",
    "PLAIN_19",        "PLAIN_22",        "PLAIN_END",        "BOLD_START",
    "BOLD_7",          "BOLD_8",          "BOLD_10",          "BOLD_12",
    "BOLD_16",         "BOLD_NUMERIC_22", "BOLD_NUMERIC_29",  "BOLD_NUMERIC_36",
    "BOLD_NUMERIC_48", "BOLD_NUMERIC_72", "BOLD_NUMERIC_130", "BOLD_END",
    "BLOCK_NUMERIC_5", "BLOCK_3x5",       "BLOCK_5x5",        "LAST"};
constexpr int32_t kMapMargin = 5, kMapGap = 5, kMapLabelHeight = 24, kMapTitleHeight = 25;
constexpr int32_t kMapCells = 16;
constexpr int32_t kMapLineColourEntry = 4;
constexpr int32_t kMapRepeatMs = 200;

// A unit that has no glyph of its own in any font (the controls and the
// halves of a surrogate pair), or none in the loaded faces, keeps its cell
// empty: the font's stand-in box in every such cell would read as a glyph.
bool DrawableUnit(int32_t fontId, uint16_t code) {
  // The first two rows of set 0 (codes 0 to 31) therefore stay empty, and so do the whole sets 216
  // to 223, which hold the surrogates.
  return code >= 0x20 && (code < 0xD800 || code > 0xDFFF) && FontHasGlyph(fontId, code);
}

}  // namespace

tRef<tWindow> tWndCharacterMap::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndCharacterMap>::New(record));
}

tWndCharacterMap::tWndCharacterMap(const tWindowCreationRecord& record) : tWindow(record) {
  X = 0;
  Y = 0;
  Width = 800;
  Height = 480;
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
  UpdateCoversScreen();
  Controls = controls_;
  Navigation = navigation_;
  ControlCount = 2;
  Focus = -1;
}

tString tWndCharacterMap::FontName(int32_t fontId) {
  if (fontId >= 0 && fontId < kNamedFonts) return tString(kFontNames[fontId]);
  return tString(fontId, false);
}

void tWndCharacterMap::CreateControls() {
  // Each label is 400 - 10 - 5 = 385 wide, which puts the second at x = 395.
  const int32_t width = 800 / 2 - 2 * kMapMargin - kMapGap;
  const int32_t xs[2] = {kMapMargin, kMapMargin + kMapGap + width};
  const char* captions[2] = {"CharSet: ", "Font: "};
  for (int32_t i = 0; i < 2; ++i) {
    tRef<tLabel> label =
        tRef<tLabel>::New(PackPoint(X + xs[i], Y + kMapMargin), PackPoint(width, kMapLabelHeight), Graphics);
    if (label) label->SetCaption(tString(captions[i]), false);
    controls_[i] = tRef<tControl>(label);
    // Each label is its own neighbour in all four directions, so navigation has nowhere to move.
    for (int16_t& entry : navigation_[i]) entry = int16_t(i);
  }
}

void tWndCharacterMap::OnOpen() {
  tInterfaceGroupManager groups;
  groups.SetKeyRepeat(ResourceId, kKeyUpArrow, 1, kMapRepeatMs);
  groups.SetKeyRepeat(ResourceId, kKeyDownArrow, 1, kMapRepeatMs);
}

void tWndCharacterMap::OnUpKey(bool pressed) {
  // Acts on the press, which the repeat set in OnOpen relies on. The bound matters because an
  // 8-bit CharacterSet would wrap from 255 to 0.
  if (pressed && CharacterSet < 255) ++CharacterSet;
}

void tWndCharacterMap::OnDownKey(bool pressed) {
  if (pressed && CharacterSet > 0) --CharacterSet;
}

void tWndCharacterMap::OnLeftKey(bool pressed) {
  // Acts on the release, so a key held down still moves by one font only.
  if (!pressed && FontId > 0) --FontId;
}

void tWndCharacterMap::OnRightKey(bool pressed) {
  if (!pressed && FontId < kLastFont) ++FontId;
}

void tWndCharacterMap::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  // The captions are renewed before the base class draws, so that it works with the current set
  // and font.
  if (controls_[0]) {
    tString caption("CharSet: ");
    caption.Append(tString(int16_t(CharacterSet), false));
    controls_[0]->SetCaption(caption, true);
  }
  if (controls_[1]) {
    tString caption("Font: ");
    caption.Append(FontName(FontId));
    controls_[1]->SetCaption(caption, true);
  }
  tWindow::Draw();

  tPackageGraphics& g = *Graphics;
  const int32_t y0 = Y + kMapTitleHeight;
  // Cells are 800 / 16 = 50 wide and 455 / 16 = 28 high; the division leaves 7 pixel rows over at
  // the bottom.
  const int32_t cellWidth = (Right - X + 1) / kMapCells;
  const int32_t cellHeight = (Bottom - y0 + 1) / kMapCells;
  g.SetClipRect({X, Y, Right, Bottom});
  g.SetColourDirect(kSlotDraw, kMapLineColourEntry);
  for (int32_t k = 0; k < kMapCells; ++k) {
    g.DrawHorizontalSpan(X, Right, y0 + cellHeight * k);
    g.DrawVerticalSpan(X + cellWidth * k, y0, Bottom);
  }
  // A font the graphics package does not have leaves every cell empty.
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  if (g.GetFontMetrics(FontId, lineHeight, topOffset, pixelSize, outline) != 0) return;
  g.SelectFont(FontId);
  for (int32_t r = 0; r < kMapCells; ++r)
    for (int32_t c = 0; c < kMapCells; ++c) {
      // The set is the high byte, the cell the low one: set 1, row 4, column 1 gives 256 + 64 + 1
      // = 321.
      const uint16_t code = uint16_t(CharacterSet * 256 + kMapCells * r + c);
      if (!DrawableUnit(FontId, code)) continue;
      g.DrawText(X + cellWidth * c, y0 + cellHeight * r, tString::FromUnit(MakeUnit(code)), 0, 0);
    }
}
