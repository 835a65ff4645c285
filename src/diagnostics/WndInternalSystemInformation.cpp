/*
 * Shows memory, resource and message usage, a graph of recorded samples, the latest trace lines
 * and a clock field that stays locked until a key order is entered. The controls come from a
 * constant table. OnOpen locks the field and fills the trace list once, while Draw renews the
 * usage labels each time and paints the graph over the finished window. The zoom keys feed
 * CountRelease, which calls Unlock when the order is complete; ENTER and EXIT clear the count.
 * Once unlocked, releasing ENTER passes the clock value to the shared test data.
 */
#include "diagnostics/WndInternalSystemInformation.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "diagnostics/TestsData.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "windows/Button.h"
#include "windows/ControlTemplates.h"
#include "windows/ListBox.h"
#include "windows/MaskEdit.h"

namespace {

// One text per language index; a language without its own shows the first.
constexpr int32_t kTextSlots = kNoLanguageChosen + 1;
// Only the first slot gets the text; the remaining pointers are null through aggregate
// initialisation, which is how a language without its own text is recognised.
#define FW_ENGLISH(name, text) constexpr const char* const name[kTextSlots] = {text}
FW_ENGLISH(kTitle, "Internal System Information");
FW_ENGLISH(kCpuClockText, "CPU Clock (MHz)");
FW_ENGLISH(kThreadTimesText, "Debug Thread Times");
FW_ENGLISH(kNmea2000Text, "Debug NMEA 2000");
FW_ENGLISH(kResourcesText, "Resources");
FW_ENGLISH(kMailboxesText, "Mailboxes");
FW_ENGLISH(kHistoryText, "History");
FW_ENGLISH(kHeapText, "Heap");
FW_ENGLISH(kDebugDataText, "Debug Data");
FW_ENGLISH(kNoText, "");
#undef FW_ENGLISH

using W = tWndInternalSystemInformation;

constexpr int16_t kCheckBoxWidth = 300;

// {kind, index, up, down, left, right, format, font, caption width, x, y,
// width, height, texts, help texts}; the title row takes slot 3's place.
// The two check boxes run on towards the window's right edge, so that their
// captions show whole beside the check mark.
constexpr tControlTemplate kTemplate[W::kControlCount] = {
    {kControlNumberEdit, W::kCpuClock, 0, 14, 0, 1, 0, 15, 0, 8, 32, 141, 49, kCpuClockText, nullptr},
    {kControlCheckBox, W::kThreadTimes, 1, 2, 0, 1, 0, 7, 0, 163, 34, kCheckBoxWidth, 21, kThreadTimesText,
     nullptr},
    {kControlCheckBox, W::kNmea2000Debug, 1, 14, 0, 2, 0, 7, 0, 163, 64, kCheckBoxWidth, 25, kNmea2000Text,
     nullptr},
    {kTemplateWindowTitle, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kTitle, nullptr},
    {kControlLabel, W::kResourcesUsed, 0, 0, 0, 0, 0, 15, 0, 144, 128, 97, 21, kNoText, nullptr},
    {kControlLabel, W::kResourcesPeak, 0, 0, 0, 0, 0, 15, 0, 144, 152, 93, 25, kNoText, nullptr},
    {kControlFrame, W::kResourcesFrame, 0, 0, 0, 0, 0, 15, 0, 132, 104, 137, 81, kResourcesText, nullptr},
    {kControlLabel, W::kMessagesUsed, 0, 0, 0, 0, 0, 15, 0, 24, 128, 89, 25, kNoText, nullptr},
    {kControlLabel, W::kMessagesPeak, 0, 0, 0, 0, 0, 15, 0, 24, 152, 89, 25, kNoText, nullptr},
    {kControlFrame, W::kMessagesFrame, 0, 0, 0, 0, 0, 15, 0, 8, 104, 117, 81, kMailboxesText, nullptr},
    {kControlFrame, W::kHistoryFrame, 0, 0, 0, 0, 0, 15, 0, 8, 200, 189, 265, kHistoryText, nullptr},
    {kControlLabel, W::kArenaUsed, 0, 0, 0, 0, 0, 15, 0, 292, 128, 161, 21, kNoText, nullptr},
    {kControlLabel, W::kArenaPeak, 0, 0, 0, 0, 0, 15, 0, 292, 152, 161, 25, kNoText, nullptr},
    {kControlFrame, W::kArenaFrame, 0, 0, 0, 0, 0, 15, 0, 280, 104, 185, 81, kHeapText, nullptr},
    {kControlListBox, W::kTraceList, 2, 14, 14, 14, 0, 15, 0, 204, 196, 265, 269, kDebugDataText, nullptr},
};

// The releases that unlock the clock field, in order (true: ZOOM IN).
constexpr bool kUnlockOrder[W::kUnlockLength] = {false, true, true, false};

constexpr int32_t kGraphColour = 7;
constexpr uint32_t kSizeTextFlags = kTextCentre | kTextOutline;
// A sample is scaled in sixteenths, so that the product stays small.
constexpr uint32_t kScaleShift = 4;

// The scale of the ring's samples: the arena's size for its byte counts.
uint32_t RingScale(int32_t kind) {
  // A result of 0 means that there is no scale, and DrawHistory then draws no bars; any other kind
  // ends there too.
  switch (kind) {
    case kRingArenaBytes: return uint32_t(GetArenaCapacity());
    case kRingResources: return 200;
    case kRingQueuedMessages: return 100;
    default: return 0;
  }
}

tString Numbered(uint32_t value, const char* suffix) {
  tString text(value, false);
  text.Append(tString(suffix));
  return text;
}

}  // namespace

