#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// Builds a unit tree from a flat sequence of events.
//
// A unit is its value event, then its elements or properties, then its traits, then End(). An
// element is just such a unit; a property or trait is one that BeginProperty() or BeginTrait()
// precedes. A property that is begun a second time is filled in place.
class UnitBuilder : Common::NonCopyable {
 public:
  virtual ~UnitBuilder() = default;

  virtual void Nil() = 0;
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
  virtual void Array() = 0;
  virtual void Composite() = 0;
  virtual void BeginProperty(const Name& name) = 0;
  virtual void BeginTrait(const Name& name) = 0;
  virtual void End() = 0;

  // Hands over the root that was closed last, or null.
  virtual UnitPtr Result() = 0;

  // The value event of the kind that holds a T.
  template <DataType T>
  void Value(const T& value) {
    using B = UnitBuilder;
    constexpr auto kEvent = SelectByType<T>(&B::Boolean, &B::Byte, &B::SByte, &B::Word, &B::SWord,
                                            &B::DWord, &B::SDWord, &B::QWord, &B::SQWord,
                                            &B::Double, &B::Blob, &B::Guid, &B::String, &B::Error);
    (this->*kEvent)(value);
  }
};

// Chains the events of a builder, which its copies share:
//
//   MakeUnitBuilder(factory).Composite().BeginProperty("Count").DWord(5).End().End().Result()
class UnitBuilderHandle {
 public:
  // `factory` must outlive every copy.
  UnitBuilderHandle(std::shared_ptr<UnitBuilder> builder, Construction::UnitFactory& factory)
      : builder_(std::move(builder)), factory_(&factory) {}

  template <DataType T>
  UnitBuilderHandle Value(const T& value) const {
    builder_->Value(value);
    return *this;
  }

  UnitBuilderHandle Nil() const;
  UnitBuilderHandle Boolean(bool value) const { return Value(value); }
  UnitBuilderHandle Byte(std::uint8_t value) const { return Value(value); }
  UnitBuilderHandle SByte(std::int8_t value) const { return Value(value); }
  UnitBuilderHandle Word(std::uint16_t value) const { return Value(value); }
  UnitBuilderHandle SWord(std::int16_t value) const { return Value(value); }
  UnitBuilderHandle DWord(std::uint32_t value) const { return Value(value); }
  UnitBuilderHandle SDWord(std::int32_t value) const { return Value(value); }
  UnitBuilderHandle QWord(std::uint64_t value) const { return Value(value); }
  UnitBuilderHandle SQWord(std::int64_t value) const { return Value(value); }
  UnitBuilderHandle Double(double value) const { return Value(value); }
  UnitBuilderHandle Blob(const Bytes& value) const { return Value(value); }
  UnitBuilderHandle Guid(const Common::Guid& value) const { return Value(value); }
  UnitBuilderHandle String(const Common::String& value) const { return Value(value); }
  UnitBuilderHandle EmptyString() const { return String({}); }
  UnitBuilderHandle Error(const Common::Error& value) const { return Value(value); }
  UnitBuilderHandle Array() const;
  UnitBuilderHandle Composite() const;
  UnitBuilderHandle BeginProperty(const Name& name) const;
  UnitBuilderHandle BeginTrait(const Name& name) const;
  UnitBuilderHandle End() const;

  // Replays the value, children and traits of `unit` into the current unit, which stays open. A
  // unit deeper than kMaxUnitDepth throws Errors::TypeMismatch and replays nothing.
  UnitBuilderHandle Append(const View::Unit& unit) const;

  UnitPtr Result() const { return builder_->Result(); }
  Construction::UnitFactory& Factory() const { return *factory_; }

 private:
  std::shared_ptr<UnitBuilder> builder_;
  Construction::UnitFactory* factory_;
};

// A handle on a new UnitAccumulator.
UnitBuilderHandle MakeUnitBuilder(Construction::UnitFactory& factory);

}  // namespace Por::Util
