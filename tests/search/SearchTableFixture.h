#pragma once
// The search tests' names for the chart writer's search libraries.

#include "da5/DA5SearchLibrary.h"

namespace search_fixture {

using tFeature = tDA5SearchFeature;
using tTable = tDA5SearchTableSpec;
inline constexpr uint16_t kPointCode = kDA5SearchPoint, kAreaCode = kDA5SearchArea,
                          kLineCode = kDA5SearchLine, kBarePointCode = kDA5SearchBarePoint;

}  // namespace search_fixture
