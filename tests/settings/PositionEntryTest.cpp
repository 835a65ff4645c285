// The position entry dialog a position pair opens: the cursor and help line
// it opens with, LEFT and RIGHT wrapping between the two edits, the texts
// parsed in the current position format (and why they are refused), and
// the pair's edit ended however the dialog closes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "EntryDialogFixture.h"
#include "gps/Grids.h"
#include "gps/PositionFormat.h"
#include "kernel/Maths.h"
#include "settings/WndLLInput.h"

namespace {

class PositionEntryTest : public EntryDialogTest {
public:
  void SetUp() override {
    EntryDialogTest::SetUp();
    SetLLInputOpener(&tWndLLInput::Open);
  }
  void TearDown() override {
    SetLLInputOpener(nullptr);
    EntryDialogTest::TearDown();
  }
  static void UseFormat(int32_t kind) {
    tPositionFormatSettings settings;
    ReadPositionFormatSettings(settings);
    settings.Kind = kind;
    WritePositionFormatSettings(settings);
  }
  // The two texts of a position in degrees, in the stored format.
  static std::pair<std::string, std::string> Texts(double latitude, double longitude) {
    tPositionFormatSettings settings;
    ReadPositionFormatSettings(settings);
    tPositionFormat context;
    context.Kind = settings.Kind;
    FormatKindToGridIndex(settings.Kind, &context.GridIndex);
    tString a, b, c;
    uint8_t north = 1;
    FormatPosition(context, {latitude * kRadiansPerDegree, longitude * kRadiansPerDegree}, a, b, c, north,
                   ' ', kSelectedPositionFormat);
    return {Text(a), Text(b)};
  }
  std::unique_ptr<tLLEdit> Pair(const std::string& latitude, const std::string& longitude,
                                int32_t group = 1) {
    auto pair = std::make_unique<tLLEdit>(PackPoint(100, 100), PackPoint(340, 30), Graphics, 1, Line.Get(),
                                          tString(), tString(), 0, false);
    pair->Latitude->SetFormatGroup(group);
    pair->Longitude->SetFormatGroup(group);
    pair->Longitude->SetFormat(1);
    pair->SetLatitudeText(tString(latitude.c_str()));
    pair->SetLongitudeText(tString(longitude.c_str()));
    return pair;
  }
  tRef<tWndLLInput> OpenOn(tLLEdit& pair) {
    // As the pair does on ENTER: it goes on editing while the dialog is open.
    pair.Editing = 1;
    return OpenChild<tWndLLInput>(pair.GetLatitudeText(), pair.GetLongitudeText(), pair.Link);
  }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(PositionEntryTest, ThePairOpensTheDialogAndKeepsEditingWhileItIsOpen) {
  const auto [lat, lon] = Texts(45.5, 10.25);
  auto pair = Pair(lat, lon);
  pair->BeginEdit(true);
  EXPECT_EQ(pair->Editing, 1);
  // A pair on no window has nothing to open the dialog on: it keeps its
  // texts and ends its edit.
  tLLEdit alone(PackPoint(0, 0), PackPoint(300, 24), Graphics, 1, nullptr, tString(), tString(), 0, false);
  alone.SetLatitudeText(tString(lat.c_str()));
  alone.BeginEdit(true);
  EXPECT_EQ(alone.Editing, 0);
  EXPECT_EQ(Text(alone.GetLatitudeText()), lat);
}

TEST_F(PositionEntryTest, LeftAndRightWrapBetweenTheTwoEdits) {
  const auto [lat, lon] = Texts(45.5, 10.25);
  auto pair = Pair(lat, lon);
  tRef<tWndLLInput> d = OpenOn(*pair);
  ASSERT_TRUE(d && d->LatitudeEdit() && d->LongitudeEdit());
  EXPECT_EQ(d->LatitudeActive, 1);
  // On the first digit: past the letter and the two blanks after it.
  EXPECT_EQ(d->LatitudeEdit()->GetCursorPosition(), 3);
  EXPECT_EQ(HelpLine(*d), "Editing");
  Key(*d, kCommandLeftPress);
  EXPECT_EQ(d->LatitudeEdit()->GetCursorPosition(), 0);
  EXPECT_EQ(HelpLine(*d), "Use UP and DOWN to choose N or S.");
  Key(*d, kCommandLeftPress);
  EXPECT_EQ(d->LatitudeActive, 0);
  EXPECT_EQ(d->LatitudeEdit()->Editing, 0);
  EXPECT_EQ(d->LongitudeEdit()->Editing, 1);
  EXPECT_EQ(d->LongitudeEdit()->Focused, 1);
  const int32_t last = tString(lon.c_str()).Length() - 2;
  EXPECT_EQ(d->LongitudeEdit()->GetCursorPosition(), last);
  EXPECT_EQ(HelpLine(*d), "Editing");
  Key(*d, kCommandRightPress);
  EXPECT_EQ(d->LatitudeActive, 1);
  EXPECT_EQ(d->LatitudeEdit()->GetCursorPosition(), 0);
  EXPECT_EQ(d->LongitudeEdit()->Focused, 0);
  EXPECT_EQ(HelpLine(*d), "Use UP and DOWN to choose N or S.");
  // On the longitude's letter the help names E and W.
  Key(*d, kCommandLeftPress);
  for (int32_t n = 0; n < last && d->LongitudeEdit()->GetCursorPosition() > 0; ++n)
    Key(*d, kCommandLeftPress);
  ASSERT_EQ(d->LatitudeActive, 0);
  EXPECT_EQ(d->LongitudeEdit()->GetCursorPosition(), 0);
  EXPECT_EQ(HelpLine(*d), "Use UP and DOWN to choose E or W.");
}

TEST_F(PositionEntryTest, TextsThatDoNotParseAreRefusedWithTheirReason) {
  const auto [lat, lon] = Texts(45.5, 10.25);
  const std::string badLat = Replaced(lat, "45", "95"), badLon = Replaced(lon, " 10", "180");
  ASSERT_NE(badLat, lat);
  ASSERT_NE(badLon, lon);
  const struct {
    std::string Latitude, Longitude;
    const char* Message;
  } cases[] = {
      {lat, lon, ""},
      {badLat, lon, "The latitude is out of range.\nPlease correct the position."},
      {lat, badLon, "The longitude is out of range.\nPlease correct the position."},
      {badLat, badLon, "Both the latitude and the longitude are out of range.\nPlease correct the position."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Latitude + " / " + c.Longitude);
    Inbox.Clear();
    auto pair = Pair(lat, lon);
    tRef<tWndLLInput> d =
        OpenChild<tWndLLInput>(tString(c.Latitude.c_str()), tString(c.Longitude.c_str()), pair->Link);
    pair->Editing = 1;
    Key(*d, kCommandEnterPress);
    if (*c.Message == 0) {
      EXPECT_TRUE(d->LastMessage.IsEmpty());
      EXPECT_EQ(pair->Editing, 0);
      EXPECT_EQ(Closed().size(), 1u);
    } else {
      ASSERT_FALSE(d->LastMessage.IsEmpty());
      EXPECT_EQ(Text(d->LastMessage), c.Message);
      EXPECT_EQ(pair->Editing, 1);
      EXPECT_EQ(Text(pair->GetLatitudeText()), lat);
      EXPECT_TRUE(Closed().empty());
    }
  }
  for (int32_t status : {int32_t(kNoLoranSolution), int32_t(kPositionNotParsed), 99}) {
    auto pair = Pair(lat, lon);
    tRef<tWndLLInput> d = OpenOn(*pair);
    EXPECT_EQ(Text(d->ParseMessage(status)), "Unknown error.");
  }
}

TEST_F(PositionEntryTest, GridTextsParseInTheGridFormatAndAreRefusedOffTheGrid) {
  UseFormat(kPositionFirstOtherGrid);  // the Finnish grid: northing and easting
  const auto [first, second] = Texts(61.5, 24.0);
  auto pair = Pair(first, second, 3);
  tRef<tWndLLInput> d = OpenOn(*pair);
  EXPECT_TRUE(d->Validate()) << first << " / " << second << ": " << Text(d->LastMessage);
  EXPECT_TRUE(d->LastMessage.IsEmpty());
  // Far off the grid's box the texts give no position.
  tRef<tWndLLInput> off = OpenChild<tWndLLInput>(tString("000000"), tString("000000"), pair->Link);
  EXPECT_FALSE(off->Validate());
  EXPECT_EQ(Text(off->LastMessage), "Unknown error.");
  // The same texts are no position in degrees and minutes either.
  UseFormat(kPositionDegreesMinutes);
  EXPECT_FALSE(d->Validate());
  EXPECT_FALSE(d->LastMessage.IsEmpty());
}

TEST_F(PositionEntryTest, AcceptWritesBothTextsBackAndEveryWayOutEndsThePairsEdit) {
  const auto [lat, lon] = Texts(45.5, 10.25);
  {
    auto pair = Pair(lat, lon);
    tRef<tWndLLInput> d = OpenOn(*pair);
    Key(*d, kCommandUpPress);  // the tens of degrees
    const std::string typedLat = Text(d->LatitudeEdit()->GetText());
    ASSERT_NE(typedLat, lat);
    Key(*d, kCommandLeftPress, 2);
    Key(*d, kCommandUpPress);  // the longitude's last digit
    const std::string typedLon = Text(d->LongitudeEdit()->GetText());
    ASSERT_NE(typedLon, lon);
    Key(*d, kCommandEnterPress);
    EXPECT_EQ(Text(pair->GetLatitudeText()), typedLat);
    EXPECT_EQ(Text(pair->GetLongitudeText()), typedLon);
    EXPECT_EQ(pair->Editing, 0);
  }
  const struct {
    const char* Way;
    void (*Do)(tWndLLInput&);
  } ways[] = {
      {"context item 0", [](tWndLLInput& d) { d.OnMenuCommand(0, 0); }},
      {"EXIT", [](tWndLLInput& d) { Key(d, kCommandExitPress); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    Inbox.Clear();
    auto pair = Pair(lat, lon);
    tRef<tWndLLInput> d = OpenOn(*pair);
    Key(*d, kCommandUpPress);
    way.Do(*d);
    EXPECT_EQ(pair->Editing, 0);
    EXPECT_EQ(pair->Focused, 1);
    EXPECT_EQ(Text(pair->GetLatitudeText()), lat);
    EXPECT_EQ(Closed().size(), 1u);
  }
}

}  // namespace
