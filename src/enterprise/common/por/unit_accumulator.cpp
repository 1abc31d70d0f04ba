#include "enterprise/common/por/unit_accumulator.h"

#include <utility>

#include "core/common/messages.h"
#include "core/common/scope_exit.h"
#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/assign.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/object.h"
#include "enterprise/common/por/types_mismatch.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/unit_accumulator"};

// The unit of a frame that something is being added to; it needs its value event first.
Construction::Unit& Opened(Construction::Unit* unit) {
  if (!unit) Detail::ThrowStructureMismatch();
  return *unit;
}

}  // namespace

void UnitAccumulator::Frame::Own(UnitPtr created) {
  owned = std::move(created);
  unit = owned.get();
}

UnitAccumulator::UnitAccumulator(Construction::UnitFactory& factory)
    : factory_(factory), in_memory_(Construction::IsInMemory(factory)) {
  Push(Name(), FrameRole::Root);
}

inline UnitAccumulator::Frame& UnitAccumulator::Push(const Name& name, FrameRole role,
                                                     Construction::Unit* unit) {
  Frame& frame = frames_.emplace_back(name, role, unit);
  frame.gathered_mark = gathered_.Mark();
  return frame;
}

// Nothing is created for an event that is ignored.
template <class Holder>
void UnitAccumulator::PutValue(const auto&... value) {
  Frame& frame = frames_.back();
  if (!frame.unit) return Open<Holder>(frame, value...);

  // A nil unit gives way to the value, except as an element, which cannot be replaced.
  const ValueKind kind = GetValueKind(*frame.unit);
  if (kind == ValueKind::Nil && frame.role != FrameRole::ExistingElement) {
    gathered_.Complete(*frame.unit);  // Its traits go with it.
    if (frame.role == FrameRole::ExistingProperty) frame.role = FrameRole::NewProperty;
    return Open<Holder>(frame, value...);
  }

  if (frame.role == FrameRole::Root && kind != ValueKind::Array) return;
  if (frame.role == FrameRole::ExistingProperty || kind == ValueKind::Nil) {
    return Assign(Create<Holder>(value...));
  }

  if (frame.role == FrameRole::ExistingArray && frame.next_index < frame.count) {
    Construction::Unit* element = GetArrayElement(*frame.unit, frame.next_index++);
    Push(Name(), FrameRole::ExistingElement, element);
    return Assign(Create<Holder>(value...));
  }

  UnitPtr element = Create<Holder>(value...);
  Push(Name(), FrameRole::NewElement).Own(std::move(element));
}

template <DataType T>
void UnitAccumulator::PutData(const T& value) {
  PutValue<ValueHolder<T>>(value);
}

template <class Holder>
UnitPtr UnitAccumulator::Create(const auto&... value) {
  if (in_memory_) return std::make_unique<Object<Holder>>(value...);
  if constexpr (Holder::kKind == ValueKind::Nil) {
    return factory_.CreateNil();
  } else if constexpr (Holder::kKind == ValueKind::Array) {
    return factory_.CreateArray();
  } else if constexpr (Holder::kKind == ValueKind::Composite) {
    return factory_.CreateComposite();
  } else {
    return factory_.Create(value...);
  }
}

// A unit of ours that will be a property or trait is made inside it, so that the two take one
// block.
template <class Holder>
void UnitAccumulator::Open(Frame& frame, const auto&... value) {
  if (in_memory_ && frame.role == FrameRole::NewProperty) {
    auto property = std::make_unique<PropertyObject<Holder>>(frame.name, value...);
    frame.unit = &property->Held();
    frame.property = std::move(property);
  } else if (in_memory_ && frame.role == FrameRole::Trait) {
    NewTrait<Holder> trait(frame.name, value...);
    frame.unit = &trait.unit;
    frame.trait = std::move(trait.made);
  } else {
    frame.Own(Create<Holder>(value...));
  }
}

PropertyPtr UnitAccumulator::TakeProperty(Frame& frame) {
  if (frame.property) return std::move(frame.property);
  return factory_.CreateProperty(frame.name, std::move(frame.owned));
}

TraitPtr UnitAccumulator::TakeTrait(Frame& frame) {
  if (frame.trait) return std::move(frame.trait);
  return factory_.CreateTrait(frame.name, std::move(frame.owned));
}

