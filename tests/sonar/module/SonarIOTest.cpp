// The sonar I/O object: the module's messages framed, checked, decoded and
// handed on through its signals, and the settings frame it keeps.

#include "sonar/module/SonarIO.h"

#include <cmath>
#include <string>
#include <vector>

#include "kernel/Checksum.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarTestSupport.h"
#include "sonar/module/SonarLinkSupport.h"
#include "sonar/module/WaterTemperature.h"

namespace {

using tBytes = std::vector<uint8_t>;

// The sonar master's side: what each signal brought, in order.
class tProbe : public tSlotHolder {
public:
  explicit tProbe(tQuillonexIO& io) {
    io.PingSignal.Connect(this, &tProbe::OnPing);
    io.SpeedSignal.Connect(this, &tProbe::OnSpeed);
    io.TemperatureSignal.Connect(this, &tProbe::OnTemperature);
    io.SoftwareInfoSignal.Connect(this, &tProbe::OnSoftwareInfo);
    io.SettingsSignal.Connect(this, &tProbe::OnSettings);
    io.EventSignal.Connect(this, &tProbe::OnEvent);
  }
  void OnPing(tCSMSettingsXPtr settings, tReceivedSonarInformation& sonar,
              const tReceivedStructureInformation& s) {
    Calls.push_back("ping");
    Settings = settings;
    Sonar = sonar;  // the copies keep the cells
    Structure = s;
  }
  void OnSpeed(float speed, bool valid) {
    Calls.push_back("speed");
    Speed = speed;
    SpeedValid = valid;
  }
  void OnTemperature(float t, bool valid, eWaterTemperatureInstance instance) {
    Calls.push_back("temperature");
    Temperature = t;
    TemperatureValid = valid;
    Instance = instance;
  }
  void OnSoftwareInfo(tCSMSoftwareInfoXPtr info) {
    Calls.push_back("software");
    Info = info;
  }
  void OnSettings(tCSMSettingsXPtr settings) {
    Calls.push_back("settings");
    Settings = settings;
  }
  void OnEvent() { Calls.push_back("event"); }

  std::vector<std::string> Calls;
  tCSMSettingsXPtr Settings;
  tCSMSoftwareInfoXPtr Info;
  tReceivedSonarInformation Sonar;
  tReceivedStructureInformation Structure;
  // These starting values differ from what a good message brings, so a signal that did not fire,
  // or fired without its value, shows up in the checks.
  float Speed = -1.0f, Temperature = -1.0f;
  bool SpeedValid = false, TemperatureValid = false;
  eWaterTemperatureInstance Instance = kWaterTemperatureThird;
};

class SonarIOTest : public SonarStoreTest {
protected:
  // Wraps the payload in a frame and feeds it through the I/O object's own framer, so each test
  // exercises framing, checks, decoding and signals together. Everything runs on the calling
  // thread, so the probe can be read as soon as Send returns.
  void Send(uint8_t id, const tBytes& payload) { Feed(io.Framer(), SonarFrame(id, payload)); }
  static tBytes Ping(const tSonarScene& scene = tSonarScene()) { return SonarPingPayload(scene, 3); }
  static tBytes Cells(const tRangeCellArray& a) { return tBytes(a.Data, a.Data + a.Length); }

