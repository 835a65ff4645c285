// The tide and current pages drawn from made-up replies, in English with
// the demo fonts: waiting, no data, a day, and a day under the cursor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "chartpages/GPSPageFixture.h"
#include "events/DataSearchReplyCache.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "kernel/UnitOptions.h"
#include "support/Translations.h"
#include "tides/SunMoonMessages.h"
#include "tides/pages/TidePages.h"
#include "tides/pages/WndFind.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/ListView.h"
#include "windows/WndPopupBox.h"

namespace {

// These cases open the tide, current and station search pages on a scripted unit and check what
// they draw and show. A case makes a page under a parent window that carries the language, sends
// it the open command, writes a made-up reply into the event generator's cache and then raises the
// matching event, on which the page takes the reply in. Results are read back from label captions,
// from page fields and, for whole pictures, from a canvas compared with stored ones. The cache,
// the unit options and the current language are shared state, so each must be set before the page
// step that reads it. The later cases repeat the drive in each shipped language to measure texts,
// and then cover the search page's list, menu and missing-position box.
constexpr int32_t kTideEventNumber = 52;
constexpr int32_t kCurrentEventNumber = 53;
constexpr int32_t kMoonEventNumber = 24;

// Builds one day with a low at 02:10, a high at 08:25, a low at 14:40 and a high at 20:55 (kind 1
// is a high, 2 a low). The curve is a cosine with its crest at 08:25 and a period of 12.5 hours,
// running between 0.25 and 1.85, so its turning points fall at or near the events.
tTideInformation TideReply() {
  tTideInformation info;
  info.StationName = tString("Harbour Entrance");
  info.EventCount = 4;
  // Times count seconds from the start of 2000: 770515200 / 86400 is 8918 days, which is 8766 days
  // to 2024 and 152 more to 1 June.
  const int32_t day = 770515200;  // 2024-06-01 00:00
  info.Events[0] = {2, 0.3f, day + 2 * 3600 + 10 * 60};
  info.Events[1] = {1, 1.9f, day + 8 * 3600 + 25 * 60};
  info.Events[2] = {2, 0.2f, day + 14 * 3600 + 40 * 60};
  info.Events[3] = {1, 1.8f, day + 20 * 3600 + 55 * 60};
  info.PointCount = 651;
  for (int32_t i = 0; i < 651; ++i) {
    // The 651 points span 650 steps, so point 0 is midnight and point 650 falls exactly on 24:00.
    const double minutes = i * 1440.0 / 650.0;
    const double phase = (minutes - (8 * 60 + 25)) / (12.5 * 60) * kTwoPi;
    info.Points[i] = {3, float(1.05 + 0.8 * std::cos(phase)), day + int32_t(minutes * 60)};
  }
  return info;
}

// Builds a day with slacks at 06:10 (kind 6, flood follows) and 12:40 (kind 7, ebb follows), a
// flood maximum of 2.4 and an ebb maximum of -3.1. The sign of a speed tells flood from ebb.
tCurrentInformation CurrentReply() {
  tCurrentInformation info;
  info.StationName = tString("Narrows");
  info.EventCount = 4;
  const int32_t day = 770515200;
  info.Events[0] = {6, 0.0f, 0.0f, day + 6 * 3600 + 10 * 60};
  info.Events[1] = {4, 2.4f, 45.0f, day + 9 * 3600};
  info.Events[2] = {7, 0.0f, 0.0f, day + 12 * 3600 + 40 * 60};
  info.Events[3] = {5, -3.1f, 225.0f, day + 15 * 3600 + 30 * 60};
  info.PointCount = 651;
  for (int32_t i = 0; i < 651; ++i) {
    const double minutes = i * 1440.0 / 650.0;
    // Three half sine waves joined where the speed is zero, at minutes 370 (06:10) and 760
    // (12:40), so the curve changes sign exactly at the two slack events. The middle piece is
    // positive for the flood, the outer two negative for the ebb.
    const double v = minutes < 6 * 60 + 10    ? -1.2 * std::sin((minutes / 370.0) * kPi)
                     : minutes < 12 * 60 + 40 ? 2.4 * std::sin((minutes - 370) / 390.0 * kPi)
                                              : -3.1 * std::sin((minutes - 760) / 680.0 * kPi);
    info.Points[i] = {1, float(v), 0.0f, day + int32_t(minutes * 60)};
  }
  return info;
}

// Gives each case the same units, clock, position and time, since captions and pictures depend on
// all of them. A case that changes the units or the language must do so through the shared options
// or Speak, and pages already open keep the parent they were made with.
class TidePagesPictureTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDepthSelector] = 2;  // metres
    units.S[kSpeedSelector] = 1;  // knots
    SaveUnitOptions(units);
    SaveDateTimeOptions(0, 1);  // 24-hour times
    // The scripted time of 14:30 on 1 June falls within the replies' day, and the now column
    // checked below comes from it.
    ScriptFix(50.0, -1.0, 10.0, false, Date(2024, 6, 1, 14, 30, 0));
    parent_ = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  }
  // The language's table made current and the pages opened from now on
  // speaking it, as the unit's windows do once it is chosen.
  void Speak(const tShippedLanguage& language) {
    UseShippedLanguage(language);
    tWindowCreationRecord record = Record({kGroupDialogs, 1});
    // The language travels in the parent's creation record, so switching the phrase table alone
    // would not be enough: the parent has to be made anew as well.
    record.Language = language.Index;
    parent_ = tRef<tWindow>::New(record);
  }
  template <class tPage>
  tRef<tPage> Open() {
    // The page is only built here; it is the open command that makes it ask for its data, which
    // leaves the point count at -1 until a reply is delivered.
    tRef<tPage> page = tRef<tPage>::New(parent_.Get(), tResourceID());
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  void Draw(tWindow& window) {
    // Cases draw several times on the one canvas, so it is emptied first to keep an earlier
    // picture out of the next comparison.
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  // Delivers a reply in two steps: the cache is filled first, then the event tells the page to
  // look there. Raised the other way round, the event would find the previous reply.
  static void Reply(tWindow& page, const tTideInformation& info) {
    {
      // The inner block ends the lock before OnEvent is called, so the page handles the event with
      // the lock free.
      tLockScope lock(EventGenerator().Lock);
      EventGenerator().ReplyCache.Tide = info;
    }
    page.OnEvent(kTideEventNumber);
  }
  static void Reply(tWindow& page, const tCurrentInformation& info) {
    {
      tLockScope lock(EventGenerator().Lock);
      EventGenerator().ReplyCache.Current = info;
    }
    page.OnEvent(kCurrentEventNumber);
  }
  // Puts a moon answer into the shared results and announces it. Only the hours can be chosen; the
  // minutes stay at 12 and 47, giving 03:12 and 18:47 by default.
  static void Moon(tWindow& page, int16_t flags, int16_t riseHour = 3, int16_t setHour = 18) {
    {
      tLockScope lock(EventGenerator().Lock);
      tMoonResult& moon = EventGenerator().SunMoon.Moon;
      moon.Valid = true;
      moon.Rise = Date(2024, 6, 1, riseHour, 12, 0);
      moon.Set = Date(2024, 6, 1, setHour, 47, 0);
      moon.Flags = flags;
    }
    page.OnEvent(kMoonEventNumber);
  }
  // Returns the same "<hidden>" for a label that does not exist as for one that is not visible. A
  // check for anything other than "<hidden>" therefore proves that the label is both there and
  // shown.
  static std::string Caption(tWndGPSTidePage& page, int32_t index) {
    tLabel* label = page.Label(index);
    return label && label->IsVisible() ? Text(label->Caption) : std::string("<hidden>");
  }

private:
  // Pages receive this window as a plain pointer, so the fixture holds the reference that keeps it
  // alive during a case.
  tRef<tWindow> parent_;
};

TEST_F(TidePagesPictureTest, TidePageWaitingNoDataDayAndCursor) {
  tRef<tWndGPSTides> page = Open<tWndGPSTides>();
  EXPECT_EQ(page->Information.PointCount, -1);  // asked on opening
  Draw(*page);
  Expect("tide_page_waiting");

  tTideInformation empty;
  // Zero points is an answered request with nothing in it, unlike -1, which is a request still
  // open; the two give different pictures.
  empty.EventCount = 0;
  empty.PointCount = 0;
  Reply(*page, empty);
  Draw(*page);
  Expect("tide_page_no_data");
  EXPECT_EQ(Caption(*page, 4), "<hidden>");

  Reply(*page, TideReply());
  Moon(*page, 0);
  EXPECT_EQ(Text(page->Title), "Harbour Entrance");
  // Hours below ten are padded with a space, so the 02:10 low reads " 2:10".
  EXPECT_EQ(Caption(*page, 5), " 2:10");
  EXPECT_EQ(Caption(*page, 18), " 3:12");
  EXPECT_EQ(Caption(*page, 19), "18:47");
  Draw(*page);
  Expect("tide_page_day");
  // 14:30 is minute 870, and 870 * 650 / 1440 is 392.7, cut down to column 392.
  EXPECT_EQ(page->NowColumnValue, 392);

  page->OnUpKey(true);
  page->OnUpKey(false);
  // Twenty presses without a release between them stand for one held key; the release after the
  // loop ends the hold.
  for (int32_t i = 0; i < 20; ++i) page->OnRightKey(true);
  page->OnRightKey(false);
  Draw(*page);
  Expect("tide_page_cursor");
}

TEST_F(TidePagesPictureTest, AnOpenDateListTakesUpAndDownAndTheCursorWaits) {
  tRef<tWndGPSTides> page = Open<tWndGPSTides>();
  Reply(*page, TideReply());
  // Sends a press and its release, taking the release command to be the press command plus one. It
  // suits only commands numbered in such pairs.
  auto key = [&page](int32_t press) {
    page->HandleCommand(press, 0, 0);
    page->HandleCommand(press + 1, 0, 0);
  };
  key(kCommandRightPress);  // from the close button to the day list
  ASSERT_EQ(page->Focus, 1);
  auto* day = dynamic_cast<tDropDownBox*>(page->Controls[1].Get());
  ASSERT_NE(day, nullptr);
  key(kCommandEnterPress);
  ASSERT_EQ(day->Editing, 1);
  // The list opens on the first day, so two steps down reach index 2 and one step up index 1,
  // which is day 2 of the month.
  key(kCommandDownPress);
  key(kCommandDownPress);
  EXPECT_EQ(day->GetSelectedIndex(), 2);
  key(kCommandUpPress);
  EXPECT_FALSE(page->Cursor.On) << "the first UP belongs to the open list";
  EXPECT_EQ(day->GetSelectedIndex(), 1);
  EXPECT_EQ(page->PageDate.Day, 2);
  // Changing the day drops the curve that TideReply delivered and puts the page back to waiting.
  EXPECT_EQ(page->Information.PointCount, -1) << "the new day is asked for";

  // Closed, the list leaves UP and DOWN to the cursor again.
  key(kCommandEnterPress);
  ASSERT_EQ(day->Editing, 0);
  key(kCommandUpPress);
  EXPECT_TRUE(page->Cursor.On);
  EXPECT_EQ(day->GetSelectedIndex(), 1);
  // With the list closed, UP switches the cursor on and DOWN switches it off, and the day chosen
  // before stays as it was.
  key(kCommandDownPress);
  EXPECT_FALSE(page->Cursor.On);
  EXPECT_EQ(day->GetSelectedIndex(), 1);
}

TEST_F(TidePagesPictureTest, ReadoutHidesTheScaleLabelItCovers) {
  tRef<tWndGPSTides> page = Open<tWndGPSTides>();
  Reply(*page, TideReply());
  // UP switches the cursor on first, because a column set on a cursor that is off would bring up
  // no readout.
  page->OnUpKey(true);
  // The high water near 08:25 puts the readout over the top scale label.
  page->Cursor.Column = NowColumn(8, 25);
  // The column is written directly, so it is the drawing that decides which scale label to hide;
  // the captions have to be read after it.
  Draw(*page);
  EXPECT_EQ(Caption(*page, 20), "<hidden>");
  EXPECT_NE(Caption(*page, 21), "<hidden>");
  // At the 14:40 low the readout moves down to the lower label. The upper one must be visible
  // again, so the hiding has to be undone at each drawing as well as done.
  page->Cursor.Column = NowColumn(14, 40);
  Draw(*page);
  EXPECT_NE(Caption(*page, 20), "<hidden>");
  EXPECT_EQ(Caption(*page, 21), "<hidden>");
}

TEST_F(TidePagesPictureTest, MissingMoonriseShowsNoTime) {
  tRef<tWndGPSTides> page = Open<tWndGPSTides>();
  // The reply still carries a rise of 03:12, so the dashes show that the flag outweighs the time
  // beside it. The set time is unaffected.
  Moon(*page, kSunMoonNoRise);
  EXPECT_EQ(Caption(*page, 18), "--:--");
  EXPECT_EQ(Caption(*page, 19), "18:47");
  // An invalid answer leaves the captions as they were.
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SunMoon.Moon.Valid = false;
  }
  page->OnEvent(kMoonEventNumber);
  EXPECT_EQ(Caption(*page, 18), "--:--");
}

