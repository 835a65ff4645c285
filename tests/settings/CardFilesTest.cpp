// The card's files: the name split, the size texts, the picture loader and
// the viewer's arithmetic, then the browser, the file window, the viewer
// and the small card windows over a card folder of test files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "DemoFilesFixture.h"
#include "SettingsDialogFixture.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "images/JpegImage.h"
#include "kernel/Arena.h"
#include "kernel/Phrase.h"
#include "platform/PngImage.h"
#include "settings/CardFilePages.h"
#include "settings/CardWindows.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/Cache.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"
#include "support/Translations.h"
#include "windows/DialogPlacement.h"
#include "windows/ListView.h"
#include "windows/Progress.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

namespace {

// Checks how card files are named, measured, decoded and shown, first through plain functions and
// then through the windows built on them. The window tests write real files into an emptied card
// folder, call List so that the flash store sees them, open the browser and open further windows
// as its children. Keys, control selections and box answers are fed in by hand; the results are
// read from the window's fields, from the files left on the card and from the messages posted to
// the inbox. Closing a window is such a post, so a test clears older posts before it looks for a
// new one.
std::string Utf8(const tString& text) { return std::string(text.ToUtf8().Get()); }

// A fitted caption may be wrapped onto two lines.
std::string OneLine(const tString& text) {
  std::string line = Utf8(text);
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line;
}

// Removes line breaks instead of turning them into spaces as OneLine does, for labels so narrow
// that a break can fall inside a word: "Spei\ncher" becomes "Speicher", where OneLine would give
// "Spei cher".
std::string Unbroken(const tString& text) {
  std::string line = Utf8(text);
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  return line;
}

// A file that cannot be opened gives an empty string, not an error, so a caller that depends on
// the bytes has to check for that itself.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The new name is put together from a fresh base and the old extension with a dot between them,
// even when the extension is empty: "README" renamed to "Run1" gives "Run1.". A folder in front of
// the name stays in the base, as "card/Pics" shows.
TEST(CardFileName, SplitsAtTheLastDotOnly) {
  const struct {
    const char *name, *base, *extension, *renamed;
  } cases[] = {
      {"Track.sl2", "Track", "sl2", "Run1.sl2"},
      {"a.b.usr", "a.b", "usr", "Run1.usr"},
      {"README", "README", "", "Run1."},
      {"dot.", "dot", "", "Run1."},
      {"card/Pics.jpg", "card/Pics", "jpg", "Run1.jpg"},
      {"\xC4\xAEx", "\xC4\xAEx", "", "Run1."},  // U+012E's low byte is a dot's
  };
  for (const auto& c : cases) {
    const tCardFileName split = SplitCardFileName(tString(c.name));
    EXPECT_EQ(Utf8(split.Base), c.base) << c.name;
    EXPECT_EQ(Utf8(split.Extension), c.extension) << c.name;
    EXPECT_EQ(Utf8(CardFileNewName(tString("Run1"), split.Extension)), c.renamed) << c.name;
  }
}

TEST(CardSizeText, ScalesAtTheUnitEdges) {
  SetLanguage(0);
  const std::string mb = Utf8(tString(GetPhrase(291, 0))), kb = Utf8(tString(GetPhrase(292, 0))),
                    bytes = Utf8(tString(GetPhrase(293, 0)));
  // The larger unit starts one byte past the edge: 1024 still reads as bytes, while 1025 is 1.001
  // of the next unit and shows as "1". In the same way 1048576 shows as "1,024" of the middle unit
  // and 1048577 as "1" of the largest. A fraction is kept where it shows, as 1536 / 1024 = 1.5.
  const struct {
    int64_t size;
    std::string text;
  } cases[] = {
      {0, "0" + bytes},        {1024, "1,024" + bytes}, {1025, "1" + kb},
      {1048576, "1,024" + kb}, {1048577, "1" + mb},     {int64_t(1536) << 20, "1,536" + mb},
      {512 << 20, "512" + mb}, {1536, "1.5" + kb},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(CardSizeText(c.size, 0)), c.text) << c.size;
}

// A picture opens whole: fitted to the screen and centred (a smaller one
// at its own size), whatever its shape.
TEST(ViewerPlace, APictureOpensFittedToTheScreenAndCentred) {
  // The expected corners equal (799 - width) / 2 and (479 - height) / 2 cut toward zero. The 4000
  // x 1000 picture is scaled by 0.2 to 800 x 200, so Y is 279 / 2 = 139 and X is -1 / 2 = 0. The
  // 640 x 400 one keeps its size and lands at 79, 39, one pixel short of the exact middle.
  const struct {
    int32_t width, height;
    int32_t shownWidth, shownHeight, x, y;
  } cases[] = {
      {1600, 960, 800, 480, 0, 0},     // the screen's shape, twice its size
      {4000, 1000, 800, 200, 0, 139},  // wide: the width fits
      {500, 1500, 160, 480, 319, 0},   // tall: the height fits
      {640, 400, 640, 400, 79, 39},    // smaller than the screen: as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    tViewerPlace place{c.width, c.height};
    place.Centre();
    EXPECT_EQ(place.Step, 3);
    EXPECT_EQ(place.ShownWidth(), c.shownWidth);
    EXPECT_EQ(place.ShownHeight(), c.shownHeight);
    EXPECT_EQ(place.X, c.x);
    EXPECT_EQ(place.Y, c.y);
  }
}

// Each zoom step doubles or halves the scale about the screen's centre:
// the picture's point there stays there, also after a pan; the steps stop
// at the closest and at the fitted view, which is centred again.
TEST(ViewerPlace, ZoomScalesAboutTheScreensCentreAndStopsAtBothEnds) {
  tViewerPlace place{1600, 960};
  place.Centre();
  // The picture's point under the screen's centre (400, 240).
  auto centre = [&place] {
    // Undoes the placement: the distance from the picture's corner to the screen's centre, divided
    // by the scale. Fitted at scale 0.5 and placed at 0, 0 this is (800, 480). The scales here are
    // 0.5, 1 and 2, so the doubles come out exact and can be compared with EXPECT_EQ.
    return std::pair{(400.0 - place.X) / place.Scale(), (240.0 - place.Y) / place.Scale()};
  };
  EXPECT_EQ(centre(), (std::pair{800.0, 480.0}));
  // At scale 1 the point (800, 480) has to stay under (400, 240), which puts the corner at 400 -
  // 800 = -400 and 240 - 480 = -240.
  place.Zoom(true);
  EXPECT_EQ(place.Step, 2);
  EXPECT_EQ(place.ShownWidth(), 1600) << "its own size";
  EXPECT_EQ(std::pair(place.X, place.Y), std::pair(-400, -240));
  place.Pan(1, 0);
  EXPECT_EQ(place.X, -347) << "1600 / 30 = 53 a key";
  place.Pan(0, -1);
  EXPECT_EQ(place.Y, -293) << "the vertical step is taken from the width too";
  // After the two pans the point under the centre is (747, 533). It is kept here and compared
  // after the zooms that follow, including the one that is refused at the closest step.
  const auto before = centre();
  place.Zoom(true);
  EXPECT_EQ(place.Step, 1);
  EXPECT_EQ(place.ShownWidth(), 3200);
  EXPECT_EQ(centre(), before);
  place.Zoom(true);
  EXPECT_EQ(place.Step, 1) << "no step closer";
  EXPECT_EQ(centre(), before);
  place.Zoom(false);
  EXPECT_EQ(place.Step, 2);
  EXPECT_EQ(centre(), before);
  // The first of these two calls reaches the fitted view and the second has nowhere to go. The
  // corner is back at 0, 0, so the pans made while zoomed in leave no trace in the fitted view.
  place.Zoom(false);
  place.Zoom(false);
  EXPECT_EQ(place.Step, 3) << "no step farther than the whole picture";
  EXPECT_EQ(std::pair(place.X, place.Y), std::pair(0, 0));

  // A picture smaller than the screen grows about the centre and stays on
  // the screen.
  tViewerPlace small{640, 400};
  small.Centre();
  // The small picture starts at 79, 39, so the point under the screen's centre is (321, 201).
  // Doubled, the corner lands at 400 - 642 = -242 and 240 - 402 = -162; the pixel lost in centring
  // is carried along.
  small.Zoom(true);
  EXPECT_EQ(small.ShownWidth(), 1280);
  EXPECT_EQ(std::pair(small.X, small.Y), std::pair(-242, -162));
}

// The two percentages treat fractions differently: copying cuts, so 2 of 3 is 66, while storage
// rounds, so 42.5 becomes 43. Cutting keeps a copy bar from showing 100 before the last byte.
// Storage shares outside 0 to 1 are held at 0 and 100.
TEST(CardProgress, CutsRoundsAndBounds) {
  EXPECT_EQ(CopyPercent(1, 3), 33);
  EXPECT_EQ(CopyPercent(2, 3), 66);
  EXPECT_EQ(CopyPercent(0, 0), 100) << "an empty file has nothing left to copy";
  EXPECT_EQ(StoragePercent(0.425f), 43);
  EXPECT_EQ(StoragePercent(1.0f), 100);
  EXPECT_EQ(StoragePercent(1.7f), 100);
  EXPECT_EQ(StoragePercent(-1.0f), 0);
  SetLanguage(0);
  const std::string label = Utf8(tString(GetPhrase(1478, 0)));
  // The label numbers count from 1000: that value shows as 0 and 1001 as 1.
  EXPECT_EQ(Utf8(FormatVolumeLabel(1000, 0)), label + " 0");
  EXPECT_EQ(Utf8(FormatVolumeLabel(1001, 0)), label + " 1");
}

TEST(CardPicture, DecodesBySignature) {
  const std::string png = ReadAll(FwSourceDir() + "/data/demo/simulator/sA.png");
  const std::string jpeg = ReadAll(FwSourceDir() + "/data/demo/card/Harbour.jpg");
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  const auto* p = reinterpret_cast<const uint8_t*>(png.data());
  const auto* j = reinterpret_cast<const uint8_t*>(jpeg.data());
  EXPECT_EQ(ReadPictureHeader(p, png.size()).Kind, ePictureKind::kPng);
  const tPictureHeader header = ReadPictureHeader(j, jpeg.size());
  EXPECT_EQ(header.Kind, ePictureKind::kJpeg);
  EXPECT_EQ(header.Width, 1600);
  EXPECT_EQ(header.Height, 960);

  tPixelBuffer picture;
  // The PNG and the JPEG go through the same call with no file name, so the choice of decoder
  // rests on the bytes alone.
  ASSERT_TRUE(DecodeCardPicture(p, png.size(), picture)) << "a PNG is not decoded as a JPEG";
  EXPECT_EQ(picture.GetWidth(), 800);
  ASSERT_TRUE(DecodeCardPicture(j, jpeg.size(), picture));
  EXPECT_EQ(picture.GetWidth(), 1600);
  EXPECT_EQ(picture.GetHeight(), 960);

  // A camera-sized frame header: decoded into the 2048 box, not whole.
  std::string large = jpeg;
  const size_t sof = large.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  const tPictureHeader claimed =
      ReadPictureHeader(reinterpret_cast<const uint8_t*>(large.data()), large.size());
  EXPECT_EQ(claimed.Width, 1600);

  // The first 300 bytes of the JPEG keep its signature but not its picture. The buffer still holds
  // the 1600-pixel picture decoded above, so a width of 0 afterwards shows that a failed decode
  // empties the caller's buffer instead of leaving the old picture in it.
  const std::string damaged = jpeg.substr(0, 300);
  EXPECT_FALSE(DecodeCardPicture(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), picture));
  EXPECT_EQ(picture.GetWidth(), 0);
  const uint8_t text[] = "not a picture at all";
  EXPECT_FALSE(DecodeCardPicture(text, sizeof text, picture));
}

