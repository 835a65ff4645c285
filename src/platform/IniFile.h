#pragma once
// A small sectioned INI reader and writer ("[SECTION]" lines and "key=value"
// lines), standing in for the private profile string calls the firmware
// expects. Section and key names match without regard to ASCII case, as the
// profile calls do; values keep their text exactly, surrounding blanks cut.
//
// Not thread-safe: one owner at a time.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class tIniFile {
public:
  // Reads the file; a missing or unreadable file gives an empty document
  // and false, which is not an error for a profile reader.
  bool Load(const std::string& path);
  // Parses text already in memory (same rules as Load).
  void Parse(std::string_view text);

  // The value of key in section, or fallback when either is absent.
  std::string Get(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool Has(std::string_view section, std::string_view key) const;
  // Sets or adds the key (adding the section at the end when new).
  void Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Serialise() const;
  // Writes the whole document so that a crash leaves the old or the new
  // file, never a mix: a temporary file beside it, fsync, rename.
  bool Save(const std::string& path) const;

private:
  struct tEntry {
    std::string Key;
    std::string Value;
  };
  struct tSection {
    std::string Name;
    std::vector<tEntry> Entries;
  };
  const tSection* Find(std::string_view section) const;
  std::vector<tSection> sections_;
};

// Profile-string calls in the shape the firmware uses them. The read copies at
// most size - 1 characters and a terminator into out and answers the count.
size_t GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* out,
                               size_t size, const char* path);
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path);

}  // namespace platform
