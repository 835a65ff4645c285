#pragma once
// The hooks the node installs in the program's NMEA 2000 stack, in the
// registry of upward hooks (kernel/UpwardHooks.h). The stack may not use
// the kernel, so they are registered here, with the "Vekt2k" task as their
// installer: the node is made once the store has loaded, after the rest of
// the unit has started.

// The node is made and its hooks are installed: from now on they are looked
// at. Called on the "Vekt2k" task.
void Nmea2000StackHooksInstalled();
