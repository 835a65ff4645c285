#include "RoutePagesFixture.h"
#include "kernel/StringNumbers.h"
#include "support/Translations.h"

namespace {

using namespace routepagestest;

TEST_F(RoutePagesTest, WithoutRoutesTheListHasOneUntitledColumnAndTheMenuOnlyCreatesExchangesOrLeaves) {
  tRef<tWndGPSRoutes> page = OpenRoutes();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->List()->Columns.size(), 1u);
  EXPECT_EQ(Text(page->List()->Columns[0].Title), "");
  EXPECT_EQ(page->List()->GetRowCount(), 0);
  page->ShowContextMenu();
  const std::vector<int32_t> menu(page->MenuCommands(), page->MenuCommands() + page->MenuCount());
  EXPECT_EQ(menu, (std::vector<int32_t>{tWndGPSRoutes::kNew, -1, tWndGPSRoutes::kExport,
                                        tWndGPSRoutes::kImport, -1, 11}));
  page->OnEditEnter(0);  // ENTER on an empty list opens nothing
  EXPECT_FALSE(page->LastChild);
}

TEST_F(RoutePagesTest, RowsSortNaturallyShowTheTravelDirectionsEndsAndFillInTheirLengthsOneByOne) {
  const int16_t a = StoreAt("A", 0, 0, 0), b = StoreAt("B", 0, 1, 0), c = StoreAt("C", 0, 2, 0);
  const int16_t d = StoreAt("D", 0, 3, 0), e = StoreAt("E", 0, 3.5, 0);
  MakeRoute("Leg 10", {a, b, c});
  MakeRoute("Leg 9", {d, e}, true);
  MakeRoute("Empty", {});
  tRef<tWndGPSRoutes> page = OpenRoutes();
  ASSERT_TRUE(page);
  const tListView& list = *page->List();
  ASSERT_EQ(list.GetRowCount(), 3);
  // name, first, last, legs, distance
  EXPECT_EQ(Cell(list, 0, 0), "Empty");
  EXPECT_EQ(Cell(list, 0, 1), "Leg 9");
  EXPECT_EQ(Cell(list, 0, 2), "Leg 10");
  EXPECT_EQ(Cell(list, 1, 0) + "|" + Cell(list, 2, 0) + "|" + Cell(list, 3, 0), "||0");
  // Reversing turned the stored legs round to E, D: the list shows the
  // last stored point first.
  EXPECT_EQ(Cell(list, 1, 1) + "|" + Cell(list, 2, 1) + "|" + Cell(list, 3, 1), "D|E|1");
  EXPECT_EQ(Cell(list, 1, 2) + "|" + Cell(list, 2, 2) + "|" + Cell(list, 3, 2), "A|C|2");
  for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(Cell(list, 4, row), "");

  // The data search cannot measure a route without points and answers
  // nothing: the list moves on after the time-out.
  TestNow += tWndGPSRoutes::kLengthTimeoutMs;
  tWindow::NotifyEvent(page.Get(), 12);
  AnswerLength();  // Leg 9: 30 nm
  EXPECT_EQ(Cell(*page->List(), 4, 1), Text(FormatNumberAutoDecimals(30.0, false)));
  EXPECT_EQ(Cell(*page->List(), 4, 2), "");
  AnswerLength();  // Leg 10: 120 nm
  EXPECT_EQ(Cell(*page->List(), 4, 2), Text(FormatNumberAutoDecimals(120.0, false)));

  // A route without points offers neither the chart nor navigation.
  page->List()->SelectedRow = 0;
  page->ShowContextMenu();
  std::vector<int32_t> menu(page->MenuCommands(), page->MenuCommands() + page->MenuCount());
  EXPECT_EQ(std::count(menu.begin(), menu.end(), tWndGPSRoutes::kNavigate), 0);
  EXPECT_EQ(std::count(menu.begin(), menu.end(), tWndGPSRoutes::kShowOnChart), 0);
  page->List()->SelectedRow = 2;
  page->ShowContextMenu();
  menu.assign(page->MenuCommands(), page->MenuCommands() + page->MenuCount());
  // The numbers the menu server hands back: each separator takes one.
  EXPECT_EQ(menu, (std::vector<int32_t>{0, 1, 2, 3, 4, -1, 6, 7, 8, -1, 11}));
}

