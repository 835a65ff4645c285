/*
 * Lists the devices on the NMEA 2000 bus and shows the current values of the selected one beside
 * them. The node's entries are copied into rows_, and FillList writes them to the list view in the
 * same order, so a selected line's index is also an index into rows_. A device event goes through
 * OnEvent, which remembers the selection, rebuilds the rows and restores the selection.
 * RememberedName and RememberedRow carry the selection across that rebuild, and RememberedName
 * also decides whose values the embedded data window shows. The page must create its list views
 * before it calls the base CreateControls, which fills them at once.
 */
#include "n2k/pages/WndNMEA2000Management.h"

#include <algorithm>
#include <iterator>

#include "kernel/Phrase.h"
#include "n2k/Vekt2k.h"
#include "n2k/pages/PageCommon.h"
#include "n2k/pages/WndNMEA2000DeviceData.h"
#include "n2k/pages/WndNMEA2000DeviceDetails.h"
#include "n2k/pages/WndNMEA2000Diagnostics.h"
#include "windows/ListView.h"

using namespace n2kpages;

namespace {

// Added, product information, and a device that claimed again (a new
// address, or a new NAME after its instance changed).
constexpr int32_t kDeviceListEvents[] = {kDeviceAddedEvent, kDeviceProductInfoEvent, kDeviceAddressEvent};

constexpr int32_t kManagementTitlePhrase = 1602;
constexpr int32_t kDeviceCaptionPhrase = 1604;
constexpr int32_t kModelPhrase = 1605;
constexpr int32_t kSerialPhrase = 1606;
constexpr int32_t kManufacturerPhrase = 1607;
constexpr int32_t kDataCaptionPhrase = 1600;
constexpr int32_t kThisDisplayPhrase = 557;

// The page menu: text, help, kind, action.
constexpr tPopupMenuItem kManagementMenu[] = {
    {1608, 1609, 0, 0, tWndNMEA2000Management::kActionDetails, 0},
    {1610, 1611, 0, 0, tWndNMEA2000Management::kActionDiagnostics, 0},
    {550, 1490, 1, 0, tWndNMEA2000Management::kActionClose, 0},
};

// What a row takes from the node's entry, copied under the host lock.
struct tEntryCopy {
  tVekt2kName Name;
  uint8_t Address = 0;
  uint8_t OwnNode = 0;
  uint8_t ProductInfoValid = 0;
  N2kProductInfo ProductInfo;
  tString ModelName;
};

}  // namespace

// --- the generic list

tWndVekt2kDeviceList::tWndVekt2kDeviceList(tWindow* parent, const tInt32Pair& id, int16_t x, int16_t y,
                                           int16_t width, int16_t height)
    : tWindow(parent, id, x, y, width, height, false, true) {
  InterestList = kDeviceListEvents;
  InterestCount = int16_t(std::size(kDeviceListEvents));
}

tWndVekt2kDeviceList::~tWndVekt2kDeviceList() {
  rows_ = nullptr;
  rowCount_ = 0;
}

void tWndVekt2kDeviceList::CreateControls() {
  Node = GetNmea2000Node();
  if (!Node) return;
  // The refresh below shows what the node knows already; devices that answer the request later
  // come in through OnEvent.
  Node->RequestAddressClaims();
  RefreshDeviceList();
}

void tWndVekt2kDeviceList::OnEvent(int32_t event) {
  if (event != kDeviceAddedEvent && event != kDeviceProductInfoEvent && event != kDeviceAddressEvent) return;
  // Every device answers the page's request for claims with one: only a
  // claim that moved a device or changed its NAME changes a row.
  if (event == kDeviceAddressEvent && RowsAreCurrent()) return;
  // The selected index means something only against the old rows, so it is turned into a NAME
  // before the refresh discards them.
  RememberSelection();
  RefreshDeviceList();
  RestoreSelection();
}

bool tWndVekt2kDeviceList::RowsAreCurrent() const {
  // Without a node there is nothing to rebuild from, so the rows count as current.
  if (!Node) return true;
  tNmea2000HostScope host;
  const tVekt2kDeviceList& list = Node->DeviceList();
  // The count is capped as in RefreshDeviceList, otherwise a bus with 260 devices would never
  // match its 253 rows and each claim would rebuild the list.
  if (std::min(list.Count(), kMostRows) != rowCount_) return false;
  for (int32_t i = 0; i < rowCount_; ++i) {
    // The lookup goes by NAME because the rows are usually sorted by model and their index says
    // nothing about the node's order. The exact NAME is compared again, so an entry found for the
    // same device under a changed NAME still counts as a change.
    const tVekt2kDeviceEntry* entry = list.Find(rows_[i].Name);
    if (entry == nullptr || !(entry->Name == rows_[i].Name) || entry->Address != rows_[i].Address)
      return false;
  }
  return true;
}

