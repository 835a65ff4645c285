/*
 * Shows a page of sentence check boxes with a baud-rate list and stores the choice when it is
 * accepted. The constructor reads the stored sentence mask and port rate, builds the controls for
 * the groups the model has, selects the rate and links the controls for the arrow keys. Ticks and
 * the selected rate live only in the controls until Accept gathers them, writes both records and
 * closes; Cancel and the first menu item close without writing. The control index ties everything
 * together: it is the slot in controls_, the row in the navigation table and, for the boxes, the
 * entry in kSentenceBoxes.
 */
#include "settings/WndNMEA0183SentenceSelection.h"

#include <iterator>

#include "device/ModelTable.h"
#include "gps/PackageSerialServer.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Label.h"

namespace {

constexpr int16_t kNmeaPageWidth = 800, kNmeaPageHeight = 480;
constexpr int16_t kNmeaFrameX = 5, kNmeaFrameWidth = 789, kNmeaFrameHeight = 124;
constexpr int16_t kNmeaGpsFrameTop = 30, kNmeaSecondFrameTop = 167;
constexpr int16_t kNmeaLeftColumn = 10, kNmeaRightColumn = 404, kNmeaColumnWidth = 384, kNmeaBoxHeight = 30;
constexpr int16_t kNmeaFirstRowBelowFrame = 21, kNmeaRowPitch = 30;
// Measured from the top of the sonar frame. The frame is 124 high, so the baud line starts 13
// below its bottom edge.
constexpr int16_t kNmeaBaudBelowSonarFrame = 137;
constexpr int16_t kNmeaLabelX = 399;
constexpr int32_t kNmeaLabelPlacement = 3;
// The event the page redraws on: the blink phase, about once a second.
constexpr int32_t kNmeaInterest[] = {1};

constexpr int32_t kNmeaTitlePhrase = 50;
constexpr int32_t kNmeaGpsFramePhrase = 970, kNmeaSonarFramePhrase = 1082;
constexpr int32_t kNmeaBaudPhrase = 1263;
constexpr int32_t kNmeaAcceptPhrase = 1453, kNmeaAcceptHelpPhrase = 697;
constexpr int32_t kNmeaCancelPhrase = 1416, kNmeaCancelHelpPhrase = 1318;

// The context menu: leave without storing, accept.
constexpr tPopupMenuItem kNmeaMenu[2] = {{912, 568, 0, 0, 0, 0}, {1264, 1265, 0, 0, 0, 0}};
constexpr int32_t kNmeaMenuValue = 7;

// {up, down, left, right}; the label and the frames take no focus.
constexpr int16_t kNmeaNavigation[tWndNMEA0183SentenceSelection::kControlCount][4] = {
    {14, 2, 14, 1},   {14, 3, 0, 2},   {0, 4, 1, 3},   {1, 5, 2, 4},     {2, 6, 3, 5},     {3, 7, 4, 6},
    {4, 8, 5, 7},     {5, 9, 6, 8},    {6, 10, 7, 9},  {7, 10, 8, 10},   {8, 11, 9, 11},   {10, 13, 10, 13},
    {-1, -1, -1, -1}, {11, 0, 11, 14}, {11, 0, 13, 0}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
};

}  // namespace

// The order must match eControl, because a box's control index is also its index here: entries 0
// to 5 belong to the chart group and 6 to 10 to the sonar group. No bit appears in two entries, so
// each box can be set and read on its own.
const tWndNMEA0183SentenceSelection::tSentenceBox tWndNMEA0183SentenceSelection::kSentenceBoxes[] = {
    {"GLL", 0x1, 135},   {"GGA", 0x10, 136},   {"RMC/RMB", 0x6, 137}, {"GSA/GSV", 0x60, 138},
    {"APB", 0x8, 139},   {"BWC", 0x1000, 140}, {"DBT", 0x800, 141},   {"VLW", 0x80, 142},
    {"DPT", 0x400, 143}, {"VHW", 0x100, 144},  {"MTW", 0x200, 145},
};

