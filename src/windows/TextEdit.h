#pragma once
// tTextEdit: free text (waypoint, route and file names) shown like a masked
// edit but typed on the on-screen keyboard, which ENTER opens over the whole
// screen; the accepted text comes back through a keyboard link.
//
// Thread ownership: driven by its window's code under the window lock. The
// link is shared with the keyboard windows it opens; the control clears the
// link's pointer to itself when it goes, so a late accept finds no control.

#include <cstdint>

#include "windows/MaskEdit.h"

class tTextEdit;

struct tKeyboardLink {
  tTextEdit* Control = nullptr;
  tString Text;  // the last accepted text
};

// What the keyboard window is opened with.
struct tKeyboardRequest {
  tWindow* Owner = nullptr;
  tRef<tPackageGraphics> Graphics;
  int32_t Flag = 1;
  tString Text;
  tRef<tKeyboardLink> Link;
  tString Title;
  int16_t MaximumLength = 0;
  int16_t Width = 800;
  int16_t Height = 480;
  int32_t LastFlag = 1;
};

// The package that owns the on-screen keyboard installs how it is opened;
// without it ENTER only sets the editing flag.
using tKeyboardOpener = void (*)(const tKeyboardRequest& request);
void SetKeyboardOpener(tKeyboardOpener opener);

// What an accepting keyboard does with its text: trailing blanks off, cut to
// the maximum, kept in the link and handed to the control still linked.
void AcceptKeyboardText(const tRef<tKeyboardLink>& link, const tString& text, int16_t maximumLength);

class tTextEdit : public tEnterableControl {
public:
  tTextEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, int32_t languageFlag,
            tWindow* owner, bool showCaption);
  ~tTextEdit() override;

  int32_t GetKind() const override { return kControlTextEdit; }
  void Draw(bool focused) override { Inner.Draw(focused); }
  void SetCaption(const tString& text, bool fit) override { Inner.SetCaption(text, fit); }
  void SetFont(int32_t fontId) override { Inner.SetFont(fontId); }
  void SetVisible(bool visible) override { Inner.SetVisible(visible); }
  bool IsVisible() const override { return Inner.IsVisible(); }
  void SetFocus(bool focused) override {
    Focused = focused ? 1 : 0;
    Inner.SetFocus(focused);
  }
  void SetCaptionWidthPercent(int32_t percent) override { Inner.SetCaptionWidthPercent(percent); }
  void OnResize() override { Inner.SetRect(PackPoint(X1, Y1), PackPoint(X2, Y2)); }
  void BeginEdit(bool start) override;

  void SetLength(int16_t length, int16_t maximum);
  void SetText(const tString& text) { Inner.SetText(text, true); }
  void SetTrimmedText(const tString& text);
  tString GetText() const { return Inner.GetText(); }
  int16_t GetCursorPosition() const { return Inner.GetCursorPosition(); }

  tWindow* Owner = nullptr;
  tTextEditKeyboard Inner;
  tRef<tKeyboardLink> Link;
  int16_t MaximumLength = -1;
  tString KeyboardTitle;
};
