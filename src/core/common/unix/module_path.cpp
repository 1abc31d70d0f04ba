#include "core/common/module_path.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/common/module_lifetime.h"
#include "core/common/tokens.h"

namespace Common {
namespace {

using PathBuffer = std::array<char, 4096>;

std::string AskLoaderForName() {
  Dl_info info{};
  const bool found = dladdr(reinterpret_cast<void*>(&AskLoaderForName), &info) && info.dli_fname;
  return found ? info.dli_fname : "";
}

// Read at load, so that later calls do not take the loader's lock under locks of their own.
COMMON_MODULE_LIFETIME const std::string kNameAtLoad = AskLoaderForName();

std::string GetExecutablePath() {
  PathBuffer path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  return length > 0 ? std::string(path.data(), length) : std::string();
}

}  // namespace

void NormalizePath(std::string& base, std::string_view path) {
  if (path.starts_with('/')) base.assign(1, '/');
  while (!path.empty()) {
    const std::string_view component = TakeToken(path, '/');
    if (component == "..") {
      const std::size_t slash = base.rfind('/');
      const bool has_parent = slash != std::string::npos && slash != 0;
      base.resize(has_parent ? slash : std::min<std::size_t>(base.size(), 1));
    } else if (!component.empty() && component != ".") {
      if (!base.empty() && base.back() != '/') base += '/';
      base += component;
    }
  }
}

std::string GetOwnModulePath() {
  const std::string name = kNameAtLoad.empty() ? AskLoaderForName() : kNameAtLoad;
  if (name.find('/') == std::string::npos) return GetExecutablePath();

  PathBuffer directory{};
  if (!name.starts_with('/') && !getcwd(directory.data(), directory.size())) return {};
  std::string path = directory.data();
  NormalizePath(path, name);
  return path;
}

String GetOwnModulePathWide() {
  String path = WidenText(GetOwnModulePath());
  for (char16_t& unit : path) {
    if (unit >= 0x80) unit += 0xF800;
  }
  return path;
}

std::string GetProcessName() {
  const std::string path = GetOwnModulePath();
  return path.substr(path.rfind('/') + 1);
}

}  // namespace Common
