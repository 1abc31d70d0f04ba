/*
 * Checks that walking a unit sends the right events in the order its guide chooses. EventLog turns
 * the events into a compact string, so a whole walk is compared at once. The same log also
 * receives events from a blob written from the unit, which must match those of the direct walk.
 */
#include "enterprise/common/por/walker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "enterprise/common/por/blob_walking_route.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/unit_blob.h"
#include "foreign_unit.h"
#include "support/allocations.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;

// Writes a unit in brackets, and a value as the hexadecimal code of its kind.
struct EventLog final : DataWalker<EventLog> {
  void BeginUnit() override { text += '('; }
  void EndUnit() override { text += ')'; }
  void Property(const Name& name) override { text.append(" .").append(name.Text()); }
  void Trait(const Name& name) override { text.append(" ^").append(name.Text()); }
  void Nil(const View::NilValue*) override { text += '0'; }
  void Array(const View::ArrayValue*) override { text += 'A'; }
  void Composite(const View::CompositeValue*) override { text += 'C'; }

  template <DataType T>
  void OnData(const T&) {
    // The kind is used as an index, which gives one character per value: 5u logs '6', true logs
    // '1' and a text logs 'd'. A kind above 14 would need a longer string.
    text += "0123456789abcde"[static_cast<int>(kKindOf<T>)];
  }

  std::string text;
};

Tree Sample() {
  return With(Composite({{"a", Array({Of(5u), Nil()})}}),
              {{"Is", With(Text(u"T"), {{"t", Array({Of(true)})}})}});
}

TEST(WalkUnit, GivesValueChildrenAndTraitsWithoutAllocating) {
  const UnitPtr unit = InMemory(Sample());
  WalkValueFirstGuide guide;
  EventLog log;
  // Room is reserved up front because the log grows to 31 characters, and a reallocation would be
  // counted by the watch as if the walk had made it.
  log.text.reserve(100);

  const Testing::AllocationWatch watch;
  WalkUnit(*unit, guide, log);
  EXPECT_EQ(watch.Count(), 0u);
  EXPECT_EQ(log.text, "(C .a(A(6)(0)) ^Is(d ^t(A(1))))");
}

TEST(WalkUnit, AsksTheGuideAtEveryLevel) {
  struct : TraitValueGuide {
    // Traits come before the value here, and the children are left out. The guide is asked again
    // inside each trait, so ^t is logged before the 'd' of "Is", and neither the property a nor
    // the elements of t appear.
    void Guide(TraitValueCrossroad& crossroad) override {
      crossroad.WalkTraits();
      crossroad.WalkValue(/*with_children=*/false);
    }
  } guide;
  EventLog log;
  WalkUnitContent(*Sample(), guide, log);
  // There are no outer brackets, as WalkUnitContent sends no begin and end for the unit it is
  // given.
  EXPECT_EQ(log.text, " ^Is( ^t(A)d)C");
}

TEST(WalkUnit, GivesTheEventsThatFollowingItsBlobGivesAndThatRebuildIt) {
  // The fixed seed repeats the same random sequence on each run, so a failing tree can be
  // reproduced.
  std::mt19937 random(3);
  for (int i = 0; i < 100; ++i) {
    const Tree tree = RandomTree(random, 3);
    WalkValueFirstGuide guide;
    // Both logs are new for each tree, since EventLog only appends.
    EventLog walked, followed;
    WalkUnit(*tree, guide, walked);
    UnitBlob blob;
    WriteUnitBlob(*tree, blob);
    Follow(blob, followed);
    ASSERT_EQ(followed.text, walked.text);

    // Appending the tree to a builder must give an equal unit; on failure the log shows the tree's
    // shape.
    const UnitPtr built = MakeUnitBuilder(GetDefaultUnitFactory()).Append(*tree).End().Result();
    ASSERT_TRUE(UnitsEqual(*built, *tree)) << walked.text;
  }
}

}  // namespace
}  // namespace Por::Util
