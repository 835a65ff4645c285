/*
 * Reads a feature's attributes and turns them into fixed-size, zero-terminated entries of the
 * caller's light and picture lists. Both add functions read into local variables first and only
 * then fill the slot at the current count and raise that count, so a failed read leaves the list
 * untouched. A NavInternalError thrown while reading is treated like a missing attribute, and both
 * functions return kNavOk whether or not an entry was added. The string routines at the end work
 * without the lists.
 */
#include "chartlib/core/NavLabelLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "chartlib/NavException.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

// The text of an attribute, at most limit characters; false when the
// feature does not carry it as a text.
bool ReadText(const NavChartContext& c, const NavTextTable* texts, const NavFeatureRecord& f, uint16_t code,
              size_t limit, std::string& out) {
  NavAttributeValue value;
  if (NavCoreGetAttribute(c, f, value, code) != kNavOk) return false;
  if (value.Kind == kNavValueTextId) {
    if (texts == nullptr) return false;
    std::array<char, 256> buffer = {};
    // Leaves the last byte of the buffer out of the request; the length is clamped again after the
    // call, so the assign cannot run past the limit.
    int32_t length = static_cast<int32_t>(std::min<size_t>(limit, buffer.size() - 1));
    if (NavCoreGetText(value.Value, *texts, buffer.data(), length) != kNavOk) return false;
    out.assign(buffer.data(),
               static_cast<size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(limit))));
    const size_t end = out.find('\0');
    if (end != std::string::npos) out.resize(end);
    return true;
  }
  if (value.Kind != kNavValueText) return false;
  // The stated length can exceed the bytes actually held in the payload, so the smallest of the
  // three bounds wins.
  const size_t length = std::min<size_t>({value.Value, value.Payload.size(), limit});
  out.assign(reinterpret_cast<const char*>(value.Payload.data()), length);
  const size_t end = out.find('\0');
  if (end != std::string::npos) out.resize(end);
  return true;
}

bool ReadNumber(const NavChartContext& c, const NavFeatureRecord& f, uint16_t code, int32_t& out) {
  NavAttributeValue value;
  if (NavCoreGetAttribute(c, f, value, code) != kNavOk) return false;
  switch (value.Kind) {
    case kNavValueFloat: {
      // A float must be finite and within 2.0e9 in magnitude, because converting a value outside
      // the int32_t range is undefined. The cast drops the fraction: 12.9 gives 12.
      const float v = NavAttributeFloat(value);
      if (!std::isfinite(v) || std::fabs(v) > 2.0e9f) return false;
      out = static_cast<int32_t>(v);
      return true;
    }
    case kNavValueSigned:
    case kNavValueUnsigned:
    case kNavValueEnum:
    case kNavValueWord: out = static_cast<int32_t>(value.Value); return true;
    default: return false;
  }
}

template <size_t N>
void Store(std::array<char, N>& to, const std::string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(to.data(), text.data(), n);
  to[n] = '\0';
}

}  // namespace

uint32_t NavAddLightLabel(NavLabelLists* lists, const NavChartContext& c, const NavTextTable* texts,
                          const NavFeatureRecord& f, int32_t x, int32_t y) {
  if (lists == nullptr || lists->LightCount >= kNavLabelEntries) return kNavOk;
  std::string text;
  try {
    if (!ReadText(c, texts, f, kNavLightCharacterAttribute, 255, text)) return kNavOk;
  } catch (const NavInternalError&) {
    return kNavOk;
  }
  NavLightLabel& entry = lists->Lights[static_cast<size_t>(lists->LightCount)];
  // Resets the slot so that nothing from earlier use remains behind a shorter text.
  entry = NavLightLabel{};
  Store(entry.Text, text.substr(0, kNavLightTextChars));
  entry.X = x;
  entry.Y = y;
  ++lists->LightCount;
  return kNavOk;
}

uint32_t NavAddPictureLabel(NavLabelLists* lists, const NavChartContext& c, const NavTextTable* texts,
                            const NavFeatureRecord& f, int32_t x, int32_t y) {
  if (lists == nullptr || lists->PictureCount >= kNavLabelEntries) return kNavOk;
  std::string name;
  std::string path;
  int32_t number = 0;
  int32_t orientation = 0;
  try {
    // Only the name is optional; without a path, number or orientation no entry is made.
    if (!ReadText(c, texts, f, kNavObjectNameAttribute, kNavNameChars, name)) name.clear();
    if (!ReadText(c, texts, f, kNavPicturePathAttribute, kNavPicturePathChars, path)) return kNavOk;
    if (!ReadNumber(c, f, kNavPictureNumberAttribute, number)) return kNavOk;
    if (!ReadNumber(c, f, kNavOrientationAttribute, orientation)) return kNavOk;
  } catch (const NavInternalError&) {
    return kNavOk;
  }
  NavPictureLabel& entry = lists->Pictures[static_cast<size_t>(lists->PictureCount)];
  entry = NavPictureLabel{};
  size_t start = 0;
  // Splits the name at semicolons into at most three parts: "A;B;C;D" keeps A, B and C. Without a
  // further semicolon, find gives npos, which min turns into the end of the name; start then
  // passes the end and the loop stops.
  for (size_t part = 0; part < entry.Name.size() && start < name.size(); ++part) {
    const size_t end = std::min(name.find(';', start), name.size());
    Store(entry.Name[part], name.substr(start, std::min<size_t>(end - start, kNavNamePartChars)));
    start = end + 1;
  }
  // Only ASCII letters are raised, so bytes of other characters stay as they are.
  for (char& ch : path) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch == '\\') ch = '/';
  }
  // The longest case fits: 136 path characters and the 11 of "-2147483648" make 147, plus the
  // terminator.
  Store(entry.Path, path + std::to_string(number));
  entry.Orientation = orientation;
  entry.X = x;
  entry.Y = y;
  ++lists->PictureCount;
  return kNavOk;
}

int32_t NavTextCompare(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    // A text that is a prefix of the other meets its terminator here and compares lower: "ab"
    // against "abc" gives 0 - 99 = -99.
    if (*p != *q) return static_cast<int32_t>(*p) - static_cast<int32_t>(*q);
    if (*p == 0) return 0;
  }
}

char* NavTextAppendN(char* text, const char* source, int32_t n) {
  if (n <= 0) return text;
  char* end = text + std::strlen(text);
  int32_t i = 0;
  for (; i < n && source[i] != '\0'; ++i) end[i] = source[i];
  end[i] = '\0';
  return text;
}

int32_t NavTextFindInner(const char* text, char c) {
  for (int32_t i = 0; text[i] != '\0'; ++i)
    if (text[i] == c) return text[i + 1] != '\0' ? i : -1;
  return -1;
}

}  // namespace Orvane
