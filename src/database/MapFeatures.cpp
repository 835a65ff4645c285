/*
 * Gives new map features their unset style values and station symbols, frees the info records some
 * of them own, and carries features to and from the resource server. AttachMapFeature puts a
 * feature under an id, and MapFeatureOf finds it again by that id.
 */
#include "database/MapFeatures.h"

#include "chartlib/NavFeatureInfo.h"

namespace {

constexpr int32_t kUnsetSymbolIcon = 0xFFFF;
constexpr uint8_t kUnsetByte = 0xFF;

}  // namespace

tDBPointFeature::tDBPointFeature(eMapFeatureKind kind) : tDBMapFeature(kind) {
  Style.SymbolIcon = kUnsetSymbolIcon;  // flag bit 0x100
  Style.MoreBytes[1] = kUnsetByte;      // flag bit 0x2000
  Style.MoreBytes[2] = kUnsetByte;      // flag bit 0x4000
}

tDBLineFeature::tDBLineFeature() : tDBMapFeature(eMapFeatureKind::kLine) { Style.SecondColour = kUnsetByte; }

tDBAreaFeature::tDBAreaFeature() : tDBMapFeature(eMapFeatureKind::kArea) {
  Style.FillColour = kUnsetByte;            // flag bit 0x1
  Style.Outline.SecondColour = kUnsetByte;  // its line part's bit 0x100
  Style.FillPattern = -1;                   // flag bit 0x4
}

// The feature owns PortInfo: it must come from new, or be null, and nobody else may delete it.
tDBOrvanePortFeature::~tDBOrvanePortFeature() {
  delete PortInfo;
  PortInfo = nullptr;
}

void tDBOrvanePointFeature::OnLastClient() { Lines.Clear(); }

tDBTideFeature::tDBTideFeature() : tDBMapFeature(eMapFeatureKind::kTide) {
  Category = kStationCategory;
  Symbol = kTideStationSymbol;
}

tDBTideFeature::~tDBTideFeature() {
  delete TideInfo;
  TideInfo = nullptr;
}

tDBCurrentFeature::tDBCurrentFeature(int32_t value) : tDBMapFeature(eMapFeatureKind::kCurrent), Value(value) {
  Category = kStationCategory;
  Symbol = kCurrentStationSymbol;
}

tDBCurrentFeature::~tDBCurrentFeature() {
  delete CurrentInfo;
  CurrentInfo = nullptr;
}

int32_t AttachMapFeature(tResourceID& id, const tRef<tDBMapFeature>& feature) {
  return tResourceServer::Attach(tRef<tResourceObject>(feature), id);
}

tRef<tDBMapFeature> MapFeatureOf(const tResourceID& id) {
  tRef<tResourceObject> object;
  tResourceServer::GetObject(object, id);
  // An id without an object and an object of another type both give null here, so the caller gets
  // an empty handle either way.
  auto* feature = dynamic_cast<tDBMapFeature*>(object.Get());
  return feature ? tRef<tDBMapFeature>(feature) : tRef<tDBMapFeature>();
}
