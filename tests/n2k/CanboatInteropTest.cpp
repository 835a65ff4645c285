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

#include "DecoderSupport.h"
#include "ProcessSupport.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "stack/PgnFrameTable.h"
#include "stack/StackFixture.h"

using namespace n2ktest;

namespace {

// Both stacks read this one counter through TestClock, and RunBoth alone advances it. It is not
// reset between tests, so a test may rely on the time that passes but not on the value it starts
// from.
uint32_t Clock = 0;
uint32_t TestClock() { return Clock; }

constexpr uint8_t kA = 35;
constexpr uint8_t kB = 36;
constexpr uint32_t kTransferPgn = 126998;  // PDU2: the transport frames name it whole

// One line of the decoder's JSON output, read for the few keys compared.
struct tDecoded {
  std::string Line;
  // Searches the raw text for the quoted key and a colon, and the first match in the line wins,
  // nested or not. The offset 3 covers two quotes and the colon: for "src" the number starts 6
  // characters after the match. A quoted value or null gives false, because strtod then consumes
  // nothing.
  bool Number(const std::string& key, double& value) const {
    const size_t at = Line.find("\"" + key + "\":");
    if (at == std::string::npos) return false;
    const char* start = Line.c_str() + at + key.size() + 3;
    char* end = nullptr;
    value = std::strtod(start, &end);
    return end != start;
  }
  // The opening quote of the value is part of the pattern, so a key holding a number is not
  // matched and gives an empty text, the same as a missing key.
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

// One unit on the bus: a stack and the descriptor whose address is handed to it. Call Start before
// Send or Step. Its ASSERTs, like those of Send, leave only the helper and not the test, so the
// tests check the claimed addresses themselves.
struct tStation {
  tN2kStack Stack;
  N2kSourceDescriptor Descriptor;
  void Start(uint8_t address, const N2kNameFields& fields, const N2kProductInfo* product = nullptr) {
    // Both paths name nothing that exists, so no library can be loaded from them, whatever is
    // installed on the machine.
    Stack.Transport().SetLibraryNames("/nonexistent/a.so", "/nonexistent/b.so");
    Stack.CanSetTimeHook(&TestClock);
    Stack.Init();
    Descriptor.Address = address;
    N2kJoinName(fields, Descriptor.Name);
    ASSERT_EQ(Stack.SetProductInfo(&Descriptor, product, 1), kN2kOk);
  }
  // Queues a message of the kind given (single frame or fast packet).
  void Send(uint8_t kind, uint8_t priority, uint32_t pgnField, const std::vector<uint8_t>& data) {
    // The buffer belongs to the stack: it is taken here, filled in place and given back by
    // queueing. The data must fit the buffer of the given kind, since the copy below does not
    // check it.
    N2kMsg* message = nullptr;
    ASSERT_EQ(Stack.TakeBuffer(kind, &message), kN2kOk);
    message->SourceIndex = 0;
    message->Priority = priority;
    message->Pgn = pgnField;
    message->Length = static_cast<uint16_t>(data.size());
    std::memcpy(message->Data, data.data(), data.size());
    ASSERT_EQ(kind == kN2kFastPacket ? Stack.QueueFastPacket(&message, &Sequence)
                                     : Stack.QueueSingleFrame(&message),
              kN2kOk);
  }
  // Shared by all fast packets that Send queues for this station, so it must live as long as the
  // station and not be a local of Send.
  uint8_t Sequence = 0;
  void Step() {
    Stack.TimerTick();
    Stack.BusCheck();
  }
};

// Moves the common clock by 35 a round and steps A before B. The real pause gives the bus program
// time to pass the frames on: 40 rounds are 1400 on the clock but only about 80 ms of waiting.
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
  // The two numbers go low byte first: version 2100 (0x0834) becomes 34 08, product code 24758
  // (0x60B6) becomes B6 60.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(info.Version), static_cast<uint8_t>(info.Version >> 8),
                                static_cast<uint8_t>(info.ProductCode),
                                static_cast<uint8_t>(info.ProductCode >> 8)};
  for (const char* text : {info.ModelId, info.SoftwareVersion, info.ModelVersion, info.SerialCode}) {
    std::string padded(text);
    // Brings each text to exactly 32 bytes, cutting a longer one; an empty text becomes 32 blanks.
    // The fields after it depend on this fixed width.
    padded.resize(32, ' ');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
  }
  // These two bytes follow 4 bytes of numbers and 4 x 32 of text, which makes 134 in all.
  bytes.push_back(info.CertificationLevel);
  bytes.push_back(info.LoadEquivalency);
  return bytes;
}