  tQuillonexIO io;
  // Must stay declared after io: the probe connects to io's signals while it is being constructed,
  // and members are built in declaration order.
  tProbe probe{io};
};

// The order is part of the contract. A ping brings the software and water values before its
// columns, and raises no settings signal of its own because its settings travel as an argument of
// the ping signal. A settings message announces the settings first.
const std::vector<std::string> kPingCalls = {"software", "temperature", "speed", "ping"};
const std::vector<std::string> kSettingsCalls = {"settings", "software", "temperature", "speed"};

TEST_F(SonarIOTest, APingIsDecodedAndHandedOn) {
  tSonarScene scene;
  tBytes payload = Ping(scene);
  Le(payload, 90, 0xFF85, 2);  // frequency A: a word that reads negative
  Send(1, payload);
  ASSERT_EQ(probe.Calls, kPingCalls);
  EXPECT_EQ(std::string(FormatCSMSoftwareInfo(*probe.Info).ToUtf8().Get()), "1.4.2");
  EXPECT_EQ(std::string(probe.Info->Name, 6), "SMOD01");
  const tReceivedSonarInformation& s = probe.Sonar;
  EXPECT_EQ(s.Channel, kSonarChannel200);
  EXPECT_EQ(s.Frequency, scene.PrimaryFrequency);
  EXPECT_FLOAT_EQ(s.UpperLimit, 0.0f);
  EXPECT_FLOAT_EQ(s.LowerLimit, 40.0f);
  EXPECT_FLOAT_EQ(s.RangeExtent, 60.0f);
  // The cell blocks lie back to back from byte 126: 1920 cells end at 2046, 2000 more at 4046, 512
  // more at 4558 and the 1920 imaging cells at 6478. Moving one block shifts all those after it.
  EXPECT_EQ(Cells(s.Cells), tBytes(payload.begin() + 126, payload.begin() + 2046));
  EXPECT_EQ(Cells(s.Cells2), tBytes(payload.begin() + 2046, payload.begin() + 4046));
  EXPECT_EQ(Cells(s.Cells3), tBytes(payload.begin() + 4046, payload.begin() + 4558));
  const tReceivedStructureInformation& m = probe.Structure;
  EXPECT_EQ(Cells(m.Cells), tBytes(payload.begin() + 4558, payload.begin() + 6478));
  // The frequency word is signed: 0xFF85 is 65413, and 65413 - 65536 = -123.
  EXPECT_EQ(m.FrequencyA, -123);
  EXPECT_EQ(m.FrequencyB, 4);
  EXPECT_FLOAT_EQ(m.ImagingLowerLimit, 60.0f);
  EXPECT_FLOAT_EQ(m.ImagingUpperLimit, 0.0f);
  EXPECT_EQ(m.SideCellsA.Length, 0);
  EXPECT_EQ(probe.Instance, kWaterTemperatureModule);
  EXPECT_TRUE(probe.SpeedValid);
  EXPECT_FLOAT_EQ(probe.Speed, 5.5f);
  EXPECT_TRUE(probe.TemperatureValid);
  // 4998 ohms lies 2 ohms under the 25 degree entry, towards a warmer one 970 ohms lower and 5
  // degrees up, so interpolation adds 5 * 2 / 970, about 0.01 degrees.
  EXPECT_NEAR(probe.Temperature, 25.0f + 5.0f * 2.0f / 970.0f, 1e-4f);  // 2025 gives 4998 ohms
}

// A ping may have equal limits, even 0/0, but not an upper limit beyond the lower one. A settings
// message needs its lower limit strictly greater. A refused message raises no signal at all, not
// even those for software or water values.
TEST_F(SonarIOTest, LimitRulesDifferBetweenPingsAndSettings) {
  struct {
    uint8_t id;
    float upper, lower;
    bool accepted;
  } const cases[] = {
      {1, 0.0f, 0.0f, true},  {4, 0.0f, 0.0f, false},   {1, 1.0f, 1.0f, true},
      {4, 1.0f, 1.0f, false}, {1, 20.0f, 10.0f, false}, {4, 20.0f, 10.0f, false},
      {1, 2.0f, 1.1f, false}, {4, 10.0f, 20.0f, true},  {1, 10.0f, 20.0f, true},
  };
  for (const auto& c : cases) {
    tSonarScene scene;
    scene.UpperLimit = c.upper;
    scene.LowerLimit = c.lower;
    probe.Calls.clear();
    Send(c.id, c.id == 1 ? Ping(scene) : SonarSettingsPayload(scene));
    EXPECT_EQ(probe.Calls,
              c.accepted ? (c.id == 1 ? kPingCalls : kSettingsCalls) : std::vector<std::string>{})
        << "id " << int(c.id) << " limits " << c.upper << "/" << c.lower;
  }
}

TEST_F(SonarIOTest, AZeroByte72ReportsThePingOnTheSecondaryChannel) {
  tSonarScene scene;
  scene.PrimaryActive = false;
  tBytes payload = Ping(scene);
  // The secondary channel's limits and range extent are three four-byte words from byte 31, in
  // tenths. The values differ from the 0, 40 and 60 the primary channel reports for this scene, so
  // reading the wrong channel's fields cannot pass.
  Le(payload, 31 + 0, 50, 4);   // 5.0
  Le(payload, 31 + 4, 300, 4);  // 30.0
  Le(payload, 31 + 8, 450, 4);  // 45.0
  Send(1, payload);
  ASSERT_EQ(probe.Calls, kPingCalls);
  EXPECT_EQ(probe.Sonar.Channel, kSonarChannel50);
  EXPECT_EQ(probe.Sonar.Frequency, scene.SecondaryFrequency);
  EXPECT_FLOAT_EQ(probe.Sonar.UpperLimit, 5.0f);
  EXPECT_FLOAT_EQ(probe.Sonar.LowerLimit, 30.0f);
  EXPECT_FLOAT_EQ(probe.Sonar.RangeExtent, 45.0f);
}

TEST(WaterTemperature, ThermistorTables) {
  // Raw readings at or past the ends of the scale stop at the table's outer temperatures, -15 and
  // 55 degrees. Without a thermistor kind the answer is 0.
  EXPECT_FLOAT_EQ(ThermistorTemperature(4095, kThermistor5k), -15.0f);
  EXPECT_FLOAT_EQ(ThermistorTemperature(60000, kThermistor10k), -15.0f);
  EXPECT_FLOAT_EQ(ThermistorTemperature(0, kThermistor5k), 55.0f);
  EXPECT_FLOAT_EQ(ThermistorTemperature(2000, kThermistorNone), 0.0f);
  EXPECT_EQ(ThermistorResistance(2025), 4998);
  EXPECT_EQ(ThermistorResistance(2710), 9998);
  // The two ends behave differently when a resistance is given directly. Past the cold end the
  // last slope is carried on: 45000 ohms is 8750 beyond 36250, at 5 degrees per 8730 ohms, which
  // gives about -20.01. Past the warm end the result stays at 55, as 900 ohms on kind 2 shows. An
  // unknown kind such as 3 gives 0.
  struct {
    int32_t ohms, kind;
    float celsius;
  } const cases[] = {
      {5000, 1, 25.0f},
      {10000, 2, 25.0f},
      {5622, 1, 22.5f},
      {36250, 1, -15.0f},
      {45000, 1, -15.0f + 5.0f * (36250.0f - 45000.0f) / (36250.0f - 27520.0f)},  // colder: carried on
      {1494, 1, 55.0f},
      {900, 2, 55.0f},
      {3270, 2, 55.0f},
      {16280, 1, 0.0f},
      {29490, 2, 0.0f},
      {5000, 3, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ThermistorTemperatureOfResistance(c.ohms, c.kind), c.celsius, 1e-4f)
        << c.ohms << " kind " << c.kind;
}

TEST_F(SonarIOTest, TheThermistorKindIsTheFittedTransducers) {
  tSonarScene scene;
  scene.Thermistor = 2710;  // 9998 ohms: 25 degrees on a 10 kOhm thermistor
  // The same 9998 ohms read three ways. Transducer 30 takes the 10 kOhm table and gives 25
  // degrees; transducer 26 takes the 5 kOhm one and gives 10 - 5 * 62 / 2734, about 9.89;
  // transducer 1 gives 0, still flagged valid.
  struct {
    int32_t transducer;
    float celsius;
  } const cases[] = {{30, 25.0f}, {26, 10.0f - 5.0f * (9998.0f - 9936.0f) / (12670.0f - 9936.0f)}, {1, 0.0f}};
  for (const auto& c : cases) {
    // The transducer is stored before the message is sent, and the same I/O object serves all
    // three cases, so a change of transducer has to take effect without building a new one.
    tPackageSonar().WriteSetting72(c.transducer, true);
    probe.Calls.clear();
    Send(4, SonarSettingsPayload(scene));
    ASSERT_EQ(probe.Calls, kSettingsCalls);
    EXPECT_TRUE(probe.TemperatureValid);
    EXPECT_NEAR(probe.Temperature, c.celsius, 0.01f) << "transducer " << c.transducer;
  }
}

TEST_F(SonarIOTest, WaterValuesNeedTheirBytes) {
  tSonarScene scene;
  scene.TemperatureStatus = 0x10;  // no sensor in the low nibble
  Send(4, SonarSettingsPayload(scene));
  ASSERT_EQ(probe.Calls, kSettingsCalls);
  // The temperature signal still fires without a sensor, carrying 0 and a false flag, so a
  // receiver has to look at the flag and not the value. The speed is judged separately.
  EXPECT_FALSE(probe.TemperatureValid);
  EXPECT_FLOAT_EQ(probe.Temperature, 0.0f);
  EXPECT_TRUE(probe.SpeedValid);

  // Settings messages cut short: the water values go as far as their bytes reach.
  struct {
    // A settings message is accepted from 119 bytes on, its temperature counts from 122 and its
    // speed from 124. Between those lengths the signals still fire, with the flags false.
    size_t length;
    bool accepted, temperature, speed;
  } const cases[] = {{118, false, false, false}, {119, true, false, false}, {121, true, false, false},
                     {122, true, true, false},   {123, true, true, false},  {124, true, true, true}};
  const tBytes full = SonarSettingsPayload(tSonarScene());
  for (const auto& c : cases) {
    probe.Calls.clear();
    // Both flags are preset to true so that a false one can only have come from this message. A
    // refused message leaves them untouched, which is why the loop skips the flag checks for it.
    probe.TemperatureValid = probe.SpeedValid = true;
    // Trace lines from earlier cases remain, so the count before sending is kept and only the
    // increase is checked.
    const int traced = TracedLines("Sonar - short settings msg");
    Send(4, tBytes(full.begin(), full.begin() + long(c.length)));
    EXPECT_EQ(probe.Calls, c.accepted ? kSettingsCalls : std::vector<std::string>{}) << c.length;
    EXPECT_EQ(TracedLines("Sonar - short settings msg"), traced + (c.accepted ? 0 : 1)) << c.length;
    if (!c.accepted) continue;
    EXPECT_EQ(probe.TemperatureValid, c.temperature) << c.length;
    EXPECT_EQ(probe.SpeedValid, c.speed) << c.length;
  }
}

TEST_F(SonarIOTest, ShortPingsAndUnknownIdsAreDroppedAndTraced) {
  tBytes ping = Ping();
  // A full ping ends with its imaging cells at byte 6478, so losing one byte makes it 6477 and too
  // short.
  ping.pop_back();
  Send(1, ping);
  Send(1, {});
  Send(9, SonarSettingsPayload(tSonarScene()));
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(TracedLines("Sonar - short ping: 6477 bytes"), 1);
  EXPECT_EQ(TracedLines("Sonar - short ping: 0 bytes"), 1);
  EXPECT_EQ(TracedLines("Sonar - invalid msg id: 9"), 1);
  // A longer ping is taken: the layout is read where it is.
  ping.resize(7000, 0);
  Send(1, ping);
  EXPECT_EQ(probe.Calls, kPingCalls);
}

TEST_F(SonarIOTest, MessagesAreIgnoredWhileALogReplays) {
  tSonarChartSource source;
  source.Replay = true;
  tPackageSonar().WriteSetting8(source);
  Send(1, Ping());
  Send(4, SonarSettingsPayload(tSonarScene()));
  // An unknown id leaves no trace line here, so the replay check has to come before the check of
  // the id.
  Send(9, {});
  EXPECT_TRUE(probe.Calls.empty());
  EXPECT_EQ(TracedLines("Sonar - invalid msg id"), 0);
}

TEST_F(SonarIOTest, OnlyAPingsEventFlagRaisesTheEventSignal) {
  tBytes ping = Ping();
  // Sets one bit and keeps the byte's other flags. The event follows the ping signal, so its
  // receiver already has the columns.
  ping[71] |= 0x20;
  Send(1, ping);
  EXPECT_EQ(probe.Calls, (std::vector<std::string>{"software", "temperature", "speed", "ping", "event"}));
  probe.Calls.clear();
  tBytes settings = SonarSettingsPayload(tSonarScene());
  settings[71] |= 0x20;
  Send(4, settings);
  EXPECT_EQ(probe.Calls, kSettingsCalls);
}

// The first cell at bottom strength after the surface, as a depth.
float BottomSeen(const tRangeCellArray& cells, float top, float bottom) {
  // Skips the first twentieth of the cells, 96 of 1920, so the strong surface echo is not taken
  // for the bottom. Cell 960 of 1920 between 0 and 40 gives a depth of 20. Without a strong cell,
  // or with no cells, the result is -1, which matches no real depth.
  for (int32_t i = cells.Length / 20; i < cells.Length; ++i)
    if (cells.Data[i] >= 230) return top + (bottom - top) * float(i) / float(cells.Length);
  return -1.0f;
}

class tBottomCheck : public tSlotHolder {
public:
  explicit tBottomCheck(tQuillonexIO& io) {
    io.PingSignal.Connect(this, &tBottomCheck::OnPing);
    io.SettingsSignal.Connect(this, &tBottomCheck::OnSettings);
  }
  void OnPing(tCSMSettingsXPtr, tReceivedSonarInformation& s, const tReceivedStructureInformation& m) {
    // The expected depth comes from the ping's place in the recording, so one lost or repeated
    // ping would put the later comparisons out of step.
    const float depth = SceneBottomDepth(tSonarScene(), Pings++);
    // The tolerance is wider than one cell in every block: 40 / 1920 is about 0.021, 60 / 2000 is
    // 0.03 and 60 / 1920 about 0.031. Each block is scaled by its own range.
    EXPECT_NEAR(BottomSeen(s.Cells, s.UpperLimit, s.LowerLimit), depth, 0.05f) << Pings;
    EXPECT_NEAR(BottomSeen(s.Cells2, 0.0f, s.RangeExtent), depth, 0.05f) << Pings;
    EXPECT_NEAR(BottomSeen(m.Cells, 0.0f, m.ImagingLowerLimit), depth, 0.05f) << Pings;
  }
  void OnSettings(tCSMSettingsXPtr) { ++Settings; }
  int Pings = 0;
  int Settings = 0;
};

TEST_F(SonarIOTest, TheDefaultRecordingShowsItsBottomInEveryCellBlock) {
  tBottomCheck check(io);
  Feed(io.Framer(), WriteSonarStream(tSonarScene()));
  EXPECT_EQ(check.Pings, 240);
  EXPECT_EQ(check.Settings, 12);
  EXPECT_TRUE(probe.TemperatureValid);
  EXPECT_FLOAT_EQ(probe.Speed, 5.5f);
}

TEST_F(SonarIOTest, TheSettingsFrameOfTheDefaultRecord) {
  EXPECT_EQ(io.SettingsFrame().Length, 0);
  io.SendSettings(tCSMSettings());
  const tRangeCellArray frame = io.SettingsFrame();
  // Eight header bytes, 110 payload bytes and two closing bytes. Before the first SendSettings the
  // frame is empty.
  ASSERT_EQ(frame.Length, 120);
  const tBytes bytes(frame.Data, frame.Data + 120);
  const tBytes payload = Cells(tCSMSettings().Encode(110, true));
  EXPECT_EQ(tBytes(bytes.begin(), bytes.begin() + 3), (tBytes{0xA5, 0x5A, 0x02}));
  EXPECT_EQ(tBytes(bytes.begin() + 4, bytes.begin() + 6), (tBytes{0x6E, 0x00}));
  const uint16_t crc = SonarStreamCrc(payload.data(), payload.size());
  // The CRC covers the payload alone and is stored low byte first.
  EXPECT_EQ(bytes[6] | bytes[7] << 8, crc);
  // The header's check byte is the low eight bits of the sum of the other header bytes. The fixed
  // ones add up to 0x16F, so it is 0x6F plus the two CRC bytes, modulo 256. The length's high byte
  // is zero and adds nothing.
  EXPECT_EQ(bytes[3], uint8_t(0xA5 + 0x5A + 0x02 + 0x6E + (crc & 0xFF) + (crc >> 8)));
  EXPECT_EQ(tBytes(bytes.begin() + 8, bytes.begin() + 118), payload);
  EXPECT_EQ(tBytes(bytes.begin() + 118, bytes.end()), (tBytes{0x5A, 0xA5}));

  // A framer takes it as the display's message, the two closing bytes aside.
  tSPIDataProcessing framer;
  // Connected before the bytes are fed, because the framer emits a frame while it is reading them.
  tFrameCollector got(framer);
  Feed(framer, bytes);
  EXPECT_EQ(got.Frames, (std::vector<tReceivedFrame>{{2, payload}}));
  // The module's port does not exist: the frame goes nowhere.
  EXPECT_FALSE(io.Link().Send(frame));
}

}  // namespace
