#pragma once
// The GPS pages' place in the window factory: the status page ({1, 2048}
// full screen, {0, 3004} as a pane), the satellite list {1, 2017}, the
// initialise window {1, 2018} and the simulator keys {3, 0}.

// Registers their constructors; called once at start-up (and by tests).
void RegisterGPSPages();
