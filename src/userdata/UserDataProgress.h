#pragma once
// Progress of a user-data save or load across its selected sections: each
// selected section is numbered by the selected ones before it, and its items
// report their percent within it.
//
// A value on the stack of one request on the "DataSearch" task.

#include <bit>
#include <cstdint>

#include "kernel/MailAddress.h"
#include "search/UserDataTransfer.h"

class tUserDataProgress {
public:
  tUserDataProgress(int32_t flags, bool saving, tMailAddress requester)
      : flags_(flags & 15), saving_(saving), requester_(requester) {}

  int32_t Sections() const { return std::popcount(static_cast<uint32_t>(flags_)); }
  // The selected sections before bit.
  int32_t IndexOf(int32_t bit) const { return std::popcount(static_cast<uint32_t>(flags_ & (bit - 1))); }
  bool Selected(int32_t bit) const { return (flags_ & bit) != 0; }
  void Post(int32_t bit, int32_t percentOfSection) const {
    if (saving_)
      PostSaveProgress(Sections(), IndexOf(bit), percentOfSection, requester_);
    else
      PostLoadProgress(Sections(), IndexOf(bit), percentOfSection, requester_);
  }
  // Item i of n; a part p of whole in its parent (route r of routes).
  void PostItem(int32_t bit, int32_t i, int32_t n) const { Post(bit, n > 0 ? i * 100 / n : 0); }
  void PostPart(int32_t bit, int32_t i, int32_t n, int32_t part, int32_t parts) const {
    if (n <= 0 || parts <= 0) return;
    Post(bit, (i * 100 / n + part * 100) / parts);
  }

private:
  int32_t flags_;
  bool saving_;
  tMailAddress requester_;
};