void tWndVekt2kDeviceList::RefreshDeviceList() {
  if (!Node) return;
  // The node changes its list on the "Vekt2k" task under the host lock: the
  // entries are copied under it, and the texts made after it is left.
  tEntryCopy copies[kMostRows];
  int32_t count = 0;
  {
    tNmea2000HostScope host;
    const tVekt2kDeviceList& list = Node->DeviceList();
    count = std::min(list.Count(), kMostRows);
    for (int32_t i = 0; i < count; ++i) {
      const tVekt2kDeviceEntry& entry = list.At(i);
      copies[i] = {entry.Name,        entry.Address,  entry.OwnNode, entry.ProductInfoValid,
                   entry.ProductInfo, entry.ModelName};
    }
  }
  // The old rows go first and rowCount_ rises only after the new array exists. If the allocation
  // fails the page shows an empty list, and RowsAreCurrent reports a difference at the next claim,
  // which tries again.
  rows_ = nullptr;
  rowCount_ = 0;
  if (count > 0 && rows_.Create(count)) rowCount_ = count;
  for (int32_t i = 0; i < rowCount_; ++i) {
    tVekt2kDevListEntry& row = rows_[i];
    const tEntryCopy& copy = copies[i];
    row.Name = copy.Name;
    row.Address = copy.Address;
    row.OwnDevice = copy.OwnNode;
    // Until a device has sent its product information its row carries the unknown-device text and
    // a blank serial; kDeviceProductInfoEvent then brings the rebuild that fills them in.
    if (copy.ProductInfoValid) {
      const auto* serial = reinterpret_cast<const uint8_t*>(copy.ProductInfo.SerialCode);
      row.Model = copy.ModelName;
      row.Serial = tVekt2k::CleanDeviceText(serial, 0, 32);
    } else {
      row.Model = PhraseText(kUnknownDevicePhrase, Language);
      row.Serial = tString(" ");
    }
  }
  SortKey = 0;
  // A full table keeps the node's order: 252 rows are sorted, 253 are not.
  if (rowCount_ > 0 && rowCount_ < kMostRows)
    std::sort(rows_.Get(), rows_.Get() + rowCount_,
              [](const tVekt2kDevListEntry& a, const tVekt2kDevListEntry& b) {
                return a.Model.Compare(b.Model, 0x7FFFFFFF, false) < 0;
              });
  // Called for zero rows too, so that lines of devices no longer listed are cleared.
  FillList();
}

// --- the page

tWndNMEA2000Management::tWndNMEA2000Management(tWindow* parent)
    : tWndVekt2kDeviceList(parent, kNMEA2000ManagementId, 0, 0, 800, 480) {
  Focusable = 1;
  Title = PhraseText(kManagementTitlePhrase, Language);
  Controls = controls_;
  // Stays 0 until CreateControls has made both lists, so the empty slots are not counted as
  // controls.
  ControlCount = 0;
  Navigation = navigation_;
}

tWndNMEA2000Management::~tWndNMEA2000Management() {
  dataWindow_ = nullptr;
  for (tRef<tControl>& control : controls_) control = nullptr;
  // controls_ is destroyed before the tWindow destructor runs, so the base must not be left with a
  // pointer to it.
  Controls = nullptr;
  ControlCount = 0;
}

// Null until CreateControls has filled the slot, so callers test the result; the same holds for
// DataList.
tListView* tWndNMEA2000Management::DeviceList() const {
  return dynamic_cast<tListView*>(controls_[kDeviceList].Get());
}

tListView* tWndNMEA2000Management::DataList() const {
  return dynamic_cast<tListView*>(controls_[kDataList].Get());
}

