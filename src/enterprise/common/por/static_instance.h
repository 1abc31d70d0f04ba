#pragma once

#include <atomic>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

namespace Por::Util {

// Owns one unit that is built on first use. A static one can be constinit.
class StaticInstance : Common::NonCopyable {
 public:
  using CreateFunction = UnitPtr (*)();

  explicit constexpr StaticInstance(CreateFunction create) : create_(create) {}
  virtual ~StaticInstance();

  // Takes no lock: threads that race may each create a unit, but all get the same one. Null only
  // when the function makes none.
  const Construction::Unit* Get() const;

 private:
  const CreateFunction create_;
  mutable std::atomic<Construction::Unit*> instance_ = nullptr;
};

}  // namespace Por::Util