// Finds a shipped language by name, or returns null. The list is a static that is filled once and
// never changed, so the returned pointer stays good between calls.
const tShippedLanguage* Shipped(const std::string& name) {
  static const std::vector<tShippedLanguage> languages = ShippedLanguages();
  for (const tShippedLanguage& language : languages)
    if (language.Name == name) return &language;
  return nullptr;
}

// The text each graph shows in place of its bars is the page's language's,
// on the current page as on the tide page.
TEST_F(TidePagesPictureTest, GraphTextsSpeakThePagesLanguage) {
  // Here curves is the point count forced on both pages: -1 for a request still open, 0 for an
  // answer without data. The two pages word the same state differently, as in "No data" and "No
  // Data".
  struct tCase {
    const char* language;
    int32_t curves;
    const char* tide;
    const char* current;
  } cases[] = {
      {"English", -1, "Waiting for data...", "Working"},        {"English", 0, "No data", "No Data"},
      {"German", -1, "Warte auf Daten...", "Berechnung läuft"}, {"German", 0, "Keine Daten", "Keine Daten"},
      {"French", 0, "Pas de données", "Pas de données"},
  };
  for (const tCase& c : cases) {
    const tShippedLanguage* language = Shipped(c.language);
    ASSERT_NE(language, nullptr) << c.language << " is not shipped";
    Speak(*language);
    // The pages are opened after Speak, since they take their language from the parent that Speak
    // has just made.
    tRef<tWndGPSTides> tide = Open<tWndGPSTides>();
    tRef<tWndGPSCurrents> current = Open<tWndGPSCurrents>();
    // Writing the count directly selects the notice without a reply, so both states can be checked
    // on freshly opened pages.
    tide->Information.PointCount = c.curves;
    current->Information.PointCount = c.curves;
    EXPECT_EQ(ShownText(tide->GraphNotice()), c.tide) << c.language << ", " << c.curves;
    EXPECT_EQ(ShownText(current->GraphNotice()), c.current) << c.language << ", " << c.curves;
    // With a curve the bars stand alone.
    Reply(*current, CurrentReply());
    EXPECT_EQ(ShownText(current->GraphNotice()), "") << c.language;
  }
}

