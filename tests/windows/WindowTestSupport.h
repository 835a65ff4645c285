#pragma once
// Shared pieces of the window framework's tests: the group manager's mailbox
// that the windows' posts reach, a window class that records which of its
// operations ran, and the user's answer to a pop-up box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/CriticalSection.h"
#include "kernel/Mailbox.h"
#include "windows/Control.h"
#include "windows/Window.h"
#include "windows/WndPopupBox.h"

// Stands for the group manager: registered as package 10, it keeps every
// message the windows post.
class tGroupManagerInbox {
public:
  tGroupManagerInbox() {
    ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, mailbox_.Address());
  }
  // The messages of that number posted so far.
  int32_t Count(int16_t number) {
    Drain();
    int32_t n = 0;
    for (const tMessageRef& message : taken_) n += message->number == number;
    return n;
  }
  const std::vector<tMessageRef>& Messages() {
    Drain();
    return taken_;
  }
  // Lets go of every message (and the windows their keys hold).
  void Clear() {
    Drain();
    taken_.clear();
  }

private:
  void Drain() {
    for (;;) {
      tMessageRef message;
      if (mailbox_.Receive(&message) != 0 || !message) return;
      taken_.push_back(message);
    }
  }
  tMailbox mailbox_;
  std::vector<tMessageRef> taken_;
};

// The newest window of that class registered with the group manager.
template <class T>
tRef<T> NewestAdded(tGroupManagerInbox& inbox) {
  const std::vector<tMessageRef>& messages = inbox.Messages();
  for (auto m = messages.rbegin(); m != messages.rend(); ++m)
    if ((*m)->number == kMsgGMAddWindow)
      if (T* window = dynamic_cast<T*>(static_cast<const tMsgGMAddWindow*>(m->Get())->Key.Window.Object()))
        return tRef<T>(window);
  return tRef<T>();
}

// The user answers a pop-up box: the button whose value is value chosen,
// or EXIT for 0. The box closes and hands the value to the window that
// opened it, as on the unit. False when window is no box or shows no such
// button.
inline bool AnswerPopup(tWindow* window, int32_t value) {
  auto* box = dynamic_cast<tWndPopupBox*>(window);
  if (!box) return false;
  if (value == 0) {
    box->OnExitKey(false);
    return true;
  }
  for (int32_t i = 0; i < box->ControlCount; ++i)
    if (box->Buttons[i].Value == value) {
      box->OnControlSelected(i);
      return true;
    }
  return false;
}

// The creation record of a window of id at the top left of a page canvas;
// id must outlive the window's creation.
inline tWindowCreationRecord PageWindowRecord(const tInt32Pair& id, tCriticalSection& lock,
                                              const tRef<tPackageGraphics>& graphics, int16_t width = 800,
                                              int16_t height = 480) {
  tWindowCreationRecord record;
  record.ResourceId = &id;
  record.Width = width;
  record.Height = height;
  record.WindowLock = &lock;
  record.Graphics = graphics;
  return record;
}

// A window built outside the factory, recording the operations it is asked
// for; the rest behave as the base class.
class tProbeWindow : public tWindow {
public:
  explicit tProbeWindow(const tWindowCreationRecord& record) : tWindow(record) {}
  static tWindowCreationRecord Record(const tInt32Pair& id, tCriticalSection* lock, int16_t width = 100,
                                      int16_t height = 80) {
    tWindowCreationRecord record;
    record.ResourceId = &id;
    record.X = 10;
    record.Y = 20;
    record.Width = width;
    record.Height = height;
    record.WindowLock = lock;
    return record;
  }

  std::vector<std::string> Calls;
  bool Recorded(const std::string& call) const {
    for (const std::string& c : Calls)
      if (c == call) return true;
    return false;
  }

  void PreparePaint() override { Calls.push_back("PreparePaint"); }
  void Paint() override { Calls.push_back("Paint"); }
  void CreateControls() override { Calls.push_back("CreateControls"); }
  void OnOpen() override { Calls.push_back("OnOpen"); }
  void ReloadOptions() override {
    Calls.push_back("ReloadOptions");
    tWindow::ReloadOptions();
  }
  void OnOptionsChanged() override { Calls.push_back("OnOptionsChanged"); }
  void OnUpKey(bool pressed) override { Calls.push_back(pressed ? "Up+" : "Up-"); }
  void OnDownKey(bool pressed) override { Calls.push_back(pressed ? "Down+" : "Down-"); }
  void OnLeftKey(bool pressed) override { Calls.push_back(pressed ? "Left+" : "Left-"); }
  void OnRightKey(bool pressed) override { Calls.push_back(pressed ? "Right+" : "Right-"); }
  bool OnEnterKey(bool pressed) override {
    Calls.push_back(pressed ? "Enter+" : "Enter-");
    return true;
  }
  void OnExitKey(bool pressed) override { Calls.push_back(pressed ? "Exit+" : "Exit-"); }
  void OnPagesKey(bool pressed) override { Calls.push_back(pressed ? "Pages+" : "Pages-"); }
  void OnMenuKey(bool pressed) override { Calls.push_back(pressed ? "Menu+" : "Menu-"); }
  void OnAuxKey(bool pressed) override { Calls.push_back(pressed ? "Aux+" : "Aux-"); }
  void OnZoomInKey(bool pressed) override {
    Calls.push_back(pressed ? "ZoomIn+" : "ZoomIn-");
    tWindow::OnZoomInKey(pressed);
  }
  void OnZoomOutKey(bool pressed) override { Calls.push_back(pressed ? "ZoomOut+" : "ZoomOut-"); }
  void OnBothZoomKeys(bool pressed) override { Calls.push_back(pressed ? "Both+" : "Both-"); }
  void OnPowerKey(bool pressed) override { Calls.push_back(pressed ? "Power+" : "Power-"); }
  void ShowContextMenu() override { Calls.push_back("ShowContextMenu"); }
};

// A selectable control that records its focus and edits.
class tProbeControl : public tEnterableControl {
public:
  tProbeControl(int32_t x, int32_t y, int32_t width, int32_t height, const tRef<tPackageGraphics>& graphics,
                bool enterable = true)
      : tEnterableControl(PackPoint(x, y), PackPoint(width, height), graphics) {
    Enterable = enterable ? 1 : 0;
  }
  int32_t GetKind() const override { return kControlCustomEdit; }
  void Draw(bool focused) override {
    Draws.push_back(focused);
    if (Graphics) {
      Graphics->SetColourDirect(5, Colour);
      Graphics->DrawBox(X1, Y1, X2, Y2, 0);
    }
  }
  void BeginEdit(bool start) override {
    ++BeginEdits;
    tEnterableControl::BeginEdit(start);
  }
  void DrawHelpText() override { ++HelpTexts; }

  std::vector<bool> Draws;
  int32_t BeginEdits = 0;
  int32_t HelpTexts = 0;
  int32_t Colour = 12;
};
