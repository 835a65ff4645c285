// The alarm pop-up: its size from the wrapped text or the image, held to
// the screen; every alarm's text whole in every shipped language; its
// keys; the start-up notice's way back to the chart page; and pictures of
// a short and a fitted long alarm.

#include "alarms/WndAlarm.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "AlarmTestSupport.h"
#include "TreePaths.h"
#include "alarms/AlarmDefinitions.h"
#include "graphics/FontEngine.h"
#include "graphics/FontServices.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "images/BmpImage.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "plotter/MapSettings.h"
#include "storage/store/StoreTestSupport.h"
#include "support/Translations.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"

namespace {

using tLog = std::vector<std::string>;

const char kLongText[] =
    "The settings memory is nearly full. Delete waypoints, routes and trails that are no longer needed, "
    "or save them to a card and delete them here, before new ones can be kept. ";

// Too tall for the screen in the window's font, not in the smallest one.
std::string TallText() {
  std::string text;
  for (int i = 0; i < 7; ++i) text += kLongText;
  return text;
}

// A fresh store: the start-up notice reads the chart page's record 29.
class WndAlarmTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    fonttest::UseDemoFonts();
  }
  void Add(int32_t id, const std::string& text, const std::string& image = "") {
    AlarmList().AddAlarm(id, 10, tAudioSequenceRef(), 0, tString(text.c_str()), tString(image.c_str()), -1);
  }
  // An alarm window on an 800 x 480 canvas, opened on the list's first alarm.
  tRef<tWndAlarm> Open(tTestCanvas* canvas = nullptr, int32_t language = 0) {
    id_ = tInt32Pair{2, 0};
    tWindowCreationRecord record = tProbeWindow::Record(id_, nullptr, 10, 10);
    record.Language = language;
    if (canvas) record.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&**canvas));
    tRef<tWndAlarm> window = tRef<tWndAlarm>::New(record);
    window->CanvasWidth = 800;
    window->CanvasHeight = 480;
    window->OnOpen();
    return window;
  }
  static tShortPair Wrapped(const std::string& text) {
    tString out;
    tShortPair size;
    WrapText(tWndAlarm::kStartFont, tString(text.c_str()), tWndAlarm::kTextWidth, out, size);
    return size;
  }
  tRecordingOutputs outputs_;
  tInt32Pair id_;
};

TEST_F(WndAlarmTest, TheWindowFitsItsTextAndIsCentred) {
  const std::string tall = TallText();
  struct tCase {
    std::string text;
    int32_t width, height;
  } cases[] = {
      {"Shallow water", Wrapped("Shallow water").first + 79, 86},
      {kLongText, Wrapped(kLongText).first + 79, Wrapped(kLongText).second + 43},
  };
  ASSERT_LT(Wrapped("Shallow water").second, 43);
  ASSERT_GE(Wrapped(kLongText).second, 43);
  for (const tCase& c : cases) {
    AlarmList().Clear();
    Add(26, c.text);
    tRef<tWndAlarm> window = Open();
    EXPECT_EQ(window->Width, c.width) << c.text;
    EXPECT_EQ(window->Height, c.height) << c.text;
    EXPECT_EQ(window->X, (800 - c.width) / 2) << c.text;
    EXPECT_EQ(window->Y, (480 - c.height) / 2) << c.text;
    EXPECT_EQ(window->Right, window->X + c.width - 1);
    EXPECT_EQ(window->Bottom, window->Y + c.height - 1);
    EXPECT_EQ(window->FontId, 16);
    // Built at the screen's size, the box no longer covers it.
    EXPECT_EQ(window->CoversScreen, 0);
  }
  // A text too tall for the screen is fitted in a smaller font.
  ASSERT_GT(Wrapped(tall).second, 461);
  AlarmList().Clear();
  Add(26, tall);
  tRef<tWndAlarm> window = Open();
  EXPECT_LT(window->FontId, 16);
  EXPECT_GT(window->Height, 86);
  EXPECT_LE(window->Height, 461 + 43);
  EXPECT_LE(window->Width, 357 + 79);
  EXPECT_EQ(window->Y, (480 - window->Height) / 2);
}

