#pragma once
// The script a scripted bus device plays (tools/N2kPeer, data/n2k/*.txt):
// who it is and what it sends. One statement a line, '#' starts a comment:
//
//   name UNIQUE MAKER FUNCTION CLASS [INSTANCE [SYSTEM [INDUSTRY]]]
//   product CODE MODEL ID...        (the rest of the line, 32 characters at most)
//   software TEXT...                (software version code)
//   serial TEXT...                  (serial code)
//   address N                       (the address it claims first, 0..251)
//   every MS PRIORITY PGN BYTES...  (sent every MS milliseconds from the claim on)
//   after MS PRIORITY PGN BYTES...  (sent once, MS milliseconds after the claim)
//   answer PRIORITY PGN BYTES...    (sent whenever another device asks for the PGN)
//   instance-command PGN            (65287 or 65290: the maker's command 0 to
//                                    this address sets the device instance, and
//                                    the peer claims again with its new NAME)
//
// Bytes are hexadecimal, in pairs, with blanks anywhere between pairs; more
// than eight make a fast packet. Messages go to every device.

#include <cstdint>
#include <string>
#include <vector>

#include "n2k/stack/N2kTypes.h"

struct tPeerMessage {
  bool Repeats = false;  // every, not after
  uint32_t Milliseconds = 0;
  uint8_t Priority = 0;
  uint32_t Pgn = 0;
  std::vector<uint8_t> Bytes;
  bool IsFastPacket() const { return Bytes.size() > kN2kSingleFrameSize; }
};

struct tPeerScript {
  N2kNameFields Name{};
  N2kProductInfo Product;
  uint8_t Address = 0;
  std::vector<tPeerMessage> Messages;
  std::vector<tPeerMessage> Answers;
  std::vector<uint32_t> InstanceCommands;
};

// Reads a whole script. False, with the line and why, for anything outside
// the statements above or their ranges; a script without a name is refused.
bool ParsePeerScript(const std::string& text, tPeerScript& script, std::string& why);
