#pragma once

#include <cstdint>

#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job.h"

namespace Async {

// The base of every job class: it has a serial number and describes itself as unidentified.
class BaseJob : public Job {
 public:
  EntityDescription Describe() const override;
  std::uint64_t GetId() const override { return serial_; }

 private:
  const std::uint64_t serial_ = NextSerialNumber();
};

}  // namespace Async
