#pragma once
// What the route and trail lists share: a page of one list view, its title,
// the events it listens to, and the selected row of its entries.

#include <cstdint>

#include "kernel/Ref.h"
#include "windows/Window.h"

class tListView;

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
