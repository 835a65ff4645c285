#pragma once
// The menu server (package 13): the stack of open menus. Reached only by
// direct calls.
//
// LEAST VERSION: what the window framework calls until the menu server is
// built here; no menu can be open yet, so closing them all does nothing.

class tMenuServer {
public:
  // Closes every open menu.
  static void CloseAllMenus();
};
