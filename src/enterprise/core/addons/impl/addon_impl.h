#pragma once

#include "core/common/dynamic_caster.h"
#include "enterprise/core/addons/impl/addon.h"

namespace Core {

// The base of every add-on. The derived class registers its interfaces while it is being built.
class AddonImpl : public Addon, public Common::DynamicCasterImpl {
 public:
  void* FindByTypeName(const char* key) const override {
    return DynamicCasterImpl::FindByTypeName(key);
  }

  // The environment belongs to the module, not to one add-on: the last call wins.
  void SetEnvironment(const AddonEnvironment& environment) override;
};

namespace Detail {

struct EmptyBase {};

template <class Interface, class Base>
struct MakeAddOnImplBase {
  class Type : public AddonImpl, public virtual Interface, public Base {};
};

}  // namespace Detail

// The base of an add-on that implements `Interface` and answers its name.
template <class Interface, class Base = Detail::EmptyBase>
class AddOnImplBase : public Detail::MakeAddOnImplBase<Interface, Base>::Type {
 protected:
  AddOnImplBase() { this->template Register<Interface>(this); }
};

}  // namespace Core
