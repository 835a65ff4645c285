#include "plotter/overlays/DataOverlays.h"

#include <atomic>

#include "graphics/PackageGraphics.h"

namespace {
std::atomic<uint8_t> ShownFlag{1};
}  // namespace

void tDataBoxOptions::SetDefaults(const tDeviceDataIdent& ident, int32_t size, int32_t style, bool, bool,
                                  bool) {
  Ident = ident;
  Size = size;
  Style = style;
}

bool tDataBoxOptionsArray::Append(const tDataBoxOptions&) { return false; }

void tDataBoxOptionsArray::Reset() {
  Count = 0;
  Area = kWholeScreenArea;
}

tDataOverlay::tDataOverlay() = default;
tDataOverlay::~tDataOverlay() = default;

void SetDataOverlaysShown(bool shown) { ShownFlag.store(shown ? 1 : 0); }
bool DataOverlaysShown() { return ShownFlag.load() != 0; }
int32_t GetDataOverlaySetIndex() { return 0; }
void LoadDataOverlays(tDataBoxOptionsArray& array, int32_t setIndex) {
  array.Reset();
  array.SetIndex = setIndex;
}
void SetDataOverlayContext(tDataOverlay& context, int32_t phraseSelector,
                           const tRef<tPackageGraphics>& graphics) {
  context.PhraseSelector = phraseSelector;
  context.Graphics = graphics;
}
void DrawDataOverlays(tDataBoxOptionsArray&, int32_t, tDataOverlay&) {}
void PublishEditedDataOverlays(const tRef<tDataBoxOptionsArray>&) {}
void WithdrawEditedDataOverlays(const tDataBoxOptionsArray*) {}
