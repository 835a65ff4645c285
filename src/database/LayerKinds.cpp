// The layer-kind table and the database's registrations with the plotter.
//
// The table has room for 600 kinds: a kind that finds it full is dropped
// (one trace line names how many), and the fixed kinds are registered
// whatever the libraries list. The plotter takes kinds as signed 16-bit
// numbers and draws them in ascending order, so a kind of 32768 or more
// would draw before the view preparation (or be it, as 65535 is -1): such
// kinds stay out of the table and are traced. So do the kinds of the
// plotter's own layers: registering one would take it from the plotter, and
// the next rebuild's unregistering would leave nobody to draw it.

#include <algorithm>
#include <set>

#include "database/Database.h"
#include "kernel/Trace.h"
#include "plotter/PackagePlotter.h"
#include "plotter/Plotter.h"

namespace {

constexpr uint8_t kDrawsFirstBlockFlags = 16;
constexpr uint16_t kNoLowestKind = 65535;
constexpr uint32_t kFirstUnsignedKind = 32768;

// Kinds a library may not register: see the head of this file.
bool RefusedKind(uint16_t kind) { return kind >= kFirstUnsignedKind || IsPlotterLayerKind(kind); }

// The lowest kind listed by a block that does not draw first, of those that
// are registered: a refused kind draws nothing, so the blocks that draw
// first go below the lowest kind that does.
uint16_t LowestListedKind(const tDA5LibraryList& libraries) {
  uint16_t lowest = kNoLowestKind;
  for (int32_t l = 0; l < libraries.Count; ++l) {
    const txDA5Library& library = libraries.Libraries[l];
    if (!library) continue;
    for (int32_t b = 0; b < library->Blocks.Count; ++b) {
      const tDA5Block& block = library->Blocks.Elements[b];
      if (block.Flags == kDrawsFirstBlockFlags) continue;
      for (int32_t e = 0; e < block.LayerKinds.Count; ++e)
        if (const uint16_t kind = block.LayerKinds.Elements[e].LayerKind; !RefusedKind(kind))
          lowest = std::min(lowest, kind);
    }
  }
  return lowest;
}

class tTableBuilder {
public:
  explicit tTableBuilder(tLayerKindTable& table) : table_(table) {}

  void Take(const tLayerKindEntry& entry) {
    if (entry.LayerKind >= kFirstUnsignedKind) {
      unsigned_.insert(entry.LayerKind);
      return;
    }
    if (IsPlotterLayerKind(entry.LayerKind)) {
      plotters_.insert(entry.LayerKind);
      return;
    }
    tLayerKindEntry* first = table_.Entries.Get();
    tLayerKindEntry* last = first + table_.Count;
    tLayerKindEntry* at = std::lower_bound(
        first, last, entry.LayerKind, [](const tLayerKindEntry& e, uint16_t k) { return e.LayerKind < k; });
    if (at != last && at->LayerKind == entry.LayerKind) {
      at->MaximumPass = std::max(at->MaximumPass, entry.MaximumPass);
      return;
    }
    if (table_.Count >= kLayerKindRoom) {
      dropped_.insert(entry.LayerKind);
      return;
    }
    std::move_backward(at, last, last + 1);
    *at = entry;
    ++table_.Count;
  }

  void Trace() const {
    if (!dropped_.empty())
      DebugPrint("Database: %d layer kinds past the table's room of %d dropped\n", int(dropped_.size()),
                 int(kLayerKindRoom));
    if (!unsigned_.empty())
      DebugPrint("Database: %d layer kinds of 32768 or more not registered (the first %u)\n",
                 int(unsigned_.size()), unsigned(*unsigned_.begin()));
    if (!plotters_.empty())
      DebugPrint("Database: %d layer kinds of the plotter's own layers not registered (the first %u)\n",
                 int(plotters_.size()), unsigned(*plotters_.begin()));
  }

private:
  tLayerKindTable& table_;
  std::set<uint16_t> dropped_;
  std::set<uint16_t> unsigned_;
  std::set<uint16_t> plotters_;
};

// The table cut to its count; released when empty.
void Shrink(tLayerKindTable& table) {
  tRef<tLayerKindEntry> exact;
  if (table.Count == 0 || !exact.Create(table.Count)) {
    if (table.Count == 0) table.Entries.Clear();
    return;  // without room for the copy the roomy table stays
  }
  std::copy(table.Entries.Get(), table.Entries.Get() + table.Count, exact.Get());
  table.Entries = std::move(exact);
}

}  // namespace

void tDatabase::RegisterLayerKinds() {
  tPackagePlotter plotter;
  const tMailAddress own = OwnAddress();
  for (int32_t i = 0; i < LayerKinds.Count; ++i)
    plotter.UnregisterLayerKind(int16_t(LayerKinds.Entries[i].LayerKind), own);
  LayerKinds.Count = 0;
  if (!LayerKinds.Entries.Create(kLayerKindRoom))
    DebugPrint("Database: no room for the layer-kind table; only the fixed kinds are registered\n");

  if (LayerKinds.Entries) {
    const uint16_t drawFirst = uint16_t(LowestListedKind(Libraries) - 1);
    tTableBuilder builder(LayerKinds);
    for (int32_t l = 0; l < Libraries.Count; ++l) {
      const txDA5Library& library = Libraries.Libraries[l];
      if (!library) continue;
      for (int32_t b = 0; b < library->Blocks.Count; ++b) {
        tDA5Block& block = library->Blocks.Elements[b];
        for (int32_t e = 0; e < block.LayerKinds.Count; ++e) {
          tLayerKindEntry& entry = block.LayerKinds.Elements[e];
          // These blocks draw before every other: the renderer reads the
          // new kind from the block.
          if (block.Flags == kDrawsFirstBlockFlags) entry.LayerKind = drawFirst;
          builder.Take(entry);
        }
      }
    }
    builder.Trace();
    Shrink(LayerKinds);
  }

  for (int16_t kind : kFixedLayerKinds) plotter.RegisterLayerKind(kind, own);
  for (int32_t i = 0; i < LayerKinds.Count; ++i)
    plotter.RegisterLayerKind(int16_t(LayerKinds.Entries[i].LayerKind), own);
}
