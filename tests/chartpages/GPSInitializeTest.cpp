// The GPS initialise window: it opens on the navigation state's position,
// date and time; closing it unchanged hands nothing over; a position, time
// or date it cannot take is refused with its box and nothing is applied;
// accepted entries reach the receiver and the clock off the closing task.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "GPSPageFixture.h"
#include "chartpages/WndGPSInitialize.h"
#include "format/UnitRecords.h"
#include "gps/GPSReceiverStart.h"
#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "platform/Clock.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"

namespace {

class GPSInitializeTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    // The receiver's set-up pause would only slow the tests down.
    GetGPSState().SetReceiverPause([](uint32_t) {});
    SaveDateTimeOptions(0, 0);  // 24-hour clock
  }
  void TearDown() override {
    // The hand-over thread is done with this case's GPS state before the
    // next case replaces it, and the next case counts from 0.
    ResetReceiverStartsForTest();
    GPSPageTest::TearDown();
  }
  tRef<tWndGPSInitialize> Open() {
    tRef<tWndGPSInitialize> window = tRef<tWndGPSInitialize>::New(Record(kGpsInitialiseWindow));
    window->HandleCommand(kCommandOpen, 0, 0);
    return window;
  }
  // A new entry in a control, as the window hears of it.
  static void Enter(tWndGPSInitialize& window, int16_t index, const std::string& text) {
    window.Edit(index)->SetText(tString(text.c_str()), true);
    window.OnControlChanged(index);
  }
  static void Choose(tWndGPSInitialize& window, int16_t index, int16_t item) {
    window.List(index)->SelectItem(item);
    window.OnControlChanged(index);
  }
  static void ChooseDate(tWndGPSInitialize& window, int32_t year, int32_t month, int32_t day) {
    Choose(window, tWndGPSInitialize::kYear, int16_t(year - 2000));
    Choose(window, tWndGPSInitialize::kMonth, int16_t(month - 1));
    Choose(window, tWndGPSInitialize::kDay, int16_t(day - 1));
  }
  // Boxes the window opened over itself (each is added to the overlays).
  int32_t Boxes() { return Posted(kMsgGMAddWindow); }
};

TEST_F(GPSInitializeTest, OpensOnTheNavigationStatesPositionDateAndTime) {
  ScriptFix(50.1, 1.5, 20.0, false, Date(2012, 2, 29, 23, 4, 5));
  tRef<tWndGPSInitialize> window = Open();
  EXPECT_EQ(Text(window->Edit(tWndGPSInitialize::kLatitude)->GetText()).substr(0, 1), "N");
  EXPECT_EQ(Text(window->Edit(tWndGPSInitialize::kLongitude)->GetText()).substr(0, 1), "E");
  EXPECT_EQ(Text(window->Edit(tWndGPSInitialize::kTime)->GetText()), "23:04:05");
  EXPECT_EQ(window->List(tWndGPSInitialize::kYear)->GetItemCount(), 65);
  EXPECT_EQ(window->List(tWndGPSInitialize::kDay)->GetItemCount(), 31);
  EXPECT_EQ(Text(window->List(tWndGPSInitialize::kYear)->GetSelectedText()), "2012");
  EXPECT_EQ(Text(window->List(tWndGPSInitialize::kMonth)->GetSelectedText()), "February");
  EXPECT_EQ(Text(window->List(tWndGPSInitialize::kDay)->GetSelectedText()), "29");

  // A date past the list's last year selects its first.
  ScriptFix(50.1, 1.5, 20.0, false, Date(2070, 7, 8, 9, 10, 11));
  tRef<tWndGPSInitialize> later = Open();
  EXPECT_EQ(later->List(tWndGPSInitialize::kYear)->GetSelectedIndex(), 0);
  EXPECT_EQ(Text(later->List(tWndGPSInitialize::kMonth)->GetSelectedText()), "July");
}

TEST_F(GPSInitializeTest, ClosingWithoutAChangeHandsNothingOver) {
  ScriptFix(50.1, 1.5, 20.0, false, Date(2012, 3, 4, 5, 6, 7));
  tRef<tWndGPSInitialize> window = Open();
  const tDateTime before = GetGPSState().GetLocalDateTime();
  window->OnControlSelected(tWndGPSInitialize::kCloseButton);
  WaitForReceiverStarts();
  EXPECT_EQ(ReceiverStartsHandedOver(), 0);
  EXPECT_EQ(GetGPSState().GetLocalDateTime().ToSeconds(), before.ToSeconds());
  EXPECT_EQ(Closed(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2018}}));
  EXPECT_EQ(Boxes(), 0);
}

