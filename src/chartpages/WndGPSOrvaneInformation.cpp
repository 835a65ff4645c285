/*
 * Shows what the chart database knows about an object in a child window, with a list of headings
 * above a box of texts for the selected heading. The shared base window lays out the two controls
 * and fills them, while the point and port windows supply the title, headings and texts from the
 * answers they store. On opening, the window queries the database and then shows the answer; Show
 * takes an answer from the caller instead and goes through the same display step. Moving the
 * selection refills only the texts, without a new query.
 */
#include "chartpages/WndGPSOrvaneInformation.h"

#include <algorithm>

#include "database/PackageDatabase.h"
#include "graphics/Layout.h"
#include "kernel/Arena.h"
#include "kernel/Phrase.h"
#include "windows/ListBox.h"
#include "windows/ViewBox.h"

namespace {

constexpr int32_t kOrvaneInfoTextFont = 7;
constexpr int16_t kOrvaneInfoLineHeight = 25;
constexpr int32_t kOrvaneInfoListStyle = 8;

// The answer's arrays come with a count of their own; an array holding
// fewer elements than its count says is read only as far as it goes.
template <class T>
int32_t ElementsIn(const tRef<T>& array, int32_t claimed) {
  // An arena block is limited by its header's element count, and a header count below 1 is taken
  // as one element: a claim of 5 over a header of 3 gives 3, over a header of 0 gives 1. Memory
  // outside the arena is not measured, so there the claim itself is returned.
  if (!array || claimed <= 0) return 0;
  if (!IsArenaPointer(array.Get())) return claimed;
  const int64_t n = BlockHeaderOf(array.Get())->elementCount;
  return int32_t(std::min<int64_t>(claimed, n >= 1 ? n : 1));
}

// Appends without clearing, so calls for several sections run their lines together in order.
template <class tSection>
void AppendSectionLines(const tSection& section, std::vector<tString>& texts) {
  const int32_t lines = ElementsIn(section.Lines, int32_t(section.LineCount));
  for (int32_t i = 0; i < lines; ++i) texts.push_back(section.Lines[i]);
}

}  // namespace

tWndOrvaneInformation::tWndOrvaneInformation(tWindow* parent, int32_t windowId, const tResourceID& object,
                                             const tPhrases& phrases)
    : tWindow(parent, tInt32Pair{kGroupDialogs, windowId}, 0, 0, 800, 480, false, true),
      Object(object),
      phrases_(phrases) {
  Focusable = 1;
  Controls = controls_;
  Navigation = navigation_;
  // No control has a neighbour until ShowAnswer links the two.
  for (auto& row : navigation_)
    for (int16_t& n : row) n = -1;
}