// Station A sends one of each kind of traffic to B over a real bus program. After the bus is
// stopped, its log goes through the decoder, and the expectations are built from the same
// variables that filled the frames.
TEST(CanboatInterop, TheDecoderReadsOurFramesAsWeWroteThem) {
  const char* folder = std::getenv("N2K_DECODER_DIR");
  if (folder == nullptr) GTEST_SKIP() << "runs as the ctest n2k.Interop, which installs the decoder first";
  const std::string analyzer =
      std::string(folder) + "/node_modules/@canboat/canboatjs/dist/bin/analyzerjs.js";
  // The script must exist and node must run: a non-zero status from the shell also leads to the
  // skip.
  if (!fs::exists(analyzer) || std::system("node --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the decoder (npm @canboat/canboatjs 3.20.0) or node is not installed in " << folder;

  // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/n2k-interop.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  pid_t hub = -1;
  // Declared before the hub is started, so that an ASSERT that returns early still runs its
  // destructor.
  const tChildGuard hubGuard{hub};
  const std::string address = StartHub(root, hub);
  ASSERT_FALSE(address.empty());
  // Set only while the two stations start, and removed right after, so that nothing later in this
  // process inherits the address of a hub that has ended.
  setenv("EMU_N2K_TCP", address.c_str(), 1);

  // A's nine values all differ and none is zero, so two swapped fields would show. B has three
  // zeros, which checks that empty fields decode as 0.
  const N2kNameFields nameA{0x1ABCD, 1857, 3, 17, 150, 80, 9, 4, 1};
  const N2kNameFields nameB{0x00042, 140, 0, 0, 130, 25, 0, 4, 1};
  tStation a;
  tStation b;
  a.Start(kA, nameA);
  b.Start(kB, nameB);
  unsetenv("EMU_N2K_TCP");
  ASSERT_EQ(a.Stack.Transport().Kind(), 1);
  // Static because the handler's lambda captures nothing and could not use an ordinary local
  // variable. The handler copies the bytes out, since the message buffer goes back to the stack.
  static std::vector<std::vector<uint8_t>> received;
  N2kReceiveHandler handler{0, [](N2kMsg* m) { received.emplace_back(m->Data, m->Data + m->Length); }};
  b.Stack.RegisterReceive(0, kTransferPgn, 0, &handler);
  // The address claims need time on the bus; the two checks below make sure that both stations got
  // the address they asked for before anything else is sent.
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
  // The two levels differ, 1 and 3, so that a swap of the last two bytes would be noticed.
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
    // The stack reports progress through this variable, so it must stay in scope until the
    // transfer has ended; the loop below waits on it.
    int16_t result = 1;
    ASSERT_EQ(a.Stack.TakeBuffer(kN2kMultiPacket, &message), kN2kOk);
    message->SourceIndex = 0;
    message->Priority = 6;
    message->Pgn = kTransferPgn;
    // A transport packet carries 7 data bytes: 9 bytes need 2 packets (7 + 2) and 20 need 3 (7 + 7
    // + 6). The expected packet counts below follow from these lengths.
    message->Length = destination == kN2kGlobal ? 9 : 20;
    for (int i = 0; i < message->Length; ++i) message->Data[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(a.Stack.QueueMultiPacket(0, &message, destination, &result), kN2kOk);
    // Gives up after 200 rounds, 7000 on the clock; a transfer still under way then fails the
    // check that follows.
    for (int i = 0; i < 200 && result == kN2kTransferUnderWay; ++i) RunBoth(a, b, 1);
    ASSERT_EQ(result, kN2kOk) << int(destination);
    // The receiver frees its one buffer when it hands the message on.
    RunBoth(a, b, 5);
  }
  RunBoth(a, b, 5);
  // One message from the broadcast and one from the connection transfer: B's handler must have got
  // both.
  ASSERT_EQ(received.size(), 2u);
  // The hub is stopped before its log is read, so that the log no longer grows under the decoder.
  End(hub);

  // Decode the log.
  const std::string command = "node " + analyzer + " --no-enums --file " + (root / "hub.log").string();
  FILE* output = popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::vector<tDecoded> decoded;
  // Each entry must hold a whole line, because the key search works on one line at a time; the
  // buffer takes lines of up to 8191 characters.
  char buffer[8192];
  while (std::fgets(buffer, sizeof buffer, output)) decoded.push_back({buffer});
  pclose(output);
  ASSERT_FALSE(decoded.empty()) << ReadAll(root / "hub.log");

  std::vector<tExpectation> expected;
  for (const auto& [source, name] : {std::pair{kA, nameA}, std::pair{kB, nameB}}) {
    const std::string id = "isoAddressClaim";
    expected.push_back({id, source, "Unique Number", double(name.UniqueNumber)});
    // Coded fields like this one are compared as numbers, hence the --no-enums in the command:
    // Number cannot read a quoted name.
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
  // The destination is a key of the frame and not a field of the PGN, but Number searches the
  // whole line and finds both alike.
  expected.push_back({"isoRequest", kA, "dst", kB});
  // The frame carries the version in thousandths, so 2100 must be read as 2.1.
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
  // The comparison below applies to every matching line, so each clear to send from B must say 2,
  // although the transfer has 3 packets.
  expected.push_back({cts, kB, "Max packets", 2});
  expected.push_back({cts, kB, "PGN", kTransferPgn});
  const std::string eom = "isoTransportProtocolConnectionManagementEndOfMessage";
  expected.push_back({eom, kB, "Total message size", 20});
  expected.push_back({eom, kB, "Total number of frames received", 3});
  expected.push_back({eom, kB, "PGN", kTransferPgn});

  // A frame may appear in the log more than once, as claims can. Each line with the same id and
  // source must carry the expected value, and at least one such line must exist.
  for (const tExpectation& e : expected) {
    int seen = 0;
    for (const tDecoded& line : decoded) {
      double source = -1;
      if (line.Text("id") != e.Id || !line.Number("src", source) || source != e.Source) continue;
      ++seen;
      double value = 0;
      // A missing field ends the test here; otherwise the comparison below would run on a value
      // that was never read.
      ASSERT_TRUE(line.Number(e.Field, value)) << e.Id << " has no " << e.Field << ": " << line.Line;
      EXPECT_DOUBLE_EQ(value, e.Value) << e.Id << " " << e.Field << ": " << line.Line;
    }
    EXPECT_GT(seen, 0) << "no " << e.Id << " from " << int(e.Source);
  }
  // The texts, and the packets of both transfers in their order.
  for (const tDecoded& line : decoded) {
    // The model text is 16 characters and went out with 16 blanks behind it. The decoder has to
    // drop that padding but keep the double blank inside the software version.
    if (line.Text("id") == "productInformation") {
      EXPECT_EQ(line.Text("Model ID"), "Velto-7m Display");
      EXPECT_EQ(line.Text("Software Version Code"), "2.0.2.dev.0  LN594E");
    }
  }
  // Numbering starts again at 1 with each transfer. The broadcast had ended before the connection
  // transfer was queued, so its 1, 2 comes first and 1, 2, 3 follows without mixing.
  std::vector<int> packets;
  for (const tDecoded& line : decoded) {
    double sid = 0;
    if (line.Text("id") == "isoTransportProtocolDataTransfer" && line.Number("SID", sid))
      packets.push_back(int(sid));
  }
  EXPECT_EQ(packets, (std::vector<int>{1, 2, 1, 2, 3}));
  // Reached only when no ASSERT has returned early, so after such a failure the folder and its log
  // are still there to look at.
  fs::remove_all(root);
}

// Every standard PGN of the frame table, sent as written, and a unit's
// answers to requests: the decoder must read the numbers we read.
TEST(CanboatInterop, TheFrameTableAndTheStacksAnswersDecodeAsWeReadThem) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;

  char pattern[] = "/tmp/n2k-interop.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  const std::string address = StartHub(root, hub);
  ASSERT_FALSE(address.empty());
  setenv("EMU_N2K_TCP", address.c_str(), 1);

  // A asks; B answers with its product information, a registration it
  // refuses requests for, and a receive handler.
  N2kProductInfo product;
  product.Version = 2100;
  product.ProductCode = 7980;
  N2kCopyText(product.ModelId, "Velto-7x ZQM Display", 32);
  N2kCopyText(product.SoftwareVersion, "2.0.2.dev.0  LN594E", 32);
  N2kCopyText(product.SerialCode, "0", 32);
  product.CertificationLevel = 1;
  product.LoadEquivalency = 1;
  tStation a;
  tStation b;
  a.Start(kA, N2kNameFields{0x1ABCD, 1857, 3, 17, 150, 80, 9, 4, 1});
  // Only B is given product information, since it is the one asked for it.
  b.Start(kB, N2kNameFields{0x00042, 140, 0, 0, 130, 25, 0, 4, 1}, &product);
  unsetenv("EMU_N2K_TCP");
  // This registration makes 65290 a PGN that B knows but refuses, unlike 130999, which it does not
  // know at all. The answers to the two must differ in their control value.
  N2kTransmitRegistration refused;
  refused.Pgn = 65290;
  refused.Interval = kN2kIntervalRefused;
  refused.Fill = [](N2kTransmitRegistration*, N2kMsg* message) { message->Length = 0; };
  b.Stack.RegisterTransmit(&refused);
  N2kReceiveHandler handler{0, [](N2kMsg*) {}};
  b.Stack.RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  RunBoth(a, b, 40);
  ASSERT_EQ(a.Stack.GetClaimedAddress(0, 0), kA);
  ASSERT_EQ(b.Stack.GetClaimedAddress(0, 0), kB);

  std::vector<const tFrameRow*> rows;
  for (const tFrameRow& row : FrameTable()) {
    // Rows without expected fields are not sent either, so the remembered rows match the messages
    // sent one to one.
    if (row.Decoded.empty()) continue;
    a.Send(row.Kind, row.Priority, N2kPgnTo(row.Pgn, row.Destination), row.Bytes);
    RunBoth(a, b, 2);
    rows.push_back(&row);
  }
  // One request for each kind of answer: the product information, the two PGN lists, the refused
  // registration and the unknown PGN. B's answers are expected in this order.
  for (uint32_t pgn : {126996u, 126464u, 65290u, 130999u})
    ASSERT_EQ(a.Stack.SendIsoRequest(0, 0, pgn, kB), kN2kOk);
  // Equal to the request in the next test except for the last two bytes, which ask for a product
  // code that is not B's. B must then only acknowledge, with parameter code 3, and send no second
  // product message.
  const std::vector<uint8_t> otherCode = Hex("00 14 F0 01 FF FF FF FF FF FF 01 02 D2 04");
  a.Send(kN2kFastPacket, 3, N2kPgnTo(126208, kB), otherCode);
  RunBoth(a, b, 10);
  End(hub);

  const std::vector<tDecodedMessage> decoded = Decode(root / "hub.log", analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(root / "hub.log");
  auto check = [](const tDecodedMessage& message, const std::vector<tDecoderField>& fields,
                  const std::string& what) {
    // An expected text, when not empty, decides the kind of comparison; otherwise the field is
    // compared as a number. Failures do not stop the loop, so one run shows every wrong field.
    for (const tDecoderField& field : fields) {
      double number = 0;
      if (!field.Text.empty())
        EXPECT_EQ(message.Text(field.Path), field.Text) << what << ": " << field.Path;
      else if (!message.Number(field.Path, number))
        ADD_FAILURE() << what << ": no number " << field.Path << " (" << message.Text(field.Path) << ")";
      else
        EXPECT_TRUE(SameNumber(number, field.Number))
            << what << ": " << field.Path << " " << number << " for " << field.Number;
    }
  };
  // The table's messages, in the order sent.
  size_t next = 0;
  for (const tDecodedMessage& message : decoded) {
    // The size check comes first because it protects rows[next]. Other messages from A, such as
    // its address claim, are passed over. If a row is missing, next stays on it, and the failure
    // message below names it.
    if (next == rows.size() || message.Source != kA || message.Pgn != rows[next]->Pgn) continue;
    EXPECT_EQ(message.Destination, rows[next]->Destination) << rows[next]->Name;
    check(message, rows[next]->Decoded, rows[next]->Name);
    ++next;
  }
  EXPECT_EQ(next, rows.size()) << "the decoder did not read " << (next < rows.size() ? rows[next]->Name : "");

  // B's answers.
  const std::vector<uint32_t> transmitList = {59392,  59904,  60160, 60416, 60928,
                                              126464, 126208, 65290, 126996};
  // The last entry comes from the handler registered above, just as 65290 stands in the transmit
  // list through its registration, although requests for it are refused.
  const std::vector<uint32_t> receiveList = {59392, 59904, 60160, 60416, 65240, 60928, 126208, 130311};
  std::vector<std::string> seen;
  for (const tDecodedMessage& message : decoded) {
    if (message.Source != kB) continue;
    double value = 0;
    switch (message.Pgn) {
      case 126996:
        seen.push_back("product");
        check(message,
              {{"NMEA 2000 Version", 2.1},
               {"Product Code", 7980},
               {"Model ID", 0, "Velto-7x ZQM Display"},
               {"Software Version Code", 0, "2.0.2.dev.0  LN594E"},
               {"Certification Level", 1},
               {"Load Equivalency", 1}},
              "product information");
        break;
      case 126464: {
        ASSERT_TRUE(message.Number("Function Code", value));
        seen.push_back(value == 0 ? "transmit list" : "receive list");
        const std::vector<uint32_t>& list = value == 0 ? transmitList : receiveList;
        EXPECT_EQ(message.Destination, kA);
        // The order counts: entry i of the expected list is looked up at the path list.i.PGN.
        for (size_t i = 0; i < list.size(); ++i)
          check(message, {{"list." + std::to_string(i) + ".PGN", double(list[i])}}, seen.back());
        break;
      }
      case 59392:
        ASSERT_TRUE(message.Number("PGN", value));
        seen.push_back("no to " + std::to_string(int(value)));
        check(message, {{"Control", value == 65290 ? 2.0 : 1.0}}, seen.back());
        break;
      case 126208:
        seen.push_back("group function acknowledgement");
        check(message,
              {{"PGN", 126996},
               {"PGN error code", 0},
               {"Transmission interval/Priority error code", 0},
               {"Number of Parameters", 1},
               {"list.0.Parameter", 3}},
              seen.back());
        break;
      // B's other traffic, its address claim for example, is no answer and must not enter the
      // sequence compared below.
      default: break;
    }
  }
  // Compares order and number at once: a missing, repeated or additional answer of these kinds
  // fails.
  EXPECT_EQ(seen, (std::vector<std::string>{"product", "transmit list", "receive list", "no to 65290",
                                            "no to 130999", "group function acknowledgement"}));
  fs::remove_all(root);
}

// A group-function request too long for one frame goes by the transport
// protocol as a standard sender writes it (the PGN with destination byte 0
// in the request to send); the unit answers it as it answers one frame.
TEST(CanboatInterop, ARequestByTransportIsAnsweredAndEverythingDecodes) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;

  char pattern[] = "/tmp/n2k-interop.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  pid_t hub = -1;
  const tChildGuard hubGuard{hub};
  const std::string address = StartHub(root, hub);
  ASSERT_FALSE(address.empty());
  setenv("EMU_N2K_TCP", address.c_str(), 1);
  N2kProductInfo product;
  product.Version = 2100;
  product.ProductCode = 7980;
  N2kCopyText(product.ModelId, "Velto-7x ZQM Display", 32);
  tStation a;
  tStation b;
  a.Start(kA, N2kNameFields{0x1ABCD, 1857, 3, 17, 150, 80, 9, 4, 1});
  b.Start(kB, N2kNameFields{0x00042, 140, 0, 0, 130, 25, 0, 4, 1}, &product);
  unsetenv("EMU_N2K_TCP");
  RunBoth(a, b, 40);
  ASSERT_EQ(a.Stack.GetClaimedAddress(0, 0), kA);
  ASSERT_EQ(b.Stack.GetClaimedAddress(0, 0), kB);

  // Product code 7980 (field 2) asked of B, 14 bytes: two packets.
  const std::vector<uint8_t> request = Hex("00 14 F0 01 FF FF FF FF FF FF 01 02 2C 1F");
  // Filled by hand because Send queues only single frames and fast packets.
  N2kMsg* message = nullptr;
  ASSERT_EQ(a.Stack.TakeBuffer(kN2kMultiPacket, &message), kN2kOk);
  message->SourceIndex = 0;
  message->Priority = 3;
  message->Pgn = N2kPgnTo(126208, kB);
  message->Length = static_cast<uint16_t>(request.size());
  std::memcpy(message->Data, request.data(), request.size());
  int16_t result = 1;
  ASSERT_EQ(a.Stack.QueueMultiPacket(0, &message, kB, &result), kN2kOk);
  for (int i = 0; i < 200 && result == kN2kTransferUnderWay; ++i) RunBoth(a, b, 1);
  ASSERT_EQ(result, kN2kOk);
  // B can answer only after it has the whole request, so the bus must run on after A's transfer is
  // done.
  RunBoth(a, b, 10);
  End(hub);

  const std::vector<tDecodedMessage> decoded = Decode(root / "hub.log", analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(root / "hub.log");
  std::vector<std::string> seen;
  for (const tDecodedMessage& m : decoded) {
    double value = 0;
    if (m.Pgn == 60416) {
      // Connection management names the PGN itself, whoever sends it.
      const std::string kind = m.Text("Group Function Code");
      seen.push_back(kind);
      double pgn = 0;
      // 126208 is 0x1ED00, with a low byte of 0. A addressed the message through N2kPgnTo, yet the
      // PGN named inside the connection frames must not contain B's address.
      EXPECT_TRUE(m.Number("PGN", pgn) && pgn == 126208) << kind << " names PGN " << pgn;
      // Only the request to send goes from A to B; the clear to send and the end of message come
      // back to A.
      EXPECT_EQ(m.Destination, kind == "RTS" ? kB : kA) << kind;
    } else if (m.Pgn == 126208 && m.Source == kB) {
      seen.push_back("acknowledgement");
      EXPECT_EQ(m.Destination, kA);
      // The value counts only if Number has just read it: the && keeps a number left from an
      // earlier field from passing.
      EXPECT_TRUE(m.Number("PGN", value) && value == 126996);
      EXPECT_TRUE(m.Number("PGN error code", value) && value == 0);
      EXPECT_TRUE(m.Number("Number of Parameters", value) && value == 1);
      // The requested product code is B's own, so the parameter code is 0 here, against 3 in the
      // test before, and the product information follows.
      EXPECT_TRUE(m.Number("list.0.Parameter", value) && value == 0);
    } else if (m.Pgn == 126996 && m.Source == kB) {
      seen.push_back("product");
      EXPECT_TRUE(m.Number("Product Code", value) && value == 7980);
      EXPECT_EQ(m.Text("Model ID"), "Velto-7x ZQM Display");
    }
  }
  // A single clear to send is enough, since the 14 bytes make just two packets. The
  // acknowledgement must come before the product information.
  EXPECT_EQ(seen, (std::vector<std::string>{"RTS", "CTS", "EOM", "acknowledgement", "product"}))
      << ReadAll(root / "hub.log");
  fs::remove_all(root);
}

}  // namespace
