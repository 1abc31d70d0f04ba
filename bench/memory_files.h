#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/include/file/file.h"

namespace Bench {

// Reads bytes that it does not own. `Base` is i_file or derives from it.
template <class Base = i_file>
class MemoryInput final : public Base {
 public:
  explicit MemoryInput(std::string_view bytes) : rest_(bytes) {}

  void Read(void* buffer, std::uint64_t size, std::uint64_t& count) override {
    count = rest_.copy(static_cast<char*>(buffer), size);
    rest_.remove_prefix(count);
  }

 private:
  std::string_view rest_;
};

struct MemoryOutput final : o_file {
  void Write(const void* data, std::uint64_t size, std::uint64_t& count) override {
    bytes.append(static_cast<const char*>(data), size);
    count = size;
  }

  std::string bytes;
};

}  // namespace Bench
