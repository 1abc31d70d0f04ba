#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_builder.h"

// Turns a unit tree into a flat sequence of events, and such events back into builder calls.
// Walking allocates nothing. The tree must not change meanwhile.
namespace Por::Util {

// Receives the events of a walk. Arguments are valid during the call only.
class UnitWalker : Common::NonCopyable {
 public:
  virtual ~UnitWalker() = default;

  virtual void BeginUnit() = 0;
  virtual void EndUnit() = 0;
  // The next unit is the property, or a trait, of that name.
  virtual void Property(const Name& name) = 0;
  virtual void Trait(const Name& name) = 0;

  // The value of Nil(), Array() and Composite() is null when the events come from a blob.
  virtual void Nil(const View::NilValue* value) = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Byte(std::uint8_t value) = 0;
  virtual void SByte(std::int8_t value) = 0;
  virtual void Word(std::uint16_t value) = 0;
  virtual void SWord(std::int16_t value) = 0;
  virtual void DWord(std::uint32_t value) = 0;
  virtual void SDWord(std::int32_t value) = 0;
  virtual void QWord(std::uint64_t value) = 0;
  virtual void SQWord(std::int64_t value) = 0;
  virtual void Double(double value) = 0;
  virtual void Blob(const Bytes& value) = 0;
  virtual void Guid(const Common::Guid& value) = 0;
  virtual void String(const Common::String& value) = 0;
  virtual void Error(const Common::Error& value) = 0;
  virtual void Array(const View::ArrayValue* value) = 0;
  virtual void Composite(const View::CompositeValue* value) = 0;

  // The value event of the kind that holds a T.
  template <DataType T>
  void Value(const T& value) {
    using W = UnitWalker;
    constexpr auto kEvent = SelectByType<T>(&W::Boolean, &W::Byte, &W::SByte, &W::Word, &W::SWord,
                                            &W::DWord, &W::SDWord, &W::QWord, &W::SQWord,
                                            &W::Double, &W::Blob, &W::Guid, &W::String, &W::Error);
    (this->*kEvent)(value);
  }
};

// The base of a walker that takes the events from Boolean to Error in one template, OnData(value).
template <class Derived>
class DataWalker : public UnitWalker {
 public:
  void Boolean(bool value) final { Self().OnData(value); }
  void Byte(std::uint8_t value) final { Self().OnData(value); }
  void SByte(std::int8_t value) final { Self().OnData(value); }
  void Word(std::uint16_t value) final { Self().OnData(value); }
  void SWord(std::int16_t value) final { Self().OnData(value); }
  void DWord(std::uint32_t value) final { Self().OnData(value); }
  void SDWord(std::int32_t value) final { Self().OnData(value); }
  void QWord(std::uint64_t value) final { Self().OnData(value); }
  void SQWord(std::int64_t value) final { Self().OnData(value); }
  void Double(double value) final { Self().OnData(value); }
  void Blob(const Bytes& value) final { Self().OnData(value); }
  void Guid(const Common::Guid& value) final { Self().OnData(value); }
  void String(const Common::String& value) final { Self().OnData(value); }
  void Error(const Common::Error& value) final { Self().OnData(value); }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

// The two ways on from one unit.
class TraitValueCrossroad : Common::NonCopyable {
 public:
  virtual ~TraitValueCrossroad() = default;

  // The children are the elements of an array or the properties of a composite.
  virtual void WalkValue(bool with_children) = 0;
  virtual void WalkTraits() = 0;
};

// Chooses, once for each unit of a walk, which ways are taken and in which order.
class TraitValueGuide : Common::NonCopyable {
 public:
  virtual ~TraitValueGuide() = default;
  virtual void Guide(TraitValueCrossroad& crossroad) = 0;
};

// The value with its children, then the traits: the order of blobs and builders.
class WalkValueFirstGuide final : public TraitValueGuide {
 public:
  void Guide(TraitValueCrossroad& crossroad) override;
};

// Walks `unit` and everything below it, each unit between a BeginUnit() and an EndUnit(). A unit
// deeper than kMaxUnitDepth throws Errors::TypeMismatch after the events above that level.
void WalkUnit(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker);

// The same without the BeginUnit() and EndUnit() of `unit` itself.
void WalkUnitContent(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker);

// Passes each event on to a builder or a builder handle, which must outlive the walker.
template <class Builder>
class BuilderFeedingWalker final : public DataWalker<BuilderFeedingWalker<Builder>> {
 public:
  explicit BuilderFeedingWalker(Builder& builder) : builder_(builder) {}

  void BeginUnit() override {}
  void EndUnit() override { builder_.End(); }
  void Property(const Name& name) override { builder_.BeginProperty(name); }
  void Trait(const Name& name) override { builder_.BeginTrait(name); }
  void Nil(const View::NilValue*) override { builder_.Nil(); }
  void OnData(const DataType auto& value) { builder_.Value(value); }
  void Array(const View::ArrayValue*) override { builder_.Array(); }
  void Composite(const View::CompositeValue*) override { builder_.Composite(); }

 private:
  Builder& builder_;
};

using UnitBuildingWalker = BuilderFeedingWalker<UnitBuilder>;
using UnitConstructingWalker = BuilderFeedingWalker<UnitBuilderHandle>;

}  // namespace Por::Util
