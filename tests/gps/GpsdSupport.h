#pragma once
// Running Debian's gpsd and gpspipe beside a test: a child process ended
// (with the shared memory it left) when the test ends, a free loopback
// port, and the few JSON fields the tests read from gpspipe's reports.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gpsd_support {

// A child process started by the test and ended by its destructor; shared
// memory segments it created are removed once it is gone.
class tChild {
public:
  tChild(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~tChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    RemoveSharedMemoryOf(pid_);
  }
  bool Started() const { return pid_ > 0; }

private:
  // gpsd exports its fixes and time through System V shared memory, which
  // outlives it: remove what this child created and nobody uses.
  static void RemoveSharedMemoryOf(pid_t creator) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      long key = 0, id = 0, perms = 0, size = 0, cpid = 0, lpid = 0, attached = 0;
      if (!(fields >> key >> id >> perms >> size >> cpid >> lpid >> attached)) continue;
      if (cpid == creator && attached == 0) shmctl(static_cast<int>(id), IPC_RMID, nullptr);
    }
  }

  pid_t pid_ = -1;
};

inline int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// True once something accepts connections on the loopback port.
inline bool Listening(int port, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    if (connected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The raw JSON value of "key": in one object's text, or "" when absent.
inline std::string JsonValue(const std::string& object, const std::string& key) {
  const size_t at = object.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 3;
  size_t end = start;
  if (object[start] == '"') {
    end = object.find('"', start + 1);
    return object.substr(start + 1, end - start - 1);
  }
  while (end < object.size() && object[end] != ',' && object[end] != '}') ++end;
  return object.substr(start, end - start);
}

inline double JsonNumber(const std::string& object, const std::string& key) {
  const std::string value = JsonValue(object, key);
  return value.empty() ? NAN : std::stod(value);
}

// gpsd reading the far end of a cable from the unit's port (a thread pumps
// what `near` receives into `far`), with gpspipe writing its reports, all in
// a temporary folder removed at the end. step(round) runs each round,
// pauseMs apart, until gpsd reports a position or the rounds are done;
// gpspipe joins two seconds in.
// Answers the last report with a position, or "" with why in `log`.
template <class tPty>
std::string RunGpsdOnCable(tPty& near, tPty& far, const std::function<void(int)>& step, int rounds,
                           int pauseMs, std::string& log) {
  std::atomic<bool> stop{false};
  std::thread cable([&] {
    while (!stop) {
      const std::vector<uint8_t> bytes = near.Read(4096, 20);
      if (!bytes.empty()) far.Write(std::string(bytes.begin(), bytes.end()));
    }
  });
  char folder[] = "/tmp/gpsdcableXXXXXX";
  const std::string dir = mkdtemp(folder) != nullptr ? folder : "";
  std::string reports;
  if (dir.empty()) {
    log = "no temporary folder";
  } else {
    const int portNumber = FreePort();
    const std::string port = std::to_string(portNumber);
    tChild gpsd({"gpsd", "-N", "-n", "-b", "-S", port, "-F", dir + "/control", "-D", "0", far.path},
                dir + "/gpsd.log");
    if (!gpsd.Started() || !Listening(portNumber, 20)) {
      log = "gpsd did not start: " + ReadFile(dir + "/gpsd.log");
    } else {
      // gpsd reads the device from its start (-n); the client connects
      // after two seconds of it, as one connecting to a running gpsd does.
      // gpsd has then learnt which sentence ends a cycle and reports once a
      // cycle, not after each sentence as it does at first.
      int round = 0;
      for (; round < rounds && round * pauseMs < 2000; ++round) {
        step(round);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      }
      tChild pipe({"gpspipe", "-w", "-o", dir + "/pipe.log", "localhost:" + port}, dir + "/pipe-errors.log");
      for (; pipe.Started() && round < rounds; ++round) {
        step(round);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        reports = ReadFile(dir + "/pipe.log");
        if (reports.find("\"lat\":") != std::string::npos) break;
      }
      log = reports;
    }
  }
  stop = true;
  cable.join();
  if (!dir.empty()) std::filesystem::remove_all(dir);
  std::string tpv;
  std::istringstream lines(reports);
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"class\":\"TPV\"") != std::string::npos && line.find("\"lat\":") != std::string::npos)
      tpv = line;
  return tpv;
}

}  // namespace gpsd_support
