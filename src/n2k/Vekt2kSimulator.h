#pragma once
// The NMEA 2000 node's simulator source: in demo mode the node offers the
// simulated navigation values as a source of its own.
//
// LEAST VERSION: only the switch is kept, until the node's simulator
// source is built here. Any task (an atomic flag).

void Vekt2kEnableSimulatorSource();
bool Vekt2kSimulatorSourceEnabled();
