/*
 * Defines the global kernel lock, constant-initialised so static initialisers can already use it.
 */
#include "kernel/KernelLock.h"

constinit tKernelLock KernelLock;
