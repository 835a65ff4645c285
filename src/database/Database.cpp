/*
 * Creates the single database object and holds its simpler operations: following other packages,
 * sharing the selected features, copying a view's labels, scaling line sizes and reading map
 * features. Once its own address is set, the database subscribes to three packages, and their
 * registrations come back through OnComponentReady. The drawing lock guards the address and the
 * selection, the view slot's lock its labels. The feature readers return 0 for a feature found and
 * 1 otherwise.
 */
#include "database/Database.h"

#include "chartlib/NavDraw.h"
#include "database/ChartSymbols.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "kernel/ComponentServer.h"
#include "plotter/PlotterMessages.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The graphics package: it registers without an address and is called
// directly.
constexpr int32_t kGraphicsPackage = 9;
// The packages whose registration the database follows, in this order.
constexpr int32_t kFollowedPackages[] = {kPlotterPackageId, kFlashPackageId, kGraphicsPackage};
// The flash package's notices come back with this key.
constexpr int32_t kFlashNoticeKey = 0;

enum eLineScaling : int16_t { kLinesDoubled = 1, kLinesHalved = 3 };

}  // namespace

tDatabase::tDatabase() = default;

tDatabase::~tDatabase() {
  Jobs.Clear();
  DeleteOrvaneObjects();
}

tDatabase& GetDatabase() {
  // Built on first use and never destroyed: threads may still read it while
  // static destructors run.
  static tDatabase* const database = [] {
    // Initialisation of the static runs once, even when several threads make the first call
    // together.
    auto* made = new tDatabase();
    // Loading libraries take definitions over from the earlier ones listed.
    SetDA5SharingList(&made->Libraries);
    return made;
  }();
  return *database;
}

void tDatabase::SetOwnAddress(tMailAddress address) {
  tLockScope lock(DrawingLock);
  ownAddress_ = address;
}

tMailAddress tDatabase::OwnAddress() {
  tLockScope lock(DrawingLock);
  return ownAddress_;
}

void tDatabase::SubscribeToPackages() {
  // SetOwnAddress has to come first, since this address is the one handed to each subscription.
  const tMailAddress own = OwnAddress();
  for (int32_t package : kFollowedPackages) ComponentServer.SubscribeToComponent(package, own);
}

// The plotter's registration is subscribed to as well but needs no step here.
void tDatabase::OnComponentReady(int32_t packageId, tMailAddress) {
  if (packageId == kFlashPackageId)
    tInterfaceFlash().Subscribe(kFlashNoticeKey, OwnAddress());
  else if (packageId == kGraphicsPackage)
    StoreChartSymbols();
}

// Count and list change under one lock, so GetSelectedFeatures cannot pair the count of one
// selection with the list of another.
void tDatabase::SetSelectedFeatures(int32_t count, const tRef<tResourceID>& features) {
  tLockScope lock(DrawingLock);
  SelectedFeatureCount = count;
  SelectedFeatures = features;
}

int32_t tDatabase::GetSelectedFeatures(tRef<tResourceID>& features) {
  tLockScope lock(DrawingLock);
  features = SelectedFeatures;
  return SelectedFeatureCount;
}

void tDatabase::HighlightSelectedFeatures(tMapDrawJob& job) {
  tLockScope lock(DrawingLock);
  CollectHighlightedFeatures(job);
}

void tDatabase::CopyViewLabels(int32_t viewSlot, tMapLabelArray& labels) {
  if (!IsViewSlot(viewSlot)) return;
  tLockScope lock(ViewSlotLocks[viewSlot]);
  const tMapLabelArray& own = Labels[viewSlot];
  // Copying stops at the first label the target refuses, so the target then holds the leading part
  // of the list.
  for (int32_t i = 0; i < own.Count; ++i)
    if (!labels.Add(own.Elements[i])) break;
}

float tDatabase::ScaleForView(float size, int16_t viewSlot, uint8_t keep) {
  if (!IsViewSlot(viewSlot)) return size;
  // A size of 3 becomes 6 in mode 1 and 1.5 in mode 3, or stays 3 there when keep is set; other
  // modes leave it alone.
  const int16_t mode = ViewOptions[viewSlot].chartOption1;
  if (mode == kLinesDoubled) return size * 2.0f;
  if (mode == kLinesHalved && !keep) return size * 0.5f;
  return size;
}

// --- map features

int32_t tDatabase::GetObjectKind(const tResourceID& object, int32_t& kind) {
  const tRef<tDBMapFeature> feature = MapFeatureOf(object);
  kind = feature ? feature->Kind : 0;
  return feature ? 0 : 1;
}

int32_t tDatabase::GetFeatureInfo(const tResourceID& object, tMapFeatureInfo& info) {
  const tRef<tDBMapFeature> feature = MapFeatureOf(object);
  if (!feature) {
    info.Position = {};
    info.Name = tString();
    info.Category = 0;
    info.Symbol = kNoMapSymbol;
    for (int32_t i = 0; i < 4; ++i) info.Texts[i] = tString();
    return 1;
  }
  info.Name = feature->Name;
  info.Source1 = feature->SourceText1;
  info.Source2 = feature->SourceText2;
  info.Id = feature->RecordValue;
  const auto kind = eMapFeatureKind(feature->Kind);
  // For other kinds only the name, sources and record value are filled: the position is emptied,
  // the remaining fields stay as the caller passed them, and the result is still 0.
  if (kind != eMapFeatureKind::kPoint && kind != eMapFeatureKind::kExit) {
    info.Position = {};
    return 0;
  }
  // The cast relies on the kind test above, which lets only points and exits through.
  const auto& point = static_cast<const tDBPointFeature&>(*feature);
  info.Position = point.Position;
  info.Category = point.Category;
  info.Symbol = point.Symbol;
  for (int32_t i = 0; i < 5; ++i) info.Texts[i] = point.Texts[i];
  info.Flags = point.Flags;
  for (int32_t i = 0; i < 3; ++i) info.MoreTexts[i] = point.MoreTexts[i];
  info.Value = point.Value;
  return 0;
}

bool HasCitiesPrefix(const tString& a, const tString& b) {
  static constexpr char kPrefix[] = "Cities";
  constexpr int32_t kLength = sizeof(kPrefix) - 1;
  // The comparison is case-sensitive: "Cities West" matches, "cities" does not. Checking for at
  // least 6 characters first keeps CodeAt within the text.
  auto starts = [](const tString& text) {
    if (text.Length() < kLength) return false;
    for (int32_t i = 0; i < kLength; ++i)
      if (text.CodeAt(i) != uint16_t(kPrefix[i])) return false;
    return true;
  };
  return starts(a) || starts(b);
}

bool IsCitiesFeature(const tMapFeatureInfo& info) { return HasCitiesPrefix(info.Source1, info.Source2); }
