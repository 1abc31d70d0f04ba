#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/error_handler.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/serialize/category_holder.h"

namespace Por {

class BaseObject;

// The trait of a property that counts as absent because it still holds its declared default.
inline constexpr char kNilTrait[] = "Nil";

using DefaultValueHook = const View::Unit& (*)(const BaseObject& object);

// What a data object views, and with what. The factory and the handler are not owned; a null
// handler stands for the default one, which throws.
struct ObjectState {
  // Views nothing.
  ObjectState();
  // Owns `unit` as the root, and views it.
  ObjectState(UnitPtr unit, Construction::UnitFactory& factory, ErrorHandler* handler = nullptr);

  // Views a deep copy, so `unit` is never changed.
  static ObjectState FromCopy(const View::Unit& unit, Construction::UnitFactory& factory,
                              ErrorHandler* handler = nullptr);
  // Shares `root` and views `branch`, which must lie in that tree.
  static ObjectState ForBranch(std::shared_ptr<Construction::Unit> root, Construction::Unit* branch,
                               Construction::UnitFactory& factory, ErrorHandler* handler = nullptr);

  std::shared_ptr<Construction::Unit> root;
  Construction::Unit* branch = nullptr;
  Construction::UnitFactory* factory = nullptr;
  ErrorHandler* handler;
  DefaultValueHook default_value_hook = nullptr;
};

class PlainObject : Common::NonCopyable {
 public:
  virtual ~PlainObject() = default;

  // A deep copy of the viewed unit.
  virtual UnitPtr CloneUnit() const = 0;
  // The default unit of the object's type, which lives until unload.
  virtual const View::Unit& DefaultValue() const = 0;
};

// The base of the data-transfer objects: a typed view over one branch of a unit tree.
//
// Getters and setters work on the branch itself, so copies of an object, and the sub-objects that
// it hands out, see each other's changes. They share the tree, which goes with the last of them, on
// whichever thread. Replacing or removing a branch leaves the objects that view it dangling.
class BaseObject : public PlainObject, public ::Serialization::CategoryHolder {
 public:
  BaseObject() = default;
  explicit BaseObject(const ObjectState& state);
  BaseObject(const BaseObject& other) : BaseObject(other.state_) {}
  BaseObject& operator=(const BaseObject& other);

  UnitPtr CloneUnit() const override;
  // Asks the hook, so a copy that is held as a plain BaseObject still knows its type's default.
  const View::Unit& DefaultValue() const override;
  void SetDefaultValueHook(DefaultValueHook hook) { state_.default_value_hook = hook; }

  const ObjectState& GetState() const { return state_; }
  bool HasBranch() const { return state_.branch != nullptr; }

  // Each throws Errors::Internal when its part of the state is null.
  Construction::UnitFactory& Factory() const;
  Construction::Unit& Branch() const;
  const std::shared_ptr<Construction::Unit>& Root() const;
  ErrorHandler& Handler() const;

  // The branch, as a pointer that keeps the whole tree alive.
  std::shared_ptr<Construction::Unit> SharedBranch() const;

  // Whether the accessor has a unit, and one without kNilTrait.
  static bool IsValuePresent(const ConstDataAccessor& accessor);

 private:
  ObjectState state_;
};

// Removes kNilTrait from the property, if the composite has one of that name.
void UnmarkNil(Construction::Unit& composite, const Name& property);

Common::Error MakeBadCastError(const char* from_type, const char* to_type);

}  // namespace Por
