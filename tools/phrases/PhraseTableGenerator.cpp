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
// --check fails when the shipped file differs from what the source gives.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr long kMaxId = 65535;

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
  long count = 0;
  if (!texts.empty()) count = texts.rbegin()->first + 1;
  if (!fallback.empty() && fallback.rbegin()->first + 1 > count) count = fallback.rbegin()->first + 1;

  std::ostringstream out;
  out << "1\r\n" << count << "\r\n" << std::atoi(argv[first + 1]) << "\r\n";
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
