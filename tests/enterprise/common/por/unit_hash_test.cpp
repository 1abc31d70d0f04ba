/*
 * Checks that units which compare equal also hash equal, both as the helper trees and in their
 * in-memory form. Hand-picked pairs cover differences that equality overlooks, such as the sign of
 * zero, item order, repeated traits and error texts, and a random pool adds pairs found by
 * comparing. Small, nearly empty units then check the other direction, that different units do not
 * collide. NaN is handled apart, because a unit that holds one equals only itself.
 */
#include "enterprise/common/por/unit_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <set>
#include <vector>

#include "enterprise/common/por/equal.h"
#include "foreign_unit.h"
#include "support/errors.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;
using Testing::MakeError;

// Leaves out equals_only_itself, which the tests read directly where it matters.
bool SameHashes(const View::Unit& a, const View::Unit& b) {
  const UnitHash x = HashUnit(a), y = HashUnit(b);
  return x.order == y.order && x.key == y.key;
}

TEST(HashUnit, IsTheSameForUnitsThatAreEqual) {
  const struct {
    Tree a, b;
  } pairs[] = {
      {Of(0.0), Of(-0.0)},
      {Composite({{"a", Of(1u)}, {"b", Nil()}}), Composite({{"b", Nil()}, {"a", Of(1u)}})},
      {With(Nil(), {{"A", Of(1u)}, {"A", Of(1u)}, {"B", Nil()}}),
       With(Nil(), {{"B", Nil()}, {"A", Of(1u)}})},
      {Of(MakeError(5, u"one").SetSubError(MakeError(6))),
       Of(MakeError(5, u"two").SetSubError(MakeError(6, u"three")))},
      {Array({With(Of(-0.0), {{"x", Composite({})}})}),
       Array({With(Of(0.0), {{"x", Composite({})}})})},
      {Composite({{"a", Of(1u)}, {"a", Of(1u)}}), Composite({{"a", Of(1u)}})},
      {Composite({{"a", Of(1u)}, {"a", Of(1u)}}), Composite({{"a", Of(1u)}, {"a", Of(2u)}})},
      {CompositeFindingTwins({{"a", Of(1u)}, {"b", Nil()}}),
       Composite({{"b", Nil()}, {"a", Of(1u)}})},
  };
  for (const auto& [a, b] : pairs) {
    // Equality is asserted first: for a pair that is not equal, matching hashes would prove
    // nothing.
    ASSERT_TRUE(UnitsEqual(*a, *b));
    EXPECT_TRUE(SameHashes(*a, *b));
    EXPECT_TRUE(SameHashes(*a, *InMemory(a)));
  }

  // The fixed seed gives the same 300 trees on each run, so a failure can be repeated.
  std::mt19937 random(20);
  std::vector<Tree> pool;
  for (int i = 0; i < 300; ++i) pool.push_back(RandomTree(random, 1 + i % 3));
  std::size_t equal = 0;
  for (const Tree& a : pool) {
    EXPECT_TRUE(SameHashes(*a, *InMemory(a)));
    EXPECT_FALSE(HashUnit(*a).equals_only_itself);
    for (const Tree& b : pool) {
      // Pairs are counted in both directions, so two trees that are equal either way round add
      // two. Skipping a tree's own address keeps self-comparison out of the count.
      if (&a == &b || !UnitsEqual(*a, *b)) continue;
      ++equal;
      EXPECT_TRUE(SameHashes(*a, *b));
    }
  }
  EXPECT_GT(equal, 10u);  // The pool does meet itself.
}

TEST(HashUnit, TellsApartUnitsThatTheOrderDoesNot) {
  const Tree units[] = {
      Nil(),
      Of(0.0),
      Of(1.0),
      Of(0u),
      Of<std::uint64_t>(0),
      Text(u""),
      Of(Bytes{}),
      Composite({}),
      Composite({{"", Nil()}}),
      Composite({{"", Of(1u)}}),
      Composite({{"", Composite({})}}),
      Array({}),
      Array({Nil()}),
      With(Nil(), {{"", Nil()}}),
      With(Nil(), {{"A", Nil()}}),
      Of(MakeError(5)),
      Of(MakeError(5).SetSubError(MakeError(6))),
  };
  std::set<std::uint64_t> orders, keys;
  for (const Tree& unit : units) {
    orders.insert(HashUnit(*unit).order);
    keys.insert(HashUnit(*unit).key);
  }
  // One collision would leave a set smaller than the 17 units.
  EXPECT_EQ(orders.size(), std::size(units));
  EXPECT_EQ(keys.size(), std::size(units));
}

TEST(HashUnit, SaysWhereANaNMakesAUnitEqualOnlyToItself) {
  const Tree nan = Of(std::nan(""));
  const struct {
    Tree unit;
    bool alone;
  } cases[] = {
      {nan, true},
      {Of(1.0), false},
      {Array({Of(1.0), nan}), true},
      {Composite({{"a", nan}}), true},
      {With(Nil(), {{"A", Composite({{"a", nan}})}}), true},
      {With(Nil(), {{"A", Composite({{"a", Of(0.0)}})}}), false},
  };
  for (const auto& [unit, alone] : cases) EXPECT_EQ(HashUnit(*unit).equals_only_itself, alone);
  // Two NaNs with different payloads must still get different order hashes.
  EXPECT_NE(HashUnit(*nan).order, HashUnit(*Of(std::nan("1"))).order);
}

}  // namespace
}  // namespace Por::Util
