#pragma once
// The navigation pages' place in the window factory: the steer page
// {0, 3005} and its data panel {0, 3010}, the position window {0, 3000} and
// {0, 3001}, and the trip calculator {1, 2014}.

// Registers their constructors; called once at start-up (and by tests).
void RegisterNavigationPages();