// The buffer is allocated before the lock is taken, so the lock is held just for the copy and the
// index that belongs to it.
void CopyTraceLinesNewestFirst(tString (&lines)[kTraceLineCount]) {
  // The raw lines are copied under the lock and made texts outside it.
  std::vector<char> copy(size_t(kTraceLineCount) * kTraceLineSize);
  int32_t next = 0;
  {
    tKernelLockScope lock;
    std::memcpy(copy.data(), TraceRing.lines, copy.size());
    next = TraceRing.writeIndex;
  }
  for (int32_t i = 0; i < kTraceLineCount; ++i) {
    // The write index names the slot to be filled next, so the newest line is the one before it.
    // With 10 lines and an index of 3 the order is 2, 1, 0, 9 and so on down to 3. Adding the line
    // count first keeps the dividend from going negative.
    const char* line = &copy[size_t((next + kTraceLineCount - 1 - i) % kTraceLineCount) * kTraceLineSize];
    // A line may fill its slot without a terminating zero, so the length is bounded by the slot
    // size.
    lines[i] = tString(line, int32_t(strnlen(line, kTraceLineSize)));
  }
}

// Right and Bottom are the last pixels inside the window, hence kSize - 1. DrawHistory clips to
// them, so they must change together with Width and Height.
tWndInternalSystemInformation::tWndInternalSystemInformation(const tWindowCreationRecord& record)
    : tWindow(record) {
  X = Y = 0;
  Width = Height = kSize;
  Right = Bottom = kSize - 1;
  UpdateCoversScreen();
  Focusable = 1;
}

// The control array is a member and is destroyed before the base class part, so the base's pointer
// and count are cleared here.
tWndInternalSystemInformation::~tWndInternalSystemInformation() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndInternalSystemInformation::Create(const tWindowCreationRecord& record,
                                                    const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndInternalSystemInformation>::New(record));
}

// Gives null both for an empty slot and for a control of another type, so callers test the result
// before using it.
tNumberEdit* tWndInternalSystemInformation::ClockEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kCpuClock].Get());
}

// The range check comes before the array access, so an index outside the table gives null.
tCheckBox* tWndInternalSystemInformation::Box(int16_t index) const {
  return index >= 0 && index < kControlCount ? dynamic_cast<tCheckBox*>(controls_[index].Get()) : nullptr;
}