// The base's Controls points at this class's own array, which is destroyed before the base
// destructor runs, so the pointer and count are cleared here.
tWndOrvaneInformation::~tWndOrvaneInformation() {
  for (auto& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

// Null when the control has not been created, so callers test the result.
tListBox* tWndOrvaneInformation::List() const { return dynamic_cast<tListBox*>(controls_[kList].Get()); }
tViewBox* tWndOrvaneInformation::Texts() const { return dynamic_cast<tViewBox*>(controls_[kTexts].Get()); }

void tWndOrvaneInformation::CreateControls() {
  int16_t margin = 5, unused = 5;
  GetStandardMargins(0, margin, unused);
  int16_t standardWidth = 100, standardHeight = 25;
  GetStandardSize(3, standardWidth, standardHeight);
  // The gap comes out of the 2 x standardHeight, so margin + gap must not exceed standardHeight or
  // the texts pass the bottom. With Y 0, Bottom 480, standardHeight 25 and margin 5, h is 215: the
  // list runs from 30 to 245, the texts from 255 to 470.
  const int16_t gap = 10;
  // The title bar above and the outer margins take 2 x standardHeight; the
  // list and the texts share the rest, gap apart.
  const int16_t h = int16_t((Bottom - Y - 2 * standardHeight) / 2);
  const int16_t width = int16_t(Right - X - 2 * margin);
  const int16_t listTop = int16_t(Y + standardHeight + margin);
  auto list = tRef<tListBox>::New(PackPoint(int16_t(X + margin), listTop), PackPoint(width, h), Graphics,
                                  true, kOrvaneInfoListStyle);
  auto texts = tRef<tViewBox>::New(PackPoint(int16_t(X + margin), int16_t(listTop + h + gap)),
                                   PackPoint(width, h), Graphics, true);
  if (list) list->SetCaption(tString(GetPhrase(phrases_.ListCaption, Language)), false);
  if (texts) {
    texts->SetCaption(tString(GetPhrase(phrases_.TextsCaption, Language)), false);
    texts->SetHorizontalScroll(false);
  }
  controls_[kList] = tRef<tControl>(list);
  controls_[kTexts] = tRef<tControl>(texts);
  ControlCount = kControlCount;
}

void tWndOrvaneInformation::OnOpen() {
  Ask();
  ShowAnswer();
}

void tWndOrvaneInformation::ShowAnswer() {
  Title = TitleOfAnswer();
  tListBox* list = List();
  if (list) {
    // Show can run this again on an open window, so the old headings go first.
    list->Clear();
    const int32_t headings = HeadingCount();
    for (int32_t i = 0; i < headings; ++i) list->AddItem(Heading(i), true, false);
    list->Enabled = 1;
    if (headings == 0) {
      // The placeholder takes row 0, but HeadingCount stays 0, so ShowSelectedTexts asks for no
      // texts for it.
      list->AddItem(tString(GetPhrase(phrases_.NoInformation, Language)), false, false);
      list->Enabled = 0;
    }
    // Must come before ShowSelectedTexts, which reads the selected index.
    list->SetSelectedIndex(0, false);
  }
  ShowSelectedTexts();
  SetControlNeighbours(kList, kTexts, kTexts, -1, -1);
  SetControlNeighbours(kTexts, kList, kList, -1, -1);
  Focus = kList;
}

void tWndOrvaneInformation::OnControlChanged(int32_t index) {
  if (index == kList) {
    ShowSelectedTexts();
    Redraw();
  }
}

void tWndOrvaneInformation::ShowSelectedTexts() {
  tViewBox* texts = Texts();
  if (!texts) return;
  texts->Clear();
  texts->LineHeight = kOrvaneInfoLineHeight;
  texts->BoxFont = kOrvaneInfoTextFont;
  // Clearing turns sideways scrolling back on; the texts are wrapped to the
  // box's width instead.
  texts->SetHorizontalScroll(false);
  const tListBox* list = List();
  const int32_t selected = list ? list->GetSelectedIndex() : -1;
  std::vector<tString> lines;
  // The TextsOf overrides index their arrays unchecked, so this range test is their guard.
  if (selected >= 0 && selected < HeadingCount()) TextsOf(selected, lines);
  // Decided before the blank line is added; afterwards the box would always count as filled.
  texts->Enabled = lines.empty() ? 0 : 1;
  if (lines.empty()) lines.emplace_back();
  for (const tString& line : lines) texts->AddText(line, true, 0);
}

// --- a chart point's objects

tWndGPSOrvanePointInformation::tWndGPSOrvanePointInformation(tWindow* parent, const tResourceID& object)
    : tWndOrvaneInformation(parent, kWindowId, object, tPhrases{493, 492, 253}) {}

tRef<tWndGPSOrvanePointInformation> tWndGPSOrvanePointInformation::Open(tWindow* parent,
                                                                        const tResourceID& object) {
  return NewChildWindow<tWndGPSOrvanePointInformation>(parent, object);
}

void tWndGPSOrvanePointInformation::Ask() {
  tRef<tOrvanePointInformation> entries;
  int32_t count = 0;
  // A nonzero result is a failure, and whatever was returned is dropped.
  if (tPackageDatabase().GetOrvanePointInformation(Object, entries, count) != 0) {
    entries.Clear();
    count = 0;
  }
  Entries = entries;
  EntryCount = ElementsIn(entries, count);
}

// Takes the place of Ask, with the same limit on the count.
void tWndGPSOrvanePointInformation::Show(const tRef<tOrvanePointInformation>& entries, int32_t count) {
  Entries = entries;
  EntryCount = ElementsIn(entries, count);
  ShowAnswer();
}

tString tWndGPSOrvanePointInformation::TitleOfAnswer() const {
  // The first object names the window, even when several are listed.
  return EntryCount > 0 ? Entries[0].Name : tString();
}

tString tWndGPSOrvanePointInformation::Heading(int32_t index) const { return Entries[index].Name; }

// An object's texts are the lines of its sections: the one section the
// database builds is titled with the object's name, which the list shows.
void tWndGPSOrvanePointInformation::TextsOf(int32_t index, std::vector<tString>& texts) const {
  // Sections and, within them, lines are each limited by their own array.
  const tOrvanePointInformation& entry = Entries[index];
  const int32_t sections = ElementsIn(entry.Sections, entry.SectionCount);
  for (int32_t s = 0; s < sections; ++s) AppendSectionLines(entry.Sections[s], texts);
}

// --- a port

tWndGPSOrvanePortInformation::tWndGPSOrvanePortInformation(tWindow* parent, const tResourceID& object)
    : tWndOrvaneInformation(parent, kWindowId, object, tPhrases{472, 1590, 1446}) {}

tRef<tWndGPSOrvanePortInformation> tWndGPSOrvanePortInformation::Open(tWindow* parent,
                                                                      const tResourceID& object) {
  return NewChildWindow<tWndGPSOrvanePortInformation>(parent, object);
}

void tWndGPSOrvanePortInformation::Ask() {
  tOrvanePortInformation information;
  // A failed query leaves an empty record, so no partial answer is shown.
  if (tPackageDatabase().GetOrvanePortInformation(Object, information) != 0) information = {};
  Information = information;
  // The limited count is written back into the record; it never exceeds a positive claim, and a
  // negative one becomes 0.
  Information.SectionCount = int16_t(ElementsIn(Information.Sections, Information.SectionCount));
}

void tWndGPSOrvanePortInformation::Show(const tOrvanePortInformation& information) {
  Information = information;
  Information.SectionCount = int16_t(ElementsIn(Information.Sections, Information.SectionCount));
  ShowAnswer();
}

// Here each section is a heading of its own, unlike the point window, where a heading is an object
// and its sections are joined.
tString tWndGPSOrvanePortInformation::Heading(int32_t index) const {
  return Information.Sections[index].Title;
}

void tWndGPSOrvanePortInformation::TextsOf(int32_t index, std::vector<tString>& texts) const {
  AppendSectionLines(Information.Sections[index], texts);
}
