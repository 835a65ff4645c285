/*
 * Creates windows from catalogue rows, registers them with the resource server and later reaches
 * them again by resource id. CreateWindow finds the row, runs its constructor and hands the window
 * to ShowCreatedWindow, which writes the id and sequence number into the caller's key; WithWindow
 * resolves such an id for commands and queries. Where both locks are needed, the window-list lock
 * is taken before the window lock. OnPackageEvent gathers the start-up registrations and opens the
 * first group once the needed packages are present. The proxy methods at the end share the state
 * of the one factory.
 */
#include "windows/WindowFactory.h"

#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Trace.h"
#include "storage/values/DataIdent.h"
#include "windows/Window.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowKey.h"

namespace {

// Package types whose registration the start-up sequence waits for.
constexpr int32_t kDataStoragePackage = 6;
constexpr int32_t kGraphicsPackage = 9;
constexpr int32_t kGroupManagerPackage = 10;

}  // namespace

// The local static is built on the first call, so use during another file's static initialisation
// still finds a constructed factory.
tWindowFactory& tWindowFactory::Global() {
  static tWindowFactory factory;
  return factory;
}

// Takes no lock itself; CreateWindow calls it with both held, which keeps the pool and its count
// consistent.
tRef<tPackageGraphics> tWindowFactory::DrawingInterfaceFor(const tResourceID& canvas) {
  // One interface per canvas: re-aiming a shared one would send the windows
  // of the first canvas into the second.
  for (int32_t i = 0; i < DrawingInterfaceCount; ++i) {
    tResourceID target;
    DrawingInterfaces[i]->GetTarget(target);
    if (!target.DiffersFrom(canvas)) return DrawingInterfaces[i];
  }
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  // A null result is handed back before it can enter the pool, because the search above
  // dereferences each entry below the count.
  if (!graphics) return graphics;
  graphics->SetTarget(canvas);
  // Check boxes, radio buttons, scroll arrows, icons and hatch patterns are
  // images of set 0, the window images.
  graphics->SelectImageSet(0);
  // Entries stay until ResetForTest. With two canvases pooled, each window on a third canvas gets
  // a new interface, since that one is never found by the search.
  if (DrawingInterfaceCount < kDrawingInterfacePool) DrawingInterfaces[DrawingInterfaceCount++] = graphics;
  return graphics;
}

int32_t tWindowFactory::CreateWindow(const tResourceID& canvas, const tInt32Pair* resourceId,
                                     tShortPair position, tShortPair size, int32_t creationValue,
                                     const tDeviceDataIdent& dataSource, tWindowKey& key, uint8_t& focusable,
                                     uint8_t& secondFlag, uint8_t& coversScreen,
                                     const tRef<tAdditionalWindowCreationParameters>& parameters) {
  if (!resourceId) return kCreateFailed;
  tLockScope listLock(WindowListLock);
  tLockScope lock(WindowLock);
  const tWindowCatalogueRow* row = FindWindowCatalogueRow(resourceId->First, resourceId->Second);
  if (!row) return kCreateFailed;
  const tWindowConstructor construct = WindowConstructorOf(*row);
  if (!construct) {
    DebugPrint("WindowFactory: no class %s for window {%d, %d}\n", row->ClassName, resourceId->First,
               resourceId->Second);
    return kCreateFailed;
  }
  tWindowCreationRecord record;
  record.ResourceId = resourceId;
  record.X = position.first;
  record.Y = position.second;
  record.Width = size.first;
  record.Height = size.second;
  record.WindowLock = &WindowLock;
  record.Graphics = DrawingInterfaceFor(canvas);
  record.Factory = this;
  record.Language = creationValue;
  // The extra parameter is applied only after this call, so a window's constructor cannot see
  // FlutterGiven's final value.
  const tRef<tWindow> window = construct(record, dataSource);
  // A constructor can hand back an object that did not finish building; Constructed tells the two
  // apart, and such a window is never registered.
  if (!window || !window->Constructed) return kCreateFailed;
  // These outputs are written before registration, so they may be set even when the result is
  // kCreateNotAttached.
  focusable = window->Focusable;
  secondFlag = window->SecondFlag;
  coversScreen = window->CoversScreen;
  // Kind is compared before the static_cast, which checks nothing itself. Null parameters and
  // other kinds leave the window as built.
  if (parameters && parameters->Kind() == tFlutterSpecifiedAdditionalWindowParameters::kKind)
    window->FlutterGiven =
        static_cast<const tFlutterSpecifiedAdditionalWindowParameters*>(parameters.Get())->Parameter;
  const int32_t result = ShowCreatedWindow(window, key);
  if (result != kCreateOk) window->InterestCount = 0;
  return result;
}

// CreateWindow calls this with both locks held and they are entered again here, so they must
// remain re-entrant.
int32_t tWindowFactory::ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key) {
  if (!window || !window->Constructed) return kCreateFailed;
  tResourceServer::Attach(tRef<tResourceObject>(window), key.Window);
  // Leaving here uses up no sequence number: the counter moves only for a window that got an id.
  if (!key.Window.IsSet()) return kCreateNotAttached;
  tLockScope listLock(WindowListLock);
  tLockScope lock(WindowLock);
  key.Factory = MailAddress;
  // Key and window receive the same number before the increment; after a reset the first window
  // gets 0 and the counter becomes 1.
  key.Sequence = SequenceCounter;
  window->FactoryAddress = MailAddress;
  window->SequenceNumber = SequenceCounter;
  ++SequenceCounter;
  return kCreateOk;
}