TEST_F(GPSInitializeTest, EntriesThatCannotBeTakenAreRefusedAndNothingIsApplied) {
  struct {
    const char* name;
    std::string degrees;  // the latitude's degrees; empty: as opened
    std::string time;
    int32_t year, month, day;
    tWndGPSInitialize::eRefusal refusal;
  } const cases[] = {
      {"latitude beyond the pole", "95", "12:00:00", 2010, 6, 15, tWndGPSInitialize::kBadPosition},
      {"hour 25", "", "25:00:00", 2010, 6, 15, tWndGPSInitialize::kBadTime},
      {"31 February", "", "12:00:00", 2012, 2, 31, tWndGPSInitialize::kBadTime},
      {"29 February 2011", "", "12:00:00", 2011, 2, 29, tWndGPSInitialize::kBadTime},
      {"31 April", "", "12:00:00", 2011, 4, 31, tWndGPSInitialize::kBadTime},
  };
  ScriptFix(50.1, 1.5, 20.0, false, Date(2012, 3, 4, 5, 6, 7));
  for (const auto& c : cases) {
    Inbox.Clear();
    tRef<tWndGPSInitialize> window = Open();
    if (!c.degrees.empty()) {
      // "N" and two blanks come before the degrees.
      std::string text = Text(window->Edit(tWndGPSInitialize::kLatitude)->GetText());
      text.replace(3, c.degrees.size(), c.degrees);
      Enter(*window, tWndGPSInitialize::kLatitude, text);
    }
    Enter(*window, tWndGPSInitialize::kTime, c.time);
    ChooseDate(*window, c.year, c.month, c.day);
    window->Close();
    EXPECT_EQ(window->LastRefusal, c.refusal) << c.name;
    EXPECT_EQ(Boxes(), 1) << c.name;
    EXPECT_TRUE(Closed().empty()) << c.name << ": the window stays";
    // Retry keeps it open; Cancel closes it, still applying nothing.
    window->OnDialogResult(1);
    EXPECT_TRUE(Closed().empty()) << c.name;
    window->OnDialogResult(2);
    EXPECT_EQ(Closed().size(), 1u) << c.name;
  }
  WaitForReceiverStarts();
  EXPECT_EQ(ReceiverStartsHandedOver(), 0);
}

TEST_F(GPSInitializeTest, AcceptedEntriesStartTheReceiverAndSetTheClockToTheEnteredLocalTime) {
  ScriptFix(10.0, 90.0, 20.0, false, Date(2012, 3, 4, 5, 6, 7));
  tRef<tWndGPSInitialize> window = Open();
  Enter(*window, tWndGPSInitialize::kTime, "12:00:00");
  ChooseDate(*window, 2010, 6, 15);
  window->OnControlSelected(tWndGPSInitialize::kCloseButton);
  EXPECT_EQ(window->LastRefusal, tWndGPSInitialize::kAccepted);
  EXPECT_EQ(Closed(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2018}}));
  WaitForReceiverStarts();
  EXPECT_EQ(ReceiverStartsHandedOver(), 1);
  // The clock takes the entered time as it is, not shifted by the
  // longitude.
  const tDateTime local = GetGPSState().GetLocalDateTime();
  EXPECT_EQ(local.Year, 2010);
  EXPECT_EQ(local.Month, 6);
  EXPECT_EQ(local.Day, 15);
  EXPECT_EQ(local.Hour, 12);
  EXPECT_EQ(local.Minute, 0);
  // The receiver starts from the shown position (it has no fix of its own).
  const tGPSFix published = GetGPSState().GetPublishedFix();
  EXPECT_NEAR(published.Latitude, 10.0 * kRadiansPerDegree, 1e-5);
  EXPECT_NEAR(published.Longitude, 90.0 * kRadiansPerDegree, 1e-5);
  EXPECT_EQ(published.Altitude, 0.0);
}

TEST_F(GPSInitializeTest, ThePauseOfTheReceiversSetUpIsNotTheClosingTasks) {
  static std::atomic<int32_t> pausing{0};
  static std::atomic<int32_t> release{0};
  GetGPSState().SetReceiverPause([](uint32_t) {
    pausing = 1;
    while (release.load() == 0) SleepMilliseconds(1);
  });
  ScriptFix(10.0, 20.0, 20.0, false, Date(2012, 3, 4, 5, 6, 7));
  tRef<tWndGPSInitialize> window = Open();
  Enter(*window, tWndGPSInitialize::kTime, "08:30:00");
  window->Close();
  // The close has returned while the receiver is still in its pause.
  EXPECT_EQ(Closed().size(), 1u);
  while (pausing.load() == 0) SleepMilliseconds(1);
  EXPECT_EQ(ReceiverStartsHandedOver(), 0);
  release = 1;
  WaitForReceiverStarts();
  EXPECT_EQ(ReceiverStartsHandedOver(), 1);
  EXPECT_EQ(GetGPSState().GetLocalDateTime().Hour, 8);
}

}  // namespace
