#pragma once
// The chart library's one failure report: a source text, a line and a kind.
// The class layer throws it from its readers, its page caches and its date
// arithmetic; its drawing runs, point queries and information objects catch
// it and answer false, so it never reaches the host. The port (NavFile,
// NavMutex, NavSettings) throws nothing.
//
// Any thread; an exception is a plain value.

#include <cstdint>
#include <exception>

namespace Orvane {

// What went wrong, as the exception's kind.
enum eNavErrorKind : int32_t {
  kNavErrorOutOfRange = 0,       // a result out of range
  kNavErrorInvalidArgument = 2,  // an argument outside its range
  kNavErrorFileAccess = 5,       // a file that cannot be read, or a draw that failed
  kNavErrorOpen = 6,             // a construction, opening or look-up that failed
};

class NavException : public std::exception {
public:
  NavException(const char* source, int32_t line, int32_t kind) noexcept
      : source_(source), line_(line), kind_(kind) {}

  const char* Source() const noexcept { return source_; }
  int32_t Line() const noexcept { return line_; }
  int32_t Kind() const noexcept { return kind_; }
  const char* what() const noexcept override { return source_; }

private:
  const char* source_;  // a string literal
  int32_t line_;
  int32_t kind_;
};

// The two families the library tells apart by type: failures inside its
// bookkeeping and files, and failures of its time arithmetic.
enum class eInternalErrorType {};
enum class ArithmeticErrorType {};

template <class tFamily>
class NavGenericException : public NavException {
public:
  using NavException::NavException;
};

using NavInternalError = NavGenericException<eInternalErrorType>;
using NavArithmeticError = NavGenericException<ArithmeticErrorType>;

// Out of line, so the fast paths that may throw stay small.
[[noreturn]] void ThrowInternalError(const char* source, int32_t line, int32_t kind);
[[noreturn]] void ThrowArithmeticError(const char* source, int32_t line, int32_t kind);

}  // namespace Orvane