// The columns after the name hold the first point, the last point and the
// number of legs, and their titles say so in each language (not "Navigate",
// "Time to go" and "Speed").
TEST_F(RoutePagesTest, TheColumnsAreTitledByWhatTheyHold) {
  MakeRoute("Out", {StoreAt("A", 0, 0, 0), StoreAt("B", 0, 1, 0)});
  const struct {
    int32_t language;
    const char* first;
    const char* last;
    const char* legs;
  } cases[] = {
      {0, "From", "To", "Legs"},
      {4, "Start", "Ziel", "Abschnitte"},
      {2, "Départ", "Arrivée", "Branches"},
      {21, "Από", "Προς", "Σκέλη"},
  };
  for (const auto& c : cases) {
    SetLanguage(c.language);
    Parent->Language = c.language == 0 ? 0 : 1;
    tRef<tWndGPSRoutes> page = OpenRoutes();
    ASSERT_TRUE(page);
    const tListView& list = *page->List();
    ASSERT_EQ(list.Columns.size(), 5u);
    EXPECT_EQ(ShownText(list.Columns[1].Title) + "|" + ShownText(list.Columns[2].Title) + "|" +
                  ShownText(list.Columns[3].Title),
              std::string(c.first) + "|" + c.last + "|" + c.legs)
        << c.language;
  }
}

class RouteListLanguageTest : public RoutePagesTest, public testing::WithParamInterface<tShippedLanguage> {};

// In every shipped language each column's title has its column's room, the
// distance column's up to the list's inner right edge, where the header
// clips it.
TEST_P(RouteListLanguageTest, EachColumnTitleFitsItsColumn) {
  MakeRoute("Out", {StoreAt("A", 0, 0, 0), StoreAt("B", 0, 1, 0)});
  UseShippedLanguage(GetParam());
  Parent->Language = GetParam().Index;
  tFitReport report(GetParam());
  tRef<tWndGPSRoutes> page = OpenRoutes();
  ASSERT_TRUE(page);
  const tListView& list = *page->List();
  ASSERT_EQ(list.Columns.size(), 5u);
  for (size_t c = 0; c < list.Columns.size(); ++c)
    report.Check("the route list's column " + std::to_string(c) + " title", list.Columns[c].Title,
                 tListView::TitleWidth(list.Columns[c].Title), list.TitleRoom(int32_t(c)));
}