// An array or composite ignores the value: its content comes from the events that follow.
void UnitAccumulator::Assign(UnitPtr value) {
  if (!value) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("Assign", __LINE__));
  }
  Construction::Unit& target = Opened(frames_.back().unit);
  if (GetValueKind(target) < ValueKind::Array) AssignUnit(target, *value, factory_);
}

void UnitAccumulator::Nil() { PutValue<NilValueHolder>(); }

void UnitAccumulator::Boolean(bool value) { PutData(value); }
void UnitAccumulator::Byte(std::uint8_t value) { PutData(value); }
void UnitAccumulator::SByte(std::int8_t value) { PutData(value); }
void UnitAccumulator::Word(std::uint16_t value) { PutData(value); }
void UnitAccumulator::SWord(std::int16_t value) { PutData(value); }
void UnitAccumulator::DWord(std::uint32_t value) { PutData(value); }
void UnitAccumulator::SDWord(std::int32_t value) { PutData(value); }
void UnitAccumulator::QWord(std::uint64_t value) { PutData(value); }
void UnitAccumulator::SQWord(std::int64_t value) { PutData(value); }
void UnitAccumulator::Double(double value) { PutData(value); }
void UnitAccumulator::Blob(const Bytes& value) { PutData(value); }
void UnitAccumulator::Guid(const Common::Guid& value) { PutData(value); }
void UnitAccumulator::String(const Common::String& value) { PutData(value); }
void UnitAccumulator::Error(const Common::Error& value) { PutData(value); }

void UnitAccumulator::Array() {
  Frame& frame = frames_.back();
  if (frame.role != FrameRole::ExistingProperty || GetValueKind(*frame.unit) == ValueKind::Nil) {
    return PutValue<ArrayValueHolder>();
  }
  if (!IsArray(*frame.unit)) {
    throw ModuleError(Errors::DifferentTypes, Messages::CannotAssignTypes,
                      kSource.At("Array", __LINE__));
  }
  frame.role = FrameRole::ExistingArray;
  frame.count = GetArraySize(*frame.unit);
}

void UnitAccumulator::Composite() { PutValue<CompositeValueHolder>(); }

void UnitAccumulator::BeginProperty(const Name& name) {
  Construction::Unit& composite = Opened(frames_.back().unit);
  Construction::Property* property = FindProperty(composite, name);
  if (!property) property = gathered_.Find(composite, name);
  if (property) {
    Push(name, FrameRole::ExistingProperty, &property->Unit());
  } else {
    Push(name, FrameRole::NewProperty);
  }
}

void UnitAccumulator::BeginTrait(const Name& name) { Push(name, FrameRole::Trait); }

void UnitAccumulator::End() {
  Frame& frame = frames_.back();
  if (frame.role == FrameRole::Root) {
    gathered_.CompleteSince(0);
    result_ = std::move(frame.owned);
    frame.unit = nullptr;
    return;
  }
  const Common::ScopeExit pop([&] { frames_.pop_back(); });
  try {
    // Nothing reaches into a trait once it ends.
    if (frame.role == FrameRole::Trait) gathered_.CompleteSince(frame.gathered_mark);
    Attach(frame, Opened(frames_[frames_.size() - 2].unit));
  } catch (...) {
    // Only a new unit can fail here, and it goes with everything below it.
    gathered_.DiscardSince(frame.gathered_mark);
    throw;
  }
}

void UnitAccumulator::Attach(Frame& child, Construction::Unit& parent) {
  switch (child.role) {
    case FrameRole::NewProperty:
      return gathered_.Put(parent, TakeProperty(child));
    case FrameRole::Trait:
      return gathered_.Put(parent, TakeTrait(child));
    case FrameRole::NewElement:
      // Where there is no array, the element goes.
      if (gathered_.Mark() > child.gathered_mark && !IsArray(parent)) {
        gathered_.DiscardSince(child.gathered_mark);
      }
      return AppendArrayElement(parent, std::move(child.owned));
    default:
      return;
  }
}

UnitPtr UnitAccumulator::Result() { return std::move(result_); }

}  // namespace Por::Util
