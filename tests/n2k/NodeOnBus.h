#pragma once
// The unit's node on the in-process bus with a fresh store for record 168,
// the test clock, a mailbox standing in for the event generator (it
// collects the redraw events) and a signals object that records what the
// node notifies. Peers are scripted frames from the bus's monitor.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/ModelTable.h"
#include "events/Messages.h"
#include "kernel/ComponentServer.h"
#include "kernel/FileNames.h"
#include "kernel/Mailbox.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "stack/StackFixture.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace n2ktest {

// A NAME of a peer by its serial: maker 140, class 80, function 150.
inline tVekt2kName PeerName(uint32_t serial, uint8_t instance = 0) {
  uint8_t bytes[8];
  MakeName(serial, bytes);
  bytes[4] = instance;
  return tVekt2kName::Of(N2kNameValue(bytes));
}

struct tSignal {
  int32_t Id;
  tVekt2kName Sender;
  std::vector<uint8_t> Data;
};

// Records every signal the node emits.
struct tSignalRecorder final : tVekt2kSignalCallback {
  static constexpr int32_t kAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  explicit tSignalRecorder(std::vector<tSignal>& into) : Into(into) { Subscribe(kAll, 14); }
  ~tSignalRecorder() override { Unsubscribe(); }
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    Into.push_back({id, tVekt2kName{sender->Low, sender->High}, std::vector<uint8_t>(bytes, bytes + size)});
  }
  std::vector<tSignal>& Into;
};

struct NodeOnBus : tBusFixture {
  void SetUp() override {
    tBusFixture::SetUp();
    char folder[] = "/tmp/n2knodeXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Folder = folder;
    tPersistant::SetFileName((Folder + "/KappilVyd.dat").c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    ResetProductForTest("/opt/units/KappilVyd");  // brand 5
    ASSERT_TRUE(DeriveFileNames(Folder + "/KappilVyd"));
    std::ofstream(IniFileName) << "[NMEA 2000]\nSerialNumber=4242\n";
    Now = 10000;
    SetMillisecondSourceForTest(&TestClock);
    Redraws = tMailboxRef::New();
    ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, Redraws->Address());
    AttachBus();
    GetVekt2kHost().Start();
    Node = GetNmea2000Node();
    ASSERT_NE(Node, nullptr);
    Recorder = std::make_unique<tSignalRecorder>(Signals);
    Steps(300);
    ASSERT_EQ(Node->GetOwnAddress(0), 0);
    Seen();
    TakeRedraws();
  }
  void TearDown() override {
    Recorder.reset();
    // The node is one per process: the next case starts a new one on a new
    // stack.
    GetVekt2kHost().ResetForTest();
    Node = nullptr;
    SetMillisecondSourceForTest(nullptr);
    PersistantStore.ResetForTest();
    std::string command = "rm -rf " + Folder;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // The bus the unit's stack joins; the interoperability tests take the bus
  // program's instead.
  virtual void AttachBus() { tInProcessBus::Attach(tN2kStack::Process()); }
  // Node steps, 5 ms apart.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      Now += 5;
      Node->Step();
      Node->AfterSteps();  // as the task does, once it has left the host lock
    }
  }
  void Claim(uint8_t address, const tVekt2kName& name) {
    CanFrame frame = Frame(6, N2kPgnTo(kPgnAddressClaim, kN2kGlobal), address, {});
    N2kNameBytes(name.Value(), frame.Data);
    frame.Length = 8;
    Inject(frame);
  }
  std::vector<int32_t> TakeRedraws() {
    std::vector<int32_t> events;
    tMessageRef message;
    while (Redraws->Receive(&message) == kMailOk && message)
      if (message->number == kMsgEGRedrawEvent)
        events.push_back(MessageAs<tMsgEGRedrawEvent>(message)->event);
    return events;
  }
  // The ISO requests for a PGN the node sent, by destination.
  static std::vector<uint8_t> RequestsFor(const std::vector<CanFrame>& frames, uint32_t pgn) {
    std::vector<uint8_t> to;
    for (const CanFrame& f : OfPgn(frames, kPgnIsoRequest))
      if (static_cast<uint32_t>(f.Data[0] | f.Data[1] << 8 | f.Data[2] << 16) == pgn)
        to.push_back(N2kDestination(N2kPgnField(f.Identifier)));
    return to;
  }

  std::string Folder;
  tVekt2k* Node = nullptr;
  tMailboxRef Redraws;
  std::vector<tSignal> Signals;
  std::unique_ptr<tSignalRecorder> Recorder;
};

}  // namespace n2ktest
