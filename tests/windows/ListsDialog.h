#pragma once
// A table page of the framework's list controls, for the lists screenshot:
// a list view of 200 rows over a units drop-down, with its navigation
// table (DOWN from the list view reaches the drop-down once the list is no
// longer editing).

#include <string>
#include <utility>

#include "graphics/PackageGraphics.h"
#include "windows/DropDown.h"
#include "windows/ListView.h"
#include "windows/Window.h"

class tListsDialog : public tWindow {
public:
  explicit tListsDialog(const tWindowCreationRecord& record) : tWindow(record) {
    Title = tString("Waypoints");
    Focusable = 1;
  }
  void CreateControls() override {
    const int32_t left = X + 10, top = Y + 40;
    tRef<tListView> view =
        tRef<tListView>::New(PackPoint(left, top), PackPoint(Width - 20, 230), Graphics, false, 26);
    view->AddColumn(0, 0, 180, 0);
    view->AddColumn(0, 180, 330, 0);
    view->SetColumnTitle(0, tString("Name"));
    view->SetColumnTitle(1, tString("Distance"));
    for (int32_t i = 1; i <= 200; ++i) {
      view->AddCell(0, tString(("Wpt " + std::to_string(i)).c_str()), true, 0);
      view->AddCell(1, tString((std::to_string(i * 7 % 100) + "." + std::to_string(i % 10) + " nm").c_str()),
                    true, 0);
    }
    tRef<tDropDownBox> units =
        tRef<tDropDownBox>::New(PackPoint(left, Bottom - 45), PackPoint(Width - 20, 30), Graphics, 0);
    units->SetCaption(tString("Distance unit"), false);
    units->SetCaptionWidthPercent(50);
    for (const char* unit : {"Nautical miles", "Statute miles", "Kilometres", "Metres", "Feet", "Yards"})
      units->AddItem(tString(unit), tString());
    controls_[0] = tRef<tControl>(view);
    controls_[1] = tRef<tControl>(units);
    static constexpr int16_t kTable[kCount][4] = {{-1, 1, -1, -1}, {0, -1, -1, -1}};
    for (int32_t i = 0; i < kCount; ++i)
      for (int32_t d = 0; d < 4; ++d) table_[i][d] = kTable[i][d];
    Controls = controls_;
    ControlCount = kCount;
    Navigation = table_;
    Focus = 0;
  }

  // The selection colours a page's canvas carries for its lists: those the
  // group manager sets on the screen before a page opens.
  void Paint() override {
    if (Graphics)
      for (auto [slot, colour] : {std::pair{10, 9}, {11, 10}, {12, 13}, {13, 14}})
        Graphics->SetColour(slot, colour);
    tWindow::Paint();
  }

  static constexpr int32_t kCount = 2;
  tRef<tControl> controls_[kCount];
  int16_t table_[kCount][4] = {};
};
