/*
 * Keeps an INI document as a list of sections, each with an ordered list of key and value strings.
 * Load reads a file and hands its text to Parse, which fills sections_; Get, Has and Set search
 * that list through Find, and Save writes what Serialise builds. Comment lines, and key lines
 * ahead of the first section, are not stored, so they do not come back on a save. The two profile
 * functions keep nothing between calls and work on a tIniFile of their own.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Folds only A to Z, byte by byte and without the locale, so letters outside ASCII must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return true;
}

// Narrows the view without copying, so the result lives only as long as the text behind it.
// Cutting '\r' lets CRLF files parse like LF files.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool WriteAll(int fd, const char* data, size_t size) {
  // write may take fewer bytes than asked, so the loop moves past what was taken; a call
  // interrupted by a signal (EINTR) is repeated.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool tIniFile::Load(const std::string& path) {
  sections_.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  size_t n;
  // Position and folder files are tiny; a cap keeps a wrong path (a device,
  // a huge file) from eating memory.
  constexpr size_t kMaxSize = 1 << 20;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < kMaxSize) text.append(buffer, n);
  std::fclose(f);
  Parse(text);
  return true;
}

void tIniFile::Parse(std::string_view text) {
  sections_.clear();
  tSection* current = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      std::string_view name = Trim(line.substr(1, close - 1));
      current = nullptr;
      // A section name seen before is reopened, so keys under a repeated header join the first one
      // and Find never has two candidates.
      for (tSection& s : sections_)
        if (EqualNoCase(s.Name, name)) current = &s;
      if (!current) {
        sections_.push_back(tSection{std::string(name), {}});
        // current points into sections_, and push_back may move the elements, so the pointer is
        // taken anew after each addition.
        current = &sections_.back();
      }
      continue;
    }
    // Only the first '=' splits the line: a=b=c gives the key a and the value b=c.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    bool replaced = false;
    for (tEntry& e : current->Entries)
      if (EqualNoCase(e.Key, key)) {
        // The first occurrence wins, as with the profile calls.
        replaced = true;
        break;
      }
    if (!replaced) current->Entries.push_back(tEntry{std::string(key), std::string(value)});
  }
}

const tIniFile::tSection* tIniFile::Find(std::string_view section) const {
  for (const tSection& s : sections_)
    if (EqualNoCase(s.Name, section)) return &s;
  return nullptr;
}

std::string tIniFile::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
  if (const tSection* s = Find(section))
    for (const tEntry& e : s->Entries)
      if (EqualNoCase(e.Key, key)) return e.Value;
  return std::string(fallback);
}

bool tIniFile::Has(std::string_view section, std::string_view key) const {
  if (const tSection* s = Find(section))
    for (const tEntry& e : s->Entries)
      if (EqualNoCase(e.Key, key)) return true;
  return false;
}

void tIniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  tSection* target = const_cast<tSection*>(Find(section));
  if (!target) {
    sections_.push_back(tSection{std::string(section), {}});
    target = &sections_.back();
  }
  for (tEntry& e : target->Entries)
    if (EqualNoCase(e.Key, key)) {
      e.Value = std::string(value);
      return;
    }
  target->Entries.push_back(tEntry{std::string(key), std::string(value)});
}

std::string tIniFile::Serialise() const {
  std::string out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) out += '\n';
    out += '[';
    out += sections_[i].Name;
    out += "]\n";
    for (const tEntry& e : sections_[i].Entries) {
      out += e.Key;
      out += '=';
      out += e.Value;
      out += '\n';
    }
  }
  return out;
}

bool tIniFile::Save(const std::string& path) const {
  std::string text = Serialise();
  std::string temporary = path + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on a file whose contents were never written.
  bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is released even after a failed
  // write; its own error also fails the save.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string folder = path;
  size_t slash = folder.rfind('/');
  // The folder of "a.ini" is ".", of "/a.ini" it is "/", and of "/x/a.ini" it is "/x".
  folder = slash == std::string::npos ? std::string(".")
                                      : (slash == 0 ? std::string("/") : folder.substr(0, slash));
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

size_t GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* out,
                               size_t size, const char* path) {
  if (!out || size == 0) return 0;
  tIniFile ini;
  std::string value = fallback ? fallback : "";
  if (section && key && path && ini.Load(path)) value = ini.Get(section, key, value);
  // One byte is kept for the terminator: with size 6, "abcdefgh" is cut to "abcde" and the answer
  // is 5; with size 1 only the terminator fits and the answer is 0.
  size_t count = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(out, value.data(), count);
  out[count] = '\0';
  return count;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path) {
  if (!section || !key || !value || !path) return false;
  tIniFile ini;
  // The result is not checked because a missing file leaves an empty document, and Save then
  // creates the file with this one key.
  ini.Load(path);
  ini.Set(section, key, value);
  return ini.Save(path);
}

}  // namespace platform
