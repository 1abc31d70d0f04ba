#include "enterprise/common/por/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error_kind.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/pair_walker.h"
#include "enterprise/common/por/print.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/value_access.h"
#include "foreign_unit.h"
#include "support/allocations.h"
#include "support/errors.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;
using Common::Error;
using Testing::MakeError;

std::string Dump(const View::Unit& unit) { return Common::ToUtf8(UnitToString(unit)); }

// Each tree comes before all later ones, and equals its own copy and no other.
void ExpectAscending(const std::vector<Tree>& trees) {
  for (std::size_t i = 0; i < trees.size(); ++i) {
    for (std::size_t j = 0; j < trees.size(); ++j) {
      const UnitPtr other = InMemory(trees[j]);
      SCOPED_TRACE(Dump(*trees[i]) + "against\n" + Dump(*other));
      EXPECT_EQ(CompareUnits(*trees[i], *other), (i > j) - (i < j));
      EXPECT_EQ(UnitLess(*trees[i], *other), i < j);
      EXPECT_EQ(UnitsEqual(*trees[i], *other), i == j);
    }
  }
}

TEST(UnitOrder, GoesByKindAndThenByValue) {
  using Common::Guid;
  ExpectAscending({
      Nil(),
      Of(false),
      Of(true),
      Of<std::uint8_t>(1),
      Of<std::uint8_t>(200),
      Of<std::int8_t>(-1),
      Of<std::int8_t>(1),
      Of<std::uint16_t>(1),
      Of<std::int16_t>(1),
      Of(1u),
      Of(0xFFFFFFFFu),
      Of(-1),
      Of(1),
      Of<std::uint64_t>(1),
      Of<std::uint64_t>(1ull << 63),
      Of<std::int64_t>(INT64_MIN),
      Of<std::int64_t>(1),
      Of(-0.5),
      Of(0.25),
      Of(Bytes{1, 2}),
      Of(Bytes{1, 2, 0}),
      Of(Bytes{1, 0xFF, 0xFF}),
      Of(Bytes{2}),
      Of(Guid{0xFF, 0, 0, {1, 0, 0, 0, 0, 0, 0, 9}}),
      Of(Guid{0xFF, 0, 0, {2}}),
      Of(Guid{0x100, 0, 0, {}}),
      Text(u""),
      Text(u"ab"),
      Text(u"abc"),
      Text(u"b"),
      Text(u"\U00010000"),
      Text(u"\uFFFD"),
      Of(MakeError(5)),
      Of(MakeError(7)),
      Array({}),
      Array({Of(5u)}),
      Array({Of(1u), Of(2u)}),
      Array({Of(1u), With(Of(2u), {{"t", Nil()}})}),
      Array({Of(1u), Of(3u)}),
      Array({Of(1u), Of(2u), Of(3u)}),
      Composite({}),
  });
}

TEST(UnitOrder, SetsTheNamesOfCompositesBeforeTheirValues) {
  ExpectAscending({Composite({{"a", Of(1u)}}), Composite({{"a", Of(2u)}}),
                   Composite({{"b", Of(1u)}}), Composite({{"a", Of(1u)}, {"b", Of(5u)}}),
                   Composite({{"a", Of(3u)}, {"b", Of(2u)}})});
  ExpectAscending(
      {Composite({{"a", Of(2u)}, {"c", Of(2u)}}), Composite({{"b", Of(1u)}, {"c", Of(1u)}})});

  const Tree unnamed = Composite({{"", Nil()}});
  EXPECT_EQ(CompareUnits(*unnamed, *Composite({})), 0);
  EXPECT_FALSE(UnitsEqual(*unnamed, *Composite({})));
}

TEST(UnitOrder, LetsTraitsDecideBetweenEqualValuesOnly) {
  ExpectAscending({Of(1u), With(Of(1u), {{"A", Of(1u)}}), With(Of(1u), {{"A", Of(2u)}}),
                   With(Of(1u), {{"A", Of(2u)}, {"B", Nil()}}), Of(2u)});

  const Tree marked = With(Of(1u), {{"Nil", Nil()}});
  EXPECT_TRUE(ValuesEqual(*marked, *Of(1u)));
  EXPECT_EQ(CompareValues(*marked, *Of(1u)), 0);
  EXPECT_EQ(CompareTraits(*marked, *Of(2u)), 1);
  EXPECT_TRUE(TraitsIncludedIn(*Of(2u), *marked));
  EXPECT_FALSE(TraitsIncludedIn(*marked, *Of(2u)));
}

