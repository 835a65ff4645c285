#pragma once
// The chart library's fixed tables: the file extensions of the chart
// components with their flag bits, the feature categories with their names
// by language and the port-text section titles that are not shown. The
// language codes, URL keys and time-span constants are the class layer's
// (NavSettings.h, NavURL.h, NavTimeSpan.h). Texts are 8-bit, Windows-1252
// (octal escapes)
// for the accented letters.
//
// Constant tables and plain functions; any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Orvane {

inline constexpr int32_t kNavComponentCount = 7;

struct NavComponentRow {
  uint32_t Flag;
  std::array<std::string_view, 4> Extensions;  // tried in order; "" ends the row
};

// 0x10 belongs to no component.
inline constexpr std::array<NavComponentRow, kNavComponentCount> kNavComponentRows = {{
    {0x1, {".nv3", ".NV3", ".nv2", ".NV2"}},
    {0x2, {".pp", ".PP", "", ""}},
    {0x4, {".psg", ".PSG", "", ""}},
    {0x8, {".nv2", ".NV2", "", ""}},
    {0x20, {".bp2", ".BP2", "", ""}},
    {0x40, {".bp3", ".BP3", "", ""}},
    {0x80, {".ap", ".AP", "", ""}},
}};

// The component whose flag is exactly flag; -1 for none.
int32_t NavComponentOfFlag(uint32_t flag);
// The first of base + extension, in the row's order, for which exists
// answers true; "" when none does.
std::string NavFindComponentFile(const std::string& base, int32_t component,
                                 const std::function<bool(const std::string&)>& exists);

inline constexpr int32_t kNavCategoryCount = 9;
inline constexpr int32_t kNavAllCategories = -1000;
inline constexpr std::array<int32_t, kNavCategoryCount> kNavCategoryCodes = {
    257, 258, 259, 260, 261, 262, 263, 264, kNavAllCategories};
inline constexpr int32_t kNavNamedLanguages = 5;  // English, French, Spanish, German, Italian
inline constexpr std::array<std::array<std::string_view, kNavCategoryCount>, kNavNamedLanguages>
    kNavCategoryNames = {{
        {"Port", "Tide", "Current", "Refuge/Lodge", "Resort", "Park", "Lake", "Port", "All"},
        {"Port", "Mar\351e", "Current", "Refuge/Lodge", "Resort", "Park", "Lake", "Port", "All"},
        {"Port", "Marea", "Current", "Refuge/Lodge", "Resort", "Park", "Lake", "Port", "All"},
        {"Port", "Tide", "Current", "Refuge/Lodge", "Resort", "Park", "Lake", "Port", "All"},
        {"Porto", "Marea", "Corrente", "Rifugio", "Ritrovo", "Parco", "Lago", "Porto", "All"},
    }};

inline constexpr int32_t kNavSkippedSectionCount = 5;
// By section, then language.
inline constexpr std::array<std::array<std::string_view, kNavNamedLanguages>, kNavSkippedSectionCount>
    kNavSkippedSections = {{
        {"Other Data", "Autre Donn\351e", "Otros Datos", "Sonstiges", "Altro"},
        {"Html", "Html", "Html", "Html", "Html"},
        {"Relation", "Relations", "Relaci\363n", "Bericht", "Relazione"},
        {"Dockage", "Quai Visiteurs", "Atraques", "Dockanlagen", "Attracchi"},
        {"T&c", "Courants Et Marees", "Corrientes Y Mareas", "Gezeiten U. Stroemungen", "Correnti E Maree"},
    }};

// The name of a category code in the language (1 French, 2 Spanish,
// 3 German, 4 Italian, else English); "" for a code no category has.
std::string_view NavCategoryName(int32_t code, int32_t languageIndex);
// Whether a port-text section of that title is left out in the language
// (indices above 4 use English).
bool NavIsSkippedSection(std::string_view title, int32_t languageIndex);

}  // namespace Orvane
