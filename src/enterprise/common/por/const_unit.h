#pragma once

#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/unit_path.h"

namespace Por {

// A path into a shared tree, which it keeps alive. The path is walked anew at every use.
class UnitLocation {
 public:
  // Both pass on the errors of ResolveUnitPathWithTraits.
  bool Exists() const;
  // Throws UnitMissingPropertyAccess where Exists() answers false.
  const View::Unit& Resolve() const;

  const UnitPath& Path() const { return path_; }
  // What GetViewUnitFactory gave when the root handle was made.
  Construction::UnitFactory* Factory() const { return factory_; }

 private:
  friend class ConstUnit;
  using SharedRoot = std::shared_ptr<std::shared_ptr<const View::Unit>>;

  UnitLocation(SharedRoot root, UnitPath path, Construction::UnitFactory* factory)
      : root_(std::move(root)), path_(std::move(path)), factory_(factory) {}

  SharedRoot root_;
  UnitPath path_;
  Construction::UnitFactory* factory_;
};

// A read-only handle on one node of a shared tree. Making a handle on a child only extends the
// path, so the child need not exist.
class ConstUnit {
 public:
  // The handle on the root, which may be null.
  explicit ConstUnit(std::shared_ptr<const View::Unit> unit);

  ConstUnit Property(const Name& name) const;
  // `path` is not escaped, and gets a '.' in front unless it begins with a separator.
  ConstUnit Relative(const UnitPath& path) const;
  // A path when `name` begins with a separator, else one property's name. Must not be null.
  ConstUnit Child(const char* name) const;

  const UnitLocation& Location() const { return location_; }

 private:
  ConstUnit(const UnitLocation& parent, UnitPath path);

  UnitLocation location_;
};

Common::Error UnitMissingPropertyAccess(const UnitPath& path);

// For a reader that cannot use the value at `path`; it attaches the cause and throws.
Common::Error MakeFailedToConvertError(const UnitPath& path);

}  // namespace Por