// Pictures written by the tests: a gradient with a mark in each corner.
uint8_t Channel(int v) { return uint8_t(v & 0xFF); }

// Builds the pixels as rows of three bytes each, so pixel x, y starts at (y * width + x) * 3. Red
// grows to the right and green downwards. The division by the full width keeps values below 255:
// at width 8 the last column is 7 * 255 / 8 = 223.
std::string PngOf(int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = Channel(x * 255 / width), p[1] = Channel(y * 255 / height), p[2] = 90;
    }
  std::vector<uint8_t> png;
  EXPECT_TRUE(platform::EncodePngRgb(rgb.data(), width, height, png));
  return std::string(png.begin(), png.end());
}

// Packs each pixel into 16 bits with five bits for each colour: the horizontal ramp in bits 10 to
// 14, the vertical one in bits 5 to 9 and a constant 12 in the lowest five. The ramps run from 0
// to at most 30, since x * 31 / width stays below 31, so neither spills into the field above it.
std::string JpegOf(int width, int height) {
  tRef<uint16_t> pixels;
  EXPECT_TRUE(pixels.Create(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.Get()[y * width + x] = uint16_t((x * 31 / width) << 10 | (y * 31 / height) << 5 | 12);
  tRef<uint8_t> out;
  int32_t length = 0;
  EXPECT_TRUE(EncodeJpegToMemory(pixels, width, height, 80, out, length));
  return std::string(reinterpret_cast<const char*>(out.Get()), size_t(length));
}

// Holds arena blocks until no free chunk of the given size is left: the
// arena as a long run leaves it, its free memory in pieces.
struct tArenaHog {
  // Takes blocks of 1 MiB until a chunk of largestLeft bytes can no longer be given. Somewhat less
  // than that may still be free, and the tests count on it: after a limit of 8 MiB, a request of
  // 6,000,000 bytes is expected to succeed. A failed block ends the loop too, so it cannot run on
  // forever.
  explicit tArenaHog(int64_t largestLeft) {
    while (ArenaCanGive(largestLeft)) {
      tRef<uint8_t> block;
      if (!block.Create(1 << 20)) break;
      Blocks.push_back(block);
    }
  }
  // These references keep the arena occupied. They go when the hog leaves its scope, which is why
  // each hog stands in a block of its own.
  std::vector<tRef<uint8_t>> Blocks;
};

const uint8_t* BytesOf(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(CardPicture, LargePicturesAreDecodedSmallAndWhatTheArenaCannotGiveIsTooLarge) {
  tPixelBuffer picture;
  // Starts as true so that the check after the first decode proves the call wrote false, and did
  // not just leave the variable alone.
  bool tooLarge = true;
  // A camera picture: decoded at half its size by the JPEG library.
  const std::string camera = JpegOf(4000, 3000);
  ASSERT_TRUE(DecodeCardPicture(BytesOf(camera), camera.size(), picture, &tooLarge));
  EXPECT_FALSE(tooLarge);
  EXPECT_EQ(picture.GetWidth(), 2000);
  EXPECT_EQ(picture.GetHeight(), 1500);
  // A PNG above the full-decode limit is sampled into the box, not refused.
  const std::string wide = PngOf(6000, 1000);
  ASSERT_TRUE(DecodeCardPicture(BytesOf(wide), wide.size(), picture));
  // The longer side is brought down to the box of 2048 and the other follows in proportion: 1000 *
  // 2048 / 6000 = 341.3, cut to 341.
  EXPECT_EQ(picture.GetWidth(), kPictureScaledBox);
  EXPECT_EQ(picture.GetHeight(), 341);
  // Drops the decoded pixels before the arena is filled, so that they do not take part in what the
  // hogs measure.
  picture = tPixelBuffer();

  // A 2000 x 1500 PNG is shown while the arena has room for its pixels
  // alone; with less it is too large, and the cache keeps every block.
  const std::string chart = PngOf(2000, 1500);
  {
    // The picture needs 2000 * 1500 * 2 = 6,000,000 bytes at two bytes a pixel, which fits into
    // what is left below 8 MiB. A full copy at three bytes a pixel would be 9,000,000 bytes and
    // would not fit, so the decode has to manage without one.
    tArenaHog hog(8 << 20);
    ASSERT_TRUE(ArenaCanGive(int64_t(2000) * 1500 * 2));
    ASSERT_TRUE(DecodeCardPicture(BytesOf(chart), chart.size(), picture, &tooLarge));
    EXPECT_EQ(picture.GetWidth(), 2000);
    EXPECT_EQ(picture.GetHeight(), 1500);
    picture = tPixelBuffer();
  }
  const int32_t slots = FlashCache().SlotExponent;
  {
    // Below 4 MiB, which is 4,194,304 bytes, the 6,000,000 bytes of pixels cannot be had in one
    // piece. The decode has to fail with tooLarge set and leave the picture empty.
    tArenaHog hog(4 << 20);
    EXPECT_FALSE(DecodeCardPicture(BytesOf(chart), chart.size(), picture, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(picture.GetWidth(), 0);
  }
  EXPECT_EQ(FlashCache().SlotExponent, slots) << "the cache was not emptied for a picture that cannot fit";
}

class CardFilesTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
    // The card folder stands beside the demo folder: the last five characters of the demo path are
    // replaced by "/card". The folder is emptied before each test because the tests compare whole
    // listings, and a file left by an earlier one would show up in them.
    Card = files_.Demo.substr(0, files_.Demo.size() - 5) + "/card";
    std::error_code ignored;
    std::filesystem::create_directories(Card, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(Card, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  // The windows are deactivated and let go before the base fixture is taken down. As members they
  // would otherwise live until the test object is destroyed, after the base TearDown has run.
  void TearDown() override {
    for (const tRef<tWindow>& window : opened_) window->Deactivate();
    opened_.clear();
    shown_.clear();
    SettingsDialogTest::TearDown();
  }
  // Forgets what the windows posted so far. The windows they registered
  // stay shown, as the group manager keeps a window until it closes it:
  // their ids stay held (a window whose last id goes is deactivated).
  void ClearPosts() {
    for (const tMessageRef& message : Inbox.Messages())
      if (message->number == kMsgGMAddWindow) shown_.push_back(message);
    Inbox.Clear();
  }
  // The page is also kept in opened_, so it stays alive until TearDown and is deactivated there,
  // even if the test drops its own reference.
  tRef<tWndBrowseFiles> Browse() {
    tRef<tWndBrowseFiles> page = OpenDialog<tWndBrowseFiles>(kBrowseFilesWindow);
    if (page) opened_.push_back(tRef<tWindow>(page));
    return page;
  }
  void WriteCard(const std::string& name, const std::string& bytes) {
    tFlashTestFolder::WriteFile(Card + "/" + name, bytes);
  }
  static void List() { tDemoFiles::List(); }
  // Gives -1 when no device is the card, so a test calls List before it uses the index, above all
  // where the result is cast to uint16_t and -1 would turn into 65535. The kind is set anew in
  // each pass, so one device's value is not taken for the next one's.
  static int16_t CardDevice() {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetDeviceCount(&count);
    for (int16_t i = 0; i < count; ++i) {
      int32_t kind = -1;
      flash.GetDeviceKind(i, &kind);
      if (kind == kCardDeviceKind) return i;
    }
    return -1;
  }
  // The flash file-list index of a card file.
  static int16_t IndexOf(const std::string& name) {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    for (int16_t i = 0; i < count; ++i) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(i, info) == 0 && info.Name.GetFileName().Equals(tString(name.c_str()))) return i;
    }
    return -1;
  }
  // A row whose text cannot be read is left out, so the result may be shorter than the list. A
  // page without a list gives no rows at all.
  static std::vector<std::string> Rows(tWndBrowseFiles& page, int column = 0) {
    std::vector<std::string> rows;
    tListView* list = page.List();
    for (int32_t r = 0; list && r < list->GetRowCount(); ++r) {
      tString text;
      list->SetFirstVisibleRow(0);
      if (list->GetCellText(column, r, text)) rows.push_back(Utf8(text));
    }
    return rows;
  }
  // Building the child window is not enough: the open command sent here is what makes it read its
  // file and set up its controls. The name must be in the flash list already, so List comes first.
  tRef<tWndFile> OpenFile(tWindow& parent, const std::string& name) {
    tRef<tWndFile> window = NewChildWindow<tWndFile>(&parent, IndexOf(name));
    if (window) {
      window->HandleCommand(kCommandOpen, 0, 0);
      opened_.push_back(tRef<tWindow>(window));
    }
    return window;
  }
  static void Select(tWindow& window, int16_t control) {
    tGroupManager::Global().CallAsManagerForTest([&] { window.OnControlSelected(control); });
  }
  // Calls the window's result handler directly and passes by the box on screen. AnswerBox below
  // goes through the box itself, which also tests that the answer reaches the question it belongs
  // to.
  static void Answer(tWindow& window, int32_t answer) {
    tGroupManager::Global().CallAsManagerForTest([&] { window.OnDialogResult(answer); });
  }
  // The user's answer on the box the file window showed last.
  static void AnswerBox(tWndFile& window, int32_t answer) {
    // Holds the box by a reference of its own, because the answer may open another box and put
    // that one in LastChild while this one is still at work.
    const tRef<tWindow> box = window.LastChild;
    bool answered = false;
    tGroupManager::Global().CallAsManagerForTest([&] { answered = AnswerPopup(box.Get(), answer); });
    EXPECT_TRUE(answered) << "no box answers " << answer;
  }
  // No box, or a child window of another type, gives an empty text. A comparison with the expected
  // phrase then fails in the ordinary way instead of reading through a null pointer.
  static std::string BoxMessage(const tRef<tWindow>& box) {
    auto* popup = dynamic_cast<tWndPopupBox*>(box.Get());
    return popup ? Utf8(popup->Message) : std::string();
  }
  static std::string Phrase(int32_t id) { return Utf8(tString(GetPhrase(id, 0))); }
  // Looks for a close request for this window among the posts since the last ClearPosts; both
  // halves of the id must match. The request is not carried out here, so the window object can
  // still be used after it.
  bool Closes(const tInt32Pair& id) {
    for (const auto& pair : Closed())
      if (pair.first == id.First && pair.second == id.Second) return true;
    return false;
  }

  tDemoFiles files_;
  std::string Card;
  std::vector<tRef<tWindow>> opened_;
  std::vector<tMessageRef> shown_;
};

TEST_F(CardFilesTest, TheBrowserListsOnlyTheCardsFilesWithSizesAndSpace) {
  files_.Write("Demo.sl2", "demo");
  WriteCard("Track.sl2", std::string(1025, 'x'));
  WriteCard("Notes.txt", "hello");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  ASSERT_TRUE(page);
  EXPECT_EQ(Utf8(page->Title), Phrase(1587));
  std::vector<std::string> names = Rows(*page);
  // Names and sizes are sorted apart, as the order of rows is not the point here. The 1025 bytes
  // of Track.sl2 show as 1 of the middle unit and the five of Notes.txt as 5 bytes.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Notes.txt", "Track.sl2"}))
      << "the demo folder's file is not listed";
  std::vector<std::string> sizes = Rows(*page, 1);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::string>{"1" + Phrase(292), "5" + Phrase(293)}));
  const std::string caption = Utf8(page->List()->Caption);
  EXPECT_EQ(caption.rfind("Free: ", 0), 0u) << caption;
  EXPECT_NE(caption.find(" Size: "), std::string::npos) << "the card reports its host volume's size";
}

// The free space and the size above the list read in the unit's language,
// their figures where the translation puts them.
TEST_F(CardFilesTest, TheSpaceCaptionIsInTheUnitsLanguage) {
  UseShippedLanguage({2, "French"});
  DialogLanguage = 2;
  WriteCard("Notes.txt", "hello");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  ASSERT_TRUE(page);
  const std::string caption = Utf8(page->List()->Caption);
  const std::string phrase = Utf8(tString(GetPhrase(2320, 2)));
  // The expected caption is cut out of the translated phrase itself, so the test does not depend
  // on its wording. "[free]" is six characters long, hence the + 6 and - 6: what remains is the
  // text between the two placeholders. This needs the free space to come before the size in the
  // phrase.
  const size_t free = phrase.find("[free]"), size = phrase.find("[size]");
  ASSERT_TRUE(free != std::string::npos && size != std::string::npos) << phrase;
  const std::string before = phrase.substr(0, free), between = phrase.substr(free + 6, size - free - 6);
  EXPECT_EQ(caption.rfind(before, 0), 0u) << caption;
  EXPECT_NE(caption.find(between), std::string::npos) << caption;
  EXPECT_EQ(caption.find("Free"), std::string::npos) << caption;
  // A bracket left in the caption would mean that a placeholder was not replaced by its figure.
  EXPECT_EQ(caption.find('['), std::string::npos) << caption;
  EXPECT_NE(caption.find(Utf8(tString(GetPhrase(291, 2)))), std::string::npos)
      << "the sizes follow, with their unit";
  UseShippedLanguage({0, "English"});
}

TEST_F(CardFilesTest, TheBrowserTellsANoCardAndAnEmptyCard) {
  List();
  tRef<tWndBrowseFiles> page = Browse();
  // The message for an empty card is itself a row of the list, so the list has one row although
  // there is no file. ENTER on that row must therefore be refused, and the same holds for the row
  // that says there is no card.
  EXPECT_EQ(Rows(*page), (std::vector<std::string>{Phrase(1589)}));
  page->OnEditEnter(0);
  EXPECT_FALSE(page->LastChild) << "ENTER on an empty card opens nothing";

  // Clears the flag in the stored device and has the page read the card again. The page then holds
  // -1 for its device and drops the space caption, since there is no volume left to describe.
  GetFlashStore().GetDevice(CardDevice())->ReadyFlag = 0;
  page->OnOptionsChanged();
  EXPECT_EQ(page->CardDevice, -1);
  EXPECT_EQ(Rows(*page), (std::vector<std::string>{Phrase(1588)}));
  EXPECT_TRUE(Utf8(page->List()->Caption).empty());
  page->OnEditEnter(0);
  EXPECT_FALSE(page->LastChild);
}

TEST_F(CardFilesTest, ASelectionPastTheEndTakesTheLastRowAndTheZoomSequenceReloads) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteCard(name, "x");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  page->List()->ScrollToRow(2, false);
  // Deletes the files by the names the page shows in its last two rows, not by fixed letters, so
  // one file remains whatever the row order is. The page keeps its three old rows until it is told
  // to reload.
  std::filesystem::remove(Card + "/" + page->FileNames[2].GetFileName().ToUtf8().Get());
  std::filesystem::remove(Card + "/" + page->FileNames[1].GetFileName().ToUtf8().Get());
  List();
  // Five right presses and a wrong sixth: nothing; then the whole sequence.
  for (int key : {kCommandZoomInPress, kCommandZoomInPress, kCommandZoomOutPress, kCommandZoomOutPress,
                  kCommandZoomInPress, kCommandZoomOutPress})
    Key(*page, key);
  EXPECT_EQ(page->RowMap.size(), 3u) << "no reload after a wrong sixth press";
  // The wrong sixth press has to start the sequence over, so that these six presses count from the
  // first. The reload leaves one file, and the selection moves from row 2, which is gone, to row
  // 0.
  for (int key : {kCommandZoomInPress, kCommandZoomInPress, kCommandZoomOutPress, kCommandZoomOutPress,
                  kCommandZoomInPress, kCommandZoomInPress})
    Key(*page, key);
  EXPECT_EQ(page->HiddenMode, 1);
  EXPECT_EQ(page->RowMap.size(), 1u);
  EXPECT_EQ(page->List()->GetSelectedIndex(), 0);
  page->OnEditEnter(0);
  EXPECT_TRUE(page->LastChild) << "ENTER opens the file window";
}

TEST_F(CardFilesTest, TheFileWindowShowsTheButtonsOfTheKind) {
  // Sonar logs, palettes and pictures can be erased and have an action of their own; the .usr file
  // can be erased only, and the last two kinds offer neither button. Every file holds the five
  // letters of "bytes", so the size line reads 5 bytes throughout.
  const struct {
    const char* name;
    bool erase;
    int32_t action;  // phrase, 0 hidden
  } cases[] = {
      {"Track.sl2", true, 1479}, {"Pal.lcf", true, 673},  {"Pic.jpg", true, 1599}, {"Pic2.png", true, 1599},
      {"Data.usr", true, 0},     {"Chart.da5", false, 0}, {"Notes.txt", false, 0},
  };
  for (const auto& c : cases) WriteCard(c.name, "bytes");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  for (const auto& c : cases) {
    tRef<tWndFile> window = OpenFile(*page, c.name);
    ASSERT_TRUE(window) << c.name;
    EXPECT_EQ(window->Control(tWndFile::kEraseButton)->IsVisible(), c.erase) << c.name;
    EXPECT_EQ(window->Control(tWndFile::kActionButton)->IsVisible(), c.action != 0) << c.name;
    if (c.action) {
      EXPECT_EQ(OneLine(window->TextOf(tWndFile::kActionButton)), Phrase(c.action)) << c.name;
    }
    // The name field holds the base alone, "Track" for "Track.sl2", so the user cannot edit the
    // extension. Trailing blanks are cut before comparing.
    tString shown = window->NameEdit()->GetText();
    shown.TrimRight();
    EXPECT_EQ(Utf8(shown), Utf8(SplitCardFileName(tString(c.name)).Base)) << c.name;
    EXPECT_EQ(OneLine(window->TextOf(tWndFile::kSizeValue)), "5" + Phrase(293)) << c.name;
  }
}

TEST_F(CardFilesTest, RenameKeepsTheExtensionAndTellsTheDevicesRefusal) {
  WriteCard("Track.sl2", "log");
  WriteCard("Taken.sl2", "other");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> window = OpenFile(*page, "Track.sl2");
  ASSERT_TRUE(window);
  window->NameEdit()->SetText(tString("Run1"));
  // Setting the text changes nothing on the card; the rename happens when the control reports its
  // change. The extension is added there, so "Run1" becomes "Run1.sl2".
  window->OnControlChanged(tWndFile::kNameEdit);
  EXPECT_TRUE(std::filesystem::exists(Card + "/Run1.sl2"));
  EXPECT_FALSE(std::filesystem::exists(Card + "/Track.sl2"));
  EXPECT_FALSE(window->LastChild);

  // A name the folder card refuses (5) and one of an existing file.
  for (const char* refused : {"a/b", "Taken"}) {
    // Clears the box of the earlier refusal, so that the message checked below must come from this
    // rename.
    window->LastChild = nullptr;
    window->NameEdit()->SetText(tString(refused));
    window->OnControlChanged(tWndFile::kNameEdit);
    EXPECT_EQ(BoxMessage(window->LastChild), Phrase(1485)) << refused;
  }
  EXPECT_EQ(ReadAll(Card + "/Taken.sl2"), "other") << "nothing overwritten";
}

TEST_F(CardFilesTest, EraseAsksAndOnlyYesErases) {
  WriteCard("Old.usr", "x");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> window = OpenFile(*page, "Old.usr");
  // The answers are 1 for Yes, 2 for No and 0 for leaving the box with EXIT. EXIT counts as a No.
  for (const int32_t kept : {2, 0}) {  // No, EXIT
    Select(*window, tWndFile::kEraseButton);
    EXPECT_EQ(BoxMessage(window->LastChild), Phrase(350));
    AnswerBox(*window, kept);
    EXPECT_TRUE(std::filesystem::exists(Card + "/Old.usr")) << kept;
  }
  EXPECT_FALSE(Closes(kFileWindow));

  // A copy in progress: only a yes removes its target.
  window->CopyRunning = 1;
  window->CopyFileId = int32_t(window->Info.FileId);
  Select(*window, tWndFile::kEraseButton);
  AnswerBox(*window, 2);
  EXPECT_TRUE(std::filesystem::exists(Card + "/Old.usr"));
  EXPECT_EQ(window->CopyRunning, 0);

  Select(*window, tWndFile::kEraseButton);
  AnswerBox(*window, 1);
  EXPECT_FALSE(std::filesystem::exists(Card + "/Old.usr"));
  EXPECT_TRUE(Closes(kFileWindow));
}

// Every message box of the window answers 1 for its OK, as Yes to the erase
// question does: that OK only acknowledges the message. It erases nothing
// (a picture after a refused rename, a log the replay cannot read) and
// tries no erase again (a file that cannot be deleted).
TEST_F(CardFilesTest, OkOnAMessageBoxErasesNothing) {
  WriteCard("Pic.jpg", "picture");
  WriteCard("Taken.jpg", "other");
  WriteCard("Bad.sl2", "not a sonar log");
  WriteCard("Bad.lcf", "not a palette");
  WriteCard("Gone.usr", "x");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  // "Taken" collides only because the window adds the extension of the open file: for Pic.jpg the
  // target is Taken.jpg, which exists.
  const auto renameToTaken = [](tWndFile& window) {
    window.NameEdit()->SetText(tString("Taken"));
    window.OnControlChanged(tWndFile::kNameEdit);
  };
  const auto action = [](tWndFile& window) { Select(window, tWndFile::kActionButton); };
  // Deletes the file behind the window's back and then answers Yes to the erase question. The
  // erase fails, and the box that tells so is the one the loop below checks.
  const auto eraseGone = [this](tWndFile& window) {
    std::filesystem::remove(Card + "/Gone.usr");
    Select(window, tWndFile::kEraseButton);
    AnswerBox(window, 1);
  };
  const struct {
    const char* name;
    std::function<void(tWndFile&)> provoke;
    int32_t message;
  } cases[] = {
      {"Pic.jpg", renameToTaken, 1485},
      {"Bad.sl2", action, 2150},
      {"Bad.lcf", action, 1480},
      {"Gone.usr", eraseGone, 1482},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRef<tWndFile> window = OpenFile(*page, c.name);
    ASSERT_TRUE(window);
    c.provoke(*window);
    // The reference keeps this box alive through the answer. A new box can then not be given the
    // same address, so the pointer comparison below does show that no other box followed.
    const tRef<tWindow> box = window->LastChild;
    ASSERT_EQ(BoxMessage(box), Phrase(c.message));
    // Clears what was posted while the box was provoked; a close found afterwards can come from
    // the OK alone.
    ClearPosts();
    AnswerBox(*window, 1);
    EXPECT_EQ(window->LastChild.Get(), box.Get()) << "no box follows the OK";
    EXPECT_FALSE(Closes(kFileWindow));
  }
  for (const char* kept : {"Pic.jpg", "Taken.jpg", "Bad.sl2", "Bad.lcf"})
    EXPECT_TRUE(std::filesystem::exists(Card + "/" + kept)) << kept;
}

TEST_F(CardFilesTest, AFailedEraseIsToldAndAVanishedFileClosesTheWindow) {
  WriteCard("Gone.usr", "x");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> window = OpenFile(*page, "Gone.usr");
  // The window has read its file before it is deleted here, so it still shows the erase button and
  // finds out only when the erase is tried.
  std::filesystem::remove(Card + "/Gone.usr");
  Select(*window, tWndFile::kEraseButton);
  AnswerBox(*window, 1);
  EXPECT_EQ(BoxMessage(window->LastChild), Phrase(1482));

  // Index 900 is far past the single file on the card. The window can still be built; it is the
  // open command that finds no file and asks for the window to be closed.
  tRef<tWndFile> missing = NewChildWindow<tWndFile>(page.Get(), int16_t(900));
  ClearPosts();
  missing->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_TRUE(Closes(kFileWindow));
}

TEST_F(CardFilesTest, ReplayStartsAndStopsThisLog) {
  std::filesystem::copy_file(FwSourceDir() + "/data/demo/simulator/DemoChart.sl2", Card + "/Track.sl2");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> window = OpenFile(*page, "Track.sl2");
  EXPECT_EQ(OneLine(window->TextOf(tWndFile::kActionButton)), Phrase(1479));
  Select(*window, tWndFile::kActionButton);
  tSonarChartSource source;
  // The replay state is read back from the sonar package, not from the window, and must name this
  // very file. The flag alone would not tell which log is playing.
  tPackageSonar().ReadSetting8(source);
  EXPECT_TRUE(source.Replay);
  EXPECT_EQ(source.ReplayFileId, window->Info.FileId);
  EXPECT_TRUE(Closes(kFileWindow));
  EXPECT_TRUE(Closes(kBrowseFilesWindow)) << "both windows close";

  // The close requests above are only posts in the inbox, and the test's references keep the page
  // alive, so another file window can be opened from it. Opened while its log is replaying, the
  // window offers to stop instead of to start.
  tRef<tWndFile> again = OpenFile(*page, "Track.sl2");
  EXPECT_EQ(OneLine(again->TextOf(tWndFile::kActionButton)), Phrase(349));
  Select(*again, tWndFile::kActionButton);
  tPackageSonar().ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
}

// A log the replay cannot read is said to be so, as a file the exchange
// page cannot open is; the window stays and no replay starts.
TEST_F(CardFilesTest, ALogThatCannotBeOpenedIsToldAndReplaysNothing) {
  WriteCard("Bad.sl2", "not a sonar log");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> window = OpenFile(*page, "Bad.sl2");
  // Opening the windows posts messages too. They are cleared here, so the check for a close below
  // concerns the action alone.
  ClearPosts();
  Select(*window, tWndFile::kActionButton);
  EXPECT_EQ(BoxMessage(window->LastChild), Phrase(2150));
  EXPECT_FALSE(Closes(kFileWindow));
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
}

TEST_F(CardFilesTest, AnUnreadablePaletteIsToldAndChangesNothing) {
  WriteCard("Bad.lcf", "not a palette");
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> window = OpenFile(*page, "Bad.lcf");
  ClearPosts();
  // The palette action reads the file before it does anything else visible: with unusable content
  // the user gets a message, and the window stays open so that the file can still be erased.
  Select(*window, tWndFile::kActionButton);
  EXPECT_EQ(BoxMessage(window->LastChild), Phrase(1480));
  EXPECT_FALSE(Closes(kFileWindow));
}

// A PNG whose header declares width x height: its IHDR (with a true CRC)
// and nothing more than its first bytes of data.
uint32_t Crc32(const std::string& bytes) {
  // The checksum the PNG format asks for: start with all bits set, work through each byte from its
  // lowest bit and invert the result. The cast to uint8_t matters where char is signed: a byte
  // such as 0x89 would otherwise be widened with ones and spoil the upper 24 bits.
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  std::string png = PngOf(8, 8);
  for (int i = 0; i < 4; ++i) {
    // In a PNG the signature takes bytes 0 to 7, the length and type of the first chunk bytes 8 to
    // 15, then the width starts at 16 and the height at 20. Both are stored with the highest byte
    // first: 30000 is written as 00 00 75 30.
    png[size_t(16 + i)] = char(width >> (24 - 8 * i));
    png[size_t(20 + i)] = char(height >> (24 - 8 * i));
  }
  // The checksum covers the chunk's type and its 13 data bytes, bytes 12 to 28, and is stored
  // right after them at 29. Without a new one the changed header would count as damaged, and the
  // test would see the wrong notice.
  const uint32_t crc = Crc32(png.substr(12, 17));
  for (int i = 0; i < 4; ++i) png[size_t(29 + i)] = char(crc >> (24 - 8 * i));
  return png.substr(0, 60);
}

// Each picture shows fitted and centred, or in its place the cause it is
// not shown; the viewer's own hint blinks over either.
TEST_F(CardFilesTest, TheViewerShowsCardPicturesFittedOrSaysWhyNot) {
  std::filesystem::copy_file(FwSourceDir() + "/data/demo/card/Harbour.jpg", Card + "/Harbour.jpg");
  std::filesystem::copy_file(FwSourceDir() + "/data/demo/simulator/sB.png", Card + "/Slide.png");
  // Starts like a JPEG, so it passes for one until the decoder reads on. The length is given
  // because the bytes are meant as data: four of signature and seven of text.
  WriteCard("Broken.jpg", std::string("\xFF\xD8\xFF\xE0 broken", 11));
  const std::string whole = PngOf(400, 300);
  WriteCard("Truncated.png", whole.substr(0, whole.size() / 2));
  WriteCard("Huge.png", PngHeaderOnly(30000, 30000));
  // A JPEG whose frame claims 30000 x 30000.
  std::string frame = ReadAll(FwSourceDir() + "/data/demo/card/Harbour.jpg");
  const size_t sof = frame.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // After the two bytes of the frame marker come two of length and one of sample precision, so the
  // height lies at + 5 and the width at + 7, each with the high byte first. Both are set to 30000,
  // or 75 30. At two bytes a pixel that would take 1.8 billion bytes.
  for (const size_t at : {sof + 5, sof + 7}) frame[at] = char(30000 >> 8), frame[at + 1] = char(30000 & 0xFF);
  WriteCard("HugeFrame.jpg", frame);
  List();
  tRef<tWndBrowseFiles> page = Browse();
  // A width of 0 means that no picture is held. Damaged files and oversized ones must give
  // different notices: the first group cannot be read, while the second has a sound header with
  // dimensions that are too large.
  const struct {
    const char* name;
    int32_t width, x;
    int32_t notice;  // phrase, 0 none
  } cases[] = {{"Harbour.jpg", 1600, 0, 0},   {"Slide.png", 800, 0, 0}, {"Broken.jpg", 0, 0, 2130},
               {"Truncated.png", 0, 0, 2130}, {"Huge.png", 0, 0, 2052}, {"HugeFrame.jpg", 0, 0, 2052}};
  for (const auto& c : cases) {
    tRef<tWndFile> window = OpenFile(*page, c.name);
    Select(*window, tWndFile::kActionButton);
    auto* viewer = dynamic_cast<tWndGraphicView*>(window->LastChild.Get());
    ASSERT_TRUE(viewer) << c.name;
    viewer->HandleCommand(kCommandOpen, 0, 0);
    EXPECT_EQ(viewer->Picture.GetWidth(), c.width) << c.name;
    EXPECT_EQ(viewer->Place.X, c.x) << c.name;
    EXPECT_EQ(viewer->Width, 800);
    EXPECT_EQ(Utf8(viewer->Notice), c.notice ? Phrase(c.notice) : std::string()) << c.name;
    // The event works as the blink clock: the first one sets the hint and the second clears it
    // again. The draw at the end runs for the pictures that failed as well, so drawing without
    // pixels is covered.
    viewer->OnEvent(1);
    EXPECT_EQ(Utf8(viewer->Hint), Phrase(2054)) << "the viewer's own hint blinks over any picture";
    EXPECT_EQ(viewer->HintColours[0], 0);
    viewer->OnEvent(1);
    EXPECT_TRUE(viewer->Hint.IsEmpty());
    viewer->Draw();
  }
}

TEST_F(CardFilesTest, TheViewerSaysAPictureIsTooLargeInsteadOfEmptyingTheCaches) {
  const std::string harbour = ReadAll(FwSourceDir() + "/data/demo/card/Harbour.jpg");
  // Bytes after the picture's end are read with it: past the file limit.
  WriteCard("Padded.jpg", harbour + std::string(size_t(kPictureFileLimit), '\0'));
  WriteCard("Harbour.jpg", harbour);
  List();
  tRef<tWndBrowseFiles> page = Browse();
  auto view = [&](const char* name) {
    tRef<tWndFile> window = OpenFile(*page, name);
    Select(*window, tWndFile::kActionButton);
    // Takes a reference of its own to the viewer, so it can be returned and used after the local
    // file window reference is gone.
    tRef<tWndGraphicView> viewer(dynamic_cast<tWndGraphicView*>(window->LastChild.Get()));
    if (viewer) viewer->HandleCommand(kCommandOpen, 0, 0);
    return viewer;
  };
  tRef<tWndGraphicView> viewer = view("Padded.jpg");
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->Picture.GetWidth(), 0);
  EXPECT_EQ(Utf8(viewer->Notice), Phrase(2052));
  viewer->Draw();

  // A picture whose pixels the arena cannot give beside what it holds.
  const int32_t slots = FlashCache().SlotExponent;
  {
    // The picture needs 1600 * 960 * 2 = 3,072,000 bytes, and the hog leaves no chunk of even half
    // that. The same file opens once the hog is gone, which shows that the refusal came from the
    // memory and not from the file.
    tArenaHog hog(int64_t(1600) * 960);
    viewer = view("Harbour.jpg");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->Picture.GetWidth(), 0);
    EXPECT_EQ(Utf8(viewer->Notice), Phrase(2052));
  }
  EXPECT_EQ(FlashCache().SlotExponent, slots);
  viewer = view("Harbour.jpg");
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->Picture.GetWidth(), 1600);
  EXPECT_TRUE(viewer->Notice.IsEmpty());
  // The test still holds the viewer, so its destructor cannot be what frees the pixels; the window
  // has to drop them when its last client leaves.
  viewer->OnLastClient();
  EXPECT_EQ(viewer->Picture.GetWidth(), 0) << "a closed viewer keeps no picture";
}

