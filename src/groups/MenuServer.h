#pragma once
// The menu server (package 13): the stack of open menus and the menu line
// lists windows compose. Reached only by direct calls.
//
// LEAST VERSION: what the window framework and the group manager call until
// the menu server is built here; no menu can be open yet and no line list
// is kept, so both calls do nothing.

class tMenuServer {
public:
  // Closes every open menu.
  static void CloseAllMenus();
  // Empties the context-menu line list.
  static void ClearEntries();
};
