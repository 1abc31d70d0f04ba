#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

#include "deep_unit.h"
#include "enterprise/common/por/assign.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/print.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_builder.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_match.h"
#include "enterprise/common/por/utils.h"
#include "sample_units.h"
#include "support/errors.h"

namespace Por::Util {
namespace {

using Samples::Factory;
using Testing::ErrorOf;
using Testing::Foreign::DeepUnit;
using Link = DeepUnit::Link;

constexpr Link kAllLinks[] = {Link::Element, Link::Property, Link::Trait, Link::Mixed};
constexpr std::size_t kTooDeep[] = {kMaxUnitDepth + 1, 100'000};

void ExpectTooDeep(const Common::Error& error) {
  EXPECT_EQ(error.Code(), Errors::TypeMismatch);
  EXPECT_EQ(error.Message(), u"POR: Object internal structure mismatch.");
}

// An in-memory chain of elements, properties or traits, made from the bottom up. Deeper than the
// limit, it can be made in no other way.
UnitPtr InMemoryChain(std::size_t depth, Link link) {
  UnitPtr unit = Factory().CreateNil();
  for (std::size_t level = 1; level < depth; ++level) {
    if (link == Link::Element) {
      UnitPtr above = Factory().CreateArray();
      AppendArrayElement(*above, std::move(unit));
      unit = std::move(above);
    } else if (link == Link::Property) {
      UnitPtr above = Factory().CreateComposite();
      AddProperty(*above, "p", std::move(unit), Factory());
      unit = std::move(above);
    } else {
      UnitPtr above = Factory().CreateNil();
      AddTrait(*above, "Not", std::move(unit), Factory());
      unit = std::move(above);
    }
  }
  return unit;
}

struct Operation {
  const char* name;
  std::vector<Link> links;
  // Whether it gave the right answer, for two equal units of that depth.
  std::function<bool(const View::Unit&, const View::Unit&, std::size_t depth)> run;
};

const Operation kOperations[] = {
    {"CopyUnit",
     {std::begin(kAllLinks), std::end(kAllLinks)},
     [](const View::Unit& a, const View::Unit&, std::size_t) {
       return UnitsEqual(*CopyUnit(a, Factory()), a);
     }},
    {"UnitsEqual",
     {std::begin(kAllLinks), std::end(kAllLinks)},
     [](const View::Unit& a, const View::Unit& b, std::size_t) { return UnitsEqual(a, b); }},
    {"CompareUnits",
     {std::begin(kAllLinks), std::end(kAllLinks)},
     [](const View::Unit& a, const View::Unit& b, std::size_t) { return CompareUnits(a, b) == 0; }},
    {"ValuesEqual",
     {Link::Element, Link::Property},
     [](const View::Unit& a, const View::Unit& b, std::size_t) { return ValuesEqual(a, b); }},
    {"CompareValues",
     {Link::Element, Link::Property},
     [](const View::Unit& a, const View::Unit& b, std::size_t) {
       return CompareValues(a, b) == 0;
     }},
    {"UnitToString",
     {std::begin(kAllLinks), std::end(kAllLinks)},
     [](const View::Unit& a, const View::Unit&, std::size_t) {
       return UnitToString(a).starts_with(u" Root");
     }},
    {"WriteUnitBlob",
     {std::begin(kAllLinks), std::end(kAllLinks)},
     [](const View::Unit& a, const View::Unit&, std::size_t) {
       UnitBlob blob;
       WriteUnitBlob(a, blob);
       return UnitsEqual(*ReadUnitBlob(blob, Factory()), a);
     }},
    {"Append",
     {std::begin(kAllLinks), std::end(kAllLinks)},
     [](const View::Unit& a, const View::Unit&, std::size_t) {
       return UnitsEqual(*MakeUnitBuilder(Factory()).Append(a).End().Result(), a);
     }},
    {"MatchUnit",
     {Link::Property, Link::Trait},
     [](const View::Unit& a, const View::Unit& b, std::size_t depth) {
       // The last pattern matches, and each "Not" above it turns the answer round.
       return MatchUnit(a, b) == (IsComposite(b) || depth % 2 == 1);
     }},
    {"ApplySourceTraits",
     {Link::Trait},
     [](const View::Unit& a, const View::Unit&, std::size_t) {
       const UnitPtr target = Factory().CreateNil();
       ApplySourceTraits(a, *target, Factory());
       return TraitsEqual(*target, a);
     }},
};

TEST(DeepUnits, EveryDescentReachesTheLimitAndFailsBelowIt) {
  for (const Operation& operation : kOperations) {
    for (const Link link : operation.links) {
      SCOPED_TRACE(testing::Message() << operation.name << ", link " << static_cast<int>(link));
      const auto run = [&](std::size_t depth) {
        const DeepUnit a(depth, link);
        const DeepUnit b(depth, link);
        return operation.run(a.Root(), b.Root(), depth);
      };
      EXPECT_TRUE(run(kMaxUnitDepth));
      for (const std::size_t depth : kTooDeep) {
        SCOPED_TRACE(depth);
        ExpectTooDeep(ErrorOf([&] { run(depth); }));
      }
      // Nothing of the failed descents is left counted.
      EXPECT_TRUE(run(kMaxUnitDepth));
    }
  }
}

// Our own units are copied by their exact types, and keep the limit too.
TEST(DeepUnits, OfOursAreCopiedToTheLimitAndNoFurther) {
  for (const Link link : {Link::Element, Link::Property, Link::Trait}) {
    SCOPED_TRACE(static_cast<int>(link));
    const UnitPtr deepest = InMemoryChain(kMaxUnitDepth, link);
    EXPECT_TRUE(UnitsEqual(*CopyUnit(*deepest, Factory()), *deepest));
    const UnitPtr deeper = InMemoryChain(kMaxUnitDepth + 1, link);
    ExpectTooDeep(ErrorOf([&] { CopyUnit(*deeper, Factory()); }));
  }
}

TEST(DeepUnits, AFailedBlobWriteLeavesTheOutputAsItWas) {
  for (const std::size_t depth : kTooDeep) {
    const UnitBlob before = {0x55, 0x00, 0x45};
    UnitBlob blob = before;
    ExpectTooDeep(ErrorOf([&] { WriteUnitBlob(DeepUnit(depth, Link::Mixed).Root(), blob); }));
    EXPECT_EQ(blob, before);
  }
}

TEST(DeepUnits, AFailedAppendLeavesTheBuilderAsItWas) {
  const UnitBuilderHandle property = MakeUnitBuilder(Factory()).Composite().BeginProperty("a");
  ExpectTooDeep(ErrorOf([&] { property.Append(DeepUnit(kMaxUnitDepth + 1, Link::Mixed).Root()); }));
  const UnitPtr result = property.DWord(5).End().End().Result();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(UnitsEqual(*result, *Samples::Record("a", 5)));
}

TEST(DeepUnits, AFailedAssignmentLeavesTheTargetAsItWas) {
  // The array's element holds the rest of the chain, which the assignment would copy.
  for (const std::size_t depth : kTooDeep) {
    const UnitPtr target = Samples::List(7);
    ExpectTooDeep(
        ErrorOf([&] { AssignUnit(*target, DeepUnit(depth, Link::Element).Root(), Factory()); }));
    EXPECT_TRUE(UnitsEqual(*target, *Samples::List(7)));
  }

  const UnitPtr target = Samples::List(7);
  const DeepUnit deepest(kMaxUnitDepth, Link::Element);
  AssignUnit(*target, deepest.Root(), Factory());
  EXPECT_TRUE(UnitsEqual(*target, deepest.Root()));
}

TEST(DeepUnits, AssignmentDescendsCompositesToTheLimit) {
  const UnitPtr target = InMemoryChain(kMaxUnitDepth, Link::Property);
  AssignUnit(*target, DeepUnit(kMaxUnitDepth, Link::Property).Root(), Factory());

  const UnitPtr deeper = InMemoryChain(kMaxUnitDepth + 1, Link::Property);
  ExpectTooDeep(ErrorOf(
      [&] { AssignUnit(*deeper, DeepUnit(kMaxUnitDepth + 1, Link::Property).Root(), Factory()); }));
}

TEST(DeepUnits, AFailedApplicationOfTraitsAddsNone) {
  const UnitPtr source = Samples::Marked(nullptr, "A", 1);
  AddTrait(*source, "Z", InMemoryChain(kMaxUnitDepth + 1, Link::Trait), Factory());
  const UnitPtr target = Factory().CreateNil();
  ExpectTooDeep(ErrorOf([&] { ApplySourceTraits(*source, *target, Factory()); }));
  EXPECT_FALSE(HasTraits(*target));
}

}  // namespace
}  // namespace Por::Util
