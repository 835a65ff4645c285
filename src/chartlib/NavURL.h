#pragma once
// Feature URLs: the chart library names a chart feature by key and value
// pairs joined by "&" ("category=258&code=12&...&filename=C%3a%2fmaps%2fa.nv2"),
// keys in byte order, each key once, keys and values escaped. The point
// query writes one per feature it finds, the host keeps it as an opaque
// text, and the information objects read it back.
//
// Escaping keeps ASCII letters, digits and "-._~"; every other byte becomes
// '%' and two lower-case hexadecimal digits. Parsing never throws: a part
// without "=" empties the URL and answers false.
//
// A value type; one thread at a time.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Orvane {

// The keys (the one copy of them).
inline constexpr const char* kNavUrlFileName = "filename";
inline constexpr const char* kNavUrlCategory = "category";
inline constexpr const char* kNavUrlCode = "code";
inline constexpr const char* kNavUrlFileId = "fileid";
inline constexpr const char* kNavUrlDeviceId = "deviceid";
inline constexpr const char* kNavUrlMapId = "mapid";
inline constexpr const char* kNavUrlLayerOffset = "layerofs";
inline constexpr const char* kNavUrlFeatureOffset = "featureofs";
inline constexpr const char* kNavUrlEntryOffset = "featureofs2";

class NavURL {
public:
  static NavURL NavURLEmpty() { return NavURL(); }
  NavURL() = default;
  // Parses the text (its result dropped).
  explicit NavURL(std::string_view text) { Parse(text); }
  virtual ~NavURL() = default;
  NavURL(const NavURL&) = default;
  NavURL& operator=(const NavURL&) = default;

  // Replaces the pairs with those of the text. Empty parts (a leading,
  // trailing or doubled "&") are skipped; a part without "=" empties the URL
  // and answers false. A key given twice keeps its first value.
  bool Parse(std::string_view text);

  // The value, empty when the key is missing.
  std::string GetString(std::string_view key) const;
  // The value read as the C library's atoi reads it (leading blanks, a sign,
  // digits to the first other byte; held to the 32-bit range), 0 when the
  // key is missing.
  int32_t GetInt(std::string_view key) const;
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  // The pairs in key order, escaped, joined by "&".
  std::string GetText() const;

  size_t Size() const { return pairs_.size(); }

private:
  std::map<std::string, std::string, std::less<>> pairs_;
};

// A chart feature: its chart file, category, code and file numbers.
class NavFeatureURL : public NavURL {
public:
  NavFeatureURL() = default;
  explicit NavFeatureURL(std::string_view text) : NavURL(text) {}
  static NavFeatureURL NavFeatureURLFromValues(std::string_view fileName, int32_t category, int32_t code,
                                               int32_t fileId, int32_t deviceId);

  std::string GetFileName() const { return GetString(kNavUrlFileName); }
  int32_t GetCategory() const { return GetInt(kNavUrlCategory); }
  int32_t GetCode() const { return GetInt(kNavUrlCode); }
  int32_t GetFileId() const { return GetInt(kNavUrlFileId); }
  int32_t GetDeviceId() const { return GetInt(kNavUrlDeviceId); }

protected:
  void SetFeatureValues(std::string_view fileName, int32_t category, int32_t code, int32_t fileId,
                        int32_t deviceId);
};

// The record offsets of an extra chart object.
struct NavXF2Offsets {
  int32_t Layer = 0;
  int32_t Feature = 0;
  int32_t Entry = 0;
};

// An extra chart object: a feature URL with its map and record offsets.
class NavXF2URL : public NavFeatureURL {
public:
  NavXF2URL() = default;
  explicit NavXF2URL(std::string_view text) : NavFeatureURL(text) {}
  static NavXF2URL NavXF2URLFromValues(std::string_view fileName, int32_t category, int32_t code,
                                       int32_t mapId, int32_t layerOffset, int32_t featureOffset,
                                       int32_t entryOffset, int32_t fileId, int32_t deviceId);

  NavXF2Offsets GetOffsets() const {
    return {GetInt(kNavUrlLayerOffset), GetInt(kNavUrlFeatureOffset), GetInt(kNavUrlEntryOffset)};
  }
};

}  // namespace Orvane
