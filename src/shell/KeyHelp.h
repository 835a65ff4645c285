#pragma once
// The key help (Ctrl+K): which PC keys press each of the unit's keys, and the
// shell's own shortcuts, in two columns. It is made from the key table, so
// that every key the skin maps is listed, and holds printable ASCII only: the
// shell draws it in its fixed-pitch status font, where padding with blanks
// lines the columns up.
//
// No state: plain functions of the key table.

#include <string>
#include <vector>

inline constexpr const char* kKeyHelpTitle = "Key Help";

struct tKeyHelpRow {
  std::string Key;     // the unit's key as its face names it, or a shortcut
  std::string PcKeys;  // what to press on the PC
};

// The unit's keys in the order of their help text, then the shortcuts
// (after a row with both columns empty).
std::vector<tKeyHelpRow> KeyHelpRows();
// The rows as lines, the second column starting at one position.
std::vector<std::string> KeyHelpLines();
// The name of a PC virtual-key code as a user reads it on the keyboard.
std::string PcKeyName(int virtualKey);
