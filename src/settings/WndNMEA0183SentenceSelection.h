#pragma once
// tWndNMEA0183SentenceSelection {1, 2116}: the full-screen page that picks
// the NMEA 0183 sentences the unit sends and the baud rate of its output
// port. The chart and GPS sentences show on a model with a chart, the sonar
// sentences on a model with a sonar; accepting stores the bits of the shown
// groups only (serial option 19) and the baud rate (serial option 20).
// A stored rate the list does not offer (115200 and up) shows as its own
// entry and is kept unless another rate is chosen.
//
// Built by the main menu's line as a child of the menu line, on the group
// manager's task; runs under the window lock.

#include <cstdint>

#include "settings/SettingsDialogs.h"

class tCheckBox;
class tDropDownBox;

inline constexpr tInt32Pair kNmea0183OutputWindow{kGroupDialogs, 2116};

class tWndNMEA0183SentenceSelection : public tSettingsDialog {
public:
  enum eControl : int16_t {
    kFirstSentenceBox = 0,
    kFirstSonarBox = 6,
    kLastSentenceBox = 10,
    kBaudList = 11,
    kBaudLabel = 12,
    kAcceptButton = 13,
    kCancelButton = 14,
    kGpsFrame = 15,
    kSonarFrame = 16,
    kControlCount = 17,
  };
  // The check boxes: their name and the bits they stand for.
  struct tSentenceBox {
    const char* Name;
    uint32_t Bits;
    int32_t HelpPhrase;
  };
  static const tSentenceBox kSentenceBoxes[kLastSentenceBox + 1];
  // Rates the list offers: codes 0..6 of the port settings.
  static constexpr int32_t kListedRates = 7;

  explicit tWndNMEA0183SentenceSelection(tWindow* parent);
  ~tWndNMEA0183SentenceSelection() override;

  void OnMenuCommand(int32_t item, int32_t action) override;
  void ShowContextMenu() override;
  void OnControlSelected(int32_t index) override;
  void OnEvent(int32_t) override { Redraw(); }

  void Accept();
  tCheckBox* Box(int16_t index) const;
  tDropDownBox* BaudList() const;

  const bool HasChart;
  const bool HasSonar;
  // The baud-rate code stored when the page opened, and the list entry it
  // showed as.
  int32_t StoredBaudCode = 0;
  int16_t StoredBaudIndex = 0;

private:
  void BuildControls(uint32_t mask);
  void FillNavigation();

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
