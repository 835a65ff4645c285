/*
 * Shows the stored burn-in runs as a table with pass verdicts, taking turns with a
 * falling-characters screen saver. OnOpen loads the newest records, the last of which is the run
 * in progress; the redraw event then rereads only that one. Rows counts the open run too, so loops
 * over completed runs stop at Rows - 2. Which view is shown depends on a draw count shared by all
 * instances of the page, not on time.
 */
#include "diagnostics/WndBurnInTest.h"

#include "device/ModelTable.h"
#include "diagnostics/BurnInScreenSaver.h"
#include "diagnostics/PackageTests.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr tBurnInRecord kNoRun{-1, 0, 0, 0};

// The shared display state: table or saver, and the draws of the current one.
struct tBurnInDisplay {
  bool Table = true;
  int32_t Draws = 0;
};
// Lives outside the page, so a page that is closed and opened again carries on with the same view
// and count.
tBurnInDisplay Display;

constexpr int32_t kRedrawEvent = kTestsRedrawEvent;
constexpr int32_t kAnswerClear = 1;

// Theme colours and boxes of the table.
constexpr int32_t kBackground = 6;
constexpr int32_t kLines = 7;
constexpr int32_t kFill = 5;
constexpr int32_t kText = 7;
constexpr int32_t kOutline = 9;
constexpr int32_t kBurnInOutlineSlot = 2;
constexpr int32_t kTableBox = 8;
constexpr uint32_t kRowFlags = kTextBottomAlign;

// The table's rows: headings, then a row every 25 pixels.
constexpr int32_t kColumn0 = 15;
constexpr int32_t kHeadingY = 124;
constexpr int32_t kFirstRowY = 149;
constexpr int32_t kRowPitch = 25;
constexpr int32_t kSecondsPerMinute = 60;

// A run passes with this many cycles and fewer misses.
constexpr int16_t kPassCycles = 320;
constexpr int16_t kMostMisses = 5;

// The question's box and its answers.
constexpr int32_t kQuestionBox = 74;
constexpr int32_t kYesPhrase = 1408;
constexpr int32_t kNoPhrase = 1409;

struct tSummary {
  int16_t X1, Y1, X2, Y2;
  const char* Caption;
};
constexpr tSummary kFourHourBox{15, 50, 385, 92, "4 Hours"};
constexpr tSummary kEightHourBox{415, 50, 770, 92, "8 Hours"};

int32_t TextWidth(int32_t font, const char* text) {
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(font, tString(text), false, size);
  return size.first;
}

tString Ratio(const tBurnInRecord& record) {
  tString text(record.FixCycles, false);
  text.AppendChar('/');
  text.Append(tString(record.Cycles, false));
  return text;
}

tString Minutes(const tBurnInRecord& record) {
  // Whole minutes, rounded down: a counter of 3599 gives 59.
  return tString(int16_t(record.RunCounter / kSecondsPerMinute), false);
}

}  // namespace

// --- The record array -------------------------------------------------------------

void tBurnInRecordArray::Set(int32_t index, const tBurnInRecord& record) {
  if (index < 0) return;
  // Writing past the end fills the gap: Set(3, ...) on an empty array also creates slots 0 to 2,
  // each holding kNoRun.
  if (index >= Count()) records_.resize(size_t(index) + 1, kNoRun);
  records_[size_t(index)] = record;
}

tBurnInRecord tBurnInRecordArray::Get(int32_t index) const {
  // An index outside the array answers kNoRun, whose 0 cycles make RunPassed treat it as failed.
  return index >= 0 && index < Count() ? records_[size_t(index)] : kNoRun;
}

// --- The page ---------------------------------------------------------------------

tWndBurnInTest::tWndBurnInTest(const tWindowCreationRecord& record) : tWindow(record) {
  // Static because InterestList keeps a pointer to the array after the constructor returns.
  static constexpr int32_t kEvents[] = {kRedrawEvent};
  OpenRecord = kNoRun;
  InterestList = kEvents;
  InterestCount = 1;
}

tWndBurnInTest::~tWndBurnInTest() { Records.Clear(); }

tRef<tWindow> tWndBurnInTest::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndBurnInTest>::New(record));
}

bool tWndBurnInTest::ShowsTable() { return Display.Table; }

void tWndBurnInTest::ResetDisplayForTest() {
  Display = tBurnInDisplay();
  FallingCharacters().Reset();
}

void tWndBurnInTest::OnOpen() {
  Title = tString("Burn-In");
  // Past kMostRows only the newest records are loaded: with two too many, reading starts at record
  // 2. Each is read into OpenRecord, so after the loop it holds the last one, the run in progress.
  const int16_t n = tPackageTests::CountTestRecords();
  Rows = n;
  OpenIndex = int16_t(n - 1);
  int16_t first = 0;
  if (n > kMostRows) {
    Rows = kMostRows;
    first = int16_t(n - kMostRows);
  }
  Records.Clear();
  for (int16_t row = 0; row < Rows; ++row)
    if (tPackageTests::ReadTestRecord(int16_t(first + row), OpenRecord) == kTestRecordFound)
      Records.Append(OpenRecord);
  ExitCount = 0;
}

void tWndBurnInTest::OnEvent(int32_t event) {
  if (event != kRedrawEvent) return;
  if (tPackageTests::ReadTestRecord(OpenIndex, OpenRecord) == kTestRecordFound)
    Records.Set(OpenIndex, OpenRecord);
}

