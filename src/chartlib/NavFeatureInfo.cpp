#include "chartlib/NavFeatureInfo.h"

namespace Orvane {

namespace {

bool StartsWord(uint8_t before) {
  switch (before) {
    case ' ':
    case '"':
    case '(':
    case '+':
    case '-':
    case '.':
    case '/':
    case '[':
    case '\\':
    case '_': return true;
    default: return false;
  }
}

uint8_t Upper(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || c >= 0xE0) return static_cast<uint8_t>(c - 0x20);
  return c;
}

uint8_t Lower(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return static_cast<uint8_t>(c + 0x20);
  return c;
}

}  // namespace

void NavCleanText(const std::string& source, std::string& destination) {
  destination.clear();
  for (size_t i = 0; i < source.size(); ++i) {
    const auto c = static_cast<uint8_t>(source[i]);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    const bool first = i == 0 || StartsWord(static_cast<uint8_t>(source[i - 1]));
    destination.push_back(static_cast<char>(first ? Upper(c) : Lower(c)));
  }
}

void NavSplitAtBlanks(const std::string& text, std::vector<std::string>& parts) {
  parts.clear();
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(' ', start);
    if (blank == std::string::npos) {
      parts.push_back(text.substr(start));
      return;
    }
    parts.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
}

}  // namespace Orvane
