/*
 * Loads a shared library by name, looks up its symbols and keeps the loader's message when loading
 * fails; a pointer from Symbol must not be used after the next Open, Close or destruction.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

tSharedLibrary::~tSharedLibrary() { Close(); }

bool tSharedLibrary::Open(const char* name) {
  Close();
  if (name == nullptr || name[0] == '\0') {
    error_ = "no library name";
    return false;
  }
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails Open instead
  // of a later call.
  handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : "cannot load";
    return false;
  }
  error_.clear();
  return true;
}

void tSharedLibrary::Close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

void* tSharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return dlsym(handle_, name);
}
