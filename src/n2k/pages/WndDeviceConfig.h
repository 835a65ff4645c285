#pragma once
// The configuration pages {1, 70} of a bus device. The base gives each the
// same frame: a title from the device's model, the device-instance row, the
// serial-number row (hidden until the service key sequence is typed), a
// close button, and the cycle that sends a command through a device proxy
// and waits, with a time-out, for the device's answer as a node signal.
// The subclasses (generic, speed, temperature, GPS, calibration) add their
// controls and decide how a command is sent and what an answer means.
//
// Thread ownership: like every window, on the group manager's task under
// the window lock. Signals arrive on the "Vekt2k" task; the page's relay
// copies them into its inbox and asks for a redraw, and the page handles
// them on its own task at the start of Draw, where a wait's time-out is
// noticed too. The node is asked through its own calls, under the NMEA 2000
// host lock.

#include <cstddef>
#include <cstdint>

#include "kernel/KeyCode.h"
#include "n2k/Vekt2kDeviceList.h"
#include "n2k/Vekt2kSignals.h"
#include "windows/Window.h"

class tVekt2k;
class tNumberEdit;

inline constexpr tInt32Pair kDeviceConfigId{kGroupDialogs, 70};

// The service sequence is this many key codes (eKeyCode).
inline constexpr int32_t kServiceSequenceLength = 10;
// The sequence of [NMEA 2000] ServiceSequence in the ".ini" at iniPath (ten
// numbers); the built-in one when the setting is absent or malformed.
void LoadServiceSequence(const char* iniPath, int32_t (&sequence)[kServiceSequenceLength]);

// Forwards each signal into the page's inbox and asks the group manager to
// redraw the page, so that an answer is shown without waiting for a key.
class tConfigSignalRelay final : public tVekt2kSignalCallback {
public:
  ~tConfigSignalRelay() override { Unsubscribe(); }
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override;

  tVekt2kSignalInbox Inbox;
  // Set on the window task before the relay subscribes.
  tWindow* Page = nullptr;
};

class tWndDeviceConfigBaseMFD : public tWindow {
public:
  enum eBaseControl : int16_t {
    kInstanceEdit = 0,
    kSerialEdit = 1,
    kInstanceLabel = 2,
    kSerialLabel = 3,
    kCloseButton = 4,
    kBaseControlCount = 5,
  };
  static constexpr int16_t kMostControls = 18;
  static constexpr int16_t kNoTarget = -1;

  // At (200, 80), 400 x 320.
  tWndDeviceConfigBaseMFD(tWindow* parent, const tVekt2kName& name);
  tWndDeviceConfigBaseMFD(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y, int16_t width,
                          int16_t height);
  ~tWndDeviceConfigBaseMFD() override;

  void OnControlChanged(int32_t index) override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void Draw() override;

  virtual void ApplyInstance(int32_t instance) = 0;
  virtual void ApplySerialNumber(int32_t serial) = 0;
  virtual void SubscribeSignals() = 0;
  virtual void OnWaitTimeout(int32_t id) = 0;
  // A signal, handled on the page's own task.
  virtual void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) = 0;

  // Ids below 14, and 15 (which never comes: a wait that always times out).
  void StartWait(int32_t id, int32_t timeoutMs);
  void SetCommandPending(uint8_t pending) { CommandPending = pending; }
  int16_t GetRowHeight() const;
  // Hands the waiting signals to OnSignal, oldest first.
  void TakeSignals();
  void RecordKey(int32_t code);

  tNumberEdit* Edit(int16_t index) const;
  tControl* ControlAt(int16_t index) const;
  // The device's current record; false when the node does not list it.
  bool FindDevice(tVekt2kDeviceEntry& entry) const;
  // The sender is the configured device, instance fields aside.
  bool FromDevice(const tDeviceName* sender) const;
  // Message 1722 under the title phrase, the error image, one OK button.
  void ShowFailureBox(int32_t titlePhrase);
  // Control 0 shows the instance of the device's current NAME.
  void ShowCurrentInstance();

  tVekt2k* Node = nullptr;
  tVekt2kName Name;
  int16_t ApplyTarget = kNoTarget;
  uint8_t Waiting = 0;
  int32_t Timeout = 0;
  uint32_t WaitStart = 0;
  int32_t AwaitedSignal = 0;
  int16_t LabelX = 0;
  int16_t EditX = 0;
  int32_t PageWidth = 400;
  int32_t KeyRing[kServiceSequenceLength] = {};
  int16_t RingPosition = 0;
  uint8_t CommandPending = 0;
  uint8_t ApplyInProgress = 0;
  int32_t ServiceSequence[kServiceSequenceLength] = {};
  // The message boxes the page showed (tests and the running unit alike).
  int32_t BoxesShown = 0;
  int32_t LastBoxTitle = 0;

protected:
  // Builds one of the page's controls into slot index.
  void PutControl(int16_t index, const tRef<tControl>& control) { controls_[index] = control; }
  tRef<tControl> MakeLabel(int32_t x, int32_t y, int32_t width, int32_t height, const tString& text,
                           int32_t alignment);
  // Ends a wait by the answer or the time-out.
  void EndWait();

  tConfigSignalRelay relay_;

private:
  void Construct();

  tRef<tControl> controls_[kMostControls];
  int16_t navigation_[kMostControls][4] = {};
};

// The configuration pages by product code.
enum eDeviceConfigKind : int32_t {
  kConfigGeneric = 0,
  kConfigTemperature = 1,
  kConfigSpeed = 2,
  kConfigGps = 3,
};
eDeviceConfigKind DeviceConfigKindOfProduct(uint16_t productCode);
// Builds and registers the page of the kind for the device.
tRef<tWindow> OpenDeviceConfigPage(tWindow* parent, const tVekt2kName& name, uint16_t productCode);
