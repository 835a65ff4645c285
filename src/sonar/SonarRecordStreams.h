#pragma once
// The stream forms of the sonar settings records 12, 16, 72, 73, 74 and 94
// (the readers fill what the stream holds and leave the rest; no notify
// flag is read or written here). Used by the package's record readers and
// writers and by the fuzz target that reads stored bytes as each record.

#include <cstdint>

#include "sonar/PackageSonar.h"

class tSerialize;

void ReadSonarPaletteScale(tSerialize& s, tSonarPaletteScale& r);
void WriteSonarPaletteScale(tSerialize& s, const tSonarPaletteScale& r);
// Both conventional kinds first, then both imaging kinds.
void ReadSonarPaletteChoice(tSerialize& s, tSonarPaletteChoice& r);
void WriteSonarPaletteChoice(tSerialize& s, const tSonarPaletteChoice& r);
// Bytes b2, b0, b1, b4, b3, b5, b6.
void ReadSonarTestOptions(tSerialize& s, tSonarTestOptions& r);
void WriteSonarTestOptions(tSerialize& s, const tSonarTestOptions& r);
void ReadSonarTransducer(tSerialize& s, int32_t& v);
void WriteSonarTransducer(tSerialize& s, const int32_t& v);
// The two colour indices are stored as a byte each.
void ReadSonarColourTable(tSerialize& s, tSonarColourTable& r);
void WriteSonarColourTable(tSerialize& s, const tSonarColourTable& r);
void ReadSonarUserColourTables(tSerialize& s, tSonarUserColourTables& r);
void WriteSonarUserColourTables(tSerialize& s, const tSonarUserColourTables& r);
