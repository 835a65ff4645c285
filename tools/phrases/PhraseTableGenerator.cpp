// Turns a phrase source into a ".target" translation file. A source line is
// "id<TAB>text", optionally followed by "<TAB># note" saying where the text
// is shown; the note is dropped, so a text may still hold "#" (only a tab
// followed by "#" starts a note). Lines starting with "#" and empty lines are
// comments. The translation file holds a leading number, the phrase count, the
// language index, then one text per id, CR LF line ends. Ids missing from the
// source take the text of the fallback source (English) when one is given,
// else stay empty.
//
//   PhraseTableGenerator SOURCE LANGUAGE OUTPUT [FALLBACK_SOURCE]
//   PhraseTableGenerator --check SOURCE LANGUAGE SHIPPED [FALLBACK_SOURCE]
//
// Fails on a duplicate or malformed id, so the source keeps its ids unique;
// on an id the fallback source does not know, on a text longer than a line
// of a translation file may be, and on a bar before a digit (it would read
// as a font switch); --check fails when the shipped file differs from what
// the source gives.
//
// A language drawn from a glyph set of its own (graphics/GlyphSets.h:
// Greek) is written in plain UTF-8 in its source; its texts reach the
// translation file in the font-switch form: each run of its letters
// between "|1|" and "|0|", each letter as the code that stands for it in
// the set.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/GlyphSets.h"

namespace {

constexpr long kMaxId = 65535;
// A line of a translation file, its CR LF included, holds at most this many
// bytes (the unit's line buffer).
constexpr size_t kMaxLineBytes = 2048;

// The code points of UTF-8 text; false on a malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const int need = b < 0x80             ? 0
                     : (b & 0xE0) == 0xC0 ? 1
                     : (b & 0xF0) == 0xE0 ? 2
                     : (b & 0xF8) == 0xF0 ? 3
                                          : -1;
    if (need < 0 || i + size_t(need) >= text.size()) return false;
    uint32_t c = need == 0 ? b : b & (0x3Fu >> need);
    for (int k = 1; k <= need; ++k) {
      const auto next = static_cast<uint8_t>(text[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3Fu);
    }
    static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += size_t(need) + 1;
  }
  return true;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The glyph set a language's texts are written in; 0 for none.
int32_t GlyphSetOfLanguage(long language) {
  for (const tLanguageGlyphSet& row : kLanguageGlyphSets)
    if (row.Language == language) return row.Set;
  return 0;
}

// The text in the font-switch form: a run opens at a character only the
// set has, takes what the set draws as itself (blanks, digits,
// punctuation) while more of the set's own characters follow, and closes
// after the last of them, so that no switch stays open at the text's end
// and a Latin letter the set would change never stands inside a run.
std::string ToFontSwitchForm(const std::vector<uint32_t>& text, int32_t set) {
  std::string out;
  const auto own = [&](uint32_t c) { return CodeInGlyphSet(set, c) != 0; };
  const auto asItself = [&](uint32_t c) { return c <= 0xFFFF && GlyphOfSet(set, uint16_t(c)) == c; };
  for (size_t i = 0; i < text.size();) {
    if (!own(text[i])) {
      AppendUtf8(out, text[i++]);
      continue;
    }
    size_t last = i;
    for (size_t j = i; j < text.size() && (own(text[j]) || asItself(text[j])); ++j)
      if (own(text[j])) last = j;
    out += '|';
    out += char('0' + set);
    out += '|';
    for (size_t k = i; k <= last; ++k) AppendUtf8(out, own(text[k]) ? CodeInGlyphSet(set, text[k]) : text[k]);
    out += "|0|";
    i = last + 1;
  }
  return out;
}

bool HasBarBeforeDigit(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '|' && text[i + 1] >= '0' && text[i + 1] <= '9') return true;
  return false;
}

bool ReadSource(const std::string& path, std::map<long, std::string>& texts) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return false;
  }
  std::string line;
  long number = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    std::string idText = line.substr(0, tab);
    char* end = nullptr;
    long id = std::strtol(idText.c_str(), &end, 10);
    if (idText.empty() || *end != '\0' || id < 0 || id > kMaxId || tab == std::string::npos) {
      std::cerr << path << ":" << number << ": expected \"id<TAB>text\"\n";
      ok = false;
      continue;
    }
    std::string text = line.substr(tab + 1);
    size_t note = text.find("\t#");
    if (note != std::string::npos) text.erase(note);
    if (HasBarBeforeDigit(text)) {
      std::cerr << path << ":" << number << ": phrase " << id
                << " holds a bar before a digit, which would read as a font switch\n";
      ok = false;
      continue;
    }
    if (!texts.emplace(id, text).second) {
      std::cerr << path << ":" << number << ": phrase " << id << " is defined twice\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc > 1 && std::string(argv[1]) == "--check";
  int first = check ? 2 : 1;
  if (argc - first < 3 || argc - first > 4) {
    std::cerr << "usage: " << argv[0] << " [--check] SOURCE LANGUAGE OUTPUT [FALLBACK_SOURCE]\n";
    return 2;
  }
  std::map<long, std::string> texts;
  std::map<long, std::string> fallback;
  if (!ReadSource(argv[first], texts)) return 1;
  if (argc - first == 4 && !ReadSource(argv[first + 3], fallback)) return 1;
  const long language = std::atol(argv[first + 1]);
  bool ok = true;
  for (const auto& [id, text] : texts) {
    if (!fallback.empty() && fallback.count(id) == 0) {
      std::cerr << argv[first] << ": phrase " << id << " is not a phrase of " << argv[first + 3] << "\n";
      ok = false;
    }
  }
  if (const int32_t set = GlyphSetOfLanguage(language); set != 0) {
    for (auto& [id, text] : texts) {
      std::vector<uint32_t> characters;
      if (!DecodeUtf8(text, characters)) {
        std::cerr << argv[first] << ": phrase " << id << " is not UTF-8\n";
        ok = false;
        continue;
      }
      text = ToFontSwitchForm(characters, set);
    }
  }
  for (const std::map<long, std::string>* table : {&texts, &fallback})
    for (const auto& [id, text] : *table)
      if (text.size() + 2 > kMaxLineBytes) {
        std::cerr << (table == &texts ? argv[first] : argv[first + 3]) << ": phrase " << id << " takes "
                  << text.size() << " bytes; a line holds " << kMaxLineBytes - 2 << "\n";
        ok = false;
      }
  if (!ok) return 1;
  long count = 0;
  if (!texts.empty()) count = texts.rbegin()->first + 1;
  if (!fallback.empty() && fallback.rbegin()->first + 1 > count) count = fallback.rbegin()->first + 1;

  std::ostringstream out;
  out << "1\r\n" << count << "\r\n" << language << "\r\n";
  for (long id = 0; id < count; ++id) {
    auto own = texts.find(id);
    if (own != texts.end()) {
      out << own->second;
    } else {
      auto other = fallback.find(id);
      if (other != fallback.end()) out << other->second;
    }
    out << "\r\n";
  }
  const std::string content = out.str();

  if (check) {
    std::ifstream shipped(argv[first + 2], std::ios::binary);
    std::string existing((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    if (existing != content) {
      std::cerr << argv[first + 2] << " is out of date: build the update-translations target\n";
      return 1;
    }
    return 0;
  }
  std::ofstream file(argv[first + 2], std::ios::binary | std::ios::trunc);
  file << content;
  return file ? 0 : 1;
}
