#pragma once

#include <cstdint>

#include "enterprise/common/async/descriptive_entity.h"

namespace Async {

// An operation that has been started. Any thread may call it, also after the operation has ended.
class Job : public DescriptiveEntity {
 public:
  virtual std::uint64_t GetId() const = 0;

  // Asks the operation to stop early. It still ends through its handler, as a rule with
  // Errors::Canceled, and may do so before Cancel returns.
  virtual void Cancel() = 0;
};

}  // namespace Async
