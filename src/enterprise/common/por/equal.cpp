#include "enterprise/common/por/equal.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cstddef>

#include "enterprise/common/por/binary_value_operation.h"
#include "enterprise/common/por/compare_errors.h"
#include "enterprise/common/por/pair_walker.h"
#include "enterprise/common/por/utils.h"

namespace Por::Util {
namespace {

const View::Unit& UnitOf(const View::Unit& element) { return element; }
const View::Unit& UnitOf(const View::Property& property) { return property.Unit(); }

template <class Item>
class EqualityChecker final : public PairWalker<Item> {
 public:
  bool ProcessPair(const Item& left, const Item& right) override {
    return different_ = !UnitsEqual(UnitOf(left), UnitOf(right));
  }
  bool ProcessLeftOverflow(const Item&) override { return different_ = true; }
  bool ProcessRightOverflow(const Item&) override { return different_ = true; }

  bool Equal() const { return !different_; }

 private:
  bool different_ = false;
};

using ArrayEqualityChecker = EqualityChecker<View::Unit>;
using CompositeEqualityChecker = EqualityChecker<View::Property>;

struct ValueComparator {
  void Apply(ValueKind, ValueKind) { equal = false; }
  void Apply(const View::NilValue&, const View::NilValue&) { equal = true; }

  template <DataType T>
  void Apply(const View::Value<T>& a, const View::Value<T>& b) {
    equal = a.Get() == b.Get();
  }

  void Apply(const View::Value<Common::Error>& a, const View::Value<Common::Error>& b) {
    equal = CompareErrors(a.Get(), b.Get()) == 0;
  }

  void Apply(const View::ArrayValue& a, const View::ArrayValue& b) { equal = ArraysEqual(a, b); }

  void Apply(const View::CompositeValue& a, const View::CompositeValue& b) {
    equal = CompositesEqual(a, b);
  }

  bool equal = false;
};

bool IsFirstOfItsName(const View::Traits& traits, const View::Trait& trait) {
  ItemResolver<const View::Trait> first;
  traits.Enumerate(trait.Name(), first);
  return first.Result() == &trait;
}

// Inclusion both ways among the traits of one name, in a single pass. A pass for each way would
// test pairs twice, which doubles the time with every level of traits nested in traits.
bool NamesakesEqual(const View::Traits& a, const View::Traits& b, const Name& name) {
  boost::container::small_vector<bool, 64> right_has_partner;
  const auto lacks_partner = [&](const View::Trait& left) {
    bool found = false;
    std::size_t index = 0;
    AnyOf(b, name, [&](const View::Trait& right) {
      if (index == right_has_partner.size()) right_has_partner.push_back(false);
      bool& has_partner = right_has_partner[index++];
      if (!(found && has_partner) && UnitsEqual(left.Unit(), right.Unit())) {
        found = has_partner = true;
      }
      return false;
    });
    return !found;
  };
  return !AnyOf(a, name, lacks_partner) &&
         std::count(right_has_partner.begin(), right_has_partner.end(), false) == 0;
}

}  // namespace

bool UnitsEqual(const View::Unit& a, const View::Unit& b) {
  return &a == &b || (TraitsEqual(a, b) && ValuesEqual(a, b));
}

bool ValuesEqual(const View::Unit& a, const View::Unit& b) {
  ValueComparator comparator;
  View::Visit(a, BinaryValueOperation::LeftResolver<ValueComparator>{comparator, b});
  return comparator.equal;
}

bool ArraysEqual(const View::ArrayValue& a, const View::ArrayValue& b) {
  ArrayEqualityChecker checker;
  WalkArrayElements(a, b, checker);
  return checker.Equal();
}

bool CompositesEqual(const View::CompositeValue& a, const View::CompositeValue& b) {
  CompositeEqualityChecker checker;
  WalkCompositeProperties(a, b, checker);
  return checker.Equal();
}

bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b) {
  return !AnyOf(a.Traits(), [&](const View::Trait& trait) {
    return !AnyOf(b.Traits(), trait.Name(), [&](const View::Trait& namesake) {
      return UnitsEqual(trait.Unit(), namesake.Unit());
    });
  });
}

bool TraitsEqual(const View::Unit& a, const View::Unit& b) {
  const auto namesakes_differ = [&](const View::Trait& left) {
    return IsFirstOfItsName(a.Traits(), left) &&
           !NamesakesEqual(a.Traits(), b.Traits(), left.Name());
  };
  const auto name_is_new = [&](const View::Trait& right) { return !HasTrait(a, right.Name()); };
  return !AnyOf(a.Traits(), namesakes_differ) && !AnyOf(b.Traits(), name_is_new);
}

}  // namespace Por::Util