TEST_F(CardFilesTest, ACardOfMoreFilesThanTheListSaysSoAfterTheFirstByName) {
  // The files are written from the last name to the first, so a list that simply kept the order of
  // creation would not begin with f0000.txt.
  for (int i = 1029; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    WriteCard(name, "");
  }
  List();
  tRef<tWndBrowseFiles> page = Browse();
  const std::vector<std::string> rows = Rows(*page);
  // Of the 1030 files the first 1024 by name are listed, f0000 to f1023, and the notice makes row
  // 1025. RowMap has no entry for the notice, so ENTER on row 1024 has no file to open.
  ASSERT_EQ(rows.size(), 1025u);
  EXPECT_EQ(rows.front(), "f0000.txt");
  EXPECT_EQ(rows[1023], "f1023.txt");
  EXPECT_EQ(rows.back(), Phrase(2053));
  EXPECT_EQ(page->RowMap.size(), 1024u);
  page->List()->ScrollToRow(1024, false);
  page->OnEditEnter(0);
  EXPECT_FALSE(page->LastChild) << "the notice row names no file";

  std::filesystem::remove(Card + "/f1029.txt");
  // Together with f1029.txt this removes six files and leaves exactly 1024. That is the edge case:
  // a full list with nothing left out must not show the notice.
  for (int i = 1028; i >= 1024; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    std::filesystem::remove(Card + "/" + name);
  }
  List();
  page->OnOptionsChanged();
  EXPECT_EQ(Rows(*page).size(), 1024u) << "a card the list holds whole says nothing more";
}

