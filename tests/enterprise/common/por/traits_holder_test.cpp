/*
 * Checks which traits of one name (namesakes) are kept, and in what order, when a unit is read
 * from a blob, copied or built trait by trait. Hexadecimal text becomes a blob, the reader makes a
 * unit of it, and results are compared mostly through their written bytes, which tell NaNs, signed
 * zeros and trait orders apart. Reading and copying are repeated on their own results, so an order
 * once chosen has to stay.
 */
#include "enterprise/common/por/traits_holder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/utils.h"
#include "foreign_unit.h"

namespace Por {
namespace {

using namespace Testing::Foreign;
using Units = std::vector<std::string>;

// Units in the blob's form: doubles as they lie in memory, and composites whose one property, if
// any, has the empty name.
constexpr char kNaN[] = "55 0A 00 00 00 00 00 00 F8 7F 45";
// The NaNs differ in their bits, and equality matches none of them, not even with a copy of the
// same bits, so the tests look for them by their bytes.
constexpr char kOtherNaN[] = "55 0A 01 00 00 00 00 00 F8 7F 45";
constexpr char kNegativeNaN[] = "55 0A 00 00 00 00 00 00 F8 FF 45";
constexpr char kOne[] = "55 0A 00 00 00 00 00 00 F0 3F 45";
constexpr char kZero[] = "55 0A 00 00 00 00 00 00 00 00 45";
constexpr char kMinusZero[] = "55 0A 00 00 00 00 00 00 00 80 45";
constexpr char kEmpty[] = "55 43 45";
constexpr char kUnnamedNil[] = "55 43 50 0D 00 00 00 00 55 00 45 45";
constexpr char kUnnamedOne[] = "55 43 50 0D 00 00 00 00 55 06 01 00 00 00 45 45";

// A nil unit with a trait "A" for each of `units`.
UnitBlob NilMarkedA(const Units& units) {
  // For {kEmpty} this gives 55 00, the trait marker with the two-byte name A, 55 43 45, and the
  // closing 45 added below. Each unit must close itself, or that last 45 would close it instead of
  // the nil unit.
  std::string text = "55 00 ";
  for (const std::string& unit : units) text += "54 0D 02 00 00 00 41 00 " + unit + " ";
  std::istringstream in(text + "45");
  UnitBlob blob;
  for (unsigned byte; in >> std::hex >> byte;) blob.push_back(static_cast<std::uint8_t>(byte));
  return blob;
}

UnitBlob Written(const View::Unit& unit) {
  UnitBlob blob;
  Util::WriteUnitBlob(unit, blob);
  return blob;
}

UnitPtr Copied(const View::Unit& unit) { return Util::CopyUnit(unit, GetDefaultUnitFactory()); }

UnitPtr Read(const UnitBlob& blob) { return Util::ReadUnitBlob(blob, GetDefaultUnitFactory()); }

std::vector<const View::Trait*> TraitsOf(const View::Unit& unit) {
  std::vector<const View::Trait*> traits;
  ForEach(unit.Traits(), [&](const View::Trait& trait) { traits.push_back(&trait); });
  return traits;
}

// Units that the order does not separate: NaNs, {} beside {"": x}, and three composites each of
// which goes before the next.
TEST(TraitsHolder, ReadsNamesakesInOneOrderWhateverOrderTheyComeIn) {
  // These are {b}, {c} and {a, c}, all with nil values. As they go before one another in a circle,
  // comparing pairs alone does not say which comes first.
  constexpr char kB[] = "55 43 50 0D 02 00 00 00 62 00 55 00 45 45";
  constexpr char kC[] = "55 43 50 0D 02 00 00 00 63 00 55 00 45 45";
  constexpr char kAC[] =
      "55 43 50 0D 02 00 00 00 61 00 55 00 45 50 0D 02 00 00 00 63 00 55 00 45 45";
  const Units cases[] = {
      {kNaN, kOne},
      {kNaN, kOtherNaN, kNegativeNaN, kOne, kZero},
      {kEmpty, kUnnamedNil, kUnnamedOne},
      {kUnnamedOne, kEmpty, kOne, kNaN, kUnnamedNil, kZero},
      {kB, kC, kAC},
      {kB, kC, kAC, kEmpty, kUnnamedNil},
  };
  std::mt19937 random(20);
  for (const Units& units : cases) {
    SCOPED_TRACE(testing::PrintToString(units));
    // For {kNaN, kOne}, grouped is NaN NaN 1 1 and alternating is NaN 1 NaN 1. Both hold each unit
    // twice, so only the order differs.
    Units grouped, alternating;
    for (const std::string& unit : units) grouped.insert(grouped.end(), {unit, unit});
    for (int round = 0; round < 2; ++round)
      alternating.insert(alternating.end(), units.begin(), units.end());
    Units reversed(alternating.rbegin(), alternating.rend());
    Units shuffled = alternating;
    std::ranges::shuffle(shuffled, random);

    const UnitPtr read = Read(NilMarkedA(grouped));
    const UnitBlob blob = Written(*read);
    for (const Units& order : {alternating, reversed, shuffled}) {
      EXPECT_EQ(Written(*Read(NilMarkedA(order))), blob) << testing::PrintToString(order);
    }
    // Each unit once, as far as equality tells; the bytes stay, also through a copy.
    const auto traits = TraitsOf(*read);
    // Compares each trait with those before it. Two NaN traits never compare equal, so this does
    // not limit how many of them stay.
    for (auto a = traits.begin(); a != traits.end(); ++a) {
      for (auto b = traits.begin(); b != a; ++b)
        EXPECT_FALSE(Util::UnitsEqual((*a)->Unit(), (*b)->Unit()));
    }
    // Nothing distinct may be lost. Searching by bytes finds NaNs too, and it works for zeros
    // because no case here holds both 0.0 and -0.0, of which only the first would stay.
    for (const std::string& unit : units) {
      const UnitPtr alone = Read(NilMarkedA({unit}));
      const View::Unit& expected = TraitsOf(*alone).front()->Unit();
      EXPECT_TRUE(std::ranges::any_of(traits, [&](const View::Trait* trait) {
        return Written(trait->Unit()) == Written(expected);
      })) << unit;
    }
    EXPECT_EQ(Written(*Read(blob)), blob);
    EXPECT_EQ(Written(*Copied(*read)), blob);
  }
}

// Of equal namesakes the first stays: 0.0 before -0.0 leaves 0.0, and the reverse leaves -0.0.
// Other cases put a different namesake between the equal ones, where comparing only neighbours as
// they arrive would miss the duplicate.
TEST(TraitsHolder, DropsANamesakeThatIsEqualAlsoBesideOneThatStandsApart) {
  const struct {
    Units units, kept;
  } cases[] = {
      {{kOne, kOne}, {kOne}},
      {{kZero, kMinusZero}, {kZero}},
      {{kMinusZero, kZero}, {kMinusZero}},
      {{kUnnamedNil, kUnnamedOne, kUnnamedNil}, {kUnnamedNil, kUnnamedOne}},
      {{kOne, kNaN, kOne}, {kOne, kNaN}},
      {{kEmpty, kUnnamedNil, kEmpty}, {kEmpty, kUnnamedNil}},
      {{kEmpty, kUnnamedNil, kEmpty, kUnnamedOne, kEmpty, kUnnamedNil},
       {kEmpty, kUnnamedNil, kUnnamedOne}},
  };
  for (const auto& [units, kept] : cases) {
    SCOPED_TRACE(testing::PrintToString(units));
    EXPECT_EQ(Written(*Read(NilMarkedA(units))), Written(*Read(NilMarkedA(kept))));
  }
}

TEST(CopyUnit, OfAForeignUnitKeepsEveryNamesakeThatNoOtherEquals) {
  const Tree unnamed = Composite({{"", Nil()}});
  const Tree nan = Of(std::nan(""));
  const struct {
    Tree source;
    // True where a NaN lies anywhere in the tree, even in a trait of a property. A faithful copy
    // then still compares unequal, and only the written bytes prove it.
    bool with_nan;
  } cases[] = {
      {With(Nil(), {{"A", unnamed}, {"A", Composite({})}}), false},
      {With(Nil(), {{"A", Composite({})}, {"A", unnamed}, {"A", Composite({{"", Of(1u)}})}}),
       false},
      {Array({With(Of(1u), {{"A", Array({unnamed})}, {"A", Array({Composite({})})}})}), false},
      {With(Nil(), {{"A", nan}, {"A", Of(1.0)}, {"A", nan}, {"A", Of(std::nan("1"))}}), true},
      {Composite({{"p", With(Nil(), {{"A", Of(1.0)}, {"A", Array({nan})}})}}), true},
  };
  for (const auto& [source, with_nan] : cases) {
    const UnitPtr copy = Copied(*source);
    EXPECT_EQ(Written(*copy), Written(*source));
    // A NaN equals nothing but itself.
    EXPECT_EQ(Util::UnitsEqual(*copy, *source), !with_nan);
  }
}

// Any traits, added in any order, lose none that differs from the others, whether added one by one
// or read together.
TEST(TraitsHolder, AddedInAnyOrderLoseNothing) {
  const Tree nan = Of(std::nan(""));
  const Tree pool[] = {
      nan,
      Of(-std::nan("")),
      Of(std::nan("7")),
      Of(0.0),
      Of(-0.0),
      Of(1.0),
      Of(2.0),
      Composite({}),
      Composite({{"", Nil()}}),
      Composite({{"", Of(1u)}}),
      Composite({{"", Of(1u)}, {"a", Of(1u)}}),
      Composite({{"a", nan}}),
      Array({nan}),
      Array({Of(1.0)}),
      With(Of(1.0), {{"B", nan}}),
      With(Of(1.0), {{"B", Composite({{"", Nil()}})}, {"B", Composite({})}}),
      Text(u"x"),
  };
  std::mt19937 random(14);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    UnitPtr unit = GetDefaultUnitFactory().CreateNil();
    std::vector<std::pair<const char*, const Tree*>> added(1 + random() % 12);
    for (auto& [name, tree] : added) {
      name = random() % 4 == 0 ? "B" : "A";
      tree = &pool[random() % std::size(pool)];
      Util::AddTrait(*unit, Name(name), Copied(**tree), GetDefaultUnitFactory());
    }

    // Since 0.0 equals -0.0, one of them may have been dropped, and equality finds the one that
    // stayed. A NaN, alone or inside another unit, is found only by its bytes.
    for (const auto& [name, tree] : added) {
      ASSERT_TRUE(AnyOf(unit->Traits(), Name(name), [&](const View::Trait& trait) {
        return Util::UnitsEqual(trait.Unit(), **tree) || Written(trait.Unit()) == Written(**tree);
      })) << name;
    }
    const UnitBlob blob = Written(*unit);
    ASSERT_EQ(Written(*Copied(*unit)), blob);

    // Read back, the namesakes may come in another order, but in one that stays.
    const UnitPtr read = Read(blob);
    for (const auto& [name, tree] : added) {
      ASSERT_TRUE(AnyOf(read->Traits(), Name(name), [&](const View::Trait& trait) {
        return Util::UnitsEqual(trait.Unit(), **tree) || Written(trait.Unit()) == Written(**tree);
      })) << name;
    }
    // Not compared with blob, because reading may reorder namesakes. From this point on, reading
    // and copying must leave the bytes unchanged.
    const UnitBlob again = Written(*read);
    ASSERT_EQ(Written(*Read(again)), again);
    ASSERT_EQ(Written(*Copied(*read)), again);
  }
}

}  // namespace
}  // namespace Por