tListBox* tWndInternalSystemInformation::TraceList() const {
  return dynamic_cast<tListBox*>(controls_[kTraceList].Get());
}

tString tWndInternalSystemInformation::LabelText(int16_t index) const {
  return index >= 0 && index < kControlCount && controls_[index] ? controls_[index]->Caption : tString();
}

// CreateControlsFromTable receives nothing but the table, so the arrays and the count it works
// with have to be set first.
void tWndInternalSystemInformation::CreateControls() {
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = navigation_;
  CreateControlsFromTable(kTemplate);
}

// Each opening locks the clock field again and forgets a half-keyed order. The trace lines are a
// copy from this moment; Draw does not renew them.
void tWndInternalSystemInformation::OnOpen() {
  Unlocked = 0;
  SequenceCount = 0;
  if (tListBox* list = TraceList()) {
    list->Clear();
    list->SetCaption(tString("DbgPrintf"), false);
    tString lines[kTraceLineCount];
    CopyTraceLinesNewestFirst(lines);
    for (const tString& line : lines) list->AddItem(line, true, false);
  }
  // The box keeps its slot in the table but is hidden, and OnControlChanged ignores its index.
  if (controls_[kNmea2000Debug]) controls_[kNmea2000Debug]->SetVisible(false);
  if (tCheckBox* box = Box(kThreadTimes)) box->Ticked = DebugOptions[0].load() ? 1 : 0;
  if (tNumberEdit* clock = ClockEdit()) {
    // The range is set before the value; its upper end is the largest signed 32-bit number.
    clock->SetRange(0, 2147483647, 0, false);
    clock->SetValue(0);
    // Locked: ENTER on the field does nothing until the order is keyed.
    clock->Editable = 0;
  }
}

// Takes the tick over into the debug option at once; OnOpen reads the same option back, so the box
// shows the current state at the next opening.
void tWndInternalSystemInformation::OnControlChanged(int32_t index) {
  if (index != kThreadTimes) return;
  if (tCheckBox* box = Box(kThreadTimes)) DebugOptions[0].store(box->Ticked ? 1 : 0);
}

// --- Keys and the unlocking ------------------------------------------------------

bool tWndInternalSystemInformation::OnEnterKey(bool pressed) {
  // Press and release both break off a half-keyed order.
  SequenceCount = 0;
  // The value is read from the field before the base class handles the key.
  if (Unlocked && !pressed)
    if (tNumberEdit* clock = ClockEdit()) TestsData().SetCpuClock(clock->GetIntValue());
  return tWindow::OnEnterKey(pressed);
}

void tWndInternalSystemInformation::OnExitKey(bool pressed) {
  // Like ENTER, this key breaks off the order, so the four zoom releases have to follow each other
  // without either key between them.
  SequenceCount = 0;
  if (Unlocked) tWindow::Close();
  tWindow::OnExitKey(pressed);
}

// Only releases count towards the order. The key still goes on to the base class, press and
// release alike.
void tWndInternalSystemInformation::OnZoomInKey(bool pressed) {
  if (!pressed) CountRelease(true);
  tWindow::OnZoomInKey(pressed);
}

void tWndInternalSystemInformation::OnZoomOutKey(bool pressed) {
  if (!pressed) CountRelease(false);
  tWindow::OnZoomOutKey(pressed);
}

// SequenceCount is the index of the release expected next and stays below kUnlockLength between
// calls. ZOOM OUT, IN, IN, OUT takes it through 1, 2 and 3, and the fourth release unlocks. A
// wrong release sets it to 0 and is not itself taken as the start of a new order: after OUT, OUT
// the next one expected is OUT again.
void tWndInternalSystemInformation::CountRelease(bool zoomIn) {
  if (kUnlockOrder[SequenceCount] != zoomIn) {
    SequenceCount = 0;
    return;
  }
  if (++SequenceCount < kUnlockLength) return;
  SequenceCount = 0;
  Unlock();
}