void tWndNMEA2000Management::CreateControls() {
  const int16_t left = int16_t(X + kMargin);
  const int16_t top = int16_t(Y + kMargin + kTitleHeight);
  // Right and Bottom are inclusive, hence the + 1. w is what both lists share once the margins and
  // the gap are taken off: for w = 780 the device list gets 520 and the data list 260.
  const int32_t w = Right - X - kGap - 2 * kMargin + 1;
  const int32_t h = Bottom - Y - kTitleHeight - 2 * kMargin + 1;
  const int32_t w1 = 2 * w / 3;

  tRef<tListView> devices = tRef<tListView>::New(PackPoint(left, top), PackPoint(w1, h), Graphics, true, 0);
  tRef<tListView> data =
      tRef<tListView>::New(PackPoint(left + w1 + kGap, top), PackPoint(w - w1, h), Graphics, true, 0);
  // If either list is missing the page stays without controls and without a node, and the methods
  // that look up a list return early.
  if (!devices || !data) return;
  devices->SetHorizontalScroll(false);
  devices->SetCaption(PhraseText(kDeviceCaptionPhrase, Language), false);
  const int32_t c = w1 / 3;
  const int32_t titles[] = {kModelPhrase, kSerialPhrase, kManufacturerPhrase};
  // Column ends are inclusive. With w1 = 520, c is 173 and the columns cover 0 to 172, 173 to 345
  // and 346 to 518.
  for (int32_t i = 0; i < 3; ++i) {
    devices->AddColumn(0, int16_t(i * c), int16_t((i + 1) * c - 1), kListFont);
    devices->SetColumnTitle(i, PhraseText(titles[i], Language));
  }
  data->SetHorizontalScroll(false);
  data->SetCaption(PhraseText(kDataCaptionPhrase, Language), false);
  const int32_t half = (w - w1) / 2;
  data->AddColumn(0, 0, int16_t(half - 1), kListFont);
  data->AddColumn(0, int16_t(half), int16_t(2 * half - 1), kListFont);
  data->AddCell(0, PhraseText(kNoDataPhrase, Language), true, kListFont);
  controls_[kDeviceList] = tRef<tControl>(devices);
  controls_[kDataList] = tRef<tControl>(data);
  ControlCount = kControlCount;
  Focus = kDeviceList;
  devices->BeginEdit(true);
  Editing = 1;

  RequestRedraw();
  tWndVekt2kDeviceList::CreateControls();
  RememberedRow = 0;
  // The first row is the selection of a newly opened page; with no rows the data window is made
  // for the empty NAME.
  RememberedName = rowCount_ > 0 ? rows_[0].Name : tVekt2kName{};
  ShowDeviceData();
}

void tWndNMEA2000Management::Draw() {
  tWindow::Draw();
  // The data window is created with a zero rectangle and writes into this page's second list, so
  // its values are renewed from the page's own drawing.
  if (dataWindow_) dataWindow_->Refresh();
}

// Called after tWindow has handled the key, so the index read is the one the key led to. The data
// window is replaced on the release alone, not while the key is held down.
void tWndNMEA2000Management::ArrowOnDeviceList(bool pressed) {
  if (pressed || Focus != kDeviceList) return;
  RememberSelection();
  ShowDeviceData();
}

void tWndNMEA2000Management::OnUpKey(bool pressed) {
  tWindow::OnUpKey(pressed);
  ArrowOnDeviceList(pressed);
}

void tWndNMEA2000Management::OnDownKey(bool pressed) {
  tWindow::OnDownKey(pressed);
  ArrowOnDeviceList(pressed);
}

// The press resets FlutterGiven and the release does the work. LEFT with the focus already on the
// device list finds Focus 0 instead of 1, so it calls FlutterKeyOnce and moves nothing.
void tWndNMEA2000Management::MoveBetweenLists(int16_t from, int16_t to, bool pressed) {
  if (pressed) {
    FlutterGiven = 0;
    return;
  }
  if (Focus != from) {
    FlutterKeyOnce();
    return;
  }
  tListView* leaving = dynamic_cast<tListView*>(controls_[from].Get());
  tListView* entering = dynamic_cast<tListView*>(controls_[to].Get());
  // Both lists are checked before either is touched, so the focus cannot end up half moved.
  if (!leaving || !entering) return;
  leaving->BeginEdit(false);
  leaving->SetFocus(false);
  Focus = to;
  entering->SetFocus(true);
  entering->BeginEdit(true);
  Editing = 1;
  RequestRedraw();
}

void tWndNMEA2000Management::OnLeftKey(bool pressed) { MoveBetweenLists(kDataList, kDeviceList, pressed); }

void tWndNMEA2000Management::OnRightKey(bool pressed) { MoveBetweenLists(kDeviceList, kDataList, pressed); }

