#pragma once
// The masked edits: short structured values entered on a unit without a
// keyboard. The text is cut into fields by format records; UP and DOWN turn
// the character under the cursor through its field's set, LEFT and RIGHT
// move over the editable characters and skip the literals. The subclasses
// only choose the records: any (tCustomEdit), numbers (tNumberEdit), one
// coordinate of a position (tPositionEdit), times (tTimeEdit) and free text
// (tTextEditKeyboard, inside the text edit).
//
// Thread ownership: driven by their window's code under the window lock.
// Each edit copies the character sets of its own language flag when it is
// built (and its hemisphere letters in SetHemisphere).

#include <cstdint>
#include <vector>

#include "kernel/EditMask.h"
#include "windows/Control.h"

class tWindow;

// The font every masked edit takes when it is built (initially font 15).
void SetEditFont(int32_t fontId);
int32_t GetEditFont();

class tMaskEditControl : public tEnterableControl {
public:
  tMaskEditControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool showCaption,
                   int32_t languageFlag);

  void Draw(bool focused) override;
  bool OnDownKey(bool pressed) override { return Turn(pressed, -1); }
  bool OnUpKey(bool pressed) override { return Turn(pressed, 1); }
  bool OnLeftKey(bool pressed) override;
  bool OnRightKey(bool pressed) override;
  void BeginEdit(bool start) override;
  void EndEdit() override;

  // At most kMaxFormatRecords records are taken.
  void SetFormats(const tFormatRecord* records, int32_t n);
  void SetText(const tString& text, bool allFields);
  void SetTextPlain(const tString& text) { SetText(text, false); }
  tString GetText() const;
  const tString& GetSavedText() const { return shownText_; }
  const tString& GetEditText() const { return editText_; }
  int16_t GetCursorPosition() const { return cursor_; }
  int32_t GetIntValue() const { return GetText().ToInteger(); }
  float GetFloatValue() const { return GetText().ToFloat(); }
  void BeginEditing() { BeginEdit(true); }
  void BeginEditAtEnd();
  void ResetText();
  void SetHemisphere(int32_t languageFlag);
  void SetHemisphereAndFormat(int32_t languageFlag) {
    SetHemisphere(languageFlag);
    ApplyFormat();
  }
  // The position rows (tPositionEdit's group and variant).
  void ApplyFormat();
  void SetFormatGroup(int32_t group) {
    FormatGroup = group;
    ApplyFormat();
  }
  void SetFormat(int16_t variant) {
    Variant = variant;
    ApplyFormat();
  }
  void UseFormatSet(int32_t set);
  void SetSingleFormat(int16_t length, int32_t maximum);

  int32_t LanguageFlag = 1;
  tFormatRecord Records[kMaxFormatRecords] = {};
  int16_t RecordCount = 0;
  uint8_t FillOnEntry = 1;
  uint8_t ShowCaption = 0;
  uint8_t UpperCase = 0;
  uint8_t CapitaliseWords = 1;
  uint8_t RightAligned = 0;
  uint8_t LineBreaking = 0;
  int16_t CursorLimit = 999;
  // tPositionEdit's and tTimeEdit's selectors, kept here since the base's
  // ApplyFormat and UseFormatSet read them.
  int32_t FormatGroup = 1;
  int16_t Variant = 0;
  int32_t FormatSet = 0;
  // The single record of tTextEditKeyboard.
  tFormatRecord OwnRecord = {kFreeTextKind, 1, 1, 10, 0};
  int16_t Scroll = 0;

protected:
  // The record holding character index, and its first character; -1 beyond
  // the records.
  int32_t RecordAt(int32_t index, int32_t* start = nullptr) const;
  const tString& SetOf(int32_t kind) const;
  int16_t SetPosition(int32_t index) const;
  void ComputeSetPosition(int32_t index);
  void ApplyCaseRules();
  void MeasureCursor();
  void FillAtCursor();
  bool Turn(bool pressed, int32_t step);
  void DrawValueText(tPackageGraphics& g, int32_t x, int32_t y, uint32_t flags);

  tString sets_[kCharacterClassCount];
  tString editText_;
  tString entryText_;
  tString shownText_;
  std::vector<int16_t> setPositions_;
  int16_t cursor_ = 0;
  int16_t record_ = 0;
  int16_t position_ = 0;
  int16_t cursorX_ = 0;
  int16_t cursorWidth_ = 0;
  int16_t textExtent_ = 0;
  int16_t textHeight_ = 0;
  uint8_t leftPressed_ = 0;
};

class tCustomEdit : public tMaskEditControl {
public:
  using tMaskEditControl::tMaskEditControl;
  int32_t GetKind() const override { return kControlCustomEdit; }
};

class tPositionEdit : public tMaskEditControl {
public:
  tPositionEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool showCaption,
                int32_t languageFlag);
  int32_t GetKind() const override { return kControlPositionEdit; }
};

class tTimeEdit : public tMaskEditControl {
public:
  tTimeEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool showCaption,
            int32_t languageFlag);
  int32_t GetKind() const override { return kControlTimeEdit; }
};

class tTextEditKeyboard : public tMaskEditControl {
public:
  tTextEditKeyboard(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool showCaption,
                    int32_t languageFlag);
  int32_t GetKind() const override { return kControlTextEditKeyboard; }
};

class tNumberEdit : public tMaskEditControl {
public:
  tNumberEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool showCaption,
              int32_t languageFlag, tWindow* owner, const tRef<tControl>& helpText);
  int32_t GetKind() const override { return kControlNumberEdit; }
  void BeginEdit(bool start) override;

  void SetRange(int32_t minimum, int32_t maximum, int32_t decimals, bool isSigned);
  void SetValue(int32_t value);
  void SetFloatValue(float value);
  void SetHelpControl(const tRef<tControl>& helpText) { HelpText = helpText; }

  uint8_t BlankPadded = 0;
  uint8_t Signed = 0;
  tFormatRecord NumberRecords[3] = {};
  tRef<tControl> HelpText;
  tWindow* Owner = nullptr;

private:
  int16_t IntegerLength() const;
  int32_t Decimals() const;
};
