#pragma once
// The sonar chart pages' place in the window factory: tWndConventionalSonar
// for {0, 1000} to {0, 1004} and tWndPlumbeamSonar for {0, 1008} to
// {0, 1010}.

// Registers both constructors; called once at start-up (and by tests).
void RegisterSonarPages();
