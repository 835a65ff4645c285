#include "userdata/pages/UserDataListPage.h"

#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/ListView.h"

tUserDataListPage::tUserDataListPage(tWindow* parent, const tInt32Pair& id, int32_t title,
                                     const int32_t* events, int16_t eventCount)
    : tWindow(parent, id, 0, 0, 800, 480, false, true) {
  Initialise(title, events, eventCount);
}

tUserDataListPage::tUserDataListPage(const tWindowCreationRecord& record, int32_t title,
                                     const int32_t* events, int16_t eventCount)
    : tWindow(record) {
  Initialise(title, events, eventCount);
}

tUserDataListPage::~tUserDataListPage() {
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tUserDataListPage::Initialise(int32_t title, const int32_t* events, int16_t eventCount) {
  Focusable = 1;
  Title = waypointpages::Phrase(title, Language);
  InterestList = events;
  InterestCount = eventCount;
  Controls = controls_;
  Navigation = navigation_;
}

tListView* tUserDataListPage::List() const { return dynamic_cast<tListView*>(controls_[0].Get()); }

int32_t tUserDataListPage::SelectedListRow(int32_t rows) const {
  const tListView* list = List();
  const int32_t row = list ? list->GetSelectedIndex() : -1;
  return row >= 0 && row < rows ? row : -1;
}

tLeaveMenuLine LeaveMenuLine(int32_t leaveFirst) {
  int32_t mode = 0;
  tInterfaceDataStorage().GetCurrentMode(mode);
  if (mode == 3 || mode == 4) return {1064, 1058, leaveFirst + 2};
  if (mode >= 5 && mode <= 10) return {1062, 1057, leaveFirst + 3};
  if (mode == 13) return {1066, 1059, leaveFirst};
  return {1060, 1056, leaveFirst + 1};
}
