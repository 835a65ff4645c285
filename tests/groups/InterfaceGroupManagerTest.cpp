// The group manager's proxy: every posting method's message and payload, and
// the four option records with their defaults.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "groups/GroupManagerMessages.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

// Checks the group manager's proxy from both of its sides, the messages it posts and the option
// records it reads and writes, with no group manager running. A plain mailbox is registered in the
// manager's place, so a post stays queued until a test takes it out and inspects it. Nothing
// serves those messages, so an option value read back through the proxy can only have come from
// the store. The proxies are built after the registration in SetUp, which is what directs their
// posts to the mailbox.
class InterfaceGroupManagerTest : public StoreTest {
protected:
  // The base set-up runs first because the option tests need its store. The registration is
  // repeated for each test since gtest builds a new fixture, and so a new mailbox, each time.
  void SetUp() override {
    StoreTest::SetUp();
    ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, inbox_.Address());
  }
  // Removes one message from the inbox. The result of Receive is not looked at, so a caller that
  // may find nothing has to test the returned reference before using it.
  tMessageRef Take() {
    tMessageRef message;
    inbox_.Receive(&message);
    return message;
  }
  // Reads a record's raw bytes past the proxy's getters, so a test sees what was really stored and
  // not a default the getter filled in. On false, bytes keeps its earlier contents, which is why
  // callers assert the result before comparing.
  static bool Stored(int32_t id, std::vector<uint8_t>& bytes) {
    tPackedOptions record;
    int32_t object = id;
    if (tInterfaceDataStorage().ReadObject(object, 0, record) != 0) return false;
    bytes.assign(record.Bytes(), record.Bytes() + record.Size());
    return true;
  }

  tMailbox inbox_;
};

// Numbers run from 0 to 34 without 5 and 33, which have no row here. A new posting method needs
// its own row, as nothing else in this test would notice it.
TEST_F(InterfaceGroupManagerTest, EveryPostCarriesItsNumber) {
  const tInt32Pair pair{1, 13};
  const struct {
    int16_t Number;
    std::function<void(tInterfaceGroupManager&)> Call;
  } cases[] = {
      {0, [](auto& p) { p.OpenFirstGroup(); }},
      {1, [](auto& p) { p.OpenGroup(3, 4); }},
      {2, [](auto& p) { p.OpenGroupFlutterSpecified(3, 4, 1); }},
      {3, [&](auto& p) { p.OpenWindow(pair); }},
      {4, [&](auto& p) { p.OpenDataWindow(pair, tDeviceDataIdent(7, 0, true)); }},
      {6, [&](auto& p) { p.AddWindow(pair, tWindowKey(), 1); }},
      {7, [&](auto& p) { p.CloseWindow(pair); }},
      {8, [](auto& p) { p.CloseAllWindows(); }},
      {9, [&](auto& p) { p.SetWindowVisible(pair, 0); }},
      {10, [](auto& p) { p.SetAllWindowsVisible(1); }},
      {11, [](auto& p) { p.SelectFocusedWindow(); }},
      {12, [](auto& p) { p.SelectWindowForReprogram(400, 240); }},
      {13, [](auto& p) { p.RequestRedraw(1); }},
      {14,
       [](auto& p) {
         p.SetSoundOptions({1, 2, 3});
       }},
      {15, [](auto& p) { p.KeyFlutter(); }},
      {16, [](auto& p) { p.OptionsChanged(); }},
      {17, [&](auto& p) { p.SetKeyRepeat(pair, 2, 1, 200); }},
      {18, [&](auto& p) { p.AllowDiagonalKeys(pair, 1); }},
      {19, [](auto& p) { p.SetToolTipOptions(0); }},
      {20, [](auto& p) { p.ProcessKeyCommand(15); }},
      {21, [](auto& p) { p.ShutDown(); }},
      {22, [](auto& p) { p.EnterStandby(1); }},
      {23, [](auto& p) { p.ExitStandby(); }},
      {24, [](auto& p) { p.SetLanguage(5); }},
      {25, [](auto& p) { p.SetInitialSetupComplete(1); }},
      {26, [](auto& p) { p.KeyBeep(); }},
      {27, [](auto& p) { p.CycleFocusedWindow(); }},
      {28,
       [](auto& p) {
         p.RedrawWindow({2, 3}, 9, 2);
       }},
      {29, [](auto& p) { p.SendBuildContextMenuWindowCommand(); }},
      {30, [](auto& p) { p.UpdateSystemStatus(tString("Copying"), 40); }},
      {31, [](auto& p) { p.RemoveSystemStatusMessage(tString("Copying")); }},
      {32, [](auto& p) { p.SetVoiceFile(tString("A:\\Skins\\German.dat")); }},
      {34, [](auto& p) { p.CycleGroup(); }},
  };
  // Each row gets a new proxy, so no state kept in one can reach the next call.
  for (const auto& c : cases) {
    tInterfaceGroupManager proxy;
    c.Call(proxy);
    tMessageRef message = Take();
    ASSERT_TRUE(message) << c.Number;
    EXPECT_EQ(message->packageId, kGroupManagerPackageId);
    EXPECT_EQ(message->number, c.Number);
    // An empty queue after one Take proves that the call posted exactly one message. A leftover
    // would also be taken as the next row's message.
    EXPECT_EQ(inbox_.QueueCount(), 0) << c.Number;
  }
}

