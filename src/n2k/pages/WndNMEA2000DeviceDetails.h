#pragma once
// The details page {1, 68} of one bus device: maker, software and model
// versions, address, serial code, instance and whether the device still
// answers (its address claim asked for every ten seconds), above three
// buttons: the device's configuration page, its data page, close.
//
// tWndVekt2kDeviceInfo reads the device's record from the node's device list
// and runs the answer check; tWndNMEA2000DeviceDetails lays out the seven
// caption and value lines and the buttons.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock. The node is read and asked through its own calls,
// each under the NMEA 2000 host lock; the bus statistics are read under it.

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "n2k/Vekt2kDeviceList.h"
#include "windows/Window.h"

class tVekt2k;

inline constexpr tInt32Pair kDeviceInfoId{kGroupDialogs, 68};

// What the page knows of the device, rebuilt on each CreateControls.
struct tVekt2kDeviceInfoRecord {
  tVekt2kName Name;
  tString Model;
  int32_t ManufacturerCode = 0;
  tString ModelVersion;
  tString SoftwareVersion;
  uint8_t Address = 0;
  tString Serial;
  tString InstanceText;
};

class tWndVekt2kDeviceInfo : public tWindow {
public:
  // How often the device is asked whether it is still there.
  static constexpr uint32_t kAnswerCheckMs = 10000;
  // The display texts, in the order of the page's lines.
  enum eText : int32_t {
    kManufacturer,
    kSoftwareVersion,
    kModelVersion,
    kAddress,
    kSerial,
    kInstance,
    kTextCount
  };

  tWndVekt2kDeviceInfo(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y, int16_t width,
                       int16_t height);

  void CreateControls() override;
  void Draw() override;
  void OnEvent(int32_t event) override;
  // Runs the answer check when it is due.
  void CheckAnswer();

  virtual void SetStatusText(const tString& text) = 0;

  const tVekt2kDeviceInfoRecord& Info() const { return info_; }
  const tString& Text(eText which) const { return texts_[which]; }

  tVekt2k* Node = nullptr;
  tVekt2kName Name;
  uint8_t Answered = 0;
  uint8_t Asking = 0;  // the device is listed with its product information
  uint32_t LastCheck = 0;

protected:
  void RefreshInstance();

  tVekt2kDeviceInfoRecord info_;
  tString texts_[kTextCount];
};

class tWndNMEA2000DeviceDetails : public tWndVekt2kDeviceInfo {
public:
  enum eButton : int16_t { kConfigure = 0, kData = 1, kClose = 2, kButtonCount = 3 };
  static constexpr int32_t kLineCount = 7;

  tWndNMEA2000DeviceDetails(tWindow* parent, const tVekt2kName& name);
  ~tWndNMEA2000DeviceDetails() override;

  void SetStatusText(const tString& text) override;
  void CreateControls() override;
  void Draw() override;
  void OnControlSelected(int32_t index) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;

  // The configuration page for the device's product code; nothing when the
  // node holds no record of the device.
  tRef<tWindow> OpenConfiguration();
  tRef<tWindow> OpenDataPage();

  const tString& Value(int32_t line) const { return values_[line]; }
  const tString& Caption(int32_t line) const { return captions_[line]; }

  int16_t CaptionX = 0;
  int16_t ValueX = 0;

private:
  tRef<tControl> controls_[kButtonCount];
  int16_t navigation_[kButtonCount][4] = {};
  tString captions_[kLineCount];
  tString values_[kLineCount];
};
