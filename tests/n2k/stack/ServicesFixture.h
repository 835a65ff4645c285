#pragma once
// Stacks with their display services on the in-process bus: the services'
// tick with the stack's, calls made inside a given stack, and the makers'
// proprietary messages as scripted devices send them.

#include "StackFixture.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/Services.h"

namespace n2ktest {

struct tServicesFixture : tBusFixture {
  // Runs f with the node's stack as the active one, as the node's own
  // handlers and hooks run.
  template <typename F>
  static void On(tNode& node, F f) {
    tN2kStackEntry entry(*node.Stack);
    f();
  }
  // Steps every node, then its services, once per tick.
  static void Tick(std::vector<tNode*> nodes, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Now += 35;
      for (tNode* node : nodes) {
        node->Step();
        node->Stack->Services().Tick();
      }
    }
  }
  // A message of the makers (code 1857) with the bytes after the code.
  static std::vector<uint8_t> Makers(std::vector<uint8_t> rest) {
    return std::vector<uint8_t>{0x41, 0x9F} + rest;
  }
};

}  // namespace n2ktest
