#pragma once
// The service pages' place in the window factory: the internal system
// information {1, 5} and the burn-in test {0, 4}.

// Registers their constructors; called once at start-up (and by tests).
void RegisterDiagnosticPages();
