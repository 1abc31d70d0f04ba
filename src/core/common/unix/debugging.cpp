#include "core/common/debugging.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/safe_close.h"

namespace Common {
namespace {

struct Free {
  void operator()(void* block) const { std::free(block); }
};

std::string Demangle(const std::string& name) {
  // Anything else would be taken for the encoding of a type: "f" would become "float".
  if (!name.starts_with("_Z")) return name;
  const std::unique_ptr<char, Free> demangled(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, nullptr));
  return demangled ? demangled.get() : name;
}

using StackLine = std::array<char, 4096>;

// `symbol` has the form "module(function+offset) [address]".
void FormatFrame(StackLine& line, const std::string& symbol) {
  const std::size_t open = symbol.rfind('(');
  const std::size_t close = symbol.rfind(')');
  if (close == std::string::npos || open > close) {
    std::snprintf(line.data(), line.size(), "%-40s", symbol.c_str());
    return;
  }
  const std::string inside = symbol.substr(open + 1, close - open - 1);
  const std::size_t plus = inside.rfind('+');
  const bool has_offset = plus != std::string::npos;
  std::snprintf(line.data(), line.size(), "%-30s ( %-40s  %c %-6s) %s",
                symbol.substr(0, open).c_str(), Demangle(inside.substr(0, plus)).c_str(),
                has_offset ? '+' : ' ', has_offset ? &inside[plus + 1] : "", &symbol[close + 1]);
}

}  // namespace

bool IsDebuggerAttached() {
  const int descriptor = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  std::array<char, 1024 + 1> status{};
  const bool was_read = read(descriptor, status.data(), status.size() - 1) > 0;
  SafeClose(descriptor);

  constexpr std::string_view kKey = "TracerPid:";
  const char* const line = was_read ? std::strstr(status.data(), kKey.data()) : nullptr;
  return line && std::strtol(line + kKey.size(), nullptr, 10) != 0;
}

void DebugTrap() { std::raise(SIGTRAP); }

bool CollectStackTrace(std::size_t depth, StackLineCallback callback, void* user_data) {
  if (depth == 0) return false;
  std::vector<void*> frames(depth);
  const int count = backtrace(frames.data(), static_cast<int>(depth));
  const std::unique_ptr<char*[], Free> symbols(backtrace_symbols(frames.data(), count));
  if (count <= 0 || !symbols) return false;

  StackLine line{};
  for (int index = 0; index < count; ++index) {
    FormatFrame(line, symbols[index]);
    if (!callback(index, line.data(), user_data)) break;
  }
  return true;
}

}  // namespace Common