TEST(UnitOrder, PutsANaNAfterEverythingButItself) {
  const Tree nan = Of(std::nan(""));
  EXPECT_EQ(CompareUnits(*nan, *nan), 0);
  EXPECT_TRUE(UnitsEqual(*nan, *nan));
  for (const Tree& other : {Of(std::nan("")), Of(1.0)}) {
    EXPECT_EQ(CompareUnits(*nan, *other), 1);
    EXPECT_EQ(CompareUnits(*other, *nan), 1);
    EXPECT_FALSE(UnitsEqual(*nan, *other));
  }
  EXPECT_EQ(CompareUnits(*Of(-0.0), *Of(0.0)), 0);
  EXPECT_TRUE(UnitsEqual(*Of(-0.0), *Of(0.0)));
}

TEST(UnitOrder, IsAntisymmetricAndAgreesWithEqualityOnRandomTrees) {
  std::mt19937 random(1);
  std::vector<UnitPtr> units;
  units.reserve(200);
  for (int i = 0; i < 200; ++i) units.push_back(InMemory(RandomTree(random, i % 4)));
  for (const UnitPtr& a : units) {
    for (const UnitPtr& b : units) {
      const int order = CompareUnits(*a, *b);
      ASSERT_EQ(CompareUnits(*b, *a), -order) << Dump(*a) << Dump(*b);
      ASSERT_EQ(UnitsEqual(*a, *b), order == 0) << Dump(*a) << Dump(*b);
    }
  }
}

TEST(UnitOrder, AllocatesNothing) {
  const auto make = [](std::uint32_t last) {
    const Tree inner = With(Of(MakeError(1)), {{"t", With(Nil(), {{"t", Text(u"x")}})}});
    return InMemory(With(Composite({{std::string(40, 'p'), Array({inner})}}),
                         {{"Is", Of(last)}, {"Is", Of(last + 2)}}));
  };
  const UnitPtr a = make(1), same = make(1), b = make(2);
  const Testing::AllocationWatch watch;
  EXPECT_TRUE(UnitsEqual(*a, *same));
  EXPECT_EQ(CompareUnits(*a, *b), -1);
  EXPECT_EQ(watch.Count(), 0u);
}

// The rules for traits in their plainest form, which takes exponential time.
namespace Naive {

using TraitList = std::vector<const View::Trait*>;

bool Equal(const View::Unit& a, const View::Unit& b);

TraitList Unmatched(const View::Unit& a, const View::Unit& b) {
  TraitList unmatched;
  ForEach(a.Traits(), [&](const View::Trait& x) {
    const auto equal = [&](const View::Trait& y) { return Equal(x.Unit(), y.Unit()); };
    if (!AnyOf(b.Traits(), x.Name(), equal)) unmatched.push_back(&x);
  });
  return unmatched;
}

bool Equal(const View::Unit& a, const View::Unit& b) {
  return Unmatched(a, b).empty() && Unmatched(b, a).empty() && ValuesEqual(a, b);
}

int Compare(const View::Unit& a, const View::Unit& b) {
  if (const int order = CompareValues(a, b)) return order;
  const TraitList left = Unmatched(a, b), right = Unmatched(b, a);
  if (left.empty() || right.empty()) return right.empty() - left.empty();
  if (left[0]->Name() != right[0]->Name()) return left[0]->Name() < right[0]->Name() ? -1 : 1;
  const auto least = [](const TraitList& traits) {
    const View::Unit* unit = &traits[0]->Unit();
    for (std::size_t i = 1; i < traits.size() && traits[i]->Name() == traits[0]->Name(); ++i) {
      if (Compare(traits[i]->Unit(), *unit) == -1) unit = &traits[i]->Unit();
    }
    return unit;
  };
  return Compare(*least(left), *least(right));
}

}  // namespace Naive

// Unsorted and repeated traits over values that hardly ever decide.
Tree RandomTraits(std::mt19937& random, int depth) {
  NamedTrees traits(depth == 0 ? 0 : random() % 4);
  for (auto& trait : traits) trait = {random() % 5 ? "t" : "u", RandomTraits(random, depth - 1)};
  return With(random() % 50 ? Nil() : Of(std::nan("")), traits);
}

TEST(NestedTraits, GiveTheResultsOfThePlainRules) {
  std::mt19937 random(2);
  for (int i = 0; i < 5000; ++i) {
    const Tree a = RandomTraits(random, 1 + i % 5), b = RandomTraits(random, 1 + i % 5);
    ASSERT_EQ(UnitsEqual(*a, *b), Naive::Equal(*a, *b)) << Dump(*a) << Dump(*b);
    ASSERT_EQ(CompareUnits(*a, *b), Naive::Compare(*a, *b)) << Dump(*a) << Dump(*b);
  }
}

