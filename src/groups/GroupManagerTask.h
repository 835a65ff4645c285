#pragma once
// Entries of the group manager's packages in the task table, until those
// packages are built here.

// "GroupManager": package 10, a task of its own.
void GroupManagerTask(void* argument);
// "MenuServer" and "ModeServer": callback packages reached only by direct
// calls, so they register without an address.
void MenuServerTask(void* registrationRecord);
void ModeServerTask(void* registrationRecord);
