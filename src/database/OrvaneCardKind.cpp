/*
 * Sorts the card's chart files by the first character of their base names and by the words in
 * them. ReportOrvaneCardKind puts each listed path through OrvaneFileNameOf and calls the card
 * mixed once it has met both a numbered and a named set. OrvaneSourceOpens applies the same
 * leading-digit test to a single base name. The only shared state is the atomic test override,
 * which takes precedence over the files.
 */
#include "database/OrvaneCardKind.h"

#include <atomic>

#include "kernel/String.h"
#include "kernel/Trace.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"

namespace {

// -1: the files decide; 0 normal, 1 mixed.
std::atomic<int32_t> cardKindForTest{-1};

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters stay whole.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool NameHas(const std::string& text, const char* part, size_t from = 0) {
  return text.find(part, from) != std::string::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string tOrvaneFileName::Base() const {
  const size_t dot = Name.find_last_of('.');
  return dot == std::string::npos ? Name : Name.substr(0, dot);
}

tOrvaneFileName OrvaneFileNameOf(const tString& path) {
  tOrvaneFileName out;
  const char* text = path.ToUtf8().Get();
  std::string name = text ? text : "";
  const size_t separator = name.find_last_of("\\/:");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  for (char& c : name) c = Lower(c);
  // The match may stand anywhere after the first character: "a.nv2.bak" counts too, and its base
  // is "a.nv2".
  out.Nv2 = NameHas(name, ".nv2", 1);
  out.Nv3 = NameHas(name, ".nv3", 1);
  out.Demo = NameHas(name, "demo");
  out.Background = NameHas(name, "background");
  out.Name = std::move(name);
  return out;
}

bool OrvaneSourceOpens(int32_t chartSource, const std::string& base, bool background) {
  const bool numbered = !base.empty() && IsDigit(base[0]);
  // "2R…" and "2G…" sets are the mixed card's second choice.
  const bool second = numbered && base[0] == '2' && base.size() > 1 && Lower(base[1]) != 0 &&
                      (Lower(base[1]) == 'r' || Lower(base[1]) == 'g');
  // Sources 5 and 6 share out the numbered sets: "2r01" opens under 6, "2x01", "301" and a bare
  // "2" under 5.
  switch (chartSource) {
    case 4:
    case 8: return true;
    case 5: return numbered ? !second : background;
    case 6: return numbered ? second : background;
    case 7: return !numbered;
    default: return false;
  }
}

bool ReportOrvaneCardKind(tInterfaceFlash& flash, int16_t fileCount) {
  bool mixed = false;
  const int32_t forced = cardKindForTest.load();
  if (forced >= 0) {
    mixed = forced == 1;
  } else {
    bool numbered = false, named = false;
    for (int32_t position = 0; position < fileCount && !(numbered && named); ++position) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(position, info) != 0) continue;
      const tOrvaneFileName name = OrvaneFileNameOf(info.Name);
      if (!name.Nv2 || info.Busy || info.FileKind != kFileKindOrvaneChart) continue;
      const std::string base = name.Base();
      // The digit is tested first, so "2demo" counts as numbered, while "demo1" counts as neither
      // kind.
      if (!base.empty() && IsDigit(base[0]))
        numbered = true;
      else if (!NameHas(base, "demo"))
        named = true;
    }
    mixed = numbered && named;
  }
  DebugPrint("%s\n", mixed ? "Mixed Orvane uSD Found" : "Normal Orvane uSD Found");
  return mixed;
}

void SetOrvaneCardKindForTest(bool mixed) { cardKindForTest.store(mixed ? 1 : 0); }
