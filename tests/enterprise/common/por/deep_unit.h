#pragma once

#include <cstddef>
#include <memory>

#include "enterprise/common/por/unit.h"

namespace Testing::Foreign {

// A unit of another module's making, `depth` levels deep: each level holds the next as its only
// element, property "p" or trait "Not", and the last is nil. The levels lie side by side, so making
// and destroying the chain takes no recursion, however deep it is.
class DeepUnit {
 public:
  // Mixed takes the three links in turn, from the root down.
  enum class Link { Element, Property, Trait, Mixed };

  DeepUnit(std::size_t depth, Link link);
  ~DeepUnit();

  const Por::View::Unit& Root() const;

 private:
  struct Level;

  std::unique_ptr<Level[]> levels_;
};

}  // namespace Testing::Foreign
