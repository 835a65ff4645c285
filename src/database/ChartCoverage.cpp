#include "database/ChartCoverage.h"

bool NoChartCoversView(int32_t) { return true; }
