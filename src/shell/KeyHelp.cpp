#include "shell/KeyHelp.h"

#include <algorithm>

#include "shell/KeyButtons.h"

namespace {

// The unit's keys in the order the help names them, by key code. The
// waypoint key is left out: the keyboard still gives it (F3, X), but no
// page of any model acts on it, so offering it would only send the user to
// a key that does nothing.
struct tHelpKey {
  int32_t KeyCode;
  const char* Name;
};
constexpr tHelpKey kHelpKeys[] = {{kKeyEnter, "ENT"}, {kKeyExit, "EXIT"},    {kKeyPages, "PAGES"},
                                  {kKeyMenu, "MENU"}, {kKeyZoomOut, "ZOUT"}, {kKeyZoomIn, "ZIN"},
                                  {kKeyPower, "PWR"}};
// The rocker's four directions share one row.
constexpr int32_t kArrowCodes[] = {kKeyUpArrow, kKeyDownArrow, kKeyLeftArrow, kKeyRightArrow};
constexpr const char* kArrowsName = "Arrows";

// The shell's own shortcuts (Ctrl with a letter).
struct tShortcut {
  const char* Keys;
  const char* Does;
};
constexpr tShortcut kShortcuts[] = {
    {"Ctrl+C", "Copy the screen to the clipboard"},
    {"Ctrl+K", "Show or hide this key help"},
    {"Ctrl+Q", "Quit (the unit saves its settings)"},
};

constexpr int kColumnGap = 2;

// The distinct PC keys of the rows of one unit key: the named keys first,
// then the letters that stand for them too.
std::vector<int> VirtualKeysOf(int32_t keyCode) {
  std::vector<int> keys;
  for (int i = 0; i < kKeyButtonRowCount; ++i) {
    const tKeyButtonRow& row = KeyButtonRows[i];
    if (row.Id == 0 || row.KeyCode != keyCode) continue;
    for (int key : {row.VirtualKey1, row.VirtualKey2})
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  std::stable_partition(keys.begin(), keys.end(), [](int key) { return key < 'A' || key > 'Z'; });
  return keys;
}

std::string Joined(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text.append(separator);
    text.append(name);
  }
  return text;
}

}  // namespace

std::string PcKeyName(int virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
    return std::string(1, char(virtualKey));
  if (virtualKey >= 112 && virtualKey <= 123)
    return std::string("F").append(std::to_string(virtualKey - 111));
  switch (virtualKey) {
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Space";
    case 35: return "End";
    case 37: return "Left";
    case 38: return "Up";
    case 39: return "Right";
    case 40: return "Down";
    case 107: return "+ (Number pad plus)";
    case 109: return "- (Number pad minus)";
    default: return std::string("key ").append(std::to_string(virtualKey));
  }
}

std::vector<tKeyHelpRow> KeyHelpRows() {
  std::vector<tKeyHelpRow> rows;
  for (const tHelpKey& key : kHelpKeys) {
    std::vector<std::string> names;
    for (int virtualKey : VirtualKeysOf(key.KeyCode)) names.push_back(PcKeyName(virtualKey));
    if (!names.empty()) rows.push_back({key.Name, Joined(names, " or ")});
  }
  std::vector<std::string> arrows;
  for (int32_t code : kArrowCodes)
    for (int virtualKey : VirtualKeysOf(code)) arrows.push_back(PcKeyName(virtualKey));
  if (!arrows.empty()) rows.push_back({kArrowsName, Joined(arrows, ", ").append(" (the arrow rocker key)")});
  rows.push_back({});
  for (const tShortcut& shortcut : kShortcuts) rows.push_back({shortcut.Keys, shortcut.Does});
  return rows;
}

std::vector<std::string> KeyHelpLines() {
  const std::vector<tKeyHelpRow> rows = KeyHelpRows();
  size_t column = 0;
  for (const tKeyHelpRow& row : rows) column = std::max(column, row.Key.size());
  column += kColumnGap;
  std::vector<std::string> lines;
  for (const tKeyHelpRow& row : rows) {
    std::string line;
    if (!row.Key.empty() || !row.PcKeys.empty()) {
      line.append(row.Key);
      line.append(column - row.Key.size(), ' ');
      line.append(row.PcKeys);
    }
    lines.push_back(line);
  }
  return lines;
}
