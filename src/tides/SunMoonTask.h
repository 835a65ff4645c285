#pragma once
// Entry of the "SunMoon" callback package (package 19), until it is built
// here.

void SunMoonTask(void* registrationRecord);
