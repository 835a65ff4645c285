#pragma once
// The "Graphics" callback package of the task table. It has no messages:
// every graphics call runs on the caller's task. Its start only announces
// the package to the component server.

// Runs once on the Initialization thread with the row's registration record.
void GraphicsTaskMain(void* registrationRecord);
