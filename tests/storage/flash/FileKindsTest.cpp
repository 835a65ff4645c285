/*
 * Looks up file kinds in three ways, by extension, by the text after a name's last dot and by its
 * last three characters, and compares each result with a table row. Kind 0 stands for no match.
 */
#include <gtest/gtest.h>

#include "kernel/String.h"
#include "storage/flash/FileKinds.h"

namespace {

struct tKindCase {
  const char* Text;
  int32_t Kind;
};

TEST(FileKinds, ExtensionsFoldCaseAndCompareWhole) {
  const tKindCase cases[] = {
      {"mp3", 24}, {"MP3", 24}, {"mP3", 24}, {".mp3", 0}, {"jpeg", 0}, {"jpe", 19}, {"jpg", 19},
      {"da5", 10}, {"lcm", 10}, {"nav", 12}, {"nv2", 12}, {"nv3", 12}, {"loc", 32}, {"gpx", 32},
      {"ap", 43},  {"xap", 0},  {"a", 0},    {"", 0},     {"ttf", 49}, {"USR", 3},
  };
  for (const tKindCase& c : cases) {
    EXPECT_EQ(GetFileKindFromExtension(c.Text), c.Kind) << c.Text;
    EXPECT_EQ(GetFileKindFromExtension(tString(c.Text)), c.Kind) << c.Text;
  }
}

TEST(FileKinds, EntryNamesUseTheTextAfterTheLastDot) {
  const tKindCase cases[] = {
      {"chart.part.nv3", 12}, {"usr", 3}, {"Route.GPX  ", 32}, {"photo.jpeg", 0}, {"noext", 0}, {"a.", 0},
  };
  for (const tKindCase& c : cases) EXPECT_EQ(GetFileKindOfEntry(c.Text), c.Kind) << c.Text;
}

// The dot has no special role here: "oldnv2" gives 12, while "chart.ap" is looked up as ".ap" and
// gives 0 although "ap" alone is 43. A name of exactly three characters gives 0 too.
TEST(FileKinds, FolderDevicesTakeTheLastThreeCharacters) {
  const tKindCase cases[] = {
      {"ab", 0}, {"usr", 0}, {"chart.ap", 0}, {"oldnv2", 12}, {"photo.jpeg", 0}, {"Data.USR", 3},
  };
  for (const tKindCase& c : cases) EXPECT_EQ(GetFileKindOfLastThree(c.Text), c.Kind) << c.Text;
}

}  // namespace