// The moon frame's captions are punctuated as each language's rows are
// (French puts a no-break space before the colon).
TEST_F(TidePagesPictureTest, MoonCaptionsSpeakThePagesLanguage) {
  struct tCase {
    const char* language;
    const char* rise;
    const char* set;
  } cases[] = {
      {"English", "Moonrise:", "Moonset:"},
      {"French", "Lever\u00a0:", "Coucher\u00a0:"},
      {"German", "Aufgang:", "Untergang:"},
  };
  for (const tCase& c : cases) {
    const tShippedLanguage* language = Shipped(c.language);
    ASSERT_NE(language, nullptr) << c.language << " is not shipped";
    Speak(*language);
    tRef<tWndGPSTides> page = Open<tWndGPSTides>();
    Moon(*page, 0);
    // Labels 16 and 17 hold the words, while the times beside them are in 18 and 19.
    EXPECT_EQ(ShownText(page->Label(16)->Caption), c.rise) << c.language;
    EXPECT_EQ(ShownText(page->Label(17)->Caption), c.set) << c.language;
  }
}

TEST_F(TidePagesPictureTest, CurrentPageWaitingDayAndCursor) {
  tRef<tWndGPSCurrents> page = Open<tWndGPSCurrents>();
  // The page asks once it listens, in the options step of its opening.
  EXPECT_EQ(page->Information.PointCount, -1);
  Draw(*page);
  Expect("current_page_waiting");
  Reply(*page, CurrentReply());
  // A slack row names the stream that follows it: kind 6 at 06:10 leads into the flood, kind 7 at
  // 12:40 into the ebb.
  EXPECT_EQ(Caption(*page, 22), " 6:10 Fld");
  EXPECT_EQ(Caption(*page, 23), "12:40 Ebb");
  EXPECT_EQ(Caption(*page, 4), "Fld");
  Draw(*page);
  Expect("current_page_day");
  page->OnUpKey(true);
  // Column 500 is minute 500 * 1440 / 650, about 18:27, where the ebb curve is close to its full
  // -3.1, so the picture shows the readout on a long ebb bar.
  page->Cursor.Column = 500;
  Draw(*page);
  Expect("current_page_cursor");

  // A unit change keeps the scale until the next reply.
  const std::string before = Caption(*page, 20);
  const int32_t scale = page->ScaleMaximum;
  tUnitOptions units;
  LoadUnitOptions(units);
  units.S[kSpeedSelector] = 2;
  SaveUnitOptions(units);
  page->OnOptionsChanged();
  EXPECT_EQ(Caption(*page, 20), before);
  EXPECT_EQ(page->ScaleMaximum, scale);
  // The same figures sent again are enough to change the caption, which shows that the scale is
  // worked out when a reply arrives and not when the options change.
  Reply(*page, CurrentReply());
  EXPECT_NE(Caption(*page, 20), before);
}

