#pragma once
// The diagnostic pages' place in the window factory: the internal system
// information {1, 5}, the burn-in test {0, 4}, the factory test page {0, 1}
// and the display test {1, 13}; and the factory sequence's steps built here.

// Registers their constructors and steps; called once at start-up (and by
// tests).
void RegisterDiagnosticPages();
