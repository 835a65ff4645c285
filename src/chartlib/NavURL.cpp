/*
 * Turns escaped key and value texts into a sorted map of strings and back. Parse cuts the text at
 * its separators first and unescapes each side afterwards, while GetText escapes each side and
 * then joins them. The integer accessors and the FromValues functions go through the same map, so
 * numbers are held as decimal text and converted again on each read.
 */
#include "chartlib/NavURL.h"

#include <climits>
#include <cstdio>

namespace Orvane {

namespace {

// Plain ASCII ranges are compared, so the result does not depend on the C locale as isalnum would.
bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (char c : text) {
    // char may be signed: without the cast a byte such as 0xE9 would be negative and index before
    // kDigits. As unsigned it gives "%e9".
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
}

// '%' and the two bytes after it become the byte their leading hexadecimal
// digits give ("%4z" is 4, "%zz" is 0); a '%' with fewer than two bytes
// after it ends the text.
std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // In "a%4" the '%' is at 1 and the size is 3, so 3 >= 3 stops here and "a" is returned.
    if (i + 2 >= text.size()) break;
    int value = 0;
    const int high = HexValue(text[i + 1]);
    if (high >= 0) {
      value = high;
      const int low = HexValue(text[i + 2]);
      if (low >= 0) value = value * 16 + low;
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

}  // namespace

bool NavURL::Parse(std::string_view text) {
  pairs_.clear();
  size_t start = 0;
  // The last part sets start to size + 1, which ends the loop. An empty text passes once with an
  // empty part and answers true with no pairs.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    // The first "=" splits, so "a=b=c" gives the key "a" and the value "b=c".
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      pairs_.clear();
      return false;
    }
    // Unescaping after the split keeps "%26" or "%3d" inside a key or value from acting as a
    // separator. Duplicates are compared unescaped: "a=1&%61=2" keeps 1.
    pairs_.emplace(Unescaped(part.substr(0, equals)), Unescaped(part.substr(equals + 1)));
  }
  return true;
}

std::string NavURL::GetString(std::string_view key) const {
  const auto found = pairs_.find(key);
  return found == pairs_.end() ? std::string() : found->second;
}

int32_t NavURL::GetInt(std::string_view key) const {
  const auto found = pairs_.find(key);
  if (found == pairs_.end()) return 0;
  const std::string& value = found->second;
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  int64_t magnitude = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (value[i] - '0');
    // Held at 2147483648 after each digit, so a long run of digits cannot overflow 64 bits. The
    // one above INT32_MAX lets "-2147483648" come out exactly; a positive value is cut back at the
    // return.
    if (magnitude > int64_t{INT32_MAX} + 1) magnitude = int64_t{INT32_MAX} + 1;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  return result > INT32_MAX ? INT32_MAX : static_cast<int32_t>(result);
}

// Unlike Parse, a key already present takes the new value.
void NavURL::SetString(std::string_view key, std::string_view value) {
  const auto found = pairs_.find(key);
  if (found != pairs_.end())
    found->second.assign(value);
  else
    pairs_.emplace(std::string(key), std::string(value));
}

void NavURL::SetInt(std::string_view key, int32_t value) {
  // The longest text, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  SetString(key, text);
}

std::string NavURL::GetText() const {
  std::string out;
  bool first = true;
  for (const auto& [key, value] : pairs_) {
    if (!first) out += '&';
    first = false;
    AppendEscaped(out, key);
    out += '=';
    AppendEscaped(out, value);
  }
  return out;
}

void NavFeatureURL::SetFeatureValues(std::string_view fileName, int32_t category, int32_t code,
                                     int32_t fileId, int32_t deviceId) {
  SetString(kNavUrlFileName, fileName);
  SetInt(kNavUrlCategory, category);
  SetInt(kNavUrlCode, code);
  SetInt(kNavUrlFileId, fileId);
  SetInt(kNavUrlDeviceId, deviceId);
}

NavFeatureURL NavFeatureURL::NavFeatureURLFromValues(std::string_view fileName, int32_t category,
                                                     int32_t code, int32_t fileId, int32_t deviceId) {
  NavFeatureURL url;
  url.SetFeatureValues(fileName, category, code, fileId, deviceId);
  return url;
}

NavXF2URL NavXF2URL::NavXF2URLFromValues(std::string_view fileName, int32_t category, int32_t code,
                                         int32_t mapId, int32_t layerOffset, int32_t featureOffset,
                                         int32_t entryOffset, int32_t fileId, int32_t deviceId) {
  NavXF2URL url;
  url.SetFeatureValues(fileName, category, code, fileId, deviceId);
  url.SetInt(kNavUrlMapId, mapId);
  url.SetInt(kNavUrlLayerOffset, layerOffset);
  url.SetInt(kNavUrlFeatureOffset, featureOffset);
  url.SetInt(kNavUrlEntryOffset, entryOffset);
  return url;
}

}  // namespace Orvane