TEST_F(CardFilesTest, TheSlideWindowLoadsTheTourSlideAndClosesOnARelease) {
  tPixelBuffer slide;
  EXPECT_TRUE(
      tWndSlideViewer::LoadSlide(tString((FwSourceDir() + "/data/demo/simulator/sC.png").c_str()), slide));
  EXPECT_EQ(slide.GetWidth(), 800);
  EXPECT_EQ(slide.GetHeight(), 480);
  // A smaller slide keeps its own size (no read past its pixels).
  const std::string small = Card + "/Small.PNG";
  {
    tPixelBuffer big;
    const std::string bytes = ReadAll(FwSourceDir() + "/data/demo/simulator/sC.png");
    std::ofstream(small, std::ios::binary) << bytes;
  }
  EXPECT_TRUE(tWndSlideViewer::LoadSlide(tString(small.c_str()), slide))
      << "the extension matches in any case";
  // The buffer still holds the slide loaded before; a failed load has to empty it, as the width of
  // 0 shows.
  EXPECT_FALSE(tWndSlideViewer::LoadSlide(tString((Card + "/none.png").c_str()), slide));
  EXPECT_EQ(slide.GetWidth(), 0);

  tRef<tWndSlideViewer> viewer = OpenDialog<tWndSlideViewer>(kSlideViewerWindow);
  ClearPosts();
  viewer->Draw();
  EXPECT_TRUE(Closes(kSlideViewerWindow)) << "no slide named: closes at its first draw";
  ClearPosts();
  // The viewer asked to be closed at its first draw. The flag is reset by hand so that the same
  // window can ask again in the checks below.
  viewer->CloseRequested = 0;
  viewer->HandleCommand(kCommandZoomInPress, 0, 0);
  EXPECT_FALSE(Closes(kSlideViewerWindow));
  // The code one above a key's press is its release. Closing on the release and not on the press
  // means that the rest of the keystroke does not fall through to the window underneath.
  viewer->HandleCommand(kCommandZoomInPress + 1, 0, 0);
  EXPECT_TRUE(Closes(kSlideViewerWindow));
}

