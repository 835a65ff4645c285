#pragma once
// tWndSoftwareInfo {1, 17}: the factory sequence's page of what software
// the unit runs: product name and versions, the build, the sonar module's
// and the GPS receiver's versions and the chart version. Every value is
// fetched anew at each draw. EXIT or PAGES hands over to the next test.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the chart version is read under the event generator's lock.

#include <cstdint>

#include "diagnostics/FactoryStepWindow.h"
#include "kernel/String.h"

inline constexpr tInt32Pair kSoftwareInfoId{1, 17};

// One line of the page: its text, its font, and whether it is drawn (a
// line not drawn still takes its place).
struct tSoftwareInfoLine {
  tString Text;
  int32_t Font = 0;
  bool Shown = true;
};

class tWndSoftwareInfo : public tFactoryStepWindow {
public:
  static constexpr int32_t kMostLines = 9;

  explicit tWndSoftwareInfo(tWndTestPage& page);
  ~tWndSoftwareInfo() override;

  void OnMenuKey(bool) override {}
  void OnOptionsChanged() override { RequestRedraw(); }
  void OnOpen() override;
  void Draw() override;

  // The lines in their order with the space each takes (in line heights),
  // from the values of the moment; count is the number of lines.
  struct tLayout {
    tSoftwareInfoLine Lines[kMostLines];
    int32_t Advance[kMostLines] = {};
    int32_t Count = 0;
    // The line count the page is centred for.
    int32_t CentredFor = 0;
  };
  static tLayout Layout();
};

void RegisterSoftwareInfoStep();
