/*
 * Tests the serial ports and supply voltage and reports each on its own label. OnOpen decides
 * which port lines are visible, and RunSerialTest relies on that visibility to choose the ports it
 * tests, so OnOpen must come first. The voltage takes a separate path: ShowVoltage reads it
 * afresh, rewrites its line and judges it, once at opening, where a bad value raises a box, and
 * again at each draw. Products with sonar skip the voltage altogether.
 */
#include "diagnostics/WndSerialTest.h"

#include <cmath>

#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "diagnostics/WndTestPage.h"
#include "gps/GPSState.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "platform/SerialPort.h"
#include "windows/DialogPlacement.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kSerialEvents[] = {1};
constexpr int32_t kReceiverPortIndex = 1;
constexpr int32_t kVoltageErrorKind = 73;
constexpr int32_t kVoltageOkPhrase = 683;
constexpr float kVoltageLow = 12.85f;
constexpr float kVoltageHigh = 14.15f;

tString PortText(int32_t port, const char* result) {
  tString text("Port ");
  text.Append(tString(int32_t(port), false));
  if (result) text.Append(tString(result));
  return text;
}

}  // namespace

// A NaN reading fails both comparisons and so counts as out of specification.
bool SupplyVoltageInSpec(float volts) { return volts > kVoltageLow && volts < kVoltageHigh; }

bool SerialPortFitted(int32_t port) {
  char path[256];
  // The path itself is dropped; only whether the lookup succeeded matters here.
  return GetSerialDevicePath(port, path, sizeof path);
}

tWndSerialTest::tWndSerialTest(tWndTestPage& page) : tFactoryStepWindow(page, kSerialTestId) {
  InterestList = kSerialEvents;
  InterestCount = 1;
}

tWndSerialTest::~tWndSerialTest() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndSerialTest::CreateControls() {
  static const char* const kTexts[kLabels] = {"Port 0", "Port 1", "Port 2", "Voltage",
                                              "Press menu to start serial test"};
  for (int32_t i = 0; i < kLabels; ++i) {
    // The last label is the prompt, placed at the left edge of the page's bottom row; the others
    // stack downwards from below the title, one label height and gap apart.
    const bool prompt = i == kLabels - 1;
    const int16_t x = prompt ? 0 : kStepCentreX;
    const int16_t y = prompt ? int16_t(480 - kStepLabelHeight)
                             : int16_t(kStepMargin + kStepTitleHeight + i * (kStepLabelHeight + kStepGap));
    // The result texts are wider than a 1.5-button label in the control
    // font; every line gets the prompt's width so none is cut.
    const int16_t width = int16_t(3 * kStepLabelWidth);
    tRef<tLabel> label =
        tRef<tLabel>::New(PackPoint(X + x, Y + y), PackPoint(width, kStepLabelHeight), Graphics);
    if (label) SetStandardControlText(*label, tString(kTexts[i]));
    controls_[i] = tRef<tControl>(label);
  }
  Controls = controls_;
  ControlCount = kLabels;
}

void tWndSerialTest::OnOpen() {
  Title = tString("Serial Port Test");
  Focus = -1;
  Navigation = nullptr;
  for (int32_t port = 0; port < kPorts; ++port) {
    tLabel* label = Label(port);
    if (!label) continue;
    const bool fitted = SerialPortFitted(port);
    // A fitted port reads Failed until a run proves it. An unfitted one is hidden, which also
    // keeps RunSerialTest away from it.
    label->SetCaption(PortText(port, fitted ? ": Failed" : ": Passed"), false);
    label->SetVisible(fitted);
  }
  tLabel* voltage = Label(kVoltageLabel);
  if (ProductHasSonar()) {
    if (voltage) voltage->SetVisible(false);
    return;
  }
  float volts = 0.0f;
  // volts is filled by the call even when the check fails, and the message below uses it.
  if (ShowVoltage(volts)) return;
  tString message("Voltage out of spec\n");
  // The box shows tenths of a volt as a whole number: 12.34 V becomes 123.4 and is shown as 123.
  message.Append(tString(int32_t(std::lround(double(volts) * 10.0)), false));
  const tString buttons[kPopupButtonSlots] = {tString(GetPhrase(kVoltageOkPhrase, Language)), tString(),
                                              tString(), tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, tString("Error"), message, kVoltageErrorKind, 0, true, int16_t(1),
                               buttons, false, false, helps);
}

// The label may be missing; the reading and the verdict are still given to the caller.
bool tWndSerialTest::ShowVoltage(float& volts) {
  uint8_t flag = 0;
  tPackageTests::GetSupplyVoltage(volts, flag);
  if (tLabel* voltage = Label(kVoltageLabel)) {
    tString text("Voltage: ");
    text.Append(tString(volts, 2));
    voltage->SetCaption(text, false);
  }
  return SupplyVoltageInSpec(volts);
}

void tWndSerialTest::RunSerialTest() {
  for (int32_t port = 0; port < kPorts; ++port) {
    tLabel* label = Label(port);
    // Hidden means not fitted, so such a port gets neither a loop-back nor a trace line.
    if (!label || !label->IsVisible()) continue;
    bool passed = false;
    // A built-in receiver on port 1 proves the port by its fix; it cannot
    // be looped back.
    if (port == kReceiverPortIndex && ProductHasGps() && GetGPSState().HasReceivedFix())
      passed = true;
    else
      passed = tPackageSerialServer().LoopbackTest(port) == kLoopbackPassed;
    label->SetCaption(PortText(port, passed ? ": Passed" : ": Failed"), false);
    DebugPrint("SerPort %i: %s", int(port), passed ? "Passed" : "Failed");
  }
}

// Runs on the press, and the release is ignored, whereas OnMenuKey runs on the release; either way
// one press and release gives one run. DOWN is forwarded here.
void tWndSerialTest::OnUpKey(bool pressed) {
  if (!pressed) return;
  RunSerialTest();
  RequestRedraw();
}

void tWndSerialTest::OnMenuKey(bool pressed) {
  if (pressed) return;
  RunSerialTest();
  RequestRedraw();
}

void tWndSerialTest::OnZoomOutKey(bool pressed) {
  if (!pressed) tInterfaceGraphics().ToggleDisplayEnabled();
}

void tWndSerialTest::Draw() {
  if (!ProductHasSonar()) {
    float volts = 0.0f;
    // Must precede the base Draw, so that the new caption is painted in this same pass. OnEvent
    // asks for redraws, which keeps the reading current while the page is open.
    ShowVoltage(volts);
  }
  tWindow::Draw();
}

namespace {
tRef<tWindow> BuildSerialTest(tWndTestPage& page) {
  return tRef<tWindow>(NewChildWindow<tWndSerialTest>(page));
}
}  // namespace

void RegisterSerialTestStep() { SetFactoryTestBuilder(kStepSerialTest, &BuildSerialTest); }
