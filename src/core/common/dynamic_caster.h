#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Common {

// An object whose interfaces are found by name. Unlike dynamic_cast, that works between modules
// which each have their own type information.
class DynamicCaster {
 public:
  virtual ~DynamicCaster() = default;

  // The interface whose InterfaceTypeName is `key`, or null.
  virtual void* FindByTypeName(const char* key) const = 0;
};

// The mangled name of a pointer to the interface, such as "PN8AppAware7CommandE".
template <class Interface>
const char* InterfaceTypeName() {
  return typeid(Interface*).name();
}

template <class Interface>
Interface* FindInterface(const DynamicCaster& object) {
  return static_cast<Interface*>(object.FindByTypeName(InterfaceTypeName<Interface>()));
}

// The usual implementation: the object registers its interfaces while it is being built, and any
// thread may look them up afterwards.
class DynamicCasterImpl : public virtual DynamicCaster {
 public:
  // A copy would answer with the original's interfaces.
  DynamicCasterImpl(const DynamicCasterImpl&) = delete;
  DynamicCasterImpl& operator=(const DynamicCasterImpl&) = delete;

  void* FindByTypeName(const char* key) const override;

 protected:
  DynamicCasterImpl() = default;

  // A key that is already there gets the new pointer.
  void Register(const char* key, void* interface);

  template <class Interface>
  void Register(std::type_identity_t<Interface>* interface) {
    Register(InterfaceTypeName<Interface>(), interface);
  }

 private:
  std::map<std::string, void*, std::less<>> interfaces_;
};

}  // namespace Common
