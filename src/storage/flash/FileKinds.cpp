/*
 * Turns a file name into its numeric kind by cutting out an extension and looking it up in the
 * kind table. The name forms differ only in how they cut; all end in the same lookup.
 */
#include "storage/flash/FileKinds.h"

#include "kernel/String.h"

namespace {

inline char FoldToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is folded, so the table's extensions must be lower case or they never match.
bool EqualsFolded(std::string_view text, std::string_view lowerExtension) {
  if (text.size() != lowerExtension.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (FoldToLower(text[i]) != lowerExtension[i]) return false;
  }
  return true;
}

}  // namespace

int32_t GetFileKindFromExtension(std::string_view extension) {
  for (const tFileKindEntry& entry : kFileKindTable) {
    if (EqualsFolded(extension, entry.Extension)) return entry.Kind;
  }
  return kFileKindUnknown;
}

int32_t GetFileKindOfEntry(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // "Track.GPX " gives "GPX" and kind 32; "a." gives an empty extension and kind 0.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return GetFileKindFromExtension(name);
}

int32_t GetFileKindOfLastThree(std::string_view name) {
  // "xmp3" gives 24, but "a.ap" gives 0, because ".ap" is compared with the dot.
  if (name.size() <= 3) return kFileKindUnknown;
  return GetFileKindFromExtension(name.substr(name.size() - 3));
}

int32_t GetFileKindFromExtension(const tString& extension) {
  const tCharRef utf8 = extension.ToUtf8();
  return GetFileKindFromExtension(std::string_view(utf8.Get()));
}

int32_t GetFileKindOfEntry(const tString& name) {
  const tCharRef utf8 = name.ToUtf8();
  return GetFileKindOfEntry(std::string_view(utf8.Get()));
}
