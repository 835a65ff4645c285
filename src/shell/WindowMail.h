#pragma once
// The unit's windows take their mail on the shell's loop, as windows take
// their posted messages on the thread that runs their message loop: a
// delivery to a mailbox made with a window handle wakes the loop at once,
// and the loop hands the window to the handler installed here.
//
// Thread ownership: the handler runs on the main thread (the loop's), without
// the kernel lock. SetWindowMailHandler may be called from any thread.

#include "kernel/Mailbox.h"

// window: the handle the mailbox was made with; null once when the loop
// starts, for mail that arrived before it ran (serve every window then).
using tWindowMailHandler = void (*)(tWindowHandle window);
void SetWindowMailHandler(tWindowMailHandler handler);