// Runs once for each shipped language and measures texts instead of comparing pictures. It takes
// over the fixture's ways of opening pages and delivering replies, and the parameter supplies the
// language.
class TidePagesLanguageTest : public TidePagesPictureTest,
                              public testing::WithParamInterface<tShippedLanguage> {
public:
  static int32_t Width(int32_t font, const tString& text) {
    tShortPair size{0, 0};
    GetTextWidth(font, text, false, size);
    return size.first;
  }
  // Each shown label's caption within its label, each frame's title within
  // the frame's top line (8 pixels in from either end) and the graph's
  // text in place of the bars within the graph.
  static void CheckTexts(tWndGPSTidePage& page, const std::string& name, tFitReport& report) {
    for (int32_t i = 0; i < page.ControlCount; ++i) {
      tControl* control = page.Controls[i].Get();
      // Controls without a caption have nothing to measure, and labels that are hidden are passed
      // over below because their text is not on the page.
      if (!control || control->Caption.IsEmpty()) continue;
      const std::string where = name + ", control " + std::to_string(i);
      if (auto* label = dynamic_cast<tLabel*>(control)) {
        if (label->IsVisible())
          report.Check(where + ": label", label->Caption, Width(label->FontId, label->Caption), label->Width);
      } else if (auto* frame = dynamic_cast<tFrame*>(control)) {
        report.Check(where + ": frame title", frame->Caption, Width(frame->FontId, frame->Caption),
                     frame->Width - 16);
      }
    }
    const int32_t font = page.Controls[0]->FontId;  // the page's font, the graph's too
    // The count is kept and put back at the end, as the loop overwrites it to bring up the waiting
    // and the no-data texts in turn.
    const int32_t curves = page.CurveCount();
    for (const int32_t state : {-1, 0}) {
      SetCurveCount(page, state);
      report.Check(name + ": the graph's text", page.GraphNotice(), Width(font, page.GraphNotice()),
                   kGraphRight - kGraphLeft);
    }
    SetCurveCount(page, curves);
  }
  // Each page type holds its own kind of information, so the count is reached through the derived
  // type; the cast that does not match yields null and is skipped.
  static void SetCurveCount(tWndGPSTidePage& page, int32_t count) {
    if (auto* tide = dynamic_cast<tWndGPSTides*>(&page)) tide->Information.PointCount = count;
    if (auto* current = dynamic_cast<tWndGPSCurrents*>(&page)) current->Information.PointCount = count;
  }
};

