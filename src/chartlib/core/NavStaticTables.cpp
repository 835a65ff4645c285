/*
 * Looks up the constant tables of the header by linear search: component flags and files, category
 * names and hidden section titles, with a language index outside the table falling back to the
 * first column.
 */
#include "chartlib/core/NavStaticTables.h"

namespace Orvane {

namespace {

size_t NamedLanguage(int32_t languageIndex) {
  return languageIndex >= 0 && languageIndex < kNavNamedLanguages ? static_cast<size_t>(languageIndex) : 0;
}

}  // namespace

int32_t NavComponentOfFlag(uint32_t flag) {
  for (int32_t i = 0; i < kNavComponentCount; ++i)
    if (kNavComponentRows[static_cast<size_t>(i)].Flag == flag) return i;
  return -1;
}

std::string NavFindComponentFile(const std::string& base, int32_t component,
                                 const std::function<bool(const std::string&)>& exists) {
  if (component < 0 || component >= kNavComponentCount) return {};
  for (std::string_view extension : kNavComponentRows[static_cast<size_t>(component)].Extensions) {
    // An empty extension would test the bare base path, so it ends the row instead.
    if (extension.empty()) break;
    std::string path = base + std::string(extension);
    if (exists(path)) return path;
  }
  return {};
}

std::string_view NavCategoryName(int32_t code, int32_t languageIndex) {
  for (size_t i = 0; i < kNavCategoryCodes.size(); ++i)
    if (kNavCategoryCodes[i] == code) return kNavCategoryNames[NamedLanguage(languageIndex)][i];
  return {};
}

bool NavIsSkippedSection(std::string_view title, int32_t languageIndex) {
  const size_t language = NamedLanguage(languageIndex);
  for (const auto& section : kNavSkippedSections)
    if (section[language] == title) return true;
  return false;
}

}  // namespace Orvane
