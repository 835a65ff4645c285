#pragma once
// Font folders for the font and text tests. The font engine reads its folder
// when it starts; naming another folder stops it, so that the next text call
// starts it afresh from the folder the test names, whatever the cases before
// it in the process used.

#include <ft2build.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "graphics/FontEngine.h"
#include "kernel/PathsConfig.h"

namespace fonttest {

// The test font folder: the build tree's own links to the Debian font files,
// made when the tree is configured (scripts/install-fonts.sh, called from
// CMakeLists.txt), so the tests need nothing made by hand in the sources.
inline std::string DemoFontFolder() { return FwBinaryDir() + "/fonts/"; }

inline void UseFontFolder(const std::string& folder) {
  if (folder != GlobalPathsConfig.Slots[3]) ResetFontEngineForTest();
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s", folder.c_str());
}

// Points the engine at the test font folder; fails the test when the Debian
// faces are not linked there.
inline void UseDemoFonts() {
  const std::string folder = DemoFontFolder();
  ASSERT_EQ(access((folder + "tahoma.ttf").c_str(), R_OK), 0)
      << folder
      << "tahoma.ttf is missing: install the font packages (scripts/ensure-deps.sh) and configure again";
  UseFontFolder(folder);
}

// What text drawn with the demo faces depends on besides our code: the
// FreeType version and, per face, the Debian file it links to, its size and
// a hash of its bytes. Recorded beside the text goldens, so that a font
// package update is told apart from a change of our drawing.
inline std::string DemoFontFingerprint() {
  std::string print;
  FT_Library library = nullptr;
  FT_Int major = 0, minor = 0, patch = 0;
  if (FT_Init_FreeType(&library) == 0) {
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
  }
  print +=
      "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "\n";
  for (const char* face :
       {"tahoma.ttf", "tahomabd.ttf", "simhei.ttf", "BabelStoneHan.ttf", "NanumGothic.ttf"}) {
    const std::string path = DemoFontFolder() + face;
    char resolved[4096] = {};
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    uint64_t size = 0;
    if (FILE* f = realpath(path.c_str(), resolved) ? std::fopen(resolved, "rb") : nullptr) {
      unsigned char buffer[65536];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0; size += n)
        for (size_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
      std::fclose(f);
    }
    char line[4300];
    std::snprintf(line, sizeof line, "%s -> %s, %llu bytes, %016llx\n", face,
                  resolved[0] ? resolved : "missing", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(hash));
    print += line;
  }
  return print;
}

// A fresh folder holding links to the named demo faces and, optionally,
// files with the given contents.
class tFontFolder {
public:
  explicit tFontFolder(const std::vector<std::string>& demoFaces) {
    char pattern[] = "/tmp/fonttest-XXXXXX";
    path_ = mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
    for (const std::string& face : demoFaces) {
      const std::string target = DemoFontFolder() + face;
      char resolved[4096] = {};
      if (realpath(target.c_str(), resolved) != nullptr && symlink(resolved, (path_ + face).c_str()) != 0)
        ADD_FAILURE() << "cannot link " << face;
      files_.push_back(face);
    }
  }
  ~tFontFolder() {
    for (const std::string& f : files_) unlink((path_ + f).c_str());
    rmdir(path_.c_str());
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    if (FILE* f = std::fopen((path_ + name).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      files_.push_back(name);
    }
  }
  const std::string& Folder() const { return path_; }

private:
  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace fonttest