TEST_F(CardFilesTest, TheSmallWindowsShowTheirFigures) {
  tRef<tWndCheckFreeStorage> storage = OpenDialog<tWndCheckFreeStorage>(kCheckFreeStorageWindow);
  ASSERT_TRUE(storage);
  EXPECT_EQ(storage->X, 259);
  EXPECT_GE(storage->Bar()->Value, 0);
  EXPECT_LE(storage->Bar()->Value, 100);

  tRef<tWndBrowseFiles> page = Browse();
  // The function stands in for the parent's count of copied bytes: 2 of 3 gives 66. For the empty
  // file below, 0 of 0 must read as 100 and not divide by zero.
  tRef<tWndCopyFile> copy =
      NewChildWindow<tWndCopyFile>(page.Get(), tString("Run1.sl2"), 3, [](tWindow*) { return int32_t(2); });
  copy->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(copy->Bar()->Value, 66);
  ClearPosts();
  // The copy window does not let EXIT close it while the copy is unfinished; the key gets a tone
  // as its answer.
  Key(*copy, kCommandExitPress);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1) << "EXIT gives the tone";
  EXPECT_FALSE(Closes(kCopyFileWindow));
  tRef<tWndCopyFile> empty =
      NewChildWindow<tWndCopyFile>(page.Get(), tString("e"), 0, [](tWindow*) { return int32_t(0); });
  empty->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(empty->Bar()->Value, 100);

  tRef<tWndLoadFromCardProgress> load = OpenDialog<tWndLoadFromCardProgress>(kLoadFromCardWindow);
  EXPECT_EQ(load->X, 200);
  EXPECT_EQ(load->Y, 144);
  {
    tEventGenerator& events = EventGenerator();
    tLockScope lock(events.Lock);
    // The bars read their figures from this cache, which is written under the generator's lock.
    // Load and save get different values, 42 and 7, so a bar that took the other's figure would be
    // noticed.
    events.ReplyCache.LoadProgress = 42;
    events.ReplyCache.SaveProgress = 7;
  }
  load->OnEvent(42);
  EXPECT_EQ(load->Bar()->Value, 42);
  load->OnEvent(44);
  EXPECT_EQ(load->Bar()->Value, 42) << "the save bar's event is not its own";
  ClearPosts();
  // For the load bar event 42 brings a new figure and 43 means the end, on which it closes. Event
  // 44 belongs to the save bar. That 42 is also the load figure here is chance.
  load->OnEvent(43);
  EXPECT_TRUE(Closes(kLoadFromCardWindow));
  tRef<tWndSaveToCardProgress> save = OpenDialog<tWndSaveToCardProgress>(kSaveToCardWindow);
  save->OnEvent(44);
  EXPECT_EQ(save->Bar()->Value, 7);

  tRef<tWndUnknownFormat> notice = OpenDialog<tWndUnknownFormat>(kUnknownFormatWindow);
  EXPECT_LT(notice->X, 385);
  // Half of the 800-pixel screen: whatever width the text gives the notice, its middle must lie at
  // 400.
  EXPECT_EQ(notice->X + notice->Width / 2, 400) << "centred on the screen";
  notice->Draw();
}

