#pragma once
// Entries of the GPS, navigation and serial server packages in the task
// table: callback packages served on the "Initialization" thread.

#include "kernel/Message.h"

void SerialServerTask(void* registrationRecord);  // package 17
void GPSTask(void* registrationRecord);           // package 8
void NavigationTask(void* registrationRecord);    // package 14

// The packages' callbacks: one message each.
void HandleGPSMessage(tMessageRef* message);
void HandleNavigationMessage(tMessageRef* message);
