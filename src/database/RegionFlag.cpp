/*
 * Defines the single process-wide region byte, zero until a scan sets it.
 */
#include "database/RegionFlag.h"

std::atomic<uint8_t> RegionFlag{0};
