#pragma once
// The NMEA 0183 sentences the navigation state writes, caught at the
// sentence sink the program gives the serial server, for the tests that
// read what the unit sends: the bodies (without checksum) and their fields.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "events/EventGenerator.h"
#include "events/GPSKV.h"
#include "events/NmeaSentenceSink.h"
#include "kernel/String.h"

// What the sink caught since it was last cleared.
inline std::vector<std::string>& CaughtSentences() {
  static std::vector<std::string> sentences;
  return sentences;
}

// The sentences the navigation state writes now for the mask; the sink is
// taken back afterwards.
inline std::vector<std::string> NavigationSentences(uint32_t mask) {
  CaughtSentences().clear();
  SetNmeaSentenceSink([](const tString& body) { CaughtSentences().push_back(body.ToUtf8().Get()); });
  EventGenerator().Navigation.BuildNmeaOutput(mask);
  SetNmeaSentenceSink(nullptr);
  return CaughtSentences();
}

// A sentence's fields, split at its commas.
inline std::vector<std::string> SentenceFields(const std::string& sentence) {
  std::vector<std::string> fields;
  std::stringstream text(sentence);
  for (std::string field; std::getline(text, field, ',');) fields.push_back(field);
  return fields;
}
