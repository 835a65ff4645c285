#pragma once
// How the chart set-up and the chart source list read the card's file
// names: which files are chart sets of the second format, which are the
// demo or background sets, and whether the card is mixed (numbered and
// named chart sets side by side), which the chart source choices and the
// set-up treat apart from a normal card.
//
// Only a file's own name counts, never its folder's: the flash list gives
// full paths, and a folder named "demo" or "background" would otherwise
// reclassify every file in it.
//
// Any task; the flash proxy answers from its own lock.

#include <cstdint>
#include <string>

class tInterfaceFlash;
class tString;

// What a listed file's name says. Name is the file's own name, lower-cased.
struct tOrvaneFileName {
  std::string Name;
  bool Nv2 = false;  // ".nv2" after at least one character
  bool Nv3 = false;
  bool Demo = false;
  bool Background = false;
  bool IsChart() const { return Nv2 || Nv3; }
  // The base name (before the last "."), whose first characters decide
  // which chart sources open it.
  std::string Base() const;
};
tOrvaneFileName OrvaneFileNameOf(const tString& path);

// Whether a chart source opens a chart set of this base name; background
// sets are opened by the mixed card's first two sources too.
bool OrvaneSourceOpens(int32_t chartSource, const std::string& base, bool background);

// True for a mixed card; the flash proxy lists the card's fileCount files.
// Traces which kind it found.
bool ReportOrvaneCardKind(tInterfaceFlash& flash, int16_t fileCount);

// Tests of the chart menus: every later call answers mixed or normal
// without looking at the files.
void SetOrvaneCardKindForTest(bool mixed);
