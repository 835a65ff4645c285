#pragma once
// The start-up of the emulated unit: test keywords, derived file names, the
// "Initialization" task that walks the task table and then serves the
// callback packages, the "Idle" task and the tick thread's calls.

#include <cstdint>
#include <vector>

#include "kernel/Tick.h"

struct tTaskRow;

// The test modes the command line's keywords select, in the order they are
// applied: "TEST" 1, "LCDTEST" 2, "TUNINGTEST" 3 (case-sensitive substrings,
// so "LCDTEST" gives {1, 2}).
std::vector<int32_t> TestModesIn(const char* commandLine);
// For each mode: the group manager's start mode, and alarms off.
void ApplyTestKeywords(const char* commandLine);

// The card device's notice hook: the card-access image on the screen,
// never in demo mode.
void ShowCardAccessUnlessDemo();

// Sets ThreadsStarted, installs the card-access hook, creates the "Initialization" task (returning once it
// runs) and starts the tick thread.
void InitApplication();

// Starts the rows in order: a thread per threaded row (each started before
// the next row is looked at); for callback rows the shared mailbox (at the
// first of them), the registration record and the callback table.
void RunTaskTable(const tTaskRow* rows, int16_t count);
// Serves the callback packages one message at a time for ever; returns at
// once when no callback package built the shared mailbox.
void ServeCallbackPackages();
// One turn of the serving loop: false when there was nothing to serve.
bool ServeOneCallbackMessage();

void InitializationTask(void* argument);
// Returns once the unit shuts down, so that its thread of idle priority ends
// on the turn it sees the shutdown (kernel/Task.h).
void IdleTask(void* argument);

// Says that the start-up has installed its upward hooks: called once the
// skin window is up, when the start-up and the shell have installed theirs.
// Once the NMEA 2000 node's task has installed its own too, the unit traces
// every hook still empty and a summary line (kernel/UpwardHooks.h).
void CheckUpwardHooks();

// The tick thread's calls into the packages.
const tTickCalls& PackageTickCalls();
