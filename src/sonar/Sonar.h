#pragma once
// The least of the sonar package that the task table, the tick thread and
// the event generator need until the package is built here.

class tEvent;

// Set by the event generator's start-up once the sonar, data storage and
// graphics packages are there; the sonar server waits for it.
extern tEvent SonarStartEvent;

class tSonar {
public:
  // Called by the tick thread about every 50 ms with the kernel lock held;
  // runs the sonar simulation when it is on (it never is yet).
  static void SimulatorTick();
  // Periodic upkeep after every event generator tick on models with a
  // sonar; nothing to keep up yet.
  static void PeriodicUpdate() {}
  // Entry of the "Sonar" task.
  static void SonarTask(void* argument);
};

// Entries of the "SonarMaster" and "SonarSPI" tasks.
void SonarMasterTask(void* argument);
void SonarSPITask(void* argument);
