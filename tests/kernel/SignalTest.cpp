/*
 * Checks signals that call member functions of connected holders. Both sides keep track of the
 * link: a holder that dies is dropped from its signals, and a signal that dies is dropped from its
 * holders, so either may go first. Slots append to one shared log, gCalls, and the tests compare
 * its contents and order. The last test changes the connections from inside running slots.
 */
#include "kernel/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by all listeners and cleared before each test, so its order shows the order of calls
// across objects.
std::vector<std::string> gCalls;

class tListener : public tSlotHolder {
public:
  explicit tListener(std::string name) : name_(std::move(name)) {}
  void OnValue(int value) { gCalls.push_back(name_ + ":" + std::to_string(value)); }
  void OnNothing() { gCalls.push_back(name_); }
  // Folds the first seven arguments into one sum, with the string behind it. The call in the test
  // gives 1 + 2 + 3 + 4 + 5 + 6 + 1 = 22.
  void OnEight(int a, char b, short c, long d, float e, double f, bool g, const std::string& h) {
    gCalls.push_back(name_ + ":" + std::to_string(a + b + c + d + int(e) + int(f) + g) + h);
  }
  virtual void OnVirtual(int value) { gCalls.push_back(name_ + " base:" + std::to_string(value)); }

protected:
  std::string name_;
};

class tDerivedListener : public tListener {
public:
  using tListener::tListener;
  void OnVirtual(int value) override { gCalls.push_back(name_ + " derived:" + std::to_string(value)); }
};

class SignalTest : public ::testing::Test {
protected:
  void SetUp() override { gCalls.clear(); }
};

TEST_F(SignalTest, SlotsRunInConnectionOrderWithTheArguments) {
  tListener a("a"), b("b");
  tDerivedListener d("d");
  tSignal<int> signal;
  signal.Connect(&b, &tListener::OnValue);
  signal.Connect(&a, &tListener::OnValue);
  signal.Connect(&d, &tListener::OnVirtual);  // a base's virtual slot dispatches on the object
  signal.Connect(&b, &tListener::OnValue);    // twice: called twice
  signal.Emit(7);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"b:7", "a:7", "d derived:7", "b:7"}));

  tSignal<> bare;
  bare.Connect(&a, &tListener::OnNothing);
  // The call operator emits just as Emit does.
  bare();
  tSignal<int, char, short, long, float, double, bool, const std::string&> eight;
  eight.Connect(&a, &tListener::OnEight);
  eight.Emit(1, 2, 3, 4, 5.0f, 6.0, true, "!");
  EXPECT_EQ(gCalls.back(), "a:22!");
  EXPECT_EQ(gCalls[gCalls.size() - 2], "a");
}

TEST_F(SignalTest, ADestroyedHolderIsNoLongerCalled) {
  tSignal<int> first, second;
  tListener kept("kept");
  {
    tListener gone("gone");
    first.Connect(&gone, &tListener::OnValue);
    second.Connect(&gone, &tListener::OnValue);
    first.Connect(&kept, &tListener::OnValue);
    EXPECT_EQ(gone.ConnectedSignalCount(), 2);
  }
  first.Emit(1);
  second.Emit(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"kept:1"}));
  // The connection is gone from the signal, not merely skipped.
  EXPECT_EQ(second.ConnectionCount(), 0);
}

TEST_F(SignalTest, ADestroyedSignalLetsItsHoldersGo) {
  tListener a("a");
  {
    tSignal<int> signal;
    signal.Connect(&a, &tListener::OnValue);
    signal.Connect(&a, &tListener::OnValue);
    // Two connections to one signal count as one, because the holder counts signals and not slots.
    EXPECT_EQ(a.ConnectedSignalCount(), 1);
  }
  EXPECT_EQ(a.ConnectedSignalCount(), 0);
  // The holder's own end runs without touching the signal that went first.
}

TEST_F(SignalTest, ExplicitDisconnectDropsOnlyThatHolder) {
  tListener a("a"), b("b");
  tSignal<int> signal;
  signal.Connect(&a, &tListener::OnValue);
  signal.Connect(&b, &tListener::OnValue);
  signal.Disconnect(&a);
  signal.Emit(3);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"b:3"}));
  EXPECT_FALSE(signal.IsConnected(&a));
  EXPECT_EQ(a.ConnectedSignalCount(), 0);
  EXPECT_EQ(b.ConnectedSignalCount(), 1);
}

// Slots that change the signal while it runs them.
class tRewirer : public tSlotHolder {
public:
  // The three raw pointers are not owned and must be set before a slot that uses them runs.
  tSignal<int>* signal = nullptr;
  tListener* victim = nullptr;
  tListener* late = nullptr;
  // Owned here so that DestroyOwned can end a connected listener in the middle of an emission.
  std::unique_ptr<tListener> owned;
  void DropVictimAndAddLate(int) {
    gCalls.push_back("rewire");
    signal->Disconnect(victim);
    signal->Connect(late, &tListener::OnValue);
  }
  void DestroyOwned(int) {
    gCalls.push_back("destroy");
    owned.reset();
  }
  // Disconnect(this) removes every connection of this object to the signal, including slots still
  // due in the running emission.
  void DropSelf(int) {
    gCalls.push_back("self");
    signal->Disconnect(this);
  }
};

TEST_F(SignalTest, SlotsMayRewireTheSignalTheyRunIn) {
  tListener victim("victim"), late("late");
  tRewirer rewirer;
  tSignal<int> signal;
  rewirer.signal = &signal;
  rewirer.victim = &victim;
  rewirer.late = &late;
  rewirer.owned = std::make_unique<tListener>("owned");
  signal.Connect(&rewirer, &tRewirer::DropSelf);
  signal.Connect(&rewirer, &tRewirer::DropVictimAndAddLate);  // gone with DropSelf: never runs
  signal.Emit(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"self"}));

  gCalls.clear();
  tRewirer second;
  second.signal = &signal;
  second.victim = &victim;
  second.late = &late;
  second.owned = std::make_unique<tListener>("owned");
  // The order matters: both changing slots come before the two listeners they remove, so a skipped
  // call proves that the change took effect within the emission.
  signal.Connect(&second, &tRewirer::DropVictimAndAddLate);
  signal.Connect(&second, &tRewirer::DestroyOwned);
  signal.Connect(&victim, &tListener::OnValue);
  signal.Connect(second.owned.get(), &tListener::OnValue);
  signal.Emit(2);
  // The victim and the destroyed holder are skipped; the late one waits for the next emission.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"rewire", "destroy"}));
  gCalls.clear();
  // The rewiring slot connects late once more, but that second connection again waits, so late:3
  // appears once. Resetting the already empty owner does nothing.
  signal.Emit(3);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"rewire", "destroy", "late:3"}));
}

}  // namespace
