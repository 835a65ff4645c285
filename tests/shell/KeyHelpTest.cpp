// The key help (Ctrl+K): its text lists every key the skin maps that a page
// acts on and the shell's shortcuts in aligned columns of printable
// characters, and the skin window shows it as a panel over the face that keeps the keys from
// the unit until it is closed. The panel is compared with its golden
// picture.

#include "shell/KeyHelp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/ScreenPresent.h"
#include "graphics/GoldenImage.h"
#include "groups/KeyServer.h"
#include "kernel/Mailbox.h"
#include "shell/KeyButtons.h"
#include "shell/SkinWindow.h"

namespace {

// The unit's key as the help names it, by key code.
std::string HelpName(int32_t keyCode) {
  switch (keyCode) {
    case 0:
    case 1:
    case 2:
    case 3: return "Arrows";
    case 4: return "MENU";
    case 5: return "EXIT";
    case 6: return "ENT";
    case 7: return "WPT";
    case 8: return "PAGES";
    case 9: return "ZOUT";
    case 10: return "ZIN";
    case 11: return "PWR";
    default: return "?";
  }
}

std::string LineOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines)
    if (line.compare(0, key.size() + 1, key + " ") == 0) return line;
  return std::string();
}

TEST(KeyHelpTest, ListsEveryKeyTheSkinMapsInAlignedColumns) {
  const std::vector<std::string> lines = KeyHelpLines();
  ASSERT_FALSE(lines.empty());
  size_t column = std::string::npos;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126) << int(c);  // no tab, no control character
    if (line.empty()) continue;
    const size_t gap = line.find("  ");
    ASSERT_NE(gap, std::string::npos);
    const size_t second = line.find_first_not_of(' ', gap);
    if (column == std::string::npos) column = second;
    EXPECT_EQ(second, column);
  }
  // Each PC key of every row that answers to the keyboard, on its key's line,
  // by a name of its own; the waypoint key, which no page acts on, is not
  // offered at all.
  EXPECT_TRUE(LineOf(lines, "WPT").empty()) << LineOf(lines, "WPT");
  for (int i = 0; i < kKeyButtonRowCount; ++i) {
    const tKeyButtonRow& row = KeyButtonRows[i];
    if (row.Id == 0 || row.KeyCode == 7) continue;
    const std::string line = LineOf(lines, HelpName(row.KeyCode));
    ASSERT_FALSE(line.empty()) << row.Name;
    for (int key : {row.VirtualKey1, row.VirtualKey2}) {
      EXPECT_NE(line.find(PcKeyName(key), column), std::string::npos) << row.Name << " " << line;
      EXPECT_EQ(PcKeyName(key).find("key "), std::string::npos) << key;
    }
  }
  // What the help said before the letters joined, and the shortcuts.
  EXPECT_NE(LineOf(lines, "ZOUT").find("- (Number pad minus) or A"), std::string::npos);
  EXPECT_NE(LineOf(lines, "PWR").find("End or Q"), std::string::npos);
  for (const char* shortcut : {"Ctrl+C", "Ctrl+K", "Ctrl+Q"}) EXPECT_FALSE(LineOf(lines, shortcut).empty());
}

std::string KeyHelpTempFile(const char* name) {
  std::string path = ::testing::TempDir() + "/keyhelp-" + std::to_string(getpid()) + "-" + name;
  std::remove(path.c_str());
  return path;
}

struct tHelpDelivered {
  int32_t Number;
  int32_t Code;
  bool operator==(const tHelpDelivered&) const = default;
};

class KeyHelpWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ResetScreenPresentForTest();
    GetKeyServer().ResetForTest();
    GetKeyServer().Subscribe(7, inbox_.Address());
  }
  void TearDown() override {
    window_.reset();
    platform::tHostWindow::StopVideo();
  }
  // A skin-mode window, or false when the dummy display is too narrow.
  bool Make() {
    window_ = std::make_unique<tSkinWindow>();
    if (!window_->Create(tSkinWindowOptions{"Unit7", KeyHelpTempFile("window.ini")})) return false;
    return window_->StretchMode == 0;
  }
  void Key(platform::eHostEvent kind, int virtualKey, bool ctrl = false) {
    platform::tHostEvent event;
    event.Kind = kind;
    event.VirtualKey = virtualKey;
    event.Ctrl = ctrl;
    window_->HandleEvent(event);
  }
  void Press(int virtualKey, bool ctrl = false) {
    Key(platform::eHostEvent::KeyDown, virtualKey, ctrl);
    Key(platform::eHostEvent::KeyUp, virtualKey, ctrl);
  }
  void Click(int x, int y) {
    platform::tHostEvent event;
    event.X = x;
    event.Y = y;
    event.Clicks = 1;
    for (platform::eHostEvent kind : {platform::eHostEvent::MouseDown, platform::eHostEvent::MouseUp}) {
      event.Kind = kind;
      window_->HandleEvent(event);
    }
  }
  std::vector<tHelpDelivered> Delivered() {
    std::vector<tHelpDelivered> keys;
    tMessageRef message;
    while (inbox_.Receive(&message) == kMailOk && message)
      keys.push_back({message->number, MessageAs<tKeyServerKeyMessage>(message)->KeyCode});
    return keys;
  }
  // The panel's pixels, RGB.
  std::vector<uint8_t> Panel() {
    std::vector<uint8_t> rgba, rgb;
    int w = 0, h = 0;
    if (!window_->Host.ReadPixels(rgba, w, h)) return rgb;
    const platform::tHostRect p = window_->KeyHelpPanel();
    for (int y = p.Y; y < p.Y + p.Height; ++y)
      for (int x = p.X; x < p.X + p.Width; ++x)
        for (int c = 0; c < 3; ++c) rgb.push_back(rgba[(size_t(y) * w + x) * 4 + c]);
    return rgb;
  }

  tMailbox inbox_;
  std::unique_ptr<tSkinWindow> window_;
};

TEST_F(KeyHelpWindowTest, CtrlKShowsThePanelAndItKeepsTheKeysUntilClosed) {
  if (!Make()) GTEST_SKIP() << "no skin-mode window on this display";
  window_->Paint();
  const std::vector<uint8_t> face = Panel();
  Press('K', true);
  ASSERT_TRUE(window_->KeyHelpShown());
  const std::vector<uint8_t> panel = Panel();
  EXPECT_NE(panel, face);
  const platform::tHostRect p = window_->KeyHelpPanel();
  golden::ExpectRgbMatchesGolden(panel, p.Width, p.Height, "key_help");

  // Unit keys go to the help: MENU reaches nothing, ENTER closes the help
  // and its release does not reach the unit either.
  Press('M');
  Key(platform::eHostEvent::KeyDown, 13);
  EXPECT_FALSE(window_->KeyHelpShown());
  Key(platform::eHostEvent::KeyUp, 13);
  EXPECT_EQ(Delivered(), std::vector<tHelpDelivered>{});
  EXPECT_EQ(Panel(), face);

  // A key held before the help opened is still released; a click closes
  // the help and presses no key; Ctrl+K closes it too.
  Key(platform::eHostEvent::KeyDown, 'P');
  Press('K', true);
  Key(platform::eHostEvent::KeyUp, 'P');
  EXPECT_EQ(Delivered(), (std::vector<tHelpDelivered>{{kMsgKYKeyDown, 8}, {kMsgKYKeyUp, 8}}));
  const tKeyButtonRow& menu = KeyButtonRows[4];
  Click(menu.X + 10, menu.Y + 10);
  EXPECT_FALSE(window_->KeyHelpShown());
  EXPECT_EQ(Delivered(), std::vector<tHelpDelivered>{});
  Press('K', true);
  Press('K', true);
  EXPECT_FALSE(window_->KeyHelpShown());
  Press('M');
  EXPECT_EQ(Delivered(), (std::vector<tHelpDelivered>{{kMsgKYKeyDown, 4}, {kMsgKYKeyUp, 4}}));
}

}  // namespace
