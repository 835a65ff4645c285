// Pictures of the card's windows as the screen shows them, in English with
// the demo fonts: the browser over three files (the card's sizes set to
// fixed figures), a sonar log's file window, the viewer over the demo card
// picture, and the small card windows, the storage and copy bars in German
// too.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "DemoFilesFixture.h"
#include "SettingsDialogFixture.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "kernel/Phrase.h"
#include "settings/CardFilePages.h"
#include "settings/CardWindows.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"
#include "windows/DialogPlacement.h"
#include "windows/ListView.h"

namespace {

class CardFilesPictureTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
    cardFolder_ = files_.Demo.substr(0, files_.Demo.size() - 5) + "/card";
    std::error_code ignored;
    std::filesystem::create_directories(cardFolder_, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(cardFolder_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  void TearDown() override {
    for (const tRef<tWindow>& window : held_) window->Deactivate();
    held_.clear();
    SettingsDialogTest::TearDown();
  }
  // Lists the card with a volume of 1.5 GiB, 512 MiB of it free.
  void ListCard() {
    tDemoFiles::List();
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetDeviceCount(&count);
    for (int16_t i = 0; i < count; ++i) {
      int32_t kind = -1;
      flash.GetDeviceKind(i, &kind);
      if (kind != kCardDeviceKind) continue;
      tRef<tDevice> device = GetFlashStore().GetDevice(i);
      device->UnitCount = int32_t((int64_t(1536) << 20) / device->UnitSize);
      device->FreeBytes = int64_t(512) << 20;
      cardDevice_ = i;
    }
  }
  int16_t IndexOfCardFile(const char* name) {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    for (int16_t i = 0; i < count; ++i) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(i, info) == 0 && info.Name.GetFileName().Equals(tString(name))) return i;
    }
    return -1;
  }
  void Draw(tWindow& window) {
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  // The test canvas is no target of the graphics package, so a window that
  // centres itself when it is made finds no screen: placed here as the
  // screen would have it, before it opens.
  template <class T>
  static tRef<T> OnScreen(tRef<T> window) {
    if (window)
      PlaceDialog(*window, int16_t((800 - window->Width) >> 1), int16_t((480 - window->Height) >> 1),
                  window->Width, window->Height);
    return window;
  }
  template <class T>
  tRef<T> Hold(tRef<T> window) {
    if (window) held_.push_back(tRef<tWindow>(window));
    return window;
  }

  tDemoFiles files_;
  std::string cardFolder_;
  int16_t cardDevice_ = -1;
  std::vector<tRef<tWindow>> held_;
};

TEST_F(CardFilesPictureTest, BrowserFileWindowAndViewer) {
  std::filesystem::copy_file(FwSourceDir() + "/data/demo/card/Harbour.jpg", cardFolder_ + "/Harbour.jpg");
  tFlashTestFolder::WriteFile(cardFolder_ + "/Track.sl2", std::string(1048577, 'x'));
  tFlashTestFolder::WriteFile(cardFolder_ + "/Notes.txt", "hello");
  ListCard();
  tRef<tWndBrowseFiles> page = Hold(OpenDialog<tWndBrowseFiles>(kBrowseFilesWindow));
  ASSERT_EQ(page->RowMap.size(), 3u);
  page->List()->SetFocus(true);
  Draw(*page);
  Expect("cardfiles_browser");

  tRef<tWndFile> file = Hold(NewChildWindow<tWndFile>(page.Get(), IndexOfCardFile("Track.sl2")));
  file->HandleCommand(kCommandOpen, 0, 0);
  Draw(*file);
  Expect("cardfiles_file_window");

  tFlashFileInfo info;
  tInterfaceFlash().GetFileInfo(IndexOfCardFile("Harbour.jpg"), info);
  tRef<tWndGraphicView> viewer = Hold(NewChildWindow<tWndGraphicView>(file.Get(), int32_t(info.FileId)));
  viewer->HandleCommand(kCommandOpen, 0, 0);
  viewer->HandleCommand(kCommandRightPress, 0, 0);
  viewer->OnEvent(1);
  Draw(*viewer);
  Expect("cardfiles_viewer");
}

// The note that ends the list of a crowded card is wider than the name
// column: it runs on across the row, whole, and is not cut at the column.
TEST_F(CardFilesPictureTest, TheNoteAfterTheListedFilesShowsWhole) {
  for (int i = 0; i < 1030; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    tFlashTestFolder::WriteFile(cardFolder_ + "/" + name, "");
  }
  ListCard();
  tRef<tWndBrowseFiles> page = Hold(OpenDialog<tWndBrowseFiles>(kBrowseFilesWindow));
  tListView& list = *page->List();
  ASSERT_EQ(list.GetRowCount(), 1025);
  list.ScrollToRow(1024, false);
  list.ScrollToRow(1023, false);  // the bar on the last file, the note below it
  Draw(*page);

  const tString note(GetPhrase(2053, 0));
  tShortPair size;
  Graphics->GetTextWidth(list.Columns[0].FontId, note, false, size);
  const int32_t innerLeft = list.X1 + 2, textLeft = innerLeft + 6;
  const int32_t columnRight = innerLeft + list.Columns[0].Right;
  const int32_t rowsRight = list.X2 - 2 - (list.VerticalBar.Visible ? 15 : 0);
  ASSERT_GT(textLeft + size.first - 1, columnRight) << "the note is wider than the name column";
  ASSERT_LE(textLeft + size.first - 1, rowsRight) << "and fits the row";
  const int32_t top = list.Y1 + list.CaptionLineHeight() + 2 + (1024 - list.FirstVisibleRow) * list.RowHeight;
  const uint16_t background = Canvas.At(rowsRight - 1, top + list.RowHeight / 2);
  // The note's last letters, past the name column: ink in its row there.
  int32_t ink = 0;
  for (int32_t y = top; y < top + list.RowHeight; ++y)
    for (int32_t x = columnRight + 1; x < textLeft + size.first; ++x) ink += Canvas.At(x, y) != background;
  EXPECT_GT(ink, 20) << "the note is cut at the name column";
}

TEST_F(CardFilesPictureTest, SmallCardWindows) {
  ListCard();
  tRef<tWndCheckFreeStorage> storage = OpenDialog<tWndCheckFreeStorage>(kCheckFreeStorageWindow);
  Draw(*storage);
  Expect("cardfiles_storage");

  tRef<tWndBrowseFiles> page = Hold(OpenDialog<tWndBrowseFiles>(kBrowseFilesWindow));
  tRef<tWndDevice> device = Hold(OnScreen(NewChildWindow<tWndDevice>(page.Get(), uint16_t(cardDevice_))));
  device->HandleCommand(kCommandOpen, 0, 0);
  Draw(*device);
  Expect("cardfiles_device");

  tRef<tWndCopyFile> copy = OnScreen(
      NewChildWindow<tWndCopyFile>(page.Get(), tString("Run1.sl2"), 3, [](tWindow*) { return int32_t(2); }));
  copy->HandleCommand(kCommandOpen, 0, 0);
  Draw(*copy);
  Expect("cardfiles_copy");

  {
    tEventGenerator& events = EventGenerator();
    tLockScope lock(events.Lock);
    events.ReplyCache.LoadProgress = 42;
  }
  tRef<tWndLoadFromCardProgress> load = OpenDialog<tWndLoadFromCardProgress>(kLoadFromCardWindow);
  load->OnEvent(42);
  Draw(*load);
  Expect("cardfiles_load_progress");

  tRef<tWndUnknownFormat> notice = OpenDialog<tWndUnknownFormat>(kUnknownFormatWindow);
  Draw(*notice);
  Expect("cardfiles_unknown_format");
}

TEST_F(CardFilesPictureTest, StorageAndCopyBarsInGerman) {
  tWindowCreationRecord record = Record(kCheckFreeStorageWindow);
  record.Language = 4;
  tRef<tWndCheckFreeStorage> storage = Hold(tRef<tWndCheckFreeStorage>::New(record));
  storage->HandleCommand(kCommandOpen, 0, 0);
  Draw(*storage);
  Expect("cardfiles_storage_german");
  tRef<tWndCopyFile> copy = Hold(OnScreen(NewChildWindow<tWndCopyFile>(storage.Get(), tString("Run1.sl2"), 3,
                                                                       [](tWindow*) { return int32_t(1); })));
  copy->HandleCommand(kCommandOpen, 0, 0);
  Draw(*copy);
  Expect("cardfiles_copy_german");
}

}  // namespace
