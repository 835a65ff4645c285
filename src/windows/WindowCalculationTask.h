#pragma once
// Entry of the "WindowCalculation" task (no mailbox), until the window
// framework builds it here.

void WindowCalculationTask(void* argument);
