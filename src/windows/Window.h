#pragma once
// The base of every window of the unit's screen: pages, dialogs, menus, the
// alarm pop-up and pop-up boxes. A window owns a rectangle of the 800 x 480
// screen, a list of controls with a focus and a focus-navigation table, and a
// title; it draws through a drawing interface shared by every window of its
// canvas. The group manager never calls a window directly: it asks the
// window factory to run a command on it (HandleCommand), and the window
// answers by posting requests back (close, redraw, key flutter, key repeat).
//
// Thread ownership: windows run on the group manager's task; commands, event
// notifications and pop-up results may come from other tasks and all run
// under the factory's window lock (4702), which every window shares. Where
// the window-list lock (4700) is taken too it comes first. Windows are arena
// objects held through tRef<tWindow> and their tResourceID; the last
// reference runs the destructor.

#include <atomic>
#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"

class tControl;
struct tControlTemplate;
class tCriticalSection;
class tEnterableControl;
class tPackageGraphics;
class tWindowFactory;

// The window commands the group manager gives: odd numbers are key presses
// and even ones their releases.
enum eWindowCommand : int32_t {
  kCommandOpen = 0,
  kCommandUpPress = 1,
  kCommandDownPress = 3,
  kCommandLeftPress = 5,
  kCommandRightPress = 7,
  kCommandEnterPress = 9,
  kCommandExitPress = 11,
  kCommandWaypointPress = 13,
  kCommandPagesPress = 15,
  kCommandMenuPress = 17,
  kCommandAuxPress = 19,
  kCommandZoomInPress = 21,
  kCommandZoomOutPress = 23,
  kCommandBothZoomPress = 25,
  kCommandPowerPress = 27,
  kCommandPaintPlain = 41,
  kCommandPaintFocused = 42,
  kCommandPaintFocusedPainting = 43,
  kCommandPaintUnfocused = 44,
  kCommandPaintWithHelp = 45,
  kCommandPaintWithHelpPainting = 46,
  kCommandPaintSelectionOn = 47,
  kCommandPaintSelectionOff = 48,
  kCommandMarkCovered = 49,
  kCommandContextMenu = 50,
  kCommandOptionsChanged = 51,
  kLastWindowCommand = 51,
};

// The standard one-item window menu's item: a 20-byte record of the menu
// server's pop-up list (the kind is the int16 at byte 8).
struct tPopupMenuItem {
  int32_t TextPhrase = 0;
  int32_t HelpPhrase = 0;
  int16_t Kind = 0;
  int16_t Reserved = 0;
  int32_t Value = 0;
  int32_t Spare = 0;
};
static_assert(sizeof(tPopupMenuItem) == 20);
inline constexpr tPopupMenuItem kStandardWindowMenu[1] = {{550, 1490, 1, 0, 0, 0}};

// The factory groups of resource ids.
enum eWindowGroup : int32_t {
  kGroupPages = 0,
  kGroupDialogs = 1,
  kGroupAlarm = 2,
  kGroupSimulatorKeys = 3,
  kGroupMenuLines = 4,
};

// What a window class's constructor receives from the factory.
struct tWindowCreationRecord {
  const tInt32Pair* ResourceId = nullptr;
  int16_t X = 0, Y = 0, Width = 0, Height = 0;
  uint8_t Centred = 0;
  tCriticalSection* WindowLock = nullptr;
  tRef<tPackageGraphics> Graphics;
  tWindowFactory* Factory = nullptr;
  int32_t Language = 0;
};

// The first-frame marker: the first paint after start-up sets
// FirstFramePainted (read by the chart page and the sonar) while the
// marker's first word is not 0, and clears the marker.
extern int32_t FirstFrameMarker[4];
extern std::atomic<uint8_t> FirstFramePainted;

// The page-layout edit state (one for the screen): either flag on is the
// layout-edit mode, in which the arrow keys move the dividers between the
// windows of the page.
struct tLayoutEditState {
  uint8_t FirstDivider = 0;
  uint8_t SecondDivider = 0;
  tShortPair HorizontalDivider;  // where the left and right arrows are drawn
  tShortPair VerticalDivider;    // where the up and down arrows are drawn
  float WidthRatio = 0.0f;
  bool On() const { return FirstDivider != 0 || SecondDivider != 0; }
};
extern tLayoutEditState LayoutEdit;

