#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "core/common/non_copyable.h"
#include "core/common/text.h"

namespace Async {

// What errors and traces quote about a job, a pool or a service.
struct EntityDescription {
  Common::LineTag location;
  Common::String text;
};

class DescriptiveEntity : Common::NonCopyable {
 public:
  virtual ~DescriptiveEntity() = default;

  // Any thread may call it.
  virtual EntityDescription Describe() const = 0;
};

// Numbers all jobs and entities of the module, from 1. Any thread may call it.
std::uint64_t NextSerialNumber() noexcept;

// The error that says on whose behalf an operation ran. The real failure becomes its cause.
Common::Error MakeDescriptionError(const EntityDescription& description) noexcept;

// An entity that is numbered like a job.
class DescriptiveEntityBase : public DescriptiveEntity {
 public:
  virtual std::uint64_t GetId() const { return serial_; }

 private:
  const std::uint64_t serial_ = NextSerialNumber();
};

// An entity whose description never changes.
class CommonDescriptiveEntity : public DescriptiveEntityBase {
 public:
  CommonDescriptiveEntity(Common::LineTag location, Common::String text);

  EntityDescription Describe() const override { return description_; }

 private:
  const EntityDescription description_;
};

}  // namespace Async
