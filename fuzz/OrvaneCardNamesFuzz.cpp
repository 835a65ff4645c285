// Card file names through the chart set-up's name rules: what a listed
// name says (chart set, demo, background, base name), which chart source
// opens it, and the mixed card's split of numbered and named sets. Only the
// file's own name counts, in any letter case, and on a mixed card every set
// but a background one is opened by exactly one of the card's three choices.

#include <cstddef>
#include <cstdint>
#include <string>

#include "database/OrvaneCardKind.h"
#include "kernel/String.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Same(const tOrvaneFileName& a, const tOrvaneFileName& b) {
  return a.Name == b.Name && a.Nv2 == b.Nv2 && a.Nv3 == b.Nv3 && a.Demo == b.Demo &&
         a.Background == b.Background;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const tString path(reinterpret_cast<const char*>(data), int32_t(size));
  const tOrvaneFileName name = OrvaneFileNameOf(path);
  // The text as the set-up sees it (invalid UTF-8 already replaced).
  const std::string text(path.ToUtf8().Get());

  // The own name: no separator, no upper-case letter, the flags as its text
  // says.
  Check(name.Name.find_first_of("\\/:") == std::string::npos);
  for (char c : name.Name) Check(c < 'A' || c > 'Z');
  Check(name.Nv2 == (name.Name.find(".nv2", 1) != std::string::npos));
  Check(name.Nv3 == (name.Name.find(".nv3", 1) != std::string::npos));
  Check(name.Demo == (name.Name.find("demo") != std::string::npos));
  Check(name.Background == (name.Name.find("background") != std::string::npos));
  if (name.IsChart()) Check(name.Name.size() >= 5);

  // The folders it lies in change nothing, nor does its letter case.
  const std::string inFolders = "A:/Demo/Background/" + text;
  Check(Same(OrvaneFileNameOf(tString(inFolders.data(), int32_t(inFolders.size()))), name));
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  Check(Same(OrvaneFileNameOf(tString(upper.data(), int32_t(upper.size()))), name));

  // The base name is the name before its last dot.
  const std::string base = name.Base();
  Check(name.Name.compare(0, base.size(), base) == 0);
  if (base.size() < name.Name.size()) Check(name.Name[base.size()] == '.');
  if (base.size() < name.Name.size()) Check(name.Name.find('.', base.size() + 1) == std::string::npos);

  // The sources: the plain card sources open everything, the built-in
  // charts and unknown values nothing.
  for (int32_t source = -1; source <= 10; ++source)
    for (bool background : {false, true}) {
      const bool opened = OrvaneSourceOpens(source, base, background);
      if (source == 4 || source == 8) Check(opened);
      if (source < 4 || source > 8) Check(!opened);
    }
  // A mixed card's choices split its sets: one choice each, a background
  // set by all three.
  const int32_t plain = int32_t(OrvaneSourceOpens(5, base, false)) +
                        int32_t(OrvaneSourceOpens(6, base, false)) +
                        int32_t(OrvaneSourceOpens(7, base, false));
  Check(plain == 1);
  const bool numbered = !base.empty() && base[0] >= '0' && base[0] <= '9';
  Check(OrvaneSourceOpens(7, base, false) == !numbered);
  if (!numbered)
    for (int32_t source : {5, 6, 7}) Check(OrvaneSourceOpens(source, base, true));
  return 0;
}