// The cached layout metrics, loaded by the first window constructed.
struct tWindowMetrics {
  int16_t Margin = 5;
  int16_t TitleHeight = 30;
  int16_t RowHeight = 10;
  int16_t Gap = 10;
  int16_t ButtonRowHeight = 44;
  int16_t LineHeight = 24;
  int32_t ControlFont = 15;
  // Standard sizes 2, 4, 5, 11 and 16 for the window classes.
  tShortPair Size2, Size4, Size5, Size11, Size16;
  bool Loaded = false;
};
extern tWindowMetrics WindowMetrics;
void LoadWindowMetrics();

// Whether the divider arrows show now: the event generator's blink phase
// once it installs this hook; shown while no hook is installed.
using tBlinkPhaseHook = bool (*)();
void SetBlinkPhaseHook(tBlinkPhaseHook hook);

class tWindow : public tResourceObject {
public:
  // Built by the factory from a window class's constructor.
  explicit tWindow(const tWindowCreationRecord& record);
  // A child window of parent (language, factory, drawing interface and window
  // lock taken from it). With register set, the child is registered once it
  // is built (RegisterChild, below).
  tWindow(tWindow* parent, const tInt32Pair& resourceId, int16_t x, int16_t y, int16_t width, int16_t height,
          bool centred, bool registerWindow, bool ownsParent = true);
  ~tWindow() override;
  // The last id of the window's registration went: the unit no longer
  // shows it, so it stops listening (Deactivate) even while handles of its
  // own (a parent's last child, a child's parent) keep the object alive.
  // Final, so that no window class can keep a closed window listening.
  void OnLastClient() final;

  // Registers a child window built with the register flag: the factory shows
  // it under a new key and, when it took it, the group manager is asked to
  // add it. Runs after construction, since a counted handle to an object
  // still being built would free it when that handle goes.
  static void RegisterChild(const tRef<tWindow>& window);

  // Not virtual.
  void Open() { HandleCommand(kCommandOpen, 0, 0); }
  void Activate();
  // The event generator's one way into a window: under the window-list
  // lock and then the window lock, as every other way in, OnEvent when the
  // window lists the event and is active. True when it lists the event.
  static bool NotifyEvent(tWindow* window, int32_t event);
  void CloseLocked();
  void CloseOrRequestClose(bool request);
  void Redraw();
  void RequestRedraw();
  void FlutterKey();
  void FlutterKeyOnce();
  void CloseOrAcknowledge();
  void SetControlNeighbours(int16_t index, int16_t up, int16_t down, int16_t left, int16_t right);
  void SetTitleFont(int32_t font) { TitleFont = font; }
  void CenterHorizontally();
  void CenterVertically();
  // Window drawing helpers.
  void DrawControls(bool useWindowLook, int32_t look);
  int16_t TitleBarBottom() const { return int16_t(Y + 21); }
  static int16_t ComputeWindowHeight(bool buttonRow, int16_t rows, int16_t lines, int16_t groups);
  static int16_t MeasureWidestText(const tString* texts, int32_t count, int32_t fontId, int32_t& index);
  // The pop-up menu of a window: items are 20-byte records (the kind is the
  // int16 at byte 8; kind 6 is a separator); the chosen item comes back
  // through OnMenuCommand.
  void ShowMenu(const void* items, int32_t count, int32_t value);
  // Focus navigation: the control must be selectable and visible; an edit
  // in progress ends first.
  void FocusControl(int16_t index);
  // Enters (either flag set) or leaves the page-layout edit mode, placing
  // the divider arrows.
  static void SetLayoutEditMode(bool firstDivider, bool secondDivider);
  // Moves the divider of the current page by step pixels (the arrows give
  // +-5, keeping panes 200 wide and 120 high), stores the page and reopens
  // it; true when the whole step was made.
  static bool MoveDivider(int32_t step, int32_t minimumWidth, int32_t minimumHeight, bool horizontal);
  // The answer of a pop-up box (or a sonar page): to the navigation
  // question when one is pending, else to OnDialogResult. Takes the window
  // lock itself.
  int32_t OnPopupResult(int16_t value);
  // Navigation to the target (a map feature, a waypoint slot or a named
  // position); the setters clear the other kinds and then navigate.
  void NavigateToTarget();
  void SetTargetWaypoint(int16_t slot);
  void SetTargetPosition(const tMercatorPoint& position, const tString& name);
  void SetTargetFeature(const tResourceID& feature);

