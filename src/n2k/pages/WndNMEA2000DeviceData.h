#pragma once
// A device data window {1, 64}: the current values of every data item one
// bus device supplies, a caption and a formatted value per row, in caption
// order. Embedded, it fills the data list of the device list page for the
// selected device (no frame, refreshed from the page's draw); standalone,
// it is the page the details page opens.
//
// tWndVekt2kDeviceData collects and formats the rows (rebuilt on events 82
// and 83 and at most every 900 ms while drawn); tWndNMEA2000DeviceData lays
// them out in a two-column list, keeping the column widths and row fonts
// until the row count or a caption changes.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock. The node's values are read through its own calls,
// each under the NMEA 2000 host lock.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "n2k/Vekt2kDeviceList.h"
#include "windows/Window.h"

class tListView;
class tVekt2k;

inline constexpr tInt32Pair kDeviceDataId{kGroupDialogs, 64};

struct tDeviceDataRow {
  tString Caption;
  tString Value;
};

class tWndVekt2kDeviceData : public tWindow {
public:
  // Rebuilds closer together than this are skipped while drawing.
  static constexpr uint32_t kRebuildIntervalMs = 900;

  // asPage: the group manager opens it; otherwise it registers itself for
  // the events now and is driven by its owner.
  tWndVekt2kDeviceData(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y, int16_t width,
                       int16_t height, bool asPage, bool embedded);
  ~tWndVekt2kDeviceData() override;

  void CreateControls() override;
  void Draw() override;
  void OnEvent(int32_t event) override;
  // The draw's refresh without drawing.
  void Refresh();
  void RebuildRows();

  virtual void FillList() = 0;
  virtual void RememberRow() = 0;
  virtual void RestoreRow() = 0;

  const std::vector<tDeviceDataRow>& Rows() const { return rows_; }

  tVekt2k* Node = nullptr;
  tVekt2kName Name;

protected:
  std::vector<tDeviceDataRow> rows_;
  uint32_t lastRebuild_ = 0;
};

class tWndNMEA2000DeviceData : public tWndVekt2kDeviceData {
public:
  // The list font, and the cell margin of the list's columns.
  static constexpr int32_t kFont = 15;
  static constexpr int32_t kCellMargin = 6;

  // The embedded window takes the page's list; the standalone page makes
  // its own.
  tWndNMEA2000DeviceData(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y, int16_t width,
                         int16_t height, const tRef<tListView>& list, bool asPage, bool embedded);
  ~tWndNMEA2000DeviceData() override;

  void CreateControls() override;
  void OnOpen() override;
  void FillList() override;
  void RememberRow() override;
  void RestoreRow() override;

  tListView* List() const { return list_.Get(); }
  // The fonts the last layout chose, per row.
  const std::vector<int32_t>& CaptionFonts() const { return captionFonts_; }
  const std::vector<int32_t>& ValueFonts() const { return valueFonts_; }

  int32_t RememberedRow = 0;
  uint8_t Embedded = 0;

private:
  void LayOut();

  tRef<tListView> list_;
  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};
  std::vector<tString> laidOutCaptions_;
  std::vector<int32_t> captionFonts_;
  std::vector<int32_t> valueFonts_;
  int16_t captionWidth_ = 0;
  int16_t valueWidth_ = 0;
};