tWndNMEA0183SentenceSelection::tWndNMEA0183SentenceSelection(tWindow* parent)
    : tSettingsDialog(parent, kNmea0183OutputWindow, 0, 0, kNmeaPageWidth, kNmeaPageHeight, false, true),
      HasChart(ProductHasChart() != 0),
      HasSonar(ProductHasSonar() != 0) {
  tPackageSerialServer serial;
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  Title = SettingsPhrase(kNmeaTitlePhrase, Language);
  InterestList = kNmeaInterest;
  InterestCount = 1;
  Focusable = 1;
  // The focus must start on a control that is shown: the first box of the first group present, or
  // Cancel when the model has neither group.
  Focus = HasChart ? kFirstSentenceBox : HasSonar ? kFirstSonarBox : kCancelButton;
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  BuildControls(output.SentenceMask);
  // Makes sure the record exists: reading stored the defaults if it was
  // missing, writing keeps it as read.
  serial.ReadNMEAOutputSettings(output);
  serial.WriteNMEAOutputSettings(output);
  tSerialPortSettings ports;
  serial.ReadPortSettings(ports);
  StoredBaudCode = ports.Port0Baud;
  if (tDropDownBox* list = BaudList()) {
    // For the listed rates the stored code and the list position are the same number, because
    // BuildControls adds codes 0 to 6 in order. Accept relies on this when it stores the chosen
    // position as the code.
    if (StoredBaudCode >= 0 && StoredBaudCode < kListedRates) {
      StoredBaudIndex = int16_t(StoredBaudCode);
    } else if (StoredBaudCode >= kListedRates && StoredBaudCode < kSerialBaudRateCount) {
      // The port runs at a rate the list does not offer: it is shown as it
      // is, so that accepting keeps it.
      StoredBaudIndex = list->AddItem(tString(kSerialBaudRates[StoredBaudCode], false), tString());
    } else {
      // A code outside the rate table has no text to show, so the first rate is selected.
      // Accepting without another choice then stores code 0.
      StoredBaudIndex = 0;
    }
    list->SelectItem(StoredBaudIndex);
  }
  FillNavigation();
}

// controls_ is destroyed before the base class destructor runs, so the base's pointer and count
// are cleared here to keep it from reaching into an array that is gone.
tWndNMEA0183SentenceSelection::~tWndNMEA0183SentenceSelection() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tCheckBox* tWndNMEA0183SentenceSelection::Box(int16_t index) const {
  return index >= kFirstSentenceBox && index <= kLastSentenceBox
             ? dynamic_cast<tCheckBox*>(controls_[index].Get())
             : nullptr;
}

tDropDownBox* tWndNMEA0183SentenceSelection::BaudList() const {
  return dynamic_cast<tDropDownBox*>(controls_[kBaudList].Get());
}

