#pragma once
// Entries of the alarms and sound packages in the task table, until those
// packages are built here.

// "Audio": the sound engine's task.
void AudioTask(void* argument);
// "Alarms": a callback package.
void AlarmsTask(void* registrationRecord);
