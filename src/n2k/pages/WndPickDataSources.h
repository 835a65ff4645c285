#pragma once
// The data-source picker {1, 26}: for each kind of data several bus devices
// may supply (position; water speed; sea, live well, bait well and
// refrigeration temperatures) a group of the devices that supply it now,
// the current choice ticked. ENTER on a device hands the choice to the
// NMEA 2000 node, which keeps it in its network settings; the GPS state
// then follows the chosen position source.
//
// The tree is built once per opening from the node's selection and data
// sources; without a node it shows one item, "None", and ENTER does
// nothing.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock; the node's calls take the NMEA 2000 host lock.

#include <cstdint>
#include <vector>

#include "n2k/Vekt2kDeviceList.h"
#include "storage/values/DataIdent.h"
#include "windows/TreePickerWindow.h"

class tVekt2k;

inline constexpr tInt32Pair kPickDataSourcesId{kGroupDialogs, 26};

class tWndPickDataSources : public tTreePickerWindow {
public:
  // The kind of a group item.
  static constexpr int32_t kGroupKind = 36;

  // One per tree item, by item id.
  struct tRecord {
    tDeviceDataIdent Source;
    int32_t Kind = kGroupKind;
    uint8_t Automatic = 0;
    uint8_t Selectable = 0;
  };

  // The first byte is kept unused; menuMode is 1 from the chart data
  // options, 0 from the menus and the GPS status page.
  tWndPickDataSources(tWindow* parent, uint8_t kept, uint8_t menuMode);

  void CreateControls() override;
  bool OnEnterKey(bool pressed) override;
  // The closing menu only from the chart data options.
  void ShowContextMenu() override;
  void OnEvent(int32_t event) override {}

  // Adds the candidates of a kind under the parent item.
  void AddSourcesOfKind(int32_t kind, int32_t parent, bool withAutomatic);
  // The text of a source: the device's model, with the instance when not 0.
  tString GetSourceText(const tDeviceDataIdent& source) const;
  // Chooses the selected item (ENTER's press).
  void ChooseSelected();

  const std::vector<tRecord>& Records() const { return records_; }

  tVekt2k* Node = nullptr;
  uint8_t Kept = 0;
  uint8_t MenuMode = 0;

private:
  int32_t AddItem(const tString& text, int32_t parent, bool root, uint8_t value, bool ticked, bool expanded,
                  const tRecord& record);

  std::vector<tRecord> records_;
};
