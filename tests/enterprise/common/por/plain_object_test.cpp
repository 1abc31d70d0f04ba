#include "enterprise/common/por/plain_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <thread>

#include "enterprise/common/por/static_instance.h"
#include "sample_units.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

TEST(BaseObject, ViewsShareTheTreeUntilTheLastOneGoes) {
  const UnitPtr source = Record("inner", Record("n", 1));
  BaseObject outer(ObjectState::FromCopy(*source, Factory()));
  const std::weak_ptr<Construction::Unit> tree = outer.Root();
  BaseObject inner(ObjectState::ForBranch(
      outer.Root(), &Util::FindProperty(outer.Branch(), "inner")->Unit(), outer.Factory()));
  const UnitPtr clone = inner.CloneUnit();

  Util::DeleteProperty(inner.Branch(), "n");
  EXPECT_EQ(Show(&outer.Branch()), "{inner:{}}");
  EXPECT_EQ(Show(source) + Show(clone), "{inner:{n:1}}{n:1}");

  outer = BaseObject();
  std::shared_ptr<Construction::Unit> branch = inner.SharedBranch();
  inner = outer;
  EXPECT_EQ(Show(branch.get()), "{}");
  branch.reset();
  EXPECT_TRUE(tree.expired());
}

TEST(BaseObject, AnEmptyOneRefusesAccess) {
  const BaseObject empty;
  EXPECT_FALSE(empty.HasBranch());
  const std::pair<std::function<void()>, std::uint32_t> cases[] = {
      {[&] { empty.CloneUnit(); }, 245},
      {[&] { empty.Branch(); }, 252},
      {[&] { empty.SharedBranch(); }, 259},
      {[&] { empty.DefaultValue(); }, 330},
  };
  for (const auto& [action, line] : cases) {
    const Common::Error error = ErrorOf(action);
    ASSERT_EQ(error.Code(), 0xFA0001u);
    EXPECT_EQ(error.Head()->Location.line, line);
  }
}

TEST(BaseObject, TheDefaultHandlerThrows) {
  ErrorHandler& handler = BaseObject().Handler();
  const Common::Error missing = ErrorOf([&] { handler.PropertyNotFound("a"); });
  ASSERT_EQ(missing.Code(), 0xFA000Du);
  EXPECT_STREQ(missing.Head()->GetFieldNames(), "$module");

  EXPECT_EQ(ErrorOf([&] { Util::GetValueOrReport<bool>(*List(), handler, "a", false); }).Message(),
            u"POR: There is a mismatch in object property 'a'. Expected property type is "
            u"'boolean', actual property type is 'array'.");
  EXPECT_EQ(Testing::CodesOf(
                ErrorOf([&] { handler.PropertyProcessingError("a", Testing::MakeError(7)); })),
            (std::vector<Common::ErrorCode>{0xFA0001, 7}));
  EXPECT_EQ(MakeBadCastError("A", "B").Message(), u"POR: Cannot cast from type 'A' to type 'B'.");
}

TEST(BaseObject, ACopyKeepsTheDefaultValueHook) {
  static constinit Util::StaticInstance instance([] { return Make(5); });
  BaseObject object;
  object.SetDefaultValueHook(
      [](const BaseObject&) -> const View::Unit& { return *instance.Get(); });
  EXPECT_EQ(Show(&BaseObject(object).DefaultValue()), "5");
}

TEST(BaseObject, AValueIsAbsentUntilItsNilMarksAreRemoved) {
  const UnitPtr unit = Record("a", Marked(Marked(Marked(1, "Nil", 1), "Nil", 2), "Is", 3));
  const ConstDataAccessor root(unit.get());
  EXPECT_FALSE(BaseObject::IsValuePresent(root.Child("a")));
  EXPECT_FALSE(BaseObject::IsValuePresent(root.Child("b")));

  UnmarkNil(*unit, "a");
  UnmarkNil(*unit, "b");
  EXPECT_TRUE(BaseObject::IsValuePresent(root.Child("a")));
  EXPECT_EQ(Show(unit), "{a:1^Is(3)}");
}

TEST(StaticInstance, ThreadsThatRaceGetTheSameUnit) {
  static std::latch both_creating(2);
  const Util::StaticInstance instance([] {
    both_creating.arrive_and_wait();
    return Make(1);
  });
  const View::Unit* theirs = nullptr;
  std::thread other([&] { theirs = instance.Get(); });
  const View::Unit* ours = instance.Get();
  EXPECT_EQ(Show(ours), "1");
  other.join();
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(instance.Get(), ours);
}

}  // namespace
}  // namespace Por
