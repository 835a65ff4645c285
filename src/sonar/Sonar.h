#pragma once
// The least of the sonar package that the task table and the tick thread
// need until the package is built here.

class tSonar {
public:
  // Called by the tick thread about every 50 ms with the kernel lock held;
  // runs the sonar simulation when it is on (it never is yet).
  static void SimulatorTick();
  // Entry of the "Sonar" task.
  static void SonarTask(void* argument);
};

// Entries of the "SonarMaster" and "SonarSPI" tasks.
void SonarMasterTask(void* argument);
void SonarSPITask(void* argument);
