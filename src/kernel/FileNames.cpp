/*
 * Cuts the extension off the executable's path and appends three others to fill the global name
 * buffers.
 */
#include "kernel/FileNames.h"

#include <cstring>
#include <utility>

char IniFileName[kFileNameBufferSize];
char DatFileName[kFileNameBufferSize];
char Fl0FileName[kFileNameBufferSize];

std::string BasePathWithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A leading dot starts no extension: in "/a.b/.cfg" dot and nameStart are both 5, so the path
  // stays whole.
  if (dot == std::string::npos || dot <= nameStart) return path;
  return path.substr(0, dot);
}

bool DeriveFileNames(const std::string& executablePath) {
  IniFileName[0] = DatFileName[0] = Fl0FileName[0] = '\0';
  const std::string base = BasePathWithoutExtension(executablePath);
  // Five bytes hold the extension and its NUL, so the longest base is 4099.
  if (base.empty() || base.size() + 5 > kFileNameBufferSize) return false;
  for (auto [buffer, extension] :
       {std::pair{IniFileName, ".ini"}, {DatFileName, ".dat"}, {Fl0FileName, ".fl0"}}) {
    std::memcpy(buffer, base.data(), base.size());
    std::memcpy(buffer + base.size(), extension, 5);
  }
  return true;
}
