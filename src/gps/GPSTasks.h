#pragma once
// Entries of the GPS, navigation and serial server packages in the task
// table (all callback packages), until those packages are built here.

void SerialServerTask(void* registrationRecord);  // package 17
void GPSTask(void* registrationRecord);           // package 8
void NavigationTask(void* registrationRecord);    // package 14
