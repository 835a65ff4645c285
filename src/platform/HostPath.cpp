/*
 * Turns drive-letter, backslash paths into Linux paths and vets names before they are joined to a
 * folder. TranslateHostPath swaps the separators, replaces the drive prefix from the table
 * SetDriveFolder fills, then has ResolveCase correct letter case against the disk.
 * JoinNameInFolder relies on IsContainedName and works on text alone, without consulting drives or
 * the file system. The remaining checks and the wildcard matcher are pure string tests.
 */
#include "platform/HostPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstring>

namespace {

// Indexed by upper-case letter minus 'A'; an empty entry stands for the current folder and is
// replaced by "." only during translation.
std::array<std::string, 26> DriveFolders;

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as an existing entry.
  return ::lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The entry of folder whose name equals component ignoring case; empty when
// the folder cannot be read or holds no such entry.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& component) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (struct dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      // Copied out because the entry's storage belongs to the directory stream, which is closed
      // before returning.
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Resolves each component that is missing with its exact case. Once a
// component matches nothing, the rest cannot exist either and stays as given.
std::string ResolveCase(const std::string& path) {
  // An exact match costs a single lstat and no folder scan.
  if (path.empty() || Exists(path)) return path;
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(pos, end - pos);
    if (!component.empty()) {
      std::string candidate = result + component;
      if (resolving && component != "." && component != ".." && !Exists(candidate)) {
        std::string match = FindEntryIgnoringCase(result, component);
        if (match.empty()) {
          resolving = false;
        } else {
          candidate = result + match;
        }
      }
      // With Skins/Blue.bmp on disk, "./skins/BLUE.bmp" grows as ".", "./Skins",
      // "./Skins/Blue.bmp": each lookup searches the folder already corrected.
      result = candidate;
    }
    if (end < path.size()) {
      // Runs of slashes collapse to one here, while a trailing slash is kept.
      if (result.empty() || result.back() != '/') result += '/';
    }
    // After the last component this steps past path.size(), which ends the loop.
    pos = end + 1;
  }
  return result;
}

}  // namespace

bool SetDriveFolder(char letter, const char* folder) {
  if (!IsDriveLetter(letter)) return false;
  DriveFolders[static_cast<size_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A')] =
      folder != nullptr ? folder : "";
  return true;
}

std::string TranslateHostPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return {};
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
    const std::string& folder =
        DriveFolders[static_cast<size_t>(std::toupper(static_cast<unsigned char>(text[0])) - 'A')];
    // Leading slashes go, so "A:\Skins" and "A:Skins" give the same path; with no folder set both
    // become "./Skins" before the case lookup.
    std::string rest = text.substr(2);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/') base += '/';
    text = base + rest;
  }
  return ResolveCase(text);
}

bool IsContainedName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (IsDriveLetter(name[0]) && name[1] == ':') return false;
  const char* component = name;
  // The terminator is handled as a separator too, so the last component is checked like the
  // others.
  for (const char* p = name;; ++p) {
    char c = *p;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative where char
    // is signed.
    if (c != '\0' && static_cast<unsigned char>(c) < 0x20) return false;
    if (c == '/' || c == '\\' || c == '\0') {
      size_t length = static_cast<size_t>(p - component);
      if ((length == 1 && component[0] == '.') ||
          (length == 2 && component[0] == '.' && component[1] == '.')) {
        return false;
      }
      if (c == '\0') break;
      component = p + 1;
    }
  }
  return true;
}

bool JoinNameInFolder(const char* folder, const char* name, char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return false;
  // Cleared before the inputs are read, so out must not overlap folder or name.
  out[0] = '\0';
  if (!IsContainedName(name)) return false;
  std::string joined = folder != nullptr ? folder : "";
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
  for (const char* p = name; *p != '\0'; ++p) joined += (*p == '\\') ? '/' : *p;
  if (joined.size() + 1 > outSize) return false;
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return true;
}

bool IsPlainHostName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strchr(name, '/') == nullptr;
}

bool IsInsideFolder(const std::string& folder, const std::string& path) {
  // The length test also guarantees that path[folder.size()] below is a real character.
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  // "/card" holds "/card/x" but not "/cardx"; the root holds every path.
  return folder.back() == '/' || path[folder.size()] == '/';
}

bool MatchFilePattern(const char* pattern, const char* name) {
  if (pattern == nullptr || name == nullptr) return false;
  if (std::strcmp(pattern, "*.*") == 0) return true;
  // Greedy matcher with one backtrack point: linear in practice, never
  // exponential on hostile patterns.
  const char* p = pattern;
  const char* n = name;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n != '\0') {
    if (*p == '*') {
      // The star first stands for an empty run; resume remembers where that run ends.
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p != '\0' && std::tolower(static_cast<unsigned char>(*p)) ==
                                               std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star != nullptr) {
      // On a mismatch the latest star swallows one more character and matching restarts after it:
      // "*.bmp" on "a.b.bmp" fails at the first dot, then succeeds from the second.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // Trailing stars may match nothing, but any other leftover fails, so "a?" does not match "a".
  return *p == '\0';
}
