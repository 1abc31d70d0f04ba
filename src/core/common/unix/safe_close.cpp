#include "core/common/safe_close.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/common/debugging.h"
#include "core/common/module_lifetime.h"

namespace {

struct Settings {
  const SafeCloseMode mode = ReadSafeCloseMode();
};
COMMON_MODULE_LIFETIME const Settings kSettings;

void ReactToFault() {
  if (kSettings.mode == SafeCloseMode::Trap) Common::DebugTrap();
  if (kSettings.mode == SafeCloseMode::Abort) std::abort();
}

// The C library's own function, whatever else in the process bears its name.
template <class Argument>
auto ResolveInLibc(const char* name) {
  const int saved_errno = errno;
  void* const library = dlopen("libc.so.6", RTLD_NOW);
  void* const function = library ? dlsym(library, name) : nullptr;
  if (library) dlclose(library);  // It stays loaded: this module imports it.
  if (!function) {
    ReactToFault();
    std::abort();
  }
  errno = saved_errno;
  return reinterpret_cast<int (*)(Argument)>(function);
}

}  // namespace

SafeCloseMode ReadSafeCloseMode() {
  const char* const value = std::getenv("TARVOLIN_SAFE_CLOSE");
  if (!value) return SafeCloseMode::Abort;
  if (std::strstr(value, "break")) return SafeCloseMode::Trap;
  return std::strstr(value, "abort") ? SafeCloseMode::Abort : SafeCloseMode::Ignore;
}

int SafeClose(int descriptor) {
  static const auto libc_close = ResolveInLibc<int>("close");
  const int result = libc_close(descriptor);
  if (result != 0 && errno == EBADF) ReactToFault();
  return result;
}

int SafeFclose(std::FILE* stream) {
  static const auto libc_fclose = ResolveInLibc<std::FILE*>("fclose");
  const int result = libc_fclose(stream);
  if (result != 0) ReactToFault();
  return result;
}
