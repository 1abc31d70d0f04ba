#pragma once

#include <cstddef>

#include "core/common/non_copyable.h"

namespace Testing {

enum class SystemCallFault {
  Open,        // open and opendir find no free descriptor.
  Unlink,      // unlink is not permitted.
  WriteError,  // write and fsync meet an I/O error.
  DiskFull,    // write finds no room.
  ShortWrite,  // write takes only half of its bytes.
};

// Counts the calling thread's system calls of one kind, in every module, and makes some go wrong.
// The program that links this replaces those functions of the C library. Watches do not nest.
class SystemCallWatch : Common::NonCopyable {
 public:
  // Lets `successes` calls pass and spoils the `failures` that follow them.
  SystemCallWatch(SystemCallFault fault, std::size_t successes, std::size_t failures);
  ~SystemCallWatch();

  // The calls so far, spoilt ones included.
  std::size_t Count() const { return count_; }

  // For the replacements: notes one call that `fault` can strike, and answers whether it does.
  static bool Strikes(SystemCallFault fault);

 private:
  const SystemCallFault fault_;
  const std::size_t successes_;
  const std::size_t failures_;
  std::size_t count_ = 0;
};

}  // namespace Testing