// The field gets the focus and becomes editable before editing begins. The window's own Editing
// flag is then copied from the field, so that the two agree on whether an edit is running.
void tWndInternalSystemInformation::Unlock() {
  Unlocked = 1;
  tNumberEdit* clock = ClockEdit();
  if (!clock) return;
  FocusControl(kCpuClock);
  clock->SetFocus(true);
  clock->Editable = 1;
  clock->BeginEdit(true);
  Editing = clock->Editing;
  Redraw();
}

// --- Drawing ---------------------------------------------------------------------

void tWndInternalSystemInformation::Draw() {
  // DrawHistory uses Graphics without a test of its own and relies on this one.
  if (Hidden || DrawingSuppressed || !Graphics) return;
  const struct {
    int16_t Index;
    uint32_t Value;
    const char* Suffix;
  } labels[] = {
      {kMessagesUsed, uint16_t(kHostMessagesInUse), " Used"},
      {kMessagesPeak, uint16_t(kHostMessagesPeak), " Peak"},
      {kResourcesUsed, uint16_t(kHostResourcesInUse), " Used"},
      {kResourcesPeak, uint16_t(kHostResourcesPeak), " Peak"},
      {kArenaUsed, uint32_t(GetArenaUsage()), " Used"},
      {kArenaPeak, uint32_t(GetArenaPeak()), " Peak"},
  };
  // The captions are set before the base class draws, so that this same draw shows the new
  // numbers.
  for (const auto& label : labels)
    if (controls_[label.Index])
      controls_[label.Index]->SetCaption(Numbered(label.Value, label.Suffix), false);
  tWindow::Draw();
  // Comes last because the bars and the size text lie on top of the history frame.
  DrawHistory();
}

// Bars run from the right edge to the left, one pixel per sample, starting at RingHead and
// stepping back through the ring; index 0 wraps to the last slot. The walk ends at RingTail, which
// is not drawn, or when the frame is full. Equal head and tail mean no bars.
void tWndInternalSystemInformation::DrawHistory() {
  tControl* frame = controls_[kHistoryFrame].Get();
  if (!frame) return;
  tPackageGraphics& g = *Graphics;
  const tRect area = frame->GetRect();
  tTestsData& data = TestsData();
  // Held until the end of the method, so that the ring and its kind cannot change during the walk.
  tLockScope lock(data.Lock());
  const uint32_t scale = RingScale(data.SampleKind) >> kScaleShift;
  // The tallest bar starts at y2 - 2 - height, which is y1 + 9, and so leaves the frame's top edge
  // free.
  const int32_t height = area.y2 - area.y1 - 11;
  g.SetClipRect({X, Y, Right, Bottom});
  g.SetColour(kSlotDraw, kGraphColour);
  // A ring without a scale (no arena yet) draws no bars.
  for (int32_t i = data.RingHead, x = area.x2 - 2; scale != 0 && i != data.RingTail && x >= area.x1 + 2;
       i = i == 0 ? kSampleRingSize - 1 : i - 1, --x) {
    // With a height of 240 and a scale of 200, the scale becomes 200 >> 4 = 12; a sample of 100
    // becomes 6 and gives a bar of 240 * 6 / 12 = 120. Samples below 16 become 0 and draw nothing,
    // and a bar taller than the height is left out, not cut.
    const uint64_t bar = uint64_t(height) * (uint32_t(data.Samples[i]) >> kScaleShift) / scale;
    if (bar > 0 && bar <= uint64_t(height)) g.DrawVerticalSpan(x, area.y2 - 2 - int32_t(bar), area.y2 - 2);
  }
  // The text in the middle is the arena's capacity whichever kind of sample the ring holds, and it
  // is clipped to the frame.
  g.SetClipRect(area);
  g.SelectFont(frame->FontId);
  g.DrawText((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2, tString(uint32_t(GetArenaCapacity()), false),
             kSizeTextFlags, 0);
}
