// Every phrase id the code can ask for has an English text in the shipped
// table: the ids written into lookup calls anywhere under src/, and the ids
// held by the constant tables and enumeration maps that feed the lookup.
// A lookup whose id is computed at run time cannot be checked here; the scan
// prints those call sites so that a reader can follow them to their tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "format/DataCatalogue.h"
#include "format/Units.h"
#include "kernel/EditMask.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"

namespace {

namespace fs = std::filesystem;

// Functions whose first argument is a phrase id: the lookup itself and the
// small wrappers the formatting code keeps around it.
const char* const kLookupNames[] = {"GetPhrase", "Phrase"};

struct tLookupCall {
  std::string File;
  int Line = 0;
  std::string Argument;  // the first argument as written
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Comments become blanks (line breaks kept), so that neither a commented-out
// call nor a call named in a comment counts, and line numbers stay right.
std::string WithoutComments(const std::string& source) {
  std::string out = source;
  size_t i = 0;
  while (i < out.size()) {
    if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i++];
      while (i < out.size() && out[i] != quote) i += out[i] == '\\' ? 2 : 1;
      ++i;
    } else if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      size_t end = out.find("*/", i + 2);
      end = end == std::string::npos ? out.size() : end + 2;
      for (; i < end; ++i)
        if (out[i] != '\n') out[i] = ' ';
    } else {
      ++i;
    }
  }
  return out;
}

// The first argument of the call whose opening parenthesis is at open.
std::string FirstArgument(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth-- == 0) return text.substr(open + 1, i - open - 1);
    if (c == ',' && depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return {};
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A declaration or definition of a lookup names a parameter, not an id.
bool IsParameterList(const std::string& argument) {
  static const std::regex declaration(R"(^(const\s+)?(u?int(8|16|32|64)?(_t)?|long|short)\s+\w+$)");
  return std::regex_match(argument, declaration);
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

size_t SkipBlanks(const std::string& text, size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  return i;
}

// Named constants written "kName = 123;", scanned by hand: a regular
// expression over every source file is too slow once the tree is large.
void CollectConstants(const std::string& text, std::map<std::string, int>& constants) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 'k' || (i > 0 && IsWordChar(text[i - 1]))) continue;
    size_t end = i + 1;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    size_t at = SkipBlanks(text, end);
    if (at >= text.size() || text[at] != '=' || (at + 1 < text.size() && text[at + 1] == '=')) {
      i = end - 1;
      continue;
    }
    const size_t digits = SkipBlanks(text, at + 1);
    size_t digitsEnd = digits;
    while (digitsEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[digitsEnd])) != 0)
      ++digitsEnd;
    if (digitsEnd > digits && digitsEnd - digits < 10) {
      const size_t semicolon = SkipBlanks(text, digitsEnd);
      if (semicolon < text.size() && text[semicolon] == ';')
        constants[text.substr(i, end - i)] = std::stoi(text.substr(digits, digitsEnd - digits));
    }
    i = end - 1;
  }
}

std::vector<tLookupCall> FindLookupCalls(const fs::path& root, std::map<std::string, int>& constants) {
  std::vector<tLookupCall> calls;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    const std::string text = WithoutComments(ReadText(entry.path()));
    CollectConstants(text, constants);
    int line = 1;
    size_t counted = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!IsWordChar(text[i]) || (i > 0 && IsWordChar(text[i - 1]))) continue;
      size_t end = i;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      const std::string word = text.substr(i, end - i);
      const size_t open = SkipBlanks(text, end);
      const bool isLookup = std::any_of(std::begin(kLookupNames), std::end(kLookupNames),
                                        [&](const char* name) { return word == name; });
      if (isLookup && open < text.size() && text[open] == '(') {
        const std::string argument = Trimmed(FirstArgument(text, open));
        if (!argument.empty() && !IsParameterList(argument)) {
          line += static_cast<int>(std::count(text.begin() + static_cast<long>(counted),
                                              text.begin() + static_cast<long>(i), '\n'));
          counted = i;
          calls.push_back({fs::relative(entry.path(), root).string(), line, argument});
        }
      }
      i = end - 1;
    }
  }
  return calls;
}

// The ids an argument can give when it is made of literals: a number, a
// named constant, or a conditional choosing between such. Empty otherwise.
std::vector<int> LiteralIds(const std::string& argument, const std::map<std::string, int>& constants) {
  static const std::regex number(R"(^\d+$)");
  static const std::regex name(R"(^k\w+$)");
  std::vector<std::string> choices;
  size_t question = argument.find('?');
  if (question == std::string::npos) {
    choices.push_back(argument);
  } else {
    // "c1 ? a : c2 ? b : c": a, b and c are the choices.
    std::string rest = argument.substr(question + 1);
    for (;;) {
      const size_t colon = rest.find(':');
      if (colon == std::string::npos) return {};
      choices.push_back(Trimmed(rest.substr(0, colon)));
      rest = rest.substr(colon + 1);
      question = rest.find('?');
      if (question == std::string::npos) break;
      rest = rest.substr(question + 1);
    }
    choices.push_back(Trimmed(rest));
  }
  std::vector<int> ids;
  for (const std::string& choice : choices) {
    if (std::regex_match(choice, number)) {
      ids.push_back(std::stoi(choice));
    } else if (std::regex_match(choice, name) && constants.count(choice) != 0) {
      ids.push_back(constants.at(choice));
    } else {
      return {};
    }
  }
  return ids;
}

class PhraseUseTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::strcpy(GlobalPathsConfig.Slots[7], folder.c_str());
    ResetPhrasesForTest();
    SetLanguage(0);
  }
  void TearDown() override { ResetPhrasesForTest(); }

  static bool HasText(int32_t id) { return std::strlen(GetPhrase(id, 0).Get()) > 0; }
};

TEST_F(PhraseUseTest, EveryLiteralIdInTheCodeHasAnEnglishText) {
  std::map<std::string, int> constants;
  const std::vector<tLookupCall> calls = FindLookupCalls(fs::path(FwSourceDir()) / "src", constants);
  int checked = 0;
  for (const tLookupCall& call : calls) {
    const std::vector<int> ids = LiteralIds(call.Argument, constants);
    if (ids.empty()) {
      std::cout << "computed phrase id: " << call.File << ":" << call.Line << ": " << call.Argument << "\n";
      continue;
    }
    for (int id : ids) {
      ++checked;
      EXPECT_TRUE(HasText(id)) << call.File << ":" << call.Line << " asks for phrase " << id
                               << ", which has no English text";
    }
  }
  // The scan itself must keep finding the lookups it is meant to check.
  EXPECT_GT(checked, 10);
}

TEST_F(PhraseUseTest, ScanReadsLiteralsConstantsAndChoices) {
  const std::map<std::string, int> constants = {{"kNamePhrase", 1244}};
  EXPECT_EQ(LiteralIds("683", constants), std::vector<int>({683}));
  EXPECT_EQ(LiteralIds("kNamePhrase", constants), std::vector<int>({1244}));
  EXPECT_EQ(LiteralIds("v > 0.0 ? 1411 : 1410", constants), std::vector<int>({1411, 1410}));
  EXPECT_EQ(LiteralIds("v == 0.0 ? 37 : v == 1.0 ? 966 : 225", constants), std::vector<int>({37, 966, 225}));
  EXPECT_TRUE(LiteralIds("id", constants).empty());
  EXPECT_TRUE(LiteralIds("kUnknown", constants).empty());
  EXPECT_TRUE(LiteralIds("flag ? id : 17", constants).empty());
  EXPECT_TRUE(IsParameterList("int32_t id"));
  EXPECT_FALSE(IsParameterList("id"));
  const std::string source = "a // GetPhrase(1, 0)\nb /* GetPhrase(2,\n0) */ \"//\" GetPhrase(3, 0)";
  const std::string stripped = WithoutComments(source);
  EXPECT_EQ(stripped.size(), source.size());
  EXPECT_EQ(std::count(stripped.begin(), stripped.end(), '\n'), 2);
  EXPECT_EQ(stripped.find("GetPhrase("), stripped.rfind("GetPhrase("));  // only the call outside comments
  EXPECT_NE(stripped.find("\"//\""), std::string::npos);                 // a string is not a comment
  EXPECT_EQ(FirstArgument("f(g(1, 2), 3)", 1), "g(1, 2)");
}

TEST_F(PhraseUseTest, TablesOfIdsHaveEnglishTexts) {
  for (int32_t id : kCharacterClassPhrases) {
    if (id != kLiteralClass) {
      EXPECT_TRUE(HasText(id)) << "character set " << id;
    }
  }
  for (int32_t type = 0; type < kDataTypeCount; ++type) {
    const tDataTypeRow& row = DataTypeCatalogue[type];
    for (int32_t id : {row.LongName, row.ShortName, row.Description})
      EXPECT_TRUE(HasText(id)) << "data type " << type << " phrase " << id;
  }
  EXPECT_TRUE(HasText(kNoDataCaptionPhrase));
  for (int32_t unitClass = 0; unitClass < kUnitClassCount; ++unitClass) {
    for (int32_t value = 0; value < 6; ++value) {
      for (bool shortName : {false, true}) {
        const int32_t id = GetUnitNamePhrase(unitClass, value, shortName);
        if (id != 0) {
          EXPECT_TRUE(HasText(id)) << "unit class " << unitClass << " value " << value;
        }
      }
    }
  }
}

TEST_F(PhraseUseTest, EnumerationMapsLeadToEnglishTexts) {
  struct Map {
    tCharRef (*map)(int32_t);
    int32_t first;
    int32_t last;  // the values to try; every other value falls back as the map says
  };
  const Map maps[] = {
      {PhraseOfChoice10, -1, 8},      {PhraseOfChoice18, -1, 8},    {PhraseOfChoice161, -1, 9},
      {PhraseOfChoice170, -1, 4},     {PhraseOfChoice180, -1, 9},   {PhraseOfChoice221, -1, 4},
      {PhraseOfChoice1966, -1, 2},    {PhraseOfChoice1968, -1, 2},  {PhraseOfChoice1970, -1, 6},
      {PhraseOfChoice1983, -1, 13},   {PhraseOfChoice1993, -1, 13}, {PhraseOfChoice1126, -1, 9},
      {PhraseOfChoice1136, -1, 5},    {PhraseOfChoice239, -1, 12},  {PhraseOfChoice273, -1, 18},
      {PhraseOfChoice356, 1, 12},     {PhraseOfChoice368, 1, 8},    {PhraseOfChoice303, -1, 52},
      {PhraseOfLanguageName, -1, 33},
  };
  for (const Map& m : maps) {
    for (int32_t value = m.first; value <= m.last; ++value) {
      // Speed over ground's short modifier is none, so that its short
      // caption is the bare name.
      if (m.map == PhraseOfChoice18 && value == 0) continue;
      EXPECT_GT(std::strlen(m.map(value).Get()), 0u) << "map value " << value;
    }
  }
}

}  // namespace
