/*
 * Implements the state and the base class of typed views over a shared unit tree. A state joins
 * the owning root, the viewed branch, the factory and the error handler; objects copy these
 * pointers, not the tree. The accessors check their part before handing it out, and cloning goes
 * through them, so an object that views nothing throws instead of dereferencing null.
 */
#include "enterprise/common/por/plain_object.h"

#include <cstdint>
#include <utility>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/types_mismatch.h"
#include "enterprise/common/por/utils.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/plain_object"};

class ThrowingErrorHandler final : public ErrorHandler {
 public:
  void PropertyNotFound(const Name& name) override {
    throw Common::Error(Errors::PropertyNotFound,
                        Common::FormatMessageOneArg(Messages::PropertyNotFound, name.Text()),
                        kSource.At("PropertyNotFound", 52));
  }

  void PropertyTypeMismatch(const Name& name, ValueKind expected, ValueKind actual) override {
    throw Util::Detail::MakePropertyTypeMismatchError(name, expected, actual);
  }

  void PropertyProcessingError(const Name& name, const Common::Error& cause) override {
    Common::Error(Errors::Internal,
                  Common::FormatMessageOneArg(Messages::PropertyProcessingError, name.Text()),
                  kSource.At("PropertyProcessingError", 62))
        .SetSubError(cause)
        .Throw();
  }
};

// Initialized at compile time, so objects made during the static initialization of other sources
// can already point to it.
constinit ThrowingErrorHandler default_handler;

ErrorHandler* OrDefault(ErrorHandler* handler) { return handler ? handler : &default_handler; }

// Takes raw and shared pointers alike, and returns the argument itself, so that Root() can hand
// out a reference to the member without touching the reference count.
template <class Pointer>
const Pointer& Initialized(const Pointer& part, const char* function, std::uint32_t line) {
  if (!part) {
    throw Common::MakeTraceLevelError(Errors::Internal, Messages::UninitializedObject,
                                      kSource.At(function, line));
  }
  return part;
}

}  // namespace

ObjectState::ObjectState() : handler(&default_handler) {}

// `branch` reads the member `root`, which is declared before it and therefore already holds the
// unit.
ObjectState::ObjectState(UnitPtr unit, Construction::UnitFactory& factory, ErrorHandler* handler)
    : root(std::move(unit)), branch(root.get()), factory(&factory), handler(OrDefault(handler)) {}

ObjectState ObjectState::FromCopy(const View::Unit& unit, Construction::UnitFactory& factory,
                                  ErrorHandler* handler) {
  return {Util::CopyUnit(unit, factory), factory, handler};
}

ObjectState ObjectState::ForBranch(std::shared_ptr<Construction::Unit> root,
                                   Construction::Unit* branch, Construction::UnitFactory& factory,
                                   ErrorHandler* handler) {
  // Starts from an empty tree, which also fills in the handler, and then sets root and branch
  // separately, as the branch may lie anywhere below the root.
  ObjectState state(nullptr, factory, handler);
  state.root = std::move(root);
  state.branch = branch;
  return state;
}

BaseObject::BaseObject(const ObjectState& state) : state_(state) {
  state_.handler = OrDefault(state.handler);
}

// Rebinds this object to the tree of `other`; no unit is changed. The old tree goes if this was
// its last owner. The handler needs no default here, since `other` got one when it was made.
BaseObject& BaseObject::operator=(const BaseObject& other) {
  state_ = other.state_;
  return *this;
}

UnitPtr BaseObject::CloneUnit() const {
  // Fetched in a statement of its own because the order in which call arguments are evaluated is
  // not fixed: when both parts are null, the error is always the one for the factory.
  Construction::UnitFactory& factory = Factory();
  return Util::CopyUnit(Branch(), factory);
}

const View::Unit& BaseObject::DefaultValue() const {
  if (!state_.default_value_hook) {
    throw Common::Error(Errors::Internal, Messages::PorInternalError,
                        kSource.At("DefaultValue", 330));
  }
  return state_.default_value_hook(*this);
}

Construction::UnitFactory& BaseObject::Factory() const {
  return *Initialized(state_.factory, "Factory", 245);
}

Construction::Unit& BaseObject::Branch() const {
  return *Initialized(state_.branch, "Branch", 252);
}

const std::shared_ptr<Construction::Unit>& BaseObject::Root() const {
  return Initialized(state_.root, "Root", 259);
}

ErrorHandler& BaseObject::Handler() const { return *Initialized(state_.handler, "Handler", 266); }

// The aliasing constructor of shared_ptr: it shares ownership with the root but points to the
// branch.
std::shared_ptr<Construction::Unit> BaseObject::SharedBranch() const { return {Root(), &Branch()}; }

bool BaseObject::IsValuePresent(const ConstDataAccessor& accessor) {
  // The order matters: the unit is asked for only once the accessor is known to have one.
  return accessor.IsValid() && !Util::HasTrait(accessor.Unit(), kNilTrait);
}

void UnmarkNil(Construction::Unit& composite, const Name& property) {
  if (Construction::Property* found = Util::FindProperty(composite, property)) {
    Util::RemoveTraits(found->Unit(), kNilTrait);
  }
}

Common::Error MakeBadCastError(const char* from_type, const char* to_type) {
  return Common::MakeTraceLevelError(
      Errors::BadCast,
      Common::FormatMessage(Messages::CannotCast,
                            {Common::WidenText(from_type), Common::WidenText(to_type)}),
      kSource.At("MakeBadCastError", 151));
}

}  // namespace Por
