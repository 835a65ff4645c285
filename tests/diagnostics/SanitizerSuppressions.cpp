// SDL's audio start opens the session bus; the bus library keeps a read
// buffer of its own to the end of the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
