/*
 * Builds a keypad-shaped page of buttons from a constant table and lights each one while its key
 * is held. CreateControls stores the buttons by key number, the key handlers go through Show,
 * which sets that button's focus and asks for a redraw, and Draw paints from that flag. OnOpen
 * turns key-test mode on in the group manager and Close turns it off, so the two must stay paired.
 */
#include "diagnostics/WndKeyTest.h"

#include "device/ModelTable.h"
#include "diagnostics/WndTestPage.h"
#include "groups/InterfaceGroupManager.h"
#include "windows/DialogPlacement.h"

namespace {

constexpr int16_t kColumnCentre = kStepCentreX;
// Half of what 799 leaves after two buttons, two margins and the gap between the columns;
// kColumnRight is derived from it, so both columns move together.
constexpr int16_t kColumnLeft = (799 - 2 * (kStepButtonWidth + kStepMargin) - kStepGap) / 2;
constexpr int16_t kColumnRight = kColumnLeft + kStepButtonWidth + kStepGap;
constexpr int16_t kRowZoomOut = kStepMargin + kStepTitleHeight;
constexpr int16_t kRowPages = kRowZoomOut + kStepButtonHeight + kStepGap;
constexpr int16_t kRowUp = kRowPages + kStepButtonHeight + 2 * kStepGap;
constexpr int16_t kRowLeft = kRowUp + kStepButtonHeight + kStepGap;
constexpr int16_t kRowDown = kRowLeft + kStepButtonHeight + kStepGap;
constexpr int16_t kRowMenu = kRowDown + kStepButtonHeight + 2 * kStepGap;
constexpr int16_t kRowPower = kRowMenu + kStepButtonHeight + 2 * kStepGap;

struct tKeyButtonRow {
  int32_t Key;
  const char* Caption;
  int16_t X, Y;
};
// In the order the buttons are built.
constexpr tKeyButtonRow kKeyButtons[] = {
    {tWndKeyTest::kZoomOut, "ZOUT", kColumnCentre, kRowZoomOut},
    {tWndKeyTest::kPages, "Pages", kColumnLeft, kRowPages},
    {tWndKeyTest::kZoomIn, "ZIN", kColumnRight, kRowPages},
    {tWndKeyTest::kUp, "Up", kColumnCentre, kRowUp},
    {tWndKeyTest::kLeft, "Left", kColumnLeft, kRowLeft},
    {tWndKeyTest::kRight, "Right", kColumnRight, kRowLeft},
    {tWndKeyTest::kDown, "Down", kColumnCentre, kRowDown},
    {tWndKeyTest::kMenu, "MENU", kColumnLeft, kRowMenu},
    {tWndKeyTest::kEnter, "ENT", kColumnRight, kRowMenu},
    {tWndKeyTest::kPower, "PWR", kColumnRight, kRowPower},
};

}  // namespace

tWndKeyTest::tWndKeyTest(tWndTestPage& page) : tFactoryStepWindow(page, kKeyTestId) {}

tWndKeyTest::~tWndKeyTest() {
  // The base destructor runs after controls_ and navigation_ are gone, so the base's pointers into
  // them are cleared here.
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  Navigation = nullptr;
  ControlCount = 0;
}

void tWndKeyTest::CreateControls() {
  for (const tKeyButtonRow& row : kKeyButtons) {
    tRef<tButton> button = tRef<tButton>::New(PackPoint(X + row.X, Y + row.Y),
                                              PackPoint(kStepButtonWidth, kStepButtonHeight), Graphics);
    if (button) SetStandardControlText(*button, tString(row.Caption));
    // Indexed by key, not by table position: kAux and kExit have no row, so their slots stay null
    // and Button returns null for them.
    controls_[row.Key] = tRef<tControl>(button);
    for (int16_t& to : navigation_[row.Key]) to = int16_t(row.Key);
  }
  Controls = controls_;
  Navigation = navigation_;
  ControlCount = kSlots;
}

void tWndKeyTest::OnOpen() {
  tInterfaceGroupManager::SetKeyTestMode(1);
  Focus = -1;
  // Drops the table CreateControls installed: with no focus and no navigation, arrow keys light
  // their own buttons instead of moving a focus.
  Navigation = nullptr;
  if (!ProductHasChart())
    if (tButton* pages = Button(kPages)) SetStandardControlText(*pages, tString("MODE"));
}

void tWndKeyTest::Close() {
  tInterfaceGroupManager::SetKeyTestMode(0);
  tWindow::Close();
}

tButton* tWndKeyTest::Button(int32_t key) const {
  if (key < 0 || key >= kSlots) return nullptr;
  return static_cast<tButton*>(controls_[key].Get());
}

void tWndKeyTest::Show(int32_t key, bool pressed) {
  if (tButton* button = Button(key)) button->SetFocus(pressed);
  RequestRedraw();
}

// Each held key's button is drawn lit, however many are held: the window's
// one focused control cannot show that.
void tWndKeyTest::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  for (tRef<tControl>& control : controls_) {
    auto* button = static_cast<tButton*>(control.Get());
    if (!button) continue;
    Graphics->SetClipRect(button->GetRect());
    button->Draw(button->Focused != 0);
  }
}

void tWndKeyTest::OnPagesKey(bool pressed) {
  Show(kPages, pressed);
  // Leaving on the release lets the press be shown first.
  if (!pressed) Leave();
}

namespace {
tRef<tWindow> BuildKeyTest(tWndTestPage& page) { return tRef<tWindow>(NewChildWindow<tWndKeyTest>(page)); }
}  // namespace

void RegisterKeyTestStep() { SetFactoryTestBuilder(kStepKeyTest, &BuildKeyTest); }
