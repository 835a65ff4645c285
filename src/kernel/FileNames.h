#pragma once
// The three file names derived from the executable's path at start-up: the
// store file (".dat"), the window-position file (".ini") and the file the
// sonar's demo-chart selection reads (".fl0"), each beside the executable.
//
// Written once by the entry before any task exists; read-only afterwards.

#include <cstddef>
#include <string>

// Large enough for any host path; a longer one leaves the names empty.
inline constexpr size_t kFileNameBufferSize = 4096 + 8;

extern char IniFileName[kFileNameBufferSize];
extern char DatFileName[kFileNameBufferSize];
extern char Fl0FileName[kFileNameBufferSize];

// The path without the extension of its file name: only a "." after the last
// "/" (and not leading the file name) starts an extension, so folders with
// dots in their names are kept whole.
std::string BasePathWithoutExtension(const std::string& path);

// Fills the three names from the executable's path. False (names empty) when
// the path is empty or does not fit.
bool DeriveFileNames(const std::string& executablePath);
