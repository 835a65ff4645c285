// The information windows of chart point objects and ports: what the list
// and the texts show for an answer, the texts following the list's
// selection, the "no information" state, and the chart page opening them
// for the selected feature's kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GPSPageFixture.h"
#include "chartpages/WndGPSMap.h"
#include "chartpages/WndGPSOrvaneInformation.h"
#include "windows/ListBox.h"
#include "windows/ViewBox.h"

namespace {

// Builds answers for point objects and ports from short literal specs, hands them to the
// information windows, and compares what the controls then hold. FillSection, PointAnswer and
// PortAnswer turn the specs into the arrays the windows read; ShownBy turns a window back into
// plain strings and flags. The windows get their answer through Show, so no database takes part.
// Build must come before Show, because it creates the controls that Show fills, and the fixture
// keeps each window it builds until TearDown.
struct tOrvaneSectionSpec {
  const char* Title;
  std::vector<const char*> Lines;
};

// A template because points and ports have section types of their own; decltype casts the count to
// whatever type LineCount has in each.
template <class tSection>
void FillSection(tSection& section, const tOrvaneSectionSpec& spec) {
  section.Title = tString(spec.Title);
  section.LineCount = static_cast<decltype(section.LineCount)>(spec.Lines.size());
  // With no lines the array is never created, so the windows are also tested on a section whose
  // Lines is left as constructed.
  if (spec.Lines.empty()) return;
  section.Lines.Create(int32_t(spec.Lines.size()));
  for (size_t i = 0; i < spec.Lines.size(); ++i) section.Lines[ptrdiff_t(i)] = tString(spec.Lines[i]);
}

struct tPointSpec {
  const char* Name;
  std::vector<tOrvaneSectionSpec> Sections;
};

tRef<tOrvanePointInformation> PointAnswer(const std::vector<tPointSpec>& specs) {
  tRef<tOrvanePointInformation> entries;
  // No specs gives a reference that was never created, to go with a count of 0.
  if (specs.empty()) return entries;
  entries.Create(int32_t(specs.size()));
  for (size_t i = 0; i < specs.size(); ++i) {
    tOrvanePointInformation& entry = entries[ptrdiff_t(i)];
    entry.Name = tString(specs[i].Name);
    entry.SectionCount = int32_t(specs[i].Sections.size());
    // The object keeps its name and a SectionCount of 0, but its Sections array stays uncreated.
    if (specs[i].Sections.empty()) continue;
    entry.Sections.Create(entry.SectionCount);
    for (size_t s = 0; s < specs[i].Sections.size(); ++s)
      FillSection(entry.Sections[ptrdiff_t(s)], specs[i].Sections[s]);
  }
  return entries;
}

tOrvanePortInformation PortAnswer(const char* name, const std::vector<tOrvaneSectionSpec>& sections) {
  tOrvanePortInformation information;
  information.Name = tString(name);
  // SectionCount is a plain field beside the array, which lets a test set it larger than the array
  // afterwards.
  information.SectionCount = int16_t(sections.size());
  if (!sections.empty()) {
    information.Sections.Create(int32_t(sections.size()));
    for (size_t s = 0; s < sections.size(); ++s) FillSection(information.Sections[ptrdiff_t(s)], sections[s]);
  }
  return information;
}

// What a window shows: its title, the list's items and whether it is
// enabled, the texts box's lines and whether it is enabled.
struct tShown {
  std::string Title;
  std::vector<std::string> Items;
  bool ListEnabled = false;
  std::vector<std::string> Texts;
  bool TextsEnabled = false;
};

// A control that is missing leaves its strings empty and its flag false, so the comparison fails
// on a readable difference and not on a null pointer.
tShown ShownBy(const tWndOrvaneInformation& window) {
  tShown shown;
  shown.Title = Text(window.Title);
  const tListBox* list = window.List();
  const tViewBox* texts = window.Texts();
  if (list) {
    for (int16_t i = 0; i < list->GetItemCount(); ++i) shown.Items.push_back(Text(list->GetItemText(i)));
    shown.ListEnabled = list->Enabled != 0;
  }
  if (texts) {
    // A box with nothing to show still holds one empty line, which is why the expected texts are
    // {""} and not an empty list.
    for (const auto& item : texts->Items) shown.Texts.push_back(Text(item.Text));
    shown.TextsEnabled = texts->Enabled != 0;
  }
  return shown;
}

// Takes the expected text from the phrase table, so the tests do not depend on its wording.
std::string Phrase(int32_t id) { return Text(tString(GetPhrase(id, 0))); }

class OrvaneInformationTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    Parent = tRef<tWindow>::New(Record({kGroupPages, 3002}));
  }
  // Windows are deactivated while their parent still exists, then released, then the parent goes,
  // and the base fixture is torn down last.
  void TearDown() override {
    for (tRef<tWindow>& window : Opened) window->Deactivate();
    Opened.clear();
    Parent = nullptr;
    GPSPageTest::TearDown();
  }
  template <class T>
  tRef<T> Build() {
    // The resource id is empty, so no feature is attached; the test supplies the answer itself.
    tRef<T> window = tRef<T>::New(Parent.Get(), tResourceID());
    if (window) {
      // Registered before its controls are created, so TearDown deactivates it even if the test
      // stops early.
      Opened.push_back(tRef<tWindow>(window));
      window->CreateControls();
    }
    return window;
  }
  tRef<tWindow> Parent;
  std::vector<tRef<tWindow>> Opened;
};

