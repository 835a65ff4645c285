#pragma once
// Dialogs described as constant tables of control rows: the row record that
// tWindow::CreateControlsFromTable walks, and tNumericLabel, the label whose
// text is a number.
//
// Thread ownership: the tables are constant; the controls made from them
// belong to their window and are driven under its window lock.

#include <cstddef>
#include <cstdint>

#include "windows/Label.h"

// A row's texts, one per language, with their count: a table names only the
// languages it has, and a window's language past them takes the first.
struct tLanguageTexts {
  constexpr tLanguageTexts() = default;
  constexpr tLanguageTexts(std::nullptr_t) {}
  template <size_t N>
  constexpr tLanguageTexts(const char* const (&texts)[N]) : Texts(texts), Count(int32_t(N)) {}

  const char* const* Texts = nullptr;
  int32_t Count = 0;
};

struct tControlTemplate {
  int32_t Kind = 0;  // a control kind; kTemplateWindowTitle for the title
  int8_t ControlIndex = 0;
  int8_t Up = -1, Down = -1, Left = -1, Right = -1;
  uint8_t Flag = 0;
  uint8_t Font = 0;
  uint8_t CaptionPercent = 0;
  int16_t X = 0, Y = 0;
  int16_t Width = 0, Height = 0;
  // One UTF-8 text per language, indexed by the window's language.
  tLanguageTexts Texts;
  tLanguageTexts HelpTexts;
};

class tNumericLabel : public tLabel {
public:
  using tLabel::tLabel;
  void Draw(bool focused) override { DrawLabelText(false, true); }
};
