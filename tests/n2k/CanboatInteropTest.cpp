// Interoperability: two stacks talk through the bus program; its candump
// log is decoded by an independent NMEA 2000 decoder (canboat's analyzerjs,
// pinned, installed by tests/n2k/interop/install-decoder.sh) and every field
// it finds must equal, as a number, what our frame layouts put there.
//
// Runs as the ctest n2k.Interop, which names the decoder's folder in
// N2K_DECODER_DIR after installing it; skipped when it cannot run.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProcessSupport.h"
#include "n2k/stack/N2kStack.h"

using namespace n2ktest;

namespace {

uint32_t Clock = 0;
uint32_t TestClock() { return Clock; }

constexpr uint8_t kA = 35;
constexpr uint8_t kB = 36;
constexpr uint32_t kTransferPgn = 126998;  // PDU2: the transport frames name it whole

// One line of the decoder's JSON output, read for the few keys compared.
struct tDecoded {
  std::string Line;
  bool Number(const std::string& key, double& value) const {
    const size_t at = Line.find("\"" + key + "\":");
    if (at == std::string::npos) return false;
    const char* start = Line.c_str() + at + key.size() + 3;
    char* end = nullptr;
    value = std::strtod(start, &end);
    return end != start;
  }
  std::string Text(const std::string& key) const {
    const size_t at = Line.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 4;
    return Line.substr(start, Line.find('"', start) - start);
  }
};

// What a frame of ours must decode to.
struct tExpectation {
  std::string Id;  // the decoder's name for the PGN or frame kind
  uint8_t Source;
  std::string Field;
  double Value;
};

struct tStation {
  tN2kStack Stack;
  N2kSourceDescriptor Descriptor;
  void Start(uint8_t address, const N2kNameFields& fields) {
    Stack.Transport().SetLibraryNames("/nonexistent/a.so", "/nonexistent/b.so");
    Stack.CanSetTimeHook(&TestClock);
    Stack.Init();
    Descriptor.Address = address;
    N2kJoinName(fields, Descriptor.Name);
    ASSERT_EQ(Stack.SetProductInfo(&Descriptor, nullptr, 1), kN2kOk);
  }
  void Step() {
    Stack.TimerTick();
    Stack.BusCheck();
  }
};

void RunBoth(tStation& a, tStation& b, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    Clock += 35;
    a.Step();
    b.Step();
    SleepMilliseconds(2);  // the bus program is another process
  }
}

// The product information in its byte layout, texts padded with blanks.
std::vector<uint8_t> ProductInformation(const N2kProductInfo& info) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(info.Version), static_cast<uint8_t>(info.Version >> 8),
                                static_cast<uint8_t>(info.ProductCode),
                                static_cast<uint8_t>(info.ProductCode >> 8)};
  for (const char* text : {info.ModelId, info.SoftwareVersion, info.ModelVersion, info.SerialCode}) {
    std::string padded(text);
    padded.resize(32, ' ');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
  }
  bytes.push_back(info.CertificationLevel);
  bytes.push_back(info.LoadEquivalency);
  return bytes;
}