TEST_F(InterfaceGroupManagerTest, PayloadsReachTheGroupManagerWhole) {
  tInterfaceGroupManager proxy;
  proxy.OpenGroupFlutterSpecified(3, 4, 1);
  // The reference stays in a named local because MessageAs hands back a bare pointer into the
  // message, which must outlive the checks below.
  const tMessageRef openMessage = Take();
  const auto* open = MessageAs<tMsgGMOpenGroupFlutterSpecified>(openMessage);
  EXPECT_EQ(open->Mode, 3);
  EXPECT_EQ(open->Entry, 4);
  EXPECT_EQ(open->Parameter, 1);

  tRef<tAdditionalWindowCreationParameters> parameters(
      tRef<tFlutterSpecifiedAdditionalWindowParameters>::New(5));
  proxy.OpenWindow({1, 79}, parameters);
  const tMessageRef window = Take();
  EXPECT_EQ(MessageAs<tMsgGMOpenWindow>(window)->Pair().Second, 79);
  // Compares addresses, not contents: the message must refer to the very object the caller passed.
  EXPECT_EQ(MessageAs<tMsgGMOpenWindow>(window)->Parameters.Get(), parameters.Get());  // shared

  proxy.SetKeyRepeat({0, 1000}, 3, 1, 200);
  const tMessageRef repeatMessage = Take();
  const auto* repeat = MessageAs<tMsgGMSetKeyRepeat>(repeatMessage);
  EXPECT_EQ(repeat->WindowId, 1000);
  EXPECT_EQ(repeat->KeyCode, 3);
  EXPECT_EQ(repeat->On, 1);
  EXPECT_EQ(repeat->IntervalMs, 200);

  proxy.RedrawWindow({2, 3}, 9, 2);
  const tMessageRef redrawMessage = Take();
  const auto* redraw = MessageAs<tMsgGMRedrawWindow>(redrawMessage);
  EXPECT_EQ(redraw->Factory, (tMailAddress{2, 3}));
  EXPECT_EQ(redraw->Sequence, 9);
  EXPECT_EQ(redraw->Level, 2);

  proxy.SelectWindowForReprogram(400, 240);
  const tMessageRef reprogramMessage = Take();
  const auto* reprogram = MessageAs<tMsgGMSelectWindowForReprogram>(reprogramMessage);
  EXPECT_EQ(reprogram->X, 400);
  EXPECT_EQ(reprogram->Y, 240);
}

// A fresh store answers each option's default and stores it; the writers
// store the value (uncommitted) before they post.
TEST_F(InterfaceGroupManagerTest, OptionRecordsReadTheirDefaultsAndKeepThem) {
  tInterfaceGroupManager proxy;
  // The starting values differ from the expected defaults (0 against 34, and below 0 against 1 and
  // 9 against 0), so a getter that left its argument alone would fail.
  int32_t language = 0;
  proxy.GetLanguage(language);
  EXPECT_EQ(language, 34);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Stored(kLanguageOptionId, bytes));
  // The language is kept as 16 bits with the low byte first, so 34 becomes the bytes 34, 0.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{34, 0}));

  tString path;
  proxy.GetVoiceFile(path);
  EXPECT_EQ(path, tString("A:\\Skins\\English.dat"));
  uint8_t tips = 0, complete = 9;
  proxy.GetToolTipOptions(tips);
  proxy.GetInitialSetupComplete(complete);
  EXPECT_EQ(tips, 1);
  EXPECT_EQ(complete, 0);
  ASSERT_TRUE(Stored(kToolTipOptionId, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1}));

  proxy.SetLanguage(12);
  proxy.SetToolTipOptions(0);
  proxy.SetVoiceFile(tString("A:\\Skins\\German.dat"));
  // The three posts are still unserved here, so these reads show that the setters wrote the store
  // themselves.
  proxy.GetLanguage(language);
  proxy.GetToolTipOptions(tips);
  proxy.GetVoiceFile(path);
  EXPECT_EQ(language, 12);
  EXPECT_EQ(tips, 0);
  EXPECT_EQ(path, tString("A:\\Skins\\German.dat"));
  // The oldest queued message is the one from SetLanguage, since the reads before it posted
  // nothing. The tool tip and voice file posts stay queued behind it.
  const tMessageRef language12 = Take();
  EXPECT_EQ(MessageAs<tMsgGMSetLanguage>(language12)->Language, 12);

  // A record that cannot be read answers the default and is rewritten.
  tPackedOptions empty;
  // Overwrites the language 12 with a record of no bytes. The object still exists, but holds no
  // 16-bit value to read, so the getter falls back to 34 and writes the two bytes again.
  int32_t id = kLanguageOptionId;
  tInterfaceDataStorage().WriteObject(id, 0, empty);
  proxy.GetLanguage(language);
  EXPECT_EQ(language, 34);
  ASSERT_TRUE(Stored(kLanguageOptionId, bytes));
  EXPECT_EQ(bytes.size(), 2u);
}

// Registers a mailbox that is destroyed at the end of its block, leaving its address registered.
// The later post must neither crash nor fall back to the mailbox registered before it.
TEST_F(InterfaceGroupManagerTest, PostsWithoutAGroupManagerAreDropped) {
  tMailbox other;
  // A proxy built before any registration of package 10 has no target.
  ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, other.Address());
  {
    tMailbox gone;
    ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, gone.Address());
  }
  tInterfaceGroupManager().OpenFirstGroup();  // to a stale address: refused, no crash
  EXPECT_EQ(other.QueueCount(), 0);
}

}  // namespace
