/*
 * Runs real sonar pages against a scripted engine. SetUp installs a maker that hands out
 * tRecordingEngine objects, Open creates a page, opens it and paints it, and the page's chart
 * calls end up as texts in the one tEngineScript behind Script(). A test sets the script's answer
 * fields before the paint that asks for them, then reads Calls or filters them with Of. The engine
 * holds no state of its own, so resetting the script in SetUp and TearDown is enough to part one
 * test from the next.
 */
#pragma once
// The sonar chart page's test harness: the GPS pages' store, canvas, fonts
// and phrases, and a recording engine in place of the sonar's chart views.
// The records the page reads and writes (5, 7, 8, 12, 108, objects 14 and
// 15) go to the real store; the engine's chart calls are written down as
// texts ("Create 397x478 L1 o0 k0 c0 d0", "Draw v1 120", "Freeze 0 1", ...),
// with views named v1, v2, ... in the order they were made.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartpages/GPSPageFixture.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/Serialize.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageEngine.h"
#include "sonarpages/SonarPageOptions.h"
#include "sonarpages/WndSonarSonar.h"
#include "storage/datastorage/DataStorage.h"

// What the recording engine answers and what it was asked.
struct tEngineScript {
  std::vector<std::string> Calls;
  std::map<const void*, int> Names;
  tSonarColumnInfo Column;  // every column the page asks about
  int32_t ScrollState = 1;
  // When set, CreateChart returns 1 and leaves the view id empty; the attempt is still written
  // down.
  bool RefuseViews = false;
  float DepthFeet = 0.0f;
  bool DepthValid = false;
  // These references keep each view's object alive, so its address cannot be reused while Names
  // still maps it.
  std::vector<tRef<tResourceObject>> Views;

  // Looks the view up by its object's address; an id this engine did not make, or an empty one,
  // reads as "none".
  std::string Name(const tResourceID& view) {
    auto found = Names.find(view.Object());
    return found == Names.end() ? "none" : "v" + std::to_string(found->second);
  }
  // The calls that start with the word, in order.
  std::vector<std::string> Of(const std::string& word) const {
    // Searching backwards from position 0 tests the start of the text only, and the added space
    // makes the match end at a whole word: "Draw v1" finds "Draw v1 120" but not "Draw v10 120".
    std::vector<std::string> out;
    for (const std::string& call : Calls)
      if (call.rfind(word + " ", 0) == 0 || call == word) out.push_back(call);
    return out;
  }
};

// A static local of an inline function is one object for the whole program, so the tests and every
// engine the maker creates share it.
inline tEngineScript& Script() {
  static tEngineScript script;
  return script;
}

class tRecordingEngine : public tSonarPageEngine {
public:
  int32_t CreateChart(const tShortPair& size, int32_t level, int32_t offset, int32_t viewKind,
                      int32_t channel, bool downLooking, tResourceID& view) override {
    tEngineScript& s = Script();
    s.Calls.push_back("Create " + std::to_string(size.first) + "x" + std::to_string(size.second) + " L" +
                      std::to_string(level) + " o" + std::to_string(offset) + " k" +
                      std::to_string(viewKind) + " c" + std::to_string(channel) + " d" +
                      std::to_string(downLooking ? 1 : 0));
    // Cleared before the refusal, so that a refused caller does not keep the id of an earlier
    // view.
    view = tResourceID();
    if (s.RefuseViews) return 1;
    tRef<tResourceObject> object = tRef<tResourceObject>::New();
    tResourceServer::Attach(object, view);
    s.Views.push_back(object);
    // The count is taken after the push, so the first view becomes v1.
    s.Names[object.Get()] = int(s.Views.size());
    return 0;
  }
  void DrawChart(const tResourceID& view, int32_t firstRow) override {
    Script().Calls.push_back("Draw " + Script().Name(view) + " " + std::to_string(firstRow));
  }
  // Draws and records nothing, so pictures taken over this engine hold only what the page draws
  // itself.
  void DrawChartLayer(const tResourceID&, const tShortPair&, const tShortPair&, const tResourceID&, float,
                      float) override {}
  int32_t GetColumnInfo(const tResourceID&, int32_t, tSonarColumnInfo& info) override {
    info = Script().Column;
    return 0;
  }
  void AddWaypointMark(const tResourceID& view, int32_t back, int32_t slot) override {
    Script().Calls.push_back("Mark " + Script().Name(view) + " " + std::to_string(back) + " " +
                             std::to_string(slot));
  }
  void SetViewFlag(int32_t index, uint8_t value) override {
    Script().Calls.push_back("Freeze " + std::to_string(index) + " " + std::to_string(value));
  }
  void ScrollChartToNewest(const tResourceID& view) override {
    Script().Calls.push_back("Newest " + Script().Name(view));
  }
  void ScrollChartView(const tResourceID& view, int32_t n) override {
    Script().Calls.push_back("Scroll " + Script().Name(view) + " " + std::to_string(n));
  }
  // A 1000-column history of which 300 show: at its newest end (state 1),
  // its oldest (-1) or between (0).
  bool GetChartScrollPosition(const tResourceID&, int32_t& history, int32_t& scrolled,
                              int32_t& visible) override {
    history = 1000;
    visible = 300;
    // At the newest end the scrolled count equals the visible one (300), at the oldest it equals
    // the history (1000); any other ScrollState gives 600.
    scrolled = Script().ScrollState == 1 ? 300 : Script().ScrollState == -1 ? 1000 : 600;
    return true;
  }
  // Every view shows columns 100..50 until a test says otherwise.
  bool GetViewWindow(const tResourceID& view, int32_t& newest, int32_t& oldest) override {
    newest = 100;
    oldest = 50;
    return true;
  }
  // Writes down the newest column only. The window is not kept: GetViewWindow answers 100 and 50
  // after this call too.
  void SetViewWindow(const tResourceID& view, int32_t newest, int32_t oldest) override {
    Script().Calls.push_back("Window " + Script().Name(view) + " " + std::to_string(newest));
  }
  void SetZoomed(bool zoomed, int32_t index) override {}
  bool GetZoomed() override { return false; }
  void SetDualChannelMode(bool on) override {}
  bool IsReplayStopped() override { return true; }
  void GetDepth(float& feet, bool& valid) override {
    feet = Script().DepthFeet;
    valid = Script().DepthValid;
  }
};

class SonarPageTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    ResetProductForTest("Quillonex7");
    // The script is static and outlives a test, so numbering and answers must start afresh before
    // a page is opened.
    Script() = tEngineScript();
    SetSonarPageEngineMaker(
        []() -> std::unique_ptr<tSonarPageEngine> { return std::make_unique<tRecordingEngine>(); });
  }
  // The pages are deactivated and released while the maker, the script and the base harness are
  // still in place; only then are those taken down. Page references returned by Open are not to be
  // used after this.
  void TearDown() override {
    for (tRef<tWndSonarSonar>& page : Pages)
      if (page) page->Deactivate();
    Pages.clear();
    SetSonarPageEngineMaker(nullptr);
    Script() = tEngineScript();
    GPSPageTest::TearDown();
  }

  // A page of the window id, opened and drawn (twice unless asked
  // otherwise; its views are made at the first draw).
  tWndSonarSonar& Open(int32_t windowId, int16_t width = 800, int16_t height = 480, int32_t paints = 2) {
    // Each pair has its own heap block, so its address stays the same when the vector grows with
    // further pages.
    ids_.push_back(std::make_unique<tInt32Pair>(tInt32Pair{kGroupPages, windowId}));
    const tInt32Pair& id = *ids_.back();
    tWindowCreationRecord record = PageWindowRecord(id, WindowLock, Graphics, width, height);
    tRef<tWndSonarSonar> page;
    if (windowId >= 1008)
      page = tRef<tWndSonarSonar>(tRef<tWndPlumbeamSonar>::New(record));
    else
      page = tRef<tWndSonarSonar>(tRef<tWndConventionalSonar>::New(record));
    // The canvas keeps its full size even when the window is smaller, such as 800 by 240.
    page->CanvasWidth = 800;
    page->CanvasHeight = 480;
    Pages.push_back(page);
    tGroupManager::Global().CallAsManagerForTest([&] { page->HandleCommand(kCommandOpen, 0, 0); });
    for (int32_t i = 0; i < paints; ++i) Paint(*page);
    return *page;
  }
  static void Paint(tWndSonarSonar& page) { page.HandleCommand(kCommandPaintFocused, 0, 0); }
  static void Press(tWndSonarSonar& page, int32_t command) { page.HandleCommand(command, 0, 0); }
  // Relies on each release command being numbered one above its press command.
  static void Release(tWndSonarSonar& page, int32_t command) { page.HandleCommand(command + 1, 0, 0); }
  static void Tap(tWndSonarSonar& page, int32_t command) {
    Press(page, command);
    Release(page, command);
  }

  // Reads slot 0's record first, so that the chart settings not named here keep their stored
  // values.
  static void WriteRange(float upper, float lower, bool automatic, bool scrolls = true) {
    tSonarChartSettings chart;
    tPackageSonar sonar;
    sonar.ReadSetting7(0, chart);
    chart.UpperLimit = upper;
    chart.LowerLimit = lower;
    chart.AutoRange = automatic;
    chart.ScrollChart = scrolls;
    sonar.WriteSetting7(0, chart, false);
  }
  // Sets the channels in the conventional block only, but the automatic range in both; the two
  // blocks are read and written back together.
  static void WriteChannels(int32_t first, int32_t second, bool automatic = false) {
    tPackageSonar sonar;
    tSonarChannelBlock conventional, imaging;
    sonar.ReadSetting5(0, conventional, imaging);
    conventional.PrimaryChannel = first;
    conventional.SecondaryChannel = second;
    conventional.AutoRange = automatic;
    imaging.AutoRange = automatic;
    sonar.WriteSetting5(0, conventional, imaging, false);
  }
  static void WritePageOptions(int32_t slot, bool fullRangeOnly) {
    tSonarPageOptions options;
    ReadSonarPageOptions(slot, options);
    options.FullRangeOnly = fullRangeOnly;
    WriteSonarPageOptions(slot, options);
  }
  // A record that cannot be read gives an empty vector, which a test can tell from a stored record
  // of zeros.
  static std::vector<uint8_t> StoredBytes(int32_t id, int32_t slot) {
    tPackedOptions options;
    if (DataStorage.ReadObject(id, slot, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
  }
  int32_t Flutters() { return Inbox.Count(kMsgGMKeyFlutter); }

  std::vector<tRef<tWndSonarSonar>> Pages;

private:
  std::vector<std::unique_ptr<tInt32Pair>> ids_;
};
