/*
 * Writes small pictures into a temporary skin folder and loads them through tSkinImage. The cases
 * follow a load from the search for the file, through the tries with other extensions, to the
 * shared cache of decoded pictures. A record keeps its own reference to the picture and catches up
 * with a new generation in EnsureLoaded. Folder, cache and last missing name are process-wide, so
 * the fixture clears them around each case. Pictures are told apart by a distinct pixel value or
 * width.
 */
#include "images/SkinImage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ImageFixtures.h"
#include "images/BmpImage.h"
#include "images/ImageCache.h"
#include "images/SkinFolder.h"
#include "kernel/HostFile.h"
#include "kernel/StartupFlags.h"
#include "platform/HostPath.h"

namespace {

using fixtures::tRgb;

// A skin folder A:\Skins\Default\ below a fresh current folder.
std::string EnterSkinFolder() {
  const std::string root = fixtures::MakeTempFolder(true);
  // Relative paths work here because MakeTempFolder(true) has just made the new folder the current
  // one.
  mkdir("Skins", 0755);
  mkdir("Skins/Default", 0755);
  return root;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void WriteBmp(const std::string& path, int w, int h, uint16_t colour) {
  std::vector<uint16_t> pixels(size_t(w * h), colour);
  ASSERT_TRUE(WriteBmpFile(path.c_str(), pixels.data(), w, h, 16, 0, nullptr));
}

// One frame of 3 x 2 pixels, all index 0. Its width of 3 tells it from the JPEG of width 6 in the
// extension test.
fixtures::tBytes SolidGif(uint8_t red) {
  fixtures::tGifLayout layout;
  layout.GlobalTable = {{red, 0, 0}, {0, 0, 0}};
  fixtures::tGifFrameLayout frame;
  frame.Width = 3, frame.Height = 2;
  frame.Indices.assign(6, 0);
  layout.Frames = {frame};
  return fixtures::MakeGif(layout);
}

// 0xDEAD stands for no picture; the pictures written here must not use it as a colour.
uint16_t FirstPixel(const tSkinImage& image) { return image.Image ? image.Image->Pixels16()[0] : 0xDEAD; }

// The skin folder found, the decoded images and the last missing name are
// kept for the process; each case starts from none of them, in a current
// folder of its own.
class SkinImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    threadsStarted_ = ThreadsStarted;
    Forget();
  }
  void TearDown() override {
    Forget();
    SetDriveFolder('C', "");
    // The threaded case sets this flag to 1; putting the old value back keeps it from reaching
    // later cases.
    ThreadsStarted = threadsStarted_;
  }
  static void Forget() {
    ResetSkinFolderForTest();
    ClearSkinImageCache();
    tString folder, name;
    // Taking the name also clears it, so the result can be dropped.
    TakeMissingImage(folder, name);
  }
  uint8_t threadsStarted_ = 0;
};

}  // namespace

TEST_F(SkinImageTest, SearchFindsTheFileByPathFolderAndDefaults) {
  const std::string root = EnterSkinFolder();
  WriteBmp("Skins/Default/pic.bmp", 2, 2, 0x1234);
  mkdir("Skins/Default/icons", 0755);
  WriteBmp("Skins/Default/icons/sub.bmp", 3, 1, 0x0042);
  // This folder lies outside Skins and is reached through drive C, which is mapped to the root
  // below.
  mkdir((root + "/x").c_str(), 0755);
  WriteBmp(root + "/x/drive.bmp", 4, 4, 0x0777);
  ASSERT_TRUE(SetDriveFolder('C', root.c_str()));

  struct tCase {
    const char* Name;
    const char* Folder;
    uint16_t Pixel;  // 0xDEAD: not found
  };
  // A folder works with or without its trailing backslash. A file that isn't in the named folder
  // is still found in the skin folder itself, as pic.bmp with icons shows.
  const tCase cases[] = {
      {"pic.bmp", "", 0x1234},          {"sub.bmp", "icons", 0x0042},
      {"sub.bmp", "icons\\", 0x0042},   {"pic.bmp", "icons", 0x1234},  // the folder is passed over
      {"C:\\x\\drive.bmp", "", 0x0777}, {"drive.bmp", "C:\\x\\", 0x0777},
      {"..\\pic.bmp", "icons", 0xDEAD},  // a relative name never leaves its folder
      {"nothere.bmp", "", 0xDEAD},
  };
  for (const tCase& c : cases) {
    tSkinImage image;
    image.Load(c.Name, c.Folder);
    EXPECT_EQ(FirstPixel(image), c.Pixel) << c.Name << " in " << c.Folder;
    // EnsureLoaded must agree with Load: it can't turn a missing file into a success.
    EXPECT_EQ(image.EnsureLoaded(), c.Pixel != 0xDEAD) << c.Name;
  }
  SetDriveFolder('C', "");
}

TEST_F(SkinImageTest, CurrentFolderServesWhenThereIsNoSkinFolder) {
  fixtures::MakeTempFolder(true);
  WriteBmp("here.bmp", 1, 1, 0x0055);
  tSkinImage image;
  image.Load("here.bmp");
  EXPECT_STREQ(FindSkinDirectory(), "");
  EXPECT_EQ(FirstPixel(image), 0x0055);
}

