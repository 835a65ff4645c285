#pragma once
// A window factory that stands in for the real one under the group manager
// (tests and benchmarks): it makes a small resource object per window,
// refuses the pairs it is told to, reports the slot bytes it is given per
// pair and records every command, default-menu store and package event.
//
// Its records are guarded by its own mutex: the group manager calls it from
// its task and from threads that add built windows.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "groups/GroupWindowFactory.h"
#include "kernel/ResourceID.h"
#include "storage/values/DataIdent.h"
#include "windows/Window.h"
#include "windows/WindowKey.h"

class tFakeWindow : public tResourceObject {
public:
  explicit tFakeWindow(const tInt32Pair& pair) : Pair(pair) {}
  void OnLastClient() override { ++LastClients; }

  tInt32Pair Pair;
  std::vector<int32_t> Commands;
  int32_t LastClients = 0;
};

class tFakeWindowFactory : public tGroupWindowFactory {
public:
  struct tBytes {
    uint8_t Focusable = 1;
    uint8_t Reprogrammable = 0;
    uint8_t FullScreen = 0;
  };
  struct tCommand {
    tInt32Pair Pair;
    int32_t Command;
  };

  using tKey = std::pair<int32_t, int32_t>;
  static tKey KeyOf(const tInt32Pair& pair) { return {pair.First, pair.Second}; }

  void Refuse(const tInt32Pair& pair) { refused_[KeyOf(pair)] = true; }
  void SetBytes(const tInt32Pair& pair, tBytes bytes) { bytes_[KeyOf(pair)] = bytes; }
  void RefuseShow(bool refuse) { refuseShow_ = refuse; }
  // The covers-the-screen byte a window of that pair reports once it has
  // laid itself out (without one it reports nothing).
  void CoversOnceOpen(const tInt32Pair& pair, uint8_t covers) { coversOnceOpen_[KeyOf(pair)] = covers; }

  int32_t CreateWindow(const tResourceID& parent, const tInt32Pair& pair, tShortPair position,
                       tShortPair size, int32_t language, const tDeviceDataIdent& dataSource, tWindowKey& key,
                       uint8_t& focusable, uint8_t& reprogrammable, uint8_t& fullScreen,
                       const tRef<tAdditionalWindowCreationParameters>& parameters) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++createCalls_;
    if (OnCreate) OnCreate(pair);
    if (refused_.count(KeyOf(pair))) return 4;
    tRef<tFakeWindow> window = tRef<tFakeWindow>::New(pair);
    if (!window) return 4;
    tResourceServer::Attach(tRef<tResourceObject>(window), key.Window);
    key.Sequence = nextSequence_++;
    const auto found = bytes_.find(KeyOf(pair));
    const tBytes bytes = found != bytes_.end() ? found->second : tBytes();
    focusable = bytes.Focusable;
    reprogrammable = bytes.Reprogrammable;
    fullScreen = bytes.FullScreen;
    Created.push_back(window);
    return 0;
  }

  int32_t ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refuseShow_) return 5;
    tResourceServer::Attach(tRef<tResourceObject>(window), key.Window);
    key.Sequence = nextSequence_++;
    return 0;
  }

  void CallWindowMethod(const tResourceID& id, int32_t command, int32_t a, int32_t b) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tInt32Pair pair{-1, -1};
    if (auto* fake = dynamic_cast<tFakeWindow*>(id.Object())) {
      fake->Commands.push_back(command);
      pair = fake->Pair;
    } else if (auto* window = dynamic_cast<tWindow*>(id.Object())) {
      pair = window->ResourceId;
    }
    Commands.push_back({pair, command});
  }

  bool WindowCoversScreen(const tResourceID& id, uint8_t& covers) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* fake = dynamic_cast<tFakeWindow*>(id.Object());
    if (!fake) return false;
    const auto found = coversOnceOpen_.find(KeyOf(fake->Pair));
    if (found == coversOnceOpen_.end()) return false;
    covers = found->second;
    return true;
  }

  void StoreDefaultMenus(bool reset) override {
    ++DefaultMenuStores;
    if (OnStoreDefaultMenus) OnStoreDefaultMenus();
  }

  void OnPackageEvent(int32_t packageType, tMailAddress address) override {
    std::lock_guard<std::mutex> lock(mutex_);
    PackageEvents.push_back(packageType);
  }

  // Commands given to windows of that pair, in order.
  std::vector<int32_t> CommandsTo(const tInt32Pair& pair) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int32_t> commands;
    for (const tCommand& c : Commands)
      if (c.Pair.First == pair.First && c.Pair.Second == pair.Second) commands.push_back(c.Command);
    return commands;
  }
  // Windows of that pair the factory made.
  int32_t CreatedOf(const tInt32Pair& pair) {
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t n = 0;
    for (const tRef<tFakeWindow>& window : Created)
      n += window->Pair.First == pair.First && window->Pair.Second == pair.Second;
    return n;
  }
  int32_t CreateCalls() const { return createCalls_; }
  // Drops the records (the windows live on while the group manager holds
  // them).
  void ClearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    Commands.clear();
    Created.clear();
    createCalls_ = 0;
  }

  std::vector<tRef<tFakeWindow>> Created;
  std::vector<tCommand> Commands;
  std::vector<int32_t> PackageEvents;
  int32_t DefaultMenuStores = 0;
  void (*OnStoreDefaultMenus)() = nullptr;
  // Called as a window is asked for, under the factory's lock: it may read
  // Created but call nothing of the factory.
  std::function<void(const tInt32Pair&)> OnCreate;

private:
  std::mutex mutex_;
  std::map<tKey, bool> refused_;
  std::map<tKey, tBytes> bytes_;
  std::map<tKey, uint8_t> coversOnceOpen_;
  bool refuseShow_ = false;
  int32_t nextSequence_ = 1;
  int32_t createCalls_ = 0;
};

// Installs a fake factory for a scope.
class tFakeFactoryScope {
public:
  explicit tFakeFactoryScope(tFakeWindowFactory& factory) { tGroupWindowFactory::Install(&factory); }
  ~tFakeFactoryScope() { tGroupWindowFactory::Install(nullptr); }
  tFakeFactoryScope(const tFakeFactoryScope&) = delete;
  tFakeFactoryScope& operator=(const tFakeFactoryScope&) = delete;
};
