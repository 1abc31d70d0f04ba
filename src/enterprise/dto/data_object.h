#pragma once

#include <type_traits>

#include "core/common/fixed_string.h"
#include "core/common/text.h"
#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/static_instance.h"
#include "enterprise/common/por/type_registry.h"
#include "enterprise/common/por/unit_builder.h"
#include "enterprise/dto/keys.h"
#include "enterprise/serialize/meta_info.h"

namespace DataContracts {

// Everything that a data-transfer type has besides its name, its keys and its accessors:
//
//   class Disk : public DataContracts::DataObject<Disk> {
//    public:
//     using DataObject::DataObject;
//     static constexpr char kTypeName[] = "Example::Disk";
//     using Keys = KeyList<Key<"Size", std::uint32_t>>;
//
//     std::uint32_t GetSize() const { return Get<"Size">(); }
//   };
//
// The default unit is a composite with a trait "Is" for each type from `Base` on, and a property
// for each of their keys. Every property starts with the mark "Nil", and counts as present once its
// getter or setter has removed that. So a getter changes the tree: an object, and all that share
// its tree, belong to one thread at a time.
//
// A getter reports a missing or unreadable property to the object's error handler, which normally
// throws, and else yields an empty value. Every accessor throws on an object without a tree.
template <class Self, class Base = Por::BaseObject>
class DataObject : public Base {
 public:
  template <Common::FixedString Name, class T>
  using Key = DataContracts::Key<Name, T>;
  template <class... Keys>
  using KeyList = DataContracts::KeyList<Keys...>;

  // For a type that adds none to those of its base.
  using Keys = KeyList<>;

  DataObject() { this->SetDefaultValueHook(DefaultOf); }
  explicit DataObject(const Por::ObjectState& state) : Base(state) {
    this->SetDefaultValueHook(DefaultOf);
  }
  DataObject(const DataObject& other) : DataObject(other.GetState()) {}
  DataObject& operator=(const DataObject&) = default;

  // An object over a default unit of its own. A null handler is the one that throws.
  static Self CreateDefault(Por::Construction::UnitFactory& factory,
                            Por::ErrorHandler* handler = nullptr) {
    return Self(Por::ObjectState(BuildDefault(factory), factory, handler));
  }

  // The shared default unit, for any thread. It is built on first use and lives until unload.
  static const Por::View::Unit& GetStaticInstance() {
    static constinit const Por::Util::StaticInstance instance(
        [] { return BuildDefault(Por::GetDefaultUnitFactory()); });
    return *instance.Get();
  }

  const Por::View::Unit& DefaultValue() const override { return GetStaticInstance(); }

  // Writes the traits and properties of the default unit into the builder's current composite.
  static Por::Util::UnitBuilderHandle DeclareType(Por::Util::UnitBuilderHandle builder) {
    if constexpr (!std::is_same_v<Base, Por::BaseObject>) Base::DeclareType(builder);
    builder.BeginTrait(Serialization::kIsTrait).String(Common::WidenText(Self::kTypeName)).End();
    DeclareKeys(builder, typename Self::Keys());
    return builder;
  }

 protected:
  // Each takes one of the type's own keys; any other name does not compile.
  template <Common::FixedString Name>
  bool Has() const {
    return Detail::HasKey(*this, Detail::FindKey<Name, typename Self::Keys>::kName);
  }

  template <Common::FixedString Name>
  auto Get() const {
    using Found = Detail::FindKey<Name, typename Self::Keys>;
    return Detail::GetKey<typename Found::Value>(*this, Found::kName);
  }

  template <Common::FixedString Name, class T>
  void Set(const T& value) {
    using Found = Detail::FindKey<Name, typename Self::Keys>;
    Detail::SetKey<typename Found::Value>(*this, Found::kName, value);
  }

 private:
  static const Por::View::Unit& DefaultOf(const Por::BaseObject&) { return GetStaticInstance(); }

  static Por::UnitPtr BuildDefault(Por::Construction::UnitFactory& factory) {
    return DeclareType(Por::Util::MakeUnitBuilder(factory).Composite()).End().Result();
  }

  template <class... OwnKeys>
  static void DeclareKeys([[maybe_unused]] const Por::Util::UnitBuilderHandle& builder,
                          DataContracts::KeyList<OwnKeys...>) {
    (Detail::DeclareKey<typename OwnKeys::Value>(builder, OwnKeys::kName), ...);
  }
};

// A static one makes its types known to the agent, while the module loads.
template <class... Types>
struct TypeRegistration {
  TypeRegistration() {
    (Por::RegisterTypeDeclaration(Common::WidenText(Types::kTypeName), Types::DeclareType), ...);
  }
};

}  // namespace DataContracts
