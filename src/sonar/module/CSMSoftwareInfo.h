#pragma once
// The sonar module's software information (10 bytes): three version numbers
// and a six-character name, as the module reports them in its settings and
// ping messages. A received record is a fresh object for every message,
// held through counted handles; whoever holds one reads it on any thread
// (it is not changed after decoding).

#include <cstdint>

#include "kernel/Ref.h"

class tString;

struct tCSMSoftwareInfo {
  static constexpr int32_t kSize = 10;
  static constexpr int32_t kNameLength = 6;

  uint8_t Version[3] = {};  // first number first
  char Name[kNameLength] = {'~', '~', '~', '~', '~', '~'};
  uint8_t Spare = 0;  // never filled from the wire

  // The three version bytes and the six name bytes from payload[offset];
  // false, and the record unchanged, when they do not all lie in the length.
  bool Decode(const uint8_t* payload, int32_t length, int32_t offset);
  // Whether the two records differ in any of the three version numbers.
  bool VersionDiffers(const tCSMSoftwareInfo& other) const;
};

using tCSMSoftwareInfoXPtr = tRef<tCSMSoftwareInfo>;

// The version as text: the three numbers in decimal joined by "." (2, 5, 17
// give "2.5.17"); the name is not part of it.
tString FormatCSMSoftwareInfo(const tCSMSoftwareInfo& info);
