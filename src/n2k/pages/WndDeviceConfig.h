#pragma once
// The configuration pages {1, 70} of a bus device, one class by the kind of
// device (temperature, speed, GPS receiver, any other), which the details
// page chooses by the device's product code.
//
// LEAST VERSION: what the details page opens until the configuration pages
// are built: the framed page titled with the device's model and
// "Configuration", without rows; EXIT closes it as any window. Thread
// ownership: like every window, under the window lock.

#include <cstdint>

#include "n2k/Vekt2kDeviceList.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kDeviceConfigId{kGroupDialogs, 70};

class tWndDeviceConfigBaseMFD : public tWindow {
public:
  tWndDeviceConfigBaseMFD(tWindow* parent, const tVekt2kName& name);

  tVekt2kName Name;
};

class tWndDeviceConfigTempMFD : public tWndDeviceConfigBaseMFD {
public:
  using tWndDeviceConfigBaseMFD::tWndDeviceConfigBaseMFD;
};

class tWndDeviceConfigSpeedMFD : public tWndDeviceConfigBaseMFD {
public:
  using tWndDeviceConfigBaseMFD::tWndDeviceConfigBaseMFD;
};

class tWndDeviceConfigGPSMFD : public tWndDeviceConfigBaseMFD {
public:
  tWndDeviceConfigGPSMFD(tWindow* parent, const tVekt2kName& name, uint16_t productCode)
      : tWndDeviceConfigBaseMFD(parent, name), ProductCode(productCode) {}

  uint16_t ProductCode = 0;
};

class tWndDeviceConfigGenericMFD : public tWndDeviceConfigBaseMFD {
public:
  using tWndDeviceConfigBaseMFD::tWndDeviceConfigBaseMFD;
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
