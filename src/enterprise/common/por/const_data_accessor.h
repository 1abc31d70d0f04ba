#pragma once

#include <memory>
#include <utility>

#include "enterprise/common/por/unit.h"

namespace Por {

// Walks down through parts of a tree that may be missing, without a test at every step:
//
//   ConstDataAccessor(&unit).Child("Options").Child("Retries").Unit()
//
// Only demanding the unit fails, and the error names the first step that was missing.
class ConstDataAccessor {
 public:
  // `unit` may be null, and its tree must outlive the accessor.
  explicit ConstDataAccessor(const View::Unit* unit) : unit_(unit) {}

  // Keeps `root`, the tree that holds `unit`, alive, and offers its dump to the error's text.
  ConstDataAccessor(std::shared_ptr<const View::Unit> root, const View::Unit* unit)
      : root_(std::move(root)), unit_(unit) {}

  bool IsValid() const { return unit_ != nullptr; }

  // A property or a map entry, as FindMapElement finds it.
  ConstDataAccessor Child(const Name& name) const;

  // Throw Errors::ElementNotFound when there is no unit.
  void EnsureUnitIsValid() const;
  const View::Unit& Unit() const;

 private:
  std::shared_ptr<const View::Unit> root_;
  const View::Unit* unit_;
  Name missing_name_;
};

}  // namespace Por
