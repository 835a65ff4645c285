#pragma once
// What the live sonar tests share: a sonar master of their own wired to an
// I/O object of their own, fed generated pings whose range follows what
// the master asks the module for.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "SonarStreamWriter.h"
#include "sonar/SonarTestSupport.h"
#include "sonar/module/SonarIO.h"
#include "sonar/module/SonarMaster.h"
#include "sonar/module/SonarSettingsCache.h"

class LiveSonarTest : public SonarStoreTest {
protected:
  void SetUp() override {
    SonarStoreTest::SetUp();
    SonarSettingsCache().Clear();
    SetSonarModulePresent(true);
    master = std::make_unique<tQuillonexSonar>();
    io = std::make_unique<tQuillonexIO>();
    io->PingSignal.Connect(master.get(), &tQuillonexSonar::OnPingMessage);
    io->SettingsSignal.Connect(master.get(), &tQuillonexSonar::OnSettings);
    master->ServerClassSignal.Connect(master.get(), &tQuillonexSonar::UpdateCSMStopped);
    master->ApplyStoredSettings();
    scene.Fish.clear();
    scene.Swing = 0.0f;
  }
  void TearDown() override {
    io.reset();
    master.reset();
    SonarStoreTest::TearDown();
  }

  // One ping of the scene: the module samples what the master last asked
  // for; edit changes the payload before it is sent.
  void Ping(int32_t ping, const std::function<void(tSonarBytes&)>& edit = nullptr) {
    const tCSMSettings asked = master->WorkingSettings();
    scene.LowerLimit = std::max(asked.LowerLimit(true), 2.0f);
    scene.RangeExtent = std::max(asked.RangeExtent(true), 2.0f);
    tSonarBytes payload = SonarPingPayload(scene, ping);
    if (edit) edit(payload);
    Send(1, payload);
  }
  void Send(uint8_t type, const tSonarBytes& payload) {
    tSPIDataProcessing::tMessage m;
    m.Type = type;
    m.Length = uint16_t(payload.size());
    m.Payload = tRangeCellArray::CopyOf(payload.data(), int32_t(payload.size()));
    io->OnMessage(m);
  }
  const tChannelProcessing& Primary() { return master->Processing().Channel(0); }

  tSonarScene scene;
  std::unique_ptr<tQuillonexSonar> master;
  std::unique_ptr<tQuillonexIO> io;
};
