#include "enterprise/common/por/const_unit.h"

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/const_unit"};

}  // namespace

bool UnitLocation::Exists() const { return CanResolveUnitPath(path_, root_->get()); }

const View::Unit& UnitLocation::Resolve() const {
  const View::Unit* unit = ResolveUnitPathWithTraits(path_, root_->get());
  if (!unit) throw UnitMissingPropertyAccess(path_);
  return *unit;
}

ConstUnit::ConstUnit(std::shared_ptr<const View::Unit> unit)
    : location_(std::make_shared<std::shared_ptr<const View::Unit>>(std::move(unit)), UnitPath(),
                GetViewUnitFactory()) {}

ConstUnit::ConstUnit(const UnitLocation& parent, UnitPath path)
    : location_(parent.root_, std::move(path), parent.factory_) {}

ConstUnit ConstUnit::Property(const Name& name) const {
  return {location_, AppendPropertyPath(location_.Path(), name)};
}

ConstUnit ConstUnit::Relative(const UnitPath& path) const {
  const bool as_given = path.empty() || IsPathSeparator(path.front());
  return {location_, location_.Path() + (as_given ? path : MakeRelativePath(path))};
}

ConstUnit ConstUnit::Child(const char* name) const {
  const bool is_path = IsPathSeparator(static_cast<unsigned char>(*name));
  return is_path ? Relative(Common::FromUtf8(name)) : Property(Name(name));
}

Common::Error UnitMissingPropertyAccess(const UnitPath& path) {
  return {Errors::Internal, Common::FormatMessage(Messages::CannotAccessPath, {path}),
          kSource.At("UnitMissingPropertyAccess", 89)};
}

Common::Error MakeFailedToConvertError(const UnitPath& path) {
  return {Errors::BadCast, Common::FormatMessage(u"Failed to convert unit at '{0}'", {path}),
          kSource.At("MakeFailedToConvertError", 71)};
}

}  // namespace Por