// The tide and current pages show every text whole in every shipped
// language: the event rows of each kind, the moon times, the slack list,
// the frames and the graph's texts.
TEST_P(TidePagesLanguageTest, EveryTextFitsItsPlace) {
  Speak(GetParam());
  tFitReport report(GetParam());
  // The 12-hour clock's times carry the language's words for the day's
  // halves.
  for (const int32_t style : {int32_t(tDateTime::kStyle24Hour), int32_t(tDateTime::kStyle12Hour)}) {
    // The clock style is saved before the pages are opened and the replies delivered, so that the
    // times are written in it from the start.
    SaveDateTimeOptions(style, 1);
    const std::string clock = style == tDateTime::kStyle12Hour ? " (12-hour clock)" : " (24-hour clock)";
    tRef<tWndGPSTides> tide = Open<tWndGPSTides>();
    // The widest times of either clock: "12:12" and "23:47" ("11:47").
    Moon(*tide, 0, 0, 23);
    tTideInformation day = TideReply();
    // Recovers midnight from the first event, which TideReply puts at 02:10, so that the changed
    // times stay on the same day.
    const int32_t midnight = day.Events[0].Time - (2 * 3600 + 10 * 60);
    // 00:56 reads 12:56 on the 12-hour clock, and 23:55 below gives two-digit hours on both
    // clocks. The four events remain in time order.
    day.Events[0].Time = midnight + 56 * 60;
    day.Events[3].Time = midnight + 23 * 3600 + 55 * 60;
    // The page has four rows but there are six kinds, so two rounds are needed; 1 and 2 come twice
    // only to fill the second.
    for (const std::array<int32_t, 4>& kinds : {std::array<int32_t, 4>{1, 2, 5, 6}, {3, 4, 1, 2}}) {
      for (size_t k = 0; k < kinds.size(); ++k) day.Events[k].Kind = kinds[k];
      Reply(*tide, day);
      // Guards the measurement itself: if the fourth row were hidden, its texts would be skipped
      // and the check would pass without having looked at them.
      ASSERT_NE(Caption(*tide, 13), "<hidden>") << "a fourth row";
      CheckTexts(*tide, "the tide page" + clock, report);
    }
    tRef<tWndGPSCurrents> current = Open<tWndGPSCurrents>();
    tCurrentInformation stream = CurrentReply();
    // The flood maximum moves from 09:00 to 11:50, still before the 12:40 slack, and the ebb
    // maximum from 15:30 to 23:30, so both hours have two digits on either clock.
    stream.Events[1].Time += 2 * 3600 + 50 * 60;  // 11:50
    stream.Events[3].Time += 8 * 3600;            // 23:30
    Reply(*current, stream);
    CheckTexts(*current, "the current page" + clock, report);
  }
}

