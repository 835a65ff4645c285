/*
 * Builds an exception of the chosen family from the three arguments and throws it to the caller.
 */
#include "chartlib/NavException.h"

namespace Orvane {

void ThrowInternalError(const char* source, int32_t line, int32_t kind) {
  throw NavInternalError(source, line, kind);
}

void ThrowArithmeticError(const char* source, int32_t line, int32_t kind) {
  throw NavArithmeticError(source, line, kind);
}

}  // namespace Orvane
