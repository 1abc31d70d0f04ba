#pragma once

#include "core/common/dynamic_caster.h"
#include "enterprise/core/addons/impl/addon.h"

namespace Core {

// Receives the items of an enumeration. The destructor's slots come last.
template <class T>
class AddonHandler {
 public:
  virtual void Handle(T& item) = 0;
  virtual ~AddonHandler() = default;
};

// Passes on the interface T of the add-ons that offer it, and skips the others.
template <class T>
class AddonTypeFilter final : public AddonHandler<Addon> {
 public:
  // `inner` must outlive the filter.
  explicit AddonTypeFilter(AddonHandler<T>& inner) : inner_(inner) {}

  void Handle(Addon& addon) override {
    if (T* item = Common::FindInterface<T>(addon)) inner_.Handle(*item);
  }

 private:
  AddonHandler<T>& inner_;
};

}  // namespace Core
