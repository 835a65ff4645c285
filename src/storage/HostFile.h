#pragma once
// The host file helpers live with the kernel, which the XML reader and the
// phrase loader need them from; storage code may include them from here.
#include "kernel/HostFile.h"
