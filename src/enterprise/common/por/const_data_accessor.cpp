#include "enterprise/common/por/const_data_accessor.h"

#include <sstream>
#include <vector>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/map_element.h"
#include "enterprise/common/por/print.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/const_data_accessor"};

Common::String Dump(const View::Unit& root) {
  std::ostringstream out;
  out << "Unit: ";
  Util::PrintUnit(root, "", out, true);
  return Common::FromUtf8(out.str());
}

}  // namespace

ConstDataAccessor ConstDataAccessor::Child(const Name& name) const {
  if (!unit_) return *this;
  ConstDataAccessor child(root_, FindMapElement(unit_, name));
  if (!child.unit_) child.missing_name_ = name;
  return child;
}

void ConstDataAccessor::EnsureUnitIsValid() const {
  if (unit_) return;
  // The built-in text has no place for the dump, but a translation may.
  std::vector<Common::String> arguments{Common::FromUtf8(missing_name_.Text())};
  if (root_) arguments.push_back(Dump(*root_));
  throw ModuleError(Errors::ElementNotFound,
                    Common::FormatMessage(Messages::ElementNotFound, arguments),
                    kSource.At("EnsureUnitIsValid", root_ ? 122 : 125));
}

const View::Unit& ConstDataAccessor::Unit() const {
  EnsureUnitIsValid();
  return *unit_;
}

}  // namespace Por
