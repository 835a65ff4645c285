#pragma once
// The unit's list of the devices on the bus: every device that claimed an
// address, with its NAME, its current address and, once asked for and
// received, its product information and a cleaned model name for the
// pages. The node owns one list and enters itself first; a device that
// leaves the bus stays listed with its last address.
//
// Changed by the node's receive handlers and poll step on the "Vekt2k" task
// under the NMEA 2000 host lock; the pages read it through the node, which
// takes that lock for them.

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "n2k/stack/N2kTypes.h"

class tVekt2k;

// NAME as two words: low = bits 0..31, high = bits 32..63.
struct tVekt2kName {
  uint32_t Low = 0xFFFFFFFF;
  uint32_t High = 0xFFFFFFFF;
  bool operator==(const tVekt2kName&) const = default;
  uint64_t Value() const { return (static_cast<uint64_t>(High) << 32) | Low; }
  static tVekt2kName Of(uint64_t value) {
    return {static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
  }
};
// The high word's bits that tell devices apart: the device instance and the
// system instance are left out, so a device whose instance was changed keeps
// its entry.
inline constexpr uint32_t kVekt2kIdentityMask = 0xF0FFFF00;
inline bool SameDevice(const tVekt2kName& a, const tVekt2kName& b) {
  return a.Low == b.Low && (a.High & kVekt2kIdentityMask) == (b.High & kVekt2kIdentityMask);
}

struct tVekt2kDeviceEntry {
  tVekt2kName Name;
  uint8_t Address = kN2kGlobal;  // 255: none
  uint8_t OwnNode = 0;
  uint8_t ProductInfoValid = 0;
  N2kProductInfo ProductInfo;
  int32_t RequestCount = 0;  // product-information requests sent
  tString ModelName;         // cleaned model id, empty until received
};

// The redraw events the list posts.
inline constexpr int32_t kDeviceAddedEvent = 82;
inline constexpr int32_t kDeviceProductInfoEvent = 83;
inline constexpr int32_t kDeviceAddressEvent = 84;

class tVekt2kDeviceList {
public:
  // How often one device is asked for its product information.
  static constexpr int32_t kMostRequests = 5;

  explicit tVekt2kDeviceList(tVekt2k* owner);
  virtual ~tVekt2kDeviceList() = default;

  // Inserts the node's own entry at its place (before an equal NAME).
  void AddOwnNode(const tVekt2kName& name, uint8_t address, const N2kProductInfo& product);
  // Removes every entry that carries the address, then adds the node once.
  void ReplaceOwnNode(const tVekt2kName& name, uint8_t address, const N2kProductInfo& product);
  // True for a device not listed before; a listed one takes the new
  // address and the whole new NAME.
  bool OnAddressClaim(const tVekt2kName& name, uint8_t address);
  // A NAME the list does not hold is dropped.
  void SetProductInfo(const tVekt2kName& name, const N2kProductInfo& product);
  // Asks the next device still without product information (at most
  // kMostRequests times each, one device per step, round robin).
  void PollStep();

  bool GetAddress(const tVekt2kName& name, uint8_t& address) const;
  bool GetProductInfo(const tVekt2kName& name, N2kProductInfo& product) const;
  bool IsOwnNode(const tVekt2kName& name) const;
  const tVekt2kDeviceEntry* Find(const tVekt2kName& name) const;
  int32_t CopyNames(tVekt2kName* out, int32_t most) const;
  // The first entry in list order that carries the address.
  bool NameOfAddress(uint8_t address, tVekt2kName& name) const;

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const tVekt2kDeviceEntry& At(int32_t i) const { return entries_[static_cast<size_t>(i)]; }
  const tVekt2kDeviceEntry& Cursor() const { return cursor_; }

private:
  // The first entry of an equal (masked) NAME, or where one would go.
  int32_t Search(const tVekt2kName& name, bool& found) const;
  void Insert(int32_t at, tVekt2kDeviceEntry entry);

  std::vector<tVekt2kDeviceEntry> entries_;
  tVekt2kDeviceEntry cursor_;
  tVekt2k* owner_;
};

// A display text of a fixed-length product-information field: the padding
// at its end (blanks, zero and 0xFF bytes) removed, other bytes outside
// 32..126 shown as "?", the first " _" made " " and runs of blanks made one.
tString CleanDeviceText(const uint8_t* bytes, int32_t offset, int32_t length);

// Manufacturer names by code, searched in order (the first match wins).
struct tVekt2kManufacturer {
  uint16_t Code;
  const char* Name;
};
inline constexpr tVekt2kManufacturer kVekt2kManufacturers[] = {
    {0, "Internal"},
    {135, "Airmar"},
    {137, "Maretron"},
    {140, "Quarvell"},
    {144, "Mercury"},
    {147, "Nautibus"},
    {148, "Blue Water Data"},
    {154, "Westerbeke"},
    {161, "OffShore Systems"},
    {163, "Bombardier"},
    {165, "C*Pac Systems"},
    {168, "Xantrex"},
    {172, "Yanmar Diesel"},
    {257, "Honda"},
    {381, "Vyd"},
    {1850, "Teleflex"},
    {1851, "Raymarine"},
    {1852, "Orvane"},
    {1853, "JRC"},
    {1854, "Northstar"},
    {1855, "Furuno"},
    {1856, "Trimble"},
    {1857, "Orsket"},
    {1858, "Litton"},
    {1859, "Kvaser"},
    {1860, "MMP"},
    {1861, "Vector Cantech"},
    {1862, "Sanshin"},
    {1862, "Yamaha"},
    {1863, "Faria"},
    {192, "FloScan"},
    {176, "Moritz Aerospace"},
    {88, "Hemisphere GPS"},
    {229, "Garmin"},
};
// Code 275 names the maker of the emulated brand.
inline constexpr uint16_t kVekt2kBrandMakerCode = 275;
// The text of a code not in the table.
inline constexpr int32_t kUnknownManufacturerPhrase = 225;
