// The internal system information page: the history graph of the sample
// ring, the trace list (200 lines, newest first, copied whole while other
// threads write lines), the check box that puts the trace on the screen and
// the hidden order of zoom-key releases that unlocks the clock field.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ServicePageFixture.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "kernel/Trace.h"
#include "windows/Button.h"
#include "windows/ListBox.h"
#include "windows/MaskEdit.h"

namespace {

std::string Text(const tString& text) { return std::string(text.ToUtf8().Get()); }

class SystemInformationPageTest : public ServicePageTest {
public:
  tRef<tWndInternalSystemInformation> Open() {
    tRef<tWndInternalSystemInformation> page =
        tRef<tWndInternalSystemInformation>::New(Record(kSystemInformationPage));
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  // The ring as the tests package keeps it: samples oldest first, scaled
  // against 200 (kind 1).
  static void Ring(const std::vector<int32_t>& samples, int16_t tail = 0) {
    tTestsData& data = TestsData();
    tLockScope lock(data.Lock());
    data.SampleKind = kRingResources;
    data.RingTail = tail;
    data.Samples[tail] = 150;  // a sample at the tail is never drawn
    int16_t head = tail;
    for (int32_t sample : samples) {
      head = int16_t(head + 1 == kSampleRingSize ? 0 : head + 1);
      data.Samples[head] = sample;
    }
    data.RingHead = head;
  }
  // The bar drawn in column x of the graph: pixels of the graph colour from
  // the baseline up.
  int32_t Bar(int32_t x) {
    const uint16_t colour = Colour(7);
    int32_t n = 0;
    for (int32_t y = 462; y > 200 && Canvas.At(x, y) == colour; --y) ++n;
    return n;
  }
  static void Release(tWindow& window, int32_t press) { window.HandleCommand(press + 1, 0, 0); }
};

TEST_F(SystemInformationPageTest, TheGraphWalksBackFromTheNewestSampleToTheTailOrTheLeftEdge) {
  tRef<tWndInternalSystemInformation> page = Open();
  const tRect frame = page->Controls[tWndInternalSystemInformation::kHistoryFrame]->GetRect();
  ASSERT_EQ(frame, (tRect{8, 200, 196, 464}));
  // H = 253; a sample s gives 253 * (s / 16) / (200 / 16).
  Ring({100, 0, 250, 199});
  page->Draw();
  EXPECT_EQ(Bar(194), 253 * 12 / 12 + 1) << "the newest, 199";
  EXPECT_EQ(Bar(193), 0) << "above the scale: no bar";
  EXPECT_EQ(Bar(192), 0) << "0: no bar";
  EXPECT_EQ(Bar(191), 253 * 6 / 12 + 1);
  EXPECT_EQ(Bar(190), 0) << "the tail is not drawn";

  // An empty ring draws nothing.
  Canvas.Clear();
  Ring({});
  page->Draw();
  for (int32_t x = 10; x <= 194; ++x) EXPECT_EQ(Bar(x), 0) << x;

  // A full ring stops at the left edge: 185 columns of 799 samples (low
  // ones, under the arena size written across the graph).
  Canvas.Clear();
  Ring(std::vector<int32_t>(kSampleRingSize - 1, 30), 5);
  page->Draw();
  int32_t columns = 0;
  for (int32_t x = 0; x < 800; ++x) columns += Bar(x) == 253 * 1 / 12 + 1;
  EXPECT_EQ(columns, 185);
  EXPECT_EQ(Bar(9), 0);
  EXPECT_TRUE(Canvas.GuardsIntact());
}

TEST_F(SystemInformationPageTest, TheLabelsShowTheHostsCountsAndTheArena) {
  tRef<tWndInternalSystemInformation> page = Open();
  page->Draw();
  using W = tWndInternalSystemInformation;
  EXPECT_EQ(Text(page->LabelText(W::kMessagesUsed)), "1 Used");
  EXPECT_EQ(Text(page->LabelText(W::kMessagesPeak)), "0 Peak");
  EXPECT_EQ(Text(page->LabelText(W::kResourcesUsed)), "0 Used");
  EXPECT_EQ(Text(page->LabelText(W::kResourcesPeak)), "0 Peak");
  const std::string used = Text(page->LabelText(W::kArenaUsed));
  const std::string peak = Text(page->LabelText(W::kArenaPeak));
  EXPECT_GT(std::atoll(used.c_str()), 0);
  EXPECT_GE(std::atoll(peak.c_str()), std::atoll(used.c_str()));
  EXPECT_EQ(used.substr(used.size() - 5), " Used");
  EXPECT_FALSE(page->Controls[W::kNmea2000Debug]->IsVisible());
}

TEST_F(SystemInformationPageTest, TheListHoldsTheTwoHundredLinesNewestFirst) {
  ClearTraceLines();
  for (int32_t i = 0; i < 205; ++i) DebugPrint("line %d", i);
  tRef<tWndInternalSystemInformation> page = Open();
  tListBox* list = page->TraceList();
  ASSERT_EQ(list->GetItemCount(), 200);
  EXPECT_EQ(Text(list->GetItemText(0)), "line 204");
  EXPECT_EQ(Text(list->GetItemText(199)), "line 5");
  EXPECT_EQ(Text(list->Caption), "DbgPrintf");

  // Empty lines count too: three written after a clear are the first three.
  ClearTraceLines();
  for (const char* line : {"first", "second", "third"}) DebugPrint("%s", line);
  page->HandleCommand(kCommandOpen, 0, 0);
  list = page->TraceList();  // opening builds the controls again
  ASSERT_EQ(list->GetItemCount(), 200);
  EXPECT_EQ(Text(list->GetItemText(0)), "third");
  EXPECT_EQ(Text(list->GetItemText(2)), "first");
  EXPECT_EQ(Text(list->GetItemText(3)), "");
}

TEST_F(SystemInformationPageTest, TheLinesAreCopiedWholeWhileAnotherThreadWrites) {
  // Each line is "W", its number and one letter repeated: a line copied
  // while it was being written would mix two letters or lengths.
  auto expected = [](int32_t n) { return std::string(size_t(100 + n % 300), char('a' + n % 26)); };
  ClearTraceLines();
  std::atomic<bool> stop{false};
  std::thread writer([&stop, &expected] {
    for (int32_t n = 0; !stop.load(); ++n) DebugPrint("W%d %s", n, expected(n).c_str());
  });
  int32_t checked = 0;
  std::string torn;
  for (int32_t round = 0; round < 200 && torn.empty(); ++round) {
    tString lines[kTraceLineCount];
    CopyTraceLinesNewestFirst(lines);
    for (const tString& line : lines) {
      const std::string text = Text(line);
      if (text.empty() || text[0] != 'W') continue;
      const size_t space = text.find(' ');
      const int32_t n = std::atoi(text.c_str() + 1);
      if (space == std::string::npos || text.substr(space + 1) != expected(n)) torn = text;
      ++checked;
    }
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn, "");
  EXPECT_GT(checked, 0);
}

TEST_F(SystemInformationPageTest, TheCheckBoxPutsTheTraceOnTheScreen) {
  DebugOptions[0] = 1;
  tRef<tWndInternalSystemInformation> page = Open();
  tCheckBox* box = page->Box(tWndInternalSystemInformation::kThreadTimes);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Ticked, 1);
  // RIGHT from the clock field reaches the box; ENTER ticks it off and on.
  page->HandleCommand(kCommandRightPress, 0, 0);
  page->HandleCommand(kCommandRightPress + 1, 0, 0);
  ASSERT_EQ(page->Focus, tWndInternalSystemInformation::kThreadTimes);
  page->HandleCommand(kCommandEnterPress, 0, 0);
  page->HandleCommand(kCommandEnterPress + 1, 0, 0);
  EXPECT_EQ(DebugOptions[0].load(), 0);
  page->HandleCommand(kCommandEnterPress, 0, 0);
  page->HandleCommand(kCommandEnterPress + 1, 0, 0);
  EXPECT_EQ(DebugOptions[0].load(), 1);
  DebugOptions[0] = 0;
}

TEST_F(SystemInformationPageTest, OnlyTheRightFourZoomReleasesUnlockTheClockField) {
  constexpr int32_t in = kCommandZoomInPress, out = kCommandZoomOutPress, enter = kCommandEnterPress,
                    exitKey = kCommandExitPress;
  struct {
    const char* name;
    std::vector<int32_t> releases;
    bool unlocked;
  } const cases[] = {
      {"the order", {out, in, in, out}, true},
      {"a wrong release starts again", {out, in, out, out, in, in, out}, true},
      {"a wrong last release", {out, in, in, in}, false},
      {"ENTER resets the count", {out, in, enter, in, out}, false},
      {"EXIT resets the count", {out, in, in, exitKey, out}, false},
      {"three of four", {out, in, in}, false},
  };
  for (const auto& c : cases) {
    tRef<tWndInternalSystemInformation> page = Open();
    for (int32_t press : c.releases) Release(*page, press);
    EXPECT_EQ(page->Unlocked, c.unlocked ? 1 : 0) << c.name;
    tNumberEdit* clock = page->ClockEdit();
    EXPECT_EQ(clock->Editing, c.unlocked ? 1 : 0) << c.name;
    if (c.unlocked) {
      EXPECT_EQ(page->Focus, tWndInternalSystemInformation::kCpuClock) << c.name;
      EXPECT_EQ(clock->Editable, 1) << c.name;
    }
  }
  // Locked, ENTER on the clock field starts no edit; opening locks again.
  tRef<tWndInternalSystemInformation> page = Open();
  page->HandleCommand(enter, 0, 0);
  page->HandleCommand(enter + 1, 0, 0);
  EXPECT_EQ(page->ClockEdit()->Editing, 0);
  EXPECT_EQ(page->Unlocked, 0);
  for (int32_t press : {out, in, in, out}) Release(*page, press);
  EXPECT_EQ(page->Unlocked, 1);
  page->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(page->Unlocked, 0);
  EXPECT_EQ(page->SequenceCount, 0);
}

}  // namespace