bool tWndNMEA2000Management::OnEnterKey(bool pressed) {
  if (!pressed) OpenDetails();
  return true;
}

void tWndNMEA2000Management::ShowContextMenu() {
  ShowMenu(kManagementMenu, int32_t(std::size(kManagementMenu)), 0);
}

// item indexes kManagementMenu, so the table's order decides the action. Items 0 and 1 open a
// window, item 2 closes the page, and an index outside the table, such as -1 or 3, closes it too.
void tWndNMEA2000Management::OnMenuCommand(int32_t item, int32_t) {
  const int32_t action =
      item >= 0 && item < int32_t(std::size(kManagementMenu)) ? kManagementMenu[item].Value : kActionClose;
  switch (action) {
    case kActionDetails: OpenDetails(); break;
    case kActionDiagnostics: OpenDiagnostics(); break;
    default: Close(); break;
  }
}

void tWndNMEA2000Management::Close() {
  // The data window is stopped first, so that it does not stay active after its page has closed.
  if (dataWindow_) dataWindow_->Deactivate();
  tWindow::Close();
}

void tWndNMEA2000Management::FillList() {
  tListView* list = DeviceList();
  if (!list) return;
  list->ClearRows();
  for (int32_t i = 0; i < rowCount_; ++i) {
    const tVekt2kDevListEntry& row = rows_[i];
    list->AddCell(0, row.Model, true, 0);
    list->AddCell(1, row.OwnDevice ? PhraseText(kThisDisplayPhrase, Language) : row.Serial, true, 0);
    // The top 11 bits of the NAME's low word are the manufacturer code, above the 21-bit unique
    // number: 0x0C800005 >> 21 gives 100.
    list->AddCell(2, tVekt2k::GetManufacturerName(uint16_t(row.Name.Low >> 21), Language), true, 0);
    // Follows the remembered device to its new place: if a new model sorts in ahead of row 2,
    // RememberedRow becomes 3. When the device is gone the old index stays, and RestoreSelection
    // notices the different NAME there.
    if (SameDevice(row.Name, RememberedName)) RememberedRow = i;
  }
}

void tWndNMEA2000Management::RememberSelection() {
  tListView* list = DeviceList();
  if (!list) return;
  RememberedRow = list->GetSelectedIndex();
  // With no valid selection the previous NAME is kept.
  if (RememberedRow >= 0 && RememberedRow < rowCount_) RememberedName = rows_[RememberedRow].Name;
}

void tWndNMEA2000Management::RestoreSelection() {
  tListView* list = DeviceList();
  if (!list || rowCount_ == 0) return;
  if (RememberedRow >= 0 && RememberedRow < rowCount_ &&
      !SameDevice(rows_[RememberedRow].Name, RememberedName)) {
    // The remembered device has left the list, so the selection falls back to the first row and
    // the data window changes with it.
    RememberedRow = 0;
    RememberedName = rows_[0].Name;
    ShowDeviceData();
  } else if (RememberedRow >= 0 && RememberedRow < rowCount_ &&
             !(rows_[RememberedRow].Name == RememberedName)) {
    // The same device under a new NAME (its instance changed): its values
    // are shown under that NAME.
    RememberedName = rows_[RememberedRow].Name;
    ShowDeviceData();
  }
  // Needed even when the device is unchanged, because FillList cleared the list's lines.
  list->ScrollToRow(RememberedRow, true);
}

void tWndNMEA2000Management::ShowDeviceData() {
  // The old window is stopped and released before its successor is made, since both write to the
  // same data list.
  if (dataWindow_) dataWindow_->Deactivate();
  dataWindow_ = nullptr;
  tListView* list = DataList();
  if (!list) return;
  dataWindow_ =
      tRef<tWndNMEA2000DeviceData>::New(this, RememberedName, 0, 0, 0, 0, tRef<tListView>(list), false, true);
  if (dataWindow_) dataWindow_->RebuildRows();
}

void tWndNMEA2000Management::OpenDetails() {
  tListView* list = DeviceList();
  if (!list || rowCount_ == 0) return;
  // The index is checked against rowCount_ because it is used directly on rows_.
  const int32_t row = list->GetSelectedIndex();
  if (row < 0 || row >= rowCount_) return;
  NewChildWindow<tWndNMEA2000DeviceDetails>(this, rows_[row].Name);
}

void tWndNMEA2000Management::OpenDiagnostics() { NewChildWindow<tWndNMEA2000Diagnostics>(this); }