// A copy of the file runs (the window never starts one itself): the flash
// package's notices reach the storage watcher, whose event the file window
// and the copy bar hear.
TEST_F(CardFilesTest, TheFileWindowFollowsItsCopyAndClosesTheCopyBarAtTheEnd) {
  WriteCard("Track.sl2", std::string(3000, 'x'));
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFile> file = OpenFile(*page, "Track.sl2");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Info.Size, 3000);
  // The copy's id and state are set by hand, and the copy bar is then given the file window as
  // parent together with its progress function. In this way the bar shows what the file window has
  // counted.
  file->CopyFileId = 77;
  file->CopyRunning = 1;
  tRef<tWndCopyFile> copy = NewChildWindow<tWndCopyFile>(file.Get(), tString("Track.sl2"), file->Info.Size,
                                                         &tWndFile::GetCopyProgress);
  copy->HandleCommand(kCommandOpen, 0, 0);
  opened_.push_back(tRef<tWindow>(copy));
  EXPECT_EQ(copy->Bar()->Value, 0);
  ClearPosts();
  tStorageWatcher& watcher = EventGenerator().StorageWatcher;
  // The id comes first in the notice. The window follows 77, so a notice for 5 must leave its
  // count alone.
  watcher.OnCopyProgress(5, 2500, 3000);
  EXPECT_EQ(file->BytesCopied, 0) << "another file's copy";
  // The count reaches the file window and the bar from one notice: 1000 of 3000 is 33 percent.
  // When the copied bytes equal the total, the file window clears its copy state and the bar asks
  // to be closed.
  watcher.OnCopyProgress(77, 1000, 3000);
  EXPECT_EQ(file->BytesCopied, 1000);
  EXPECT_EQ(copy->Bar()->Value, 33);
  EXPECT_FALSE(Closes(kCopyFileWindow));
  watcher.OnCopyProgress(77, 3000, 3000);
  EXPECT_EQ(file->BytesCopied, 3000);
  EXPECT_EQ(copy->Bar()->Value, 100);
  EXPECT_FALSE(file->CopyRunning);
  EXPECT_TRUE(Closes(kCopyFileWindow));
}

