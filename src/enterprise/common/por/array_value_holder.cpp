#include "enterprise/common/por/array_value_holder.h"

#include <cstddef>

#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/array_value_holder"};

void CheckOutOfRange(std::uint64_t index, std::uint64_t limit) {
  if (index >= limit) {
    throw ModuleError(Errors::OutOfRange, Messages::OutOfRange,
                      kSource.At("CheckOutOfRange", __LINE__));
  }
}

}  // namespace

void ArrayValueHolder::Insert(std::uint64_t index, const View::Unit& unit) {
  CheckOutOfRange(index, Size() + 1);
  Insert(index, Util::CopyUnit(unit, *Construction::CreateInMemoryUnitFactory()));
}

void ArrayValueHolder::Insert(std::uint64_t index, UnitPtr&& unit) {
  CheckOutOfRange(index, Size() + 1);
  if (!unit) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("Insert", __LINE__));
  }
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), std::move(unit));
}

void ArrayValueHolder::Erase(std::uint64_t index) {
  CheckOutOfRange(index, Size());
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ArrayValueHolder::PopBack() {
  if (!Empty()) elements_.pop_back();
}

void ArrayValueHolder::PopFront() {
  if (!Empty()) Erase(0);
}

Construction::Unit& ArrayValueHolder::Get(std::uint64_t index) const {
  CheckOutOfRange(index, Size());
  return *elements_[index];
}

}  // namespace Por
