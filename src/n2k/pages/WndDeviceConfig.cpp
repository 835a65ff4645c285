#include "n2k/pages/WndDeviceConfig.h"

#include <algorithm>
#include <iterator>

#include "kernel/Phrase.h"
#include "n2k/Vekt2k.h"

namespace {

constexpr int32_t kConfigurationPhrase = 635;
constexpr uint16_t kTemperatureProduct = 484;
constexpr uint16_t kSpeedProduct = 3919;
constexpr uint16_t kGpsProducts[] = {5486, 6829, 8591, 9063, 12060, 12390, 13682, 15064, 23178, 23409};

}  // namespace

tWndDeviceConfigBaseMFD::tWndDeviceConfigBaseMFD(tWindow* parent, const tVekt2kName& name)
    : tWindow(parent, kDeviceConfigId, 200, 80, 400, 320, false, true), Name(name) {
  Focusable = 1;
  // The model's text, empty before the product information arrived.
  tVekt2kDeviceEntry entry;
  tVekt2k* node = GetNmea2000Node();
  if (node && node->LookUpDevice(name, entry) && entry.ProductInfoValid)
    Title = tVekt2k::CleanDeviceText(reinterpret_cast<const uint8_t*>(entry.ProductInfo.ModelId), 0, 32);
  if (!Title.IsEmpty()) Title.AppendChar(' ');
  Title.Append(tString(GetPhrase(kConfigurationPhrase, Language)));
}

eDeviceConfigKind DeviceConfigKindOfProduct(uint16_t productCode) {
  if (productCode == kTemperatureProduct) return kConfigTemperature;
  if (productCode == kSpeedProduct) return kConfigSpeed;
  if (std::find(std::begin(kGpsProducts), std::end(kGpsProducts), productCode) != std::end(kGpsProducts))
    return kConfigGps;
  return kConfigGeneric;
}

tRef<tWindow> OpenDeviceConfigPage(tWindow* parent, const tVekt2kName& name, uint16_t productCode) {
  switch (DeviceConfigKindOfProduct(productCode)) {
    case kConfigTemperature: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigTempMFD>(parent, name));
    case kConfigSpeed: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigSpeedMFD>(parent, name));
    case kConfigGps: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigGPSMFD>(parent, name, productCode));
    default: return tRef<tWindow>(NewChildWindow<tWndDeviceConfigGenericMFD>(parent, name));
  }
}