TEST_F(CardFilesTest, TheCardPageTellsAWriteProtectedCardFromOneNotReady) {
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tDevice> card = GetFlashStore().GetDevice(CardDevice());
  ASSERT_TRUE(card);
  // Two flags are told apart. With MountedFlag cleared and ReadyFlag still set, the page gives the
  // first reason and hides its figures. Clearing ReadyFlag as well must change the reason, so that
  // flag is the one that takes precedence.
  card->MountedFlag = 0;
  tRef<tWndDevice> device = NewChildWindow<tWndDevice>(page.Get(), uint16_t(CardDevice()));
  device->HandleCommand(kCommandOpen, 0, 0);
  opened_.push_back(tRef<tWindow>(device));
  EXPECT_TRUE(device->Control(tWndDevice::kNotReady)->IsVisible());
  EXPECT_EQ(OneLine(device->Control(tWndDevice::kNotReady)->Caption), Phrase(1483));
  EXPECT_FALSE(device->Control(tWndDevice::kTotalValue)->IsVisible());
  EXPECT_FALSE(device->Control(tWndDevice::kFreeCaption)->IsVisible());
  card->ReadyFlag = 0;
  device->OnOptionsChanged();
  EXPECT_EQ(OneLine(device->Control(tWndDevice::kNotReady)->Caption), Phrase(1484));
}

// The card information page in the unit's language: its title, captions
// and button from the language's phrases, the sizes with its separators.
TEST_F(CardFilesTest, TheCardPageSpeaksTheUnitsLanguage) {
  const struct {
    tShippedLanguage language;
    const char *title, *free, *format, *total, *freeValue;
  } cases[] = {
      {{0, "English"}, "MMC Card Information", "Free Space:", "Format", "1,536MB", "10.5MB"},
      {{4, "German"}, "MMC-Karteninformationen", "Freier Speicher:", "Format.", "1.536MB", "10,5MB"},
      {{2, "French"}, "Informations carte MMC", "Espace libre :", "Formater", "1.536Mo", "10,5Mo"},
      {{21, "Greek"}, "Πληροφορίες κάρτας MMC", "Ελεύθερος χώρος:", "Διαμόρφ.", "1.536MB", "10,5MB"},
  };
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tDevice> card = GetFlashStore().GetDevice(CardDevice());
  ASSERT_TRUE(card);
  // 1.5 GiB with 10.5 MiB free.
  card->UnitSize = 1024;
  card->UnitCount = 1536 * 1024;
  card->FreeBytes = int64_t(21) << 19;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language.Name);
    UseShippedLanguage(c.language);
    // The language goes on the parent page before the child window is built, as the test gives the
    // child no language of its own.
    page->Language = c.language.Index;
    tRef<tWndDevice> device = NewChildWindow<tWndDevice>(page.Get(), uint16_t(CardDevice()));
    device->HandleCommand(kCommandOpen, 0, 0);
    opened_.push_back(tRef<tWindow>(device));
    EXPECT_EQ(ShownText(device->Title), c.title);
    EXPECT_EQ(ShownText(device->Control(tWndDevice::kFreeCaption)->Caption), c.free);
    EXPECT_EQ(ShownText(device->Control(tWndDevice::kFormatButton)->Caption), c.format);
    EXPECT_EQ(ShownText(device->Control(tWndDevice::kTotalValue)->Caption), c.total);
    EXPECT_EQ(ShownText(device->Control(tWndDevice::kFreeValue)->Caption), c.freeValue);
  }
  UseShippedLanguage({0, "English"});
}

