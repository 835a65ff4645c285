#pragma once
// Entries of the group manager's packages in the task table, and the turn
// of the "GroupManager" task's loop.

class tMailbox;

// "GroupManager": package 10, a task of its own.
void GroupManagerTask(void* argument);
// Takes the waiting messages one at a time; whenever the mailbox is empty it
// runs the idle step, and it returns once the idle step found nothing
// deferred (the task then waits for the next message).
void ServeGroupManagerMailbox(tMailbox& mailbox);
// "MenuServer" and "ModeServer": callback packages reached only by direct
// calls, so they register without an address.
void MenuServerTask(void* registrationRecord);
void ModeServerTask(void* registrationRecord);