// Without a font face the text is drawn with the stroke font, and the box
// is sized for that: a notice of two lines shows whole, a long one wraps
// within the screen.
TEST_F(WndAlarmTest, WithoutAFontFaceTheBoxStillHoldsItsText) {
  fonttest::tFontFolder empty({});
  fonttest::UseFontFolder(empty.Folder());
  ASSERT_FALSE(FontsUsable());
  // The ink of a text as the window's font draws it.
  auto inkWidth = [](int32_t font, const tString& text) {
    tTestCanvas canvas(1600, 480);
    canvas->SelectFont(font);
    canvas->SetColour(1, 0x7FFF);
    canvas->DrawTextEx(0, 0, 0, 0, text, false);
    int32_t right = -1;
    for (int32_t y = 0; y < canvas.Height(); ++y)
      for (int32_t x = 0; x < canvas.Width(); ++x)
        if (canvas.At(x, y) != 0) right = std::max(right, x);
    return right + 1;
  };
  const std::string notice = "Alarm: Not for navigation\nSurvey of 2019";
  Add(33, notice);
  tRef<tWndAlarm> window = Open();
  const int32_t drawn = inkWidth(window->FontId, tString(notice.c_str()));
  ASSERT_GT(drawn, 150);
  EXPECT_GE(window->Width, 67 + drawn) << "the text starts 67 pixels in";
  EXPECT_GE(window->Height, 2 * 19);

  AlarmList().Clear();
  Add(26, kLongText);
  window = Open();
  EXPECT_GE(window->Text.Find(MakeUnit(0x0A)), 0) << "wrapped";
  EXPECT_LE(inkWidth(window->FontId, window->Text), tWndAlarm::kTextWidth);
  EXPECT_GE(window->Width, 67 + inkWidth(window->FontId, window->Text));
  EXPECT_GE(window->X, 0);
  EXPECT_LE(window->Right, 799);
  EXPECT_LE(window->Bottom, 479);
}

TEST_F(WndAlarmTest, AnImageTakesThePlaceOfTheTextAndIsHeldToTheScreen) {
  // The skin folder A:\Skins\Default\ below a fresh current folder.
  char root[] = "/tmp/alarm-skin-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  ASSERT_EQ(chdir(root), 0);
  ASSERT_EQ(mkdir("Skins", 0755), 0);
  ASSERT_EQ(mkdir("Skins/Default", 0755), 0);
  struct tCase {
    int32_t width, height;
    int16_t x, y, w, h;
  } cases[] = {{100, 60, 350, 199, 100, 81}, {900, 500, 0, 0, 800, 480}};
  for (const tCase& c : cases) {
    const std::string name = "picture" + std::to_string(c.width) + ".bmp";
    std::vector<uint16_t> pixels(size_t(c.width) * c.height, 0x7C00);
    ASSERT_TRUE(
        WriteBmpFile(("Skins/Default/" + name).c_str(), pixels.data(), c.width, c.height, 16, 0, nullptr));
    AlarmList().Clear();
    Add(37, "Engine", name);
    tRef<tWndAlarm> window = Open();
    EXPECT_EQ(window->ImageShown, 1);
    EXPECT_EQ((tRect{window->X, window->Y, window->Width, window->Height}), (tRect{c.x, c.y, c.w, c.h}))
        << c.width;
    EXPECT_EQ(window->Right, c.x + c.w - 1);
    EXPECT_EQ(window->Bottom, c.y + c.h - 1);
    EXPECT_EQ(window->CoversScreen, c.w == 800 && c.h == 480 ? 1 : 0) << c.width;
    unlink(("Skins/Default/" + name).c_str());
  }
  rmdir("Skins/Default");
  rmdir("Skins");
  rmdir(root);
}

TEST_F(WndAlarmTest, WithNoAlarmListedTheWindowIsEmptyAndDrawsNothing) {
  tTestCanvas canvas(800, 480);
  tRef<tWndAlarm> window = Open(&canvas);
  EXPECT_EQ((tRect{window->X, window->Y, window->Width, window->Height}), (tRect{0, 0, 0, 0}));
  window->Draw();
  EXPECT_EQ(canvas.Count(0), 800 * 480);
}