// In the following tests a single repeated step at each level would never finish.
constexpr int kDepth = 200;

template <class Wrap>
Tree Nest(Tree tree, Wrap wrap) {
  for (int level = 0; level < kDepth; ++level) tree = wrap(tree);
  return tree;
}

Tree Chain(Tree bottom) {
  return Nest(std::move(bottom), [](Tree inner) { return With(Nil(), {{"t", inner}}); });
}

UnitPtr ThroughBlob(const Tree& tree) {
  UnitBlob blob;
  WriteUnitBlob(*tree, blob);
  return ReadUnitBlob(blob, GetDefaultUnitFactory());
}

TEST(NestedTraits, CompareAtOnceInAChain) {
  ExpectAscending({Chain(Of(1u)), Chain(Of(2u))});

  const UnitPtr read = ThroughBlob(With(Nil(), {{"t", Chain(Of(1u))}, {"t", Chain(Of(1u))}}));
  int traits = 0;
  ForEach(read->Traits(), [&](const View::Trait&) { ++traits; });
  EXPECT_EQ(traits, 1);
}

TEST(NestedTraits, AreNotTestedAgainAtEveryLevelOfTheOrder) {
  const Tree bottom = Of(1u);
  int visits = 0;
  bottom->accept = [&visits, accept = bottom->accept](View::UnitReader& reader) {
    ++visits;
    accept(reader);
  };
  EXPECT_EQ(CompareUnits(*Chain(bottom), *Chain(Of(2u))), -1);
  EXPECT_LT(visits, kDepth / 4);
}

TEST(NestedTraits, CompareAtOnceWhenEachLevelHasANearMiss) {
  // At each level `more` has the one trait of `fewer`, and one that is nearly equal to it.
  Tree fewer = Of(1u), twin = Of(1u), more = Of(2u);
  for (int level = 0; level < kDepth / 2; ++level) {
    more = With(Nil(), {{"t", more}, {"t", twin}});
    fewer = With(Nil(), {{"t", fewer}});
    twin = With(Nil(), {{"t", twin}});
  }
  EXPECT_FALSE(UnitsEqual(*fewer, *more));
  EXPECT_FALSE(UnitsEqual(*more, *fewer));
  EXPECT_EQ(CompareUnits(*fewer, *more), -1);
}

TEST(NestedTraits, CompareAtOnceWhenTheLeastNamesakeIsTheDeepOne) {
  const auto shallow = [](std::uint32_t n) { return With(Nil(), {{"t", Of(n)}}); };
  const Tree deep = Nest(Nil(), [&](Tree inner) {
    return With(Nil(), {{"t", inner}, {"t", shallow(1)}, {"t", shallow(2)}});
  });
  EXPECT_EQ(CompareUnits(*deep, *shallow(1)), -1);
  EXPECT_TRUE(UnitsEqual(*ThroughBlob(deep), *deep));
}

NamedTrees Namesakes(std::uint32_t count, bool reversed = false) {
  NamedTrees traits;
  for (std::uint32_t i = 0; i < count; ++i) traits.emplace_back("t", Of(i));
  if (reversed) std::ranges::reverse(traits);
  return traits;
}

