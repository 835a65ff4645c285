// The layer flags: per chart layer and sublayer a show flag that survives
// restarts and two marks that live in memory only. Nodes are kept in
// ascending key order; a node loaded from the store has no name until a
// lookup by a name of the same key gives it one.
//
// Every operation runs on the caller's thread under the data-storage lock.

#include "storage/datastorage/LayerFlags.h"

#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"

namespace {

// What one node adds to MemoryUsed when created and gives back when deleted. The mode tree charges
// the same counter but tests it against its own limit, so both trees draw on one total. Create and
// delete must use the same figures or the total drifts.
constexpr int32_t kLayerCharge = 94;
constexpr int32_t kSublayerCharge = 74;

// Only the low byte decides, so code 0x0141 counts as the letter 'A'. LayerNameKey reads letters
// through the same low byte; changing one without the other would change keys that are already in
// the store.
bool IsLetter(uint16_t code) {
  const uint8_t low = static_cast<uint8_t>(code);
  return (low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z');
}

// Slash and apostrophe continue a word, so "A/B" is one word and gives one initial. Digits, blanks
// and hyphens end it.
bool IsWordUnit(uint16_t code) {
  const uint8_t low = static_cast<uint8_t>(code);
  return IsLetter(code) || low == '/' || low == '\'';
}

// A plain walk that returns the first match, or an empty reference when no node has the key. With
// duplicate keys the node nearest the front wins.
template <typename Node>
tRef<Node> FindByKey(const tNodeList<Node>& list, uint32_t key) {
  for (tRef<Node> node = list.First(); node; node = node->Next)
    if (node->Key == key) return node;
  return tRef<Node>();
}

// The first node with the name's key, which takes the name when it had none.
template <typename Node>
tRef<Node> FindByName(const tNodeList<Node>& list, const tString& name) {
  // A lookup can change the node: one loaded by key alone takes this name and keeps it. A node
  // that already has a name is returned as it is, even if its name is spelled differently.
  tRef<Node> node = FindByKey(list, LayerNameKey(name));
  if (node && !node->Named) {
    node->Name = name;
    node->Named = true;
  }
  return node;
}

// Stops at the first key that is not smaller, so a node with an equal key goes in ahead of the one
// already there and is then the one FindByKey finds. With keys 10 and 30, a new 20 goes before 30;
// position is empty when every key is smaller.
template <typename Node>
void InsertByKey(tNodeList<Node>& list, const tRef<Node>& node) {
  tRef<Node> position = list.First();
  while (position && position->Key < node->Key) position = position->Next;
  list.InsertBefore(node, position);
}

// Counts along the list, so the cost grows with the position. A negative position, or one at or
// past the end, gives an empty reference: position 2 in a list of two runs off the end.
template <typename Node>
tRef<Node> NodeAt(const tNodeList<Node>& list, int32_t position) {
  if (position < 0) return tRef<Node>();
  tRef<Node> node = list.First();
  for (; node && position > 0; --position) node = node->Next;
  return node;
}

}  // namespace

// Builds the key in two passes over the name and a packing step. Stored flags are found again only
// by this number, so any change to the result separates saved records from their layers.
uint32_t LayerNameKey(const tString& name) {
  tString initials;
  int32_t count = 0;
  bool inWord = false;
  // First pass: one initial for each of the first three words. "Safety Depth Contour" gives SDC
  // and skips the second pass.
  for (int32_t i = 0; i < name.Length() && count < 3; ++i) {
    if (IsWordUnit(name.CodeAt(i))) {
      if (!inWord) {
        initials.AppendUnit(*name.UnitAt(i));
        ++count;
      }
      inWord = true;
    } else {
      inWord = false;
    }
  }
  if (count < 3) {
    // Too few words: letters of the first word fill the initials.
    initials.Clear();
    // Lowering the count by one word leaves room for extra letters of the first word. "Depth
    // Contours" starts at 1: D and e raise it to 3, p and the rest are skipped, then C is taken as
    // a new word, giving DEC. "Depth" alone starts at 0 and gives DEP.
    --count;
    inWord = false;
    for (int32_t i = 0; i < name.Length() && initials.Length() < 3; ++i) {
      // Letters alone count in this pass, so a slash or an apostrophe now ends a word.
      if (IsLetter(name.CodeAt(i))) {
        if (!inWord || count < 3) {
          initials.AppendUnit(*name.UnitAt(i));
          ++count;
        }
        inWord = true;
      } else {
        inWord = false;
      }
    }
  }
  initials.ToUpper();
  uint32_t code = 0;
  int32_t taken = 0;
  for (int32_t i = 0; i < initials.Length() && taken < 3; ++i) {
    const uint16_t unit = initials.CodeAt(i);
    // The first pass may have taken a slash or an apostrophe as an initial; it has no place among
    // the 26 letter values and is left out.
    if (!IsLetter(unit)) continue;
    const uint8_t lower = static_cast<uint8_t>(static_cast<uint8_t>(unit) | 0x20);
    // Five bits a letter, with a as 0. DEP is 3, 4, 15: (3 * 32 + 4) * 32 + 15 = 3215. The largest
    // value, ZZZ, is 26425, so the code fits the high 16 bits.
    code = (code * 32) | static_cast<uint32_t>(lower - 'a');
    ++taken;
  }
  // Upper-casing a copy makes the checksum ignore case, so "depth" and "Depth" share one key.
  tString upper(name);
  upper.ToUpper();
  return code * 65536u + upper.Checksum();
}

int32_t tDataStorage::GetLayerCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = Layers.GetCount();
  return 0;
}