// Creates each control in its fixed slot, including those of a group the model lacks, which are
// only made invisible. Indices therefore stay the same on all models. A control that could not be
// created leaves a null slot, which Box and BaudList report as null.
void tWndNMEA0183SentenceSelection::BuildControls(uint32_t mask) {
  const int32_t font = StandardControlFont();
  const int16_t sonarTop = HasChart ? kNmeaSecondFrameTop : kNmeaGpsFrameTop;
  // With both groups the sonar frame is at 167 and the baud line at 304. With one group the baud
  // line is at 167 either way, as 30 + 137 gives the same place as the second frame.
  const int16_t baudTop = HasSonar ? int16_t(sonarTop + kNmeaBaudBelowSonarFrame) : kNmeaSecondFrameTop;
  auto frame = [&](int16_t index, int16_t top, int32_t caption, bool shown) {
    tRef<tFrame> made = tRef<tFrame>::New(PackPoint(kNmeaFrameX, top),
                                          PackPoint(kNmeaFrameWidth, kNmeaFrameHeight), Graphics);
    if (made) {
      SetControlText(*made, SettingsPhrase(caption, Language));
      made->SetVisible(shown);
    }
    controls_[index] = tRef<tControl>(made);
  };
  frame(kGpsFrame, kNmeaGpsFrameTop, kNmeaGpsFramePhrase, HasChart);
  frame(kSonarFrame, sonarTop, kNmeaSonarFramePhrase, HasSonar);
  for (int16_t i = kFirstSentenceBox; i <= kLastSentenceBox; ++i) {
    const bool sonar = i >= kFirstSonarBox;
    // Boxes fill two columns, left then right, counted from the start of their own group. DPT has
    // index 8, so it is number 2 of the sonar group: row 1, left column, and with a chart its top
    // is 167 + 21 + 30 = 218.
    const int16_t row = int16_t(sonar ? i - kFirstSonarBox : i) / 2;
    const int16_t top =
        int16_t((sonar ? sonarTop : kNmeaGpsFrameTop) + kNmeaFirstRowBelowFrame + row * kNmeaRowPitch);
    const int16_t left = (sonar ? i - kFirstSonarBox : i) % 2 == 0 ? kNmeaLeftColumn : kNmeaRightColumn;
    tRef<tCheckBox> box =
        tRef<tCheckBox>::New(PackPoint(left, top), PackPoint(kNmeaColumnWidth, kNmeaBoxHeight), Graphics);
    if (box) {
      const tSentenceBox& sentence = kSentenceBoxes[i];
      SetControlText(*box, tString(sentence.Name));
      box->SetHelpText(SettingsPhrase(sentence.HelpPhrase, Language));
      box->BoxAtLeft = 1;
      // One set bit is enough to tick a box that stands for two. A stored 0x2 ticks RMC/RMB, and
      // accepting then writes both bits, 0x6.
      box->Ticked = (mask & sentence.Bits) != 0 ? 1 : 0;
      box->SetVisible(sonar ? HasSonar : HasChart);
    }
    controls_[i] = tRef<tControl>(box);
  }
  tRef<tDropDownBox> list = tRef<tDropDownBox>::New(
      PackPoint(kNmeaLeftColumn, baudTop), PackPoint(kNmeaColumnWidth, kNmeaBoxHeight), Graphics, uint8_t(0));
  if (list) {
    SetControlText(*list, SettingsPhrase(kNmeaBaudPhrase, Language));
    for (int32_t code = 0; code < kListedRates; ++code)
      list->AddItem(tString(kSerialBaudRates[code], false), tString());
  }
  controls_[kBaudList] = tRef<tControl>(list);
  tRef<tLabel> label = tRef<tLabel>::New(PackPoint(kNmeaLabelX, baudTop),
                                         PackPoint(kNmeaColumnWidth, kNmeaBoxHeight), Graphics);
  if (label) {
    SetControlText(*label, SettingsPhrase(kNmeaBaudPhrase, Language));
    label->Alignment = kNmeaLabelPlacement;
  }
  controls_[kBaudLabel] = tRef<tControl>(label);
  auto button = [&](int16_t index, uint32_t column, int32_t caption, int32_t help) {
    tRect rect;
    // The rectangle is relative to the window and its corners are inclusive, hence the added X and
    // Y and the + 1 in the sizes.
    GetBottomButtonRect(column, rect, uint16_t(Width), uint16_t(Height));
    tRef<tButton> made =
        tRef<tButton>::New(PackPoint(X + rect.x1, Y + rect.y1),
                           PackPoint(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1), Graphics);
    if (made) {
      SetControlText(*made, SettingsPhrase(caption, Language));
      made->SetFont(font);
      made->SetHelpText(SettingsPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(made);
  };
  button(kAcceptButton, 3, kNmeaAcceptPhrase, kNmeaAcceptHelpPhrase);
  button(kCancelButton, 4, kNmeaCancelPhrase, kNmeaCancelHelpPhrase);
}

// Copies the table row by row as up, down, left, right. Up and down move by two within a column of
// boxes, and the ends join: up from box 0 goes to Cancel (14) and down from Cancel returns to box
// 0. The baud list goes down to 13, past its label at 12.
void tWndNMEA0183SentenceSelection::FillNavigation() {
  for (int16_t i = 0; i < kControlCount; ++i) {
    const int16_t* row = kNmeaNavigation[i];
    SetControlNeighbours(i, row[0], row[1], row[2], row[3]);
  }
}

void tWndNMEA0183SentenceSelection::ShowContextMenu() {
  ShowMenu(kNmeaMenu, int32_t(std::size(kNmeaMenu)), kNmeaMenuValue);
}

// The item number is the position in kNmeaMenu, so reordering that table means changing this test
// too.
void tWndNMEA0183SentenceSelection::OnMenuCommand(int32_t item, int32_t) {
  if (item == 0)
    Close();
  else
    Accept();
}

void tWndNMEA0183SentenceSelection::OnControlSelected(int32_t index) {
  if (index == kAcceptButton) Accept();
  if (index == kCancelButton) Close();
}

// Both records are read again first, so that fields this page does not edit are written back as
// they are now stored.
void tWndNMEA0183SentenceSelection::Accept() {
  tPackageSerialServer serial;
  tSerialPortSettings ports;
  tNmeaOutputSettings output;
  serial.ReadPortSettings(ports);
  serial.ReadNMEAOutputSettings(output);
  // The mask is built from zero, so the bits of a hidden group are cleared even if its box was
  // ticked from the stored mask.
  uint32_t mask = 0;
  for (int16_t i = kFirstSentenceBox; i <= kLastSentenceBox; ++i) {
    const bool shown = i >= kFirstSonarBox ? HasSonar : HasChart;
    const tCheckBox* box = Box(i);
    if (shown && box && box->Ticked) mask |= kSentenceBoxes[i].Bits;
  }
  output.SentenceMask = mask;
  if (const tDropDownBox* list = BaudList()) {
    const int16_t chosen = list->GetSelectedIndex();
    // Position 7, the extra entry, and a negative position both fail this test and leave the code
    // just read in place.
    if (chosen >= 0 && chosen < kListedRates) ports.Port0Baud = chosen;
    // The entry of a rate the list does not offer keeps the stored code.
  }
  serial.WritePortSettings(ports);
  serial.WriteNMEAOutputSettings(output);
  tInterfaceGroupManager().OptionsChanged();
  Close();
}
