#include "core/common/guid.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>

#include "core/common/random.h"
#include "core/common/safe_assert.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/guid"};

// Asking the system for random bytes costs a system call, so GUIDs take theirs from a block that
// each thread reads at once. The child of a fork drops the block that it inherited: it would
// otherwise make the same GUIDs as its parent.
struct RandomBlock {
  std::array<std::uint8_t, 1024> bytes{};
  std::size_t used = bytes.size();
};

constinit thread_local RandomBlock t_random_block;

void DropRandomBlock() { t_random_block.used = t_random_block.bytes.size(); }

void TakeRandomBytes(void* out, std::size_t size) {
  static const bool dropped_at_fork = pthread_atfork(nullptr, nullptr, DropRandomBlock) == 0;
  RandomBlock& block = t_random_block;
  if (!dropped_at_fork || size > block.bytes.size()) {
    ReadRandomBytes(out, static_cast<std::uint32_t>(size), /*blocking=*/false);
    return;
  }
  if (block.bytes.size() - block.used < size) {
    ReadRandomBytes(block.bytes.data(), block.bytes.size(), /*blocking=*/false);
    block.used = 0;
  }
  std::memcpy(out, block.bytes.data() + block.used, size);
  block.used += size;
}

}  // namespace

void FormatGuid(const Guid& guid, std::span<char, kGuidTextLength + 1> out) {
  char* next = out.data();
  const auto put = [&next](auto number) {
    for (int shift = 8 * sizeof number - 4; shift >= 0; shift -= 4) {
      *next++ = "0123456789ABCDEF"[number >> shift & 0xF];
    }
  };
  put(guid.Data1);
  *next++ = '-';
  put(guid.Data2);
  *next++ = '-';
  put(guid.Data3);
  for (std::size_t i = 0; i < guid.Data4.size(); ++i) {
    if (i == 0 || i == 2) *next++ = '-';
    put(guid.Data4[i]);
  }
  *next = '\0';
}

std::string FormatGuid(const Guid& guid) {
  std::array<char, kGuidTextLength + 1> text{};
  FormatGuid(guid, text);
  return text.data();
}

bool ParseGuid(Guid& out, const char* text) {
  if (!text) {
    SafeAssert("t", kSource, __LINE__);
    return false;
  }
  Guid guid;
  auto& bytes = guid.Data4;
  const int fields = std::sscanf(text, "%8X-%4hX-%4hX-%2hhX%2hhX-%2hhX%2hhX%2hhX%2hhX%2hhX%2hhX",
                                 &guid.Data1, &guid.Data2, &guid.Data3, &bytes[0], &bytes[1],
                                 &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7]);
  if (fields != 11) return false;
  out = guid;
  return true;
}

bool GenerateGuid(Guid& out, std::uint32_t flags) {
  if (flags != 0) {
    SafeAssert("false", kSource, __LINE__);
    return false;
  }
  TakeRandomBytes(&out, sizeof out);
  out.Data4[0] = (out.Data4[0] & 0x3F) | 0x80;
  out.Data3 = (out.Data3 & 0x0FFF) | 0x4000;
  return true;
}

}  // namespace Common
