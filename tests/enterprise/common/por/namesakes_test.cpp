#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_hash.h"
#include "foreign_unit.h"
#include "no_type_information.h"
#include "support/allocations.h"
#include "support/cpu_time.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;

// The hash that every process shares, from its definition: each word w goes in as
// state = Mix(state + kGolden + w), a unit's value and then its traits; a qword's value is the
// words 8 and the number, an array's the words 15, the size and each element's unit.
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
constexpr std::uint64_t kFirst = 0xBF58476D1CE4E5B9;
constexpr std::uint64_t kSecond = 0x94D049BB133111EB;

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= kFirst;
  x ^= x >> 27;
  x *= kSecond;
  return x ^ (x >> 31);
}

std::uint64_t Inverse(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int step = 0; step < 5; ++step) inverse *= 2 - odd * inverse;
  return inverse;
}

std::uint64_t UndoShift(std::uint64_t y, int shift) {
  std::uint64_t x = 0;
  for (int bits = 0; bits < 64; bits += shift) x ^= y >> bits;
  return x;
}

std::uint64_t Unmix(std::uint64_t x) {
  x = UndoShift(x, 31) * Inverse(kSecond);
  x = UndoShift(x, 27) * Inverse(kFirst);
  return UndoShift(x, 30);
}

std::uint64_t Step(std::uint64_t state, std::uint64_t word) { return Mix(state + kGolden + word); }

// A unit without traits adds the word 0 for them.
std::uint64_t QWordUnit(std::uint64_t number) { return Step(Step(0, Step(Step(0, 8), number)), 0); }

// The qword whose unit has the hash `unit`.
std::uint64_t QWordWithUnitHash(std::uint64_t unit) {
  const std::uint64_t value = Unmix(Unmix(unit) - kGolden) - kGolden;
  return Unmix(value) - Step(0, 8) - kGolden;
}

// The array [first, x] whose value has the hash `target`, whatever `first` is.
Tree Colliding(std::uint64_t first, std::uint64_t target) {
  const std::uint64_t before_last = Step(Step(Step(0, 15), 2), QWordUnit(first));
  const std::uint64_t last = QWordWithUnitHash(Unmix(target) - before_last - kGolden);
  return Array({Of(first), Of(last)});
}

double Seconds(const std::function<void()>& work) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double start = Testing::ThreadCpuSeconds();
    work();
    best = std::min(best, Testing::ThreadCpuSeconds() - start);
  }
  return best;
}

constexpr int kNamesakes = 8000;

// What a module can hand over, as a blob and as its own unit: namesakes that it chose to share the
// hash of every process, against others of the same sizes.
TEST(NamesakeTraits, ThatShareTheHashOfEveryProcessCostNoMoreThanOthers) {
  std::mt19937_64 random(23);
  const struct {
    const char* name;
    std::function<Tree(std::uint64_t)> chosen, other;
    bool chosen_equal;  // Whether a copy equals the unit. A NaN equals only itself.
  } cases[] = {
      {"arrays", [&](std::uint64_t i) { return Colliding(i, 0x5EED); },
       [&](std::uint64_t i) {
         return Array({Of(i), Of<std::uint64_t>(random())});
       },
       true},
      {"NaNs", [](std::uint64_t) { return Of(std::nan("")); },
       [&](std::uint64_t) { return Of(static_cast<double>(random())); }, false},
  };
  for (const auto& [name, chosen, other, chosen_equal] : cases) {
    SCOPED_TRACE(name);
    const auto time = [&](const std::function<Tree(std::uint64_t)>& make, bool equal) {
      NamedTrees traits;
      for (int i = 0; i < kNamesakes; ++i) traits.emplace_back("", make(i));
      const Tree tree = With(Nil(), traits);
      UnitBlob blob;
      WriteUnitBlob(*tree, blob);
      return Seconds([&] {
        const UnitPtr read = ReadUnitBlob(blob, GetDefaultUnitFactory());
        const UnitPtr copy = CopyUnit(*tree, GetDefaultUnitFactory());
        EXPECT_EQ(UnitsEqual(*read, *copy), equal);
        EXPECT_TRUE(TraitsIncludedIn(*tree, *tree));
      });
    };
    NamedTrees sample;
    for (int i = 0; i < 3; ++i) sample.emplace_back("", chosen(i));
    ASSERT_EQ(HashUnit(*sample[0].second).order, HashUnit(*sample[1].second).order);
    ASSERT_EQ(HashUnit(*sample[0].second).order, HashUnit(*sample[2].second).order);

    EXPECT_LT(time(chosen, chosen_equal), 10 * time(other, true));
  }
}

