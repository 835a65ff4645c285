#pragma once
// A shared library loaded at run time (dlopen) and its exported symbols, as
// the firmware loads the CAN adapter libraries. One owner.

#include <string>

class tSharedLibrary {
public:
  tSharedLibrary() = default;
  ~tSharedLibrary();
  tSharedLibrary(const tSharedLibrary&) = delete;
  tSharedLibrary& operator=(const tSharedLibrary&) = delete;

  // A name without "/" is looked for on the loader's search path. False
  // when it cannot be loaded (Error says why).
  bool Open(const char* name);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // The exported symbol, or null.
  void* Symbol(const char* name) const;
  const char* Error() const { return error_.c_str(); }

private:
  void* handle_ = nullptr;
  std::string error_;
};
