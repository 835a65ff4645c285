/*
 * Sends one frame on the CAN bus, waits for it to come back and writes the outcome into the page's
 * text fields. CreateControls fills controls_ by the slots of eControl, and SetField and FieldText
 * reach the fields through the same slots. RunCANTest does the whole exchange inside the calling
 * key handler, which is held until the test ends. TransmitOk and ReceiveOk keep the last result
 * and start again from 0 with each run.
 */
#include "diagnostics/WndCANTest.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "diagnostics/WndTestPage.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Trace.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"
#include "windows/Label.h"

namespace {

constexpr int32_t kCanEvents[] = {1};
constexpr uint8_t kCanPort = 0;
constexpr char kCanTestData[8] = {'C', 'A', 'N', 'T', 'E', 'S', 'T', '.'};

constexpr int16_t kButtonWidth = 150, kButtonHeight = 40;
constexpr int16_t kFieldWidth = 250, kFieldHeight = 60;
constexpr int16_t kButtonX = kStepMargin + kStepGap;
constexpr int16_t kButtonY = kStepMargin + kStepTitleHeight + kStepGap;
constexpr int16_t kStatusY = kButtonY + kButtonHeight + 4 * kStepGap;
// Leaves the same margin at the right of an 800-pixel page as kButtonX leaves at the left.
constexpr int16_t kFrameWidth = 800 - kButtonX - (kStepMargin + kStepGap);
constexpr int16_t kFrameHeight = 2 * kStepGap + kFieldHeight + 40;
constexpr int16_t kTransmitY = kStatusY + kFieldHeight + 4 * kStepGap;
constexpr int16_t kReceiveY = kTransmitY + kFrameHeight + 4 * kStepGap;

tString Decimal(int64_t value) { return tString(int32_t(value), false); }

}  // namespace

tWndCANTest::tWndCANTest(tWndTestPage& page) : tFactoryStepWindow(page, kCanTestId) {
  InterestList = kCanEvents;
  InterestCount = 1;
}

// controls_ is a member and is gone before the base destructor runs, so the base's pointer and
// count are cleared here.
tWndCANTest::~tWndCANTest() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndCANTest::CreateControls() {
  auto field = [&](int32_t index, int16_t x, int16_t y, const char* caption) {
    tRef<tTextEdit> edit = tRef<tTextEdit>::New(PackPoint(X + x, Y + y), PackPoint(kFieldWidth, kFieldHeight),
                                                Graphics, 0, this, true);
    if (edit) SetStandardControlText(*edit, tString(caption));
    controls_[index] = tRef<tControl>(edit);
  };
  auto frame = [&](int32_t index, int16_t y, const char* caption) {
    tRef<tFrame> box =
        tRef<tFrame>::New(PackPoint(X + kButtonX, Y + y), PackPoint(kFrameWidth, kFrameHeight), Graphics);
    if (box) SetStandardControlText(*box, tString(caption));
    controls_[index] = tRef<tControl>(box);
  };
  tRef<tButton> button = tRef<tButton>::New(PackPoint(X + kButtonX, Y + kButtonY),
                                            PackPoint(kButtonWidth, kButtonHeight), Graphics);
  if (button) SetStandardControlText(*button, tString("Test"));
  controls_[kTestButton] = tRef<tControl>(button);
  field(kStatus, kButtonX, kStatusY, "CAN Status");
  frame(kTransmitFrame, kTransmitY, "Transmit Buffers");
  frame(kReceiveFrame, kReceiveY, "Receive Buffers");
  // The captions stand in eControl's order from kTx0 on, so kTx0 + i is the slot of caption i. For
  // i = 3, "Rx0", the column is 3 - 3 = 0 and the slot is 4 + 3 = 7, which is kRx0.
  const char* const captions[] = {"Tx0", "Tx1", "Tx2", "Rx0", "Rx1"};
  for (int32_t i = 0; i < 5; ++i) {
    const bool receive = i >= 3;
    const int32_t column = receive ? i - 3 : i;
    const int16_t x = int16_t(kButtonX + 2 * kStepGap + column * (kFieldWidth + kStepGap));
    const int16_t y = int16_t((receive ? kReceiveY : kTransmitY) + 4 * kStepGap);
    field(kTx0 + i, x, y, captions[i]);
  }
  Controls = controls_;
  ControlCount = kControls;
  SetField(kStatus, tString("Press ENT Key"));
}

