// A control's text as UTF-8, for comparisons and failure messages.
#pragma once

#include <string>

#include "kernel/String.h"

inline std::string Text(const tString& s) { return std::string(s.ToUtf8().Get()); }
