#include "enterprise/common/por/serialize/read_frame.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/serialize/errors.h"
#include "enterprise/common/por/serialize/secrets.h"
#include "enterprise/common/por/serialize/shape.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"

namespace Por::Serialization::Detail {
namespace {

namespace Category = SerializationCategory;
using ::Serialization::ItemDescriptor;

using StructureError = Common::ErrorKind<Common::WideField<"Unit">>;

// What a lookup found, or null.
struct UnitHolder {
  // Answers true, which ends the enumeration.
  bool Keep(const View::Unit& found) {
    unit = &found;
    return true;
  }

  const View::Unit* unit = nullptr;
};

struct GetPropertyValue final : ItemProcessor<const View::Property>, UnitHolder {
  bool Process(const View::Property& property) override { return Keep(property.Unit()); }
};

struct GetOneUnit final : ItemProcessor<const View::Unit>, UnitHolder {
  bool Process(const View::Unit& element) override { return Keep(element); }
};

struct GetOneTrait final : ItemProcessor<const View::Trait>, UnitHolder {
  bool Process(const View::Trait& trait) override { return Keep(trait.Unit()); }
};

// A trait of another kind counts as holding the empty value.
template <DataType T>
struct GetOneTraitWithUnitValue final : ItemProcessor<const View::Trait>, UnitHolder {
  explicit GetOneTraitWithUnitValue(T wanted) : wanted(std::move(wanted)) {}

  bool Process(const View::Trait& trait) override {
    return Util::GetValueOr<T>(trait.Unit(), T()) == wanted && Keep(trait.Unit());
  }

