#include "chartlib/NavDraw.h"

namespace Orvane {

int32_t NavDraw::SetView(double, double, double, double, int32_t, int32_t) { return 0; }

void NavDraw::GetLayerStates(std::vector<NavLayerState>& layers) const { layers.clear(); }

int32_t NavDraw::QueryFeatures() { return 0; }

bool NavDraw::GetFoundExtent(int32_t, NavExtent&) const { return false; }

int32_t NavDraw::GetFoundPartCount(int32_t) const { return 0; }

bool NavDraw::GetFoundAttribute(int32_t, int32_t, NavFoundPart&) const { return false; }

}  // namespace Orvane
