#include "groups/MenuServer.h"

#include <mutex>
#include <vector>

#include "windows/Window.h"

namespace {

constexpr size_t kMaxMenuDepth = 20;

struct tMenuServerState {
  std::mutex Lock;
  std::vector<tPopupItem> Items;
  int32_t Value = 0;
  const void* Records = nullptr;
  tRef<tWindow> Owner;
  std::vector<int32_t> Menus;
};

tMenuServerState& State() {
  static tMenuServerState* state = new tMenuServerState;  // lives to the end of the process
  return *state;
}

}  // namespace

void tMenuServer::CloseAllMenus() {
  std::lock_guard<std::mutex> hold(State().Lock);
  State().Menus.clear();
}

void tMenuServer::OpenMenu(int32_t menu) {
  std::lock_guard<std::mutex> hold(State().Lock);
  if (State().Menus.size() < kMaxMenuDepth) State().Menus.push_back(menu);
}

void tMenuServer::ClearPopup() {
  tRef<tWindow> owner;
  {
    std::lock_guard<std::mutex> hold(State().Lock);
    State().Items.clear();
    State().Records = nullptr;
    owner = std::move(State().Owner);
  }
  // The owner's last handle may go here: outside the lock.
}

void tMenuServer::AddPopupItem(int32_t group, int32_t itemId, int32_t value) {
  std::lock_guard<std::mutex> hold(State().Lock);
  State().Items.push_back({group, itemId, value});
}

void tMenuServer::SetPopupValue(int32_t value) {
  std::lock_guard<std::mutex> hold(State().Lock);
  State().Value = value;
}

void tMenuServer::SetPopupOwner(const void* items, const tRef<tWindow>& owner) {
  tRef<tWindow> previous;
  std::lock_guard<std::mutex> hold(State().Lock);
  State().Records = items;
  previous = std::move(State().Owner);
  State().Owner = owner;
}

tRef<tWindow> tMenuServer::PopupOwner() {
  std::lock_guard<std::mutex> hold(State().Lock);
  return State().Owner;
}

int32_t tMenuServer::PopupItemCount() {
  std::lock_guard<std::mutex> hold(State().Lock);
  return int32_t(State().Items.size());
}

tPopupItem tMenuServer::PopupItemAt(int32_t index) {
  std::lock_guard<std::mutex> hold(State().Lock);
  if (index < 0 || size_t(index) >= State().Items.size()) return {};
  return State().Items[size_t(index)];
}

int32_t tMenuServer::PopupValue() {
  std::lock_guard<std::mutex> hold(State().Lock);
  return State().Value;
}

int32_t tMenuServer::OpenMenuCount() {
  std::lock_guard<std::mutex> hold(State().Lock);
  return int32_t(State().Menus.size());
}

int32_t tMenuServer::OpenMenuAt(int32_t index) {
  std::lock_guard<std::mutex> hold(State().Lock);
  if (index < 0 || size_t(index) >= State().Menus.size()) return -1;
  return State().Menus[size_t(index)];
}

void tMenuServer::ClearEntries() {}