TEST_F(SkinImageTest, OtherExtensionIsTriedWhenTheFileIsMissing) {
  EnterSkinFolder();
  fixtures::WriteBytes("Skins/Default/photo.jpg", fixtures::MakeJpeg(
                                                      6, 4,
                                                      [](int, int) {
                                                        return tRgb{0, 0, 255};
                                                      },
                                                      100));
  fixtures::WriteBytes("Skins/Default/anim.gif", SolidGif(255));
  struct tCase {
    const char* Asked;
    int Width;
  };
  // The width tells which file was taken: 6 is photo.jpg, 3 is anim.gif, 0 means none. A missing
  // .png is not replaced, although anim.gif exists.
  for (const tCase c :
       {tCase{"photo.bmp", 6}, tCase{"photo.gif", 6}, tCase{"anim.jpg", 3}, tCase{"anim.png", 0}}) {
    tSkinImage image;
    image.Load(c.Asked);
    EXPECT_EQ(image.Width, c.Width) << c.Asked;
    EXPECT_EQ(bool(image.Image), c.Width != 0) << c.Asked;
  }
  char path[64] = "Skins/Default/anim.jpg";
  // The path is changed in place to the name that opened, so it has to be a writable buffer with
  // its size. The caller owns the handle and closes it.
  const int32_t handle = TryImageExtensions(path, sizeof path);
  EXPECT_GE(handle, 0);
  EXPECT_STREQ(path, "Skins/Default/anim.gif");
  PosixClose(handle);
}

TEST_F(SkinImageTest, RecordsShareTheCacheAndReloadOnANewGeneration) {
  EnterSkinFolder();
  WriteBmp("Skins/Default/shared.bmp", 2, 2, 0x0101);
  tSkinImage first, second;
  first.Load("shared.bmp");
  ASSERT_TRUE(first.EnsureLoaded());
  const int32_t cached = CachedImageCount();
  // The second load must not open the file: it is gone.
  ASSERT_EQ(unlink("Skins/Default/shared.bmp"), 0);
  second.Load("shared.bmp");
  ASSERT_TRUE(second.EnsureLoaded());
  // The same pointer, not just equal pixels: both records share one decoded picture.
  EXPECT_EQ(second.Image.Get(), first.Image.Get());
  EXPECT_EQ(second.Width, 2);
  EXPECT_EQ(CachedImageCount(), cached);

  // A new generation reloads from the file at the next use.
  WriteBmp("Skins/Default/shared.bmp", 2, 2, 0x0202);
  // The result tells whether there was anything cached to drop, so a second call in a row returns
  // false.
  EXPECT_TRUE(RefreshSkins());
  EXPECT_FALSE(RefreshSkins());  // nothing cached any more
  EXPECT_TRUE(first.EnsureLoaded());
  EXPECT_EQ(FirstPixel(first), 0x0202);
  // second has not called EnsureLoaded since the refresh and still holds the old picture; its
  // reference keeps that alive.
  EXPECT_NE(first.Image.Get(), second.Image.Get());
  // Without this, second would find the picture that first has just reloaded in the cache and
  // never notice that the file is gone.
  ClearSkinImageCache();
  ASSERT_EQ(unlink("Skins/Default/shared.bmp"), 0);
  EXPECT_FALSE(second.EnsureLoaded());  // the file went: nothing current
  EXPECT_FALSE(second.Image);
}

TEST_F(SkinImageTest, MissingImagesAreRememberedAndAlternativesPrefixed) {
  EnterSkinFolder();
  WriteBmp("Skins/Default/Alt2pic.bmp", 1, 1, 0x0003);
  tSkinImage image;
  // The third argument picks the alternative: 2 puts Alt2 before pic.bmp, and the record keeps the
  // changed name.
  image.Load("pic.bmp", "", 2, true);
  EXPECT_STREQ(image.Name.ToUtf8().Get(), "Alt2pic.bmp");
  EXPECT_EQ(FirstPixel(image), 0x0003);
  tString folder, name;
  // A load that succeeds leaves no missing name.
  EXPECT_FALSE(TakeMissingImage(folder, name));
  image.Load("gone.bmp", "sub", 0, true);
  EXPECT_TRUE(TakeMissingImage(folder, name));
  EXPECT_STREQ(folder.ToUtf8().Get(), "sub");
  EXPECT_STREQ(name.ToUtf8().Get(), "gone.bmp");
  // The first take emptied the record, so this one fails and clears the name passed in.
  EXPECT_FALSE(TakeMissingImage(folder, name));
  EXPECT_TRUE(name.IsEmpty());
  tSkinImage untouched;
  untouched.Load("noextension", "", 1, true);  // an alternative needs an extension
  EXPECT_TRUE(untouched.Name.IsEmpty());
}

TEST_F(SkinImageTest, SeveralTasksLoadAndDropAtOnce) {
  ThreadsStarted = 1;
  EnterSkinFolder();
  // File i holds the colour i + 1, so a picture delivered under the wrong name shows at once.
  for (int i = 0; i < 20; ++i)
    WriteBmp("Skins/Default/i" + std::to_string(i) + ".bmp", 5, 5, uint16_t(i + 1));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        // 7 and 20 share no factor, so a thread goes through all 20 files in 20 rounds and starts
        // over. The offset t keeps the threads on different files in the same round.
        const int i = (round * 7 + t) % 20;
        tSkinImage image;
        image.Load(std::string("i").append(std::to_string(i)).append(".bmp").c_str());
        if (FirstPixel(image) != uint16_t(i + 1)) ++wrong;
        // Clears the cache in rounds 9, 19, 29 and 39 while other threads may be loading; pictures
        // they already hold must stay valid.
        if (t == 0 && round % 10 == 9) ClearSkinImageCache();
      }
    });
  // The counter and the files' names are used by the threads, so they are joined before the count
  // is read.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
