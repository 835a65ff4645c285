/*
 * Writes CAN frames as log lines and reads typed frames back from text. Writing cannot refuse a
 * frame: it masks the identifier and caps the length. Reading stops at the first fault, puts the
 * reason in why, and hands the frame over only when the whole text has passed. The two forms
 * differ, so a written log line does not read back: its time and interface push the '#' past the
 * eighth place.
 */
#include "CandumpLine.h"

#include <cctype>
#include <cstdio>

std::string FormatCandumpLine(uint64_t microseconds, const std::string& interfaceName,
                              const tHubFrame& frame) {
  char head[64];
  // Splits the count into seconds and a six-digit rest: 1700000000000005 gives 1700000000.000005.
  // Without the zero padding it would read as .5.
  std::snprintf(head, sizeof head, "(%llu.%06llu) ", static_cast<unsigned long long>(microseconds / 1000000),
                static_cast<unsigned long long>(microseconds % 1000000));
  char identifier[16];
  std::snprintf(identifier, sizeof identifier, " %08X#", frame.Identifier & 0x1FFFFFFF);
  std::string line = head + interfaceName + identifier;
  const uint8_t length = frame.Length > 8 ? 8 : frame.Length;
  for (uint8_t i = 0; i < length; ++i) {
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02X", frame.Data[i]);
    line += byte;
  }
  return line;
}

namespace {

// Gives -1 for a character that is no hex digit, which callers must test before shifting the
// value. The cast to unsigned char matters because tolower is undefined for negative characters.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseCansendLine(const std::string& text, tHubFrame& frame, std::string& why) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  const std::string line = text.substr(begin, end - begin);
  const size_t hash = line.find('#');
  if (hash == std::string::npos) {
    why = "no '#' between identifier and data";
    return false;
  }
  if (hash != 8) {
    why = "the identifier must be 8 hex digits (an extended identifier)";
    return false;
  }
  uint32_t identifier = 0;
  for (size_t i = 0; i < 8; ++i) {
    const int value = HexValue(line[i]);
    if (value < 0) {
      why = "the identifier is not hex";
      return false;
    }
    identifier = identifier << 4 | static_cast<uint32_t>(value);
  }
  // Eight hex digits can hold 32 bits, so 3FFFFFFF passes the digit loop and is stopped here.
  if (identifier > 0x1FFFFFFF) {
    why = "the identifier has more than 29 bits";
    return false;
  }
  // Filled apart from the caller's frame, which therefore stays as it was when a later check
  // fails.
  tHubFrame parsed;
  parsed.Identifier = identifier;
  size_t i = hash + 1;
  if (i < line.size() && (line[i] == 'R' || line[i] == 'r')) {
    why = "remote frames do not travel over the bus program";
    return false;
  }
  while (i < line.size()) {
    // Dots may stand between pairs, even several in a row, but not inside one: "11.22" gives two
    // bytes, "1.12" fails below.
    if (line[i] == '.') {
      ++i;
      continue;
    }
    // The length test comes first so that line[i + 1] is never read past the end.
    if (i + 1 >= line.size() || HexValue(line[i]) < 0 || HexValue(line[i + 1]) < 0) {
      why = "the data must be pairs of hex digits";
      return false;
    }
    // Tested before the write, so a ninth pair cannot land outside the eight bytes of Data.
    if (parsed.Length == 8) {
      why = "more than 8 data bytes";
      return false;
    }
    parsed.Data[parsed.Length++] = static_cast<uint8_t>(HexValue(line[i]) << 4 | HexValue(line[i + 1]));
    i += 2;
  }
  frame = parsed;
  return true;
}
