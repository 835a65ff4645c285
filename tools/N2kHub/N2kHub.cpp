/*
 * Joins TCP clients on this host, lines of text from an input, and an optional SocketCAN interface
 * into one bus. Open must succeed before Serve is called; each Serve makes a single poll and
 * handles what is ready, so the caller has to repeat it. Frames from all three sources end in
 * Relay, which logs them and passes them on to everyone but their origin. The client list grows
 * and shrinks during this work, which fixes the order of the steps in Serve.
 */
#include "N2kHub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

uint64_t WallMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

tN2kHub::~tN2kHub() {
  if (listener_ >= 0) close(listener_);
}

// Only a failure of the listening socket makes this return false. A SocketCAN interface that does
// not open is reported on stderr, and the hub runs without the bridge.
bool tN2kHub::Open(const tOptions& options, std::string& why) {
  interface_ = options.InterfaceName;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    why = std::strerror(errno);
    return false;
  }
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.Port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this host only
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0) {
    why = "127.0.0.1:" + std::to_string(options.Port) + ": " + std::strerror(errno);
    close(listener_);
    // Marks the socket as closed, so the destructor does not close the same descriptor again.
    listener_ = -1;
    return false;
  }
  // Reads the port back from the socket, because asking for port 0 lets the system choose one.
  socklen_t size = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  if (!options.SocketCan.empty() && !can_.Open(options.SocketCan.c_str()))
    std::fprintf(stderr, "N2kHub: no bridge to SocketCAN interface %s: %s\n", options.SocketCan.c_str(),
                 std::strerror(can_.LastError()));
  return true;
}

void tN2kHub::Serve(int timeoutMs) {
  // Slots 0 to 2 are fixed as listener, input and CAN; client i sits in slot 3 + i. The slots stay
  // in place even when a source is absent, or the indexes below would shift.
  std::vector<pollfd> watch;
  watch.push_back({listener_, POLLIN, 0});
  watch.push_back({input_, POLLIN, 0});  // a negative descriptor is left out
  watch.push_back({can_.IsOpen() ? can_.Handle() : -1, POLLIN, 0});
  for (const auto& client : clients_) {
    // Room to write is asked for only while output is waiting. An idle socket is nearly always
    // writable, and poll would otherwise return at once each time.
    const short events = static_cast<short>(POLLIN | (client->Link.HasPending() ? POLLOUT : 0));
    watch.push_back({client->Link.Handle(), events, 0});
  }
  if (poll(watch.data(), watch.size(), timeoutMs) <= 0) return;
  // Clients first, by index from the end, so that removing one keeps the
  // indexes of those not yet served.
  for (size_t i = clients_.size(); i-- > 0;) {
    const short seen = watch[3 + i].revents;
    if (seen & POLLOUT) clients_[i]->Link.FinishPending();
    // Hang-ups and errors also go to ReadClient, since its receive call is what finds the link
    // closed and removes the client.
    if (seen & (POLLIN | POLLHUP | POLLERR)) ReadClient(i);
  }
  // Accepting comes after the client loop because new clients have no slot in watch; added
  // earlier, they would be looked up past its end.
  if (watch[0].revents & POLLIN) Accept();
  if (watch[1].revents & (POLLIN | POLLHUP)) ReadInput();
  if (watch[2].revents & POLLIN) ReadCan();
}

void tN2kHub::Accept() {
  // Takes everyone in the queue. The listener does not block, so accept4 fails once the queue is
  // empty, and that ends the loop.
  for (;;) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0) return;
    auto client = std::make_unique<tClient>();
    client->Link.Adopt(fd);
    clients_.push_back(std::move(client));
    std::fprintf(stderr, "N2kHub: client from port %u joined (%zu on the bus)\n", ntohs(peer.sin_port),
                 clients_.size());
  }
}

void tN2kHub::ReadClient(size_t index) {
  tClient& client = *clients_[index];
  uint8_t record[kCanRecordSize];
  for (;;) {
    const tCanReceive result = client.Link.ReceiveRecord(record);
    if (result == tCanReceive::Nothing) return;
    if (result == tCanReceive::Closed) {
      // Erasing destroys the client that the reference above names, so the function must return
      // without touching it again.
      clients_.erase(clients_.begin() + static_cast<long>(index));
      std::fprintf(stderr, "N2kHub: a client left (%zu on the bus)\n", clients_.size());
      return;
    }
    tHubFrame frame;
    UnpackCanRecord(record, frame.Identifier, frame.Data);
    frame.Identifier &= 0x1FFFFFFF;
    frame.Length = 8;  // the record does not carry the length
    NoteClaim(client, frame);
    Relay(frame, &client, true);
  }
}