// The static_cast is unchecked: the index has to be kStatus or one of kTx0 to kRx1, since the
// other slots hold a button or a frame. An empty slot is skipped, so the test can run before the
// controls exist.
void tWndCANTest::SetField(int32_t index, const tString& text) {
  if (auto* edit = static_cast<tTextEdit*>(controls_[index].Get())) edit->SetText(text);
}

tString tWndCANTest::FieldText(int32_t index) const {
  const auto* edit = static_cast<const tTextEdit*>(controls_[index].Get());
  return edit ? edit->GetText() : tString();
}

bool tWndCANTest::RunCANTest() {
  DebugPrint("CAN Test Started.\n");
  TransmitOk = 0;
  ReceiveOk = 0;
  CanFrame frame;
  frame.Identifier = kCanTestIdentifier;
  frame.Length = 8;
  std::memcpy(frame.Data, kCanTestData, sizeof kCanTestData);
  {
    // The stack is used under the host lock, and holding it over the polls
    // keeps the node's task from taking the reply first.
    tNmea2000HostScope lock;
    const CanStatus written = CanWrite(kCanPort, &frame, 0);
    if (written != kCanOk) {
      SetField(kTx0, Decimal(int16_t(written)));
    } else {
      TransmitOk = 1;
      SetField(kTx0, Decimal(kCanTestIdentifier));
      CanStatus read = kCanNoMessage;
      // A reply crosses the bus program in well under a millisecond, never
      // within a few thousand bare reads: each poll waits a little, and the
      // whole wait ends after a second however long the sleeps were.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      // Two limits end the wait: 10000 polls of 100 microseconds make one second of sleep, and the
      // clock ends it sooner when the sleeps overrun. A status other than kCanOk, not just
      // kCanNoMessage, leads to another poll.
      for (int32_t poll = 0; poll < kCanTestPolls && std::chrono::steady_clock::now() < deadline; ++poll) {
        CanFrame reply;
        read = CanRead(kCanPort, &reply);
        // The first frame read decides the result: one with another identifier ends the wait and
        // leaves ReceiveOk at 0, so the test needs a bus without other traffic.
        if (read == kCanOk) {
          SetField(kRx0, Decimal(reply.Identifier));
          ReceiveOk = reply.Identifier == kCanTestIdentifier ? 1 : 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(kCanTestPollWaitMicroseconds));
      }
      if (read != kCanOk) SetField(kRx0, Decimal(read));
    }
  }
  const bool passed = TransmitOk && ReceiveOk;
  SetField(kStatus, tString(passed ? "Passed" : "Failed."));
  if (!TransmitOk) SetField(kTx0, tString("Failed"));
  if (!ReceiveOk) SetField(kRx0, tString("Failed"));
  return passed;
}

bool tWndCANTest::OnEnterKey(bool pressed) {
  if (pressed) RunCANTest();
  return true;
}

// DOWN comes here too. The redraw is asked for after the test, when the fields hold their final
// texts.
void tWndCANTest::OnUpKey(bool pressed) {
  if (!pressed) return;
  RunCANTest();
  RequestRedraw();
}

void tWndCANTest::OnMenuKey(bool pressed) {
  if (pressed) return;
  RunCANTest();
  RequestRedraw();
}

void tWndCANTest::OnZoomOutKey(bool pressed) {
  if (!pressed) tInterfaceGraphics().ToggleDisplayEnabled();
}

namespace {
tRef<tWindow> BuildCanTest(tWndTestPage& page) { return tRef<tWindow>(NewChildWindow<tWndCANTest>(page)); }
}  // namespace

// Has to run before the sequence reaches kStepCanTest, since this ties the step to its window.
void RegisterCanTestStep() { SetFactoryTestBuilder(kStepCanTest, &BuildCanTest); }