INSTANTIATE_TEST_SUITE_P(Translations, TidePagesLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

}  // namespace

namespace {

// The menu server keeps the owner of the last page menu: released after
// each case, as closing the menu does.
class FindPageTest : public TidePagesPictureTest {
public:
  // The kept menu is dropped before the base fixture is taken down, so a page held by it is let go
  // while its surroundings still stand.
  void TearDown() override {
    tMenuServer::ClearPopup();
    TidePagesPictureTest::TearDown();
  }
};

TEST_F(FindPageTest, NoStationsLeavesAnEmptyListAndTheShortMenu) {
  tRef<tWindow> parent = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  tRef<tWndFind> page = tRef<tWndFind>::New(parent.Get(), uint8_t(1));
  page->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(page->SearchCount, 1);
  {
    tLockScope lock(EventGenerator().Lock);
    tNearestResult& result = EventGenerator().ReplyCache.Nearest;
    // Answered separates a finished search from one still running, so a count of 0 here means that
    // nothing was found.
    result.Answered = true;
    result.List.Count = 0;
    // One item is allocated although the count is 0; the empty list below shows that the count,
    // not the allocation, decides the rows.
    result.List.Items.Allocate(1);
  }
  page->OnEvent(26);
  ASSERT_TRUE(page->List);
  EXPECT_EQ(page->List->GetRowCount(), 0);
  page->ShowContextMenu();
  ASSERT_EQ(page->MenuEntryCount, 2);
  EXPECT_EQ(page->MenuEntries[0].TextPhrase, 1172);
  EXPECT_EQ(page->MenuEntries[1].TextPhrase, 550);
}

TEST_F(FindPageTest, ListsByDistanceAndTheSameCategoryStartsNoSearch) {
  tRef<tWindow> parent = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  tRef<tWndFind> page = tRef<tWndFind>::New(parent.Get(), uint8_t(1));
  // The centre is set before the open command because opening starts the search.
  page->Centre = LatLonToMercator({50.0 * kRadiansPerDegree, -1.0 * kRadiansPerDegree});
  page->HandleCommand(kCommandOpen, 0, 0);
  {
    tLockScope lock(EventGenerator().Lock);
    tNearestResult& result = EventGenerator().ReplyCache.Nearest;
    result.Answered = true;
    result.List.Count = 2;
    result.List.Items.Allocate(2);
    // The farther station comes first in the reply, 0.1 degrees from the centre against 0.02, so
    // the page has to reorder the list for Near Quay to head it.
    result.List.Items[0].Name = tString("Far Point");
    result.List.Items[0].Category = 25;
    result.List.Items[0].Position = {50.1 * kRadiansPerDegree, -1.0 * kRadiansPerDegree};
    result.List.Items[1].Name = tString("Near Quay");
    result.List.Items[1].Category = 26;
    result.List.Items[1].Position = {50.02 * kRadiansPerDegree, -1.0 * kRadiansPerDegree};
  }
  page->OnEvent(26);
  ASSERT_EQ(page->List->GetRowCount(), 2);
  tString first;
  ASSERT_TRUE(page->List->GetCellText(0, 0, first));
  EXPECT_EQ(Text(first), "Near Quay");
  page->ShowContextMenu();
  ASSERT_EQ(page->MenuEntryCount, 4);
  EXPECT_EQ(page->MenuEntries[1].HelpPhrase, 1174);  // a current station's show-on-chart help

  // The category's drop-down: the same choice again starts no search.
  tRef<tDropDownBox> box = tRef<tDropDownBox>::New(PackPoint(0, 0), PackPoint(100, 30), Graphics, uint8_t(0));
  // Filling the box also selects the category in force, so the menu command that follows finds no
  // change.
  page->OnDropDownSelected(tRef<tControl>(box), 2);
  EXPECT_EQ(box->GetSelectedIndex(), tWndFind::Category);
  const int32_t searches = page->SearchCount;
  page->OnMenuCommand(2, 0);
  EXPECT_EQ(page->SearchCount, searches);
  const int32_t before = tWndFind::Category;
  page->OnDropDownSelected(tRef<tControl>(box), 2);
  // The remainder keeps the next category within 0 to 2, whichever one was in force.
  box->SelectItem(int16_t((before + 1) % 3));
  page->OnMenuCommand(2, 0);
  EXPECT_EQ(page->SearchCount, searches + 1);
  EXPECT_EQ(tWndFind::Category, (before + 1) % 3);
  // The category is static and outlives the page, so it is set back to 0 for the cases that
  // follow.
  tWndFind::Category = 0;
}

// Centred on a vessel without a fix, the page says so once it shows, over
// itself: a box put up before the page would lie under it and turn up only
// when the page is left. Centred on the cursor, or with a fix, it says
// nothing.
TEST_F(FindPageTest, WithoutAVesselPositionTheBoxComesOverThePageOnce) {
  const std::pair<int32_t, int32_t> page{kFindWindow.First, kFindWindow.Second};
  const std::pair<int32_t, int32_t> box{kPopupBoxId.First, kPopupBoxId.Second};
  // Lists the group and number of each window that was asked to be added, in order, so both the
  // count and the stacking can be compared.
  auto added = [this] { return Pairs<tMsgGMAddWindow>(kMsgGMAddWindow); };
  tRef<tWindow> parent = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  {
    tLockScope lock(EventGenerator().Lock);
    // SetUp scripted a valid fix, so both flags are cleared to make the vessel's position unknown.
    EventGenerator().Navigation.Current.Fix.Valid = 0;
    EventGenerator().Navigation.Current.Fix.PositionValid = 0;
  }
  tRef<tWndFind> find = NewChildWindow<tWndFind>(parent.Get(), uint8_t(0));
  ASSERT_TRUE(find);
  EXPECT_EQ(added(), (std::vector<std::pair<int32_t, int32_t>>{page})) << "nothing before the page";
  find->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(added(), (std::vector<std::pair<int32_t, int32_t>>{page, box}));
  find->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(added().size(), 2u) << "told once";
  // The earlier messages are cleared so that the last check counts only the two pages opened next.
  Inbox.Clear();

  // The fix is still missing here, so this page shows that centring on the cursor (1) needs none;
  // the vessel-centred one (0) follows after a fix is scripted.
  tRef<tWndFind> onCursor = NewChildWindow<tWndFind>(parent.Get(), uint8_t(1));
  onCursor->HandleCommand(kCommandOpen, 0, 0);
  ScriptFix(50.0, -1.0, 10.0, false, Date(2024, 6, 1, 14, 30, 0));
  tRef<tWndFind> onVessel = NewChildWindow<tWndFind>(parent.Get(), uint8_t(0));
  onVessel->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(added(), (std::vector<std::pair<int32_t, int32_t>>{page, page}));
}

// Needs no fixture, since the query builders work from a category and a centre alone. Category 0
// asks for tides, 1 for currents and 2 for both, which the first format expresses by leaving the
// subcategory out.
TEST(FindPageQueries, CategoriesChooseTheSearch) {
  const tLatLon centre{0.5, -0.1};
  EXPECT_EQ(Text(StationCategoryQuery(0, centre).Subcategory), "Tides");
  EXPECT_EQ(Text(StationCategoryQuery(1, centre).Subcategory), "Currents");
  EXPECT_EQ(StationCategoryQuery(2, centre).SubcategoryFlag, 0);
  EXPECT_EQ(Text(StationCategoryQuery(2, centre).Category), "Tides and Currents");
  // The other chart format asks for both kinds in one request.
  const tTidesCurrentsQuery both = StationKindsQuery(2, centre);
  EXPECT_EQ(both.Tides, 1);
  EXPECT_EQ(both.Currents, 1);
  EXPECT_EQ(StationKindsQuery(0, centre).Currents, 0);
  EXPECT_EQ(StationKindsQuery(1, centre).Tides, 0);
  EXPECT_EQ(StationKindsQuery(1, centre).MaximumCount, 200);
}

}  // namespace
