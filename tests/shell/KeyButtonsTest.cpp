/*
 * Drives the key buttons with PC key codes and mouse positions and checks which unit key messages
 * come out. Both kinds of input end in the key server, which posts to a mailbox the fixture
 * subscribed; the tests drain that mailbox and compare the whole list, so an extra or missing
 * message fails too. The buttons also keep a pressed look and a mouse capture, checked beside the
 * messages. Most tests create the buttons first, since mouse hits and looks depend on them.
 */
#include "shell/KeyButtons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "groups/KeyServer.h"
#include "kernel/Mailbox.h"

namespace {

struct tDelivered {
  int16_t Subscriber;
  int32_t Number;
  int32_t Code;
  bool operator==(const tDelivered&) const = default;
};
// What the key server posted to the test's mailbox since the last look.
std::vector<tDelivered> Taken(tMailbox& inbox) {
  std::vector<tDelivered> keys;
  tMessageRef message;
  // Reads until the mailbox is empty, so the next call returns only what was posted in between.
  while (inbox.Receive(&message) == kMailOk && message) {
    const auto* key = MessageAs<tKeyServerKeyMessage>(message);
    keys.push_back({key->SubscriberKey, message->number, key->KeyCode});
  }
  return keys;
}

class KeyButtonsTest : public ::testing::Test {
protected:
  // The reset comes before the subscription, so the server starts clean and the test's mailbox is
  // then its subscriber under key 7, the key Down and Up expect in each message.
  void SetUp() override {
    GetKeyServer().ResetForTest();
    GetKeyServer().Subscribe(7, inbox_.Address());
  }
  static tDelivered Down(int32_t code) { return {7, kMsgKYKeyDown, code}; }
  static tDelivered Up(int32_t code) { return {7, kMsgKYKeyUp, code}; }
  // The result indexes both the buttons and KeyButtonRows; -1 means no row has that name.
  int IndexOf(const std::string& name) {
    for (int i = 0; i < tKeyButtons::kButtonCount; ++i)
      if (name == buttons_.Row(i).Name) return i;
    return -1;
  }
  std::vector<tDelivered> Delivered() { return Taken(inbox_); }
  tMailbox inbox_;
  tKeyButtons buttons_;
};

TEST_F(KeyButtonsTest, EveryPcKeyPressesItsUnitKeyOnce) {
  struct tCase {
    int VirtualKey;
    int32_t Code;
  };
  // Pairs of PC key and unit key code. Two PC keys may share a code: 112 and 'P' both give 8.
  const tCase cases[] = {
      {13, 6},  {27, 5},   {112, 8},  {'P', 8}, {113, 4},  {'M', 4}, {114, 7}, {'X', 7}, {109, 9},
      {'A', 9}, {107, 10}, {'Z', 10}, {35, 11}, {'Q', 11}, {38, 0},  {40, 1},  {37, 2},  {39, 3},
  };
  buttons_.CreateKeyButtons();
  for (const tCase& c : cases) {
    // Drops anything left over, so each pass compares its own messages only.
    Delivered();
    buttons_.KeyDown(c.VirtualKey, false);
    buttons_.KeyDown(c.VirtualKey, true);  // auto-repeat while held
    buttons_.KeyDown(c.VirtualKey, true);
    buttons_.KeyUp(c.VirtualKey);
    EXPECT_EQ(Delivered(), (std::vector<tDelivered>{Down(c.Code), Up(c.Code)}))
        << "virtual key " << c.VirtualKey;
  }
}

TEST_F(KeyButtonsTest, KeysOutsideTheTableAndTheProductAreaPublishNothing) {
  buttons_.CreateKeyButtons();
  for (int vk : {189 /* main-keyboard minus */, 32, int('C'), 46, 116}) {
    buttons_.KeyDown(vk, false);
    buttons_.KeyUp(vk);
  }
  // The product area is found as a button, yet pressing it posts no key.
  int product = buttons_.ButtonAt(800, 500);
  ASSERT_EQ(product, IndexOf("PRODUCT"));
  buttons_.MouseDown(product);
  buttons_.MouseUp(800, 500);
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(KeyButtonsTest, PcKeyDrivesTheButtonLook) {
  buttons_.CreateKeyButtons();
  int menu = IndexOf("MENU");
  buttons_.KeyDown('M', false);
  EXPECT_TRUE(buttons_.Pressed(menu));
  EXPECT_TRUE(buttons_.TakeRedrawNeeded());
  // 'M' and 113 share one row, and the pressed state belongs to the row, not to the PC key.
  buttons_.KeyUp(113);  // the other key of the same row releases it
  EXPECT_FALSE(buttons_.Pressed(menu));
}

TEST_F(KeyButtonsTest, DraggingOffAPressedButtonReleasesIt) {
  buttons_.CreateKeyButtons();
  const tKeyButtonRow& enter = KeyButtonRows[IndexOf("ENTER")];
  int index = buttons_.ButtonAt(enter.X + 10, enter.Y + 10);
  ASSERT_EQ(index, IndexOf("ENTER"));
  buttons_.MouseDown(index);
  EXPECT_TRUE(buttons_.Pressed(index));
  buttons_.MouseMove(enter.X + enter.Width, enter.Y + 5);  // the far edge still counts as inside
  EXPECT_TRUE(buttons_.Pressed(index));
  // Leaving the button ends the press while the mouse is still down. The later release at 600, 700
  // must not add a second key up: the list holds one Down(6) and one Up(6).
  buttons_.MouseMove(enter.X + enter.Width + 40, enter.Y + 5);
  EXPECT_FALSE(buttons_.Pressed(index));
  buttons_.MouseUp(600, 700);  // released outside every button
  EXPECT_EQ(Delivered(), (std::vector<tDelivered>{Down(6), Up(6)}));
  EXPECT_EQ(buttons_.Captured(), -1);
}

TEST_F(KeyButtonsTest, ReleaseOverAButtonNeverPressedStillPublishesKeyUp) {
  buttons_.CreateKeyButtons();
  const tKeyButtonRow& up = KeyButtonRows[IndexOf("UPARROW")];
  buttons_.MouseUp(up.X + 3, up.Y + 3);
  // No press came before, so the key up stands alone; the release position by itself picks the
  // key.
  EXPECT_EQ(Delivered(), (std::vector<tDelivered>{Up(0)}));
}

TEST_F(KeyButtonsTest, WithoutButtonsTheKeyboardStillWorks) {
  // A window made in stretch mode has no buttons.
  EXPECT_EQ(buttons_.ButtonAt(1140, 400), -1);
  // CreateKeyButtons was not called, so keys are still mapped (27 gives code 5) but no look
  // changes and no redraw is asked for.
  buttons_.KeyDown(27, false);
  buttons_.KeyUp(27);
  EXPECT_EQ(Delivered(), (std::vector<tDelivered>{Down(5), Up(5)}));
  EXPECT_FALSE(buttons_.TakeRedrawNeeded());
}

}  // namespace
