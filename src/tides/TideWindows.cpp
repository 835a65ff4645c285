/*
 * Both pages' Open functions ignore their arguments and return at once.
 */
#include "tides/TideWindows.h"

void tWndGPSTides::Open(tWindow*, const tResourceID&) {}
void tWndGPSCurrents::Open(tWindow*, const tResourceID&) {}
