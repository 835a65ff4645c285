// The one fuzz program: it runs the target its own name picks
// (bin/fuzz_<name>, a link to this program), else the one FW_FUZZ_TARGET names.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One row of the kFuzzTargets table, which FuzzTargets.inc supplies; the include sits below this
// type for that reason.
struct tFuzzTarget {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

#include "FuzzTargets.inc"

int (*chosen)(const uint8_t*, size_t) = nullptr;

const char* NameFrom(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  // A path of bin/fuzz_GifImage gives GifImage; a name without the prefix is used whole.
  return std::strncmp(name, "fuzz_", 5) == 0 ? name + 5 : name;
}

// A name that matches nothing leaves chosen as it was, so the result tells whether any target is
// picked so far.
bool Choose(const char* name) {
  for (const tFuzzTarget& target : kFuzzTargets)
    if (std::strcmp(target.name, name) == 0) chosen = target.run;
  return chosen != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* wanted = argc && *argc > 0 ? NameFrom((*argv)[0]) : "";
  if (!Choose(wanted) && std::getenv("FW_FUZZ_TARGET")) wanted = std::getenv("FW_FUZZ_TARGET");
  if (Choose(wanted)) return 0;
  std::fprintf(stderr, "no fuzz target \"%s\"; run it as bin/fuzz_<name> or set FW_FUZZ_TARGET to one of:\n",
               wanted);
  for (const tFuzzTarget& target : kFuzzTargets) std::fprintf(stderr, "  %s\n", target.name);
  std::exit(2);
}

// chosen can't be null here: libFuzzer calls the initializer first, and that exits when no target
// matches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return chosen(data, size); }
