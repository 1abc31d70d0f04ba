#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

// Structural equality. Kinds must agree exactly, doubles are equal as IEEE 754 has it, errors when
// CompareErrors() is 0, and the order of properties and traits does not count.
//
// A few traits of one name are tested each against each, more are sorted by hash first, so the time
// is about n log n in the traits of one name and otherwise about linear, however the traits nest.
// Nothing is allocated unless a name has more than a few traits, traits within traits are large or
// an error has a long field name.
namespace Por::Util {

// Traits and values. A unit is equal to itself even when it holds a NaN.
bool UnitsEqual(const View::Unit& a, const View::Unit& b);

// Leaves out the traits of `a` and `b` themselves, but not those of their children.
bool ValuesEqual(const View::Unit& a, const View::Unit& b);
bool ArraysEqual(const View::ArrayValue& a, const View::ArrayValue& b);
bool CompositesEqual(const View::CompositeValue& a, const View::CompositeValue& b);

// Whether for each trait of `a`, `b` has one of the same name with an equal unit.
bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b);

// Inclusion both ways: how often an equal trait occurs does not count.
bool TraitsEqual(const View::Unit& a, const View::Unit& b);

namespace Detail {

class ComparisonMemo;

// Finds the first trait of one collection that has the name of a given trait and a unit equal to
// its unit, in the collection's order, for one test of equality or order.
//
// A trait meets the first few of its namesakes one by one. Where there are more, they are gathered
// once by the keyed hash of their units, and a trait meets only those that share the hash of its
// own: equal units always do, unequal ones so rarely that no one can choose them, so the time is
// about n log n in the namesakes. Below the depth limit the hash sees nothing, so units that agree
// down to it meet, and their test of equality fails there.
class TraitIndex : Common::NonCopyable {
 public:
  // `traits` and `memo` must outlive the index, and the traits stay unchanged.
  TraitIndex(const View::Traits& traits, ComparisonMemo& memo);
  ~TraitIndex();

  // Null when there is none. The text of the trait's name must outlive the index.
  const View::Trait* FindEqual(const View::Trait& trait);

 private:
  struct Gathered;
  struct Candidate {
    std::uint64_t key;
    const View::Trait* trait;
  };

  const View::Trait* FindByHash(const View::Trait& trait);
  // Sorted by key, and of one key in the collection's order.
  const std::vector<Candidate>& CandidatesNamed(const Name& name);

  const View::Traits& traits_;
  ComparisonMemo& memo_;
  // The last name found to have more than a few namesakes. Traits mostly come grouped by name.
  const char* many_name_ = nullptr;
  // Made when a name has many: the stack of each level of a deep test stays small.
  std::unique_ptr<Gathered> gathered_;
};

}  // namespace Detail

}  // namespace Por::Util