// The list lock and the local reference are both held while use runs. An id naming a resource that
// is not a window fails the dynamic_cast and gives false, just like an unknown id.
template <class tUse>
bool tWindowFactory::WithWindow(const tResourceID& window, tUse&& use) {
  tLockScope listLock(WindowListLock);
  tRef<tResourceObject> object;
  tResourceServer::GetObject(object, window);
  auto* target = dynamic_cast<tWindow*>(object.Get());
  if (!target) return false;
  use(*target);
  return true;
}

// The result of WithWindow is dropped, so a command for a window that no longer exists has no
// effect and is not reported.
void tWindowFactory::CallWindowMethod(const tResourceID& window, int32_t command, int32_t a, int32_t b) {
  WithWindow(window, [&](tWindow& target) { target.HandleCommand(command, a, b); });
}

// On false, covers keeps the caller's value.
bool tWindowFactory::WindowCoversScreen(const tResourceID& window, uint8_t& covers) {
  return WithWindow(window, [&](const tWindow& target) { covers = target.CoversScreen; });
}

bool tWindowFactory::WindowBounds(const tResourceID& window, tRect& bounds) {
  return WithWindow(window, [&](const tWindow& target) {
    bounds = {target.X, target.Y, target.Right, target.Bottom};
  });
}

// The events may come in any order. With 9, 6, 10 the last one completes the set and opens the
// first group.
void tWindowFactory::OnPackageEvent(int32_t packageType, tMailAddress address) {
  tLockScope listLock(WindowListLock);
  if (!MainInstance) return;
  switch (packageType) {
    case kDataStoragePackage: DataStorageReady = 1; break;
    case kGraphicsPackage:
      GraphicsReady = 1;
      RegisterWindowImages();
      break;
    case kGroupManagerPackage: GroupManagerReady = 1; break;
    // Other package types leave at once, so they cannot trigger the opening below.
    default: return;
  }
  if (!DataStorageReady || !GraphicsReady || !GroupManagerReady) return;
  LoadSettings(Settings);
  // Clearing this flag makes the opening happen once per group manager registration: a later data
  // storage or graphics event alone stops at the test above.
  GroupManagerReady = 0;
  StoreDefaultMenus(false);
  tInterfaceGroupManager().OpenFirstGroup();
}

void tWindowFactory::ResetForTest() {
  Settings = tWindowFactorySettings();
  for (auto& graphics : DrawingInterfaces) graphics = nullptr;
  // Must be cleared together with the pool, or the next search would dereference null entries.
  DrawingInterfaceCount = 0;
  MainInstance = 1;
  MailAddress = tMailAddress{0, 0};
  GroupManagerReady = GraphicsReady = DataStorageReady = 0;
  SequenceCounter = 0;
}

// The proxy's operations run on the one factory.

int32_t tPackageWindowFactory::CreateWindow(const tResourceID& canvas, const tInt32Pair* resourceId,
                                            tShortPair position, tShortPair size, int32_t creationValue,
                                            const tDeviceDataIdent& dataSource, tWindowKey& key,
                                            uint8_t& focusable, uint8_t& secondFlag, uint8_t& coversScreen,
                                            const tRef<tAdditionalWindowCreationParameters>& parameters) {
  return tWindowFactory::Global().CreateWindow(canvas, resourceId, position, size, creationValue, dataSource,
                                               key, focusable, secondFlag, coversScreen, parameters);
}

int32_t tPackageWindowFactory::ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key) {
  return tWindowFactory::Global().ShowCreatedWindow(window, key);
}

void tPackageWindowFactory::CallWindowMethod(const tResourceID& window, int32_t command, int32_t a,
                                             int32_t b) {
  tWindowFactory::Global().CallWindowMethod(window, command, a, b);
}

bool tPackageWindowFactory::WindowCoversScreen(const tResourceID& window, uint8_t& covers) {
  return tWindowFactory::Global().WindowCoversScreen(window, covers);
}

bool tPackageWindowFactory::WindowBounds(const tResourceID& window, tRect& bounds) {
  return tWindowFactory::Global().WindowBounds(window, bounds);
}

// Fills the caller's record rather than the factory's Settings, yet still sets the shared
// AngleMode. A missing or incomplete stored record is written back with defaults filled in.
void tPackageWindowFactory::LoadSettings(tWindowFactorySettings& record) {
  tWindowFactory::Global().LoadSettings(record);
}

// Also replaces the factory's Settings, under the window-list lock, and updates AngleMode before
// the stored object is committed.
void tPackageWindowFactory::SaveSettings(const tWindowFactorySettings& record) {
  tWindowFactory::Global().SaveSettings(record);
}

void tPackageWindowFactory::StoreDefaultMenus(bool reset) {
  tWindowFactory::Global().StoreDefaultMenus(reset);
}

void tPackageWindowFactory::OnPackageEvent(int32_t packageType, tMailAddress address) {
  tWindowFactory::Global().OnPackageEvent(packageType, address);
}

void tPackageWindowFactory::RegisterWindowImages() { tWindowFactory::Global().RegisterWindowImages(); }
