#pragma once
// The chart source list of the chart menu: the built-in charts, and the
// Orvane chart sets the card holds (".nv2" and ".nv3" sets, or the three
// choices of a mixed card). The stored source (chartOption3 of the plotter's
// record 32) is repaired to one the card can still give.
//
// The group manager's task; the card's file list comes through the flash
// proxy.

#include <cstdint>

class tString;

// The chart sources record 32 stores.
enum eChartSource : int16_t {
  kBuiltInCharts = 0,
  kOrvaneNv2Charts = 4,
  kMixedCardFirst = 5,  // 5, 6 and 7: the choices of a mixed card
  kMixedCardLast = 7,
  kOrvaneNv3Charts = 8,
};

inline constexpr int32_t kMaxChartSourceEntries = 4;

struct tChartSourceChoices {
  int32_t Phrases[kMaxChartSourceEntries] = {};  // the entries' captions
  int32_t Count = 0;
  int32_t Selected = 0;
  int16_t Source = kBuiltInCharts;  // the stored source, repaired
};

// Which chart sets a listed file's path names: the name after the path's
// last separator, lowered, holds ".nv2" or ".nv3" after its first
// character (a file called ".nv2" is no chart set).
struct tChartSetName {
  bool Nv2 = false;
  bool Nv3 = false;
};
tChartSetName ChartSetOfPath(const tString& path);

// The choices the card's files give for a stored source.
tChartSourceChoices ListChartSources(int16_t storedSource);

// The source an entry's caption stands for, the caption read in the
// language the list was filled in; -1 for no source entry.
int16_t ChartSourceOfCaption(const tString& caption, int32_t language);
