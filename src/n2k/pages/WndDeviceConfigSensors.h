#pragma once
// The small configuration pages: any device without a page of its own
// (generic: the instance through a 126208 command, or the unit's own NAME),
// a speed sensor (65290) and a temperature sensor (65287, with its list of
// named instances). Threads: as every configuration page (WndDeviceConfig.h).

#include "n2k/pages/WndDeviceConfig.h"

class tVekt2kDeviceProxy;
class tDropDownBox;

class tWndDeviceConfigGenericMFD : public tWndDeviceConfigBaseMFD {
public:
  static constexpr int32_t kAnswerTimeoutMs = 2000;

  explicit tWndDeviceConfigGenericMFD(tWindow* parent, const tVekt2kName& name);
  ~tWndDeviceConfigGenericMFD() override;

  void ApplyInstance(int32_t instance) override;
  void ApplySerialNumber(int32_t serial) override;
  void SubscribeSignals() override;
  void OnWaitTimeout(int32_t id) override;
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override;

protected:
  virtual tVekt2kDeviceProxy* Proxy() const;
  // The title of the box that says the device refused the instance.
  virtual int32_t RefusalTitle() const;
};

class tWndDeviceConfigSpeedMFD : public tWndDeviceConfigGenericMFD {
public:
  using tWndDeviceConfigGenericMFD::tWndDeviceConfigGenericMFD;

protected:
  tVekt2kDeviceProxy* Proxy() const override;
  int32_t RefusalTitle() const override;
};

class tWndDeviceConfigTempMFD : public tWndDeviceConfigBaseMFD {
public:
  enum eControl : int16_t { kInstanceList = 5, kInstanceListLabel = 6, kControlCount = 7 };
  static constexpr int32_t kAnswerTimeoutMs = 4000;

  explicit tWndDeviceConfigTempMFD(tWindow* parent, const tVekt2kName& name);
  ~tWndDeviceConfigTempMFD() override;

  void CreateControls() override;
  void OnEditEnter(int32_t index) override;
  void ApplyInstance(int32_t instance) override;
  void ApplySerialNumber(int32_t serial) override;
  void SubscribeSignals() override;
  void OnWaitTimeout(int32_t id) override;
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override;

  tDropDownBox* InstanceList() const;
  // The list's item of an instance (0, 5, 6, 7; anything else item 0) and back.
  static int16_t ItemOfInstance(int32_t instance);
  static int32_t InstanceOfItem(int16_t item);

private:
  void ShowInstance();
};

// Applies a serial number by the maker in the device's NAME: the maker of
// the proprietary command sends it, the makers of the unit's own kind only
// rename the unit; others get nothing.
void ApplyDeviceSerialNumber(const tVekt2kDeviceEntry& device, int32_t serial);
