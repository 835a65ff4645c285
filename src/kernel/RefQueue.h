#pragma once
// A doubly linked queue of counted nodes that carry their own two links, so
// queueing allocates nothing (mailbox message queues, the COM ports' send
// queues, the flash programmer's jobs).
//
// The queue's owner guards it (the kernel lock for mailbox queues); every
// link change is a counted handle assignment. A node is in at most one queue
// at a time. By default a node's links are its members `next` and
// `previous` (both tRef<Node>); specialise tRefQueueLinks otherwise.

#include <cstdint>

#include "kernel/Ref.h"

template <class Node>
struct tRefQueueLinks {
  static tRef<Node>& Next(Node& node) { return node.next; }
  static tRef<Node>& Previous(Node& node) { return node.previous; }
};

template <class Node, class Links = tRefQueueLinks<Node>>
class tRefQueue {
public:
  tRefQueue() = default;
  ~tRefQueue() {
    Clear();
    head_.Clear();
    tail_.Clear();
  }
  tRefQueue(const tRefQueue&) = delete;
  tRefQueue& operator=(const tRefQueue&) = delete;

  void PushBack(const tRef<Node>& node) {
    if (!node) return;
    Links::Previous(*node) = tail_;
    Links::Next(*node).Clear();
    if (tail_)
      Links::Next(*tail_) = node;
    else
      head_ = node;
    tail_ = node;
    ++count_;
  }

  // Takes the first node into out (whose previous object is released); out
  // is empty when the queue was empty.
  void PopFront(tRef<Node>& out) {
    out = head_;
    if (!out) return;
    head_ = Links::Next(*out);
    Links::Next(*out).Clear();
    if (head_)
      Links::Previous(*head_).Clear();
    else
      tail_.Clear();
    --count_;
  }

  // A counted copy of the first node's handle (empty when the queue is).
  void PeekFront(tRef<Node>& out) const { out = head_; }

  // Removes a node from anywhere in the queue.
  void Unlink(const tRef<Node>& node) {
    if (!node) return;
    tRef<Node> keep = node;  // the node may lose its last queue handle below
    tRef<Node> previous = Links::Previous(*keep);
    tRef<Node> next = Links::Next(*keep);
    if (previous) Links::Next(*previous) = next;
    if (next) Links::Previous(*next) = previous;
    if (head_ == keep) head_ = next;
    if (tail_ == keep) tail_ = previous;
    Links::Next(*keep).Clear();
    Links::Previous(*keep).Clear();
    --count_;
  }

  // Releases every node, from the tail, so that no release recurses along
  // the chain.
  void Clear() {
    while (tail_) {
      tRef<Node> node = tail_;
      tail_ = Links::Previous(*node);
      Links::Previous(*node).Clear();
      Links::Next(*node).Clear();
    }
    head_.Clear();
    count_ = 0;
  }

  int32_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  const tRef<Node>& Head() const { return head_; }
  const tRef<Node>& Tail() const { return tail_; }

private:
  int32_t count_ = 0;
  tRef<Node> head_;
  tRef<Node> tail_;
};