int32_t tDataStorage::GetLayerAt(int32_t position, tString& name, uint8_t& flag1, uint8_t& flag2,
                                 uint8_t& flag3) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = NodeAt(Layers, position);
  if (!layer) {
    name.Clear();
    flag1 = flag2 = flag3 = 0;
    return 2;
  }
  // A layer loaded from the store shows this placeholder until some lookup supplies a name with
  // its key.
  name = layer->Named ? layer->Name : tString("<Unknown name>");
  flag1 = layer->Flags[0];
  flag2 = layer->Flags[1];
  flag3 = layer->Flags[2];
  return 0;
}

int32_t tDataStorage::GetLayerFlags(const tString& name, uint8_t& flag1, uint8_t& flag2, uint8_t& flag3,
                                    bool& notFound) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = FindByName(Layers, name);
  // A missing layer is reported twice, by notFound and by result 2, and its flags read as 0.
  // Unlike the setters, this read does not create the layer.
  notFound = !layer;
  flag1 = layer ? layer->Flags[0] : 0;
  flag2 = layer ? layer->Flags[1] : 0;
  flag3 = layer ? layer->Flags[2] : 0;
  return layer ? 0 : 2;
}

namespace {

// Finds the layer or creates it; empty when there is no room.
tRef<tLayerNode> FindOrCreateLayer(tDataStorage& storage, const tString& name) {
  tRef<tLayerNode> layer = FindByName(storage.Layers, name);
  if (layer) return layer;
  // The room is tested before Create, and nothing has been linked or charged yet, so a refusal
  // leaves the tree as it was.
  if (storage.MemoryUsed + kLayerCharge > kSettingsMemoryLimit || !layer.Create()) return tRef<tLayerNode>();
  layer->Name = name;
  layer->Named = true;
  layer->Key = LayerNameKey(name);
  InsertByKey(storage.Layers, layer);
  // The charge and the cleared saved mark go with the insertion: the new key has to reach the
  // store at the next SaveLayerFlags.
  storage.MemoryUsed += kLayerCharge;
  storage.LayerFlagsSaved = false;
  return layer;
}

// Finds the sublayer or creates it (and its layer); created tells which.
tRef<tSublayerNode> FindOrCreateSublayer(tDataStorage& storage, const tString& layerName, const tString& name,
                                         bool& created) {
  created = false;
  // The layer is made first. If the sublayer then finds no room, the new layer stays in the tree
  // and the caller still gets an empty reference.
  tRef<tLayerNode> layer = FindOrCreateLayer(storage, layerName);
  if (!layer) return tRef<tSublayerNode>();
  tRef<tSublayerNode> sublayer = FindByName(layer->Sublayers, name);
  if (sublayer) return sublayer;
  if (storage.MemoryUsed + kSublayerCharge > kSettingsMemoryLimit || !sublayer.Create())
    return tRef<tSublayerNode>();
  sublayer->Name = name;
  sublayer->Named = true;
  sublayer->Key = LayerNameKey(name);
  InsertByKey(layer->Sublayers, sublayer);
  storage.MemoryUsed += kSublayerCharge;
  storage.LayerFlagsSaved = false;
  // SetSublayerMarks needs this to tell a new node from one whose marks were set earlier.
  created = true;
  return sublayer;
}

}  // namespace

