/*
 * Keeps the devices of the bus in a vector sorted by masked name, so lookups by name are binary
 * searches while lookups by address walk the list. An address claim adds a device or updates its
 * address, and its product information is filled in later. PollStep asks for what is missing, one
 * device per call, until SetProductInfo marks it as received or the request limit is reached.
 * Insertions must use the position Search returns, or later searches fail.
 */
#include "n2k/Vekt2kDeviceList.h"

#include <cstring>

#include "n2k/Vekt2k.h"

namespace {

// Entries are ordered by the masked high word, then the low word.
bool Before(const tVekt2kName& a, const tVekt2kName& b) {
  // Names that differ only in bits outside the mask compare as equal and share one position.
  const uint32_t highA = a.High & kVekt2kIdentityMask;
  const uint32_t highB = b.High & kVekt2kIdentityMask;
  return highA != highB ? highA < highB : a.Low < b.Low;
}

}  // namespace

tVekt2kDeviceList::tVekt2kDeviceList(tVekt2k* owner) : owner_(owner) {}

// Finds the first entry not ordered before the name. When the name is absent, the result is where
// it belongs, possibly Count(): looking for D among A, C, E gives 2 with found false.
int32_t tVekt2kDeviceList::Search(const tVekt2kName& name, bool& found) const {
  int32_t low = 0;
  int32_t high = Count();
  while (low < high) {
    const int32_t middle = (low + high) / 2;
    if (Before(entries_[static_cast<size_t>(middle)].Name, name))
      low = middle + 1;
    else
      high = middle;
  }
  found = low < Count() && SameDevice(entries_[static_cast<size_t>(low)].Name, name);
  return low;
}

// A full list of 4 grows to 4 + 2 + 1 = 7; the added 1 lets an empty list grow at all.
void tVekt2kDeviceList::Insert(int32_t at, tVekt2kDeviceEntry entry) {
  // Grows by half again, as the list is expected to settle quickly.
  if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() + entries_.size() / 2 + 1);
  entries_.insert(entries_.begin() + at, std::move(entry));
}

void tVekt2kDeviceList::AddOwnNode(const tVekt2kName& name, uint8_t address, const N2kProductInfo& product) {
  tVekt2kDeviceEntry entry;
  entry.Name = name;
  entry.Address = address;
  entry.OwnNode = 1;
  // Marks the information as present so that PollStep never asks the unit itself.
  entry.ProductInfoValid = 1;
  entry.ProductInfo = product;
  entry.ModelName = CleanDeviceText(reinterpret_cast<const uint8_t*>(product.ModelId), 0, 32);
  bool found = false;
  Insert(Search(name, found), std::move(entry));
}

void tVekt2kDeviceList::ReplaceOwnNode(const tVekt2kName& name, uint8_t address,
                                       const N2kProductInfo& product) {
  // Every entry at the address goes first and the node comes back once: re-adding
  // inside the walk would shift the entries still to be looked at and could
  // list the node as often as the address was found.
  std::erase_if(entries_, [address](const tVekt2kDeviceEntry& e) { return e.Address == address; });
  AddOwnNode(name, address, product);
}

// Returns true only for a device not listed before. A known one keeps its product information and
// request count when its address changes.
bool tVekt2kDeviceList::OnAddressClaim(const tVekt2kName& name, uint8_t address) {
  bool found = false;
  const int32_t at = Search(name, found);
  if (found) {
    tVekt2kDeviceEntry& entry = entries_[static_cast<size_t>(at)];
    entry.Address = address;
    // The bits outside the mask may have changed. The order is not disturbed, because the masked
    // name is the same.
    entry.Name = name;
    PostNmea2000RedrawEvent(kDeviceAddressEvent);
    return false;
  }
  tVekt2kDeviceEntry entry;
  entry.Name = name;
  entry.Address = address;
  Insert(at, std::move(entry));
  PostNmea2000RedrawEvent(kDeviceAddedEvent);
  return true;
}

