#pragma once
// The NMEA 2000 pages' harness: the unit's node on the in-process bus with
// the test clock (NodeOnBus), scripted peers from data/n2k played on
// stacks of their own, and what a page needs to draw: the demo fonts and
// English phrases, an 800 x 480 canvas, the window lock, a parent window
// and the group manager's mailbox the pages' posts reach.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "N2kPeer.h"
#include "TreePaths.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "n2k/NodeOnBus.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"

namespace n2kpagestest {

inline std::string Text(const tString& text) { return std::string(text.ToUtf8().Get()); }

inline tPeerScript BundledPeerScript(const char* file) {
  std::ifstream in(std::string(FwSourceDir() + "/data/n2k/") + file);
  std::stringstream text;
  text << in.rdbuf();
  tPeerScript script;
  std::string why;
  EXPECT_TRUE(ParsePeerScript(text.str(), script, why)) << file << ": " << why;
  return script;
}

inline tVekt2kName PeerNameOf(const tPeerScript& script) {
  uint8_t bytes[8];
  N2kJoinName(script.Name, bytes);
  return tVekt2kName::Of(N2kNameValue(bytes));
}

// The page environment without a bus: for the pages before the node runs.
struct tPageEnvironment {
  void SetUp() {
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*Canvas));
    Graphics->SelectImageSet(0);
    tShortPair size;
    tInterfaceGraphics().GetTextWidth(15, tString("x"), false, size);
    Parent = tRef<tWindow>::New(PageWindowRecord(parentId_, WindowLock, Graphics));
  }
  void TearDown() {
    Inbox.Clear();
    Parent = nullptr;
  }
  // Builds a page and opens it as the group manager would.
  template <class T, class... tArgs>
  tRef<T> Open(tArgs&&... args) {
    tRef<T> page = tRef<T>::New(std::forward<tArgs>(args)...);
    if (page) page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  // A key's press and release (command is the press).
  static void Press(tWindow& page, int32_t command) {
    page.HandleCommand(command, 0, 0);
    page.HandleCommand(command + 1, 0, 0);
  }
  int32_t Flutters() { return Inbox.Count(kMsgGMKeyFlutter); }
  int32_t WindowsAdded() { return Inbox.Count(kMsgGMAddWindow); }

  tTestCanvas Canvas{800, 480};
  tRef<tPackageGraphics> Graphics;
  tCriticalSection WindowLock{4702, "ComponentServer"};
  tGroupManagerInbox Inbox;
  tRef<tWindow> Parent;

private:
  tInt32Pair parentId_{0, 1};
};

// The node and three peers: a GNSS receiver (40), a heading sensor (41) and
// a temperature sensor (42).
struct PagesOnTheBus : n2ktest::NodeOnBus, tPageEnvironment {
  enum : size_t { kGps, kCompass, kTemperature };

  void SetUp() override {
    n2ktest::NodeOnBus::SetUp();
    tPageEnvironment::SetUp();
    for (const char* file : {"gps.txt", "compass.txt", "temperature.txt"}) AddPeer(BundledPeerScript(file));
  }
  void TearDown() override {
    tPageEnvironment::TearDown();
    n2ktest::NodeOnBus::TearDown();
  }
  void AddPeer(const tPeerScript& script) {
    Scripts.push_back(script);
    Peers.push_back(std::make_unique<tN2kPeer>(Scripts.back()));
    tInProcessBus::Attach(Peers.back()->Stack());
    Peers.back()->Start(&n2ktest::TestClock);
  }
  // The unit every 5 ms, the peers every 10 ms.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      Steps(1);
      for (auto& peer : Peers) peer->Step();
      Steps(1);
    }
  }
  tVekt2kName PeerName(size_t peer) const { return PeerNameOf(Scripts[peer]); }
  tVekt2kName OwnName() const { return tVekt2kName::Of(Node->GetOwnName(0)); }
  // The redraw events the node posted since the last call, handed to the
  // page as the event generator would.
  void DeliverRedraws(tWindow& page) {
    for (int32_t event : TakeRedraws()) tWindow::NotifyEvent(&page, event);
  }

  std::vector<tPeerScript> Scripts;
  std::vector<std::unique_ptr<tN2kPeer>> Peers;
};

}  // namespace n2kpagestest
