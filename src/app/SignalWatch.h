#pragma once
// Ctrl+C (SIGINT) and SIGTERM end the emulator the way the unit's power key
// does: the group manager is asked to shut the unit down, which saves what
// must be saved and sets ShuttingDown; the shell's loop then ends the
// process.

// Blocks the two signals in the calling thread (and so in every thread it
// creates afterwards) and starts the thread that waits for them. Call before
// any other thread exists.
bool StartSignalWatch();