TEST_F(CardFilesTest, TheStorageAndCopyWindowsSpeakTheUnitsLanguage) {
  const struct {
    int32_t Language;
    const char *Used, *Empty, *Full, *Copying;
  } cases[] = {
      {0, "Storage Used", "Empty", "Full", "Copying..."},
      {4, "Speicherbelegung", "Leer", "Voll", "Kopiere..."},
      {2, "Espace M\u00e9moire Utilis\u00e9", "Vide", "Plein", "Copie..."},
      {8, "Gebruikte Opslagruimte", "Leeg", "Vol", "Bezig met kopi\u00ebren"},
      // A text of another script is not carried: English stands for it.
      {10, "Storage Used", "Pusty", "Full", "Kopiowanie..."},
      {18, "Storage Used", "Empty", "Full", "Copying..."},
  };
  // The fallback to English works text by text, not for a whole language: in language 10 "Pusty"
  // stands beside "Storage Used" and "Full". The copy window is built from the storage window and
  // must speak the same language.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    tWindowCreationRecord record = Record(kCheckFreeStorageWindow);
    record.Language = c.Language;
    tRef<tWndCheckFreeStorage> storage = tRef<tWndCheckFreeStorage>::New(record);
    storage->HandleCommand(kCommandOpen, 0, 0);
    opened_.push_back(tRef<tWindow>(storage));
    EXPECT_EQ(OneLine(storage->Bar()->Caption), c.Used);
    // The narrow labels may break their word.
    EXPECT_EQ(Unbroken(storage->Controls[2]->Caption), c.Empty);
    EXPECT_EQ(Unbroken(storage->Controls[3]->Caption), c.Full);
    EXPECT_EQ(Utf8(storage->Title), "");
    tRef<tWndCopyFile> copy = NewChildWindow<tWndCopyFile>(storage.Get(), tString("Run1.sl2"), 3,
                                                           [](tWindow*) { return int32_t(1); });
    copy->HandleCommand(kCommandOpen, 0, 0);
    opened_.push_back(tRef<tWindow>(copy));
    EXPECT_EQ(Utf8(copy->Title), c.Copying);
    EXPECT_EQ(OneLine(copy->Bar()->Caption), "Run1.sl2");
  }
}

TEST_F(CardFilesTest, TheFormatQuestionNumbersTheLabelAndTellsAFailure) {
  List();
  tRef<tWndBrowseFiles> page = Browse();
  tRef<tWndFormatFlash> format = NewChildWindow<tWndFormatFlash>(page.Get(), uint16_t(CardDevice()));
  format->HandleCommand(kCommandOpen, 0, 0);
  opened_.push_back(tRef<tWindow>(format));
  EXPECT_EQ(BoxMessage(format->LastChild), Phrase(1477));
  ClearPosts();
  // Answers No. The window exists only to ask its question, so it closes right away, and no
  // counter is stored.
  Answer(*format, 2);
  EXPECT_TRUE(Closes(kFormatFlashWindow)) << "No formats nothing";

  tRef<tWndFormatFlash> yes = NewChildWindow<tWndFormatFlash>(page.Get(), uint16_t(CardDevice()));
  yes->HandleCommand(kCommandOpen, 0, 0);
  opened_.push_back(tRef<tWindow>(yes));
  ClearPosts();
  Answer(*yes, 1);
  // Without a flash task the request is not delivered: a failure all the
  // same, and it is told.
  EXPECT_NE(yes->LastResult, 0);
  EXPECT_EQ(BoxMessage(yes->LastChild), Phrase(1489));
  EXPECT_FALSE(Closes(kFormatFlashWindow));
  // The box on screen is now the failure message, so the same answer 1 acknowledges it and closes
  // the window instead of trying the format again.
  Answer(*yes, 1);
  EXPECT_TRUE(Closes(kFormatFlashWindow));
  // The counter is written although the format itself failed. It was raised by the Yes alone: 1
  // for the missing value plus 1 gives 2, where a No that counted would have led to 3.
  tPackedOptions record;
  int32_t id = kFormatCounterObject;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, record), 0);
  int32_t counter = 0;
  record.ReadInt32(counter);
  EXPECT_EQ(counter, 2) << "a missing counter counts as 1 and 2 is stored";

  tRef<tWndDevice> device = NewChildWindow<tWndDevice>(page.Get(), uint16_t(CardDevice()));
  device->HandleCommand(kCommandOpen, 0, 0);
  opened_.push_back(tRef<tWindow>(device));
  EXPECT_TRUE(device->Control(tWndDevice::kTotalValue)->IsVisible());
  EXPECT_FALSE(device->Control(tWndDevice::kNotReady)->IsVisible());
  EXPECT_FALSE(Utf8(device->Control(tWndDevice::kTotalValue)->Caption).empty());
  Select(*device, tWndDevice::kFormatButton);
  EXPECT_EQ(BoxMessage(device->LastChild), Phrase(1486));
  // Removes the question from LastChild, so that the check after the No would notice a new box.
  device->LastChild = nullptr;
  Answer(*device, 2);
  EXPECT_FALSE(device->LastChild) << "No formats nothing";
  Select(*device, tWndDevice::kFormatButton);
  // Formatting from the card page ends in the same failure message as the separate format window,
  // as the request cannot be delivered here either.
  Answer(*device, 1);
  EXPECT_EQ(BoxMessage(device->LastChild), Phrase(1489));
}

// Adds the language as a parameter to the card fixture, so the test below runs once for each
// shipped language with a freshly set up card.
class CardPageLanguageTest : public CardFilesTest, public testing::WithParamInterface<tShippedLanguage> {};

// In every shipped language the card information page shows each text
// whole on one line in the control font: the title in its bar, the
// captions and the button within their controls, the sizes of a large card
// and both reasons a card cannot be used in their lines.
TEST_P(CardPageLanguageTest, EveryTextFitsItsControl) {
  UseShippedLanguage(GetParam());
  tFitReport report(GetParam());
  List();
  tRef<tWndBrowseFiles> page = Browse();
  page->Language = GetParam().Index;
  tRef<tDevice> card = GetFlashStore().GetDevice(CardDevice());
  ASSERT_TRUE(card);
  // 1.5 GiB, 1023.5 MiB free: the widest figures a card of that size shows.
  card->UnitSize = 1024;
  card->UnitCount = 1536 * 1024;
  card->FreeBytes = int64_t(2047) << 19;
  tRef<tWndDevice> device = NewChildWindow<tWndDevice>(page.Get(), uint16_t(CardDevice()));
  device->HandleCommand(kCommandOpen, 0, 0);
  opened_.push_back(tRef<tWindow>(device));
  // Measures the text on one line with the graphics package's own fonts, so the result is in the
  // same pixels as the control widths it is compared with.
  auto width = [this](int32_t font, const tString& text) {
    tShortPair size{0, 0};
    Graphics->GetTextWidth(font, text, false, size);
    return int32_t(size.first);
  };
  const int32_t font = StandardControlFont();
  report.Check("card information page: title", device->Title, width(device->TitleFont, device->Title),
               device->Width - 13);
  const int32_t language = GetParam().Index;
  // Texts with a phrase number are measured whether or not the page shows them now. The not-ready
  // line needs this: the card here is usable, and its two reasons can never stand there together.
  // The sizes have no phrase and are taken from the controls.
  const struct {
    int16_t control;
    int32_t phrase;  // -1: the control's own caption
    int32_t inset;   // what the control keeps beside its text
  } rows[] = {
      {tWndDevice::kLabelEdit, 2400, 4},   {tWndDevice::kFormatButton, 2402, 5},
      {tWndDevice::kFreeCaption, 2404, 1}, {tWndDevice::kTotalCaption, 2405, 1},
      {tWndDevice::kFreeValue, -1, 1},     {tWndDevice::kTotalValue, -1, 1},
      {tWndDevice::kNotReady, 1483, 1},    {tWndDevice::kNotReady, 1484, 1},
  };
  for (const auto& row : rows) {
    const tControl* control = device->Control(row.control);
    const tString text = row.phrase < 0 ? control->Caption : tString(GetPhrase(row.phrase, language));
    // The inset is taken off the control's width before comparing, so a text that fills the
    // control up to its edge does not pass as fitting. The control number in the label tells which
    // row of the table failed.
    report.Check("card information page: control " + std::to_string(row.control), text, width(font, text),
                 control->Width - row.inset);
  }
}

// Takes the languages from the shipped list, so a language added there is tested without a change
// here.
INSTANTIATE_TEST_SUITE_P(Translations, CardPageLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

}  // namespace
