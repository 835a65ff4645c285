#pragma once
// The table of the other devices on the bus: address, NAME from its address
// claim, whether it was heard lately or answered a request, and when it last
// sent anything but a claim. A binary search tree over a fixed array, keyed
// by address. Ageing asks devices not heard for 30 s for their claim, one
// per step; the entries that stay silent are dropped by the compaction 2 s
// after a pass.
//
// Belongs to one tN2kStack: its thread owns it.

#include <cstdint>

class tN2kAddressTable {
public:
  static constexpr int kEntries = 253;
  // A device not heard for this long is asked for its address claim.
  static constexpr uint32_t kSilentMs = 30000;
  // How long after a completed pass the unanswered entries are dropped.
  static constexpr uint32_t kCompactAfterMs = 2000;
  // An unfinished pass goes on this much later.
  static constexpr uint32_t kStepDelayMs = 50;

  struct tEntry {
    uint8_t Address = 255;
    uint8_t Name[8] = {};
    uint8_t Answered = 0;
    uint8_t Spare = 255;  // nothing reads it
    uint32_t Time = 0;    // stack clock of its last message other than a claim
    int16_t Parent = -1;
    int16_t Left = -1;  // lower addresses
    int16_t Right = -1;
  };

  // Sends an ISO request for the address claim to an address; true when the
  // request was queued.
  using tRequestClaim = bool (*)(void* context, uint8_t address);

  // Empties the table; the first ageing pass comes firstPassInMs later.
  void Clear(uint32_t now, uint32_t firstPassInMs);
  // A claim was received from address: its NAME is noted (a new device is
  // entered when there is room).
  void NoteClaim(uint8_t address, const uint8_t name[8], uint32_t now);
  // Any other message from address: refreshes the device's time; its NAME,
  // or null when it is not in the table.
  const uint8_t* NoteMessage(uint8_t address, uint32_t now);
  // The next pass comes inMs from now (after a bus-off ends).
  void ScheduleAgeing(uint32_t now, uint32_t inMs) { lastAgeing_ = now - kSilentMs + inMs; }
  void ClearAgeingDone() { ageingDone_ = false; }
  // Ageing and compaction, from the port service.
  void Age(uint32_t now, tRequestClaim request, void* context);

  int Count() const { return count_; }
  const tEntry& At(int index) const { return entries_[index]; }
  // The entry of an address, or null.
  const tEntry* Find(uint8_t address) const;

private:
  int16_t Search(uint8_t address, int16_t& last) const;
  void Link(int16_t index, int16_t under);
  bool AgeingStep(uint32_t now, tRequestClaim request, void* context);
  void Compact();

  tEntry entries_[kEntries];
  uint8_t count_ = 0;
  int16_t root_ = -1;
  uint32_t lastAgeing_ = 0;
  uint8_t cursor_ = 0;
  bool ageingDone_ = false;
  bool compacted_ = false;
};
