/*
 * Fills and runs the list of stored trails. Refresh reads each trail from the data storage into
 * entries_, sorts the entries by name and hands them to FillList, which adds the rows in that same
 * order, so a row number is also an index into entries_. Menu commands and dialog answers rely on
 * this to find the trail behind the selected row. A wanted selection travels in SelectRequested
 * and SelectSlot, and the kind of delete question waits in Pending until OnDialogResult acts on
 * it.
 */
#include "userdata/pages/WndGPSTrails.h"

#include <algorithm>
#include <iterator>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WaypointPages.h"
#include "userdata/pages/WndExchangeUserData.h"
#include "userdata/pages/WndGPSEditTrail.h"
#include "windows/Button.h"
#include "windows/ListView.h"
#include "windows/PackageWindowFactory.h"

using namespace waypointpages;

namespace {

// The same number stands in kUserDataLoadProgress below, which OnEvent tests; an event added here
// needs a test there too.
constexpr int32_t kTrailListEvents[] = {42};
constexpr int32_t kUserDataLoadProgress = 42;

constexpr int32_t kTrailFont = 15;
constexpr int32_t kTrailListTitle = 764;
constexpr int32_t kShownPhrase = 4, kRecordingPhrase = 711, kColourPhrase = 888, kPointsPhrase = 1013;
// The image of colour 0; FillList adds an entry's colour to it, so colour 3 shows image 435.
constexpr int32_t kFirstSwatch = 432;
// The trail layer's byte in the plotter's user-data layer flags.
constexpr int32_t kTrailLayerByte = 4;

constexpr tUserDataListShape kTrailListShape{
    .Title = kTrailListTitle,
    .Events = kTrailListEvents,
    .EventCount = int16_t(std::size(kTrailListEvents)),
    .MenuHelps = {656, 1310, 1307, 1311},
    .MenuMode = 3,
    // "Delete trail" / "Delete trail [name]?", "Delete the trail." or "Keep the trail.".
    .DeleteOne = {646, 620, 1154, 1148},
    // "Delete all" / "Delete all trails?", "Delete every trail." or "Keep the trails.".
    .DeleteAll = {643, 618, 1152, 2154},
    .HintLayer = kTrailLayerByte,
    .HintMessage = 1581,
    .EditingEnablesList = true,
};

int16_t TrailTextWidth(const tString& text) {
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kTrailFont, text, false, size);
  return size.first;
}

// A title's column: its width and 5, or more when the header's font needs it
// to show the title whole.
int16_t TrailTitleColumnWidth(const tString& title) {
  return std::max<int16_t>(int16_t(TrailTextWidth(title) + 5), tListView::TitleWidth(title));
}

}  // namespace

tWndGPSTrails::tWndGPSTrails(tWindow* parent, const tInt32Pair& id)
    : tUserDataListPageOf(parent, id, kTrailListShape) {}

tWndGPSTrails::tWndGPSTrails(const tWindowCreationRecord& record)
    : tUserDataListPageOf(record, kTrailListShape) {}

tRef<tWindow> tWndGPSTrails::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSTrails>::New(record));
}

void tWndGPSTrails::OnOpening() {
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  if (settings.Flag3 == 0) {
    settings.Flag3 = 1;
    tPackageWindowFactory::SaveSettings(settings);
  }
  // A caller's own request comes first; without one the list opens on the trail being recorded.
  if (!SelectRequested) {
    SelectRequested = true;
    SelectSlot = EventGenerator().Navigation.TrailRecorder.GetActiveTrail();
  }
}

void tWndGPSTrails::OnOptionsChanged() {
  Refresh();
  // FillList reads SelectRequested, so the request is dropped only after the refresh. A refresh
  // caused by OnEvent leaves it standing.
  SelectRequested = false;
}

void tWndGPSTrails::OnEvent(int32_t event) {
  if (event == kUserDataLoadProgress) Refresh();
}

void tWndGPSTrails::Refresh() {
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetTrailCount(count);
  const int16_t recording = EventGenerator().Navigation.TrailRecorder.GetActiveTrail();
  entries_.assign(size_t(std::max<int16_t>(count, 0)), tTrailListEntry());
  for (int32_t i = 0; i < int32_t(entries_.size()); ++i) {
    tTrailListEntry& entry = entries_[size_t(i)];
    int16_t slot = 0;
    // The storage is walked by index, but the calls below want the slot, which also stays with the
    // entry as its identity after the sort.
    storage.GetTrailSlot(i, slot);
    entry.Slot = uint16_t(slot);
    storage.GetTrailName(slot, entry.Name);
    storage.GetTrailPointCount(slot, entry.PointCount);
    storage.GetTrailFlag(slot, entry.Shown);
    uint16_t style = 0;
    storage.GetTrailStyle(slot, style, entry.Colour);
    entry.Recording = slot == recording ? 1 : 0;
  }
  std::stable_sort(entries_.begin(), entries_.end(), [](const tTrailListEntry& a, const tTrailListEntry& b) {
    return a.Name.CompareNatural(b.Name) < 0;
  });
  FillList();
}