// Namesakes that another module hands over, whose units agree from their second element down to
// below the depth limit, where the hash sees nothing, against as many whose units end at once: each
// test tells them apart at their first element.
TEST(NamesakeTraits, ThatAgreeBelowTheDepthLimitCostNoMoreThanOthers) {
  constexpr std::uint64_t kCount = 2000;
  const auto namesakes = [](const Tree& tail, std::uint64_t count, bool reversed) {
    NamedTrees traits;
    for (std::uint64_t i = 0; i < count; ++i) {
      traits.emplace_back("", Array({Of(reversed ? count - 1 - i : i), tail}));
    }
    return With(Nil(), traits);
  };
  Tree too_deep = Nil();
  for (std::size_t level = 1; level < kMaxUnitDepth; ++level) too_deep = Array({too_deep});
  const struct {
    const char* name;
    std::function<void(const Tree& tail)> run;
  } operations[] = {
      {"UnitsEqual",
       [&](const Tree& tail) {
         EXPECT_TRUE(UnitsEqual(*namesakes(tail, kCount, false), *namesakes(tail, kCount, true)));
       }},
      {"TraitsIncludedIn",
       [&](const Tree& tail) {
         const Tree fewer = namesakes(tail, kCount, false),
                    more = namesakes(tail, kCount + 1, true);
         EXPECT_TRUE(TraitsIncludedIn(*fewer, *more));
         EXPECT_FALSE(TraitsIncludedIn(*more, *fewer));
       }},
      {"CompareUnits",
       [&](const Tree& tail) {
         const Tree fewer = namesakes(tail, kCount, false),
                    more = namesakes(tail, kCount + 1, true);
         EXPECT_EQ(CompareUnits(*fewer, *namesakes(tail, kCount, true)), 0);
         EXPECT_EQ(CompareUnits(*fewer, *more), -1);
       }},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.name);
    const double deep = Seconds([&] { operation.run(too_deep); });
    const double shallow = Seconds([&] { operation.run(Nil()); });
    EXPECT_LT(deep, 10 * shallow);
  }
}

NamedTrees Rising(std::uint32_t count, std::uint32_t from = 0) {
  NamedTrees traits;
  for (std::uint32_t i = 0; i < count; ++i) traits.emplace_back("t", Of(from + i));
  return traits;
}

// A unit that fits above the limit as a trait of its own reaches below it where a deep trait holds
// it, and counts there as any unit does that agrees with it down to the limit, whatever was worked
// out for it before.
TEST(NamesakeTraits, ThatShareAUnitEqualHoweverDeepTheyHoldIt) {
  Tree shared = Nil();
  for (std::size_t level = 1; level < kMaxUnitDepth - 20; ++level) shared = Array({shared});
  const auto holding = [&] {
    Tree tree = shared;
    for (int level = 0; level < 40; ++level) tree = With(Nil(), {{"t", tree}});
    return tree;
  };
  NamedTrees first = Rising(8), second = Rising(8);
  first.insert(first.end(), {{"t", shared}, {"t", holding()}});
  second.insert(second.end(), {{"t", holding()}, {"t", shared}});
  const Tree a = With(Nil(), first), b = With(Nil(), second);
  EXPECT_TRUE(UnitsEqual(*a, *b));
  EXPECT_TRUE(UnitsEqual(*b, *a));
  EXPECT_EQ(CompareUnits(*a, *b), 0);
}

