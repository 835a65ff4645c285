#pragma once
// What the route and trail lists share: a page of one list view, its title,
// the events it listens to, and the selected row of its entries.

#include <cstdint>

#include "kernel/Ref.h"
#include "windows/Window.h"

class tListView;

// The menu line that leaves a user-data list (the waypoint, route or trail
// list) for the page it was opened from: its text and help phrases by the
// current mode, and its command, one of the four from leaveFirst.
struct tLeaveMenuLine {
  int32_t Text = 0;
  int32_t Help = 0;
  int32_t Command = 0;
};
tLeaveMenuLine LeaveMenuLine(int32_t leaveFirst);

class tUserDataListPage : public tWindow {
public:
  tListView* List() const;

protected:
  // events and eventCount name the events the page listens to (kept, not
  // copied); title is the page's phrase.
  tUserDataListPage(tWindow* parent, const tInt32Pair& id, int32_t title, const int32_t* events,
                    int16_t eventCount);
  tUserDataListPage(const tWindowCreationRecord& record, int32_t title, const int32_t* events,
                    int16_t eventCount);
  ~tUserDataListPage() override;

  // The list's selected row when it lies among the first rows; else -1.
  int32_t SelectedListRow(int32_t rows) const;

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};

private:
  void Initialise(int32_t title, const int32_t* events, int16_t eventCount);
};