  // Virtual operations, in slot order (0 is the destructor).
  virtual void Deactivate();                                                 // 1
  virtual bool HasTitleFrame() { return true; }                              // 2
  virtual int32_t HandleCommand(int32_t command, int32_t a, int32_t b);      // 3
  virtual void OnMenuCommand(int32_t item, int32_t action);                  // 4
  virtual void OnDropDownSelected(tRef<tControl> control, int32_t index) {}  // 5
  virtual void OnButtonPressed(tRef<tControl> control, int32_t index) {}     // 6
  virtual void OnControlHook7(tRef<tControl> control, int32_t index) {}      // 7
  virtual void OnControlHook8(tRef<tControl> control, int32_t index) {}      // 8
  virtual void OnControlHook9(tRef<tControl> control, int32_t index) {}      // 9
  virtual void OnControlChanged(int32_t index) {}                            // 10
  virtual void Close();                                                      // 11
  virtual void OnDialogResult(int32_t result) {}                             // 12
  virtual void OnUpKey(bool pressed);                                        // 13
  virtual void OnDownKey(bool pressed);                                      // 14
  virtual void OnLeftKey(bool pressed);                                      // 15
  virtual void OnRightKey(bool pressed);                                     // 16
  virtual bool OnEnterKey(bool pressed);                                     // 17
  virtual void OnExitKey(bool pressed);                                      // 18
  virtual void OnPagesKey(bool pressed);                                     // 19
  virtual void OnMenuKey(bool pressed);                                      // 20
  virtual void OnZoomInKey(bool pressed);                                    // 21
  virtual void OnZoomOutKey(bool pressed);                                   // 22
  virtual void OnBothZoomKeys(bool pressed);                                 // 23
  virtual void OnAuxKey(bool pressed);                                       // 24
  virtual void OnPowerKey(bool pressed) {}                                   // 25
  virtual void ShowContextMenu();                                            // 26
  virtual void OnOptionsChanged() {}                                         // 27
  virtual void EnableKeyRepeat();                                            // 28
  virtual void OnControlSelected(int32_t index) {}                           // 29
  virtual void OnEditEnter(int32_t index) {}                                 // 30
  virtual void CreateControls() {}                                           // 31
  virtual void OnOpen() {}                                                   // 32
  virtual void PreparePaint() {}                                             // 33
  virtual void ReloadOptions() { OnOptionsChanged(); }                       // 34
  virtual void OnDeactivate() {}                                             // 35
  virtual void Draw();                                                       // 36
  virtual void Paint();                                                      // 37
  virtual void DrawRegion(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader,
                          int16_t tabX, int16_t tabWidth, bool tabSelected);  // 38
  virtual void OnEvent(int32_t event) {}                                      // 39
  virtual void OnLeftKeyUnused() { FlutterKeyOnce(); }                        // 40
  virtual void OnRightKeyUnused() { FlutterKeyOnce(); }                       // 41
  virtual void OnUpKeyUnused() { FlutterKeyOnce(); }                          // 42
  virtual void OnDownKeyUnused() { FlutterKeyOnce(); }                        // 43
  virtual void DrawFrame(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader,
                         int16_t tabX, int16_t tabWidth, bool tabSelected);  // 44
  virtual void Reserved45() {}                                               // 45
  // The key goes to the focused control (key is its arrow operation) or
  // moves the focus along the navigation table; direction 0 up, 1 down,
  // 2 left, 3 right.
  using tArrowKeyOperation = bool (tEnterableControl::*)(bool pressed);
  virtual void MoveFocus(bool pressed, tArrowKeyOperation key, int32_t direction);  // 46
  virtual void SetHidden(bool hidden) { Hidden = hidden ? 1 : 0; }                  // 47
  virtual bool WantsEnterFlutter() { return true; }                                 // 48

  // The invalid region: the parts of the window that changed since it was
  // last painted. A window that sets TracksInvalidRegion reports every
  // change of its look that the focus does not explain; a paint given while
  // nothing else changed on screen (Painting) then redraws only the noted
  // rectangles, the focused control and the control the focus left, each
  // by a run of Draw bounded to it. Every other paint draws the whole
  // window and empties the region.
  void Invalidate(const tRect& rect);
  // A control's part reaches past its rectangle by what its focus frame
  // takes (kControlReach).
  void Invalidate(const tControl& control);
  void InvalidateControl(int16_t index);
  // The next paint draws the whole window whatever command it comes with.
  void InvalidateWindow() { invalidWhole_ = 1; }
  // Whether a part of the window being repainted meets rect (always true
  // while the whole window is drawn): drawing that misses it can be skipped.
  bool NeedsPaint(const tRect& rect) const { return !paintBounded_ || paintBound_.Overlaps(rect); }
  bool NeedsPaint(const tControl& control) const;
  static constexpr int16_t kControlReach = 2;