// The order pairs each trait with the first equal namesake of the other side, which must not be
// searched for one by one.
TEST(NamesakeTraits, ArePairedByTheOrderAsFastAsByEquality) {
  NamedTrees reversed = Rising(kNamesakes);
  std::ranges::reverse(reversed);
  NamedTrees differing = Rising(kNamesakes);
  differing.back().second = Of(2u * kNamesakes);
  const Tree a = With(Nil(), Rising(kNamesakes));
  const struct {
    Tree b;
    int order;
  } cases[] = {{With(Nil(), reversed), 0}, {With(Nil(), differing), -1}};
  for (const auto& [b, order] : cases) {
    const double ordering = Seconds([&] { EXPECT_EQ(CompareUnits(*a, *b), order); });
    const double equality = Seconds([&] { EXPECT_EQ(UnitsEqual(*a, *b), order == 0); });
    EXPECT_LT(ordering, 10 * equality);
  }

  // Two namesakes of many namesakes each are ordered where they are read.
  const auto read = [](const char* second_name) {
    const Tree tree = With(Nil(), {{"t", With(Nil(), Rising(kNamesakes))},
                                   {second_name, With(Nil(), Rising(kNamesakes, 1))}});
    UnitBlob blob;
    WriteUnitBlob(*tree, blob);
    return Seconds([&] { ReadUnitBlob(blob, GetDefaultUnitFactory()); });
  };
  EXPECT_LT(read("t"), 10 * read("v"));
}

// Namesakes that come in order go in one by one, as traits of different names do: nothing is
// gathered or sorted for them, on any level.
TEST(NamesakeTraits, ThatComeInOrderAreReadAsTraitsOfDifferentNamesAre) {
  const auto name = [](bool namesakes, const char* base, std::uint32_t place) {
    return namesakes ? std::string(base) : base + std::to_string(place);
  };
  const std::function<Tree(bool)> makers[] = {
      [&](bool namesakes) {
        NamedTrees traits;
        for (std::uint32_t i = 0; i < 4; ++i) {
          traits.emplace_back(name(namesakes, "Is", i),
                              Text(u"Type" + Common::String(1, u'A' + i)));
        }
        return With(Composite({{"Id", Of(7u)}}), traits);
      },
      [&](bool namesakes) {
        NamedTrees traits;
        for (std::uint32_t i = 0; i < 10; ++i) {
          NamedTrees inner;
          for (std::uint32_t j = 0; j < 10; ++j) inner.emplace_back(name(namesakes, "u", j), Of(j));
          traits.emplace_back(name(namesakes, "t", i), With(Of(i), inner));
        }
        return With(Nil(), traits);
      },
  };
  for (const auto& make : makers) {
    const auto allocations = [&](bool namesakes) {
      UnitBlob blob;
      WriteUnitBlob(*make(namesakes), blob);
      const Testing::AllocationWatch watch;
      ReadUnitBlob(blob, GetDefaultUnitFactory());
      return watch.Count();
    };
    allocations(false);  // Whatever is made once for all.
    EXPECT_EQ(allocations(true), allocations(false));
  }
}

// So a copy of a deep tree need not hash it again where namesakes are to be ordered.
TEST(NamesakeTraits, OfOursPassTheHashesTheyKnowToTheirCopies) {
  const UnitPtr unit = InMemory(With(Nil(), {{"t", Of(1u)}, {"t", Array({Of(std::nan(""))})}}));
  std::vector<const View::Trait*> sources, copies;
  ForEach(unit->Traits(), [&](const View::Trait& trait) {
    HashTrait(trait);
    sources.push_back(&trait);
  });
  const UnitPtr copy = CopyUnit(*unit, GetDefaultUnitFactory());
  ForEach(copy->Traits(), [&](const View::Trait& trait) { copies.push_back(&trait); });
  ASSERT_EQ(copies.size(), 2u);

  for (std::size_t i = 0; i < copies.size(); ++i) {
    const Por::Detail::KnownHash* source = KnownHashOf(*sources[i]);
    const Por::Detail::KnownHash* known = KnownHashOf(*copies[i]);
    ASSERT_TRUE(source && known);
    // The key of a NaN is the unit that holds it, which the copy is not.
    const bool kept = !HashUnit(copies[i]->Unit()).equals_only_itself;
    for (std::size_t word = 0; word < Por::Detail::KnownHash::kWords; ++word) {
      EXPECT_NE(source->Get(word), 0u);
      EXPECT_EQ(known->Get(word), kept ? source->Get(word) : 0u);
    }
    constexpr std::uint64_t kLowest = 3;
    EXPECT_EQ(HashTrait(*copies[i]).order, HashUnit(copies[i]->Unit()).order & ~kLowest);
    EXPECT_EQ(HashTrait(*copies[i]).key, HashUnit(copies[i]->Unit()).key & ~kLowest);
  }
}

