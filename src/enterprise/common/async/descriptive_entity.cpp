/*
 * Hands out serial numbers and turns an entity's text and location into an error that can carry a
 * cause.
 */
#include "enterprise/common/async/descriptive_entity.h"

#include <atomic>
#include <utility>

#include "enterprise/common/async/error.h"

namespace Async {

std::uint64_t NextSerialNumber() noexcept {
  static constinit std::atomic<std::uint64_t> counter = 0;
  // Uniqueness needs no ordering with other memory; fetch_add returns the old value, so the first
  // number is 0 + 1 = 1.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Common::Error MakeDescriptionError(const EntityDescription& description) noexcept {
  return Common::Error(Errors::Description, description.text, description.location);
}

CommonDescriptiveEntity::CommonDescriptiveEntity(Common::LineTag location, Common::String text)
    : description_{location, std::move(text)} {}

}  // namespace Async
