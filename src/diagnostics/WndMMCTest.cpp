/*
 * Runs a write and read-back check on the memory card's folder and shows the outcome in labels.
 * The free functions do the file work and know nothing of the window; RunMMCTest calls them in
 * order (presence, write, read) and stores the outcome in Card and the captions. RunRequest starts
 * at 1, so the first Draw runs the test, and later runs come from key releases. Everything runs
 * synchronously inside the draw or key call, so the page does not respond until the file passes
 * end.
 */
#include "diagnostics/WndMMCTest.h"

#include <fcntl.h>

#include <string>

#include "diagnostics/WndTestPage.h"
#include "events/EventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "kernel/HostFile.h"
#include "kernel/PathsConfig.h"
#include "storage/flash/PackageFlash.h"
#include "windows/DialogPlacement.h"

namespace {

constexpr int32_t kCardEvents[] = {1};
constexpr int32_t kPatternRun = 2048;
constexpr int32_t kFlashEntry = 4;
constexpr int32_t kCardFillSlot = 5;
constexpr int32_t kCardFillColour = 6;
constexpr int32_t kStatusFont = 13;
constexpr int32_t kDetailsFont = 15;
constexpr int32_t kLabelFont = 14;
constexpr uint32_t kTextCentred = 1;

std::string CardFolder(int32_t card) {
  // Card numbers other than 0 give an empty folder, which IsCardPresent reports as absent.
  // Trailing slashes are cut because TestFilePath adds its own, but a lone "/" is kept.
  std::string folder = card == 0 ? GetCard0Directory() : "";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string TestFilePath(int32_t card) { return CardFolder(card) + "/Test.bin"; }

bool WritePass(const std::string& path) {
  const int32_t handle = PosixOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (handle < 0) return false;
  bool ok = true;
  // One write call per byte, 25600 in a full pass, stopping at the first that writes nothing. The
  // handle is closed either way, and a partial file stays until a later write pass truncates it.
  for (int32_t i = 0; i < kCardTestFileSize && ok; ++i) {
    const uint8_t byte = CardTestPatternByte(i);
    ok = PosixWrite(handle, &byte, 1) > 0;
  }
  PosixClose(handle);
  return ok;
}

bool ReadPass(const std::string& path) {
  const int32_t handle = PosixOpen(path.c_str(), O_RDONLY);
  if (handle < 0) return false;
  bool ok = true;
  for (int32_t i = 0; i < kCardTestFileSize && ok; ++i) {
    uint8_t byte = 0;
    // The read result is tested first, so a short file fails before the byte is compared.
    ok = PosixRead(handle, &byte, 1) > 0 && byte == CardTestPatternByte(i);
  }
  PosixClose(handle);
  // The file is removed after a mismatch too, so each read pass that opens it needs a new write
  // pass before it.
  PosixUnlink(path.c_str());
  return ok;
}

}  // namespace

// Offset 0 stands alone, so the runs are counted from offset 1: 2048 gives 2047 / 2048 = 0, even,
// so 0xFF; 2049 gives 1, odd, so 0x00. Both passes call this, so they cannot disagree about the
// pattern.
uint8_t CardTestPatternByte(int32_t offset) {
  if (offset <= 0) return 0x00;
  // Offsets 1..2048 are the first run of 0xFF.
  return ((offset - 1) / kPatternRun) % 2 == 0 ? 0xFF : 0x00;
}

bool IsCardPresent(int32_t card) {
  const std::string folder = CardFolder(card);
  if (folder.empty()) return false;
  tFindRecord record;
  const bool found = PosixFindFirst(&record, folder.c_str());
  // The search handle exists only after a successful find, so only then is it closed.
  if (found) PosixFindClose(&record);
  return found;
}

bool CardFileTest(int32_t card, bool read) {
  const std::string path = TestFilePath(card);
  return read ? ReadPass(path) : WritePass(path);
}

tWndMMCTest::tWndMMCTest(tWndTestPage& page) : tFactoryStepWindow(page, kCardTestId) {
  InterestList = kCardEvents;
  InterestCount = 1;
  tPackageFlash flash;
  int16_t devices = 0;
  flash.GetDeviceCount(&devices);
  // A negative device count becomes zero, since converting it to size_t would ask for a huge
  // vector.
  Formatted.assign(size_t(devices > 0 ? devices : 0), 0);
  flash.SetTestFlag(PollingOff);
}

tWndMMCTest::~tWndMMCTest() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndMMCTest::CreateControls() {
  const int16_t top = kStepMargin + kStepTitleHeight;
  // Label 2, the reason line, sits in the row between Card A and Card B, so the array order is not
  // the order on screen.
  const int16_t ys[kLabels] = {top, int16_t(top + 2 * (kStepLabelHeight + kStepGap)),
                               int16_t(top + kStepLabelHeight + kStepGap)};
  const char* const texts[kLabels] = {"Card A", "Card B", ""};
  for (int32_t i = 0; i < kLabels; ++i) {
    // "Card A: Passed" is wider than a 1.5-button label in the control
    // font: the result line gets the reason line's width.
    const int16_t width = i == 1 ? kStepLabelWidth : int16_t(3 * kStepLabelWidth);
    tRef<tLabel> label = tRef<tLabel>::New(PackPoint(X + kStepCentreX, Y + ys[i]),
                                           PackPoint(width, kStepLabelHeight), Graphics);
    if (label) SetStandardControlText(*label, tString(texts[i]));
    controls_[i] = tRef<tControl>(label);
  }
  Controls = controls_;
  ControlCount = kLabels;
}

void tWndMMCTest::OnOpen() {
  Focus = -1;
  Navigation = nullptr;
  Card.Passed = 0;
  Card.Performed = 0;
  if (tLabel* cardB = Label(1)) cardB->SetVisible(false);
  Title = tString("MMC Card Test");
  tLabel* cardA = Label(0);
  tLabel* reason = Label(2);
  if (!cardA || !reason) return;
  // MoveVertically takes a distance, so the current top is subtracted from the wanted one. Card A
  // must move first, because the reason line is placed one gap below its new bottom edge.
  cardA->MoveVertically(int16_t(Y + 76 - cardA->Y1));
  reason->MoveVertically(int16_t(cardA->Y2 + kStepGap - reason->Y1));
}

// The result starts as the failure of the stage about to run and improves only when that stage
// succeeds, so the reason text matches the stage that stopped the test.
eCardTestResult tWndMMCTest::RunMMCTest() {
  Card.ShownPassed = 0;
  eCardTestResult result = kCardNotPresent;
  tString reason;
  if (IsCardPresent(0)) {
    result = kCardWriteFailed;
    reason = tString("Failed write test");
    if (CardFileTest(0, false)) {
      result = CardFileTest(0, true) ? kCardPassed : kCardReadFailed;
      reason = result == kCardPassed ? tString() : tString("Failed read test");
    }
  } else {
    reason = tString("Failed to Initialize");
    if (Details) Card.Performed = 0;
  }
  Card.Passed = result == kCardPassed ? 1 : 0;
  Card.ShownPassed = Card.Passed;
  if (tLabel* label = Label(2)) label->SetCaption(reason, false);
  if (tLabel* label = Label(0))
    label->SetCaption(tString(Card.Passed ? "Card A: Passed" : "Card A: Failed"), false);
  // Cleared on every outcome, so Draw does not start the test again on each redraw after a
  // failure.
  RunRequest = 0;
  return result;
}

void tWndMMCTest::RunOnRelease(bool pressed) {
  if (pressed) return;
  RunMMCTest();
  RequestRedraw();
}

void tWndMMCTest::OnZoomInKey(bool pressed) {
  if (pressed) return;
  Details = Details ? 0 : 1;
  RequestRedraw();
}

void tWndMMCTest::DrawDetails() {
  tPackageGraphics& g = *Graphics;
  tString status("Test Not performed");
  if (Card.Performed && Card.Passed) status = tString("R/W Test Passed");
  if (Card.Performed && !Card.Passed) {
    status = tString("R/W Test FailedSector: ");
    status.Append(tString(int32_t(Card.Sector), false));
  }
  g.SelectFont(kStatusFont);
  g.DrawText(200, 115, status, kTextCentred, 0);
  g.SelectFont(kDetailsFont);
  tString polling("Polling: ");
  // The flag is inverted in the text: PollingOff at 0 reads "Polling: True".
  polling.Append(tString(PollingOff ? "False" : "True"));
  g.DrawText(X + kStepMargin, Y + kStepTitleHeight, polling, 0, 0);
  tString formatted("Formatted: ");
  // The empty check comes first because with no flash devices there is no element 0.
  formatted.Append(tString(!Formatted.empty() && Formatted[0] ? "True" : "False"));
  g.DrawText(200, 100, formatted, kTextCentred, 0);
}

void tWndMMCTest::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  if (EventGenerator().BlinkPhase() && !Card.ShownPassed) {
    // The fill slot is borrowed for the flash and put back after the box. The box goes down before
    // DrawControls so that the labels stay on top of it.
    g.SetColourDirect(kCardFillSlot, kFlashEntry);
    g.DrawBox(X, Y + kStepTitleHeight, X + Width - 1, Y + Height - 1, 0);
    g.SetColour(kCardFillSlot, kCardFillColour);
  }
  DrawControls(true, 0);
  g.SelectFont(kDetailsFont);
  g.SetClipRect({X, Y, int16_t(X + Width - 1), int16_t(Y + Height - 1)});
  if (Details) DrawDetails();
  g.SelectFont(kLabelFont);
  g.SetClipRect({X, Y, int16_t(X + Width - 1), int16_t(Y + Height - 1)});
  // The labels were drawn before this first run: show its result at once.
  if (RunRequest) {
    RunMMCTest();
    RequestRedraw();
  }
}

namespace {
tRef<tWindow> BuildCardTest(tWndTestPage& page) { return tRef<tWindow>(NewChildWindow<tWndMMCTest>(page)); }
}  // namespace

void RegisterCardTestStep() { SetFactoryTestBuilder(kStepCardTest, &BuildCardTest); }