TEST_F(WndAlarmTest, EnterAndExitAcknowledgeTheShownAlarmOnThePress) {
  for (int32_t command : {kCommandEnterPress, kCommandExitPress}) {
    AlarmList().Clear();
    Add(14, "Approaching");
    Add(25, "Alarm clock");
    tRef<tWndAlarm> window = Open();
    outputs_.Take();
    window->HandleCommand(command + 1, 0, 0);
    EXPECT_EQ(AlarmList().Ids().size(), 2u) << command;
    window->HandleCommand(command, 0, 0);
    EXPECT_EQ(AlarmList().Ids(), std::vector<int32_t>{25}) << command;
    EXPECT_EQ(outputs_.Take(), (tLog{"open", "ack 14"})) << command;
  }
}

TEST_F(WndAlarmTest, ExitOnTheStartupNoticeReturnsToTheStoredChartPage) {
  tGroupManagerInbox groupManager;
  struct tCase {
    int32_t alarm;
    int32_t returnMode, returnKind;
    bool linked;
  } cases[] = {{32, 0, 0, false}, {32, 3, 1, true}, {33, 3, 1, false}};
  tInterfaceGroupManager::SetCurrentPage(0, 0);
  for (const tCase& c : cases) {
    tMapSettings stored;
    stored.returnGroup = c.returnMode;
    stored.returnVariant = c.returnKind;
    PutMapSettings(0, stored);
    AlarmList().Clear();
    Add(c.alarm, "Notice");
    tRef<tWndAlarm> window = Open();
    EXPECT_EQ(window->ChartLink, c.linked ? 1 : 0) << c.alarm;
    window->HandleCommand(kCommandExitPress, 0, 0);
  }
  const std::vector<tMessageRef>& posted = groupManager.Messages();
  int32_t opened = 0;
  for (const tMessageRef& message : posted)
    if (message->number == kMsgGMOpenGroup) {
      ++opened;
      EXPECT_EQ(MessageAs<tMsgGMOpenGroup>(message)->Mode, 3);
      EXPECT_EQ(MessageAs<tMsgGMOpenGroup>(message)->Entry, 1);
    }
  EXPECT_EQ(opened, 1);
}

TEST_F(WndAlarmTest, TheFactoryBuildsTheAlarmWindowForTheAlarmGroup) {
  RegisterAlarmWindow();
  const tWindowCatalogueRow* row = FindWindowCatalogueRow(2, 0);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(WindowConstructorOf(*row), nullptr);
  const tInt32Pair id{2, 0};
  tRef<tWindow> window = WindowConstructorOf(*row)(tProbeWindow::Record(id, nullptr), tDeviceDataIdent());
  EXPECT_NE(dynamic_cast<tWndAlarm*>(window.Get()), nullptr);
}

class WndAlarmLanguageTest : public WndAlarmTest, public testing::WithParamInterface<tShippedLanguage> {};