int32_t tDataStorage::SetLayerFlag1(const tString& name, uint8_t value) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = FindOrCreateLayer(*this, name);
  if (!layer) return 2;
  layer->Flags[0] = value;
  return 0;
}

int32_t tDataStorage::SetLayerMarks(const tString& name, bool mark2, bool mark3) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = FindOrCreateLayer(*this, name);
  if (!layer) return 2;
  // Marks are only ever added here; false leaves a mark as it is. ClearLayerMarks takes them off
  // again.
  if (mark2) layer->Flags[1] = 1;
  if (mark3) layer->Flags[2] = 1;
  return 0;
}

void tDataStorage::DeleteLayer(const tString& name) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = FindByName(Layers, name);
  if (!layer) return;
  // The sublayers must be counted before the list is cleared. A layer with two of them gives back
  // 94 + 2 * 74 = 242.
  MemoryUsed -= kLayerCharge + kSublayerCharge * layer->Sublayers.GetCount();
  layer->Sublayers.Clear();
  Layers.Unlink(layer);
  LayerFlagsSaved = false;
}

int32_t tDataStorage::GetSublayerCount(const tString& layerName, int16_t& count) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = FindByName(Layers, layerName);
  // An unknown layer counts as having no sublayers, and the result is still 0.
  count = layer ? layer->Sublayers.GetCount() : 0;
  return 0;
}

int32_t tDataStorage::GetSublayerAt(const tString& layerName, int32_t position, tString& name, uint8_t& flag1,
                                    uint8_t& flag2, uint8_t& flag3) {
  tDataStorageLock lock(*this);
  name.Clear();
  flag1 = flag2 = flag3 = 0;
  const tRef<tLayerNode> layer = FindByName(Layers, layerName);
  // Result 2 means the layer is missing, 3 that it has no sublayer at this position; the outputs
  // were cleared beforehand for both.
  if (!layer) return 2;
  const tRef<tSublayerNode> sublayer = NodeAt(layer->Sublayers, position);
  if (!sublayer) return 3;
  name = sublayer->Name;
  flag1 = sublayer->Flags[0];
  flag2 = sublayer->Flags[1];
  flag3 = sublayer->Flags[2];
  return 0;
}

int32_t tDataStorage::GetSublayerFlags(const tString& layerName, const tString& name, uint8_t& flag1,
                                       uint8_t& flag2, uint8_t& flag3, bool& notFound) {
  tDataStorageLock lock(*this);
  flag1 = flag2 = flag3 = 0;
  notFound = true;
  const tRef<tLayerNode> layer = FindByName(Layers, layerName);
  if (!layer) return 2;
  const tRef<tSublayerNode> sublayer = FindByName(layer->Sublayers, name);
  if (!sublayer) return 3;
  notFound = false;
  flag1 = sublayer->Flags[0];
  flag2 = sublayer->Flags[1];
  flag3 = sublayer->Flags[2];
  return 0;
}

int32_t tDataStorage::SetSublayerFlag1(const tString& layerName, const tString& name, uint8_t value) {
  tDataStorageLock lock(*this);
  bool created = false;
  const tRef<tSublayerNode> sublayer = FindOrCreateSublayer(*this, layerName, name, created);
  if (!sublayer) return 2;
  sublayer->Flags[0] = value;
  return 0;
}

int32_t tDataStorage::SetSublayerMarks(const tString& layerName, const tString& name, bool mark2,
                                       bool mark3) {
  tDataStorageLock lock(*this);
  bool created = false;
  const tRef<tSublayerNode> sublayer = FindOrCreateSublayer(*this, layerName, name, created);
  if (!sublayer) return 2;
  // A sublayer that already had both marks keeps the third through this call even when mark3 is
  // false. From 1,1 a call with false,false gives 0,1; the same call again gives 0,0, since the
  // second mark is no longer set.
  const bool third = !created && sublayer->Flags[1] && sublayer->Flags[2] ? true : mark3;
  sublayer->Flags[1] = mark2 ? 1 : 0;
  sublayer->Flags[2] = third ? 1 : 0;
  // The layer exists by now, as the sublayer was found or made in it. Its marks gather those of
  // its sublayers: they are set here but not taken back when a sublayer loses its own.
  const tRef<tLayerNode> layer = FindByName(Layers, layerName);
  if (mark2) layer->Flags[1] = 1;
  if (third) layer->Flags[2] = 1;
  return 0;
}