// Each reader that works out a trait's hashes first stores them.
TEST(NamesakeTraits, OfOneTreeAreComparedByManyThreadsAtOnce) {
  NamedTrees traits;
  // They come in order, so that no hash is worked out before the readers start.
  for (std::uint32_t i = 0; i < 12; ++i) traits.emplace_back("t", With(Of(i), Rising(12, i)));
  const UnitPtr a = InMemory(With(Nil(), traits)), b = InMemory(With(Nil(), traits));
  std::atomic<int> agreed{0};
  std::latch start(4);
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      start.arrive_and_wait();
      if (UnitsEqual(*a, *b) && CompareUnits(*b, *a) == 0 &&
          UnitsEqual(*CopyUnit(*a, GetDefaultUnitFactory()), *b))
        ++agreed;
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(agreed, 4);
}

// Enough namesakes that equality sorts them by hash, over composites of another module that repeat
// a name, or whose Find() hands out other objects than their Enumerate().
TEST(NamesakeTraits, OfAnotherModuleEqualTheirCopiesHoweverItsCompositesHandOutProperties) {
  const std::function<Tree(std::uint32_t)> makers[] = {
      [](std::uint32_t i) {
        return Composite({{"a", Of(i)}, {"a", Of(i)}});
      },
      [](std::uint32_t i) {
        return CompositeFindingTwins({{"a", Of(i)}, {"b", Nil()}});
      },
  };
  for (const auto& make : makers) {
    NamedTrees traits;
    for (std::uint32_t i = 0; i < 12; ++i) traits.emplace_back("t", make(i));
    const Tree unit = With(Nil(), traits);
    const UnitPtr copy = InMemory(unit);
    EXPECT_TRUE(UnitsEqual(*unit, *copy));
    EXPECT_TRUE(UnitsEqual(*copy, *unit));
    EXPECT_EQ(CompareUnits(*unit, *copy), 0);
  }

  // A property is paired with the one that the other side finds under its name, so each trait on
  // the left has an equal partner on the right, though not the other way round.
  NamedTrees left, right;
  for (std::uint32_t i = 0; i < 12; ++i) {
    left.emplace_back("t", Composite({{"a", Of(i)}, {"a", Of(i)}}));
    right.emplace_back("t", Composite({{"a", Of(i)}, {"a", Of(100u)}}));
  }
  EXPECT_TRUE(TraitsIncludedIn(*With(Nil(), left), *With(Nil(), right)));
  EXPECT_FALSE(TraitsIncludedIn(*With(Nil(), right), *With(Nil(), left)));
}

// Where such a module's objects reach the library, only the address of their type information is
// read, and it is null.
TEST(NamesakeTraits, OfAModuleWithoutTypeInformationAreComparedCopiedAndRead) {
#ifdef QADO_TEST_CHECKS_DYNAMIC_TYPES
  GTEST_SKIP() << "the sanitizer's check of dynamic types reads the type information of every "
                  "object that a call reaches";
#endif
  const auto unit = Testing::NoTypeInformation::NilWithNamesakes(12);
  const UnitPtr copy = CopyUnit(*unit, GetDefaultUnitFactory());
  EXPECT_TRUE(UnitsEqual(*unit, *copy));
  EXPECT_TRUE(UnitsEqual(*copy, *unit));
  EXPECT_EQ(CompareUnits(*unit, *copy), 0);
  EXPECT_FALSE(UnitsEqual(*unit, *Testing::NoTypeInformation::NilWithNamesakes(13)));
  UnitBlob blob;
  WriteUnitBlob(*unit, blob);
  EXPECT_TRUE(UnitsEqual(*ReadUnitBlob(blob, GetDefaultUnitFactory()), *unit));
}

}  // namespace
}  // namespace Por::Util