// Every alarm's text, in every shipped language, is shown whole: wrapped
// within the text area without a word cut in two, the block within the
// area's height in the font the window fits it to, and the title within
// its bar.
TEST_P(WndAlarmLanguageTest, EveryAlarmTextFitsItsWindow) {
  UseShippedLanguage(GetParam());
  tFitReport report(GetParam());
  int32_t shown = 0;
  // The title is checked once, against the narrowest window.
  tString title;
  int32_t titleWidth = 0, titleRoom = 0, narrowest = -1;
  for (int32_t number = 0; number < kAlarmCount; ++number) {
    if (AlarmDefinitions[number].TextPhrase == 0) continue;
    const tString text(GetPhrase(AlarmDefinitions[number].TextPhrase, CurrentLanguageIndex()));
    if (text.IsEmpty()) continue;
    AlarmList().Clear();
    AlarmList().AddAlarm(number, 10, tAudioSequenceRef(), 0, text, tString(), -1);
    tRef<tWndAlarm> window = Open(nullptr, GetParam().Index);
    ASSERT_GT(window->Width, 0) << number;
    ++shown;
    const std::string where = "alarm " + std::to_string(number) + "'s window";
    tShortPair block;
    GetTextWidth(window->FontId, window->Text, false, block);
    report.Check(where + ": the text's width", text, block.first, tWndAlarm::kTextWidth);
    report.Check(where + ": the text's height", text, block.second, tWndAlarm::kTextHeight);
    // A word wider than the area is cut where the room ends.
    std::string word;
    std::istringstream words(ShownText(text));
    while (words >> word) {
      tShortPair size;
      GetTextWidth(window->FontId, tString(word.c_str()), false, size);
      report.Check(where + ": the word \"" + word + "\"", text, size.first, tWndAlarm::kTextWidth);
    }
    if (narrowest < 0 || window->Width - 13 < titleRoom) {
      tShortPair size;
      GetTextWidth(window->TitleFont, window->Title, false, size);
      title = window->Title;
      titleWidth = size.first;
      titleRoom = window->Width - 13;
      narrowest = number;
    }
  }
  EXPECT_GT(shown, 20);
  report.Check(
      "the alarm window's title, in the narrowest alarm window (alarm " + std::to_string(narrowest) + ")",
      title, titleWidth, titleRoom);
}

INSTANTIATE_TEST_SUITE_P(Translations, WndAlarmLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

class WndAlarmPictureTest : public WndAlarmTest {
protected:
  void SetUp() override {
    WndAlarmTest::SetUp();
    tWindowFactory::Global().RegisterWindowImages();
    // The title comes from the phrase table.
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
  }
  void ExpectPicture(const std::string& text, const char* name) {
    tTestCanvas canvas(800, 480);
    canvas->FillRect(0, 0, 799, 479, 0x0210);
    Add(26, text);
    tRef<tWndAlarm> window = Open(&canvas);
    window->Graphics->SelectImageSet(0);
    window->Draw();
    window = nullptr;
    golden::ExpectMatchesGolden(canvas, name, fonttest::DemoFontFingerprint());
  }
};

TEST_F(WndAlarmPictureTest, AShortAlarm) {
  ExpectPicture("Anchor alarm: the boat has drifted.", "alarm_short");
}

TEST_F(WndAlarmPictureTest, ALongAlarmFittedToTheScreen) { ExpectPicture(TallText(), "alarm_fitted"); }

// The anchor alarm as the unit shows it in German (the longest texts) and
// in Greek (drawn through the font-switch glyph set): title and message in
// the language, wrapped whole inside the box.
class WndAlarmLanguagePictureTest : public WndAlarmTest, public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    WndAlarmTest::SetUp();
    tWindowFactory::Global().RegisterWindowImages();
  }
};

TEST_P(WndAlarmLanguagePictureTest, TheAnchorAlarmMatchesItsPicture) {
  constexpr int32_t kAnchorAlarmText = 1527;
  const std::string name = GetParam();
  int32_t index = -1;
  for (const tShippedLanguage& language : ShippedLanguages())
    if (language.Name == name) {
      UseShippedLanguage(language);
      index = language.Index;
    }
  ASSERT_GE(index, 0) << "no translation file for " << name;
  const tString text(GetPhrase(kAnchorAlarmText, index));
  ASSERT_NE(text, tString(GetPhrase(kAnchorAlarmText, 0)));
  tTestCanvas canvas(800, 480);
  canvas->FillRect(0, 0, 799, 479, 0x0210);
  AlarmList().AddAlarm(26, 10, tAudioSequenceRef(), 0, text, tString(), -1);
  tRef<tWndAlarm> window = Open(&canvas, index);
  window->Graphics->SelectImageSet(0);
  window->Draw();
  window = nullptr;
  golden::ExpectMatchesGolden(canvas, "alarm_anchor_" + name, fonttest::DemoFontFingerprint());
}

INSTANTIATE_TEST_SUITE_P(Languages, WndAlarmLanguagePictureTest, testing::Values("German", "Greek"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
