#pragma once
// A dialog made by the window factory on the screen canvas (the presented
// graphics test card), for the screenshot tests: the screen it draws on,
// its window key, and the calls that drive, paint and present it.

#include <string>

#include "graphics/PackageGraphics.h"
#include "graphics/TestCard.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// Every dialog is made for window {1, 13} under this class name.
inline constexpr char kScreenDialogClass[] = "tWndDisplayTest";

template <class tDialog>
class tScreenDialog {
public:
  // Presents the test card, registers the dialog class and makes the
  // dialog at (position, size). Empty on success, else what failed.
  std::string Create(tShortPair position, tShortPair size) {
    if (!PresentGraphicsTestCard()) return "the test card was not presented";
    Graphics = TestCardGraphics();
    if (Graphics == nullptr) return "no screen graphics";
    Graphics->GetTarget(Screen);
    tWindowFactory& factory = tWindowFactory::Global();
    factory.RegisterWindowImages();
    if (!RegisterWindowClass(kScreenDialogClass,
                             [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
                               return tRef<tWindow>(tRef<tDialog>::New(record));
                             }))
      return "the dialog class was not registered";
    const tInt32Pair id{1, 13};
    uint8_t focusable = 0, second = 0, covers = 0;
    if (factory.CreateWindow(Screen, &id, position, size, 0, tDeviceDataIdent(kNoDataType, 0, true), Key,
                             focusable, second, covers, nullptr) != kCreateOk)
      return "the factory made no window";
    Dialog = dynamic_cast<tDialog*>(Key.Window.Object());
    if (Dialog == nullptr) return "the window is not the dialog";
    Command(kCommandOpen);
    return {};
  }

  void Command(int32_t command) { tWindowFactory::Global().CallWindowMethod(Key.Window, command, 0, 0); }
  // A key's press and release.
  void Press(int32_t press) {
    Command(press);
    Command(press + 1);
  }
  void Paint() {
    Command(kCommandPaintFocused);
    tInterfaceGraphics().Present(Screen);
  }

  tPackageGraphics* Graphics = nullptr;
  tResourceID Screen;
  tWindowKey Key;
  tDialog* Dialog = nullptr;
};
