#pragma once
// The information windows of Orvane chart objects, opened from the chart
// page: one for a chart point object (a light, a buoy, a wreck ...) and one
// for a port. Each asks the database once, when it opens, and shows a list
// of headings over a word-wrapping text box with the texts of the selected
// heading. With no answer the list holds one disabled "no information"
// item and the text box is empty and disabled.
//
// Thread ownership: built, opened and driven on the task of the window
// that opened it, under its window lock; the database request is waited
// for there (the "Database" task answers it).

#include <cstdint>
#include <vector>

#include "database/DatabaseMessages.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "windows/Window.h"

class tListBox;
class tViewBox;

class tWndOrvaneInformation : public tWindow {
public:
  enum eControl : int16_t { kList = 0, kTexts = 1, kControlCount = 2 };

  ~tWndOrvaneInformation() override;

  void CreateControls() override;
  void OnOpen() override;
  void OnControlChanged(int32_t index) override;

  tListBox* List() const;
  tViewBox* Texts() const;

  // The chart object the window tells about.
  tResourceID Object;

protected:
  struct tPhrases {
    int32_t ListCaption;
    int32_t TextsCaption;
    int32_t NoInformation;
  };
  tWndOrvaneInformation(tWindow* parent, int32_t windowId, const tResourceID& object,
                        const tPhrases& phrases);

  // Asks the database and keeps its answer.
  virtual void Ask() = 0;
  virtual tString TitleOfAnswer() const = 0;
  virtual int32_t HeadingCount() const = 0;
  virtual tString Heading(int32_t index) const = 0;
  virtual void TextsOf(int32_t index, std::vector<tString>& texts) const = 0;

  // Fills the title, the list and the texts from the answer kept.
  void ShowAnswer();

private:
  void ShowSelectedTexts();

  tPhrases phrases_;
  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4];
};

class tWndGPSOrvanePointInformation : public tWndOrvaneInformation {
public:
  static constexpr int32_t kWindowId = 2041;

  tWndGPSOrvanePointInformation(tWindow* parent, const tResourceID& object);
  static tRef<tWndGPSOrvanePointInformation> Open(tWindow* parent, const tResourceID& object);

  // Shows an answer as the database gives it (opening shows the database's).
  void Show(const tRef<tOrvanePointInformation>& entries, int32_t count);

  // The answer: one entry per object at the point.
  tRef<tOrvanePointInformation> Entries;
  int32_t EntryCount = 0;

protected:
  void Ask() override;
  tString TitleOfAnswer() const override;
  int32_t HeadingCount() const override { return EntryCount; }
  tString Heading(int32_t index) const override;
  void TextsOf(int32_t index, std::vector<tString>& texts) const override;
};

class tWndGPSOrvanePortInformation : public tWndOrvaneInformation {
public:
  static constexpr int32_t kWindowId = 2029;

  tWndGPSOrvanePortInformation(tWindow* parent, const tResourceID& object);
  static tRef<tWndGPSOrvanePortInformation> Open(tWindow* parent, const tResourceID& object);

  void Show(const tOrvanePortInformation& information);

  // The answer: the port's name and its sections.
  tOrvanePortInformation Information;

protected:
  void Ask() override;
  tString TitleOfAnswer() const override { return Information.Name; }
  int32_t HeadingCount() const override {
    return Information.SectionCount > 0 ? Information.SectionCount : 0;
  }
  tString Heading(int32_t index) const override;
  void TextsOf(int32_t index, std::vector<tString>& texts) const override;
};