void tWndGPSTrails::FillList() {
  tListView* list = List();
  if (!list) return;
  const int32_t count = int32_t(entries_.size());
  // Read before Clear, so that the scroll place and the selection can be put back after the fill.
  const int32_t first = list->FirstVisibleRow;
  const int32_t previous = list->GetSelectedIndex();
  list->Clear();
  const int16_t width = int16_t(list->X2 - list->X1 + 1);
  if (count == 0) {
    list->AddColumn(0, 0, int16_t(width - 1), kTrailFont);
    list->Enabled = 0;
    RequestRedraw();
    return;
  }
  const tString shown = Phrase(kShownPhrase, Language), recording = Phrase(kRecordingPhrase, Language);
  const tString colour = Phrase(kColourPhrase, Language), points = Phrase(kPointsPhrase, Language);
  const int16_t w0 = TrailTitleColumnWidth(shown), w1 = TrailTitleColumnWidth(recording);
  const int16_t w3 = TrailTitleColumnWidth(colour);
  const int16_t w4 = int16_t(std::max(TrailTextWidth(tString("10000 ")), TrailTextWidth(points)) + 5);
  // The last column ends short of the scroll bar.
  const int16_t end4 = int16_t(width - 22);
  // The outer columns are fixed from both sides and the name takes what lies between. With a width
  // of 600, w4 of 60 and w3 of 50, end4 is 578, start4 is 519 and start3 is 469, so the name
  // column ends at 468.
  const int16_t start4 = int16_t(end4 - w4 + 1);
  const int16_t start3 = int16_t(start4 - w3);
  list->AddColumn(1, 0, int16_t(w0 - 1), kTrailFont);
  list->AddColumn(1, w0, int16_t(w0 + w1 - 1), kTrailFont);
  list->AddColumn(0, int16_t(w0 + w1), int16_t(start3 - 1), kTrailFont);
  list->AddColumn(1, start3, int16_t(start4 - 1), kTrailFont);
  list->AddColumn(0, start4, end4, kTrailFont);
  list->SetColumnTitle(0, shown);
  list->SetColumnTitle(1, recording);
  list->SetColumnTitle(2, Phrase(kNamePhrase, Language));
  list->SetColumnTitle(3, colour);
  list->SetColumnTitle(4, points);
  int32_t chosen = -1;
  for (int32_t i = 0; i < count; ++i) {
    const tTrailListEntry& entry = entries_[size_t(i)];
    list->AddValueCell(0, 0, entry.Shown ? kImageCheckBoxTicked : kImageCheckBoxClear);
    list->AddValueCell(1, 0, entry.Recording ? kImageCheckBoxTicked : kImageCheckBoxClear);
    list->AddCell(2, entry.Name, true, 0);
    list->AddValueCell(3, 0, kFirstSwatch + entry.Colour);
    tString number;
    number.AppendNumber(entry.PointCount);
    number += tString(" ");
    list->AddCell(4, number, true, 0);
    // The first row with the wanted slot wins; chosen stays -1 if there is none.
    if (chosen < 0 && SelectRequested && entry.Slot == SelectSlot) chosen = i;
  }
  list->Enabled = 1;
  list->SetFirstVisibleRow(std::min(std::max(first, 0), count - 1));
  // Without a match the old row number is kept within the new rows: with 5 rows, 7 becomes 4 and
  // -1 becomes 0. It is a row number, so after a new sort it may stand for another trail.
  list->SelectedRow = chosen >= 0 ? chosen : std::min(std::max(previous, 0), count - 1);
  list->ScrollToRow(list->SelectedRow, false);
  RequestRedraw();
}

void tWndGPSTrails::OpenEditor(int32_t slot) { LastChild = NewChildWindow<tWndGPSEditTrail>(this, slot); }

void tWndGPSTrails::AddOwnMenuLines(int32_t row) {
  // The row test comes first, as entries_ must not be indexed with a negative row. A trail without
  // points has no place to show, so it gets no line.
  if (row >= 0 && entries_[size_t(row)].PointCount > 0) AddMenuLine(731, 1417, kLeaveLine, kShowOnChart);
}

// The first connected point among the first few is where the chart goes;
// a trail that starts with unconnected points only shows nothing.
void tWndGPSTrails::ShowTrailOnChart(const tTrailListEntry& entry) {
  if (entry.PointCount <= 0) return;
  tTrailPoints points;
  const int32_t n = std::min<int32_t>(kShowSearchPoints, entry.PointCount);
  if (tInterfaceDataStorage().GetTrailPoints(entry.Slot, 0, n, points) != 0) return;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (points.IsConnected(i)) {
      ShowPlaceOnChart(points.PointAt(i), kChartModeShowTrail);
      return;
    }
}

void tWndGPSTrails::RunCommand(int32_t command) {
  const int32_t row = SelectedRow();
  switch (command) {
    case kShowOnChart:
      if (row >= 0) ShowTrailOnChart(entries_[size_t(row)]);
      break;
    default: tUserDataListPage::RunCommand(command); break;
  }
}

void tWndGPSTrails::OnDialogResult(int32_t result) {
  const int32_t pending = Pending;
  // Cleared before the answer is looked at, so a refused question cannot be carried out by a later
  // answer.
  Pending = kNoQuestion;
  if (result != 1) return;
  tInterfaceDataStorage storage;
  tPackageEventGenerator generator;
  const int32_t row = SelectedRow();
  if (pending == kAskDeleteAll) {
    storage.DeleteAllTrails();
    generator.SaveRecordingTrail(-1);
  } else if (pending == kAskDelete && row >= 0) {
    // The recorder must not write into the slot while it goes.
    const int16_t slot = int16_t(entries_[size_t(row)].Slot);
    if (EventGenerator().Navigation.TrailRecorder.GetActiveTrail() == slot) generator.SaveRecordingTrail(-1);
    storage.DeleteTrail(slot);
  } else {
    // Neither delete question was pending, or no row was selected, so nothing changed and the
    // refresh and the event are left out.
    return;
  }
  // OnEvent here reacts to load progress only, so the list is refreshed directly; the posted event
  // is for windows such as the waypoint data window, which rebuild on it.
  Refresh();
  generator.PostRedrawEvent(kUserDataChanged);
}