void tWndBurnInTest::OnExitKey(bool pressed) {
  if (pressed) return;
  // Counts releases of the key; the question comes at release kExitsBeforeQuestion + 1.
  // OnDialogResult sets the count back to 0 whatever the answer.
  if (++ExitCount <= kExitsBeforeQuestion) return;
  const tString buttons[kPopupButtonSlots] = {tString(GetPhrase(kYesPhrase, Language)),
                                              tString(GetPhrase(kNoPhrase, Language)), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, tString("Clear History"),
                               tString("Do you wish to clear all Burn-In History?"), kQuestionBox, 0, true,
                               int16_t(1), buttons, false, false, helps);
}

void tWndBurnInTest::OnPagesKey(bool pressed) {
  if (pressed) return;
  // Nothing else reaches the EMI page in burn-in mode; the runs go on
  // counting behind it.
  tInterfaceGroupManager().OpenGroup(kTestPagesMode, kEMITestEntry);
}

void tWndBurnInTest::OnDialogResult(int32_t result) {
  ExitCount = 0;
  if (result != kAnswerClear) return;
  tPackageTests::ClearBurnInHistory();
  // The page's copies are emptied along with the stored history. The one row left is the "Now"
  // row, and the next run is expected in slot 0.
  Records.Clear();
  OpenRecord = kNoRun;
  OpenIndex = 0;
  Rows = 1;
}

// Both conditions must hold: 316/320 passes with 4 misses, 315/320 fails with 5, and 319/319 fails
// for too few cycles.
bool tWndBurnInTest::RunPassed(const tBurnInRecord& record) {
  return record.Cycles - record.FixCycles < kMostMisses && record.Cycles >= kPassCycles;
}

// Four completed runs plus the open one make 5 rows, and eight make 9. With 9 rows the completed
// runs are 0 to 7: a failure in run 2 costs only the eight-hour verdict, one in run 4 or later
// costs both.
tWndBurnInTest::tVerdicts tWndBurnInTest::Verdicts() const {
  tVerdicts verdicts{Rows >= 5, Rows >= 9};
  for (int32_t i = 0; i <= Rows - 2; ++i) {
    if (RunPassed(Records.Get(i))) continue;
    verdicts.EightHours = false;
    // One of the last four completed runs.
    if (i >= Rows - 5) verdicts.FourHours = false;
  }
  return verdicts;
}

// --- Drawing ---------------------------------------------------------------------

void tWndBurnInTest::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  // The draw that reaches kDrawsEach resets the count and already shows the other view. Draws
  // skipped by the check above are not counted.
  if (Display.Draws++ == kDrawsEach - 1) {
    Display.Draws = 0;
    Display.Table = !Display.Table;
  }
  DrawFrame(true, 0, -1, 0, false, 0, 0, false);
  tPackageGraphics& g = *Graphics;
  if (!Display.Table) {
    FallingCharacters().DrawFrame(g, {X, Y, Right, Bottom});
    g.SetColour(kSlotFill, kBackground);
    return;
  }
  if (ProductHasGps()) DrawTable();
}

void tWndBurnInTest::DrawTable() {
  tPackageGraphics& g = *Graphics;
  const int32_t font = WindowMetrics.ControlFont;
  g.SetColour(kSlotFill, kBackground);
  g.DrawBox(X, Y, Right, Bottom, kTableBox);
  g.SetClipRect({X, Y, Right, Bottom});
  g.SelectFont(font);
  g.SetColour(kSlotDraw, kLines);
  g.SetColour(kSlotFill, kFill);
  g.SetColour(kSlotText, kText);
  g.SetColour(kBurnInOutlineSlot, kOutline);
  const int32_t x0 = X + kColumn0;
  // Column positions come from measured text, so they follow the font. "000/000 " reserves room
  // for three digits on each side of the ratio.
  const int32_t x1 = x0 + TextWidth(font, "Test ");
  const int32_t x2 = x1 + TextWidth(font, "000/000 ");
  const int32_t x3 = x2 + TextWidth(font, "Time ");
  auto text = [&](int32_t x, int32_t y, const tString& value) { g.DrawText(x, Y + y, value, kRowFlags, 0); };
  text(x0, kHeadingY, tString("Test"));
  text(x1, kHeadingY, tString("Ratio"));
  text(x2, kHeadingY, tString("Time"));
  text(x3, kHeadingY, tString("Results"));
  int32_t y = kFirstRowY;
  // Leaves y at the line below the last completed run, where the "Now" row goes: 149 with one row,
  // 349 with nine.
  for (int32_t i = 0; i <= Rows - 2; ++i, y += kRowPitch) {
    const tBurnInRecord record = Records.Get(i);
    text(x0, y, tString(int16_t(i + 1), false));
    text(x1, y, Ratio(record));
    text(x2, y, Minutes(record));
    text(x3, y, tString(RunPassed(record) ? "Passed" : "Failed"));
  }
  text(x0, y, tString("Now"));
  text(x1, y, Ratio(OpenRecord));
  text(x2, y, Minutes(OpenRecord));
  text(x3, y, tString("Testing"));

  const tVerdicts verdicts = Verdicts();
  // A verdict also reads "Failed" while there are still too few completed runs to judge.
  for (const auto& [box, passed] :
       {std::pair{kFourHourBox, verdicts.FourHours}, {kEightHourBox, verdicts.EightHours}}) {
    g.DrawBox(X + box.X1, Y + box.Y1, X + box.X2, Y + box.Y2, kTableBox);
    // The text helper adds Y but not X, so X is added here and the box's Y1 is passed as it is.
    text(X + box.X1 + 15, box.Y1, tString(box.Caption));
    text(X + box.X1 + 15, box.Y2 - 5, tString(passed ? "Passed" : "Failed"));
  }
  g.SetColour(kSlotFill, kBackground);
}
