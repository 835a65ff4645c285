#pragma once
// What the route and trail lists share: a page of one list view, its title,
// the events it listens to, the selected row of its entries, the arrow keys
// that always move that row, and the context menu with the commands that
// mean the same on each list (edit, new, delete, delete all, export,
// import, leave), numbered around the list's own commands.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "windows/Window.h"

class tListView;

// The current modes (the page groups) the leave line names a way back to;
// every other mode's line only closes the list.
enum eLeaveMode : int32_t {
  kLeaveSonarModeFirst = 3,
  kLeaveSonarModeLast = 4,
  kLeaveChartModeFirst = 5,
  kLeaveChartModeLast = 10,
  kLeaveDataMode = 13,
};

// The leave line's command, counted from the list's first leave command.
enum eLeaveCommand : int32_t {
  kLeaveToDataPage = 0,
  kLeaveClosing = 1,
  kLeaveToSonar = 2,
  kLeaveToChart = 3,
  kLeaveCommandCount = 4,
};

// The menu line that leaves a user-data list (the waypoint, route or trail
// list) for the page it was opened from: its text and help phrases by the
// current mode, and its command, one of the four from leaveFirst.
struct tLeaveMenuLine {
  int32_t Text = 0;
  int32_t Help = 0;
  int32_t Command = 0;
};
tLeaveMenuLine LeaveMenuLine(int32_t leaveFirst);

// The shared commands by their numbers on one list; the four leave
// commands follow LeaveFirst.
struct tUserDataListCommands {
  int32_t Edit, New, Delete, DeleteAll, Export, Import, LeaveFirst;
};
// A delete question: its title, its message ("[name]" stands for the
// entry's), the help of its first button and of its "Cancel".
struct tUserDataListQuestion {
  int32_t Title, Message, DeleteHelp, KeepHelp;
};

// How one list differs from the other in what they share.
struct tUserDataListShape {
  int32_t Title = 0;
  // The events the page listens to (kept, not copied).
  const int32_t* Events = nullptr;
  int16_t EventCount = 0;
  // The help phrases of the edit, new, delete and delete all menu lines.
  int32_t MenuHelps[4] = {};
  // The menu server's mode for the context menu.
  int32_t MenuMode = 0;
  tUserDataListQuestion DeleteOne{}, DeleteAll{};
  // The layer of the chart's user-data layer flags the list's entries are
  // drawn in, and the notice shown once an opening when it is hidden.
  int32_t HintLayer = 0, HintMessage = 0;
  // Whether putting the list into editing (on opening and on an arrow key)
  // enables it too, an empty list included.
  bool EditingEnablesList = false;
};

class tUserDataListPage : public tWindow {
public:
  enum eQuestion : int32_t { kNoQuestion = 0, kAskDeleteAll = 1, kAskDelete = 2 };
  enum : int32_t { kNoCommand = -1 };

  tListView* List() const;
  // The selected row among the entries; -1 for none.
  int32_t SelectedRow() const;
  // Under the window lock: the next fill selects the slot's row.
  void RequestSelect(int32_t slot);

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void ShowContextMenu() override;
  void CreateControls() override;
  // Title, hint and question reset, the list's own opening, then the list
  // into editing so the arrows move its row.
  void OnOpen() override;
  // ENTER on the list edits the selected entry.
  void OnEditEnter(int32_t index) override;
  // The layer hint, once an opening.
  void PreparePaint() override;

  // Runs a command of the list's menu (kNoCommand does nothing).
  virtual void RunCommand(int32_t command);

  const int32_t* MenuCommands() const { return menuCommands_; }
  int32_t MenuCount() const { return menuCount_; }

  bool SelectRequested = false;
  int32_t SelectSlot = -1;
  int32_t Pending = kNoQuestion;
  bool HintShown = false;
  tRef<tWindow> LastChild;

protected:
  tUserDataListPage(tWindow* parent, const tInt32Pair& id, const tUserDataListShape& shape,
                    const tUserDataListCommands& commands);
  tUserDataListPage(const tWindowCreationRecord& record, const tUserDataListShape& shape,
                    const tUserDataListCommands& commands);
  ~tUserDataListPage() override;

  // Focuses the list and puts it into editing, so the arrows move its row.
  void ListIntoEditing();

  // The entries behind the rows, in row order.
  virtual int32_t RowCount() const = 0;
  virtual int32_t RowSlot(int32_t row) const = 0;
  virtual tString RowName(int32_t row) const = 0;
  // Opens the list's editor on the slot; -1 for a new entry.
  virtual void OpenEditor(int32_t slot) = 0;
  // The list's own part of the opening.
  virtual void OnOpening() {}
  // The list's own lines, after "New" (row is the selected one or -1).
  virtual void AddOwnMenuLines(int32_t row) {}

  // The kinds of menu line.
  static constexpr int16_t kPlainLine = 0, kLeaveLine = 1, kSeparatorLine = 6;
  void AddMenuLine(int32_t text, int32_t help, int16_t kind, int32_t command);

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};

private:
  void Initialise();
  void AddSeparator();

  static constexpr int32_t kMenuLines = 11;
  const tUserDataListShape shape_;
  const tUserDataListCommands commands_;
  int32_t menuCommands_[kMenuLines] = {};
  int32_t menuCount_ = 0;
  // The menu server reads the lines while the menu is open.
  tPopupMenuItem menuItems_[kMenuLines] = {};
};

// What every row of a list holds beside its own columns: the entry's slot
// in the store, its name and its number of points.
struct tUserDataListEntry {
  uint16_t Slot = 0;
  tString Name;
  int16_t PointCount = 0;
};

// A list page over its entries (tUserDataListEntry and more), in row order,
// with ownCommands commands of its own after edit and new.
template <class Entry, int32_t ownCommands>
class tUserDataListPageOf : public tUserDataListPage {
public:
  // The menu's commands by their lines: each separator takes a number.
  enum eCommand : int32_t {
    kEdit = 0,
    kNew = 1,
    kDelete = 2 + ownCommands,
    kDeleteAll = kDelete + 2,
    kExport,
    kImport,
    kLeaveFirst = kImport + 2,
    kLeaveLast = kLeaveFirst + kLeaveCommandCount - 1,
  };

  const std::vector<Entry>& Entries() const { return entries_; }

protected:
  static constexpr tUserDataListCommands kCommands{kEdit,   kNew,    kDelete,    kDeleteAll,
                                                   kExport, kImport, kLeaveFirst};

  tUserDataListPageOf(tWindow* parent, const tInt32Pair& id, const tUserDataListShape& shape)
      : tUserDataListPage(parent, id, shape, kCommands) {}
  tUserDataListPageOf(const tWindowCreationRecord& record, const tUserDataListShape& shape)
      : tUserDataListPage(record, shape, kCommands) {}

  int32_t RowCount() const override { return int32_t(entries_.size()); }
  int32_t RowSlot(int32_t row) const override { return entries_[size_t(row)].Slot; }
  tString RowName(int32_t row) const override { return entries_[size_t(row)].Name; }

  std::vector<Entry> entries_;
};