void tVekt2kDeviceList::SetProductInfo(const tVekt2kName& name, const N2kProductInfo& product) {
  bool found = false;
  const int32_t at = Search(name, found);
  // Information for a device that has not claimed an address yet is dropped.
  if (!found) return;
  tVekt2kDeviceEntry& entry = entries_[static_cast<size_t>(at)];
  entry.ProductInfo = product;
  entry.ModelName = CleanDeviceText(reinterpret_cast<const uint8_t*>(product.ModelId), 0, 32);
  entry.ProductInfoValid = 1;
  PostNmea2000RedrawEvent(kDeviceProductInfoEvent);
}

void tVekt2kDeviceList::PollStep() {
  const int32_t count = Count();
  if (count == 0) return;
  bool found = false;
  // The cursor is a copy of the entry last asked and is looked up by name, so insertions and
  // removals between calls do not upset the round. If that device is gone, the position found is
  // already its successor's.
  int32_t at = Search(cursor_.Name, found);
  if (found) ++at;
  if (at >= count) at = 0;
  for (int32_t walked = 0; walked < count; ++walked, at = (at + 1) % count) {
    tVekt2kDeviceEntry& entry = entries_[static_cast<size_t>(at)];
    // A device that never answers stays listed but is left alone after kMostRequests requests.
    if (entry.ProductInfoValid != 0 || entry.RequestCount >= kMostRequests) continue;
    // A request that could not be sent is not counted and leaves the cursor where it was, so the
    // device gets another try.
    if (owner_ != nullptr && owner_->RequestPgn(kPgnProductInformation, entry.Address)) {
      ++entry.RequestCount;
      cursor_ = entry;
    }
    return;
  }
}

bool tVekt2kDeviceList::GetAddress(const tVekt2kName& name, uint8_t& address) const {
  const tVekt2kDeviceEntry* entry = Find(name);
  if (entry == nullptr) return false;
  address = entry->Address;
  return true;
}

bool tVekt2kDeviceList::GetProductInfo(const tVekt2kName& name, N2kProductInfo& product) const {
  const tVekt2kDeviceEntry* entry = Find(name);
  // Also false for a listed device whose information has not arrived.
  if (entry == nullptr || entry->ProductInfoValid == 0) return false;
  product = entry->ProductInfo;
  return true;
}

bool tVekt2kDeviceList::IsOwnNode(const tVekt2kName& name) const {
  const tVekt2kDeviceEntry* entry = Find(name);
  return entry != nullptr && entry->OwnNode != 0;
}

// The pointer leads into the vector and holds only until the list next changes.
const tVekt2kDeviceEntry* tVekt2kDeviceList::Find(const tVekt2kName& name) const {
  bool found = false;
  const int32_t at = Search(name, found);
  return found ? &entries_[static_cast<size_t>(at)] : nullptr;
}

int32_t tVekt2kDeviceList::CopyNames(tVekt2kName* out, int32_t most) const {
  int32_t n = 0;
  for (; n < most && n < Count(); ++n) out[n] = entries_[static_cast<size_t>(n)].Name;
  return n;
}

bool tVekt2kDeviceList::NameOfAddress(uint8_t address, tVekt2kName& name) const {
  // If two entries share an address, the first in name order is returned.
  for (const tVekt2kDeviceEntry& entry : entries_)
    if (entry.Address == address) {
      name = entry.Name;
      return true;
    }
  return false;
}

tString CleanDeviceText(const uint8_t* bytes, int32_t offset, int32_t length) {
  if (bytes == nullptr || length <= 0) return tString();
  // One byte longer than the field, so the text is terminated even when the field is full.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  std::memcpy(text.data(), bytes + offset, static_cast<size_t>(length));
  bool padding = true;
  for (int32_t i = length - 1; i >= 0; --i) {
    const uint8_t c = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    // Walking from the end, padding becomes terminators up to the first other byte. A zero further
    // in is no longer padding and turns into a question mark below.
    if (padding && (c == ' ' || c == 0 || c == 0xFF)) {
      text[static_cast<size_t>(i)] = '\0';
      continue;
    }
    padding = false;
    if (c < 32 || c > 126) text[static_cast<size_t>(i)] = '?';
  }
  tString clean(text.data());
  // Done before the runs of spaces are collapsed, so a double space it leaves behind is reduced as
  // well.
  clean.ReplaceFirst(tString(" _"), tString(" "));
  // Each replacement shortens the text by one, so the loop ends with single spaces only.
  while (clean.ReplaceFirst(tString("  "), tString(" "))) {}
  return clean;
}
