#pragma once
// tWndPickTransducerGraphically {1, 2121}: the full-screen page on which the
// user names the fitted transducer, by one of three pictured kinds or from
// the model list. Built by its opener, which receives one answer through
// its popup result: 1 confirmed, 2 cancelled, 0 closed otherwise. With a
// cancel text the opener commits or restores the records; without one the
// picker commits them itself.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "windows/Window.h"

class tButton;
class tDropDownBox;

inline constexpr tInt32Pair kTransducerPickerWindow{kGroupDialogs, 2121};
inline constexpr int32_t kTransducerModelCount = 41;
// The ids in the order the model list offers them (id 6 is not offered).
extern const int32_t TransducerModelOrder[kTransducerModelCount];

struct tPicturedTransducer {
  int16_t X1, Y1, X2, Y2;  // relative to the picture's top-left corner
  int32_t Id;
};
inline constexpr tPicturedTransducer kPicturedTransducers[3] = {
    {4, 10, 356, 215, 27}, {356, 26, 695, 243, 26}, {73, 280, 264, 425, 2}};

class tWndPickTransducerGraphically : public tWindow {
public:
  enum eFocus : int32_t {
    kPicture0 = 0,
    kPicture1 = 1,
    kPicture2 = 2,
    kConfirm = 3,
    kCancel = 4,
    kModelList = 5
  };

  tWndPickTransducerGraphically(tWindow* opener, const tString& confirmText, const tString& cancelText);
  ~tWndPickTransducerGraphically() override;

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void CreateControls() override;
  void OnOpen() override {}
  void OnDeactivate() override;
  void Draw() override;

  bool HasCancel() const { return CancelText.Length() != 0; }
  tDropDownBox* ModelList() const;

  tString ConfirmText, CancelText;
  int32_t StoredTransducer = 0;
  int32_t ChosenTransducer = 0;
  int32_t FocusState = kConfirm;
  bool Answered = false;

private:
  void ApplyFocus();
  void Answer(int32_t value);
  void Choose(int32_t id);
  void AfterEnter();
  bool ListOpen() const;

  tRef<tControl> controls_[3];
  int16_t navigation_[3][4] = {};
};
