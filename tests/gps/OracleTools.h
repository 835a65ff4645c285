#pragma once
// Runs the reference tools the geodesy tests compare against: cs2cs
// (Debian's proj-bin) and GeoConvert and GeodSolve (geographiclib-tools),
// installed from scripts/packages.txt. A test whose tool is missing skips
// with the package to install.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

inline bool ToolInstalled(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_TOOL(tool, package) \
  if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed (Debian package " package ")"

// The tool's output lines for the given input lines (one run, lines in
// order). The command line is the test's own text.
inline std::vector<std::string> RunTool(const std::string& command, const std::vector<std::string>& input) {
  char name[] = "/tmp/fw-oracle-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  std::string text;
  for (const std::string& line : input) text += line + "\n";
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  std::vector<std::string> lines;
  FILE* pipe = popen((command + " < " + name + " 2>&1").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe != nullptr) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    pclose(pipe);
  }
  unlink(name);
  EXPECT_EQ(lines.size(), input.size()) << command;
  return lines;
}

// The whitespace-separated numbers of a line.
inline std::vector<double> Numbers(const std::string& line) {
  std::istringstream stream(line);
  std::vector<double> values;
  double value = 0.0;
  while (stream >> value) values.push_back(value);
  return values;
}
