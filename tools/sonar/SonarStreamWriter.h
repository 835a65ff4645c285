#pragma once
// Writes the sonar module's link stream, as "/data_sonar2.bin" holds it, from
// a scene: a bottom that rises and falls, fish passing through, the raw
// samples of each echo, the thermistor and the water speed. Written from the
// frame and payload layouts apart from the firmware's readers (its own CRC
// and byte order), so that each checks the other. Never linked into the
// emulator.

#include <cstdint>
#include <string>
#include <vector>

using tSonarBytes = std::vector<uint8_t>;

// CRC-16/XMODEM, bit by bit.
uint16_t SonarStreamCrc(const uint8_t* bytes, size_t length);
// A frame of the module's link around the payload: 0xA5 0x5A, type, header
// sum, length, CRC, payload. A non-zero crcFlip spoils the CRC (the header
// sum still matches it).
tSonarBytes SonarFrame(uint8_t type, const tSonarBytes& payload, uint16_t crcFlip = 0);

struct tSonarSceneFish {
  float Depth;  // feet
  int32_t FirstPing;
  int32_t Pings;  // how long it stays in the beam
  uint8_t Strength;
};

struct tSonarScene {
  int32_t Pings = 240;
  // The conventional channel's range and the depth finder's extent, feet.
  float UpperLimit = 0.0f;
  float LowerLimit = 40.0f;
  float RangeExtent = 60.0f;
  float ImagingRange = 60.0f;
  // The bottom: Depth + Swing * sin(2 pi ping / Period).
  float Depth = 22.0f;
  float Swing = 4.0f;
  int32_t Period = 120;
  std::vector<tSonarSceneFish> Fish = {{9.0f, 20, 30, 170}, {14.0f, 70, 24, 200}, {6.5f, 150, 40, 150}};
  // Frequency bytes of the two conventional blocks (slot, bit 7 the flag).
  uint8_t PrimaryFrequency = 0;
  uint8_t SecondaryFrequency = 1;
  bool PrimaryActive = true;
  uint8_t Version[3] = {1, 4, 2};
  char Name[6] = {'S', 'M', 'O', 'D', '0', '1'};
  uint8_t TemperatureStatus = 0x01;  // a sensor is there
  uint16_t Thermistor = 2025;        // about 25 degrees with a 5 kOhm thermistor
  uint16_t SpeedHundredths = 550;
  // A settings message before the first ping and then every so many pings.
  int32_t SettingsEvery = 20;
  uint32_t Seed = 1;
};

// The bottom depth of a ping, feet.
float SceneBottomDepth(const tSonarScene& scene, int32_t ping);
// The first 124 bytes every message of the module starts with: settings
// (110), software information, temperature status, thermistor, speed.
tSonarBytes SonarMessageHead(const tSonarScene& scene);
// An id-4 payload (124 bytes) and an id-1 payload (6478 bytes).
tSonarBytes SonarSettingsPayload(const tSonarScene& scene);
tSonarBytes SonarPingPayload(const tSonarScene& scene, int32_t ping);
// The whole recording: framed settings and pings.
tSonarBytes WriteSonarStream(const tSonarScene& scene);

// Writes bytes to a file; false on failure.
bool WriteSonarFile(const std::string& path, const tSonarBytes& bytes);
