#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "enterprise/common/por/gathered_items.h"
#include "enterprise/common/por/unit_builder.h"

namespace Por::Util {

// The builder that makes its units with a factory.
//
// A blob can produce any sequence of events, so none is undefined: an event that does not fit is
// either ignored or throws an error of the model, after which the builder is safe to destroy.
class UnitAccumulator final : public UnitBuilder {
 public:
  // `factory` must outlive the builder.
  explicit UnitAccumulator(Construction::UnitFactory& factory);

  void Nil() override;
  void Boolean(bool value) override;
  void Byte(std::uint8_t value) override;
  void SByte(std::int8_t value) override;
  void Word(std::uint16_t value) override;
  void SWord(std::int16_t value) override;
  void DWord(std::uint32_t value) override;
  void SDWord(std::int32_t value) override;
  void QWord(std::uint64_t value) override;
  void SQWord(std::int64_t value) override;
  void Double(double value) override;
  void Blob(const Bytes& value) override;
  void Guid(const Common::Guid& value) override;
  void String(const Common::String& value) override;
  void Error(const Common::Error& value) override;
  void Array() override;
  void Composite() override;
  void BeginProperty(const Name& name) override;
  void BeginTrait(const Name& name) override;
  void End() override;
  UnitPtr Result() override;

  // The level of the current unit in the tree; the root is on level 1.
  std::size_t Depth() const { return frames_.size(); }

 private:
  // What End() does with a frame's unit. The "Existing" ones are in the tree already.
  enum class FrameRole {
    Root,
    NewProperty,
    ExistingProperty,
    ExistingArray,
    Trait,
    NewElement,
    ExistingElement,
  };

  // One open unit.
  struct Frame {
    Frame(const Name& name, FrameRole role, Construction::Unit* unit = nullptr)
        : name(name), role(role), unit(unit) {}

    void Own(UnitPtr created);

    Name name;
    FrameRole role;
    Construction::Unit* unit;  // Null until the value event.
    UnitPtr owned;             // The same unit while it is not in the tree,
    PropertyPtr property;      // or the property
    TraitPtr trait;            // or the trait that holds it.
    std::uint64_t count = 0;   // The elements that an existing array had.
    std::uint64_t next_index = 0;
    std::size_t gathered_mark = 0;  // Units after it wait for items from this frame down.
  };

  Frame& Push(const Name& name, FrameRole role, Construction::Unit* unit = nullptr);

  template <class Holder>
  void PutValue(const auto&... value);
  template <DataType T>
  void PutData(const T& value);
  template <class Holder>
  UnitPtr Create(const auto&... value);
  template <class Holder>
  void Open(Frame& frame, const auto&... value);
  PropertyPtr TakeProperty(Frame& frame);
  TraitPtr TakeTrait(Frame& frame);
  void Assign(UnitPtr value);
  void Attach(Frame& child, Construction::Unit& parent);

  Construction::UnitFactory& factory_;
  const bool in_memory_;  // Whether the factory is ours, so that its units may be made without it.
  std::vector<Frame> frames_;  // Never empty.
  UnitPtr result_;
  GatheredItems gathered_;
};

}  // namespace Por::Util
