/*
 * Reads the module's version and name out of a payload, compares two records by version alone and
 * prints the version as dotted decimal.
 */
#include "sonar/module/CSMSoftwareInfo.h"

#include <cstring>

#include "kernel/String.h"

bool tCSMSoftwareInfo::Decode(const uint8_t* payload, int32_t length, int32_t offset) {
  // Nine bytes must follow the offset; Spare is not among them.
  if (payload == nullptr || offset < 0 || length - offset < 3 + kNameLength) return false;
  std::memcpy(Version, payload + offset, 3);
  std::memcpy(Name, payload + offset + 3, kNameLength);
  return true;
}

bool tCSMSoftwareInfo::VersionDiffers(const tCSMSoftwareInfo& other) const {
  return std::memcmp(Version, other.Version, 3) != 0;
}

tString FormatCSMSoftwareInfo(const tCSMSoftwareInfo& info) {
  tString text;
  for (int32_t n = 0; n < 3; ++n) {
    if (n > 0) text.AppendChar('.');
    text.AppendNumber(info.Version[n]);
  }
  return text;
}