TEST(CanboatInterop, TheDecoderReadsOurFramesAsWeWroteThem) {
  const char* folder = std::getenv("N2K_DECODER_DIR");
  if (folder == nullptr) GTEST_SKIP() << "runs as the ctest n2k.Interop, which installs the decoder first";
  const std::string analyzer =
      std::string(folder) + "/node_modules/@canboat/canboatjs/dist/bin/analyzerjs.js";
  if (!fs::exists(analyzer) || std::system("node --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the decoder (npm @canboat/canboatjs 3.20.0) or node is not installed in " << folder;

  char pattern[] = "/tmp/n2k-interop.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  const std::string address = StartHub(root, hub);
  ASSERT_FALSE(address.empty());
  setenv("EMU_N2K_TCP", address.c_str(), 1);

  const N2kNameFields nameA{0x1ABCD, 1857, 3, 17, 150, 80, 9, 4, 1};
  const N2kNameFields nameB{0x00042, 140, 0, 0, 130, 25, 0, 4, 1};
  tStation a;
  tStation b;
  a.Start(kA, nameA);
  b.Start(kB, nameB);
  unsetenv("EMU_N2K_TCP");
  ASSERT_EQ(a.Stack.Transport().Kind(), 1);
  static std::vector<std::vector<uint8_t>> received;
  N2kReceiveHandler handler{0, [](N2kMsg* m) { received.emplace_back(m->Data, m->Data + m->Length); }};
  b.Stack.RegisterReceive(0, kTransferPgn, 0, &handler);
  RunBoth(a, b, 40);
  ASSERT_EQ(a.Stack.GetClaimedAddress(0, 0), kA);
  ASSERT_EQ(b.Stack.GetClaimedAddress(0, 0), kB);

  // An ISO request, a fast packet, a broadcast and a connection transfer.
  ASSERT_EQ(a.Stack.SendIsoRequest(0, 0, 126996, kB), kN2kOk);
  N2kProductInfo info;
  info.Version = 2100;
  info.ProductCode = 24758;
  std::snprintf(info.ModelId, 32, "%s", "Velto-7m Display");
  std::snprintf(info.SoftwareVersion, 32, "%s", "2.0.2.dev.0  LN594E");
  std::snprintf(info.SerialCode, 32, "%s", "0");
  info.CertificationLevel = 1;
  info.LoadEquivalency = 3;
  const std::vector<uint8_t> product = ProductInformation(info);
  N2kMsg* message = nullptr;
  ASSERT_EQ(a.Stack.TakeBuffer(kN2kFastPacket, &message), kN2kOk);
  message->SourceIndex = 0;
  message->Priority = 6;
  message->Pgn = 126996;
  message->Length = static_cast<uint16_t>(product.size());
  std::memcpy(message->Data, product.data(), product.size());
  uint8_t sequence = 0;
  ASSERT_EQ(a.Stack.QueueFastPacket(&message, &sequence), kN2kOk);
  RunBoth(a, b, 5);

  for (uint8_t destination : {kN2kGlobal, kB}) {
    int16_t result = 1;
    ASSERT_EQ(a.Stack.TakeBuffer(kN2kMultiPacket, &message), kN2kOk);
    message->SourceIndex = 0;
    message->Priority = 6;
    message->Pgn = kTransferPgn;
    message->Length = destination == kN2kGlobal ? 9 : 20;
    for (int i = 0; i < message->Length; ++i) message->Data[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(a.Stack.QueueMultiPacket(0, &message, destination, &result), kN2kOk);
    for (int i = 0; i < 200 && result == kN2kTransferUnderWay; ++i) RunBoth(a, b, 1);
    ASSERT_EQ(result, kN2kOk) << int(destination);
    // The receiver frees its one buffer when it hands the message on.
    RunBoth(a, b, 5);
  }
  RunBoth(a, b, 5);
  ASSERT_EQ(received.size(), 2u);
  End(hub);

  // Decode the log.
  const std::string command = "node " + analyzer + " --no-enums --file " + (root / "hub.log").string();
  FILE* output = popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::vector<tDecoded> decoded;
  char buffer[8192];
  while (std::fgets(buffer, sizeof buffer, output)) decoded.push_back({buffer});
  pclose(output);
  ASSERT_FALSE(decoded.empty()) << ReadAll(root / "hub.log");

  std::vector<tExpectation> expected;
  for (const auto& [source, name] : {std::pair{kA, nameA}, std::pair{kB, nameB}}) {
    const std::string id = "isoAddressClaim";
    expected.push_back({id, source, "Unique Number", double(name.UniqueNumber)});
    expected.push_back({id, source, "Manufacturer Code", double(name.ManufacturerCode)});
    expected.push_back({id, source, "Device Instance Lower", double(name.InstanceLower)});
    expected.push_back({id, source, "Device Instance Upper", double(name.InstanceUpper)});
    expected.push_back({id, source, "Device Function", double(name.Function)});
    expected.push_back({id, source, "Device Class", double(name.DeviceClass)});
    expected.push_back({id, source, "System Instance", double(name.SystemInstance)});
    expected.push_back({id, source, "Industry Group", double(name.IndustryGroup)});
    expected.push_back({id, source, "Arbitrary address capable", double(name.SelfConfigurable)});
  }
  expected.push_back({"isoRequest", kA, "PGN", 126996});
  expected.push_back({"isoRequest", kA, "dst", kB});
  expected.push_back({"productInformation", kA, "NMEA 2000 Version", info.Version / 1000.0});
  expected.push_back({"productInformation", kA, "Product Code", double(info.ProductCode)});
  expected.push_back({"productInformation", kA, "Certification Level", double(info.CertificationLevel)});
  expected.push_back({"productInformation", kA, "Load Equivalency", double(info.LoadEquivalency)});
  const std::string bam = "isoTransportProtocolConnectionManagementBroadcastAnnounce";
  expected.push_back({bam, kA, "Message size", 9});
  expected.push_back({bam, kA, "Packets", 2});
  expected.push_back({bam, kA, "PGN", kTransferPgn});
  const std::string rts = "isoTransportProtocolConnectionManagementRequestToSend";
  expected.push_back({rts, kA, "Message size", 20});
  expected.push_back({rts, kA, "Packets", 3});
  expected.push_back({rts, kA, "PGN", kTransferPgn});
  expected.push_back({rts, kA, "dst", kB});
  const std::string cts = "isoTransportProtocolConnectionManagementClearToSend";
  expected.push_back({cts, kB, "Max packets", 2});
  expected.push_back({cts, kB, "PGN", kTransferPgn});
  const std::string eom = "isoTransportProtocolConnectionManagementEndOfMessage";
  expected.push_back({eom, kB, "Total message size", 20});
  expected.push_back({eom, kB, "Total number of frames received", 3});
  expected.push_back({eom, kB, "PGN", kTransferPgn});

  for (const tExpectation& e : expected) {
    int seen = 0;
    for (const tDecoded& line : decoded) {
      double source = -1;
      if (line.Text("id") != e.Id || !line.Number("src", source) || source != e.Source) continue;
      ++seen;
      double value = 0;
      ASSERT_TRUE(line.Number(e.Field, value)) << e.Id << " has no " << e.Field << ": " << line.Line;
      EXPECT_DOUBLE_EQ(value, e.Value) << e.Id << " " << e.Field << ": " << line.Line;
    }
    EXPECT_GT(seen, 0) << "no " << e.Id << " from " << int(e.Source);
  }
  // The texts, and the packets of both transfers in their order.
  for (const tDecoded& line : decoded) {
    if (line.Text("id") == "productInformation") {
      EXPECT_EQ(line.Text("Model ID"), "Velto-7m Display");
      EXPECT_EQ(line.Text("Software Version Code"), "2.0.2.dev.0  LN594E");
    }
  }
  std::vector<int> packets;
  for (const tDecoded& line : decoded) {
    double sid = 0;
    if (line.Text("id") == "isoTransportProtocolDataTransfer" && line.Number("SID", sid))
      packets.push_back(int(sid));
  }
  EXPECT_EQ(packets, (std::vector<int>{1, 2, 1, 2, 3}));
  fs::remove_all(root);
}

}  // namespace