// Warns when two connections claim the same NAME. Identifier 18EEFF10 shifted and masked gives
// 0EE00 and counts as a claim; 19EEFF10 has the data page bit set, gives 1EE00 and is passed over.
void tN2kHub::NoteClaim(tClient& client, const tHubFrame& frame) {
  // An address claim: PGN 60928, data page 0 and PDU format 0xEE, the NAME
  // in its 8 bytes. With the data page set, PDU format 0xEE is PGN 126464,
  // the PGN lists, whose last frames two units of one kind send alike.
  if (((frame.Identifier >> 8) & 0x1FF00) != 0x0EE00) return;
  uint64_t name = 0;
  // The lowest byte comes first on the bus, so the loop starts from the last: 00 11 22 33 44 55 66
  // 77 becomes 7766554433221100.
  for (int i = 7; i >= 0; --i) name = name << 8 | frame.Data[i];
  // Units may repeat a claim. The same NAME from the same connection returns early, so a clash is
  // not counted and printed again at each repeat.
  const bool again = client.Claimed && client.Name == name;
  client.Claimed = true;
  client.Name = name;
  if (again) return;
  for (const auto& other : clients_) {
    if (other.get() == &client || !other->Claimed || other->Name != name) continue;
    ++nameClashes_;
    std::fprintf(stderr,
                 "N2kHub: two connections claim NAME %016llX; give each emulator its own serial number "
                 "(EMU_N2K_SERIAL or [NMEA 2000] SerialNumber)\n",
                 static_cast<unsigned long long>(name));
    return;
  }
}

void tN2kHub::ReadInput() {
  char buffer[4096];
  const ssize_t got = read(input_, buffer, sizeof buffer);
  if (got <= 0) {
    input_ = -1;  // the input ended; the hub goes on
    return;
  }
  // A read can end in the middle of a line; the rest waits here until a later read brings its
  // newline.
  inputBuffer_.append(buffer, static_cast<size_t>(got));
  size_t newline;
  while ((newline = inputBuffer_.find('\n')) != std::string::npos) {
    const std::string line = inputBuffer_.substr(0, newline);
    inputBuffer_.erase(0, newline + 1);
    std::string why;
    if (line.find_first_not_of(" \t\r") != std::string::npos && !SendLine(line, why))
      std::fprintf(stderr, "N2kHub: %s: %s\n", line.c_str(), why.c_str());
  }
  if (inputBuffer_.size() > 4096) inputBuffer_.clear();  // no line is that long
}

bool tN2kHub::SendLine(const std::string& line, std::string& why) {
  tHubFrame frame;
  if (!ParseCansendLine(line, frame, why)) return false;
  // With no sender to leave out, the frame reaches every client as well as the CAN interface.
  Relay(frame, nullptr, true);
  return true;
}

void tN2kHub::ReadCan() {
  tSocketCanFrame in;
  while (can_.Read(in) == tSocketCanResult::Done) {
    if (!in.Extended) continue;  // the bus speaks 29-bit identifiers only
    tHubFrame frame;
    frame.Identifier = in.Identifier;
    frame.Length = in.Length;
    std::memcpy(frame.Data, in.Data, 8);
    // Passing false keeps the frame from being written back to the interface it came from.
    Relay(frame, nullptr, false);
  }
}

void tN2kHub::Relay(const tHubFrame& frame, const tClient* from, bool toCan) {
  if (log_ != nullptr) {
    std::fprintf(log_, "%s\n", FormatCandumpLine(WallMicroseconds(), interface_, frame).c_str());
    std::fflush(log_);
  }
  uint8_t data[8];
  // A record has no length field and carries eight bytes in every case, so the unused ones are
  // filled with FF: a frame of three bytes goes out with five FF behind them. The log line above
  // still shows the three.
  std::memset(data, 0xFF, sizeof data);
  std::memcpy(data, frame.Data, frame.Length > 8 ? 8 : frame.Length);
  uint8_t record[kCanRecordSize];
  PackCanRecord(frame.Identifier, data, record);
  for (auto& client : clients_) {
    if (client.get() == from) continue;
    if (client->Link.SendRecord(record) == tCanSend::Full && !client->Warned) {
      // Limits the message to one for this client; sending is still tried for each later frame.
      client->Warned = true;
      std::fprintf(stderr, "N2kHub: a client reads too slowly; frames for it are dropped\n");
    }
  }
  if (toCan && can_.IsOpen()) {
    tSocketCanFrame out;
    out.Identifier = frame.Identifier;
    out.Extended = true;
    out.Length = frame.Length;
    std::memcpy(out.Data, data, 8);
    can_.Write(out);
  }
}