  const T wanted;
};

[[noreturn]] void Reject(const ReadFrame& parent, Common::MessageRef message,
                         std::initializer_list<std::string_view> arguments, const char* function,
                         std::uint32_t line) {
  std::vector<Common::String> texts;
  for (const std::string_view argument : arguments) texts.push_back(Common::FromUtf8(argument));
  const Common::String dump = parent.unit ? UnitToMaskedString(*parent.unit, parent.secret) : u"";
  throw StructureError::Make(Errors::DeserializationFailed, Common::FormatMessage(message, texts),
                             kDeserializerSource.At(function, line), dump.c_str());
}

bool HasTrait(const ReadFrame& frame, const Name& name) {
  return frame.unit && Util::HasTrait(*frame.unit, name);
}

// Whether the frame's unit says in `trait` that it was written under the name of `item`.
bool IsOfCategory(const ReadFrame& frame, const Name& trait, const ItemDescriptor& item) {
  GetOneTraitWithUnitValue category(Common::FromUtf8(item.Name));
  if (frame.unit) frame.unit->Traits().Enumerate(trait, category);
  return category.unit != nullptr;
}

const View::ArrayValue& ExpectArray(const ReadFrame& parent, const char* function,
                                    std::uint32_t line) {
  const View::ArrayValue* const array = parent.unit ? Util::AsArray(*parent.unit) : nullptr;
  if (!array) Reject(parent, Messages::NotAContainer, {parent.path}, function, line);
  return *array;
}

ReadFrame MakeFrame(const ItemDescriptor& item, const ReadFrame& parent, const View::Unit* unit) {
  ReadFrame frame;
  frame.unit = unit;
  frame.item = item;
  frame.polymorphic = HasTrait(frame, kIsPolymorphTrait);
  frame.secret = parent.secret || (unit && IsSecret(item.Name, *unit));
  frame.path = parent.path;
  return frame;
}

ReadFrame ProcessProperty(const ItemDescriptor& item, ReadFrame& parent) {
  if (item.Name.empty()) return parent;

  const auto* const composite = parent.unit ? Util::AsComposite(*parent.unit) : nullptr;
  if (!composite) Reject(parent, Messages::NotAComposite, {parent.path}, "ProcessProperty", 313);
  GetPropertyValue property;
  composite->Find(Name(item.Name), property);
  if (!property.unit) {
    Reject(parent, Messages::NoSuchProperty, {item.Name, parent.path}, "ProcessProperty", 326);
  }
  ReadFrame frame = MakeFrame(item, parent, property.unit);
  if (!frame.path.empty()) frame.path += '.';
  frame.path += item.Name;
  return frame;
}

ReadFrame ProcessContainer(const ItemDescriptor& item, ReadFrame& parent) {
  ReadFrame frame = MakeFrame(item, parent, parent.unit);
  frame.count = ExpectArray(parent, "ProcessContainer", 295).Size();
  return frame;
}

ReadFrame ProcessContainerItem(const ItemDescriptor& item, ReadFrame& parent) {
  const View::ArrayValue& array = ExpectArray(parent, "ProcessContainerItem", 336);
  const std::uint64_t index = parent.position++;
  GetOneUnit element;
  array.At(index, element);
  if (!element.unit) {
    Reject(parent, Messages::NoContainerElement, {parent.path, std::to_string(index)},
           "ProcessContainerItem", 350);
  }
  return MakeFrame(item, parent, element.unit);
}

ReadFrame ProcessTraitValue(const ItemDescriptor& item, const ReadFrame& parent, const Name& name) {
  const View::Unit* const unit = parent.unit ? FindTraitUnit(*parent.unit, name) : nullptr;
  if (!unit) {
    Reject(parent, Messages::NoSuchTrait, {name.Text(), parent.path}, "ProcessTraitValue", 382);
  }
  return MakeFrame(item, parent, unit);
}

ReadFrame ProcessIfReference(const ItemDescriptor& item, ReadFrame& parent) {
  if (!IsOfCategory(parent, kIsReferenceTrait, item)) {
    Reject(parent, Messages::NotAPointer, {parent.path}, "ProcessIfReference", 366);
  }
  return MakeFrame(item, parent, parent.unit);
}

ReadFrame ProcessPointerValue(const ItemDescriptor& item, ReadFrame& parent) {
  return MakeFrame(item, parent, parent.unit);
}

ReadFrame ProcessPointerMark(const ItemDescriptor& item, ReadFrame& parent) {
  return ProcessTraitValue(item, parent, Category::kPtrMark);
}

ReadFrame ProcessClassId(const ItemDescriptor& item, ReadFrame& parent) {
  return ProcessTraitValue(item, parent, kIsPolymorphTrait);
}

ReadFrame ProcessObject(const ItemDescriptor& item, ReadFrame& parent) {
  return parent.polymorphic ? MakeFrame(item, parent, parent.unit) : ProcessProperty(item, parent);
}

ReadFrame ProcessIfOptional(const ItemDescriptor& item, ReadFrame& parent) {
  if (!IsOfCategory(parent, kIsOptionalTrait, item)) {
    Reject(parent, Messages::NotAnOptional, {parent.path}, "ProcessIfOptional", 424);
  }
  return MakeFrame(item, parent, parent.unit);
}

ReadFrame ProcessOptionalFlag(const ItemDescriptor& item, ReadFrame& parent) {
  return ProcessTraitValue(item, parent, Name(item.Name));
}

ReadFrame ProcessValue(const ItemDescriptor& item, ReadFrame& parent) {
  if (!HasTrait(parent, kIsRecursiveTrait)) return MakeFrame(item, parent, parent.unit);
  return MakeFrame(item, parent, &Util::GetProperty(*parent.unit, Category::kValue).Unit());
}

using Step = ReadFrame (*)(const ItemDescriptor& item, ReadFrame& parent);

constexpr auto BuildCategoryHandlers() {
  return std::to_array<std::pair<std::string_view, Step>>({
      {Category::kItem, ProcessContainerItem},    {Category::kVector, ProcessContainer},
      {Category::kSet, ProcessContainer},         {Category::kMap, ProcessContainer},
      {Category::kMultimap, ProcessContainer},    {Category::kList, ProcessContainer},
      {Category::kRawPtr, ProcessIfReference},    {Category::kAutoPtr, ProcessIfReference},
      {Category::kSharedPtr, ProcessIfReference}, {Category::kPtrValue, ProcessPointerValue},
      {Category::kPtrMark, ProcessPointerMark},   {Category::kClassId, ProcessClassId},
      {Category::kObject, ProcessObject},         {Category::kOptionalType, ProcessIfOptional},
      {Category::kOptional, ProcessIfOptional},   {Category::kCheckedType, ProcessIfOptional},
      {Category::kIsInit, ProcessOptionalFlag},   {Category::kIsNull, ProcessOptionalFlag},
      {Category::kValue, ProcessValue},
  });
}

}  // namespace

ReadFrame MakeRootFrame(const ItemDescriptor& item, const View::Unit* root) {
  ReadFrame frame = MakeFrame(item, ReadFrame(), root);
  frame.path = item.Name;
  return frame;
}

ReadFrame MakeChildFrame(const ItemDescriptor& item, ReadFrame& parent) {
  static constexpr auto kHandlers = BuildCategoryHandlers();
  for (const auto& [category, step] : kHandlers) {
    if (category == item.Name) return step(item, parent);
  }
  return ProcessProperty(item, parent);
}

const View::Unit* FindTraitUnit(const View::Unit& unit, const Name& name) {
  GetOneTrait trait;
  unit.Traits().Enumerate(name, trait);
  return trait.unit;
}

}  // namespace Por::Serialization::Detail
