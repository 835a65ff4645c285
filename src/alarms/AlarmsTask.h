#pragma once
// Entry of the alarms package in the task table, until that package is
// built here.

// "Alarms": a callback package.
void AlarmsTask(void* registrationRecord);
