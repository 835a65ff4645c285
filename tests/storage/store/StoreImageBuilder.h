#pragma once
// Lays out store images byte by byte from the documented record layout:
// valid records, deleted (zeroed) records, garbage, records across the end,
// duplicates. Independent of the store code, so that the loader is checked
// against the layout and not against itself.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class StoreImageBuilder {
public:
  explicit StoreImageBuilder(int32_t size = 0x600000) : Image(static_cast<size_t>(size), 0xFF) {}

  static uint16_t CheckWord(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint16_t>(~sum);
  }

  static std::vector<uint8_t> Record(uint8_t type, const std::vector<uint8_t>& payload) {
    // Sized once and filled in place: header, payload, check word.
    std::vector<uint8_t> record(payload.size() + 6);
    record[0] = 'Z';
    record[1] = type;
    record[2] = static_cast<uint8_t>(payload.size());
    record[3] = static_cast<uint8_t>(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), record.begin() + 4);
    const uint16_t check = CheckWord(record.data(), payload.size() + 4);
    record[payload.size() + 4] = static_cast<uint8_t>(check);
    record[payload.size() + 5] = static_cast<uint8_t>(check >> 8);
    return record;
  }

  static std::vector<uint8_t> SettingsPayload(int16_t id, int16_t slot, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> p;
    auto put16 = [&](int16_t v) {
      p.push_back(static_cast<uint8_t>(v));
      p.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    };
    put16(id);
    put16(slot);
    put16(static_cast<int16_t>(bytes.size()));
    p.insert(p.end(), bytes.begin(), bytes.end());
    return p;
  }

  // Places a record at an offset (256-aligned by the caller); answers the
  // offset behind it, raised to the next 256.
  int32_t Put(int32_t offset, const std::vector<uint8_t>& record) {
    for (size_t i = 0; i < record.size(); ++i)
      Image[(static_cast<size_t>(offset) + i) % Image.size()] = record[i];
    return static_cast<int32_t>((offset + record.size() + 255) & ~size_t{255});
  }
  int32_t PutSettings(int32_t offset, int16_t id, int16_t slot, const std::vector<uint8_t>& bytes) {
    return Put(offset, Record(7, SettingsPayload(id, slot, bytes)));
  }
  void Fill(int32_t offset, int32_t count, uint8_t value) {
    for (int32_t i = 0; i < count; ++i) Image[static_cast<size_t>(offset + i)] = value;
  }
  // Garbage that never forms a valid record.
  void Garbage(int32_t offset, int32_t count, uint8_t seed = 1) {
    for (int32_t i = 0; i < count; ++i) {
      uint8_t value = static_cast<uint8_t>(seed + i * 7);
      if (value == 0xFF || value == 'Z') value = 0x11;
      Image[static_cast<size_t>(offset + i)] = value;
    }
  }

  bool WriteTo(const std::string& path) const {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = fwrite(Image.data(), 1, Image.size(), file) == Image.size();
    return fclose(file) == 0 && ok;
  }

  static std::vector<uint8_t> ReadFrom(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
  }

  std::vector<uint8_t> Image;
};
