/*
 * Turns the text of a script into a tPeerScript or refuses it with a reason. ParseLine cuts the
 * comment, picks the statement by its first word and passes the same stream on to the readers, so
 * these must run in the order of the words. The first bad line ends the parse, and ParsePeerScript
 * puts its number before the reason. A repeated name, product or address replaces the earlier one,
 * while messages, answers and instance commands add up. The peer copies message bytes without
 * checking their number and relies on the limits kept here.
 */
#include "PeerScript.h"

#include "n2k/stack/N2kApi.h"

#include <cstdlib>
#include <sstream>

namespace {

// The longest text of the product information, without its NUL.
constexpr size_t kTextLength = sizeof(N2kProductInfo::ModelId) - 1;
// Faster repeats than this would crowd the bus for nothing a test needs.
constexpr uint32_t kShortestPeriod = 10;
// An hour in milliseconds, far below the 2^31 at which the signed time comparison in
// tN2kPeer::Step would turn around.
constexpr uint32_t kLongestWait = 3600000;

// Takes one word of decimal digits, from 0 to most. value stays as it was when the word is missing
// or refused.
bool ReadNumber(std::istringstream& in, uint32_t most, uint32_t& value) {
  std::string word;
  // Ten digits are enough for every 32-bit number and cannot overflow the 64-bit read, so
  // 9999999999 arrives whole and fails against most instead of being cut down to a smaller number.
  if (!(in >> word) || word.empty() || word.size() > 10) return false;
  // strtoull would accept a sign and turn -1 into a huge number, so nothing but digits may pass.
  if (word.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long read = std::strtoull(word.c_str(), nullptr, 10);
  if (read > most) return false;
  value = static_cast<uint32_t>(read);
  return true;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool ReadBytes(std::istringstream& in, std::vector<uint8_t>& bytes, std::string& why) {
  std::string word;
  while (in >> word) {
    // Pairs may be joined or apart: 01 0203 gives three bytes, but 0 1 is refused because a blank
    // may not split a pair.
    if (word.size() % 2 != 0) {
      why = "bytes come in pairs of hex digits";
      return false;
    }
    for (size_t i = 0; i < word.size(); i += 2) {
      if (!IsHexDigit(word[i]) || !IsHexDigit(word[i + 1])) {
        why = "not a hex byte: " + word.substr(i, 2);
        return false;
      }
      bytes.push_back(static_cast<uint8_t>(std::strtoul(word.substr(i, 2).c_str(), nullptr, 16)));
    }
  }
  if (bytes.empty() || bytes.size() > kN2kFastPacketSize) {
    why = "a message has 1 to 223 bytes";
    return false;
  }
  return true;
}

// The rest of the line, blanks around it dropped.
bool ReadText(std::istringstream& in, char* out, std::string& why) {
  std::string text;
  std::getline(in, text);
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t\r");
  text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  if (text.empty() || text.size() > kTextLength) {
    why = "a text has 1 to 32 characters";
    return false;
  }
  N2kCopyText(out, text.c_str(), kTextLength + 1);
  return true;
}

bool ReadName(std::istringstream& in, N2kNameFields& name, std::string& why) {
  uint32_t unique = 0, maker = 0, function = 0, deviceClass = 0;
  if (!ReadNumber(in, 0x1FFFFF, unique) || !ReadNumber(in, 2047, maker) || !ReadNumber(in, 255, function) ||
      !ReadNumber(in, 127, deviceClass)) {
    why = "name needs unique number (to 2097151), maker (to 2047), function (to 255) and class (to 127)";
    return false;
  }
  uint32_t optional[3] = {0, 0, 4};
  constexpr uint32_t kMost[3] = {255, 15, 7};
  for (int i = 0; i < 3; ++i) {
    // Blanks are skipped first so that the end of the line can be told from a bad number: fields
    // left out keep their defaults (0, 0 and 4), a wrong one is an error.
    if (in >> std::ws, in.eof()) break;
    if (!ReadNumber(in, kMost[i], optional[i])) {
      why = "instance goes to 255, system instance to 15, industry group to 7";
      return false;
    }
  }
  // The instance splits into three low and five high bits: 19 becomes 3 and 2. The casts lose
  // nothing because of the limits checked above.
  name = N2kNameFields{unique,
                       static_cast<uint16_t>(maker),
                       static_cast<uint8_t>(optional[0] & 7),
                       static_cast<uint8_t>(optional[0] >> 3),
                       static_cast<uint8_t>(function),
                       static_cast<uint8_t>(deviceClass),
                       static_cast<uint8_t>(optional[1]),
                       static_cast<uint8_t>(optional[2]),
                       1};
  return true;
}

// PGNs the peer's own stack speaks for it: a script sending them would
// fight its own address claim or transfers.
bool IsStackOwned(uint32_t pgn) {
  return pgn == kPgnAddressClaim || pgn == kPgnTransportData || pgn == kPgnTransportConnection ||
         pgn == kPgnCommandedAddress;
}

bool ReadMessage(std::istringstream& in, bool repeats, tPeerMessage& message, std::string& why) {
  message.Repeats = repeats;
  uint32_t priority = 0;
  // The lower bound holds only for repeats: a wait of 0 is accepted and sends right at the claim,
  // a period of 5 is refused.
  if (!ReadNumber(in, kLongestWait, message.Milliseconds) ||
      (repeats && message.Milliseconds < kShortestPeriod)) {
    why = repeats ? "a period runs from 10 to 3600000 ms" : "a wait runs to 3600000 ms";
    return false;
  }
  if (!ReadNumber(in, 7, priority) || !ReadNumber(in, 0x1FFFF, message.Pgn)) {
    why = "priority (to 7) and PGN (to 131071) expected";
    return false;
  }
  // The low byte of such a PGN is the place of the destination, which is filled in when the
  // message is sent: 0xEA00 passes, 0xEA05 does not.
  if (N2kIsPdu1(message.Pgn) && (message.Pgn & 0xFF) != 0) {
    why = "a destination-addressed PGN ends in a zero byte";
    return false;
  }
  if (IsStackOwned(message.Pgn)) {
    why = "the peer's stack sends this PGN itself";
    return false;
  }
  message.Priority = static_cast<uint8_t>(priority);
  return ReadBytes(in, message.Bytes, why);
}

bool ParseLine(const std::string& line, tPeerScript& script, bool& named, std::string& why) {
  // Without a # find gives npos and the whole line is kept. A # also ends a product, software or
  // serial text, so these cannot contain one.
  std::istringstream in(line.substr(0, line.find('#')));
  std::string keyword;
  if (!(in >> keyword)) return true;
  uint32_t number = 0;
  if (keyword == "name") {
    named = true;
    return ReadName(in, script.Name, why);
  }
  if (keyword == "product") {
    if (!ReadNumber(in, 0xFFFF, number)) {
      why = "product code (to 65535) expected";
      return false;
    }
    script.Product.ProductCode = static_cast<uint16_t>(number);
    return ReadText(in, script.Product.ModelId, why);
  }
  if (keyword == "software") return ReadText(in, script.Product.SoftwareVersion, why);
  if (keyword == "serial") return ReadText(in, script.Product.SerialCode, why);
  if (keyword == "address") {
    if (!ReadNumber(in, kN2kLastAddress, number)) {
      why = "an address runs to 251";
      return false;
    }
    script.Address = static_cast<uint8_t>(number);
    return true;
  }
  if (keyword == "answer") {
    tPeerMessage message;
    uint32_t priority = 0;
    if (!ReadNumber(in, 7, priority) || !ReadNumber(in, 0x1FFFF, message.Pgn) || N2kIsPdu1(message.Pgn) ||
        IsStackOwned(message.Pgn)) {
      why = "answer needs a priority (to 7) and a PGN to everyone that the stack does not send";
      return false;
    }
    message.Priority = static_cast<uint8_t>(priority);
    if (!ReadBytes(in, message.Bytes, why)) return false;
    // The peer registers its answers as single frames, which hold no more than eight bytes.
    if (message.IsFastPacket()) {
      why = "an answer is one frame";
      return false;
    }
    script.Answers.push_back(message);
    return true;
  }
  if (keyword == "instance-command") {
    if (!ReadNumber(in, 0x1FFFF, number) || (number != 65287 && number != 65290)) {
      why = "instance-command takes 65287 or 65290";
      return false;
    }
    script.InstanceCommands.push_back(number);
    return true;
  }
  if (keyword == "every" || keyword == "after") {
    tPeerMessage message;
    if (!ReadMessage(in, keyword == "every", message, why)) return false;
    script.Messages.push_back(std::move(message));
    return true;
  }
  why = "unknown statement " + keyword.substr(0, 20);
  return false;
}

}  // namespace

bool ParsePeerScript(const std::string& text, tPeerScript& script, std::string& why) {
  // Nothing of an earlier script stays. After a failure the script holds whatever was read up to
  // the error.
  script = tPeerScript();
  // NMEA 2000 version 2.100, as the unit's own product information says.
  script.Product.Version = 2100;
  script.Product.CertificationLevel = 1;
  script.Product.LoadEquivalency = 1;
  std::istringstream lines(text);
  std::string line;
  bool named = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string reason;
    if (!ParseLine(line, script, named, reason)) {
      why = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
  }
  // Checked after the last line because the name may stand anywhere in the script.
  if (!named) {
    why = "the script names no device (a name line)";
    return false;
  }
  return true;
}