INSTANTIATE_TEST_SUITE_P(Translations, RouteListLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

TEST_F(RoutePagesTest, ALengthThatNeverArrivesIsGivenUpAfterTwoSecondsAndTheNextRouteIsMeasured) {
  const int16_t a = StoreAt("A", 0, 0, 0), b = StoreAt("B", 0, 1, 0);
  MakeRoute("First", {a, b});
  MakeRoute("Second", {b, a});
  TestNow = 5000;
  tRef<tWndGPSRoutes> page = OpenRoutes();
  ASSERT_TRUE(page);
  TestNow += tWndGPSRoutes::kLengthTimeoutMs - 1;
  tWindow::NotifyEvent(page.Get(), 12);
  EXPECT_EQ(page->DistanceCursor, 0);
  TestNow += 1;
  tWindow::NotifyEvent(page.Get(), 12);
  EXPECT_EQ(page->DistanceCursor, 1);
  AnswerLength();  // only the newer request is answered
  EXPECT_EQ(Cell(*page->List(), 4, 0), "");
  EXPECT_EQ(Cell(*page->List(), 4, 1), Text(FormatNumberAutoDecimals(60.0, false)));
}

TEST_F(RoutePagesTest, NavigateNeedsAFixAndOnlyAChosenDirectionStartsTheRoute) {
  const int16_t a = StoreAt("A", 0, 0, 0), b = StoreAt("B", 0, 1, 0);
  const int16_t route = MakeRoute("Out", {a, b});
  SetVessel(0, 0, false);
  tRef<tWndGPSRoutes> page = OpenRoutes();
  ASSERT_TRUE(page);
  page->RunCommand(tWndGPSRoutes::kNavigate);
  EXPECT_EQ(PopupTitle(page->LastChild), PhraseText(1162));
  EXPECT_EQ(PopupMessage(page->LastChild).find(PhraseText(417).substr(0, 10)), 0u);
  EXPECT_EQ(page->Pending, tWndGPSRoutes::kNoQuestion);
  page->OnDialogResult(1);
  EXPECT_TRUE(Started().empty());

  SetVessel(0, 0, true);
  const struct {
    int32_t Answer;
    bool Starts;
    uint8_t Reversed;
  } cases[] = {{0, false, 0}, {3, false, 0}, {2, true, 1}, {1, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    page->RunCommand(tWndGPSRoutes::kNavigate);
    ASSERT_EQ(page->Pending, tWndGPSRoutes::kAskNavigate);
    page->OnDialogResult(c.Answer);
    const std::vector<tStarted> started = Started();
    ASSERT_EQ(started.size(), c.Starts ? 1u : 0u);
    if (c.Starts) {
      EXPECT_EQ(started[0].Route, route);
      EXPECT_EQ(started[0].Leg, 0);
      uint8_t reversed = 9;
      tInterfaceDataStorage().GetRouteFlag(route, reversed);
      EXPECT_EQ(reversed, c.Reversed);
    }
  }
}

TEST_F(RoutePagesTest, DeleteAllKeepsOrdinaryWaypointsAndDeletingOneRouteKeepsThePointsAnotherUses) {
  const int16_t mark = StoreAt("Mark", 0, 0, 0);
  const int16_t shared = StoreAt("(1)", 0, 1, 1), own = StoreAt("(2)", 0, 2, 1),
                feature = StoreAt("Pier", 0, 3, 2);
  // Two routes share a route point, as a merged file can make them.
  const int16_t first = MakeRoute("First", {shared, own, mark, feature});
  MakeRoute("Second", {mark, shared});
  DeleteRoute(first);
  EXPECT_EQ(RouteCount(), 1);
  EXPECT_TRUE(Exists(shared));
  EXPECT_FALSE(Exists(own));
  EXPECT_FALSE(Exists(feature));
  EXPECT_TRUE(Exists(mark));

  StoreAt("Other", 0, 4, 2);
  tRef<tWndGPSRoutes> page = OpenRoutes();
  ASSERT_TRUE(page);
  page->RunCommand(tWndGPSRoutes::kDeleteAll);
  ASSERT_EQ(page->Pending, tWndGPSRoutes::kAskDeleteAll);
  page->OnDialogResult(1);
  EXPECT_EQ(RouteCount(), 0);
  EXPECT_EQ(WaypointCount(), 1);
  EXPECT_TRUE(Exists(mark));
}

// The last menu line of every list leads back to the page group the list
// was opened over: the sonar, the chart and sonar pages, the data page, or
// it only closes the list.
TEST_F(RoutePagesTest, TheLeaveLineNamesThePageOfTheCurrentMode) {
  struct tCase {
    int32_t Mode, Text, Help, Offset;
  };
  const tCase cases[] = {
      {0, 1060, 1056, 1}, {2, 1060, 1056, 1},  {3, 1064, 1058, 2},  {4, 1064, 1058, 2},
      {5, 1062, 1057, 3}, {10, 1062, 1057, 3}, {11, 1060, 1056, 1}, {13, 1066, 1059, 0},
  };
  for (const tCase& c : cases) {
    int32_t mode = c.Mode;
    tInterfaceDataStorage().SetCurrentMode(mode);
    const tLeaveMenuLine line = LeaveMenuLine(100);
    EXPECT_EQ(line.Text, c.Text) << "mode " << c.Mode;
    EXPECT_EQ(line.Help, c.Help) << "mode " << c.Mode;
    EXPECT_EQ(line.Command, 100 + c.Offset) << "mode " << c.Mode;
  }
}

}  // namespace