void tDataStorage::DeleteSublayer(const tString& layerName, const tString& name) {
  tDataStorageLock lock(*this);
  const tRef<tLayerNode> layer = FindByName(Layers, layerName);
  if (!layer) return;
  const tRef<tSublayerNode> sublayer = FindByName(layer->Sublayers, name);
  if (!sublayer) return;
  layer->Sublayers.Unlink(sublayer);
  MemoryUsed -= kSublayerCharge;
  LayerFlagsSaved = false;
}

void tDataStorage::ClearLayerFlags() {
  tDataStorageLock lock(*this);
  for (tRef<tLayerNode> layer = Layers.First(); layer; layer = layer->Next) {
    // Charges are given back layer by layer while the sublayer counts are still there; the layers
    // themselves go after the walk, which needs their Next links.
    MemoryUsed -= kLayerCharge + kSublayerCharge * layer->Sublayers.GetCount();
    layer->Sublayers.Clear();
  }
  Layers.Clear();
  LayerFlagsSaved = false;
}

void tDataStorage::ClearLayerMarks() {
  tDataStorageLock lock(*this);
  for (tRef<tLayerNode> layer = Layers.First(); layer; layer = layer->Next) {
    layer->Flags[1] = layer->Flags[2] = 0;
    for (tRef<tSublayerNode> sublayer = layer->Sublayers.First(); sublayer; sublayer = sublayer->Next)
      sublayer->Flags[1] = sublayer->Flags[2] = 0;
  }
  LayerFlagsSaved = false;
}

int32_t tDataStorage::SaveLayerFlags() {
  tDataStorageLock lock(*this);
  if (LayerFlagsSaved) return 0;
  tStoredLayerFlags flags;
  for (tRef<tLayerNode> layer = Layers.First(); layer; layer = layer->Next) {
    // Keys and show flags are all that is handed to the store; names and marks are not. A layer's
    // flag is reduced to 0 or 1, a sublayer's byte is passed as it is.
    tStoredLayerFlag stored{layer->Key, static_cast<uint8_t>(layer->Flags[0] ? 1 : 0), {}};
    for (tRef<tSublayerNode> sublayer = layer->Sublayers.First(); sublayer; sublayer = sublayer->Next)
      stored.Sublayers.push_back({sublayer->Key, sublayer->Flags[0]});
    flags.Layers.push_back(std::move(stored));
  }
  // The new record is written while the old one still exists, and the old one is deleted last, so
  // a failed write loses nothing.
  const int32_t previous = LayerFlagsRecordOffset;
  int32_t offset = previous;
  // Without room the tree stays unsaved, so that a later save still writes
  // the flags the user changed.
  if (WriteStoredLayerFlags(flags, offset) != 0) return 2;
  LayerFlagsRecordOffset = offset;
  LayerFlagsSaved = true;
  DeleteStoredRecord(previous);
  return 0;
}

bool tDataStorage::LoadLayerFlags(tSerialize& payload) {
  tDataStorageLock lock(*this);
  tStoredLayerFlags flags;
  const bool read = ReadStoredLayerFlags(payload, flags);
  // Replaces the whole tree, even when the read failed. This takes the lock a second time on the
  // same thread, so the lock has to allow nesting.
  ClearLayerFlags();
  for (const tStoredLayerFlag& stored : flags.Layers) {
    tRef<tLayerNode> layer;
    // Running out of room ends the load at once: the nodes made so far stay, and the tree is left
    // marked unsaved.
    if (MemoryUsed + kLayerCharge > kSettingsMemoryLimit || !layer.Create()) return false;
    layer->Key = stored.Key;
    // Only the lowest bit counts, so a stored 3 loads as 1. Named is not set here, which lets the
    // first lookup by name fill it in.
    layer->Flags[0] = stored.Flag & 1;
    InsertByKey(Layers, layer);
    MemoryUsed += kLayerCharge;
    for (const tStoredSublayerFlag& sub : stored.Sublayers) {
      tRef<tSublayerNode> sublayer;
      if (MemoryUsed + kSublayerCharge > kSettingsMemoryLimit || !sublayer.Create()) return false;
      sublayer->Key = sub.Key;
      sublayer->Flags[0] = sub.Flag;
      InsertByKey(layer->Sublayers, sublayer);
      MemoryUsed += kSublayerCharge;
    }
  }
  // ClearLayerFlags marked the tree unsaved; only a complete read proves that it matches its
  // record.
  if (read) LayerFlagsSaved = true;
  return read;
}
