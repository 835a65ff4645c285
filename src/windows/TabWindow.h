#pragma once
// Tab windows: one of several page windows shown under a strip of tab
// headers. tTabWindow owns the pages, draws the strip, forwards the keys to
// the current page and switches pages with LEFT and RIGHT.
// tTabWinWithControls also has controls of its own beside the strip; the
// strip is then one stop of the window's focus navigation, and a small key
// state machine decides whether an arrow key moves among the controls,
// enters or leaves the strip, or goes to the current page or a tab switch.
//
// Thread ownership: like every window, driven by the group manager's
// commands under the window lock (4702). Pages are added before the window
// opens, on the thread that builds it.

#include <cstdint>
#include <vector>

#include "windows/Window.h"

// A page of the tab window, held for as long as the tab window lives.
struct tTabPage {
  tRef<tWindow> Window;
  uint8_t Owned = 1;
};

// A header's horizontal span, relative to the strip's origin.
struct tTabExtent {
  int16_t Left = -1;
  int16_t Right = -1;
};

class tTabWindow : public tWindow {
public:
  // Room kept for the arrow of a side whose tabs are hidden.
  static constexpr int16_t kArrowRoom = 19;

  explicit tTabWindow(const tWindowCreationRecord& record);
  tTabWindow(tWindow* parent, const tInt32Pair& resourceId, int16_t x, int16_t y, int16_t width,
             int16_t height, bool centred, bool registerWindow);
  ~tTabWindow() override;

  // Registers the page with the group manager (hidden) and appends it: the
  // group manager's answer (kWindowTaken or kWindowRefused).
  int32_t AddTab(const tRef<tWindow>& page);
  int32_t PageCount() const { return int32_t(Pages.size()); }
  tWindow* Page(int32_t index) const;
  tWindow* CurrentPage() const { return Page(CurrentTab); }

  // Slot 49: the current tab becomes the last page with that window id;
  // nothing is switched or drawn.
  virtual void SelectTabById(int32_t windowId);
  // Slot 50.
  virtual void SwitchToTab(int32_t index);

  void Close() override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void OnBothZoomKeys(bool pressed) override;
  void OnAuxKey(bool pressed) override;
  void OnPowerKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnOpen() override;
  void Draw() override;

  // Measures the headers, shows every tab and marks the current one.
  void LayoutTabs();
  void UpdateVisibleRange();
  // Where the headers start this drawing, relative to the window.
  int16_t HeaderOrigin() const;

  std::vector<tTabPage> Pages;
  int32_t CurrentTab = 0;
  // Set by windows built on the tab window; every tab change and layout
  // clears it.
  uint8_t TabStripFlag = 0;
  std::vector<tTabExtent> TabExtents;
  int32_t FirstVisibleTab = 0;
  int32_t LastVisibleTab = 0;

protected:
  void RefreshCurrentPage();
  // The tab window's own operation of an arrow key (slot by direction).
  void TabArrowKey(int32_t direction, bool pressed);

private:
  int16_t HeaderWidth(int32_t tab) const;
  void DrawArrowHead(int32_t x, int32_t y, int32_t angle);
};

class tTabWinWithControls : public tTabWindow {
public:
  // The key-mode values of the strip's state machine.
  enum eKeyMode : int32_t {
    kEnterStrip = 0,
    kLeaveStrip = 1,
    kTabOperation = 2,
    kIdle = 3,  // also: the base window's operation
  };
  // The entry directions (the key that moved the focus into the strip).
  enum eEntryDirection : int32_t { kFromDown = 0, kFromUp = 1, kFromRight = 2, kFromLeft = 3 };

  tTabWinWithControls(const tWindowCreationRecord& record, int16_t stripIndex);

  void OnControlChanged(int32_t) override {}
  void OnControlSelected(int32_t) override {}
  void OnEvent(int32_t) override {}
  void Close() override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnOpen() override;
  void Draw() override;

  int32_t EntryDirection = kFromDown;
  int32_t KeyMode = kIdle;
  uint8_t StripFocused = 0;
  int16_t StripIndex = 0;

private:
  // direction: 0 up, 1 down, 2 left, 3 right.
  void ArrowKey(int32_t direction, bool pressed);
  // Chooses the key mode at a press; entering notes the entry direction.
  int32_t ChooseMode(int32_t direction);
  void EnterStrip();
  void LeaveStrip(int32_t direction);
  // The neighbour of the focused control in that direction (-1 none).
  int16_t Neighbour(int32_t direction) const;
  // Whether the current page's focused control has no neighbour there.
  bool PageEdge(int32_t direction) const;
};
