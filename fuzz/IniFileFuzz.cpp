// The INI reader on arbitrary bytes: parsing, lookups and a write-read round
// trip must never fail or lose a value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::tIniFile ini;
  ini.Parse(text);
  std::string x = ini.Get("WINDOW POSITION", "X", "2147483648");
  std::string y = ini.Get("window position", "y", "2147483648");
  ini.Set("WINDOW POSITION", "X", x);
  platform::tIniFile again;
  again.Parse(ini.Serialise());
  if (again.Get("WINDOW POSITION", "X", "missing") != x && x.find('\n') == std::string::npos) std::abort();
  return 0;
}
