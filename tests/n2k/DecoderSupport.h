#pragma once
// The independent NMEA 2000 decoder the interoperability tests read the
// bus program's log with (canboat's analyzerjs, installed into the build
// tree by tests/n2k/interop/install-decoder.sh; the ctest n2k.Interop names
// its folder in N2K_DECODER_DIR). Its messages come back with their fields
// flattened by tests/n2k/interop/flatten.js.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "TreePaths.h"

namespace n2ktest {

struct tDecodedMessage {
  uint32_t Pgn = 0;
  int Source = -1;
  int Destination = -1;
  std::map<std::string, std::string> Fields;  // "N<number>" or "S<text>"

  bool Has(const std::string& path) const { return Fields.count(path) != 0; }
  bool Number(const std::string& path, double& value) const {
    auto it = Fields.find(path);
    if (it == Fields.end() || it->second.empty() || it->second[0] != 'N') return false;
    value = std::strtod(it->second.c_str() + 1, nullptr);
    return true;
  }
  std::string Text(const std::string& path) const {
    auto it = Fields.find(path);
    return it == Fields.end() || it->second.empty() ? "" : it->second.substr(1);
  }
};

// The decoder's program when the ctest named its folder and node runs;
// otherwise empty, with why.
inline std::string DecoderProgram(std::string& why) {
  const char* folder = std::getenv("N2K_DECODER_DIR");
  if (folder == nullptr) {
    why = "runs as the ctest n2k.Interop, which installs the decoder first";
    return "";
  }
  const std::string analyzer =
      std::string(folder) + "/node_modules/@canboat/canboatjs/dist/bin/analyzerjs.js";
  if (!std::filesystem::exists(analyzer) || std::system("node --version >/dev/null 2>&1") != 0) {
    why = "the decoder (npm @canboat/canboatjs 3.20.0) or node is not installed in " + std::string(folder);
    return "";
  }
  return analyzer;
}

// Every message the decoder reads in a candump log. Messages it has no
// layout for (the makers' proprietary PGNs) come as well, with their maker
// and industry codes and their bytes ("Data", hex; a fast packet's bytes run
// on into the padding, so compare the leading ones).
inline std::vector<tDecodedMessage> Decode(const std::filesystem::path& log, const std::string& analyzer) {
  const std::string command = "node " + analyzer + " --no-enums --show-non-matches --file " + log.string() +
                              " 2>/dev/null | node " + (FwSourceDir() + "/tests/n2k/interop/flatten.js");
  std::vector<tDecodedMessage> messages;
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) return messages;
  char buffer[8192];
  tDecodedMessage message;
  while (std::fgets(buffer, sizeof buffer, output)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("message\t", 0) == 0) {
      message = tDecodedMessage();
      std::sscanf(line.c_str() + 8, "%u\t%d\t%d", &message.Pgn, &message.Source, &message.Destination);
    } else if (line == "end") {
      messages.push_back(message);
    } else {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) message.Fields[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  pclose(output);
  return messages;
}

// Whether the decoder's number is ours, to the decoder's own rounding.
inline bool SameNumber(double decoded, double ours) {
  return std::fabs(decoded - ours) <= 1e-9 * std::max(1.0, std::fabs(ours));
}

}  // namespace n2ktest