TEST(NamesakeTraits, CompareInNLogNTime) {
  const auto time = [](std::uint32_t count) {
    const Tree a = With(Nil(), Namesakes(count)), b = With(Nil(), Namesakes(count, true));
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(UnitsEqual(*a, *b));
      EXPECT_TRUE(UnitsEqual(*a, *With(Nil(), Namesakes(count))));
      fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    }
    return fastest;
  };
  // Each against each took a thousand times as long for a hundred times as many.
  EXPECT_LT(time(100'000), 10 * 100 * time(1'000));

  NamedTrees other = Namesakes(100'000);
  other[50'000].second = Of(100'000u);
  const Tree a = With(Nil(), Namesakes(100'000, true)), b = With(Nil(), other);
  EXPECT_FALSE(UnitsEqual(*a, *b));
  EXPECT_FALSE(UnitsEqual(*b, *a));
}

// Each level would hash all the levels below it again.
TEST(NamesakeTraits, CompareInAboutLinearTimeWhenTheyNest) {
  const auto time = [](bool nested) {
    const auto make = [nested] {
      Tree tree = Nil();
      NamedTrees flat;
      for (int level = 0; level < 1000; ++level) {
        NamedTrees traits = Namesakes(10);
        traits.emplace_back("t", nested ? tree : Of(1000u + level));
        if (nested) tree = With(Nil(), traits);
        flat.insert(flat.end(), traits.begin(), traits.end());
      }
      return nested ? tree : With(Nil(), flat);
    };
    const Tree a = make(), b = make();
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(UnitsEqual(*a, *b));
      fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    }
    return fastest;
  };
  EXPECT_LT(time(true), 10 * time(false));
}

TEST(NamesakeTraits, KeepTheirAnswersWhenTheyAreMany) {
  const Tree nan = Of(std::nan(""));
  NamedTrees nans, other_nans, shared_nans, other_shared_nans;
  for (int i = 0; i < 20; ++i) {
    nans.emplace_back("t", Of(std::nan("")));
    other_nans.emplace_back("t", Of(std::nan("")));
    shared_nans.emplace_back("t", Array({nan}));
    other_shared_nans.emplace_back("t", Array({nan}));
  }
  const Tree own_nans = With(Nil(), nans);
  NamedTrees with_one_side_only = Namesakes(20);
  with_one_side_only.emplace_back("u", Of(1u));
  NamedTrees one_more = Namesakes(21);
  NamedTrees repeated(30, {"t", Of(5u)});
  NamedTrees repeated_and_another = repeated;
  repeated_and_another.emplace_back("t", Of(6u));
  NamedTrees nested, nested_reversed, unnamed, unnamed_reversed;
  for (std::uint32_t i = 0; i < 20; ++i) {
    nested.emplace_back("t", With(Composite({{"p", Of(i)}}), {{"q", Of(i % 3)}, {"q", Nil()}}));
    unnamed.emplace_back("", Of(i));
  }
  nested_reversed = nested;
  std::ranges::reverse(nested_reversed);
  unnamed_reversed = unnamed;
  std::ranges::reverse(unnamed_reversed);

  const struct {
    const char* name;
    Tree a, b;
    bool equal;
    bool shares_nans = false;  // Which a copy does not, and the plain rules do not see.
  } cases[] = {
      {"distinct NaNs", own_nans, With(Nil(), other_nans), false},
      {"the same NaNs", own_nans, own_nans, true, true},
      {"NaNs that two units share", With(Nil(), shared_nans), With(Nil(), other_shared_nans), true,
       true},
      {"NaNs beside numbers", With(Nil(), nans), With(Nil(), Namesakes(20)), false},
      {"another order", With(Nil(), Namesakes(20)), With(Nil(), Namesakes(20, true)), true},
      {"a name on one side only", With(Nil(), Namesakes(20)), With(Nil(), with_one_side_only),
       false},
      {"a namesake on one side only", With(Nil(), Namesakes(20)), With(Nil(), one_more), false},
      {"equal namesakes", With(Nil(), repeated), With(Nil(), {{"t", Of(5u)}}), true},
      {"equal namesakes and another", With(Nil(), repeated_and_another),
       With(Nil(), {{"t", Of(6u)}, {"t", Of(5u)}}), true},
      {"composites with traits", With(Nil(), nested), With(Nil(), nested_reversed), true},
      {"empty names", With(Nil(), unnamed), With(Nil(), unnamed_reversed), true},
  };
  for (const auto& [name, a, b, equal, shares_nans] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(UnitsEqual(*a, *b), equal);
    EXPECT_EQ(UnitsEqual(*b, *a), equal);
    EXPECT_EQ(UnitsEqual(*a, *InMemory(b)), equal && !shares_nans);
    if (!shares_nans) {
      EXPECT_EQ(Naive::Equal(*a, *b), equal);
    }
  }
}

TEST(NamesakeTraits, FailOnlyWhereTheComparisonGoesTooDeep) {
  Tree deep = Nil(), twin = Nil();
  for (std::size_t level = 0; level <= kMaxUnitDepth; ++level) {
    deep = With(Nil(), {{"d", deep}});
    twin = With(Nil(), {{"d", twin}});
  }
  NamedTrees traits = Namesakes(20), with_deep = traits, with_twin = traits;
  with_deep.emplace_back("t", deep);
  with_twin.emplace_back("t", twin);
  EXPECT_FALSE(UnitsEqual(*With(Nil(), with_deep), *With(Nil(), traits)));
  EXPECT_TRUE(UnitsEqual(*With(Nil(), with_deep), *With(Nil(), with_deep)));
  try {
    UnitsEqual(*With(Nil(), with_deep), *With(Nil(), with_twin));
    ADD_FAILURE() << "no error";
  } catch (const Common::Error& error) {
    EXPECT_EQ(error.Code(), Errors::TypeMismatch);
  }
}

template <class... Fields>
Error WithFields(typename Fields::Value... values) {
  return Common::ErrorKind<Fields...>::Make(5, u"", {}, values...);
}

TEST(ErrorOrder, GoesByCodeThenCauseThenFields) {
  using Number = Common::NumberField<"f">;
  using Narrow = Common::NarrowField<"f">;
  using Wide = Common::WideField<"f">;
  ExpectAscending({
      Of(Error()),
      Of(MakeError(5)),
      Of(WithFields<Number>(2)),
      Of(WithFields<Number>(1)),
      Of(WithFields<Narrow>("ab")),
      Of(WithFields<Narrow>("\xC3")),
      Of(WithFields<Wide>(u"\u0100")),
      Of(WithFields<Wide>(u"z")),
      Of(WithFields<Wide>(u"aa")),
      Of(WithFields<Common::NumberField<"f2">>(9)),
      Of(WithFields<Number>(1).SetSubError(WithFields<Number>(2))),
      Of(WithFields<Number>(2).SetSubError(WithFields<Number>(1))),
      Of(MakeError(5).SetSubError(MakeError(5).SetSubError(MakeError(1)))),
      Of(MakeError(5).SetSubError(MakeError(6))),
      Of(MakeError(0x80000000)),
  });
  EXPECT_EQ(CompareErrors(MakeError(5, u"one text"), MakeError(5, u"another")), 0);

  const Error longer_list = WithFields<Common::NarrowField<"$module">>(Common::kModuleName);
  EXPECT_EQ(CompareErrors(MakeError(5), longer_list), -1);
}

TEST(ErrorOrder, TakesChainsOfAnyLength) {
  Error a = MakeError(1), b = MakeError(2);
  for (int i = 0; i < 300'000; ++i) {
    a = Error(7, {}).SetSubError(a);
    b = Error(7, {}).SetSubError(b);
  }
  EXPECT_EQ(CompareErrors(a, b), -1);
}

std::string Digits(const View::Unit& unit) { return std::to_string(GetValue<std::uint32_t>(unit)); }
std::string Digits(const View::Property& property) { return Digits(property.Unit()); }
std::string Digits(const View::Trait& trait) { return Digits(trait.Unit()); }

// Notes what it hears, and stops at the `limit`-th report.
template <class Item>
struct Recorder final : PairWalker<Item> {
  bool ProcessPair(const Item& a, const Item& b) override {
    return Note(Digits(a) + "=" + Digits(b));
  }
  bool ProcessLeftOverflow(const Item& a) override { return Note(Digits(a) + "<"); }
  bool ProcessRightOverflow(const Item& b) override { return Note(Digits(b) + ">"); }

  bool Note(const std::string& report) {
    heard.push_back(report);
    return heard.size() == limit;
  }

  std::size_t limit = 0;
  std::vector<std::string> heard;
};

template <class Item, class Container>
void ExpectWalk(void (*walk)(const Container&, const Container&, PairWalker<Item>&),
                const Container& left, const Container& right, std::vector<std::string> expected) {
  for (; !expected.empty(); expected.pop_back()) {
    Recorder<Item> recorder;
    recorder.limit = expected.size();
    walk(left, right, recorder);
    EXPECT_EQ(recorder.heard, expected);
  }
}

TEST(PairWalks, ReportPartnersAndTheRestUntilStopped) {
  const NamedTrees left = {{"a", Of(1u)}, {"b", Of(2u)}, {"c", Of(3u)}};
  const NamedTrees right = {{"d", Of(5u)}, {"c", Of(3u)}, {"b", Of(4u)}};
  ExpectWalk<View::Trait, View::Unit>(WalkUnitTraits, *With(Nil(), left), *With(Nil(), right),
                                      {"1<", "2<", "3=3", "5>", "4>"});
  ExpectWalk(WalkCompositeProperties, *AsComposite(*Composite(left)),
             *AsComposite(*Composite(right)), {"1<", "2=4", "3=3", "5>"});

  const Tree one = Array({Of(1u)}), three = Array({Of(2u), Of(3u), Of(4u)});
  ExpectWalk(WalkArrayElements, *AsArray(*one), *AsArray(*three), {"1=2", "3>", "4>"});
  ExpectWalk(WalkArrayElements, *AsArray(*three), *AsArray(*one), {"2=1", "3<", "4<"});
}

}  // namespace
}  // namespace Por::Util