  // Builds the controls of a template table (ControlTemplates.cpp): one row
  // per slot of the control list, which the window points at storage for
  // ControlCount entries (and Navigation, when it has one) beforehand.
  void CreateControlsFromTable(const tControlTemplate* table);
  // Sets CoversScreen from the window's size against its canvas; a window
  // that places itself again after it was built calls it, since the group
  // manager reads the byte once the window is open.
  void UpdateCoversScreen() { CoversScreen = Width == CanvasWidth && Height == CanvasHeight ? 1 : 0; }

  // Fields, in the unit's order.
  tInt32Pair ResourceId;
  uint8_t Focusable = 0;
  uint8_t SecondFlag = 0;
  uint8_t CoversScreen = 0;
  int16_t InterestCount = 0;
  const int32_t* InterestList = nullptr;
  tWindow* Parent = nullptr;
  int32_t Language = 0;
  tMailAddress FactoryAddress;
  int32_t SequenceNumber = 0;
  int32_t TitleFont = 0;
  uint8_t Constructed = 0;
  tWindowFactory* Factory = nullptr;
  tRef<tPackageGraphics> Graphics;
  tCriticalSection* WindowLock = nullptr;
  // The control list; its storage belongs to the window class.
  tRef<tControl>* Controls = nullptr;
  uint8_t DrawingSuppressed = 0;
  int16_t Focus = 0;
  int16_t ControlCount = 0;
  uint8_t Editing = 0;
  uint8_t Painting = 0;
  // [0] draw as the focused window, [1] set by the paint commands 42..48,
  // [2] draw the focused control's help text, [3] alternate title style.
  uint8_t PaintFlags[4] = {};
  uint8_t PaintVariant = 0;
  int16_t X = 0, Y = 0, Width = 0, Height = 0, Right = 0, Bottom = 0;
  int16_t CanvasWidth = 0, CanvasHeight = 0;
  uint8_t Centred = 0;
  tString Title;
  uint8_t VerticalTitle = 0;
  uint8_t Active = 0;
  uint8_t CloseRequested = 0;
  uint8_t Marked = 0;
  uint8_t Hidden = 0;
  int32_t PopupItemCount = 0;
  // One row {up, down, left, right} per control, -1 at an edge; null for a
  // window without keyboard navigation. Its storage belongs to the class.
  int16_t (*Navigation)[4] = nullptr;
  uint8_t TracksInvalidRegion = 0;
  uint8_t FlutterGiven = 0;
  uint8_t SingleEnterable = 0;
  uint8_t QuestionPending = 0;
  struct tNavigationTarget {
    int16_t WaypointSlot = -1;
    tMercatorPoint Position;
    tString Name;
    tResourceID Feature;
  } Target;

protected:
  // Forgets the parent (and the hold on it, which may be its last).
  void DropParent() {
    Parent = nullptr;
    parentHold_ = nullptr;
  }

private:
  void Initialise();
  void ArrowKey(int32_t command, bool vertical, int32_t step, void (tWindow::*key)(bool));
  bool WalkFocus(int32_t direction);
  bool EnterOnEnterable(tEnterableControl& control);
  void CycleSonarPage();
  void ShowErrorBox(const tString& message);
  void PaintCommand(uint8_t focused, uint8_t help, uint8_t alternate, bool prepare);
  void DrawDividerArrows();
  // Draws what the last Paint left out of date: the whole window, or only
  // the parts of the invalid region; the region is empty afterwards.
  void PaintChanged();
  bool PaintsPartially() const;
  // The rectangles the paint running now redraws; -1 when it draws the
  // whole window.
  int32_t PendingPaintParts(tRect* parts, int32_t capacity) const;

  // Held while the parent is owned (the parent pointer is then counted).
  tRef<tWindow> parentHold_;
  // Built by the child constructor with the register flag; RegisterChild
  // clears it.
  uint8_t registerPending_ = 0;

  // The invalid region (see Invalidate), and how the last paint left the
  // window: its focused control and its paint flags.
  static constexpr int32_t kInvalidParts = 8;
  tRect invalid_[kInvalidParts];
  int16_t invalidCount_ = 0;
  uint8_t invalidWhole_ = 1;
  int16_t paintedFocus_ = -1;
  uint8_t paintedFlags_[4] = {};
  tRect paintBound_;
  uint8_t paintBounded_ = 0;
};

// Builds a window of class T with its arguments and registers it when its
// constructor asked for that; empty when the arena had no room.
template <class T, class... tArgs>
tRef<T> NewChildWindow(tArgs&&... args) {
  tRef<T> window = tRef<T>::New(std::forward<tArgs>(args)...);
  if (window) tWindow::RegisterChild(window);
  return window;
}