TEST_F(OrvaneInformationTest, APointWindowListsItsObjectsAndShowsTheSelectedOnesTexts) {
  // The title is the first object's name. The texts join the lines of all sections of the selected
  // object, without the section titles: Buoy shows Red and Can, but not Topmark. Without objects
  // the list holds phrase 253 and is disabled.
  const struct {
    const char* Name;
    std::vector<tPointSpec> Answer;
    tShown Expected;
  } cases[] = {
      {"two objects",
       {{"Light Fl(2) 10s", {{"Light Fl(2) 10s", {"Height 12 m", "Range 9 M"}}}},
        {"Wreck", {{"Wreck", {"Depth 4.2 m"}}}}},
       {"Light Fl(2) 10s", {"Light Fl(2) 10s", "Wreck"}, true, {"Height 12 m", "Range 9 M"}, true}},
      {"lines of every section",
       {{"Buoy", {{"Buoy", {"Red"}}, {"Topmark", {"Can"}}}}},
       {"Buoy", {"Buoy"}, true, {"Red", "Can"}, true}},
      {"an object without texts", {{"Rock", {}}}, {"Rock", {"Rock"}, true, {""}, false}},
      {"no objects", {}, {"", {Phrase(253)}, false, {""}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto window = Build<tWndGPSOrvanePointInformation>();
    ASSERT_TRUE(window);
    window->Show(PointAnswer(c.Answer), int32_t(c.Answer.size()));
    const tShown shown = ShownBy(*window);
    EXPECT_EQ(shown.Title, c.Expected.Title);
    EXPECT_EQ(shown.Items, c.Expected.Items);
    EXPECT_EQ(shown.ListEnabled, c.Expected.ListEnabled);
    EXPECT_EQ(shown.Texts, c.Expected.Texts);
    EXPECT_EQ(shown.TextsEnabled, c.Expected.TextsEnabled);
    // The focus is on the list even when it is disabled.
    EXPECT_EQ(window->Focus, tWndOrvaneInformation::kList);
  }

  // Moving the list's selection to the second object replaces the texts.
  auto window = Build<tWndGPSOrvanePointInformation>();
  window->Show(PointAnswer(cases[0].Answer), 2);
  window->List()->SetSelectedIndex(1, false);
  // The test sends the change notice itself; the texts are replaced in answer to it, not to the
  // new index.
  window->OnControlChanged(tWndOrvaneInformation::kList);
  EXPECT_EQ(ShownBy(*window).Texts, std::vector<std::string>{"Depth 4.2 m"});
  // Another control's change leaves them.
  window->List()->SetSelectedIndex(0, false);
  window->OnControlChanged(tWndOrvaneInformation::kTexts);
  // The list is back on the first object, yet the wreck's depth stays, because a notice from the
  // texts box does not refill it.
  EXPECT_EQ(ShownBy(*window).Texts, std::vector<std::string>{"Depth 4.2 m"});
}

TEST_F(OrvaneInformationTest, APortWindowListsItsSectionsUnderThePortsName) {
  // Here the list holds section titles and the texts belong to the selected section alone, whereas
  // a point window joins the sections of an object. Without sections the port's name stays as the
  // title and the list shows phrase 1446.
  const struct {
    const char* Name;
    tOrvanePortInformation Answer;
    tShown Expected;
  } cases[] = {
      {"two sections",
       PortAnswer("Porto Vell", {{"Fuel", {"Diesel", "Petrol"}}, {"Harbour master", {"VHF 9"}}}),
       {"Porto Vell", {"Fuel", "Harbour master"}, true, {"Diesel", "Petrol"}, true}},
      {"a section without lines",
       PortAnswer("Cala", {{"Water", {}}}),
       {"Cala", {"Water"}, true, {""}, false}},
      {"no sections", PortAnswer("Cala", {}), {"Cala", {Phrase(1446)}, false, {""}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto window = Build<tWndGPSOrvanePortInformation>();
    ASSERT_TRUE(window);
    window->Show(c.Answer);
    const tShown shown = ShownBy(*window);
    EXPECT_EQ(shown.Title, c.Expected.Title);
    EXPECT_EQ(shown.Items, c.Expected.Items);
    EXPECT_EQ(shown.ListEnabled, c.Expected.ListEnabled);
    EXPECT_EQ(shown.Texts, c.Expected.Texts);
    EXPECT_EQ(shown.TextsEnabled, c.Expected.TextsEnabled);
  }
  auto window = Build<tWndGPSOrvanePortInformation>();
  window->Show(cases[0].Answer);
  window->List()->SetSelectedIndex(1, false);
  window->OnControlChanged(tWndOrvaneInformation::kList);
  EXPECT_EQ(ShownBy(*window).Texts, std::vector<std::string>{"VHF 9"});
}

TEST_F(OrvaneInformationTest, ACountPastTheArrayIsReadOnlyAsFarAsTheArrayGoes) {
  auto point = Build<tWndGPSOrvanePointInformation>();
  // Two entries with a count of 40 must give two items; the length of the array wins over the
  // count.
  point->Show(PointAnswer({{"A", {}}, {"B", {}}}), 40);
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
  // in the braces.
  EXPECT_EQ(ShownBy(*point).Items, (std::vector<std::string>{"A", "B"}));
  // A negative count is taken as no objects, even though the array holds one. The same window is
  // used again, so A and B must also be gone.
  point->Show(PointAnswer({{"A", {}}}), -3);
  EXPECT_EQ(ShownBy(*point).Items, std::vector<std::string>{Phrase(253)});

  tOrvanePortInformation port = PortAnswer("P", {{"S", {"one", "two"}}});
  // Both levels overstate: nine sections where there is one, and seven lines where there are two.
  port.SectionCount = 9;
  port.Sections[0].LineCount = 7;
  auto window = Build<tWndGPSOrvanePortInformation>();
  window->Show(port);
  const tShown shown = ShownBy(*window);
  EXPECT_EQ(shown.Items, std::vector<std::string>{"S"});
  EXPECT_EQ(shown.Texts, (std::vector<std::string>{"one", "two"}));
}

TEST_F(OrvaneInformationTest, TheListSitsOverTheTextsAndTheArrowsMoveBetweenThem) {
  auto window = Build<tWndGPSOrvanePortInformation>();
  window->Show(PortAnswer("P", {{"S", {"one"}}}));
  const tListBox* list = window->List();
  const tViewBox* texts = window->Texts();
  // 800 x 480: h = (480 - 1 - 50) / 2 with the bottom row inclusive.
  const int16_t h = int16_t((window->Bottom - window->Y - 50) / 2);
  EXPECT_EQ(list->X1, 5);
  EXPECT_EQ(list->Y1, 30);
  EXPECT_EQ(texts->X1, 5);
  EXPECT_EQ(texts->Y1, 40 + h);
  EXPECT_EQ(list->Width, window->Right - window->X - 10);
  EXPECT_EQ(texts->Height, h);
  // Copies the first two entries of a control's navigation row, so that they compare as one value.
  const auto row = [&](int32_t control) {
    return std::vector<int16_t>(window->Navigation[control], window->Navigation[control] + 2);
  };
  // Both entries lead from the list to 1 and from the texts to 0, so either arrow reaches the
  // other control.
  EXPECT_EQ(row(tWndOrvaneInformation::kList), (std::vector<int16_t>{1, 1}));
  EXPECT_EQ(row(tWndOrvaneInformation::kTexts), (std::vector<int16_t>{0, 0}));
}

}  // namespace
